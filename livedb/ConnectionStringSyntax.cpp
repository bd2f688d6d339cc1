#include "ConnectionStringSyntax.h"

#include <algorithm>

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string Trim(std::u16string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

// Reads "keyword=" from pos; OLE DB doubles a '=' that belongs to the keyword. Returns false when
// no '=' follows (a stray fragment, skipped up to the next ';'), with what was read as keyword.
bool ReadKeyword(const std::u16string& text, std::size_t& pos, EConnectionSyntax syntax,
                 std::u16string& keyword) {
    std::u16string raw;
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (c == u';') break;
        if (c == u'=') {
            if (syntax == EConnectionSyntax::OleDb && pos + 1 < text.size() &&
                text[pos + 1] == u'=') {
                raw += u'=';
                pos += 2;
                continue;
            }
            ++pos;
            keyword = Trim(raw);
            return true;
        }
        raw += c;
        ++pos;
    }
    keyword = Trim(raw);
    return false;
}

void ReadOleDbValue(const std::u16string& text, std::size_t& pos, CConnectionEntry& entry) {
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    entry.m_nValueBegin = pos;
    if (pos < text.size() && (text[pos] == u'"' || text[pos] == u'\'')) {
        const char16_t quote = text[pos++];
        while (pos < text.size()) {
            if (text[pos] == quote) {
                if (pos + 1 < text.size() && text[pos + 1] == quote) {
                    entry.m_strValue += quote;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            entry.m_strValue += text[pos++];
        }
        entry.m_nValueEnd = pos;
        // Anything between the closing quote and the next ';' is not part of the value.
        while (pos < text.size() && text[pos] != u';')
            ++pos;
        return;
    }
    const std::size_t end = std::min(text.find(u';', pos), text.size());
    entry.m_strValue = Trim(std::u16string_view(text).substr(pos, end - pos));
    entry.m_nValueEnd = end;
    pos = end;
}

void ReadOdbcValue(const std::u16string& text, std::size_t& pos, CConnectionEntry& entry) {
    entry.m_nValueBegin = pos;
    if (pos < text.size() && text[pos] == u'{') {
        std::size_t close = pos + 1;
        while (true) {
            close = text.find(u'}', close);
            if (close == std::u16string::npos || close + 1 >= text.size()) break;
            if (text[close + 1] == u';') break;
            ++close;
        }
        if (close == std::u16string::npos || close + 1 >= text.size()) {
            // Unclosed, or closed by the last character: the rest is the value.
            const bool closedAtEnd = close != std::u16string::npos;
            entry.m_strValue = text.substr(pos + 1, (closedAtEnd ? close : text.size()) - pos - 1);
            pos = text.size();
        } else {
            entry.m_strValue = text.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        }
        entry.m_nValueEnd = pos;
        return;
    }
    const std::size_t end = std::min(text.find(u';', pos), text.size());
    entry.m_strValue = text.substr(pos, end - pos);
    entry.m_nValueEnd = end;
    pos = end;
}

// A part of the string that holds no single '=': OLE DB reads "Password==x" as the keyword
// "Password=x" with no value, and skips it.
struct CStrayText {
    std::u16string m_strKeyword;
    std::size_t m_nBegin = 0;
    std::size_t m_nEnd = 0;
};

std::vector<CConnectionEntry> Parse(const std::u16string& text, EConnectionSyntax syntax,
                                    std::vector<CStrayText>* strays) {
    std::vector<CConnectionEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == u';' || IsSpace(text[pos])) {
            ++pos;
            continue;
        }
        CConnectionEntry entry;
        entry.m_nKeywordBegin = pos;
        if (!ReadKeyword(text, pos, syntax, entry.m_strKeyword)) {
            while (pos < text.size() && text[pos] != u';')
                ++pos;
            if (strays)
                strays->push_back({std::move(entry.m_strKeyword), entry.m_nKeywordBegin, pos});
            continue;
        }
        if (syntax == EConnectionSyntax::OleDb)
            ReadOleDbValue(text, pos, entry);
        else
            ReadOdbcValue(text, pos, entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool IsPasswordKeyword(std::u16string_view keyword) {
    return EqualsNoCase(keyword, u"Password") || EqualsNoCase(keyword, u"PWD");
}

// A keyword that swallowed the password: "Password=x" read from "Password==x".
bool HoldsPassword(std::u16string_view keyword) {
    const std::size_t equals = keyword.find(u'=');
    return equals != std::u16string_view::npos &&
           IsPasswordKeyword(Trim(keyword.substr(0, equals)));
}

}  // namespace

std::vector<CConnectionEntry> ParseConnectionString(const std::u16string& text,
                                                    EConnectionSyntax syntax) {
    return Parse(text, syntax, nullptr);
}

std::optional<std::u16string> FindConnectionValue(
    const std::vector<CConnectionEntry>& entries,
    std::initializer_list<std::u16string_view> names) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        for (const std::u16string_view name : names)
            if (EqualsNoCase(it->m_strKeyword, name)) return it->m_strValue;
    return std::nullopt;
}

std::u16string QuoteOleDbValue(const std::u16string& value) {
    const bool hasDouble = value.find(u'"') != std::u16string::npos;
    const bool hasSingle = value.find(u'\'') != std::u16string::npos;
    // A leading '=' would read as a doubled '=' of the keyword.
    const bool plain = value.find(u';') == std::u16string::npos && !hasDouble && !hasSingle &&
                       (value.empty() || (!IsSpace(value.front()) && !IsSpace(value.back()) &&
                                          value.front() != u'='));
    if (plain) return value;
    if (!hasDouble) return u"\"" + value + u"\"";
    if (!hasSingle) return u"'" + value + u"'";
    std::u16string quoted = u"\"";
    for (const char16_t c : value) {
        quoted += c;
        if (c == u'"') quoted += u'"';
    }
    return quoted + u"\"";
}

std::optional<std::u16string> QuoteFreeTdsValue(const std::u16string& value) {
    if (value.find(u"};") != std::u16string::npos) return std::nullopt;
    return u"{" + value + u"}";
}

bool IsAdoConnectionString(const std::u16string& text) {
    const auto entries = ParseConnectionString(text, EConnectionSyntax::OleDb);
    return !entries.empty() && EqualsNoCase(entries.front().m_strKeyword, u"Provider");
}

std::u16string MaskConnectionPassword(const std::u16string& text) {
    const EConnectionSyntax syntax =
        IsAdoConnectionString(text) ? EConnectionSyntax::OleDb : EConnectionSyntax::Odbc;
    // The spans to mask, from the end backwards so that earlier positions stay valid. A
    // password swallowed into a keyword is masked from the keyword's first '=' on.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<CStrayText> strays;
    for (const CConnectionEntry& entry : Parse(text, syntax, &strays)) {
        if (IsPasswordKeyword(entry.m_strKeyword))
            spans.emplace_back(entry.m_nValueBegin, entry.m_nValueEnd);
        else if (HoldsPassword(entry.m_strKeyword))
            spans.emplace_back(text.find(u'=', entry.m_nKeywordBegin) + 1, entry.m_nValueEnd);
    }
    for (const CStrayText& stray : strays)
        if (HoldsPassword(stray.m_strKeyword))
            spans.emplace_back(text.find(u'=', stray.m_nBegin) + 1, stray.m_nEnd);
    std::sort(spans.begin(), spans.end());
    std::u16string masked = text;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        masked.replace(it->first, it->second - it->first, u"****");
    return masked;
}
