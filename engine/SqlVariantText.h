#pragma once

#include <cstdint>
#include <span>
#include <string>

// The text of a sql_variant value as extended properties hold it: character values and
// integers. Other base types give the empty text.
std::u16string SqlVariantText(std::span<const std::uint8_t> value);
