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
        {40, {1, 2, 3}, u""},   // date: a type the views do not know
        {240, {1, 2, 3}, u""},  // a CLR type
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDataViewer::FormatColumnValue(c.value, c.type, false, 0), c.text) << int(c.type);
    EXPECT_EQ(CDataViewer::FormatColumnValue(std::vector<std::uint8_t>{0x01, 0x1A, 0x04, 0, 0},
                                             sql_type::kDecimal, false, 2),
              u"10.50");
    // A varbinary kept in a value file shows the placeholder.
    const std::vector<std::uint8_t> path{'/', 0, 'x', 0};
    EXPECT_EQ(CDataViewer::FormatColumnValue(path, sql_type::kVarBinary, true, 0),
              u"<Binary data>");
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
