// Parses one data file through the engine's entry, then, in each of ROUNDS rounds (3 unless
// given), saves every document of it through Save SharePoint Database into an empty folder and
// writes as many files of the same sizes straight into another folder (create, write, close:
// what the disk does without the saver), the two in turn, in alternating order. Prints per
// round, tab-separated:
//   save <documents> <files written> <bytes> <wall seconds> <documents/s> <MB/s> <peak KiB>
//   disk <files> <bytes> <wall seconds> <files/s> <MB/s>
//   ratio <the save's speed as a percentage of the direct writing's>
// and at the end the best round's ratio. The parse is not timed. Working files go under the
// system temp folder (TMPDIR); the output folders are removed after each round.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "DocumentSaver.h"
#include "FileManager.h"
#include "FileSizeSignal.h"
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
    std::cerr << "usage: save_bench --format 2000|2005 FILE [ROUNDS]\n";
    return 2;
}

struct SaveRun {
    bool stopped = true;
    double seconds = 0;
};

SaveRun SaveAll(const CSqlDataContainer& container, const fs::path& folder) {
    fs::create_directories(folder);
    CDocumentSaver saver(TextFromPath(folder));
    const auto start = std::chrono::steady_clock::now();
    const bool saved = saver.SaveFromDataFile(container);
    const double seconds = Seconds(start);
    const CDocumentSaveSummary& summary = saver.GetSummary();
    const double megabytes = static_cast<double>(summary.m_nBytes) / 1e6;
    std::cout << "save\t" << summary.m_nDocuments << '\t' << summary.m_nWritten << '\t'
              << summary.m_nBytes << '\t' << seconds << '\t'
              << static_cast<double>(summary.m_nWritten) / seconds << '\t' << megabytes / seconds
              << '\t' << PeakResidentKiB() << '\n';
    return {!saved, seconds};
}

double WriteAllDirectly(const std::vector<std::uintmax_t>& sizes, const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const std::uintmax_t size : sizes)
        bytes += size;
    const double seconds = WriteFilesDirectly(folder, sizes);
    std::cout << "disk\t" << sizes.size() << '\t' << bytes << '\t' << seconds << '\t'
              << static_cast<double>(sizes.size()) / seconds << '\t'
              << static_cast<double>(bytes) / 1e6 / seconds << '\n';
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    if ((argc != 4 && argc != 5) || std::strcmp(argv[1], "--format") != 0) return Usage();
    const std::string format = argv[2];
    if (format != "2000" && format != "2005") return Usage();
    const int rounds = argc == 5 ? std::max(1, std::atoi(argv[4])) : 3;
    const fs::path base =
        fs::temp_directory_path() / ("save_bench-" + std::to_string(std::random_device{}()));
    const fs::path work = base / "work", saved = base / "saved", direct = base / "direct";
    fs::create_directories(work);
    CFileManager::SetWorkFolderProvider([&] { return TextFromPath(work) + kPathSeparator; });

    bool ok = false;
    {
        CSqlDataContainer container;
        container.m_strFilePath = TextFromPath(argv[3]);
        CInterface2K::SetFileVersion(format == "2005");
        if (!CInterface2K().ParseFile(&container)) {
            std::cerr << "save_bench: cannot parse " << argv[3] << "\n";
        } else {
            // The sizes the save writes, taken from a first save.
            SaveRun run = SaveAll(container, saved);
            const std::vector<std::uintmax_t> sizes = FileSizes(saved);
            std::error_code error;
            fs::remove_all(saved, error);
            ok = !run.stopped;
            double best = 0;
            for (int round = 0; ok && round < rounds; ++round) {
                double directSeconds = 0;
                if (round % 2) directSeconds = WriteAllDirectly(sizes, direct);
                run = SaveAll(container, saved);
                if (round % 2 == 0) directSeconds = WriteAllDirectly(sizes, direct);
                ok = !run.stopped;
                const double ratio = 100.0 * directSeconds / run.seconds;
                best = std::max(best, ratio);
                std::cout << "ratio\t" << ratio << '\n';
                fs::remove_all(saved, error);
                fs::remove_all(direct, error);
            }
            std::cerr << "the save ran at best at " << best
                      << "% of the speed of writing the same files directly\n";
        }
    }
    std::error_code error;
    fs::remove_all(base, error);
    return ok ? 0 : 1;
}
