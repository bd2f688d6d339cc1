#include "DocumentNames.h"

#include <algorithm>
#include <string_view>

#include "TextUtil.h"

namespace {

constexpr char16_t kReplacement = u'_';

// Characters that Windows or Linux file systems refuse in a name, control characters and lone
// surrogates (which have no UTF-8 form).
std::u16string ReplaceRefusedCharacters(const std::u16string& name) {
    constexpr std::u16string_view kRefused = u"<>:\"/\\|?*";
    std::u16string safe = name;
    for (std::size_t i = 0; i < safe.size(); ++i) {
        const char16_t c = safe[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool pairedHigh =
            high && i + 1 < safe.size() && safe[i + 1] >= 0xDC00 && safe[i + 1] <= 0xDFFF;
        if (pairedHigh) {
            ++i;
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) ||
                   kRefused.find(c) != std::u16string_view::npos) {
            safe[i] = kReplacement;
        }
    }
    // "." and ".." name the folder itself and its parent.
    if (safe == u"." || safe == u"..") safe.assign(safe.size(), kReplacement);
    if (safe.empty()) safe = std::u16string(1, kReplacement);
    return safe;
}

// Cuts a UTF-8 text to at most size bytes without splitting a character.
std::string CutUtf8(const std::string& text, std::size_t size) {
    if (text.size() <= size) return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

// A name short enough for any file system, keeping a short extension.
std::string ShortenName(const std::string& name) {
    if (name.size() <= kMaxNameBytes) return name;
    constexpr std::size_t kMaxExtension = 16;
    const std::size_t dot = name.rfind('.');
    const bool keepExtension =
        dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtension;
    const std::string extension = keepExtension ? name.substr(dot) : std::string();
    return CutUtf8(name.substr(0, keepExtension ? dot : name.size()),
                   kMaxNameBytes - extension.size()) +
           extension;
}

std::string SafeName(const std::u16string& name) {
    return ShortenName(Utf16ToUtf8(ReplaceRefusedCharacters(name)));
}

// Where a name's extension starts (its size without one): a number goes before it.
std::size_t StemSize(const std::string& leaf) {
    const std::size_t dot = leaf.rfind('.');
    return dot == std::string::npos || dot == 0 ? leaf.size() : dot;
}

}  // namespace

CDocumentName SafeDocumentName(const std::u16string& dirName, const std::u16string& leafName) {
    CDocumentName name;
    // Both separators divide folders; empty parts (a leading separator of an absolute path,
    // doubled separators) add no folder.
    std::string joined;
    std::size_t start = 0;
    while (start <= dirName.size()) {
        const std::size_t end = dirName.find_first_of(u"/\\", start);
        const std::u16string part =
            dirName.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!part.empty()) {
            name.folders.push_back(SafeName(part));
            if (!joined.empty()) joined += '/';
            joined += name.folders.back();
        }
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    name.bNoName = leafName.empty();
    name.leaf = name.bNoName ? kMadeUpFileName : SafeName(leafName);
    name.bChanged = joined != Utf16ToUtf8(dirName) || name.leaf != Utf16ToUtf8(leafName);
    return name;
}

bool FolderMayMeetFile(std::string_view folder, std::string_view leaf) {
    // A number adds only blanks, brackets and digits, wherever it goes: two names that differ
    // in anything else can never be given one name.
    const auto kept = [](char c) {
        return c != ' ' && c != '(' && c != ')' && (c < '0' || c > '9');
    };
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    auto a = folder.begin(), b = leaf.begin();
    for (;; ++a, ++b) {
        a = std::find_if(a, folder.end(), kept);
        b = std::find_if(b, leaf.end(), kept);
        if (a == folder.end() || b == leaf.end()) return a == folder.end() && b == leaf.end();
        if (lower(*a) != lower(*b)) return false;
    }
}

std::string NumberedFileName(const std::string& leaf, unsigned number) {
    const std::size_t stem = StemSize(leaf);
    return leaf.substr(0, stem) + " (" + std::to_string(number) + ")" + leaf.substr(stem);
}

bool NamesMayMeet(const std::string& first, const std::string& second) {
    const std::string_view a(first), b(second);
    if (EqualsNoCase(a, b)) return true;
    // b is "<stem of a> (<digits>)<extension of a>".
    const std::size_t stem = StemSize(first), extension = a.size() - stem;
    if (b.size() < a.size() + 4 || !EqualsNoCase(b.substr(0, stem), a.substr(0, stem)) ||
        !EqualsNoCase(b.substr(b.size() - extension), a.substr(stem)))
        return false;
    const std::string_view number = b.substr(stem, b.size() - extension - stem);
    return number.starts_with(" (") && number.ends_with(')') && number.size() > 3 &&
           number.find_first_not_of("0123456789", 2) == number.size() - 1;
}
