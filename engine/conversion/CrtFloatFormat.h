#pragma once

#include <string>

// The texts the Windows C run time of the system's era gave for doubles. That run time produced
// at most 17 significant digits (correctly rounded) and rounded those digits half up to the
// asked precision, filling any further places with zeros; its exponents have at least three
// digits; infinities and NaNs print as "1.#INF00", "1.#QNAN0", "1.#SNAN0" or "-1.#IND00".

// The digits of _ecvt: nDigits (1 to 17) significant digits and the position of the decimal
// point (the number of digits before it; 0 or less below 1). Non-finite values give no digits
// and the point after the first place.
struct CrtDigits {
    std::string strDigits;
    int nDecimalPoint = 0;
};
CrtDigits CrtEcvt(double x, int nDigits);

// "%f" (six decimals) and "%e" (six decimals and a signed exponent of three or more digits).
std::string CrtFormatFixed(double x);
std::string CrtFormatExponent(double x);

// _gcvt: nDigits significant digits (beyond 17 they are zeros), plain notation while the
// decimal exponent lies in [-1, nDigits - 1], else a signed exponent of three or more digits;
// the zeros that end the digits are dropped but the decimal point stays ("100.", "5.e-002").
std::string CrtGcvt(double x, int nDigits);
