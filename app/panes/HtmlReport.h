#pragma once

#include <QByteArray>
#include <QString>

class QAbstractItemModel;

// The "Document List" grid saved as an HTML report: the grid's HTML table and the file it goes
// into. No widget is involved, so that the report can be checked byte for byte.

// The HTML table of every column title and every row of the grid, in the grid's current row
// order, as the report holds it: "<TABLE BORDER=1>" with a header row and a row per grid row,
// every line ending with CR LF. A cell shows its display text, "&nbsp;" when empty, with "<" and
// ">" escaped (titles are written as they are). The text is 8-bit: characters U+0001 to U+00FF
// are one byte each; characters above U+00FF are numeric character references, so that every
// name stays readable whatever the browser's encoding.
QByteArray HtmlTableText(const QAbstractItemModel& grid);

// Writes the text into a new file in the folder, named "SharePointHtmlReport.html" or else the
// first of "SharePointHtmlReport(0).html", "SharePointHtmlReport(1).html", ... that no file or
// folder bears yet. The file is created exclusively, so an existing file is never replaced.
// Returns the path written, or empty text when no file could be created and written whole.
QString WriteHtmlReport(const QString& folder, const QByteArray& text);
