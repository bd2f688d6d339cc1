#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "DataFile.h"

// Builds synthetic data-file pages for tests: header fields, records with a slot array,
// IAM records and torn bits.
class PageBuilder {
public:
    // A page that names itself as pageId, with the given header word.
    PageBuilder(std::uint32_t pageId, std::uint16_t headerWord);

    PageBuilder& ObjectId(std::uint32_t id);
    PageBuilder& IndexId(std::uint16_t id);
    PageBuilder& Prev(std::uint32_t page);
    PageBuilder& Next(std::uint32_t page);
    PageBuilder& Flags(std::uint16_t flags);
    PageBuilder& TornBits(std::uint32_t word);
    // The ghost records the header counts.
    PageBuilder& GhostCount(std::uint16_t count);
    // Overrides the page id the header names (a stray page copied from elsewhere).
    PageBuilder& PageId(std::uint32_t id);
    // Appends a record after the previous one and a slot entry for it; returns its offset.
    std::uint16_t AddRecord(const std::vector<std::uint8_t>& record);
    // Sets slot i's entry directly (for bad offsets).
    PageBuilder& Slot(std::size_t slot, std::uint16_t offset);
    PageBuilder& Byte(std::size_t offset, std::uint8_t value);

    // IAM page records: slot 0 with the interval start, the page's place in its chain and the
    // single pages, slot 1 with the bitmap.
    PageBuilder& IamSinglePages(const std::vector<std::uint32_t>& pages,
                                std::uint32_t startPage = 0, std::uint32_t sequence = 0);
    PageBuilder& IamBitmap(const std::vector<std::uint8_t>& bitmap);

    const PageBuffer& Bytes() const { return m_Page; }

private:
    void SetSlotCount();

    PageBuffer m_Page{};
    std::uint16_t m_nFreeOffset = 96;
    std::size_t m_nSlots = 0;
};

// A data file of synthetic pages: pages not given are zero (page id 0 for every one of them).
class DataFileBuilder {
public:
    DataFileBuilder& Put(std::uint32_t page, const PageBuilder& builder);
    DataFileBuilder& PageCount(std::uint32_t count);
    // Writes the file; truncateBytes cuts that many bytes off its end.
    void Write(const std::filesystem::path& path, std::size_t truncateBytes = 0) const;

private:
    std::map<std::uint32_t, PageBuffer> m_Pages;
    std::uint32_t m_nPageCount = 0;
};

void PutU16(std::uint8_t* at, std::uint16_t value);
void PutU32(std::uint8_t* at, std::uint32_t value);
