#pragma once

#include <string>

#include "RecordFile.h"
#include "SqlDataContainer.h"

// How the data-file views read a table's record file and show its values.

// Opens a table's record file, its values counted by the table's columns; false when the table
// has none (no records) or it cannot be opened.
bool OpenTableRecords(CRecordFileReader& rows, const CSqlTable& table);
// The same, asking the container's stop poll before every value: the views act on its answer
// directly, without the engine's stop flag.
bool OpenTableRecords(CRecordFileReader& rows, const CSqlTable& table,
                      const CSqlDataContainer& container);

// The text of a stored value: "NULL" when it has no bytes, else rendered by the column's type;
// a bit column's byte is first masked to the column's bit.
std::u16string ColumnValueText(const RecordValue& value, const CSqlColumn& column);

// The document rule on a stored "DocFlags" value: the number an integer column holds (0 for
// NULL); a column of another type is read by its text.
bool IsDocumentFlagsValue(const RecordValue& value, const CSqlColumn& column);

// A list cell holds one line: CR LF pairs, then TABs, become one blank each.
std::u16string OneLine(std::u16string text);
