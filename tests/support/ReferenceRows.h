#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RecordFile.h"
#include "SqlColumn.h"

// The rows an independent reader extracted from a real data file (fixtures/expected), and the
// rendering of our own stored values in that reader's text form, so the two compare as values.
struct ReferenceColumn {
    std::string strName;
    std::string strType;  // "int", "nvarchar", "decimal", ...
};

struct ReferenceTable {
    std::vector<ReferenceColumn> columns;
    std::vector<std::vector<std::string>> rows;  // fields as the file holds them (escaped)
};

// The reference rows of one table of a fixture file, when the reference has that table.
std::optional<ReferenceTable> LoadReferenceTable(const std::string& fixture,
                                                 const std::u16string& tableName);

// The reference's text for one of our record-file items of that column (NULL is "\N").
std::string RenderReferenceValue(const CSqlColumn& column, const RecordItem& item);
// The reference's type name of a column ("int", "nvarchar", ...).
std::string ReferenceTypeName(const CSqlColumn& column);

// The first difference between the reference rows and our record file's rows, compared as
// multisets over the reference's columns; an empty text when they hold the same rows.
std::string CompareWithReference(const ReferenceTable& reference,
                                 const std::vector<const CSqlColumn*>& columns,
                                 const std::u16string& recordFile);
