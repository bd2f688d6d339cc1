#include <algorithm>
#include <vector>

#include "AnsiCodePage.h"
#include "DataConversion.h"
#include "RecordFile.h"
#include "TextUtil.h"

namespace {

// Stored xml starts with a header the text leaves out.
constexpr std::size_t kXmlHeaderBytes = 7;

std::u16string AnsiText(CDataConversion::Bytes bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return AnsiBytesToUtf16(bytes.first(static_cast<std::size_t>(end - bytes.begin())));
}

std::u16string UnicodeText(CDataConversion::Bytes bytes) {
    // An odd last byte is half a character and is left out; the text ends at a NUL. Sized
    // once: the views render millions of these.
    std::size_t units = 0;
    while (units < bytes.size() / 2 && (bytes[2 * units] | bytes[2 * units + 1]) != 0)
        ++units;
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

// The value file whose UTF-16LE path the bytes are, whole; false when it cannot be read.
bool ReadNamedValueFile(CDataConversion::Bytes pathBytes, std::vector<std::uint8_t>& content) {
    return ReadValueFile(UnicodeText(pathBytes), content);
}

std::u16string XmlText(CDataConversion::Bytes bytes) {
    if (bytes.size() < kXmlHeaderBytes) return {};
    return UnicodeText(bytes.subspan(kXmlHeaderBytes));
}

// Renders a value inline, or the content of the value file it names.
template <typename Render>
std::u16string InlineOrFromFile(CDataConversion::Bytes value, bool bInValueFile, Render render) {
    if (!bInValueFile) return render(value);
    std::vector<std::uint8_t> content;
    if (!ReadNamedValueFile(value, content)) return {};
    return render(CDataConversion::Bytes(content));
}

}  // namespace

std::u16string CDataConversion::AnsiToString(Bytes value) {
    return AnsiText(value);
}

std::u16string CDataConversion::UnicodeToString(Bytes value) {
    return UnicodeText(value);
}

std::u16string CDataConversion::TextToString(Bytes value, bool bInValueFile) {
    return InlineOrFromFile(value, bInValueFile, AnsiText);
}

std::u16string CDataConversion::NTextToString(Bytes value, bool bInValueFile) {
    return InlineOrFromFile(value, bInValueFile, UnicodeText);
}

std::u16string CDataConversion::XmlToString(Bytes value, bool bInValueFile) {
    // A value file holds the stored bytes, header included, so it reads like an inline value.
    return InlineOrFromFile(value, bInValueFile, XmlText);
}

// varchar(max) and nvarchar(max) values too large for their row stand in value files; they
// are ordinary text and read like text and ntext values.
std::u16string CDataConversion::VarCharToString(Bytes value, bool bInValueFile) {
    return InlineOrFromFile(value, bInValueFile, AnsiText);
}

std::u16string CDataConversion::NVarCharToString(Bytes value, bool bInValueFile) {
    return InlineOrFromFile(value, bInValueFile, UnicodeText);
}

std::u16string CDataConversion::BinaryToHex(Bytes value) {
    if (value.size() > kMaxHexBytes) return u"00";
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(value.size() * 2);
    for (std::uint8_t byte : value) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

std::u16string CDataConversion::ImageToString(Bytes value, bool bInValueFile) {
    return bInValueFile ? std::u16string(kBinaryPlaceholder) : BinaryToHex(value);
}
