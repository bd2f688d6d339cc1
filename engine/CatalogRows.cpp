#include "CatalogRows.h"

#include <filesystem>
#include <system_error>

#include "TextUtil.h"

namespace {
// A system table's large values (statistics blobs) are read, if at all, while their row is
// applied, and nothing else refers to them: their value files go with the row.
void RemoveValueFiles(const std::vector<RecordItem>& row) {
    for (const RecordItem& item : row) {
        if (!item.IsValueFile()) continue;
        std::error_code error;
        std::filesystem::remove(PathFromText(item.ValueFilePath()), error);
    }
}
}  // namespace

bool ReadCatalogRows(const CSqlDataContainer& container, const std::u16string& recordFile,
                     std::size_t columnCount,
                     const std::function<void(const std::vector<RecordItem>&)>& apply) {
    if (recordFile.empty()) return false;
    CRecordFileReader reader;
    if (!reader.Open(recordFile)) return false;
    if (container.PollStop()) return false;
    std::vector<RecordItem> row;
    while (reader.ReadRow(columnCount, row)) {
        apply(row);
        RemoveValueFiles(row);
        if (container.PollStop()) return false;
    }
    return true;
}
