#include "UseShGetFileInfo.h"

namespace {
CUseShGetFileInfo::Provider& Installed() {
    static CUseShGetFileInfo::Provider provider;
    return provider;
}
}  // namespace

void CUseShGetFileInfo::SetProvider(Provider provider) {
    Installed() = std::move(provider);
}

int CUseShGetFileInfo::GetFileIconIndex(const std::u16string& fileName) const {
    return Installed().fileIcon ? Installed().fileIcon(fileName) : 0;
}

int CUseShGetFileInfo::GetFolderIconIndex() const {
    return Installed().folderIcon ? Installed().folderIcon() : 0;
}
