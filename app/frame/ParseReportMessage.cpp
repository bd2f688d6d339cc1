#include "ParseReportMessage.h"

#include <QStringList>

namespace {
// Tables named one by one; a file with more says how many more.
constexpr int kTablesNamed = 20;

// The tables' lines: at most kTablesNamed of them, then how many more.
template <typename Table>
void AddTableLines(QStringList& lines, const std::vector<Table>& tables) {
    const int named = std::min(static_cast<int>(tables.size()), kTablesNamed);
    for (int i = 0; i < named; ++i)
        lines << QStringLiteral("%1: %2.").arg(QString::fromStdU16String(tables[i].strTable),
                                               QString::fromStdU16String(tables[i].strReason));
    if (static_cast<int>(tables.size()) > named)
        lines << QStringLiteral("and %1 more.").arg(static_cast<int>(tables.size()) - named);
    lines << QStringLiteral("The window shows what could be read.");
}

}  // namespace

QString StaleCountsMessage(const CParseReport& report) {
    return QString::fromStdU16String(report.StaleCountsText()) + QStringLiteral(".");
}

QString ParseReportMessage(const QString& dataFile, const CParseReport& report) {
    QStringList lines;
    // A full working folder is said first, and as no damage in the file: it explains the rows
    // that are missing for it.
    if (const auto& full = report.GetWorkFolderFull())
        lines << QStringLiteral(
                     "The working folder \"%1\" is full (%2): what was read from \"%3\" could "
                     "not all be written to it. That is no damage in the data file: free some "
                     "space there, or choose another working folder, and open the file again.")
                     .arg(QString::fromStdU16String(full->strFolder),
                          QString::fromStdU16String(full->strReason), dataFile);
    const QString reason = QString::fromStdU16String(report.GetFileReason());
    const auto& tables = report.GetTables();
    // The tables' own lines say it when they are the file's only reason.
    if (!reason.isEmpty() &&
        (tables.empty() || reason != QString::fromStdU16String(parse_reason::kTablesIncomplete)))
        lines
            << QStringLiteral("The data file \"%1\" could not be read: %2.").arg(dataFile, reason);
    if (!tables.empty()) {
        lines << QStringLiteral("These tables of \"%1\" could not be read whole:").arg(dataFile);
        AddTableLines(lines, tables);
    }
    if (lines.isEmpty())
        lines << QStringLiteral("The data file \"%1\" could not be read whole.").arg(dataFile);
    // Counts that may be stale are no damage: apart, after what is.
    if (!report.GetStaleCounts().empty()) lines << QString() << StaleCountsMessage(report);
    return lines.join('\n');
}

QString TablesNotReadWholeMessage(const std::vector<CTableFailure>& tables) {
    QStringList lines{QStringLiteral("These tables could not be read whole:")};
    AddTableLines(lines, tables);
    return lines.join('\n');
}
