/*
 * Parses real SQL Server 2000 data files with CSqlTableParser and checks the resulting catalog
 * against reference rows stored beside each fixture. ParsedCatalog does all of its setup and the
 * parse in its constructor, and clears the work-folder provider in its destructor, so it must
 * outlive every use of its container. The helpers read each fixture's summary.tsv for table names
 * and catalog row counts, and each table's .tsv header for column names. The tests compare those
 * with the parsed tables, columns, user types, modules and keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "EngineFlags.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "PregressStatus.h"
#include "SqlTableParser.h"
#include "TextUtil.h"

namespace {

// A SQL Server 2000 fixture parsed into a container, with its own working folder.
class ParsedCatalog {
public:
    // The flags and the work-folder provider are set before Parse so that the parse sees a
    // 2000-format setting and this object's folder. The lambda captures this, so the provider is
    // only valid while the object exists, which is why the destructor resets it to nullptr.
    explicit ParsedCatalog(const std::string& fixture) {
        g_bFileVersion2005 = false;
        g_bStopParsing = false;
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        m_Container.m_strFilePath = TextFromPath(RealFixture(fixture));
        m_bParsed = CSqlTableParser().Parse(&m_Container);
    }
    ~ParsedCatalog() { CFileManager::SetWorkFolderProvider(nullptr); }

    bool Parsed() const { return m_bParsed; }
    CSqlDataContainer& Container() { return m_Container; }
    template <class T>
    T* Find(const std::u16string& name) {
        // Returns null both when no object has that name and when the object found has another
        // dynamic type.
        return dynamic_cast<T*>(m_Container.m_pObjects->SearchNode(name));
    }
    // The user tables of the catalog by name, "dtproperties" aside.
    std::map<std::string, CSqlTable*> UserTables() {
        std::map<std::string, CSqlTable*> tables;
        // Keeps only CSqlTable objects with the two-character type code "U " (trailing blank) and
        // a name other than dtproperties. Names are converted to UTF-8 so they match the keys that
        // ExpectedTables builds.
        for (CSqlObject& object : *m_Container.m_pObjects)
            if (auto* table = dynamic_cast<CSqlTable*>(&object);
                table && table->GetObjType() == u"U " && table->GetName() != u"dtproperties")
                tables[Utf16ToUtf8(table->GetName())] = table;
        return tables;
    }
    // Files left in the working folder's work-file sub-folder.
    std::vector<std::filesystem::path> WorkFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // The error_code overload makes a missing MERVALSQL folder yield an empty list instead of
        // throwing, so a parse that never created work files also passes the emptiness check.
        for (const auto& entry :
             std::filesystem::directory_iterator(m_Folder.Path() / "MERVALSQL", error))
            files.push_back(entry.path());
        return files;
    }

private:
    TempFolder m_Folder;
    CSqlDataContainer m_Container;
    bool m_bParsed = false;
};

// Returns the text between key and the next tab, or an empty string when key is absent. For
// example, Field("a=1\tmeta_rcrows=23\tx", "meta_rcrows=") finds the key at 4 and the tab at 18,
// giving substr(16, 18-4-12) = "23".
std::string Field(const std::string& text, const std::string& key) {
    const auto at = text.find(key);
    return at == std::string::npos
               ? ""
               : text.substr(at + key.size(), text.find('\t', at) - at - key.size());
}

// The user tables of a fixture's reference rows: name -> catalog row count.
std::map<std::string, std::uint64_t> ExpectedTables(const std::string& fixture) {
    std::map<std::string, std::uint64_t> tables;
    std::ifstream in(ExpectedFixturesFolder() / fixture / "summary.tsv");
    for (std::string line; std::getline(in, line);) {
        // rfind at position 0 is a starts-with test, so only lines beginning with TABLE and a tab
        // are read.
        if (line.rfind("TABLE\t", 0) != 0) continue;
        std::istringstream fields(line);
        std::string tag, name;
        std::getline(fields, tag, '\t');
        std::getline(fields, name, '\t');
        // The reference marks shipped tables with this suffix; erasing it makes the key equal the
        // bare name the parser reports.
        const auto shipped = name.find(" [ms_shipped]");
        if (shipped != std::string::npos) name.erase(shipped);
        // std::stoull throws on the empty string that Field returns for a missing count, so a
        // malformed reference line fails the test instead of reading as 0.
        tables[name] = std::stoull(Field(line, "meta_rcrows="));
    }
    return tables;
}

// The column names of a table's reference rows, in order, without the uniquifier.
std::vector<std::string> ExpectedColumns(const std::string& fixture, std::string table) {
    // Reference files name tables with blanks turned into underscores, so "Order Details" is read
    // from Order_Details.tsv.
    for (char& c : table)
        if (c == ' ') c = '_';
    std::ifstream in(ExpectedFixturesFolder() / fixture / (table + ".tsv"));
    std::string header;
    std::getline(in, header);
    std::vector<std::string> names;
    std::istringstream fields(header);
    for (std::string field; std::getline(fields, field, '\t');)
        if (field.rfind("___Uniquifier", 0) != 0) names.push_back(field.substr(0, field.find(':')));
    return names;
}

std::vector<std::string> ColumnNames(const CSqlTable& table) {
    std::vector<std::string> names;
    for (const CSqlColumn& column : *table.m_pColumns)
        names.push_back(Utf16ToUtf8(column.GetColName()));
    return names;
}

}  // namespace

TEST(SqlTableParserRealFileTest, EverySql2000FixtureGivesTheReferenceTablesAndColumns) {
    REQUIRE_REAL_FIXTURES();
    // Each fixture gets its own ParsedCatalog, so the work folder and global flags are reset per
    // file; SCOPED_TRACE tags every failure with the fixture name.
    for (const std::string fixture : {"sql2000-pubs.mdf", "sql2000-northwind.mdf",
                                      "sql2000-distmdl.mdf", "sql2000-model.mdf"}) {
        SCOPED_TRACE(fixture);
        ParsedCatalog catalog(fixture);
        ASSERT_TRUE(catalog.Parsed());
        const auto expected = ExpectedTables(fixture);
        const auto tables = catalog.UserTables();
        std::set<std::string> names, expectedNames;
        for (const auto& [name, table] : tables)
            names.insert(name);
        for (const auto& [name, rows] : expected)
            expectedNames.insert(name);
        EXPECT_EQ(names, expectedNames);
        // The parser's table counter is read right after this fixture's parse and must equal the
        // number of reference tables.
        EXPECT_EQ(CPregressStatus::GetTableCount(), static_cast<int>(expected.size()));
        for (const auto& [name, rows] : expected) {
            const auto it = tables.find(name);
            // A missing table was already reported by the set comparison, so it is skipped here
            // instead of being dereferenced.
            if (it == tables.end()) continue;
            EXPECT_EQ(it->second->GetRecords(), rows) << name;
            // Empty tables stop after the row count; only tables with rows must have a nonzero
            // first IAM page and column names matching the reference.
            if (rows == 0) continue;
            EXPECT_NE(it->second->m_nFirstIAM, 0u) << name;
            EXPECT_EQ(ColumnNames(*it->second), ExpectedColumns(fixture, name)) << name;
        }
        EXPECT_TRUE(catalog.WorkFiles().empty()) << "no work file of a system table remains";
    }
}

TEST(SqlTableParserRealFileTest, PubsTypesModulesOwnersAndKeys) {
    REQUIRE_REAL_FIXTURES();
    ParsedCatalog catalog("sql2000-pubs.mdf");
    ASSERT_TRUE(catalog.Parsed());
    std::set<std::string> types;
    for (const CSqlUserType& type : *catalog.Container().m_pUserTypes) {
        types.insert(Utf16ToUtf8(type.GetTypeName()));
        EXPECT_EQ(type.GetOwnerName(), u"dbo");
    }
    EXPECT_EQ(types, (std::set<std::string>{"empid", "id", "tid"}));
    // titleview and the two shipped views syssegments and sysconstraints; four procedures.
    EXPECT_EQ(CPregressStatus::GetViewsCount(), 3);
    EXPECT_EQ(CPregressStatus::GetSPCount(), 4);
    EXPECT_EQ(CPregressStatus::GetTriggersCount(), 1);
    const auto* trigger = catalog.Find<CSqlObjectProps>(u"employee_insupd");
    ASSERT_TRUE(trigger);
    // rfind with position 0 checks that the stored text begins with the CREATE TRIGGER line,
    // leading CRLF included.
    EXPECT_EQ(trigger->GetValue().rfind(u"\r\nCREATE TRIGGER employee_insupd\r\nON employee", 0),
              0u);
    EXPECT_EQ(trigger->GetOwnerName(), u"dbo");

    // employee's non-unique clustered index keeps its uniquifier in variable column 1.
    const auto* employee = catalog.Find<CSqlTable>(u"employee");
    ASSERT_TRUE(employee);
    // Variable columns carry negative offsets. With variable slot 1 taken by the uniquifier, fname
    // and lname land on -2 and -3, while the fixed emp_id sits at byte 4.
    std::map<std::string, short> offsets;
    for (const CSqlColumn& column : *employee->m_pColumns)
        offsets[Utf16ToUtf8(column.GetColName())] = column.GetXOffset();
    EXPECT_EQ(offsets["fname"], -2);
    EXPECT_EQ(offsets["lname"], -3);
    EXPECT_EQ(offsets["emp_id"], 4);

    const auto* titleauthor = catalog.Find<CSqlTable>(u"titleauthor");
    const auto* key = catalog.Find<CSqlObjectKeys>(u"UPKCL_taind");
    ASSERT_TRUE(titleauthor && key);
    // A primary key stores its table's object id on its PK side; the cast brings the table's
    // m_nObjId to the getter's unsigned long type.
    EXPECT_EQ(key->GetObjIdPKey(), static_cast<unsigned long>(titleauthor->m_nObjId));
    EXPECT_EQ(key->m_PKeyColIds, (std::vector<std::uint32_t>{1, 2}));
    const auto* foreign = catalog.Find<CSqlObjectKeys>(u"FK__titles__pub_id__014935CB");
    ASSERT_TRUE(foreign);
    // A foreign key holds both sides: titles is the referencing table (column 4) and publishers
    // the referenced one (column 1).
    EXPECT_EQ(foreign->GetObjIdFKey(),
              static_cast<unsigned long>(catalog.Find<CSqlTable>(u"titles")->m_nObjId));
    EXPECT_EQ(foreign->GetObjIdPKey(),
              static_cast<unsigned long>(catalog.Find<CSqlTable>(u"publishers")->m_nObjId));
    EXPECT_EQ(foreign->m_FKeyColIds, std::vector<std::uint32_t>{4});
    EXPECT_EQ(foreign->m_PKeyColIds, std::vector<std::uint32_t>{1});
}

TEST(SqlTableParserRealFileTest, NorthwindOrderDetailsKeys) {
    REQUIRE_REAL_FIXTURES();
    ParsedCatalog catalog("sql2000-northwind.mdf");
    ASSERT_TRUE(catalog.Parsed());
    // The name contains a blank and is looked up exactly as the catalog stores it.
    const auto* details = catalog.Find<CSqlTable>(u"Order Details");
    const auto* orders = catalog.Find<CSqlTable>(u"Orders");
    const auto* key = catalog.Find<CSqlObjectKeys>(u"PK_Order_Details");
    const auto* foreign = catalog.Find<CSqlObjectKeys>(u"FK_Order_Details_Orders");
    ASSERT_TRUE(details && orders && key && foreign);
    EXPECT_EQ(key->GetObjIdPKey(), static_cast<unsigned long>(details->m_nObjId));
    EXPECT_EQ(key->m_PKeyColIds, (std::vector<std::uint32_t>{1, 2}));
    // Column node 1 must carry the primary key's name, showing that the key was attached to its
    // first key column.
    EXPECT_EQ(details->m_pColumns->SearchNode(1)->GetIndexName(), u"PK_Order_Details");
    EXPECT_EQ(foreign->GetObjIdFKey(), static_cast<unsigned long>(details->m_nObjId));
    EXPECT_EQ(foreign->GetObjIdPKey(), static_cast<unsigned long>(orders->m_nObjId));
    EXPECT_EQ(foreign->m_FKeyColIds, std::vector<std::uint32_t>{1});
    EXPECT_EQ(foreign->m_PKeyColIds, std::vector<std::uint32_t>{1});
}
