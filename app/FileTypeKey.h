#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>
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
    // matches. The characters its first and last elements accept (empty: any) turn most names
    // away before the whole pattern is tried.
    struct COtherPattern {
        QString strFirst;
        QString strLast;
        QRegularExpression match;
    };
    std::vector<COtherPattern> m_OtherPatterns;
};
