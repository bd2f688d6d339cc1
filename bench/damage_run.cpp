// Damaged copies of one data file: each copy has one change to one page that carries a checksum
// or torn-page bits (a byte changed, the page zeroed, or the page swapped with another), is
// parsed through the engine's entry and saved as "Save SharePoint Database" saves it. Prints,
// tab-separated, a line per copy that reports success (a true parse and an empty report) while
// its tables, their rows or the saved documents differ from the sound file's, and a line per
// copy whose Save reports success while the documents it saved differ, then a summary line:
//   silent <copy> <change> <page> <what differs>
//   saved <copy> <change> <page> <what differs>
//   copies <copies> <false parses> <true parses alike> <silent differences> <saves differing>
// With --report it prints the parse report of the file alone. Exit status 0 when no copy
// differed in silence.
//
//   damage_run --format 2000|2005 [--records] [--copies N] [--seed S] FILE
//   damage_run --format 2000|2005 --report FILE

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DocumentSaver.h"
#include "FileManager.h"
#include "Interface2K.h"
#include "PageFormat.h"
#include "RecordBytes.h"
#include "RecordFile.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<char>;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// FNV-1a over bytes, chained.
std::uint64_t Hash(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::uint64_t HashFile(std::uint64_t hash, const fs::path& path) {
    const Bytes bytes = ReadAll(path);
    return Hash(hash, bytes.data(), bytes.size());
}

// What a parse and a save give: per user table its row count and a hash of its rows (large
// values by their contents), and per saved file a hash of its contents.
struct Outcome {
    bool parsed = false;
    bool reportEmpty = false;
    bool saveSucceeded = false;
    std::string report;
    std::map<std::u16string, std::pair<std::uint64_t, std::uint64_t>> tables;
    std::map<std::string, std::uint64_t> saved;
};

std::string ReportText(const CParseReport& report) {
    std::string text = Utf16ToUtf8(report.GetFileReason());
    for (const CParseReport::TableEntry& table : report.GetTables())
        text += "; " + Utf16ToUtf8(table.strTable) + ": " + Utf16ToUtf8(table.strReason);
    return text;
}

Outcome ParseAndSave(const fs::path& dataFile, bool version2005, const fs::path& work) {
    Outcome outcome;
    fs::remove_all(work);
    fs::create_directories(work / "parse");
    fs::create_directories(work / "save");
    CFileManager::SetWorkFolderProvider(
        [&] { return TextFromPath(work / "parse") + kPathSeparator; });
    CSqlDataContainer container;
    container.m_strFilePath = TextFromPath(dataFile);
    CInterface2K::SetFileVersion(version2005);
    outcome.parsed = CInterface2K().ParseFile(&container);
    outcome.reportEmpty = container.GetParseReport().IsEmpty();
    outcome.report = ReportText(container.GetParseReport());
    for (const CSqlObject& object : *container.m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U ") continue;
        std::uint64_t rows = 0, hash = 14695981039346656037ull;
        CRecordFileReader reader;
        std::vector<RecordItem> row;
        const auto columns = static_cast<std::size_t>(table->m_pColumns->GetItemCount());
        // A table whose columns were lost has rows of no items: the reader would never end.
        if (columns != 0 && !table->m_strRecordFile.empty() && reader.Open(table->m_strRecordFile))
            while (reader.ReadRow(columns, row)) {
                ++rows;
                for (const RecordItem& item : row) {
                    if (item.IsValueFile())
                        hash = HashFile(hash, PathFromText(item.ValueFilePath()));
                    else
                        hash = Hash(hash, item.bytes.data(), item.bytes.size());
                    hash = Hash(hash, "|", 1);
                }
            }
        outcome.tables[table->GetName()] = {rows, hash};
    }
    // Every load is saved: a Save after damage the load named must not report success while a
    // document differs.
    {
        CDocumentSaver saver(TextFromPath(work / "save"));
        outcome.saveSucceeded = saver.SaveFromDataFile(container);
        for (const auto& entry : fs::recursive_directory_iterator(work / "save"))
            if (entry.is_regular_file() &&
                entry.path().filename() != CDocumentSaver::kSummaryFileName)
                outcome.saved[fs::relative(entry.path(), work / "save").string()] =
                    HashFile(14695981039346656037ull, entry.path());
    }
    return outcome;
}

// How the documents a copy's Save wrote differ from the sound file's, in words; empty when alike.
std::string SavedDifference(const Outcome& sound, const Outcome& copy) {
    if (copy.saved == sound.saved) return {};
    return " saved documents differ (" + std::to_string(copy.saved.size()) + " files, " +
           std::to_string(sound.saved.size()) + " in the sound file's save);";
}

// What differs between a copy's outcome and the sound file's, in words; empty when nothing.
std::string Differences(const Outcome& sound, const Outcome& copy) {
    std::string what;
    for (const auto& [name, counts] : sound.tables) {
        const auto it = copy.tables.find(name);
        if (it == copy.tables.end())
            what += " table " + Utf16ToUtf8(name) + " missing;";
        else if (it->second.first != counts.first)
            what += " " + Utf16ToUtf8(name) + " rows " + std::to_string(it->second.first) +
                    " not " + std::to_string(counts.first) + ";";
        else if (it->second.second != counts.second)
            what += " " + Utf16ToUtf8(name) + " values differ;";
    }
    for (const auto& [name, counts] : copy.tables)
        if (!sound.tables.contains(name)) what += " table " + Utf16ToUtf8(name) + " new;";
    return what + SavedDifference(sound, copy);
}

int Usage() {
    std::cerr << "usage: damage_run --format 2000|2005 [--records] [--copies N] [--seed S] FILE\n"
                 "       damage_run --format 2000|2005 --report FILE\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    // A file-size limit fails a write instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string format;
    int copies = 300;
    unsigned seed = 20261213;
    bool reportOnly = false;
    bool records = false;
    fs::path dataFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--format" && i + 1 < argc)
            format = argv[++i];
        else if (arg == "--copies" && i + 1 < argc)
            copies = std::stoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::stoul(argv[++i]));
        else if (arg == "--report")
            reportOnly = true;
        else if (arg == "--records")
            records = true;
        else
            dataFile = arg;
    }
    if ((format != "2000" && format != "2005") || dataFile.empty()) return Usage();
    const bool version2005 = format == "2005";
    const fs::path work =
        fs::temp_directory_path() / ("damage_run-" + std::to_string(std::random_device{}()));

    const Outcome sound = ParseAndSave(dataFile, version2005, work / "sound");
    if (reportOnly) {
        std::cout << (sound.parsed ? "true" : "false") << '\t' << sound.report << '\n';
        for (const auto& [name, counts] : sound.tables)
            std::cout << "table\t" << Utf16ToUtf8(name) << '\t' << counts.first << '\n';
        fs::remove_all(work);
        return sound.parsed ? 0 : 1;
    }
    if (!sound.parsed) std::cerr << "damage_run: the sound file does not parse true\n";

    const Bytes original = ReadAll(dataFile);
    const std::size_t pageCount = original.size() / page::kSize;
    // The pages a change must be seen on: those that carry a checksum or torn-page bits.
    std::vector<std::size_t> checked;
    for (std::size_t p = 0; p < pageCount; ++p) {
        const auto* at = reinterpret_cast<const unsigned char*>(original.data() + p * page::kSize);
        const unsigned flags = at[page::kFlags] | at[page::kFlags + 1] << 8;
        if (flags & (page::kFlagChecksum | page::kFlagTornBits)) checked.push_back(p);
    }
    if (checked.empty()) {
        std::cerr << "damage_run: no page carries a checksum or torn-page bits\n";
        return 2;
    }
    std::mt19937 random(seed);
    auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    // The records of the checked pages, each with its page and its bytes.
    std::vector<std::pair<std::size_t, std::vector<RecordByte>>> recordPages;
    if (records) {
        for (std::size_t p : checked)
            for (auto& bytes : RecordBytesOfPage(
                     reinterpret_cast<const unsigned char*>(original.data() + p * page::kSize),
                     version2005))
                recordPages.emplace_back(p, std::move(bytes));
        if (recordPages.empty()) {
            std::cerr << "damage_run: no checked page holds records\n";
            return 2;
        }
    }
    struct PartCounts {
        bool bValue = false;
        int nCopies = 0, nFalse = 0, nAlike = 0, nSilent = 0;
    };
    std::map<std::string, PartCounts> parts;
    int falseParses = 0, alike = 0, silent = 0, savedDiffering = 0;
    for (int copy = 0; copy < copies; ++copy) {
        Bytes bytes = original;
        std::size_t page = 0;
        std::string change;
        PartCounts* part = nullptr;
        if (records) {
            const auto& [p, recordBytes] = recordPages[pick(recordPages.size())];
            std::vector<std::string> recordParts;
            for (const RecordByte& byte : recordBytes)
                if (recordParts.empty() || recordParts.back() != byte.pszPart)
                    recordParts.push_back(byte.pszPart);
            const std::string chosen = recordParts[pick(recordParts.size())];
            std::vector<const RecordByte*> partBytes;
            for (const RecordByte& byte : recordBytes)
                if (byte.pszPart == chosen) partBytes.push_back(&byte);
            const RecordByte& byte = *partBytes[pick(partBytes.size())];
            page = p;
            char& at = bytes[page * page::kSize + byte.nOffset];
            at = static_cast<char>(at ^ (1 + pick(255)));
            change = "byte " + std::to_string(byte.nOffset) + " changed (" + byte.pszPart + ")";
            part = &parts[byte.pszPart];
            part->bValue = byte.bValue;
            ++part->nCopies;
        } else {
            page = checked[pick(checked.size())];
        }
        char* at = bytes.data() + page * page::kSize;
        switch (records ? -1 : copy % 4) {
            case 0:
            case 1: {
                const std::size_t offset = pick(page::kSize);
                at[offset] = static_cast<char>(at[offset] ^ (1 + pick(255)));
                change = "byte " + std::to_string(offset) + " changed";
                break;
            }
            case 2:
                std::fill_n(at, page::kSize, 0);
                change = "zeroed";
                break;
            case 3: {
                const std::size_t other = pick(pageCount);
                std::swap_ranges(at, at + page::kSize, bytes.data() + other * page::kSize);
                change = "swapped with page " + std::to_string(other);
                break;
            }
        }
        const fs::path copyFile = work / "copy.mdf";
        fs::create_directories(work);
        WriteAll(copyFile, bytes);
        const Outcome outcome = ParseAndSave(copyFile, version2005, work / "copy");
        if (outcome.saveSucceeded) {
            if (const std::string differs = SavedDifference(sound, outcome); !differs.empty()) {
                ++savedDiffering;
                std::cout << "saved\t" << copy << '\t' << change << '\t' << page << '\t'
                          << differs << '\n';
            }
        }
        if (!outcome.parsed || !outcome.reportEmpty) {
            ++falseParses;
            if (part) ++part->nFalse;
            continue;
        }
        const std::string differs = Differences(sound, outcome);
        if (differs.empty()) {
            ++alike;
            if (part) ++part->nAlike;
            continue;
        }
        ++silent;
        if (part) ++part->nSilent;
        std::cout << "silent\t" << copy << '\t' << change << '\t' << page << '\t' << differs
                  << '\n';
    }
    std::cout << "copies\t" << copies << '\t' << falseParses << '\t' << alike << '\t' << silent
              << '\t' << savedDiffering << '\n';
    for (const auto& [name, counts] : parts)
        std::cout << "part\t" << name << '\t' << (counts.bValue ? "value" : "structure") << '\t'
                  << counts.nCopies << '\t' << counts.nFalse << '\t' << counts.nAlike << '\t'
                  << counts.nSilent << '\n';
    fs::remove_all(work);
    return silent == 0 && savedDiffering == 0 ? 0 : 1;
}
