#include <gtest/gtest.h>

#include "LiveDataViewer.h"
#include "LiveSharePointDb.h"

TEST(LiveColumnReaderTest, CollectsWantedColumnsOfEveryRow) {
    REQUIRE_SQLITE_ODBC();
    LiveSharePointDb db;
    ASSERT_TRUE(db.Open()) << db.Error();
    ASSERT_TRUE(db.Run(
        u"CREATE TABLE AllDocs (Id INTEGER, DirName NVARCHAR(256), LeafName NVARCHAR(128))"));
    ASSERT_TRUE(db.Run(u"INSERT INTO AllDocs VALUES (1, 'sites', 'a.docx')"));
    ASSERT_TRUE(db.Run(u"INSERT INTO AllDocs VALUES (2, NULL, 'b.docx')"));
    CADORecordset recordset(db.Database());
    ASSERT_TRUE(
        recordset.Open(u"AllDocs", db.Database().GetConnection(), CADORecordset::openTable));
    CLiveDataViewer viewer;
    StringArray output;
    viewer.ReadRecordsetColumns(recordset, {u"LeafName", u"Missing", u"DirName"}, output);
    EXPECT_EQ(output, (StringArray{u"a.docx", u"", u"sites", u"b.docx", u"", u""}));

    // A stop before the first row collects nothing.
    viewer.m_pStopCallback = [](int, void*) { return true; };
    StringArray stopped;
    viewer.ReadRecordsetColumns(recordset, {u"LeafName"}, stopped);
    EXPECT_TRUE(stopped.empty());
}
