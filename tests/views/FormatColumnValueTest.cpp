#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "SqlTypes.h"
#include "UseShGetFileInfo.h"

TEST(FormatColumnValueTest, RendersByType) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        std::uint8_t type;
        Bytes value;
        std::u16string text;
    };
    const Case cases[] = {
        {sql_type::kBit, {0x08}, u"True"},
        {sql_type::kBit, {0x00}, u"False"},
        {sql_type::kBinary, {0x01, 0xAB, 0x00, 0xFF}, u"0x01AB00FF"},
        {sql_type::kVarBinary, {0x01, 0xAB, 0x00, 0xFF}, u"01AB00FF"},
        {sql_type::kImage, {1, 2, 3}, u"<Binary data>"},
        {sql_type::kTimestamp, {1, 2, 3, 4, 5, 6, 7, 8}, u"<Binary data>"},
        {sql_type::kInt, {0x2A, 0, 0, 0}, u"42"},
        {sql_type::kChar, {'a', 'b', ' '}, u"ab "},
        {sql_type::kNVarChar, {'h', 0, 'i', 0}, u"hi"},
        {sql_type::kDate, {0x6D, 0x39, 0x0B}, u"2014-12-31"},
        {240, {1, 2, 0xAB}, u"0x0102AB"},  // a CLR type shows its bytes as binary does
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDataViewer::FormatColumnValue(c.value, c.type, false, 0), c.text) << int(c.type);
    // The times take the column's scale: 13:45:07.1234567 and 2014-12-31, UTC+2.
    const Bytes time{0x07, 0x8A, 0x8B, 0x44, 0x73};
    const Bytes date{0x6D, 0x39, 0x0B};
    Bytes dateTime2 = time;
    dateTime2.insert(dateTime2.end(), date.begin(), date.end());
    EXPECT_EQ(CDataViewer::FormatColumnValue(time, sql_type::kTime, false, 7), u"13:45:07.1234567");
    EXPECT_EQ(CDataViewer::FormatColumnValue(dateTime2, sql_type::kDateTime2, false, 7),
              u"2014-12-31 13:45:07.1234567");
    Bytes offset{0x07, 0xBA, 0x02, 0x81, 0x62, 0x6D, 0x39, 0x0B, 120, 0};
    EXPECT_EQ(CDataViewer::FormatColumnValue(offset, sql_type::kDateTimeOffset, false, 7),
              u"2014-12-31 13:45:07.1234567 +02:00");
    EXPECT_EQ(CDataViewer::FormatColumnValue(std::vector<std::uint8_t>{0x01, 0x1A, 0x04, 0, 0},
                                             sql_type::kDecimal, false, 2),
              u"10.50");
    // A varbinary kept in a value file shows the placeholder.
    const std::vector<std::uint8_t> path{'/', 0, 'x', 0};
    EXPECT_EQ(CDataViewer::FormatColumnValue(path, sql_type::kVarBinary, true, 0),
              u"<Binary data>");
    EXPECT_EQ(CDataViewer::FormatColumnValue(path, 240, true, 0), u"<Binary data>");
}

TEST(UseShGetFileInfoTest, IconsFollowTheExtension) {
    CUseShGetFileInfo::SetProvider({});
    EXPECT_EQ(CUseShGetFileInfo().GetFileIconIndex(u"report.docx"), 0);
    InstallTestIcons();
    const CUseShGetFileInfo icons;
    EXPECT_EQ(icons.GetFileIconIndex(u"report.docx"), icons.GetFileIconIndex(u"other.docx"));
    EXPECT_NE(icons.GetFileIconIndex(u"report.docx"), icons.GetFileIconIndex(u"sheet.xlsx"));
    EXPECT_EQ(icons.GetFolderIconIndex(), kTestFolderIcon);
}
