#include "RecordValueText.h"

#include "DataViewer.h"
#include "RecordFile.h"
#include "SqlTypes.h"
#include "TreePaths.h"

bool PollViewStop(const CSqlDataContainer& container) {
    return container.m_pStopCallback && container.m_pStopCallback(0, container.m_pStopContext);
}

bool ReadItemWord(CFileSwift& file, std::uint16_t& word) {
    std::uint8_t length[2];
    if (file.Read(length, 2) != 2) return false;
    word = static_cast<std::uint16_t>(length[0] | length[1] << 8);
    return true;
}

bool ReadItemBytes(CFileSwift& file, std::uint16_t word, std::vector<std::uint8_t>& bytes) {
    bytes.resize(word & record_file::kLengthMask);
    return bytes.empty() || file.Read(bytes.data(), bytes.size()) == bytes.size();
}

bool ReadRecordItem(CFileSwift& file, std::uint16_t& word, std::vector<std::uint8_t>& bytes) {
    return ReadItemWord(file, word) && ReadItemBytes(file, word, bytes);
}

std::u16string ColumnValueText(std::vector<std::uint8_t>& bytes, std::uint16_t word,
                               const CSqlColumn& column) {
    if (bytes.empty()) return u"NULL";
    if (column.m_nXType == sql_type::kBit)
        bytes[0] &= column.m_nBitPos < 8 ? static_cast<std::uint8_t>(1u << column.m_nBitPos) : 0;
    return CDataViewer::FormatColumnValue(
        bytes, column.m_nXType, (word & record_file::kValueFileFlag) != 0, column.m_nScale);
}

std::u16string OneLine(std::u16string text) {
    if (text.find_first_of(u"\r\t") == std::u16string::npos) return text;
    return ReplaceAll(ReplaceAll(std::move(text), u"\r\n", u" "), u"\t", u" ");
}
