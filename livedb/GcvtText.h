#pragma once

#include <string>

// The C run time's _gcvt form of a number with the given count of significant digits: plain
// notation while the decimal exponent lies in [-1, digits - 1], else exponent notation with a
// sign and three exponent digits; trailing zeros of the fraction are dropped but the decimal
// point stays ("100.", "2.5e-005").
std::string GcvtText(double value, int digits);
