#include "CatalogRowReader.h"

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
        if (container.PollStop()) return false;
    }
    return true;
}
