// Parses one data file through the engine's entry and prints, tab-separated, a line per user
// table and a summary line:
//   table <name> <records written> <row count the catalog states>
//   total <file bytes> <wall seconds> <MB/s> <rows/s> <peak resident KiB>
// Comparisons with reading the file once and with copying it by `cp` into the temp folder go to
// standard error. Exit status 0 when the parse
// returned true.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <vector>

#include "CopyFigure.h"
#include "FileManager.h"
#include "FileSizeSignal.h"
#include "Interface2K.h"
#include "Measures.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {
// Keeps each user table's catalog row count at the moment the table phase begins.
class CatalogCounts : public IProgressBar {
public:
    explicit CatalogCounts(CSqlDataContainer& container) : m_Container(container) {}
    // The last range the engine sets is the object range, after the catalog and before the
    // first table; the catalog readers set ranges of their own before it.
    void SetRange(int) override {
        m_Rows.clear();
        for (const CSqlObject& object : *m_Container.m_pObjects)
            if (const auto* table = dynamic_cast<const CSqlTable*>(&object))
                m_Rows[table] = table->m_nRecords;
    }
    void SetPos(int) override {}
    std::uint64_t Rows(const CSqlTable* table) const {
        const auto it = m_Rows.find(table);
        return it == m_Rows.end() ? 0 : it->second;
    }

private:
    CSqlDataContainer& m_Container;
    std::map<const CSqlTable*, std::uint64_t> m_Rows;
};

// Reads the whole file once, as `cat FILE > /dev/null` would; its seconds.
double ReadOnce(const fs::path& path) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::vector<char> buffer(1 << 20);
    while (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size()) {
    }
    std::fclose(file);
    return Seconds(start);
}

int Usage() {
    std::cerr << "usage: parse_bench --format 2000|2005 FILE\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    if (argc != 4 || std::strcmp(argv[1], "--format") != 0) return Usage();
    const std::string format = argv[2];
    if (format != "2000" && format != "2005") return Usage();
    const fs::path dataFile = argv[3];
    std::error_code error;
    const std::uintmax_t fileBytes = fs::file_size(dataFile, error);
    if (error) {
        std::cerr << "parse_bench: cannot read " << dataFile << ": " << error.message() << "\n";
        return 2;
    }

    const fs::path work =
        fs::temp_directory_path() / ("parse_bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    CFileManager::SetWorkFolderProvider([&] { return TextFromPath(work) + kPathSeparator; });

    bool parsed = false;
    double parseSeconds = 0;
    {
        CSqlDataContainer container;
        container.m_strFilePath = TextFromPath(dataFile);
        CatalogCounts counts(container);
        container.m_pProgress = &counts;
        CInterface2K::SetFileVersion(format == "2005");

        const auto start = std::chrono::steady_clock::now();
        parsed = CInterface2K().ParseFile(&container);
        const double seconds = Seconds(start);

        std::uint64_t rows = 0;
        for (const CSqlObject& object : *container.m_pObjects) {
            const auto* table = dynamic_cast<const CSqlTable*>(&object);
            if (!table || table->m_strType != u"U ") continue;
            rows += table->GetRecords();
            std::cout << "table\t" << Utf16ToUtf8(table->GetName()) << '\t' << table->GetRecords()
                      << '\t' << counts.Rows(table) << '\n';
        }
        const double megabytes = static_cast<double>(fileBytes) / 1e6;
        std::cout << "total\t" << fileBytes << '\t' << seconds << '\t' << megabytes / seconds
                  << '\t' << static_cast<double>(rows) / seconds << '\t' << PeakResidentKiB()
                  << '\n';

        const double readSeconds = ReadOnce(dataFile);
        std::cerr << "read once: " << readSeconds << " s, " << megabytes / readSeconds
                  << " MB/s; parse speed is " << 100.0 * readSeconds / seconds
                  << "% of reading the file once (target: at least 50%)\n";
        parseSeconds = seconds;
    }
    fs::remove_all(work, error);
    // The copy starts once the record files are gone: while their pages are still being written
    // back it would take longer than on its own.
    fs::create_directories(work);
    const double copySeconds = CopySeconds(dataFile, work);
    std::cerr << "cp: " << copySeconds << " s; the parse takes " << parseSeconds / copySeconds
              << " times as long as the copy\n";
    fs::remove_all(work, error);
    return parsed ? 0 : 1;
}
