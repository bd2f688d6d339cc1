#include "FileTypeKey.h"

#include <QMimeDatabase>

namespace {

bool IsWildcard(QChar c) {
    return c == u'*' || c == u'?' || c == u'[' || c == u']';
}

// "*.ext" with no wildcard and no further dot in ext: matched by the last extension alone.
bool IsExtensionPattern(const QString& pattern) {
    if (pattern.size() < 3 || !pattern.startsWith(QStringLiteral("*."))) return false;
    for (qsizetype i = 2; i < pattern.size(); ++i)
        if (IsWildcard(pattern[i]) || pattern[i] == u'.') return false;
    return true;
}

// The lower-case characters a bracket class accepts ("1-9j"), or empty (any) for a negated,
// wide or odd one.
QString ClassCharacters(QStringView inside) {
    if (inside.isEmpty() || inside[0] == u'!' || inside[0] == u'^') return {};
    QString accepted;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        char16_t from = inside[i].toLower().unicode(), to = from;
        if (i + 2 < inside.size() && inside[i + 1] == u'-') {
            to = inside[i + 2].toLower().unicode();
            i += 2;
        }
        if (to < from || to - from > 64) return {};
        for (char16_t c = from; c <= to; ++c)
            accepted += QChar(c);
    }
    return accepted;
}

// What the pattern's first (or last) element accepts, lower case; empty for any character.
QString EdgeCharacters(const QString& pattern, bool last) {
    if (pattern.isEmpty()) return {};
    const QChar edge = last ? pattern.back() : pattern.front();
    if (edge == u'*' || edge == u'?') return {};
    if (last && edge == u']') {
        const qsizetype open = pattern.lastIndexOf(u'[');
        return open < 0 ? QString()
                        : ClassCharacters(QStringView(pattern).sliced(open + 1).chopped(1));
    }
    if (!last && edge == u'[') {
        const qsizetype close = pattern.indexOf(u']');
        return close < 0 ? QString() : ClassCharacters(QStringView(pattern).sliced(1, close - 1));
    }
    return edge.toLower();
}

// The longest run of literal characters in the pattern.
QString LongestLiteral(const QString& pattern) {
    QString longest;
    qsizetype start = 0;
    bool inClass = false;
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        const bool literal = i < pattern.size() && !inClass && !IsWildcard(pattern[i]);
        if (i < pattern.size() && pattern[i] == u'[') inClass = true;
        if (i < pattern.size() && pattern[i] == u']') inClass = false;
        if (literal) continue;
        if (i - start > longest.size()) longest = pattern.mid(start, i - start);
        start = i + 1;
    }
    return longest;
}

}  // namespace

CFileTypeKey::CFileTypeKey() {
    const QMimeDatabase database;
    for (const QMimeType& type : database.allMimeTypes())
        for (const QString& pattern : type.globPatterns()) {
            if (IsExtensionPattern(pattern)) continue;
            const std::size_t at = m_OtherPatterns.size();
            m_OtherPatterns.push_back(
                {EdgeCharacters(pattern, false), LongestLiteral(pattern),
                 QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption)});
            const QString last = EdgeCharacters(pattern, true);
            if (last.isEmpty()) m_AnyLast.push_back(at);
            for (const QChar c : last)
                m_ByLast[c.unicode()].push_back(at);
        }
}

bool CFileTypeKey::MayMatch(const COtherPattern& pattern, const QString& fileName,
                            QChar first) const {
    return (pattern.strFirst.isEmpty() || pattern.strFirst.contains(first)) &&
           fileName.contains(pattern.strLiteral, Qt::CaseInsensitive) &&
           pattern.match.match(fileName).hasMatch();
}

std::optional<QString> CFileTypeKey::KeyOf(const QString& fileName) const {
    // The database takes a name with a folder by its last part, and one ending in "/" as a
    // folder: those are left to it.
    if (fileName.isEmpty() || fileName.contains(u'/')) return std::nullopt;
    const QChar first = fileName.front().toLower();
    for (const std::size_t at : m_AnyLast)
        if (MayMatch(m_OtherPatterns[at], fileName, first)) return std::nullopt;
    const auto byLast = m_ByLast.find(fileName.back().toLower().unicode());
    if (byLast != m_ByLast.end())
        for (const std::size_t at : byLast->second)
            if (MayMatch(m_OtherPatterns[at], fileName, first)) return std::nullopt;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}
