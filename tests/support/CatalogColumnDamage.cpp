#include "CatalogColumnDamage.h"

#include <algorithm>
#include <cstring>

#include "FileBytes.h"

bool BreakColumnRecordSlot(std::vector<std::uint8_t>& file, std::uint32_t catalogTable,
                           std::int32_t tableId, const std::u16string& column) {
    const auto* name = reinterpret_cast<const std::uint8_t*>(column.data());
    for (std::uint32_t p = 0; p < file.size() / page::kSize; ++p) {
        const PageHeader header = PageHeaderOf(file, p);
        if (header.nWord != page::kDataPage || header.nObjectId != catalogTable) continue;
        std::uint8_t* at = file.data() + page::PageOffset(p);
        for (std::size_t s = 0; s < header.nSlotCount; ++s) {
            std::uint8_t* entry = at + page::SlotEntryOffset(s);
            const std::size_t r = entry[0] | entry[1] << 8;
            if (r < page::kHeaderSize || r + 120 > page::kSize) continue;
            std::int32_t id = 0;
            std::memcpy(&id, at + r + 4, 4);
            const std::uint8_t* end = at + r + 120;
            if (id != tableId || std::search(static_cast<const std::uint8_t*>(at + r), end, name,
                                             name + 2 * column.size()) == end)
                continue;
            // Slot 0's entry ends in the page's last byte, which torn-page detection keeps two
            // bits of: a change there would be named as a torn page, not as the record.
            if (s == 0) return false;
            entry[0] = 0x10;
            entry[1] = 0;
            return true;
        }
    }
    return false;
}
