#include "FileHeaderPage.h"

#include "ByteReader.h"
#include "DataFile.h"
#include "DataRecord.h"
#include "PageVerification.h"

std::optional<std::uint32_t> ReadFileHeaderSize(const std::u16string& path) {
    CDataFile file;
    PageBuffer buffer;
    PageHeader header;
    if (!file.Open(path) || !file.ReadPage(file_header_page::kPage, buffer, header) ||
        header.nWord != file_header_page::kHeaderWord || header.nSlotCount == 0)
        return std::nullopt;
    // The slot array lies in the last sector, which torn-page detection changes.
    RepairTornPage(buffer);
    const ByteReader reader(buffer);
    const std::size_t r = reader.U16Or(page::SlotEntryOffset(0));
    if (!page::IsRecordOffset(static_cast<std::uint32_t>(r))) return std::nullopt;
    const std::uint16_t status = reader.U16Or(r + data_record::kStatus);
    if ((status & data_record::kHasVariableColumns) == 0) return std::nullopt;
    // Fixed part, column count, null bitmap, variable-column count, their end offsets.
    const std::size_t columnCount = r + reader.U16Or(r + data_record::kFixedPartEnd);
    std::uint16_t columns = 0, variable = 0;
    if (!reader.U16(columnCount, columns)) return std::nullopt;
    const std::size_t variableCount = columnCount + 2 + (std::size_t{columns} + 7) / 8;
    if (!reader.U16(variableCount, variable) || variable <= file_header_page::kSizeColumn)
        return std::nullopt;
    const std::size_t ends = variableCount + 2;
    const std::size_t start = r + (reader.U16Or(ends + 2 * (file_header_page::kSizeColumn - 1)) &
                                   data_record::kEndOffsetMask);
    const std::size_t end =
        r + (reader.U16Or(ends + 2 * file_header_page::kSizeColumn) & data_record::kEndOffsetMask);
    std::uint32_t size = 0;
    if (end != start + 4 || !reader.U32(start, size)) return std::nullopt;
    return size;
}
