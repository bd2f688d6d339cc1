#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "ByteReader.h"
#include "DataFile.h"
#include "DataPageParser.h"
#include "FileBytes.h"
#include "PageBuilder.h"
#include "PageVerification.h"
#include "ParseRun.h"
#include "RecordStructure.h"
#include "TextUtil.h"

// Damage that reaches the catalog, the pages that map a table's pages or the file's allocation
// pages, in copies of the real files and of the samples the build writes: the parse is false and
// the report names the table (a system table for the catalog's own pages) and the page.

namespace {
using Bytes = std::vector<char>;

std::filesystem::path Sample(const char* name) {
    return std::filesystem::path(SAMPLES_DIR) / name;
}

std::uint8_t* PageAt(Bytes& bytes, std::uint32_t page) {
    return reinterpret_cast<std::uint8_t*>(bytes.data() + page::PageOffset(page));
}

std::uint32_t PageCount(const Bytes& bytes) {
    return static_cast<std::uint32_t>(bytes.size() / page::kSize);
}

// Puts a changed page back in a copy of a file as a server would write it: its torn-page bits
// taken again from the sectors' last bytes, or its checksum computed again.
void WritePage(Bytes& bytes, std::uint32_t p, PageBuffer buffer) {
    const ByteReader reader(buffer);
    if (reader.U16Or(page::kFlags) & page::kFlagTornBits) {
        std::uint32_t word = reader.U32Or(page::kTornBits) & 3;
        for (std::size_t sector = 1; sector < page::kSize / 512; ++sector) {
            std::uint8_t& last = buffer[512 * sector + 511];
            word |= std::uint32_t{last & 3u} << (2 * sector);
            last = static_cast<std::uint8_t>((last & 0xFC) | (word & 3));
        }
        PutU32(buffer.data() + page::kTornBits, word);
    }
    std::memcpy(PageAt(bytes, p), buffer.data(), page::kSize);
    ResealPage(bytes, p);
}

// A page of a copy of a file as it is read: its torn-page bits put back.
PageBuffer RepairedPage(const Bytes& bytes, std::uint32_t p) {
    PageBuffer buffer;
    std::memcpy(buffer.data(), bytes.data() + page::PageOffset(p), page::kSize);
    RepairTornPage(buffer);
    return buffer;
}

// The data pages of a system table (its object id, an index id below 256), in file order.
std::vector<std::uint32_t> SystemPages(const Bytes& bytes, std::uint32_t objectId) {
    std::vector<std::uint32_t> pages;
    for (std::uint32_t p = 0; p < PageCount(bytes); ++p) {
        const PageHeader header = PageHeaderOf(bytes, p);
        if (header.nPageId == p && header.nWord == page::kDataPage &&
            header.nObjectId == objectId && header.nIndexId < 256 && header.nSlotCount != 0)
            pages.push_back(p);
    }
    return pages;
}

// The head of a system table's chain of pages: its first page in the file, walked back along
// consistent links.
std::uint32_t ChainHead(const Bytes& bytes, std::uint32_t objectId) {
    std::uint32_t head = SystemPages(bytes, objectId).front();
    for (int guard = 0; guard < 1000; ++guard) {
        const std::uint32_t previous = PageHeaderOf(bytes, head).nPrevPage;
        if (previous == 0 || PageHeaderOf(bytes, previous).nNextPage != head) break;
        head = previous;
    }
    return head;
}

// A record of a system table: its page, slot and offset.
struct Record {
    std::uint32_t page;
    std::size_t slot;
    std::size_t offset;
};

// The first record of the system table that match accepts (its bytes up to the page's end).
Record FindRecord(const Bytes& bytes, std::uint32_t objectId,
                  const std::function<bool(const ByteReader&)>& match) {
    for (const std::uint32_t p : SystemPages(bytes, objectId)) {
        // The slot array ends in the last sector, which torn-page detection changes.
        const PageBuffer buffer = RepairedPage(bytes, p);
        const ByteReader page(buffer);
        for (std::size_t slot = 0; slot < PageHeaderOf(bytes, p).nSlotCount; ++slot) {
            const std::uint16_t offset = page.U16Or(page::SlotEntryOffset(slot));
            if (page::IsRecordOffset(offset) &&
                match(ByteReader(std::span(buffer).subspan(offset))))
                return {p, slot, offset};
        }
    }
    ADD_FAILURE() << "no such record of object " << objectId;
    return {0, 0, 0};
}

// A record whose 32-bit value at idAt is id and whose bytes hold the UTF-16 text name.
std::function<bool(const ByteReader&)> RecordOf(std::int32_t id, std::size_t idAt,
                                                std::u16string_view name = {}) {
    return [=](const ByteReader& record) {
        if (record.I32Or(idAt) != id) return false;
        if (name.empty()) return true;
        const std::size_t size = name.size() * 2;
        for (std::size_t at = 0; at + size <= std::min<std::size_t>(record.Size(), 512); ++at) {
            const auto bytes = record.Bytes(at, size);
            if (std::memcmp(bytes.data(), name.data(), size) == 0) return true;
        }
        return false;
    };
}

// Marks a record a ghost (a deleted row not yet cleaned up), which its page's header counts as
// SQL Server does: it holds no row any more.
void MakeGhost(Bytes& bytes, const Record& record) {
    std::uint8_t* page = PageAt(bytes, record.page);
    std::uint8_t& status = page[record.offset];
    status = static_cast<std::uint8_t>((status & ~0x0E) | 6 << 1);
    PutU16(page + page::kGhostCount,
           static_cast<std::uint16_t>(PageHeaderOf(bytes, record.page).nGhostCount + 1));
    ResealPage(bytes, record.page);
}

// The sound file's user tables: object ids and rows, by name.
struct SoundFile {
    Bytes bytes;
    std::map<std::u16string, std::int32_t> ids;
    // The catalog's own tables ("S ") by name.
    std::map<std::u16string, std::int32_t> catalogIds;
    std::map<std::u16string, std::uint64_t> rows;
    std::map<std::u16string, std::uint32_t> firstIam;
    // The data pages with records that each table's rows were read from, in list order.
    std::map<std::u16string, std::vector<std::uint32_t>> dataPages;

    std::int32_t Id(const std::u16string& table) const { return ids.at(table); }
};

SoundFile ReadSound(const std::filesystem::path& path, bool version2005) {
    SoundFile sound;
    sound.bytes = ReadFileBytes<char>(path);
    ParseRun run(path, version2005);
    EXPECT_TRUE(run.Run()) << run.ReportText();
    sound.rows = UserTableRows(run);
    for (const CSqlObject& object : *run.Container().m_pObjects)
        if (const auto* table = dynamic_cast<const CSqlTable*>(&object);
            table && table->m_strType == u"S ")
            sound.catalogIds[table->GetName()] = table->m_nObjId;
        else if (table && table->m_strType == u"U ") {
            sound.ids[table->GetName()] = table->m_nObjId;
            sound.firstIam[table->GetName()] = table->m_nFirstIAM;
            for (const std::uint32_t p : table->m_Pages) {
                const PageHeader header = PageHeaderOf(sound.bytes, p);
                if (header.nPageId == p && header.nWord == page::kDataPage &&
                    header.nSlotCount != 0)
                    sound.dataPages[table->GetName()].push_back(p);
            }
        }
    return sound;
}

// One change to a copy of a sound file, and what the report must say.
struct CatalogCase {
    const char* name;
    std::filesystem::path (*file)();
    bool version2005;
    // Damages the copy; returns the page the report must name, if any.
    std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> damage;
    // The table the report names and what it says of it.
    const char16_t* table;
    const char16_t* finding;
    // The file's reason.
    const char16_t* fileReason;
    // Whether every user table still gives the sound file's rows.
    bool rowsKept;
};

std::filesystem::path Sample2008() {
    return Sample("sharepoint-sample-2008.mdf");
}
std::filesystem::path Northwind2000() {
    return RealFixture("sql2000-northwind.mdf");
}
std::filesystem::path Northwind2008() {
    return RealFixture("sql2008-northwind.mdf");
}
std::filesystem::path Sample2000() {
    return Sample("sharepoint-sample-2000.mdf");
}

// The samples of both page formats that hold the same tables.
struct SampleFile {
    std::filesystem::path (*file)();
    bool version2005;
};
const SampleFile kSamples[] = {{Sample2000, false}, {Sample2008, true}};

// Gives check each sample and what its sound file reads.
void ForEachSample(const std::function<void(const SampleFile&, const SoundFile&)>& check) {
    for (const SampleFile& sample : kSamples) {
        SCOPED_TRACE(sample.file().filename().string());
        check(sample, ReadSound(sample.file(), sample.version2005));
    }
}

// Created by SQL Server 2000 and upgraded: its pages keep what SQL Server 2000 wrote.
std::filesystem::path NorthwindFrom2000() {
    return RealFixture("sql2005-northwind-from2000.mdf");
}

std::filesystem::path PubsFrom2000() {
    return RealFixture("sql2005-pubs-from2000.mdf");
}
std::filesystem::path Bookshop2008() {
    return RealFixture("sql2008r2-bookshop.mdf");
}

constexpr std::uint32_t kSysObjects = 1, kSysIndexes = 2, kSysColumns = 3;
constexpr std::uint32_t kSysRowsets = 5, kSysSchObjs = 34, kSysColPars = 41, kSysIdxStats = 54;
constexpr std::uint32_t kSysRsCols = 3, kSysRowsetColumns = 4, kSysIsCols = 55;
// Record offsets of the ids in the system tables' records.
constexpr std::size_t kIdAt = 4, kIndIdAt2000 = 18, kIdMajorAt = 13;
const char16_t* const kCatalogDamaged = parse_reason::kCatalogDamaged;
const char16_t* const kTablesIncomplete = parse_reason::kTablesIncomplete;

// Points a slot of a record's page outside the page's records.
std::optional<std::uint32_t> BreakSlot(Bytes& bytes, const Record& record, bool reseal) {
    PutU16(PageAt(bytes, record.page) + page::SlotEntryOffset(record.slot), 1);
    if (reseal) ResealPage(bytes, record.page);
    return record.page;
}

// A change to a byte of a record that keeps the page's torn-page bits as they were: a byte at
// the end of a sector holds two of them.
void ChangeRecordByte(Bytes& bytes, const Record& record, std::size_t at, std::uint8_t value,
                      bool reseal) {
    const std::size_t offset = record.offset + at;
    ASSERT_NE(offset % 512, 511u);
    PageAt(bytes, record.page)[offset] = value;
    if (reseal) ResealPage(bytes, record.page);
}

// Where a record's variable-column count and end offsets lie (offsets in the record).
struct VariableColumns {
    std::size_t count;
    std::size_t firstEnd;
};
VariableColumns VariableColumnsOf(const Bytes& bytes, const Record& record) {
    const PageBuffer buffer = RepairedPage(bytes, record.page);
    const ByteReader page(buffer);
    const std::size_t fixedEnd = page.U16Or(record.offset + 2);
    const std::size_t columns = page.U16Or(record.offset + fixedEnd);
    const std::size_t count = fixedEnd + 2 + (columns + 7) / 8;
    return {count, count + 2};
}

// The record of a user table's catalog entry: sysobjects on 2000 files, sysschobjs on 2005/2008.
Record ObjectRecord(const SoundFile& sound, bool version2005, const std::u16string& table) {
    return FindRecord(sound.bytes, version2005 ? 34 : 1, RecordOf(sound.Id(table), kIdAt, table));
}

// A catalog record whose 32-bit value at offset 4 is id and whose name (its first variable
// column) is name.
std::function<bool(const ByteReader&)> RecordNamed(std::int32_t id, std::u16string name) {
    return [=](const ByteReader& record) {
        if (record.I32Or(kIdAt) != id) return false;
        const std::size_t fixedEnd = record.U16Or(2);
        const std::size_t countAt = fixedEnd + 2 + (record.U16Or(fixedEnd) + 7) / 8;
        const std::size_t start = countAt + 2 + 2 * std::size_t{record.U16Or(countAt)};
        const std::size_t end = record.U16Or(countAt + 2) & 0x7FFF;
        if (end != start + 2 * name.size()) return false;
        const std::span<const std::uint8_t> bytes = record.Bytes(start, end - start);
        return bytes.size() == end - start &&
               std::memcmp(bytes.data(), name.data(), end - start) == 0;
    };
}

// Sets the length in bytes of the name of a catalog record (its first variable column) by its end
// offset, the page kept as a server would have written it or not.
std::optional<std::uint32_t> SetNameLength(const SoundFile& sound, Bytes& bytes,
                                           const Record& record, std::size_t length, bool reseal) {
    const VariableColumns columns = VariableColumnsOf(sound.bytes, record);
    const PageBuffer buffer = RepairedPage(sound.bytes, record.page);
    const std::size_t count = ByteReader(buffer).U16Or(record.offset + columns.count);
    const auto end = static_cast<std::uint16_t>(columns.firstEnd + 2 * count + length);
    ChangeRecordByte(bytes, record, columns.firstEnd, static_cast<std::uint8_t>(end), false);
    ChangeRecordByte(bytes, record, columns.firstEnd + 1, static_cast<std::uint8_t>(end >> 8),
                     reseal);
    return record.page;
}

// The damage that leaves the name of a catalog record of a table (its own, or one of its
// columns' by name) length bytes long.
std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> NameLength(
    std::uint32_t catalogTable, std::u16string table, std::u16string name, std::size_t length,
    bool reseal) {
    return [=](const SoundFile& sound, Bytes& bytes) {
        const Record record =
            FindRecord(sound.bytes, catalogTable, RecordNamed(sound.Id(table), name));
        return SetNameLength(sound, bytes, record, length, reseal);
    };
}

// Sets the variable-column count of the catalog entry of "AllDocs" past its column count.
std::optional<std::uint32_t> VariableCountPastColumns(const SoundFile& sound, Bytes& bytes,
                                                      bool version2005) {
    const Record record = ObjectRecord(sound, version2005, u"AllDocs");
    ChangeRecordByte(bytes, record, VariableColumnsOf(sound.bytes, record).count, 0xFF,
                     version2005);
    return record.page;
}

// Moves slot 0 of a table's IAM page into the record of slot 1, its extent map, by its low byte.
std::optional<std::uint32_t> IamHeaderMoved(const SoundFile& sound, Bytes& bytes,
                                            const std::u16string& table, bool reseal) {
    const std::uint32_t iam = sound.firstIam.at(table);
    std::uint8_t* at = PageAt(bytes, iam);
    at[page::SlotEntryOffset(0)] = static_cast<std::uint8_t>(at[page::SlotEntryOffset(1)] + 27);
    if (reseal) ResealPage(bytes, iam);
    return iam;
}

// Retypes the first data page of a table without a clustered index ("Webs") as an index page.
std::optional<std::uint32_t> DataPageRetyped(const SoundFile& sound, Bytes& bytes, bool reseal) {
    const std::uint32_t p = sound.dataPages.at(u"Webs").front();
    PageAt(bytes, p)[1] = 2;
    if (reseal) ResealPage(bytes, p);
    return p;
}

// Sets the status of the first record of a table's first data page.
std::optional<std::uint32_t> SetFirstRecordStatus(const SoundFile& sound, Bytes& bytes,
                                                  const std::u16string& table, std::uint8_t status,
                                                  bool reseal) {
    const std::uint32_t p = sound.dataPages.at(table).front();
    const PageBuffer buffer = RepairedPage(sound.bytes, p);
    const Record record{p, 0, ByteReader(buffer).U16Or(page::SlotEntryOffset(0))};
    ChangeRecordByte(bytes, record, 0, status, reseal);
    return p;
}

// The damage that sets the status of the first record of a table's first data page.
std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> FirstRecordStatus(
    std::u16string table, std::uint8_t status, bool reseal) {
    return [=](const SoundFile& sound, Bytes& bytes) {
        return SetFirstRecordStatus(sound, bytes, table, status, reseal);
    };
}

// Turns a primary record into a ghost data record by its status alone (0x30 to 0x3C), on the
// first page of a table's rows, or on the one that holds a ghost already: its header does not
// count the new one.
std::optional<std::uint32_t> RecordTurnedGhost(const SoundFile& sound, Bytes& bytes,
                                               const std::u16string& table, bool besideAGhost,
                                               bool reseal) {
    const std::vector<std::uint32_t>& pages = sound.dataPages.at(table);
    const auto p = std::find_if(pages.begin(), pages.end(), [&](std::uint32_t page) {
        return !besideAGhost || PageHeaderOf(sound.bytes, page).nGhostCount != 0;
    });
    if (p == pages.end()) {
        ADD_FAILURE() << "no page of " << Utf16ToUtf8(table) << " holds a ghost";
        return std::nullopt;
    }
    const PageBuffer buffer = RepairedPage(sound.bytes, *p);
    const ByteReader reader(buffer);
    for (std::size_t slot = 0; slot < PageHeaderOf(sound.bytes, *p).nSlotCount; ++slot) {
        const std::uint16_t offset = reader.U16Or(page::SlotEntryOffset(slot));
        if (reader.U16Or(offset) % 256 != 0x30) continue;
        ChangeRecordByte(bytes, {*p, slot, offset}, 0, 0x3C, reseal);
        return *p;
    }
    ADD_FAILURE() << "no primary record with variable columns on page " << *p;
    return std::nullopt;
}

// Cuts the next link of a catalog table's lowest page, from which its chain is found, the page
// kept as a server would have written it.
std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> CutChainAfterLowestPage(
    std::uint32_t objectId) {
    return [objectId](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
        const std::uint32_t lowest = SystemPages(sound.bytes, objectId).front();
        EXPECT_NE(PageHeaderOf(sound.bytes, lowest).nNextPage, 0u);
        PutU32(PageAt(bytes, lowest) + page::kNextPage, 0);
        ResealPage(bytes, lowest);
        return lowest;
    };
}

// Changes a 32-bit value (its third byte) in the catalog's record of the first rowset column of
// a user table (sysrscols on 2008 files, sysrowsetcolumns on 2005 files: the rowset id's low
// half at offset 4, the column id at offset 12), the page kept as a server would write it.
std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> ChangeRowsetColumn(
    std::filesystem::path (*file)(), std::uint32_t catalogTable, const char16_t* table,
    std::size_t at) {
    return [=](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
        ParseRun run(file(), true);
        EXPECT_TRUE(run.Run());
        const CSqlTable* owner = run.Container().FindTable(table);
        if (!owner) {
            ADD_FAILURE() << "no such table";
            return std::nullopt;
        }
        const std::uint64_t rowset = owner->GetRowsetId();
        const Record record = FindRecord(sound.bytes, catalogTable, [&](const ByteReader& r) {
            return r.U32Or(4) == static_cast<std::uint32_t>(rowset) &&
                   r.U32Or(8) == static_cast<std::uint32_t>(rowset >> 32) && r.U32Or(12) == 1;
        });
        PageAt(bytes, record.page)[record.offset + at + 2] ^= 0x40;
        ResealPage(bytes, record.page);
        return record.page;
    };
}

// The same change, where the report names the table whose column lost its place, not a page.
std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> ChangeRowsetColumnId(
    std::filesystem::path (*file)(), std::uint32_t catalogTable, const char16_t* table) {
    constexpr std::size_t kColumnIdAt = 12;
    return [change = ChangeRowsetColumn(file, catalogTable, table, kColumnIdAt)](
               const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
        change(sound, bytes);
        return std::nullopt;
    };
}

const CatalogCase kCases[] = {
    // The catalog's list of rowset columns: an entry whose rowset id no rowset has, or whose
    // column id no column of its table has. The column it stood for has no place in the
    // records, and would read NULL in every row.
    {"2008 sysrscols entry's rowset id changed", Northwind2008, true,
     ChangeRowsetColumn(Northwind2008, kSysRsCols, u"Orders", 4), u"sysrscols",
     u"which no table has", kCatalogDamaged, false},
    {"2008 sysrscols entry's column id changed", Northwind2008, true,
     ChangeRowsetColumnId(Northwind2008, kSysRsCols, u"Orders"), u"Orders",
     u"the catalog gives its column \"OrderID\" no place in the records of its rowset",
     kCatalogDamaged, false},
    {"2005 sysrowsetcolumns entry's rowset id changed", PubsFrom2000, true,
     ChangeRowsetColumn(PubsFrom2000, kSysRowsetColumns, u"authors", 4), u"sysrowsetcolumns",
     u"which no table has", kCatalogDamaged, false},
    {"2005 sysrowsetcolumns entry's column id changed", PubsFrom2000, true,
     ChangeRowsetColumnId(PubsFrom2000, kSysRowsetColumns, u"authors"), u"authors",
     u"the catalog gives its column \"au_id\" no place in the records of its rowset",
     kCatalogDamaged, false},
    // The only sysrowsets page zeroed: every table loses the rowset that finds its pages.
    {"sysrowsets page zeroed", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::vector<std::uint32_t> pages = SystemPages(sound.bytes, kSysRowsets);
         EXPECT_EQ(pages.size(), 1u);
         std::fill_n(PageAt(bytes, pages.front()), page::kSize, 0);
         return pages.front();
     },
     u"sysrowsets", u"is blank", kCatalogDamaged, false},
    // A catalog table's chain cut after its first page: the pages its IAM chain maps and the
    // chain no longer reaches are named, and read.
    {"2005 from 2000: sysrowsetcolumns chain cut", PubsFrom2000, true,
     [](const SoundFile&, Bytes& bytes) -> std::optional<std::uint32_t> {
         // The next link of page 16, the first of sysrowsetcolumns.
         EXPECT_EQ(static_cast<std::uint8_t>(bytes[131088]), 0xEE);
         bytes[131088] = 0;
         return 16;
     },
     u"sysrowsetcolumns",
     u"the chain of its pages ends at page 16 while its allocation map (IAM) gives it pages 231, "
     u"232, 238 and 245, in use, which the chain does not reach",
     kCatalogDamaged, true},
    {"2000 syscolumns chain cut", Northwind2000, false, CutChainAfterLowestPage(kSysColumns),
     u"syscolumns", u"while its allocation map (IAM) gives it pages", kCatalogDamaged, true},
    {"2008 sysrscols chain cut", Northwind2008, true, CutChainAfterLowestPage(kSysRsCols), u"sysrscols",
     u"while its allocation map (IAM) gives it pages", kCatalogDamaged, true},
    // A page of a catalog table replaced by a page of another file's same table, its page id
    // rewritten: it fails its checksum. Its chain breaks, and the IAM chain of the table's data
    // pages (not the lowest of its object's, an index's) leads to it.
    {"2008 sysiscols page from another file", Bookshop2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t head = ChainHead(sound.bytes, kSysIsCols);
         const Bytes other = ReadFileBytes<char>(RealFixture("sql2008-pubs.mdf"));
         for (const std::uint32_t p : SystemPages(other, kSysIsCols)) {
             if (p == head) continue;
             std::memcpy(PageAt(bytes, head), other.data() + page::PageOffset(p), page::kSize);
             PutU32(PageAt(bytes, head) + page::kPageId, head);
             return head;
         }
         ADD_FAILURE() << "no page of sysiscols in the other file";
         return std::nullopt;
     },
     u"sysiscols", u"fails its checksum", kCatalogDamaged, false},
    // sysobjects' first page leading to itself: its IAM chain still lists every page.
    {"sysobjects chain loops", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t head = ChainHead(sound.bytes, kSysObjects);
         PutU32(PageAt(bytes, head) + page::kNextPage, head);
         return head;
     },
     u"sysobjects", u"leads back to page", kCatalogDamaged, true},
    // sysobjects' first page lost: the page after it is found, and leads back to a blank page.
    {"sysobjects first page zeroed", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t head = ChainHead(sound.bytes, kSysObjects);
         std::fill_n(PageAt(bytes, head), page::kSize, 0);
         return head;
     },
     u"sysobjects", u"is blank", kCatalogDamaged, false},
    // The heap or clustered-index row of "Customers" gone from sysindexes.
    {"table without a sysindexes row", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::int32_t id = sound.Id(u"Customers");
         MakeGhost(bytes, FindRecord(sound.bytes, kSysIndexes, [id](const ByteReader& record) {
                       return record.I32Or(kIdAt) == id && record.I16Or(kIndIdAt2000) < 2;
                   }));
         return std::nullopt;
     },
     u"Customers", u"the catalog (sysindexes) gives no place for its rows", kCatalogDamaged, false},
    {"table without a rowset", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         MakeGhost(bytes, FindRecord(sound.bytes, kSysRowsets,
                                     RecordOf(sound.Id(u"AllDocs"), kIdMajorAt)));
         return std::nullopt;
     },
     u"AllDocs", u"the catalog gives it no rowset for its rows", kCatalogDamaged, false},
    // One slot offset of a syscolpars page broken: the page's checksum fails ...
    {"syscolpars slot broken", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) {
         return BreakSlot(bytes,
                          FindRecord(sound.bytes, kSysColPars,
                                     RecordOf(sound.Id(u"AllDocs"), kIdAt, u"DirName")),
                          false);
     },
     u"syscolpars", u"fails its checksum", kCatalogDamaged, true},
    // ... and were it resealed, the slot itself is named, and the column its rows miss.
    {"syscolpars slot broken and resealed", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) {
         return BreakSlot(bytes,
                          FindRecord(sound.bytes, kSysColPars,
                                     RecordOf(sound.Id(u"AllDocs"), kIdAt, u"DirName")),
                          true);
     },
     u"syscolpars", u"holds a record that cannot be read (slot", kCatalogDamaged, false},
    {"column missing from syscolpars", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         MakeGhost(bytes, FindRecord(sound.bytes, kSysColPars,
                                     RecordOf(sound.Id(u"AllDocs"), kIdAt, u"DirName")));
         return std::nullopt;
     },
     u"AllDocs", u"its column list could not be read whole: column", kCatalogDamaged, false},
    {"syscolumns slot broken", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) {
         return BreakSlot(bytes,
                          FindRecord(sound.bytes, kSysColumns,
                                     RecordOf(sound.Id(u"Orders"), kIdAt, u"ShipCity")),
                          false);
     },
     u"syscolumns", u"holds a record that cannot be read (slot", kCatalogDamaged, false},
    // An object whose sysobjects entry cannot be read: its columns and rows go to a placeholder.
    {"placeholder table on 2000", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         MakeGhost(bytes, FindRecord(sound.bytes, kSysObjects,
                                     RecordOf(sound.Id(u"Shippers"), kIdAt, u"Shippers")));
         return std::nullopt;
     },
     u"RecTab##0", u"a table whose name could not be read", kCatalogDamaged, false},
    {"placeholder table on 2008", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         MakeGhost(bytes, FindRecord(sound.bytes, kSysSchObjs,
                                     RecordOf(sound.Id(u"AllDocs"), kIdAt, u"AllDocs")));
         return std::nullopt;
     },
     u"RecTab##0", u"its rows are under RecTab##0", kCatalogDamaged, false},
    // A byte of an IAM page changed: the pages it maps are still read, and their rows kept.
    {"IAM page fails its checksum", Northwind2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t iam = sound.firstIam.at(u"Customers");
         PageAt(bytes, iam)[page::kSize - 200] ^= 0x10;  // free space before the slot array
         return iam;
     },
     u"Customers", u"fails its checksum", kTablesIncomplete, true},
    {"IAM page of another table", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t iam = sound.firstIam.at(u"Orders");
         PutU32(PageAt(bytes, iam) + page::kObjectId,
                static_cast<std::uint32_t>(sound.Id(u"Customers")));
         return iam;
     },
     u"Orders", u"belongs to another table", kTablesIncomplete, true},
    {"IAM chain loops", Northwind2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t iam = sound.firstIam.at(u"Orders");
         PutU32(PageAt(bytes, iam) + page::kNextPage, iam);
         return iam;
     },
     u"Orders", u"is met twice: the chain of IAM pages loops", kTablesIncomplete, true},
    // A name's end offset marked as a value kept off the row: SQL Server 2000 marks only its
    // text pointers so, and a name is none.
    {"2000 name marked as a text pointer", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const Record record = ObjectRecord(sound, false, u"AllDocs");
         const std::size_t highByte = VariableColumnsOf(sound.bytes, record).firstEnd + 1;
         ChangeRecordByte(bytes, record, highByte,
                          static_cast<std::uint8_t>(PageAt(bytes, record.page)[record.offset +
                                                                               highByte] |
                                                    0x80),
                          false);
         return record.page;
     },
     u"sysobjects", u"holds a record that cannot be read (slot", kCatalogDamaged, false},
    {"2000 variable-column count past the column count", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) {
         return VariableCountPastColumns(sound, bytes, false);
     },
     u"sysobjects", u"holds a record that cannot be read (slot", kCatalogDamaged, false},
    {"2008 variable-column count past the column count", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) {
         return VariableCountPastColumns(sound, bytes, true);
     },
     u"sysschobjs", u"holds a record that cannot be read (slot", kCatalogDamaged, false},
    // Slot 0 of an IAM page moved into its extent map: the header record there is no header.
    {"2000 IAM header record moved", Sample2000, false,
     [](const SoundFile& sound,
        Bytes& bytes) { return IamHeaderMoved(sound, bytes, u"AllDocs", false); },
     u"AllDocs", u"has a damaged header record (slot 0)", kTablesIncomplete, false},
    {"2000 IAM header record of the streams moved", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) {
         return IamHeaderMoved(sound, bytes, u"AllDocStreams", false);
     },
     u"AllDocStreams", u"has a damaged header record (slot 0)", kTablesIncomplete, false},
    {"2008 IAM header record moved", Sample2008, true,
     [](const SoundFile& sound,
        Bytes& bytes) { return IamHeaderMoved(sound, bytes, u"AllDocs", true); },
     u"AllDocs", u"has a damaged header record (slot 0)", kTablesIncomplete, false},
    // A data page of a table without a clustered index retyped as an index page.
    {"2000 data page retyped as an index page", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) { return DataPageRetyped(sound, bytes, false); },
     u"Webs", u"is an index page where only data pages belong", kTablesIncomplete, false},
    {"2008 data page retyped as an index page", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) { return DataPageRetyped(sound, bytes, true); },
     u"Webs", u"is an index page where only data pages belong", kTablesIncomplete, false},
    // A SQL Server 2000 data page given the index id of its clustered index's upper levels: its
    // rows are still read, and the page is named.
    {"2000 data page with an index's id", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t p = sound.dataPages.at(u"Webs").front();
         PageAt(bytes, p)[page::kIndexId] = 1;
         return p;
     },
     u"Webs", u"is a data page where only index pages belong", kTablesIncomplete, true},
    // A record of a data page turned into a ghost index record (0x7B), which no data page
    // holds.
    {"2000 ghost index record on a data page", NorthwindFrom2000, true,
     FirstRecordStatus(u"Orders", 0x7B, false), u"Orders",
     u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    {"2008 ghost index record on a data page", Sample2008, true,
     FirstRecordStatus(u"AllDocs", 0x7B, true), u"AllDocs",
     u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    // ... or into the ghost of a versioned index record (0x1E), which neither does.
    {"2008 version ghost on a data page", Sample2008, true,
     FirstRecordStatus(u"AllDocs", 0x1E, true), u"AllDocs",
     u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    // A primary record turned into a ghost data record (0x30 to 0x3C) that its page's header
    // does not count: a row lost to damage, not a deleted one.
    {"2000 ghost data record its page does not count", NorthwindFrom2000, true,
     [](const SoundFile& sound, Bytes& bytes) {
         return RecordTurnedGhost(sound, bytes, u"Orders", false, false);
     },
     u"Orders", u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    {"2000 sample ghost beside the one its page counts", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) {
         return RecordTurnedGhost(sound, bytes, u"AllDocs", true, false);
     },
     u"AllDocs", u"holds a record that cannot be read (slot", kTablesIncomplete, false},
    {"2008 ghost data record its page does not count", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) {
         return RecordTurnedGhost(sound, bytes, u"AllDocs", false, true);
     },
     u"AllDocs", u"holds a record that cannot be read (slot", kTablesIncomplete, false},
    // A record of a clustered index turned into a forwarding stub (0x34), which only a heap's
    // rows leave.
    {"2000 forwarding stub in a clustered index", Northwind2000, false,
     FirstRecordStatus(u"Orders", 0x34, false), u"Orders",
     u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    // A row of a heap turned into a forwarding stub (0x30 to 0x34): its address, read from the
    // row's own bytes, leads to no forwarded record of the table.
    {"2000 sample row turned into a forwarding stub", Sample2000, false,
     FirstRecordStatus(u"AllDocs", 0x34, false), u"AllDocs",
     u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    {"2008 sample row turned into a forwarding stub", Sample2008, true,
     FirstRecordStatus(u"AllDocs", 0x34, true), u"AllDocs",
     u"holds a record that cannot be read (slot 0)", kTablesIncomplete, false},
    // The second character of a table's type changed: the object is no table, yet its columns
    // are a table's.
    {"2000 table type changed", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         constexpr std::size_t kXTypeAt = 9;
         ChangeRecordByte(bytes, ObjectRecord(sound, false, u"Webs"), kXTypeAt, '!', false);
         return std::nullopt;
     },
     u"Webs", u"the catalog gives it the type \"U!\", which no table has", kCatalogDamaged, false},
    // A name SQL Server cannot have written: an odd number of bytes of UTF-16 text, or none.
    // The rest of the record is sound, so its rows are kept, under the name as read.
    {"2000 column name cut short", Sample2000, false,
     NameLength(kSysColumns, u"AllDocs", u"DirName", 13, false), u"syscolumns",
     u"holds a record whose column name cannot be one (slot 6): its 13 bytes are "
     u"no UTF-16 text; a column of \"AllDocs\", read as \"DirNam\"",
     kCatalogDamaged, true},
    {"2008 column name cut short", Sample2008, true,
     NameLength(kSysColPars, u"AllDocs", u"DirName", 13, true), u"syscolpars",
     u"whose column name cannot be one (slot", kCatalogDamaged, true},
    // The page id of sysindexes' first page lost: the catalog is not read whole, so no table's
    // rows are read, and each table the catalog gave says so rather than pass for an empty one.
    {"2000 sysindexes page id lost", Sample2000, false,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t first = SystemPages(sound.bytes, kSysIndexes).front();
         std::fill_n(PageAt(bytes, first) + page::kPageId, 4, 0);
         return std::nullopt;
     },
     u"AllDocs", u"none of its rows were read: the load ended before them",
     parse_reason::kCatalogUnreadable, false},
    {"2008 column name emptied", Sample2008, true,
     NameLength(kSysColPars, u"AllDocs", u"LeafName", 0, true), u"syscolpars",
     u"): it is empty; a column of \"AllDocs\"", kCatalogDamaged, true},
    {"2008 index name cut short", Northwind2008, true,
     NameLength(kSysIdxStats, u"Customers", u"PK_Customers", 23, true), u"sysidxstats",
     u"whose index name cannot be one (slot", kCatalogDamaged, true},
    {"2000 table name cut short", Sample2000, false,
     NameLength(kSysObjects, u"AllDocs", u"AllDocs", 13, false), u"sysobjects",
     u"whose table name cannot be one (slot", kCatalogDamaged, false},
    {"2008 table name cut short", Sample2008, true,
     NameLength(kSysSchObjs, u"AllDocs", u"AllDocs", 13, true), u"sysschobjs",
     u"whose table name cannot be one (slot", kCatalogDamaged, false},
    // The boot page's version changed (its checksum fails) with a page of sysrscols damaged:
    // the version of a boot page that fails its checks decides nothing.
    {"boot page fails its checksum", Sample2008, true,
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         std::uint8_t* boot = PageAt(bytes, 9);
         PutU16(boot + 100,
                static_cast<std::uint16_t>(ByteReader({boot, page::kSize}).U16Or(100) - 1));
         const std::uint32_t rscols = SystemPages(sound.bytes, 3).back();
         const PageHeader header = PageHeaderOf(sound.bytes, rscols);
         PageAt(bytes, rscols)[page::kSize - 2 * header.nSlotCount - 1] ^= 0x20;
         return rscols;
     },
     u"sysrscols", u"fails its checksum", u"the boot page (page 9) fails its checksum", false},
};

class CatalogDamageTest : public ::testing::TestWithParam<CatalogCase> {};

TEST_P(CatalogDamageTest, TheDamageIsNamedAndTheParseIsFalse) {
    REQUIRE_REAL_FIXTURES();
    const CatalogCase& c = GetParam();
    const SoundFile sound = ReadSound(c.file(), c.version2005);
    Bytes bytes = sound.bytes;
    const std::optional<std::uint32_t> page = c.damage(sound, bytes);
    if (HasFailure()) return;
    TempFolder folder;
    const auto path = folder.Path() / "damaged.mdf";
    WriteFileBytes(path, bytes);

    ParseRun run(path, c.version2005);
    EXPECT_FALSE(run.Run());
    const CParseReport& report = run.Container().GetParseReport();
    EXPECT_EQ(report.GetFileReason(), c.fileReason) << run.ReportText();
    const auto entry =
        std::find_if(report.GetTables().begin(), report.GetTables().end(),
                     [&](const CParseReport::TableEntry& e) { return e.strTable == c.table; });
    ASSERT_NE(entry, report.GetTables().end()) << run.ReportText();
    EXPECT_NE(entry->strReason.find(c.finding), std::u16string::npos) << run.ReportText();
    if (page) {
        EXPECT_NE(entry->strReason.find(u"page " + DecimalText(*page) + u" "), std::u16string::npos)
            << run.ReportText();
    }
    if (c.rowsKept) {
        EXPECT_EQ(UserTableRows(run), sound.rows) << run.ReportText();
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, CatalogDamageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A table whose entry in the object table (sysobjects, sysschobjs) is lost keeps its rows, on
// every format: its placeholder "RecTab##N", made for its columns, gets the rowset, pages and row
// count the catalog's other tables give its object id. Where no rowset reaches it, its line says
// so. Each placeholder's line says once that its catalog entry is damaged. On 2005/2008 files a
// catalog table whose entry is lost is known by its fixed object id: it is that catalog table
// again, named once in the report (sysschobjs by its own damage), and only the user tables are
// numbered as placeholders.
TEST(CatalogDamageTest, ATableWhoseObjectEntryIsLostKeepsItsRows) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* name;
        std::filesystem::path (*file)();
        bool version2005;
        // Damages the copy; returns the user tables whose entries are lost.
        std::function<std::set<std::u16string>(const SoundFile&, Bytes&)> damage;
        // Whether the rowset of the lost table is lost too.
        bool rowsetLost;
    };
    // The page of the object table that holds the entry of "AllDocs", blank: every table whose
    // entry it holds is lost.
    const auto blankObjectPage = [](bool version2005) {
        return [version2005](const SoundFile& sound, Bytes& bytes) {
            const std::uint32_t blank = ObjectRecord(sound, version2005, u"AllDocs").page;
            std::set<std::u16string> lost;
            for (const auto& [table, id] : sound.ids)
                if (ObjectRecord(sound, version2005, table).page == blank) lost.insert(table);
            std::fill_n(PageAt(bytes, blank), page::kSize, 0);
            return lost;
        };
    };
    // The entry of "Webs" given a record type no page holds (its status byte 0x7E); with its
    // rowset's row a ghost as well.
    const auto websEntryLost = [](bool version2005, bool rowsetLost) {
        return [=](const SoundFile& sound, Bytes& bytes) {
            const Record webs = ObjectRecord(sound, version2005, u"Webs");
            ChangeRecordByte(bytes, webs, 0, 0x7E, version2005);
            if (rowsetLost)
                MakeGhost(bytes, FindRecord(sound.bytes, kSysRowsets,
                                            RecordOf(sound.Id(u"Webs"), kIdMajorAt)));
            return std::set<std::u16string>{u"Webs"};
        };
    };
    const auto sample2005 = [] { return Sample("sharepoint-sample-2005.mdf"); };
    const Case cases[] = {
        {"2008 object page blank", Sample2008, true, blankObjectPage(true), false},
        {"2008 entry of Webs unreadable", Sample2008, true, websEntryLost(true, false), false},
        {"2008 entry and rowset of Webs lost", Sample2008, true, websEntryLost(true, true), true},
        {"2005 object page blank", sample2005, true, blankObjectPage(true), false},
        {"2005 entry of Webs unreadable", sample2005, true, websEntryLost(true, false), false},
        {"2000 object page blank", Sample2000, false, blankObjectPage(false), false},
        {"2000 entry of Webs unreadable", Sample2000, false, websEntryLost(false, false), false},
    };
    TempFolder folder;
    std::map<std::filesystem::path, SoundFile> sounds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!sounds.contains(c.file()))
            sounds.emplace(c.file(), ReadSound(c.file(), c.version2005));
        const SoundFile& sound = sounds.at(c.file());
        Bytes bytes = sound.bytes;
        const std::set<std::u16string> lost = c.damage(sound, bytes);
        ASSERT_TRUE(lost.contains(u"Webs"));
        const auto path = folder.Path() / "damaged.mdf";
        WriteFileBytes(path, bytes);

        ParseRun run(path, c.version2005);
        EXPECT_FALSE(run.Run());
        const CParseReport& report = run.Container().GetParseReport();
        EXPECT_EQ(report.GetFileReason(), kCatalogDamaged) << run.ReportText();
        const std::map<std::u16string, std::uint64_t> rows = UserTableRows(run);
        std::set<std::u16string> placeholders;
        for (const auto& [table, id] : sound.ids) {
            SCOPED_TRACE(Utf16ToUtf8(table));
            const auto* read =
                dynamic_cast<const CSqlTable*>(run.Container().m_pObjects->SearchNode(id));
            ASSERT_NE(read, nullptr);
            const std::u16string name = read->GetName();
            if (!lost.contains(table)) {
                EXPECT_EQ(name, table);
                EXPECT_EQ(rows.at(name), sound.rows.at(table));
                continue;
            }
            EXPECT_TRUE(name.starts_with(u"RecTab##")) << Utf16ToUtf8(name);
            placeholders.insert(name);
            const auto entry =
                std::find_if(report.GetTables().begin(), report.GetTables().end(),
                             [&](const CParseReport::TableEntry& e) { return e.strTable == name; });
            ASSERT_NE(entry, report.GetTables().end()) << run.ReportText();
            const std::u16string& reason = entry->strReason;
            EXPECT_NE(reason.find(u"its rows are under " + name), std::u16string::npos)
                << run.ReportText();
            const std::u16string damaged = u"its catalog entry is damaged";
            EXPECT_EQ(reason.find(damaged, reason.find(damaged) + 1), std::u16string::npos)
                << run.ReportText();
            const bool saysNoRowset =
                reason.find(u"the catalog gives it no rowset for its rows") != std::u16string::npos;
            EXPECT_EQ(saysNoRowset, c.rowsetLost) << run.ReportText();
            EXPECT_EQ(rows.at(name), c.rowsetLost ? 0 : sound.rows.at(table));
        }
        // The placeholders, of the lost system tables too on 2000 files, are numbered from 0 in
        // the order their columns come.
        std::size_t made = 0;
        for (const CSqlObject& object : *run.Container().m_pObjects)
            if (object.GetName().starts_with(u"RecTab##")) {
                EXPECT_EQ(object.GetName(), u"RecTab##" + DecimalText(made++));
            }
        EXPECT_EQ(placeholders.size(), lost.size());
        if (!c.version2005) continue;
        EXPECT_EQ(made, lost.size()) << run.ReportText();
        for (const auto& [table, id] : sound.catalogIds) {
            SCOPED_TRACE(Utf16ToUtf8(table));
            const CSqlObject* read = run.Container().m_pObjects->SearchNode(id);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetName(), table);
            EXPECT_EQ(read->m_strType, u"S ");
        }
        std::set<std::u16string> named;
        for (const CParseReport::TableEntry& entry : report.GetTables())
            EXPECT_TRUE(named.insert(entry.strTable).second) << run.ReportText();
    }
}

// A table-valued function of a 2000 file, multi-statement ("TF") or inline ("IF"), declares the
// table it returns, whose columns may carry a table's record offsets: such an object is no
// damage, and the file parses whole. A view ("V ") has no such columns: one that has them is a
// table whose type was damaged. Made from "Webs" of the 2000 sample by its type alone.
TEST(CatalogDamageTest, AFunctionReturningATableMayHaveATablesColumns) {
    struct Case {
        const char* type;
        bool damage;
    };
    const Case cases[] = {{"TF", false}, {"IF", false}, {"V ", true}};
    const SoundFile sound = ReadSound(Sample2000(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Bytes bytes = sound.bytes;
        constexpr std::size_t kXTypeAt = 8;
        const Record webs = ObjectRecord(sound, false, u"Webs");
        ChangeRecordByte(bytes, webs, kXTypeAt, static_cast<std::uint8_t>(c.type[0]), false);
        ChangeRecordByte(bytes, webs, kXTypeAt + 1, static_cast<std::uint8_t>(c.type[1]), false);
        if (HasFailure()) return;
        TempFolder folder;
        const auto path = folder.Path() / "function.mdf";
        WriteFileBytes(path, bytes);

        ParseRun run(path, false);
        const std::u16string type = AsciiToUtf16(c.type);
        const bool whole = run.Run();
        const CSqlObject* object = run.Container().m_pObjects->SearchNode(sound.Id(u"Webs"));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_strType, type);
        EXPECT_EQ(dynamic_cast<const CSqlTable*>(object), nullptr);
        std::map<std::u16string, std::uint64_t> rows = sound.rows;
        rows.erase(u"Webs");
        if (c.damage) {
            EXPECT_FALSE(whole);
            ASSERT_EQ(run.Container().GetParseReport().GetTables().size(), 1u) << run.ReportText();
            EXPECT_NE(run.Container().GetParseReport().GetTables()[0].strReason.find(
                          u"the catalog gives it the type \"" + type + u"\", which no table has"),
                      std::u16string::npos)
                << run.ReportText();
        } else {
            EXPECT_TRUE(whole) << run.ReportText();
            EXPECT_TRUE(run.Container().GetParseReport().IsEmpty()) << run.ReportText();
            EXPECT_EQ(UserTableRows(run), rows);
        }
    }
}

// Ghosts that their pages' headers count are deleted rows, no damage: files that hold them on
// data pages, of user tables (the samples) and of the catalog's tables (the real files), parse
// whole.
TEST(CatalogDamageTest, GhostsTheirPagesCountAreNoDamage) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        std::filesystem::path file;
        bool version2005;
    };
    const Case cases[] = {
        {Sample2000(), false},
        {Sample2008(), true},
        {RealFixture("sql2005-lileds.mdf"), true},
        {RealFixture("sql2008r2-northwind-from2000.mdf"), true},
        {RealFixture("sql2012-mvcmusicstore.mdf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const Bytes bytes = ReadFileBytes<char>(c.file);
        std::size_t ghostPages = 0;
        for (std::uint32_t p = 0; p < PageCount(bytes); ++p) {
            const PageHeader header = PageHeaderOf(bytes, p);
            if (header.nPageId == p && header.nWord == page::kDataPage && header.nGhostCount != 0)
                ++ghostPages;
        }
        EXPECT_NE(ghostPages, 0u);
        ParseRun run(c.file, c.version2005);
        EXPECT_TRUE(run.Run()) << run.ReportText();
        EXPECT_TRUE(run.Container().GetParseReport().GetTables().empty()) << run.ReportText();
    }
}

// A row of a heap moved as SQL Server moves one that outgrows its page: to the end of the
// table's last data page as a forwarded record, its stub's address kept in one more variable
// column (a complex column, the back pointer), and a forwarding stub left in its slot.
// Neither is damage: the row is read once, where it was moved to.
TEST(CatalogDamageTest, AForwardedRowAndItsStubAreNoDamage) {
    REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    ForEachSample([&](const SampleFile& c, const SoundFile& sound) {
        Bytes bytes = sound.bytes;
        const std::vector<std::uint32_t>& pages = sound.dataPages.at(u"AllDocs");
        const std::uint32_t from = pages.front(), to = pages.back();
        PageBuffer source = RepairedPage(bytes, from);
        const std::uint16_t at = ByteReader(source).U16Or(page::SlotEntryOffset(0));
        const RecordStructure row =
            ReadRecordStructure(ByteReader(source), at, RecordsEnd(ByteReader(source), PageHeaderOf(bytes, from).nSlotCount),
                                c.version2005);
        ASSERT_TRUE(row.bReadable && row.bHoldsRow && row.nVariableColumns != 0);

        // The forwarded record: the row with one more end offset and the back pointer after
        // its last column.
        Bytes record(source.begin() + at, source.begin() + static_cast<std::ptrdiff_t>(row.nEnd));
        record[0] |= 0x02;
        const std::size_t countAt = row.nFixedEnd + 2 + row.nBitmapBytes;
        const std::size_t offsetsEnd = countAt + 2 + 2 * row.nVariableColumns;
        auto* r = reinterpret_cast<std::uint8_t*>(record.data());
        PutU16(r + countAt, static_cast<std::uint16_t>(row.nVariableColumns + 1));
        for (std::size_t k = 0; k < row.nVariableColumns; ++k) {
            std::uint8_t* end = r + countAt + 2 + 2 * k;
            PutU16(end, static_cast<std::uint16_t>(ByteReader({end, 2}).U16Or(0) + 2));
        }
        record.insert(record.begin() + static_cast<std::ptrdiff_t>(offsetsEnd), 2, 0);
        const std::size_t backPointerEnd = record.size() + 10;
        r = reinterpret_cast<std::uint8_t*>(record.data());
        PutU16(r + offsetsEnd, static_cast<std::uint16_t>(backPointerEnd | 0x8000));
        const char backPointer[] = {0x00, 0x04, 0, 0, 0, 0, 0x01, 0x00, 0, 0};
        record.insert(record.end(), backPointer, backPointer + 10);
        PutU32(reinterpret_cast<std::uint8_t*>(record.data() + backPointerEnd - 8), from);

        PageBuffer target = from == to ? source : RepairedPage(bytes, to);
        const ByteReader reader(target);
        const std::uint16_t slot = reader.U16Or(page::kSlotCount);
        const std::uint16_t free = reader.U16Or(page::kFreeData);
        ASSERT_LE(free + record.size(), page::SlotEntryOffset(slot));
        std::memcpy(target.data() + free, record.data(), record.size());
        PutU16(target.data() + page::SlotEntryOffset(slot), free);
        PutU16(target.data() + page::kSlotCount, static_cast<std::uint16_t>(slot + 1));
        PutU16(target.data() + page::kFreeData, static_cast<std::uint16_t>(free + record.size()));
        if (from == to) source = target;

        // The stub in the row's place.
        source[at] = 0x04;
        PutU32(source.data() + at + 1, to);
        PutU16(source.data() + at + 5, 1);
        PutU16(source.data() + at + 7, slot);
        if (from != to) WritePage(bytes, to, target);
        WritePage(bytes, from, source);
        const auto path = folder.Path() / "moved.mdf";
        WriteFileBytes(path, bytes);

        ParseRun run(path, c.version2005);
        EXPECT_TRUE(run.Run()) << run.ReportText();
        EXPECT_TRUE(run.Container().GetParseReport().GetTables().empty()) << run.ReportText();
        EXPECT_EQ(UserTableRows(run), sound.rows);
    });
}

// A user table's catalog entry whose name is empty, its record otherwise sound: the table is
// still read, under no name, and the catalog is damaged.
TEST(CatalogDamageTest, AUserTableWithoutANameIsCatalogDamage) {
    REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    ForEachSample([&](const SampleFile& c, const SoundFile& sound) {
        Bytes bytes = sound.bytes;
        SetNameLength(sound, bytes, ObjectRecord(sound, c.version2005, u"AllDocs"), 0,
                      c.version2005);
        if (HasFailure()) return;
        const auto path = folder.Path() / "damaged.mdf";
        WriteFileBytes(path, bytes);

        ParseRun run(path, c.version2005);
        EXPECT_FALSE(run.Run());
        const CParseReport& report = run.Container().GetParseReport();
        EXPECT_EQ(report.GetFileReason(), kCatalogDamaged) << run.ReportText();
        const std::u16string id = DecimalText(static_cast<std::uint64_t>(sound.Id(u"AllDocs")));
        const auto entry = std::find_if(
            report.GetTables().begin(), report.GetTables().end(),
            [&](const CParseReport::TableEntry& e) { return e.strTable == u"(object id " + id + u")"; });
        ASSERT_NE(entry, report.GetTables().end()) << run.ReportText();
        EXPECT_NE(entry->strReason.find(u"a table whose name could not be read"),
                  std::u16string::npos)
            << run.ReportText();
        // Its rows are read all the same.
        std::map<std::u16string, std::uint64_t> rows = sound.rows;
        rows[u""] = rows.extract(u"AllDocs").mapped();
        EXPECT_EQ(UserTableRows(run), rows);
    });
}

// A page of each system table the catalog readers use, changed: on files with checksums one byte
// of its free space (the checksum fails), on files with torn-page detection one sector left from
// an earlier write. Every row is still read, and the table and the page are named.
TEST(CatalogDamageTest, ADamagedPageOfEachSystemTableIsNamed) {
    REQUIRE_REAL_FIXTURES();
    struct SystemTable {
        std::filesystem::path (*file)();
        bool version2005;
        std::uint32_t objectId;
        const char16_t* name;
    };
    const SystemTable tables[] = {
        {Northwind2000, false, 1, u"sysobjects"},
        {Northwind2000, false, 3, u"syscolumns"},
        {Northwind2000, false, 2, u"sysindexes"},
        {Northwind2000, false, 4, u"systypes"},
        {Northwind2000, false, 10, u"sysusers"},
        {Northwind2000, false, 6, u"syscomments"},
        {Northwind2000, false, 14, u"sysreferences"},
        {Sample2008, true, 34, u"sysschobjs"},
        {Sample2008, true, 5, u"sysrowsets"},
        {Sample2008, true, 41, u"syscolpars"},
        {Sample2008, true, 3, u"sysrscols"},
        {Sample2008, true, 7, u"sysallocunits"},
        {Northwind2008, true, 55, u"sysiscols"},
        {Northwind2008, true, 54, u"sysidxstats"},
        {Northwind2008, true, 50, u"sysscalartypes"},
        {Northwind2008, true, 27, u"sysowners"},
        {Northwind2008, true, 60, u"sysobjvalues"},
        {Northwind2008, true, 74, u"syssingleobjrefs"},
        {[] { return RealFixture("sql2005-subsoniccms.mdf"); }, true, 49, u"sysxprops"},
    };
    TempFolder folder;
    std::map<std::filesystem::path, SoundFile> sounds;
    for (const SystemTable& table : tables) {
        SCOPED_TRACE(Utf16ToUtf8(table.name));
        if (!sounds.contains(table.file()))
            sounds.emplace(table.file(), ReadSound(table.file(), table.version2005));
        const SoundFile& sound = sounds.at(table.file());
        Bytes bytes = sound.bytes;
        // Some pages of a torn-page file were written before the option was on: a page with
        // neither checks is read as it stands, and none can tell a change to it.
        const std::vector<std::uint32_t> pages = SystemPages(bytes, table.objectId);
        const auto checked = std::find_if(pages.begin(), pages.end(), [&](std::uint32_t p) {
            return (PageHeaderOf(bytes, p).nFlags & (page::kFlagChecksum | page::kFlagTornBits)) !=
                   0;
        });
        ASSERT_NE(checked, pages.end());
        const std::uint32_t page = *checked;
        std::uint8_t* at = PageAt(bytes, page);
        const PageHeader header = PageHeaderOf(bytes, page);
        std::u16string finding;
        if (header.nFlags & page::kFlagChecksum) {
            at[page::kSize - 2 * header.nSlotCount - 1] ^= 0x20;
            finding = u"page " + DecimalText(page) + u" fails its checksum";
        } else {
            at[5 * 512 + 511] ^= 0x03;
            finding = u"page " + DecimalText(page) + u" was torn in writing";
        }
        const auto path = folder.Path() / "damaged.mdf";
        WriteFileBytes(path, bytes);
        ParseRun run(path, table.version2005);
        EXPECT_FALSE(run.Run());
        const CParseReport& report = run.Container().GetParseReport();
        EXPECT_EQ(report.GetFileReason(), kCatalogDamaged);
        const auto entry = std::find_if(
            report.GetTables().begin(), report.GetTables().end(),
            [&](const CParseReport::TableEntry& e) { return e.strTable == table.name; });
        ASSERT_NE(entry, report.GetTables().end()) << run.ReportText();
        EXPECT_NE(entry->strReason.find(finding), std::u16string::npos) << run.ReportText();
        EXPECT_EQ(UserTableRows(run), sound.rows);
    }
}

// A PFS page that fails its own checks leaves no page told stale or lost: the file's reason
// names it, whatever else is found.
TEST(CatalogDamageTest, APfsPageFailingItsChecksIsNamed) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        std::filesystem::path (*file)();
        bool version2005;
        const char16_t* reason;
    };
    const Case cases[] = {
        {Northwind2008, true, u"its allocation page (PFS) 1 fails its checksum"},
        {Northwind2000, false, u"its allocation page (PFS) 1 was torn in writing"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.reason));
        Bytes bytes = ReadFileBytes<char>(c.file());
        std::uint8_t* pfs = PageAt(bytes, 1);
        if (PageHeaderOf(bytes, 1).nFlags & page::kFlagChecksum)
            pfs[page::kSize - 100] ^= 0x01;
        else
            pfs[7 * 512 + 511] ^= 0x03;
        const auto path = folder.Path() / "damaged.mdf";
        WriteFileBytes(path, bytes);
        ParseRun run(path, c.version2005);
        EXPECT_FALSE(run.Run());
        EXPECT_EQ(run.Container().GetParseReport().GetFileReason(), c.reason);
    }
}

// A file shorter than the size its header gives is named as cut short, first: the other damage
// follows from it.
TEST(CatalogDamageTest, AFileCutShortIsNamedFirst) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        std::filesystem::path file;
        bool version2005;
    };
    const Case cases[] = {
        {Sample2008(), true},
        {Sample("sharepoint-sample-2000.mdf"), false},
        {RealFixture("sql2000-pubs.mdf"), false},
        {RealFixture("sql2008r2-bookshop.mdf"), true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        Bytes bytes = ReadFileBytes<char>(c.file);
        const std::uint32_t pages = PageCount(bytes);
        bytes.resize(page::PageOffset(pages / 2));
        const auto path = folder.Path() / "cut.mdf";
        WriteFileBytes(path, bytes);
        ParseRun run(path, c.version2005);
        EXPECT_FALSE(run.Run());
        EXPECT_EQ(run.Container().GetParseReport().GetFileReason(),
                  u"the file ends after page " + DecimalText(pages / 2) + u" of " +
                      DecimalText(pages) + u": it was cut short")
            << run.ReportText();
    }
}

}  // namespace
