#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileSwift.h"
#include "SqlDataContainer.h"

// How the data-file views read a record file's values and show them.

// The views act on the stop poll's answer directly, without the engine's stop flag.
bool PollViewStop(const CSqlDataContainer& container);

// Reads the next item's length word; false when the rows have ended.
bool ReadItemWord(CFileSwift& file, std::uint16_t& word);
// Reads the bytes the length word announces; false when the file ends before they do, so that
// no byte that was not read is ever used.
bool ReadItemBytes(CFileSwift& file, std::uint16_t word, std::vector<std::uint8_t>& bytes);
// Both: the next whole item.
bool ReadRecordItem(CFileSwift& file, std::uint16_t& word, std::vector<std::uint8_t>& bytes);

// The text of a stored value: "NULL" when it has no bytes, else rendered by the column's type;
// a bit column's byte is first masked to the column's bit.
std::u16string ColumnValueText(std::vector<std::uint8_t>& bytes, std::uint16_t word,
                               const CSqlColumn& column);

// A list cell holds one line: CR LF pairs, then TABs, become one blank each.
std::u16string OneLine(std::u16string text);
