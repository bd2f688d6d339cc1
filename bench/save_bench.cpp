// Parses one data file through the engine's entry, then saves every document of it through
// Save SharePoint Database into an empty folder, and prints, tab-separated:
//   save <documents> <files written> <bytes> <wall seconds> <documents/s> <MB/s> <peak KiB>
//   disk <files> <bytes> <wall seconds> <files/s> <MB/s>
// The second line writes as many files of the same sizes straight into another folder (create,
// write, close): what the disk does without the saver, to compare with. The parse is not timed.
// Working files go under the system temp folder (TMPDIR); both output folders are removed.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "DocumentSaver.h"
#include "FileManager.h"
#include "Interface2K.h"
#include "Measures.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

// The sizes of the files the save wrote, in the order the folder walk finds them.
std::vector<std::uintmax_t> FileSizes(const fs::path& folder) {
    std::vector<std::uintmax_t> sizes;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) sizes.push_back(entry.file_size());
    return sizes;
}

// Writes files of those sizes into folder, a thousand to a sub-folder; its seconds.
double WriteFilesDirectly(const fs::path& folder, const std::vector<std::uintmax_t>& sizes) {
    const std::vector<char> bytes(sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end()),
                                  'x');
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const fs::path sub = folder / std::to_string(i / 1000);
        if (i % 1000 == 0) fs::create_directories(sub);
        std::FILE* file = std::fopen((sub / std::to_string(i)).c_str(), "wb");
        if (!file) return -1;
        std::fwrite(bytes.data(), 1, sizes[i], file);
        std::fclose(file);
    }
    return Seconds(start);
}

int Usage() {
    std::cerr << "usage: save_bench --format 2000|2005 FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--format") != 0) return Usage();
    const std::string format = argv[2];
    if (format != "2000" && format != "2005") return Usage();
    const fs::path base =
        fs::temp_directory_path() / ("save_bench-" + std::to_string(std::random_device{}()));
    const fs::path work = base / "work", saved = base / "saved", direct = base / "direct";
    fs::create_directories(work);
    fs::create_directories(saved);
    fs::create_directories(direct);
    CFileManager::SetWorkFolderProvider([&] { return TextFromPath(work) + kPathSeparator; });

    bool ok = false;
    {
        CSqlDataContainer container;
        container.m_strFilePath = TextFromPath(argv[3]);
        CInterface2K::SetFileVersion(format == "2005");
        if (!CInterface2K().ParseFile(&container)) {
            std::cerr << "save_bench: cannot parse " << argv[3] << "\n";
        } else {
            CDocumentSaver saver(TextFromPath(saved));
            const auto start = std::chrono::steady_clock::now();
            ok = saver.SaveFromDataFile(container);
            const double seconds = Seconds(start);
            const CDocumentSaveSummary& summary = saver.GetSummary();
            const double megabytes = static_cast<double>(summary.m_nBytes) / 1e6;
            std::cout << "save\t" << summary.m_nDocuments << '\t' << summary.m_nWritten << '\t'
                      << summary.m_nBytes << '\t' << seconds << '\t'
                      << static_cast<double>(summary.m_nWritten) / seconds << '\t'
                      << megabytes / seconds << '\t' << PeakResidentKiB() << '\n';

            const std::vector<std::uintmax_t> sizes = FileSizes(saved);
            const double directSeconds = WriteFilesDirectly(direct, sizes);
            std::cout << "disk\t" << sizes.size() << '\t' << summary.m_nBytes << '\t'
                      << directSeconds << '\t' << static_cast<double>(sizes.size()) / directSeconds
                      << '\t' << megabytes / directSeconds << '\n';
            std::cerr << "the save ran at " << 100.0 * directSeconds / seconds
                      << "% of the speed of writing the same files directly\n";
        }
    }
    std::error_code error;
    fs::remove_all(base, error);
    return ok ? 0 : 1;
}
