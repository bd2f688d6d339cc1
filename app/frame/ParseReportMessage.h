#pragma once

#include <QString>

#include "ParseReport.h"

// What the user is told after a parse that did not read a data file whole: the file's reason
// and the tables that could not be read whole with theirs.
QString ParseReportMessage(const QString& dataFile, const CParseReport& report);
