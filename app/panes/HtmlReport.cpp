/*
 * Turns a table model into the report's HTML bytes and writes them into a new file. HtmlTableText
 * reads the header titles and then each cell's display data; cell text passes through
 * AppendCellText, which escapes angle brackets before AppendReportText narrows the text to bytes.
 * WriteHtmlReport then tries numbered names until an exclusive create succeeds.
 */
#include "HtmlReport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace {

const char* const kLineEnd = "\r\n";

// Appends the text as the report's 8-bit characters: U+0001 to U+00FF as one byte, anything
// above as a decimal character reference. A zero character ends nothing and is left out; a
// surrogate without its partner stands for the replacement character.
void AppendReportText(QByteArray& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == 0) continue;
        if (unit <= 0xFF) {
            out.append(static_cast<char>(unit));
            continue;
        }
        char32_t codePoint = unit;
        if (QChar::isSurrogate(unit)) {
            const bool paired = QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                                QChar::isLowSurrogate(text[i + 1].unicode());
            // Example: U+D83D followed by U+DE00 becomes U+1F600 and is written as "&#128512;";
            // the index steps over the low half so it is not read again.
            codePoint = paired ? QChar::surrogateToUcs4(unit, text[++i].unicode()) : 0xFFFD;
        }
        out.append("&#").append(QByteArray::number(static_cast<quint32>(codePoint))).append(';');
    }
}

void AppendCellText(QByteArray& out, const QString& value) {
    if (value.isEmpty()) {
        out.append("&nbsp;");
        return;
    }
    QString escaped = value;
    // Only '<' and '>' are replaced, and the entity text they become is plain ASCII, which passes
    // through AppendReportText as it is.
    escaped.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    AppendReportText(out, escaped);
}

QString ReportFileName(int number) {
    // Number -1 gives the plain name and 0 upward the numbered ones, which matches the loop in
    // WriteHtmlReport starting at -1.
    if (number < 0) return QStringLiteral("SharePointHtmlReport.html");
    return QStringLiteral("SharePointHtmlReport(%1).html").arg(number);
}

bool IsTaken(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a dangling symbolic link reports false; isSymLink counts
    // such a link as taken too.
    return info.exists() || info.isSymLink();
}

}  // namespace

QByteArray HtmlTableText(const QAbstractItemModel& grid) {
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    QByteArray out;
    out.append("<TABLE BORDER=1>").append(kLineEnd);
    out.append(" <TR>").append(kLineEnd);
    for (int column = 0; column < columns; ++column) {
        out.append("  <TH>");
        AppendReportText(out, grid.headerData(column, Qt::Horizontal).toString());
        out.append("</TH>").append(kLineEnd);
    }
    out.append("</TR>").append(kLineEnd);
    for (int row = 0; row < rows; ++row) {
        out.append(" <TR>").append(kLineEnd);
        for (int column = 0; column < columns; ++column) {
            out.append("  <TD>");
            AppendCellText(out, grid.data(grid.index(row, column)).toString());
            out.append("</TD>").append(kLineEnd);
        }
        out.append(" </TR>").append(kLineEnd);
    }
    out.append("</TABLE>").append(kLineEnd);
    return out;
}

QString WriteHtmlReport(const QString& folder, const QByteArray& text) {
    const QDir dir(folder);
    for (int number = -1; number < std::numeric_limits<int>::max(); ++number) {
        const QString path = dir.filePath(ReportFileName(number));
        if (IsTaken(path)) continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Another program may have taken the name since it was found free.
            if (IsTaken(path)) continue;
            return {};
        }
        // A short write and a failed flush both count as failure, and the error checked after
        // close also catches a failure of the close itself.
        const bool written = file.write(text) == text.size() && file.flush();
        file.close();
        if (written && file.error() == QFileDevice::NoError) return path;
        // A report cut short would mislead whoever opens it.
        file.remove();
        return {};
    }
    return {};
}
