#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ByteReader.h"
#include "FileBytes.h"
#include "FileManager.h"
#include "Interface2K.h"
#include "MdfWriter.h"
#include "PageBuilder.h"
#include "ParseRun.h"
#include "RecordBuilder.h"
#include "RecordFile.h"
#include "Values.h"

namespace {
constexpr std::size_t kPage = page::kSize;
constexpr int kRows = 16;
constexpr std::uint16_t kRepeatedSlots = 4000;
constexpr std::size_t kDataBytes = 7986;
constexpr std::size_t kInternalNodes = 4;
constexpr std::size_t kLeavesPerNode = 504;

// Puts back the bits torn-page detection moved and drops its flag, so the page can be edited.
void UndoTornBits(std::uint8_t* page) {
    const ByteReader reader(std::span<const std::uint8_t>(page, kPage));
    const std::uint16_t flags = reader.U16Or(page::kFlags);
    if ((flags & page::kFlagTornBits) == 0) return;
    const std::uint32_t torn = reader.U32Or(page::kTornBits);
    for (std::size_t sector = 1; sector < 16; ++sector) {
        std::uint8_t& last = page[sector * 512 + 511];
        last = static_cast<std::uint8_t>((last & 0xFC) | (torn >> (2 * sector) & 3));
    }
    PutU16(page + page::kFlags, static_cast<std::uint16_t>(flags & ~page::kFlagTornBits));
}

// Points the text pointer of every record on the table's data pages at the root.
int RedirectTextPointers(std::vector<std::uint8_t>& file, std::uint32_t objectId,
                         std::uint32_t rootPage) {
    int redirected = 0;
    for (std::size_t at = 0; at + kPage <= file.size(); at += kPage) {
        std::uint8_t* page = file.data() + at;
        const PageHeader header = DecodePageHeader(page);
        if (header.nWord != page::kDataPage || header.nObjectId != objectId) continue;
        UndoTornBits(page);
        const ByteReader reader(std::span<const std::uint8_t>(page, kPage));
        for (std::size_t slot = 0; slot < header.nSlotCount; ++slot) {
            const std::size_t r = reader.U16Or(page::SlotEntryOffset(slot));
            const std::size_t f = reader.U16Or(r + 2);
            const std::size_t m = (reader.U16Or(r + f) + 7u) / 8;
            const std::size_t t = reader.U16Or(r + f + 2 + m);
            const std::size_t pointer = r + f + 4 + m + 2 * t;  // the first variable column
            EXPECT_EQ(r + (reader.U16Or(r + f + 4 + m) & 0x1FFF) - pointer, 16u);
            PutU32(page + pointer + 8, rootPage);
            PutU16(page + pointer + 12, 1);
            PutU16(page + pointer + 14, 0);
            ++redirected;
        }
    }
    return redirected;
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}
}  // namespace

// A small SQL Server 2000 file whose rows all lead to one large root over internal nodes that
// name, slot after slot, the same 7,986-byte data record: read naively it would write well
// over a hundred megabytes. Each stored record is gathered once, the rows share the one value
// file, and the parse says the table is not whole.
TEST(CraftedLobFileTest, ALobTreeReadingOneRecordOverAndOverWritesItOnce) {
    TempFolder folder;
    const auto path = folder.Path() / "crafted.mdf";
    std::uint32_t objectId = 0;
    {
        mdfw::CMdfWriter writer(mdfw::MdfFormat::Sql2000, path);
        const std::size_t table = writer.AddTable({"Notes",
                                                   {mdfw::Col("id", mdfw::xtype::kInt, 4, false),
                                                    mdfw::Col("body", mdfw::xtype::kText, 16)}});
        for (int i = 0; i < kRows; ++i)
            writer.AppendRow(table, {mdfw::Int(i), mdfw::VarChar("note " + std::to_string(i))});
        writer.Finish();
        objectId = static_cast<std::uint32_t>(writer.GetTables()[table]->nObjectId);
    }
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const auto first = static_cast<std::uint32_t>(bytes.size() / kPage);
    // Two pages of one data record each, every slot leading to it; internal nodes over their
    // slots; a large root over the internal nodes.
    DataFileBuilder crafted;
    const std::uint32_t rootPage = first + 2 + kInternalNodes;
    for (std::uint32_t d = 0; d < 2; ++d) {
        PageBuilder data(first + d, page::kLobPage);
        data.ObjectId(objectId).IndexId(255);
        const std::uint16_t q = data.AddRecord(LobData(std::vector<std::uint8_t>(kDataBytes, 7)));
        for (std::size_t slot = 1; slot < kRepeatedSlots; ++slot)
            data.Slot(slot, q);
        crafted.Put(first + d, data);
    }
    std::vector<LobChild> nodes;
    for (std::uint32_t n = 0; n < kInternalNodes; ++n) {
        std::vector<LobChild> leaves;
        for (std::size_t i = 0; i < kLeavesPerNode; ++i)
            leaves.push_back({first + n % 2,
                              static_cast<std::uint16_t>((n * kLeavesPerNode + i) % kRepeatedSlots),
                              static_cast<std::uint32_t>(kDataBytes)});
        PageBuilder node(first + 2 + n, page::kLobPage);
        node.ObjectId(objectId).IndexId(255);
        node.AddRecord(LobInternal(leaves));
        crafted.Put(first + 2 + n, node);
        nodes.push_back(
            {first + 2 + n, 0, static_cast<std::uint32_t>(kDataBytes * kLeavesPerNode)});
    }
    PageBuilder root(rootPage, page::kLobPage);
    root.ObjectId(objectId).IndexId(255);
    root.AddRecord(LobLargeRoot(nodes));
    crafted.Put(rootPage, root).PageCount(rootPage + 1);
    const auto craftedPath = folder.Path() / "pages.bin";
    crafted.Write(craftedPath);
    const std::vector<std::uint8_t> pages = ReadFileBytes(craftedPath);
    bytes.resize(pages.size());
    std::copy(pages.begin() + static_cast<std::ptrdiff_t>(first * kPage), pages.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(first * kPage));
    ASSERT_EQ(RedirectTextPointers(bytes, objectId, rootPage), kRows);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    ParseRun run(path, false);
    EXPECT_FALSE(run.Run());
    const CParseReport& report = run.Container().GetParseReport();
    EXPECT_EQ(report.GetFileReason(), u"some tables could not be read whole");
    ASSERT_EQ(report.GetTables().size(), 1u);
    EXPECT_EQ(report.GetTables()[0].strTable, u"Notes");
    EXPECT_EQ(report.GetTables()[0].strReason,
              u"some of its large values are damaged and were cut short");

    EXPECT_LE(FolderBytes(run.WorkFolder()), 10 * bytes.size());
    const CSqlTable* notes = nullptr;
    for (const CSqlObject& object : *run.Container().m_pObjects)
        if (object.m_strName == u"Notes") notes = dynamic_cast<const CSqlTable*>(&object);
    ASSERT_NE(notes, nullptr);
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(notes->m_strRecordFile));
    std::vector<RecordItem> row;
    std::u16string valueFile;
    int rows = 0;
    for (; reader.ReadRow(2, row); ++rows) {
        ASSERT_TRUE(row[1].IsValueFile());
        if (valueFile.empty()) valueFile = row[1].ValueFilePath();
        EXPECT_EQ(row[1].ValueFilePath(), valueFile);
    }
    EXPECT_EQ(rows, kRows);
    std::vector<std::uint8_t> value;
    ASSERT_TRUE(ReadValueFile(valueFile, value));
    EXPECT_EQ(value.size(), 2 * kDataBytes);
}
