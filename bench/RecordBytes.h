#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The bytes of the records of a sound data or LOB page, each with the part of its record it
// belongs to ("null bitmap", "variable values", "LOB data"), for damaged copies with one byte
// changed inside a record.
struct RecordByte {
    std::size_t nOffset;  // from the page's start
    const char* pszPart;
    // The byte is a value's own (a fixed or variable column's data, a large value's data):
    // no check of a file without page checksums can see it changed.
    bool bValue;
};

// The bytes of each record of a page (8192 bytes as stored, torn bits in place); none when it
// is no data or LOB page. version2005: the file's record format.
std::vector<std::vector<RecordByte>> RecordBytesOfPage(const unsigned char* page, bool version2005);
