#include "CatalogColumnDamage.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "FileBytes.h"

namespace {

// The catalog record that describes a column of a table: its page and record offset.
struct ColumnRecord {
    std::uint32_t page;
    std::size_t slot;
    std::size_t offset;
};

std::optional<ColumnRecord> FindColumnRecord(const std::vector<std::uint8_t>& file,
                                             std::uint32_t catalogTable, std::int32_t tableId,
                                             const std::u16string& column) {
    const auto* name = reinterpret_cast<const std::uint8_t*>(column.data());
    for (std::uint32_t p = 0; p < file.size() / page::kSize; ++p) {
        const PageHeader header = PageHeaderOf(file, p);
        if (header.nWord != page::kDataPage || header.nObjectId != catalogTable) continue;
        const std::uint8_t* at = file.data() + page::PageOffset(p);
        for (std::size_t s = 0; s < header.nSlotCount; ++s) {
            const std::uint8_t* entry = at + page::SlotEntryOffset(s);
            const std::size_t r = entry[0] | entry[1] << 8;
            if (r < page::kHeaderSize || r + 120 > page::kSize) continue;
            std::int32_t id = 0;
            std::memcpy(&id, at + r + 4, 4);
            const std::uint8_t* end = at + r + 120;
            if (id == tableId && std::search(at + r, end, name, name + 2 * column.size()) != end)
                return ColumnRecord{p, s, r};
        }
    }
    return std::nullopt;
}

}  // namespace

bool BreakColumnRecordSlot(std::vector<std::uint8_t>& file, std::uint32_t catalogTable,
                           std::int32_t tableId, const std::u16string& column) {
    const std::optional<ColumnRecord> record =
        FindColumnRecord(file, catalogTable, tableId, column);
    // Slot 0's entry ends in the page's last byte, which torn-page detection keeps two bits of:
    // a change there would be named as a torn page, not as the record.
    if (!record || record->slot == 0) return false;
    std::uint8_t* entry =
        file.data() + page::PageOffset(record->page) + page::SlotEntryOffset(record->slot);
    entry[0] = 0x10;
    entry[1] = 0;
    return true;
}

bool CutColumnNameShort(std::vector<std::uint8_t>& file, std::uint32_t catalogTable,
                        std::int32_t tableId, const std::u16string& column) {
    const std::optional<ColumnRecord> record =
        FindColumnRecord(file, catalogTable, tableId, column);
    if (!record) return false;
    std::uint8_t* r = file.data() + page::PageOffset(record->page) + record->offset;
    auto word = [](const std::uint8_t* at) { return static_cast<std::size_t>(at[0] | at[1] << 8); };
    // The name is the record's first variable column: its end offset follows the column
    // count, the null bitmap and the variable-column count.
    const std::size_t fixedEnd = word(r + 2);
    const std::size_t firstEnd = fixedEnd + 2 + (word(r + fixedEnd) + 7) / 8 + 2;
    // A byte at a sector's end holds torn-page bits.
    if ((record->offset + firstEnd) % 512 == 511 || r[firstEnd] == 0) return false;
    --r[firstEnd];
    ResealPage(file, record->page);
    return true;
}
