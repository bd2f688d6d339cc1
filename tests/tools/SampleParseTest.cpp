#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ByteReader.h"
#include "Fixtures.h"
#include "ParseRun.h"
#include "RecordFile.h"
#include "SharePointSample.h"
#include "TextUtil.h"

using namespace mdfw;

namespace {

const MdfFormat kFormats[] = {MdfFormat::Sql2000, MdfFormat::Sql2005, MdfFormat::Sql2008};

std::filesystem::path SamplesFolder() {
    return std::filesystem::path(PROJECT_ROOT) / "tools" / "mdfwriter" / "samples";
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A user table's rows as read back from its record file, by column name; value files are read.
std::vector<std::map<std::string, std::optional<Bytes>>> ReadRows(const CSqlTable& table) {
    std::vector<std::string> names;
    for (const CSqlColumn& column : *table.m_pColumns)
        names.push_back(Utf16ToUtf8(column.GetColName()));
    std::vector<std::map<std::string, std::optional<Bytes>>> rows;
    CRecordFileReader reader;
    if (!reader.Open(table.m_strRecordFile)) return rows;
    std::vector<RecordItem> items;
    while (reader.ReadRow(names.size(), items)) {
        auto& row = rows.emplace_back();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (items[i].IsNull()) {
                row[names[i]] = std::nullopt;
            } else if (items[i].IsValueFile()) {
                Bytes content;
                EXPECT_TRUE(ReadValueFile(items[i].ValueFilePath(), content));
                row[names[i]] = content;
            } else {
                row[names[i]] = items[i].bytes;
            }
        }
    }
    return rows;
}

std::string Text16(const std::optional<Bytes>& value) {
    std::string text;
    if (value)
        for (std::size_t i = 0; i + 1 < value->size(); i += 2)
            text.push_back(static_cast<char>((*value)[i]));
    return text;
}

std::string Key(const std::optional<Bytes>& value) {
    return value ? std::string(value->begin(), value->end()) : std::string();
}

std::int64_t Number(const std::optional<Bytes>& value) {
    std::int64_t number = 0;
    if (value)
        for (std::size_t i = 0; i < value->size(); ++i)
            number |= std::int64_t{(*value)[i]} << (8 * i);
    return number;
}

class SampleTest : public ::testing::TestWithParam<MdfFormat> {};

}  // namespace

// The expected files beside the sample description are what the description yields.
TEST(SampleExpectations, AreUpToDate) {
    TempFolder folder;
    const SampleSummary summary =
        WriteSharePointSample(MdfFormat::Sql2008, folder.Path() / "s.mdf");
    WriteSampleExpectations(summary, folder.Path());
    for (const char* name : {"expected-sitetree.txt", "expected-documents.txt"})
        EXPECT_EQ(ReadText(folder.Path() / name), ReadText(SamplesFolder() / name)) << name;
}

// The engine's parse entry finds the four SharePoint tables in the sample of every format and
// reads back the documents, their sizes and their content, LOB trees over 1 MiB included.
TEST_P(SampleTest, EngineReadsTheSharePointTables) {
    TempFolder folder;
    const auto path = folder.Path() / "sample.mdf";
    const SampleSummary summary = WriteSharePointSample(GetParam(), path);
    ParseRun run(path, GetParam() != MdfFormat::Sql2000);
    ASSERT_TRUE(run.Run());

    const CSqlTable* docs = run.Container().FindTable(u"AllDocs");
    const CSqlTable* webs = run.Container().FindTable(u"Webs");
    const CSqlTable* lists = run.Container().FindTable(u"AllLists");
    const CSqlTable* streams = run.Container().FindTable(u"AllDocStreams");
    ASSERT_TRUE(docs && webs && lists && streams);
    EXPECT_EQ(docs->GetRecords(), summary.allDocsRows);
    EXPECT_EQ(webs->GetRecords(), 3u);
    EXPECT_EQ(lists->GetRecords(), 5u);

    std::map<std::string, std::string> pathById;
    std::vector<SampleDocument> documents;
    std::set<std::string> webUrls;
    for (const auto& row : ReadRows(*webs))
        webUrls.insert(Text16(row.at("FullUrl")));
    EXPECT_EQ(webUrls, (std::set<std::string>{"", "hr", "projects"}));
    for (const auto& row : ReadRows(*docs)) {
        const std::string dir = Text16(row.at("DirName")), leaf = Text16(row.at("LeafName"));
        pathById[Key(row.at("Id"))] = dir + "/" + leaf;
        const std::int64_t flags = Number(row.at("DocFlags"));
        const bool recycled =
            row.at("DeleteTransactionId") && !row.at("DeleteTransactionId")->empty();
        if ((flags & 0x140) == 0x140 && !recycled)
            documents.push_back({dir, leaf, static_cast<std::uint64_t>(Number(row.at("Size")))});
    }
    ASSERT_EQ(documents.size(), summary.documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_EQ(documents[i].dirName, summary.documents[i].dirName);
        EXPECT_EQ(documents[i].leafName, summary.documents[i].leafName);
        EXPECT_EQ(documents[i].size, summary.documents[i].size);
    }

    // Every stream's content, the two over 1 MiB included, is the generated content.
    std::size_t large = 0, checked = 0;
    for (const auto& row : ReadRows(*streams)) {
        // An empty value reads back as no value.
        const Bytes content = row.at("Content").value_or(Bytes{});
        const std::string name = pathById.at(Key(row.at("Id")));
        const std::string version = std::to_string(Number(row.at("InternalVersion")) / 512);
        const std::string withoutRoot = name.front() == '/' ? name.substr(1) : name;
        EXPECT_EQ(content, SampleContent(withoutRoot + " v" + version, content.size())) << name;
        large += content.size() > 1024 * 1024 ? 1 : 0;
        ++checked;
    }
    EXPECT_EQ(large, 2u);
    EXPECT_EQ(checked, streams->GetRecords());
}

INSTANTIATE_TEST_SUITE_P(Formats, SampleTest, ::testing::ValuesIn(kFormats), [](const auto& info) {
    return std::string("Sql") + FormatName(info.param);
});
