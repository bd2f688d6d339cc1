#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "DataConversion.h"
#include "Fixtures.h"
#include "TextUtil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Utf16Bytes(const std::u16string& text) {
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// A value file in a temp folder, and the record-file bytes that name it.
class ValueFile {
public:
    explicit ValueFile(const Bytes& content) : m_Path(m_Folder.Path() / "value") {
        std::ofstream out(m_Path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
    }
    Bytes PathBytes() const { return Utf16Bytes(TextFromPath(m_Path)); }
    void Remove() const { std::filesystem::remove(m_Path); }

private:
    TempFolder m_Folder;
    std::filesystem::path m_Path;
};

// Restores the process-wide code page when a test that changes it ends.
class CodePageGuard {
public:
    ~CodePageGuard() { SetAnsiCodePage(kDefaultAnsiCodePage); }
};

}  // namespace

TEST(DataConversionTextTest, AnsiTextEndsAtTheFirstZeroByte) {
    EXPECT_EQ(CDataConversion::AnsiToString(Bytes{'a', 'b', 0, 'c'}), u"ab");
    EXPECT_EQ(CDataConversion::AnsiToString(Ascii("    ")), u"    ");
    EXPECT_EQ(CDataConversion::AnsiToString(Ascii("Chai")), u"Chai");
    EXPECT_EQ(CDataConversion::AnsiToString(Bytes{0, 'a'}), u"");
    EXPECT_EQ(CDataConversion::AnsiToString({}), u"");
}

TEST(DataConversionTextTest, Windows1252IsTheDefaultCodePage) {
    ASSERT_EQ(GetAnsiCodePage(), 1252u);
    // 0x80 to 0x9F: the five bytes Windows-1252 leaves undefined keep their C1 controls.
    const std::u16string expectedC1 =
        u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D"
        u"\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
        u"\u0153\u009D\u017E\u0178";
    Bytes upper;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        upper.push_back(static_cast<std::uint8_t>(byte));
    const std::u16string text = CDataConversion::AnsiToString(upper);
    ASSERT_EQ(text.size(), 128u);
    EXPECT_EQ(text.substr(0, 32), expectedC1);
    // 0xA0 to 0xFF are the Latin-1 characters of the same number.
    for (int byte = 0xA0; byte <= 0xFF; ++byte)
        EXPECT_EQ(text[byte - 0x80], static_cast<char16_t>(byte)) << std::hex << byte;
    EXPECT_EQ(CDataConversion::TextToString(Ascii("caf\xE9"), false), u"caf\u00E9");
}

TEST(DataConversionTextTest, CodePageSettingAppliesToEveryEightBitText) {
    CodePageGuard guard;
    ASSERT_TRUE(SetAnsiCodePage(1251));
    const Bytes cyrillic = {0xC0, 0xE1, 0x80, 0x98};
    EXPECT_EQ(CDataConversion::AnsiToString(cyrillic), u"\u0410\u0431\u0402\u0098");
    EXPECT_EQ(CDataConversion::VarCharToString(cyrillic, false), u"\u0410\u0431\u0402\u0098");
    ASSERT_TRUE(SetAnsiCodePage(1250));
    EXPECT_EQ(CDataConversion::AnsiToString(Bytes{0x8A, 0xE8}), u"\u0160\u010D");
    // A code page without a table leaves the setting as it was.
    EXPECT_FALSE(SetAnsiCodePage(936));
    EXPECT_EQ(GetAnsiCodePage(), 1250u);
}

TEST(DataConversionTextTest, UnicodeTextEndsAtTheFirstZeroUnit) {
    EXPECT_EQ(CDataConversion::UnicodeToString(Utf16Bytes(u"M\u00FCnster")), u"M\u00FCnster");
    EXPECT_EQ(CDataConversion::UnicodeToString(Bytes{'A', 0}), u"A");
    EXPECT_EQ(CDataConversion::UnicodeToString(Bytes{'A', 0, 0, 0, 'B', 0}), u"A");
    EXPECT_EQ(CDataConversion::UnicodeToString(Bytes{0x00, 0x4E}), u"\u4E00");
    // An odd last byte is half a character.
    EXPECT_EQ(CDataConversion::UnicodeToString(Bytes{'A', 0, 'B'}), u"A");
    EXPECT_EQ(CDataConversion::UnicodeToString(Bytes{'A'}), u"");
    EXPECT_EQ(CDataConversion::NVarCharToString(Utf16Bytes(u"Chai"), false), u"Chai");
    EXPECT_EQ(CDataConversion::NTextToString(Utf16Bytes(u"Chai"), false), u"Chai");
}

TEST(DataConversionTextTest, LargeTextsReadTheirValueFilesWhole) {
    std::string longText(40000, 'x');
    longText += "\xE9nd";
    const ValueFile text(Ascii(longText));
    EXPECT_EQ(CDataConversion::TextToString(text.PathBytes(), true),
              Utf8ToUtf16(std::string(40000, 'x') + "\u00E9nd"));
    // varchar(max) values in value files are ordinary text as well.
    EXPECT_EQ(CDataConversion::VarCharToString(text.PathBytes(), true).size(), 40003u);

    const std::u16string longUnicode = std::u16string(30000, u'\u00FC') + u"end";
    const ValueFile ntext(Utf16Bytes(longUnicode));
    EXPECT_EQ(CDataConversion::NTextToString(ntext.PathBytes(), true), longUnicode);
    EXPECT_EQ(CDataConversion::NVarCharToString(ntext.PathBytes(), true), longUnicode);

    // The content ends at its first zero, as inline text does.
    const ValueFile stopped(Bytes{'a', 'b', 0, 'c'});
    EXPECT_EQ(CDataConversion::TextToString(stopped.PathBytes(), true), u"ab");
}

TEST(DataConversionTextTest, MissingValueFileGivesTheEmptyText) {
    const ValueFile file(Ascii("gone"));
    const Bytes path = file.PathBytes();
    file.Remove();
    EXPECT_EQ(CDataConversion::TextToString(path, true), u"");
    EXPECT_EQ(CDataConversion::NTextToString(path, true), u"");
    EXPECT_EQ(CDataConversion::VarCharToString(path, true), u"");
    EXPECT_EQ(CDataConversion::NVarCharToString(path, true), u"");
    EXPECT_EQ(CDataConversion::XmlToString(path, true), u"");
}

TEST(DataConversionTextTest, XmlSkipsItsSevenByteHeader) {
    Bytes stored = {0xDF, 0xFF, 0x01, 0xB0, 0x04, 0xF0, 0x03};
    const Bytes body = Utf16Bytes(u"<a/>");
    stored.insert(stored.end(), body.begin(), body.end());
    EXPECT_EQ(CDataConversion::XmlToString(stored, false), u"<a/>");
    const ValueFile file(stored);
    EXPECT_EQ(CDataConversion::XmlToString(file.PathBytes(), true), u"<a/>");
    EXPECT_EQ(CDataConversion::XmlToString(Bytes(7, 0x41), false), u"");
    EXPECT_EQ(CDataConversion::XmlToString(Bytes(6, 0x41), false), u"");
}

TEST(DataConversionTextTest, BinaryAsHex) {
    EXPECT_EQ(CDataConversion::BinaryToHex(Bytes{0x01, 0xAB, 0x00, 0xFF}), u"01AB00FF");
    EXPECT_EQ(CDataConversion::BinaryToHex({}), u"");
    EXPECT_EQ(CDataConversion::ImageToString(Bytes{0x0F, 0xF0}, false), u"0FF0");

    const std::u16string largest = CDataConversion::BinaryToHex(Bytes(102400, 0xA5));
    EXPECT_EQ(largest.size(), 204800u);
    EXPECT_EQ(largest.find_first_not_of(u"A5"), std::u16string::npos);
    EXPECT_EQ(CDataConversion::BinaryToHex(Bytes(102401, 0xA5)), u"00");
    EXPECT_EQ(CDataConversion::ImageToString(Bytes(102401, 0xA5), false), u"00");
}

TEST(DataConversionTextTest, VarbinaryInAValueFileShowsThePlaceholderWithoutReadingIt) {
    // The path names no file: the placeholder comes without any file access.
    const Bytes path = Utf16Bytes(u"/no/such/folder/value");
    EXPECT_EQ(CDataConversion::ImageToString(path, true), u"<Binary data>");
}
