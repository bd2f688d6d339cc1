#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <map>

#include "FileTypeKey.h"

namespace {

QString TypeOf(const QString& name) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

}  // namespace

// Names that share a key get one type from the database, whatever else they hold; names that a
// pattern other than "*.ext" may match have no key.
TEST(FileTypeKeyTest, NamesWithOneKeyHaveOneType) {
    const CFileTypeKey keys;
    const QString names[] = {
        "Document 1.docx", "REPORT.DOCX", "a.DocX",     "Plan.pdf",     "a.b.c.pdf",
        "x.gz",            "y.GZ",        "file.C",     "file.c",       "other.c",
        "name.",           "other.",      "noext",      "Annual report", ".hidden",
        "Read me.txt",     "notes.TXT",   "Budget.xls", "Budget 2.xls", "photo.JPG",
        "photo.jpeg",      "a.tar",       "b.tar",      "page.aspx",    "default.aspx"};
    std::map<QString, std::pair<QString, QString>> typeByKey;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<QString> key = keys.KeyOf(name);
        ASSERT_TRUE(key.has_value());
        const auto [known, added] = typeByKey.try_emplace(*key, name, TypeOf(name));
        if (!added)
            EXPECT_EQ(TypeOf(name), known->second.second)
                << "same key as " << known->second.first.toStdString();
    }
    EXPECT_EQ(*keys.KeyOf("name."), ".");
    EXPECT_EQ(*keys.KeyOf("noext"), "");
    EXPECT_FALSE(keys.KeyOf("").has_value());
    EXPECT_EQ(*keys.KeyOf("a.b.c.pdf"), ".pdf");

    // A double extension, a whole name, a prefix pattern, a trailing "~" and a folder.
    for (const QString name : {"archive.tar.gz", "ARCHIVE.TAR.GZ", "Makefile", "makefile",
                               "README", "README.md", "notes.txt~", "ls.1", "folder/a.txt", "a/"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(keys.KeyOf(name).has_value());
    }
    EXPECT_NE(TypeOf("archive.tar.gz"), TypeOf("x.gz"));
}
