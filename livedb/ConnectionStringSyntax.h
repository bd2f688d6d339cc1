#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextUtil.h"

// One "keyword=value" pair of a connection string, with where its value stands in the source
// (quotes or braces included) so that a value can be masked in place.
struct CConnectionEntry {
    std::size_t m_nKeywordBegin = 0;
    std::u16string m_strKeyword;
    std::u16string m_strValue;
    std::size_t m_nValueBegin = 0;
    std::size_t m_nValueEnd = 0;
};

// The two syntaxes: ADO's (OLE DB) strings quote a value with '"' or '\'' and double the quote
// inside; ODBC strings put a value in braces. Braces are read as the FreeTDS driver reads them:
// the value ends at the first "}" followed by ";" (or at the end of the string), so a masked
// span always covers at least what any driver takes as the value.
enum class EConnectionSyntax { OleDb, Odbc };

std::vector<CConnectionEntry> ParseConnectionString(const std::u16string& text,
                                                    EConnectionSyntax syntax);

// The value of the last entry whose keyword equals one of the names (ASCII case ignored).
std::optional<std::u16string> FindConnectionValue(const std::vector<CConnectionEntry>& entries,
                                                  std::initializer_list<std::u16string_view> names);

// A value written so that an OLE DB parser reads it back unchanged: as it is when it holds
// nothing special, else in quotes (a ';', a quote, blanks around it, or a leading '=').
std::u16string QuoteOleDbValue(const std::u16string& value);

// A value in braces for the FreeTDS driver; empty when the value holds "};", which that driver
// cannot take in any form.
std::optional<std::u16string> QuoteFreeTdsValue(const std::u16string& value);

// An ADO string is one whose first keyword is "Provider"; any other text is an ODBC string.
bool IsAdoConnectionString(const std::u16string& text);

// The string with every password value replaced by "****", for error texts; also a password
// that a doubled '=' joined to its keyword ("Password==x"), which the string's reader drops.
std::u16string MaskConnectionPassword(const std::u16string& text);
