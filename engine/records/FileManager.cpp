#include "FileManager.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "DiskFull.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {
CFileManager::WorkFolderProvider& WorkFolder() {
    static CFileManager::WorkFolderProvider provider;
    return provider;
}

// The work-file folder last found or made.
std::u16string& CheckedFolder() {
    static std::u16string folder;
    return folder;
}

std::atomic<int> g_nWorkFolderFullError{0};
}  // namespace

void CFileManager::NoteWriteError(int error) {
    int none = 0;
    if (IsDiskFullError(error)) g_nWorkFolderFullError.compare_exchange_strong(none, error);
}

int CFileManager::GetWorkFolderFullError() {
    return g_nWorkFolderFullError;
}

void CFileManager::ForgetWorkFolderFull() {
    g_nWorkFolderFullError = 0;
}

std::u16string CFileManager::GetWorkFolder() const {
    return WorkFolder() ? WorkFolder()() : std::u16string();
}

void CFileManager::SetWorkFolderProvider(WorkFolderProvider provider) {
    WorkFolder() = std::move(provider);
}

std::u16string CFileManager::MakeUniqueName() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::array<std::uint8_t, 16> guid{};
    for (std::size_t i = 0; i < guid.size(); i += 8) {
        std::uint64_t bits = generator();
        for (std::size_t k = 0; k < 8; ++k)
            guid[i + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    guid[7] = static_cast<std::uint8_t>((guid[7] & 0x0F) | 0x40);  // version 4
    guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80);  // variant
    const std::uint32_t data1 =
        guid[0] | guid[1] << 8 | guid[2] << 16 | std::uint32_t{guid[3]} << 24;
    const unsigned data2 = guid[4] | guid[5] << 8;
    const unsigned data3 = guid[6] | guid[7] << 8;
    char text[64];
    std::snprintf(text, sizeof text, "%X-%X-%X-%X%X-%X%X%X%X%X%X", static_cast<unsigned>(data1),
                  data2, data3, guid[8], guid[9], guid[10], guid[11], guid[12], guid[13], guid[14],
                  guid[15]);
    return AsciiToUtf16(text);
}

std::u16string CFileManager::GetWorkFilePath(std::u16string name) {
    if (name.empty()) name = MakeUniqueName();
    std::u16string folder = GetWorkFolder();
    folder += u"MERVALSQL";
    folder += kPathSeparator;
    if (folder != CheckedFolder()) {
        std::error_code error;
        if (!fs::exists(PathFromText(folder), error))
            fs::create_directory(PathFromText(folder), error);
        if (fs::is_directory(PathFromText(folder), error)) CheckedFolder() = folder;
    }
    return folder + name;
}

std::FILE* OpenWorkFile(const std::u16string& path, const char* mode) {
    const std::string file = Utf16ToUtf8(path);
    if (std::FILE* opened = std::fopen(file.c_str(), mode)) return opened;
    const int openError = errno;
    std::error_code error;
    const fs::path folder = PathFromText(path).parent_path();
    if (fs::exists(folder, error) || !fs::create_directory(folder, error)) {
        CFileManager::NoteWriteError(error ? error.value() : openError);
        return nullptr;
    }
    std::FILE* opened = std::fopen(file.c_str(), mode);
    if (!opened) CFileManager::NoteWriteError(errno);
    return opened;
}

bool CreateFolderPath(const std::u16string& path) {
    if (path.empty() || path.find(kPathSeparator) == std::u16string::npos) return false;
    std::u16string accumulated;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(kPathSeparator, start);
        const std::u16string component =
            path.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (accumulated.empty() && component.empty() && start == 0) {
            accumulated = std::u16string(1, kPathSeparator);  // the root stands where a drive would
        } else if (!accumulated.empty() && accumulated.back() != kPathSeparator) {
            accumulated += PrefixBackslash(component);
        } else {
            accumulated += component;
        }
        std::error_code error;
        fs::create_directory(PathFromText(accumulated), error);
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return true;
}

bool DeleteFolderTree(const std::u16string& path) {
    if (path.empty()) return false;
    const fs::path folder = PathFromText(path);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        // A link is removed itself, never followed: only the tree below this folder goes.
        if (fs::is_directory(it->symlink_status(entryError)))
            DeleteFolderTree(TextFromPath(it->path()));
        else
            fs::remove(it->path(), entryError);
    }
    return fs::remove(folder, error) && !error;
}

std::u16string PrefixBackslash(const std::u16string& text) {
    return kPathSeparator + text;
}
