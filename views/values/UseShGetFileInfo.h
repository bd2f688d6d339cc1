#pragma once

#include <functional>
#include <string>

// Indexes in the system small image list: the icon of a file by its name (its extension) and
// the generic folder icon. The user interface installs the provider that knows its icons;
// without one every index is 0.
class CUseShGetFileInfo {
public:
    struct Provider {
        std::function<int(const std::u16string& fileName)> fileIcon;
        std::function<int()> folderIcon;
    };
    static void SetProvider(Provider provider);

    virtual ~CUseShGetFileInfo() = default;
    int GetFileIconIndex(const std::u16string& fileName) const;
    int GetFolderIconIndex() const;
};
