#include "RecordBuilder.h"

#include "PageBuilder.h"

RecordBuilder& RecordBuilder::Fixed(const std::vector<std::uint8_t>& bytes) {
    m_Fixed.insert(m_Fixed.end(), bytes.begin(), bytes.end());
    return *this;
}

RecordBuilder& RecordBuilder::Null(int position) {
    m_Nulls.push_back(position);
    return *this;
}

RecordBuilder& RecordBuilder::Variable(const std::vector<std::uint8_t>& bytes, bool complex) {
    m_Variable.emplace_back(bytes, complex);
    return *this;
}

std::vector<std::uint8_t> RecordBuilder::Build() const {
    std::vector<std::uint8_t> record(4);
    PutU16(&record[0], m_nStatus);
    record.insert(record.end(), m_Fixed.begin(), m_Fixed.end());
    PutU16(&record[2], static_cast<std::uint16_t>(record.size()));
    record.push_back(static_cast<std::uint8_t>(m_nColumns));
    record.push_back(static_cast<std::uint8_t>(m_nColumns >> 8));
    const std::size_t bitmap = record.size();
    record.resize(record.size() + (m_nColumns + 7) / 8);
    for (int position : m_Nulls)
        record[bitmap + (position - 1) / 8] |= static_cast<std::uint8_t>(1 << ((position - 1) % 8));
    if (m_nStatus & 0x0020) {
        const std::size_t countAt = record.size();
        record.resize(record.size() + 2 + 2 * m_Variable.size());
        PutU16(&record[countAt], static_cast<std::uint16_t>(m_Variable.size()));
        for (std::size_t k = 0; k < m_Variable.size(); ++k) {
            record.insert(record.end(), m_Variable[k].first.begin(), m_Variable[k].first.end());
            std::uint16_t end = static_cast<std::uint16_t>(record.size());
            if (m_Variable[k].second) end |= 0x8000;
            PutU16(&record[countAt + 2 + 2 * k], end);
        }
    }
    return record;
}

namespace {
std::vector<std::uint8_t> LobHeader(std::uint16_t type, std::size_t size) {
    std::vector<std::uint8_t> record(size);
    PutU16(&record[0], 0x0008);
    PutU16(&record[12], type);
    return record;
}
}  // namespace

std::vector<std::uint8_t> LobSmallRoot(const std::vector<std::uint8_t>& data) {
    auto record = LobHeader(0, 20);
    PutU16(&record[14], static_cast<std::uint16_t>(data.size()));
    record.insert(record.end(), data.begin(), data.end());
    PutU16(&record[2], static_cast<std::uint16_t>(record.size()));
    return record;
}

std::vector<std::uint8_t> LobData(const std::vector<std::uint8_t>& data) {
    auto record = LobHeader(3, 14);
    record.insert(record.end(), data.begin(), data.end());
    PutU16(&record[2], static_cast<std::uint16_t>(record.size()));
    return record;
}

std::vector<std::uint8_t> LobInternal(const std::vector<LobChild>& children) {
    auto record = LobHeader(2, 20 + 16 * children.size());
    PutU16(&record[16], static_cast<std::uint16_t>(children.size()));
    std::uint32_t end = 0;
    for (std::size_t j = 0; j < children.size(); ++j) {
        end += children[j].length;
        PutU32(&record[20 + 16 * j], end);
        PutU32(&record[20 + 16 * j + 8], children[j].page);
        PutU16(&record[20 + 16 * j + 12], 1);
        PutU16(&record[20 + 16 * j + 14], children[j].slot);
    }
    PutU16(&record[2], static_cast<std::uint16_t>(record.size()));
    return record;
}

std::vector<std::uint8_t> LobLargeRoot(const std::vector<LobChild>& children, std::uint16_t type) {
    auto record = LobHeader(type, 24 + 12 * children.size());
    PutU16(&record[16], static_cast<std::uint16_t>(children.size()));
    std::uint32_t end = 0;
    for (std::size_t j = 0; j < children.size(); ++j) {
        end += children[j].length;
        PutU32(&record[24 + 12 * j], end);
        PutU32(&record[24 + 12 * j + 4], children[j].page);
        PutU16(&record[24 + 12 * j + 8], 1);
        PutU16(&record[24 + 12 * j + 10], children[j].slot);
    }
    PutU16(&record[2], static_cast<std::uint16_t>(record.size()));
    return record;
}

std::vector<std::uint8_t> TextPointer(std::uint32_t page, std::uint16_t slot) {
    std::vector<std::uint8_t> pointer(16);
    PutU32(&pointer[8], page);
    PutU16(&pointer[12], 1);
    PutU16(&pointer[14], slot);
    return pointer;
}

std::vector<std::uint8_t> InRowRoot(const std::vector<LobChild>& children) {
    std::vector<std::uint8_t> root(12 + 12 * children.size());
    root[0] = 4;
    for (std::size_t i = 0; i < children.size(); ++i) {
        PutU32(&root[12 * (i + 1) + 4], children[i].page);
        PutU16(&root[12 * (i + 1) + 8], 1);
        PutU16(&root[12 * (i + 1) + 10], children[i].slot);
    }
    return root;
}
