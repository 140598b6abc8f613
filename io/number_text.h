// Decimal text of doubles, written and read as the standard library's
// std::to_chars and std::from_chars do it, also where the standard library
// lacks their floating-point forms (the C++ library of the WebAssembly
// toolchain). Where it has them they are used; defining
// SHOALRUN_PORTABLE_CHARCONV (as a test does) takes the portable code
// everywhere. The portable functions are always there under their own
// names, so that a test can hold them against the standard library's.
#pragma once

#include <charconv>
#include <string>

namespace shoalrun {

// As std::to_chars(first, last, value, std::chars_format::fixed, precision):
// the exact value rounded half to even to `precision` decimals.
std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision);
// As std::to_chars(first, last, value, std::chars_format::scientific, precision):
// d.ddd...e+XX with `precision` decimals, rounded half to even.
std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision);
// As std::from_chars(first, last, value) in the general format: the nearest
// double to the decimal text; result_out_of_range (value untouched) beyond
// the range of doubles.
std::from_chars_result fromCharsDouble(const char* first, const char* last, double& value);

// As std::to_chars(first, last, value): the shortest text that reads back
// to the same double, in fixed or scientific form, whichever is shorter
// (fixed on a tie).
std::to_chars_result toCharsShortest(char* first, char* last, double value);
// As std::to_chars(first, last, value, std::chars_format::general,
// precision): printf's %.*g.
std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision);

// Adds one unit in the last place of a string of decimal digits; true when
// the carry runs out of the front ("999" -> "000"): the caller then puts a
// leading 1.
bool incrementDigits(std::string& digits);

namespace portable {
// The same three in standard C++ alone (exact decimal arithmetic for the
// writers; the C library's correctly rounded strtod for the reader).
std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision);
std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision);
std::from_chars_result fromCharsDouble(const char* first, const char* last, double& value);
std::to_chars_result toCharsShortest(char* first, char* last, double value);
std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision);
}  // namespace portable

}  // namespace shoalrun
