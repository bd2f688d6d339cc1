#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DocumentGridModel.h"
#include "DocumentRows.h"
#include "GoldenFile.h"
#include "HtmlReport.h"

namespace {

struct TableCase {
    const char* name;
    std::vector<std::vector<GridCell>> rows;
    int sortColumn;
    const char* golden;
};

void PrintTo(const TableCase& table, std::ostream* out) {
    *out << table.name;
}

class HtmlTableTest : public ::testing::TestWithParam<TableCase> {};

// The grid's rows in the grid's order, written byte for byte as the report holds them.
TEST_P(HtmlTableTest, MatchesTheGoldenReport) {
    CDocumentGridModel grid(DocumentGridTitles());
    for (const std::vector<GridCell>& row : GetParam().rows)
        grid.AddRow(row);
    grid.Flush();
    if (GetParam().sortColumn >= 0) grid.sort(GetParam().sortColumn);
    const QByteArray expected = ReadGolden(QString::fromLatin1(GetParam().golden));
    ASSERT_FALSE(expected.isEmpty()) << GetParam().golden;
    EXPECT_EQ(HtmlTableText(grid), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, HtmlTableTest,
    ::testing::Values(
        TableCase{"EmptyGrid", {}, -1, "html_report_empty.html"},
        // "<" and ">" are escaped; ampersands and quotation marks are written as they are.
        TableCase{"Escaped",
                  {DocumentRow(u"a<b>.txt", u"SharePoint\\sites\\team\\Shared Documents",
                               u"SharePoint Actual\\Home\\Shared Documents"),
                   DocumentRow(u"R&D.docx", u"SharePoint\\sites\\\"quoted\"",
                               u"SharePoint Actual\\Home\\<b>&amp;")},
                  -1,
                  "html_report_escaped.html"},
        // An empty value is "&nbsp;"; a blank is a value.
        TableCase{
            "EmptyCells",
            {DocumentRow(u"a.docx", u"SharePoint\\sites\\other", u""), DocumentRow(u"", u"", u" ")},
            -1,
            "html_report_empty_cell.html"},
        // The rows as the grid shows them after sorting by name: equal names without regard to
        // case keep the order they came in.
        TableCase{"SortedByName",
                  {DocumentRow(u"b.txt", u"SharePoint\\one", u"SharePoint Actual\\One"),
                   DocumentRow(u"A.txt", u"SharePoint\\two", u"SharePoint Actual\\Two"),
                   DocumentRow(u"c.txt", u"SharePoint\\three", u"SharePoint Actual\\Three"),
                   DocumentRow(u"a.txt", u"SharePoint\\four", u"SharePoint Actual\\Four")},
                  0,
                  "html_report_sorted.html"},
        // Latin-1 characters are one byte each; Cyrillic, Chinese and characters beyond the
        // basic plane become character references.
        TableCase{
            "NonLatinNames",
            {DocumentRow(u"Отчёт.docx", u"SharePoint\\sites\\équipe", u"SharePoint Actual\\报告"),
             DocumentRow(u"😀.png", u"SharePoint\\café", u"")},
            -1,
            "html_report_non_latin.html"}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// What one cell's text becomes in the report.
QByteArray CellBytes(const std::u16string& value) {
    CDocumentGridModel grid({QStringLiteral("Name")});
    grid.AddRow({GridCell{value}});
    grid.Flush();
    const QByteArray table = HtmlTableText(grid);
    const qsizetype start = table.indexOf("<TD>") + 4;
    return table.mid(start, table.indexOf("</TD>") - start);
}

TEST(HtmlReportTextTest, CharactersAreBytesOrReferences) {
    const struct {
        std::u16string value;
        QByteArray expected;
    } cases[] = {
        {u"\u00FF\u0001", QByteArray("\xFF\x01")},
        {u"\u0100", "&#256;"},
        {u"\U0001F600", "&#128512;"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "&#65533;x"},
        {u"x" + std::u16string(1, char16_t(0xDE00)), "x&#65533;"},
        {std::u16string(u"a\0b", 3), "ab"},
        {u"<\u0100>", "&lt;&#256;&gt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellBytes(c.value), c.expected);
}

class HtmlReportFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return QDir(m_Folder.path()).filePath(name); }
    void Put(const QString& name, const QByteArray& content) {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_Folder;
    const QByteArray m_Report = ReadGolden(QStringLiteral("html_report_one_row.html"));
};

// The first name that no file or folder bears is taken; what stands is never touched.
TEST_F(HtmlReportFileTest, TakesTheFirstFreeName) {
    const struct {
        QStringList files;
        QStringList folders;
        QString expected;
    } cases[] = {
        {{}, {}, "SharePointHtmlReport.html"},
        {{"SharePointHtmlReport.html"}, {}, "SharePointHtmlReport(0).html"},
        {{"SharePointHtmlReport.html", "SharePointHtmlReport(0).html"},
         {},
         "SharePointHtmlReport(1).html"},
        {{"SharePointHtmlReport(0).html"}, {}, "SharePointHtmlReport.html"},
        {{"SharePointHtmlReport.html", "SharePointHtmlReport(1).html"},
         {},
         "SharePointHtmlReport(0).html"},
        {{"SharePointHtmlReport(0).html"},
         {"SharePointHtmlReport.html"},
         "SharePointHtmlReport(1).html"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        for (const QString& name : c.files) {
            QFile file(QDir(folder.path()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        for (const QString& name : c.folders)
            ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        EXPECT_EQ(WriteHtmlReport(folder.path(), m_Report),
                  QDir(folder.path()).filePath(c.expected));
        for (const QString& name : c.files)
            EXPECT_EQ(ReadFileBytes(QDir(folder.path()).filePath(name)), "old")
                << name.toStdString();
    }
}

TEST_F(HtmlReportFileTest, WritesTheWholeTextUnderTheNumberedName) {
    Put(QStringLiteral("SharePointHtmlReport.html"), "first");
    Put(QStringLiteral("SharePointHtmlReport(0).html"), "second");
    const QString written = WriteHtmlReport(m_Folder.path() + '/', m_Report);
    EXPECT_EQ(written, PathOf(QStringLiteral("SharePointHtmlReport(1).html")));
    EXPECT_EQ(ReadFileBytes(written), m_Report);
}

// A link left under the report's name, even one that points nowhere, is stepped past rather
// than written through.
TEST_F(HtmlReportFileTest, NeverWritesThroughALink) {
    const QString target = PathOf(QStringLiteral("elsewhere.html"));
    ASSERT_TRUE(QFile::link(target, PathOf(QStringLiteral("SharePointHtmlReport.html"))));
    EXPECT_EQ(WriteHtmlReport(m_Folder.path(), m_Report),
              PathOf(QStringLiteral("SharePointHtmlReport(0).html")));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(HtmlReportFileTest, AMissingFolderGivesNoReport) {
    EXPECT_TRUE(WriteHtmlReport(PathOf(QStringLiteral("missing")), m_Report).isEmpty());
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("missing"))));
}

}  // namespace
