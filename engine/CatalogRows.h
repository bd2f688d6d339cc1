#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "RecordFile.h"
#include "SqlDataContainer.h"

// The row loop of every catalog decoder: opens a system table's record file and hands each
// row of columnCount items to apply, polling the container's stop before the first row and
// after each one. True when the rows were read to their end; false when the file cannot be
// opened or a stop was seen. A row cut short by the end of the file ends the rows. The value
// files that a row names are removed once the row has been applied.
bool ReadCatalogRows(const CSqlDataContainer& container, const std::u16string& recordFile,
                     std::size_t columnCount,
                     const std::function<void(const std::vector<RecordItem>&)>& apply);
