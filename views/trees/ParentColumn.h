#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "DataViewer.h"
#include "TextBlock.h"

// A parent column kept as the rows that hold each of its distinct texts, in row order: such a
// column names a few lists, folders or sites over up to millions of rows, and so holds each
// text once. The rows of a text are chained through the rows themselves (two numbers a row), so
// that a folder per document costs no list of its own.
class CParentColumn {
public:
    static constexpr std::uint32_t kNoRow = UINT32_MAX;

    // The rows of one text, in row order.
    class CRows {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::size_t;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = std::size_t;

            iterator() = default;
            iterator(const std::vector<std::uint32_t>* next, std::uint32_t row)
                : m_pNext(next), m_nRow(row) {}
            std::size_t operator*() const { return m_nRow; }
            iterator& operator++() {
                m_nRow = (*m_pNext)[m_nRow];
                return *this;
            }
            iterator operator++(int) {
                const iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const iterator& other) const { return m_nRow == other.m_nRow; }

        private:
            const std::vector<std::uint32_t>* m_pNext = nullptr;
            std::uint32_t m_nRow = kNoRow;
        };

        CRows(const std::vector<std::uint32_t>* next, std::uint32_t first, std::size_t count)
            : m_pNext(next), m_nFirst(first), m_nCount(count) {}
        iterator begin() const { return {m_pNext, m_nFirst}; }
        iterator end() const { return {m_pNext, kNoRow}; }
        bool empty() const { return m_nCount == 0; }
        std::size_t size() const { return m_nCount; }

    private:
        const std::vector<std::uint32_t>* m_pNext;
        std::uint32_t m_nFirst;
        std::size_t m_nCount;
    };

    CParentColumn() = default;
    explicit CParentColumn(const StringArray& texts);
    CParentColumn(const CParentColumn&) = delete;
    CParentColumn& operator=(const CParentColumn&) = delete;

    // Appends the next row's text.
    void Add(std::u16string_view text);
    // Forgets the rows marked, as if they had never been added.
    void Drop(const std::vector<bool>& dropped);
    CRows RowsOf(std::u16string_view text) const;
    bool Names(std::u16string_view text) const { return !RowsOf(text).empty(); }
    void Clear();

private:
    // A distinct text and its chain of rows.
    struct CText {
        CTextBlock::CPlace text;
        std::uint32_t first = kNoRow;
        std::uint32_t last = kNoRow;
        std::uint32_t count = 0;
    };

    // The number of the text, or none (-1).
    std::ptrdiff_t Find(std::u16string_view text, std::uint32_t hash) const;
    void AddSlot(std::uint32_t textNumber, std::uint32_t hash);
    // Moves the texts of the table into a new one of that many slots.
    void MakeSlots(std::size_t slots);
    void Chain(std::uint32_t row);

    CTextBlock m_Block;
    std::vector<CText> m_Texts;
    // Open addressing over a power of two, at most half full: the text's hash in the high half,
    // its number + 1 in the low half, 0 for free. Keys such as numbered ids share long
    // beginnings, so texts are compared only when their hashes are equal.
    std::vector<std::uint64_t> m_Slots;
    std::size_t m_nSlotted = 0;  // texts in the table: a text that lost every row is not
    std::vector<std::uint32_t> m_TextOfRow;
    std::vector<std::uint32_t> m_NextRow;  // the next row of the same text, or kNoRow
};
