#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DataFile.h"
#include "SqlDataContainer.h"

// Reads a table's IAM chain into its page list. A short-lived object built for one run.
class CSqlIAMPageParser {
public:
    CSqlIAMPageParser() = default;
    virtual ~CSqlIAMPageParser() = default;

    // Appends the pages that the IAM chain starting at the table's first IAM page maps: per IAM
    // page, its single pages, then the pages of its extents. Only IAM pages are followed, and a
    // page already met ends the chain.
    // It ends at the engine's stop flag, which the caller's stop poll keeps.
    bool ParseIAMChain(CSqlTable& table, const std::u16string& path);
    // Why the last chain was not followed to its end, or which of its IAM pages are damaged
    // (table_damage flags); kNone when it was followed whole over sound pages.
    unsigned GetDamage() const { return m_nDamage; }
    // The IAM pages named, with what was found on them.
    const std::vector<std::u16string>& GetDamageDetails() const { return m_DamageDetails; }
    // Appends the pages of the extents marked in the bitmap at slot-1 record offset + 4, for
    // an IAM page whose interval starts at startPage.
    bool ParseExtentBitmap(CSqlTable& table, const PageBuffer& iamPage, std::size_t slot1Offset,
                           std::size_t byteCount, std::uint32_t startPage);

private:
    unsigned m_nDamage = 0;
    std::vector<std::u16string> m_DamageDetails;
};
