// The closing counts of a save: the skipped documents named with their reasons, and a count
// of the documents in the source that never passes a partial read for the whole.
#include <gtest/gtest.h>

#include "DocumentSaveSummary.h"
#include "TextUtil.h"

namespace {

CSkippedDocument Skipped(const std::string& path, ESkipReason reason, std::string detail = {}) {
    return {Utf8ToUtf16(path), reason, std::move(detail)};
}

std::vector<CSkippedDocument> Many(const std::string& prefix, ESkipReason reason, int count) {
    std::vector<CSkippedDocument> skipped;
    for (int i = 1; i <= count; ++i)
        skipped.push_back(Skipped(prefix + std::to_string(i), reason));
    return skipped;
}

}  // namespace

// The first skipped documents are named under their reason's count, with the detail; past the
// counts' share the rest are counted.
TEST(DocumentSaveSummaryTest, TheFirstSkippedDocumentsAreNamedWithTheirReasons) {
    struct Case {
        const char* name;
        std::vector<CSkippedDocument> skipped;
        std::string lines;  // of the counts, after "Documents skipped: N\n"
    };
    std::vector<CSkippedDocument> twoReasons = Many("a/", ESkipReason::NoContent, 8);
    for (CSkippedDocument& more : Many("b/", ESkipReason::WriteFailed, 5))
        twoReasons.push_back(more);
    const Case cases[] = {
        {"a few, each reason",
         {Skipped("a/x.txt", ESkipReason::WriteFailed, "No space left on device"),
          Skipped("a/y.txt", ESkipReason::NoContent),
          Skipped("b/z.txt", ESkipReason::TableNotReadWhole, "\"AllDocStreams\"")},
         "  no content in the database: 1\n"
         "    a/y.txt\n"
         "  its content was not read: its table was not read whole: 1\n"
         "    b/z.txt (\"AllDocStreams\")\n"
         "  its file could not be written: 1\n"
         "    a/x.txt (No space left on device)\n"},
        {"more than are named", Many("c/", ESkipReason::UnreadableValue, 12),
         "  its content was not read: its value could not be read: 12\n"
         "    c/1\n    c/2\n    c/3\n    c/4\n    c/5\n    c/6\n    c/7\n    c/8\n    c/9\n"
         "    c/10\n"
         "    and 2 more\n"},
        {"the share runs out in the second reason", twoReasons,
         "  no content in the database: 8\n"
         "    a/1\n    a/2\n    a/3\n    a/4\n    a/5\n    a/6\n    a/7\n    a/8\n"
         "  its file could not be written: 5\n"
         "    b/1\n    b/2\n"
         "    and 3 more\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentSaveSummary summary;
        summary.m_bCounted = true;
        summary.m_Skipped = c.skipped;
        const std::string counts = summary.CountsText();
        const std::string header =
            "Documents skipped: " + std::to_string(c.skipped.size()) + "\n" + c.lines;
        EXPECT_NE(counts.find(header + "Documents written under a changed name: 0\n"),
                  std::string::npos)
            << counts;
        // The file keeps every one.
        const std::string file = summary.FullText("/saved");
        for (const CSkippedDocument& skipped : c.skipped)
            EXPECT_NE(file.find("\n" + Utf16ToUtf8(skipped.strPath) + ": " +
                                SkipReasonText(skipped.nReason)),
                      std::string::npos)
                << file;
    }
}

// The count of the documents in the source is the whole only when "AllDocs" was read whole.
TEST(DocumentSaveSummaryTest, TheCountOfTheSourceIsNeverAPartialReadTakenForTheWhole) {
    struct Case {
        const char* name;
        std::uint64_t documents;
        const char16_t* unread;          // the table not read whole, if any
        const char* sourceNotReadWhole;  // why a damaged catalog gave no "AllDocs"
        bool ticked;
        bool counted;
        std::string line;
    };
    const std::string notCounted =
        "; those in the rows of \"AllDocs\" that could not be read are not counted";
    const std::string notKnown = "not known, \"AllDocs\" could not be read whole";
    const Case cases[] = {
        {"read whole", 12, nullptr, "", false, true, "Documents in the source: 12\n"},
        {"only the streams not read whole", 12, u"AllDocStreams", "", false, true,
         "Documents in the source: 12\n"},
        {"some rows of AllDocs read", 9, u"AllDocs", "", false, true,
         "Documents in the source: at least 9" + notCounted + "\n"},
        {"no row of AllDocs read", 0, u"AllDocs", "", false, true,
         "Documents in the source: " + notKnown + "\n"},
        // The reason said above the count, not another.
        {"no AllDocs in a damaged catalog", 0, nullptr, "its catalog is damaged", false, true,
         "Documents in the source: not known, no \"AllDocs\" table was found\n"},
        {"ticked folders, some rows read", 3, u"AllDocs", "", true, true,
         "The ticked folders were saved: at least 3 documents" + notCounted + ".\n"},
        {"ticked folders, no row read", 0, u"AllDocs", "", true, true,
         "The ticked folders were saved. Their documents: " + notKnown + ".\n"},
        {"stopped while counting", 0, u"AllDocs", "", false, false,
         "Documents in the source: not counted, the save was stopped before the count was "
         "finished\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentSaveSummary summary;
        summary.m_nDocuments = c.documents;
        summary.m_bCounted = c.counted;
        summary.m_bTickedFolders = c.ticked;
        if (c.unread)
            summary.m_TablesNotReadWhole.push_back(
                {c.unread, "the server answered: deadlock", std::nullopt});
        summary.m_strSourceNotReadWhole = c.sourceNotReadWhole;
        const std::string counts = summary.CountsText();
        EXPECT_NE(counts.find(c.line), std::string::npos) << counts;
    }
}
