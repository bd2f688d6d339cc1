#pragma once

#include <cstdint>
#include <memory>

#include "DataFileWriter.h"
#include "PageImage.h"

namespace mdfw {

// Writes large values to the LOB pages of one allocation unit, as SQL Server lays them out:
// data records of at most 8040 bytes, internal nodes of up to 501 children, and a root that is
// a LOB record (text, ntext, image) or the bytes in the row ((max) types).
class CLobStore {
public:
    CLobStore(CDataFileWriter& file, AllocationUnit& unit, std::uint32_t& nextBlobId);
    ~CLobStore();

    // The 16-byte text pointer of a text, ntext or image value.
    Bytes WriteTextValue(const Bytes& value);
    // The in-row root of a (max) value kept off the row.
    Bytes WriteMaxValue(const Bytes& value);
    // Writes the pages still being filled.
    void Flush();

private:
    struct Link {
        std::uint64_t nEnd;  // the value's byte count up to and including this child
        std::uint32_t nPage;
        std::uint16_t nSlot;
    };
    Link PutRecord(const Bytes& record, bool tree);
    // Writes the data records, and internal nodes over them when more than maxLinks are needed.
    std::vector<Link> WriteChildren(const Bytes& value, std::uint32_t blobId, std::size_t maxLinks,
                                    std::uint8_t& level);

    CDataFileWriter& m_File;
    AllocationUnit& m_Unit;
    std::uint32_t& m_nNextBlobId;
    std::unique_ptr<CPageImage> m_pMix;
    std::unique_ptr<CPageImage> m_pTree;
};

}  // namespace mdfw
