#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// The pages that hold a table's rows, in the order they are to be read. A page is listed once:
// appending a page already listed does nothing. Consecutive pages are kept as runs and
// membership as a bitmap, so a table of millions of pages costs a few bytes per extent.
class CPageList {
public:
    // Appends the page unless it is already listed; true when it was appended.
    bool Append(std::uint32_t page);
    bool Contains(std::uint32_t page) const;
    std::size_t GetSize() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    void Clear();
    // Every listed page, in order.
    std::vector<std::uint32_t> ToVector() const;

    struct Run {
        std::uint32_t nFirst;
        std::uint32_t nCount;
    };
    const std::vector<Run>& GetRuns() const { return m_Runs; }

    // Iterates the pages in list order.
    class Iterator {
    public:
        Iterator(const std::vector<Run>* runs, std::size_t run, std::uint32_t offset)
            : m_pRuns(runs), m_nRun(run), m_nOffset(offset) {}
        std::uint32_t operator*() const { return (*m_pRuns)[m_nRun].nFirst + m_nOffset; }
        Iterator& operator++() {
            if (++m_nOffset == (*m_pRuns)[m_nRun].nCount) {
                ++m_nRun;
                m_nOffset = 0;
            }
            return *this;
        }
        bool operator!=(const Iterator& other) const {
            return m_nRun != other.m_nRun || m_nOffset != other.m_nOffset;
        }

    private:
        const std::vector<Run>* m_pRuns;
        std::size_t m_nRun;
        std::uint32_t m_nOffset;
    };
    Iterator begin() const { return Iterator(&m_Runs, 0, 0); }
    Iterator end() const { return Iterator(&m_Runs, m_Runs.size(), 0); }

private:
    // Pages below this number are remembered in the bitmap (32 MiB at most, for a 2 TiB
    // file); any higher number, which only a damaged pointer gives, in a hash set.
    static constexpr std::uint32_t kBitmapLimit = 1u << 28;

    std::vector<Run> m_Runs;
    std::size_t m_nSize = 0;
    std::vector<std::uint64_t> m_Bitmap;
    std::unordered_set<std::uint32_t> m_HighPages;
};
