#include <gtest/gtest.h>

#include "DocumentNames.h"
#include "DocumentTime.h"
#include "TextUtil.h"

namespace {

std::string Joined(const CDocumentName& name) {
    std::string path;
    for (const std::string& folder : name.folders)
        path += folder + "/";
    return path + name.leaf;
}

}  // namespace

// Every name from the database stays below the destination: each folder and the file name is
// one plain name, and a changed name is marked so the summary lists it.
TEST(DocumentNamesTest, HostileNamesBecomePlainNamesBelowTheDestination) {
    struct Case {
        std::u16string dirName;
        std::u16string leafName;
        std::string written;
        bool changed;
    };
    const Case cases[] = {
        {u"sites/team/Shared Documents", u"a.docx", "sites/team/Shared Documents/a.docx", false},
        {u"", u"top.txt", "top.txt", false},
        {u"sites/Übersicht", u"Größe 年.pdf", "sites/Übersicht/Größe 年.pdf", false},
        // Climbing out, absolute paths and drive names.
        {u"../../etc", u"passwd", "__/__/etc/passwd", true},
        {u"sites/../..", u"..", "sites/__/__/__", true},
        {u"/etc/cron.d", u"job", "etc/cron.d/job", true},
        {u"C:\\Windows\\System32", u"x.dll", "C_/Windows/System32/x.dll", true},
        {u"\\\\server\\share", u"x", "server/share/x", true},
        {u"a//b/./c/", u"d", "a/b/_/c/d", true},
        // Separators, NUL and other refused characters in the file name.
        {u"docs", u"../escape.txt", "docs/.._escape.txt", true},
        {u"docs", u"a\\b/c", "docs/a_b_c", true},
        {u"docs", std::u16string(u"nul\0here.txt", 12), "docs/nul_here.txt", true},
        {u"docs", u"line\nbreak\t?*:<>|\".txt", "docs/line_break________.txt", true},
        // No name at all: a made-up one.
        {u"docs", u"", "docs/Unnamed document", true},
        {u"docs", u".", "docs/_", true},
        // A lone surrogate has no UTF-8 form; a pair is one character.
        {u"docs", u"bad\xD800.txt", "docs/bad_.txt", true},
        {u"docs", u"emoji \xD83D\xDE00.txt", "docs/emoji \xF0\x9F\x98\x80.txt", false},
    };
    for (const Case& c : cases) {
        const CDocumentName name = SafeDocumentName(c.dirName, c.leafName);
        SCOPED_TRACE(c.written);
        EXPECT_EQ(Joined(name), c.written);
        EXPECT_EQ(name.bChanged, c.changed);
        EXPECT_EQ(name.bNoName, c.leafName.empty());
        for (const std::string& part : name.folders) {
            EXPECT_NE(part, "..");
            EXPECT_NE(part, ".");
            EXPECT_FALSE(part.empty());
        }
    }
}

TEST(DocumentNamesTest, ALongNameIsCutOnACharacterAndKeepsItsExtension) {
    std::u16string longLeaf(200, u'\u00E9');  // two UTF-8 bytes each
    const CDocumentName name = SafeDocumentName(std::u16string(300, u'd'), longLeaf + u".docx");
    EXPECT_TRUE(name.bChanged);
    ASSERT_EQ(name.folders.size(), 1u);
    EXPECT_EQ(name.folders[0], std::string(kMaxNameBytes, 'd'));
    EXPECT_LE(name.leaf.size(), kMaxNameBytes);
    EXPECT_GE(name.leaf.size(), kMaxNameBytes - 1);
    EXPECT_TRUE(name.leaf.ends_with("\xC3\xA9.docx"));
    // Room is left for the largest number a taken name gets.
    EXPECT_LE(NumberedFileName(name.leaf, 9999).size(), 255u);
}

TEST(DocumentNamesTest, ATakenNameIsNumberedBeforeItsExtension) {
    EXPECT_EQ(NumberedFileName("Report.pdf", 2), "Report (2).pdf");
    EXPECT_EQ(NumberedFileName("archive.tar.gz", 3), "archive.tar (3).gz");
    EXPECT_EQ(NumberedFileName("README", 2), "README (2)");
    EXPECT_EQ(NumberedFileName(".profile", 2), ".profile (2)");
}

// Two files of one folder may contend for a name when the second's is the first's, or one of
// the numbered forms the first takes when its own name is taken.
TEST(DocumentNamesTest, NamesMeetWhereTheSecondMayBeTheFirstsNameOrANumberedForm) {
    const struct {
        const char* first;
        const char* second;
        bool meet;
    } cases[] = {
        {"Report.pdf", "Report.pdf", true},
        {"Report.pdf", "REPORT.PDF", true},
        {"Report.pdf", "Report (2).pdf", true},
        {"Report.pdf", "report (12).PDF", true},
        {"README", "README (3)", true},
        {"a (2).txt", "a (2) (2).txt", true},
        {"Report (2).pdf", "Report.pdf", false},
        {"Report.pdf", "Report (x).pdf", false},
        {"Report.pdf", "Report ().pdf", false},
        {"Report.pdf", "Report (2).doc", false},
        {"Report.pdf", "Report(2).pdf", false},
        {"Report.pdf", "Other (2).pdf", false},
        {"archive.tar.gz", "archive (2).tar.gz", false},
        {"archive.tar.gz", "archive.tar (2).gz", true},
    };
    for (const auto& test : cases)
        EXPECT_EQ(NamesMayMeet(test.first, test.second), test.meet)
            << test.first << " / " << test.second;
}

// A folder about to be made and a file of the same folder may be given one name, through the
// numbers either takes when its name is taken ("name (2)" for a folder, "stem (2).ext" for a
// file): every pair that meets so is told, and names that differ otherwise are not.
TEST(DocumentNamesTest, AFolderMeetsAFileWhereTheirNumberedFormsMayBeOne) {
    const auto folderForm = [](const std::string& name, unsigned n) {
        return n == 1 ? name : name + " (" + std::to_string(n) + ")";
    };
    const auto fileForm = [](const std::string& leaf, unsigned n) {
        return n == 1 ? leaf : NumberedFileName(leaf, n);
    };
    const auto meet = [&](const std::string& folder, const std::string& leaf) {
        for (unsigned f = 1; f <= 12; ++f)
            for (unsigned l = 1; l <= 12; ++l)
                if (EqualsNoCase(folderForm(folder, f), fileForm(leaf, l))) return true;
        return false;
    };
    const struct {
        const char* folder;
        const char* leaf;
        bool meet;
    } cases[] = {
        {"sub", "sub", true},
        {"Sub", "sUB", true},
        {"sub", "sub (2)", true},
        {"sub (2)", "sub", true},
        {"a.b", "a.b (2)", true},
        {"a (3).b", "a.b", true},
        {"x (2) (3)", "x (2)", true},
        {"sub", "sub.txt", false},
        {"sub", "sup", false},
        {"Folder 12", "Document 12.docx", false},
        {"archive", "archive.zip", false},
    };
    for (const auto& test : cases) {
        ASSERT_EQ(meet(test.folder, test.leaf), test.meet) << test.folder << " / " << test.leaf;
        EXPECT_EQ(FolderMayMeetFile(test.folder, test.leaf), test.meet)
            << test.folder << " / " << test.leaf;
    }
}

TEST(DocumentTimeTest, ReadsTheTimeOfEitherRoadAndNothingElse) {
    using namespace std::chrono;
    const sys_seconds expected = sys_days{2009y / 4 / 1} + 17h + 45min + 7s;
    EXPECT_EQ(ParseDocumentTime(u"2009-04-01 17:45:07"), expected);
    EXPECT_EQ(ParseDocumentTime(u"04/01/2009  17:45:07"), expected);
    EXPECT_EQ(ParseDocumentTime(u"1900-01-01 00:00:00"), sys_days{1900y / 1 / 1});
    for (const char16_t* text :
         {u"", u"NULL", u"2009-02-29 00:00:00", u"2009-04-01 24:00:00", u"2009-04-01 17:60:00",
          u"2009-04-01T17:45:07", u"04/01/2009 17:45:07", u"13/01/2009  00:00:00",
          u"2009-04-01 17:45:07.123", u"20x9-04-01 17:45:07"})
        EXPECT_FALSE(ParseDocumentTime(text)) << std::u16string(text).size();
}
