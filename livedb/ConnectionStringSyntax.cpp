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
// no '=' follows (a stray fragment, skipped up to the next ';').
bool ReadKeyword(const std::u16string& text, std::size_t& pos, EConnectionSyntax syntax,
                 std::u16string& keyword) {
    std::u16string raw;
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (c == u';') return false;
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

}  // namespace

std::vector<CConnectionEntry> ParseConnectionString(const std::u16string& text,
                                                    EConnectionSyntax syntax) {
    std::vector<CConnectionEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == u';' || IsSpace(text[pos])) {
            ++pos;
            continue;
        }
        CConnectionEntry entry;
        if (!ReadKeyword(text, pos, syntax, entry.m_strKeyword)) {
            while (pos < text.size() && text[pos] != u';')
                ++pos;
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
    const bool plain = value.find(u';') == std::u16string::npos && !hasDouble && !hasSingle &&
                       (value.empty() || (!IsSpace(value.front()) && !IsSpace(value.back())));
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
    std::u16string masked = text;
    const auto entries = ParseConnectionString(text, syntax);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (EqualsNoCase(it->m_strKeyword, u"Password") || EqualsNoCase(it->m_strKeyword, u"PWD"))
            masked.replace(it->m_nValueBegin, it->m_nValueEnd - it->m_nValueBegin, u"****");
    return masked;
}
