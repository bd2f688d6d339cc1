#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

// Finding a file's MIME type by its name tries every glob pattern of the MIME database, which
// costs microseconds a name: too slow for a million documents. Most names can only be matched
// by patterns of the form "*.ext": their type follows from their last extension alone, so one
// look-up serves every name with that extension. This tells, from the database's patterns,
// which names those are.
class CFileTypeKey {
public:
    // Takes the patterns of every MIME type in the database.
    CFileTypeKey();

    // The key a name's type follows from (its last extension with the dot, empty for a name
    // without one), or none when some other pattern (a whole name, a prefix, a double
    // extension, a wildcard) may match it and only the database can tell.
    std::optional<QString> KeyOf(const QString& fileName) const;

private:
    // A pattern other than "*.ext", matched in any case: a superset of what the database
    // matches. What its first element accepts (lower case; empty: any character) and its
    // longest literal part turn most names away before the whole pattern is tried.
    struct COtherPattern {
        QString strFirst;
        QString strLiteral;
        QRegularExpression match;
    };
    bool MayMatch(const COtherPattern& pattern, const QString& fileName, QChar first) const;

    std::vector<COtherPattern> m_OtherPatterns;
    // The patterns by a last character they accept (lower case), and those that end in a
    // wildcard or an open class: a name is tried only against those its last character allows.
    std::unordered_map<char16_t, std::vector<std::size_t>> m_ByLast;
    std::vector<std::size_t> m_AnyLast;
};
