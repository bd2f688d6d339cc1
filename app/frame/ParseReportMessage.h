#pragma once

#include <QString>

#include <vector>

#include "LiveDataViewer.h"
#include "ParseReport.h"

// What the user is told after a parse that did not read a data file whole: the file's reason
// and the tables that could not be read whole with theirs.
// The catalog's row counts that differ where they may be stale, as a message of their own.
QString StaleCountsMessage(const CParseReport& report);

QString ParseReportMessage(const QString& dataFile, const CParseReport& report);

// What the user is told after a live read that did not read every table whole: each such table
// with the server's words.
QString TablesNotReadWholeMessage(const std::vector<CTableFailure>& tables);
