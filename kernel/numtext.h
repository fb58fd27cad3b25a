#pragma once
// The one place where numbers become text and text becomes numbers. Every file,
// log line and report goes through here so that the output is exact to the
// character under any locale ("." always; std::to_chars / std::from_chars only).
#include <cstdint>
#include <string>
#include <string_view>

namespace suite {

// Fixed notation with exactly five decimals, as matrix files, model files and
// iteration log lines use it: the value is first rounded to 17 significant
// digits (ties to even), then to five decimals (ties away from zero).
// -0.0 and negative values that round to zero keep their sign ("-0.00000").
// NaN is "Nan", infinities "+Inf" / "-Inf". Past 255 characters the exponent
// form with two significant digits is used ("1.0E+300").
std::string FormatFixed5(double x);
// Appends the same text to `out` (no temporary string: matrix files hold
// millions of numbers).
void AppendFixed5(std::string& out, double x);
// The same text by way of the 17-digit decimal form always; AppendFixed5 takes
// a faster path when the value is clearly away from a rounding tie.
void AppendFixed5Exact(std::string& out, double x);

// General form with `digits` significant digits (1..17): plain decimal for
// magnitudes from 1e-5 up to below 10^digits, trailing zeros and a trailing "."
// removed, "0" for zero; otherwise exponent form "1.5E-7", "2.5E+20"
// (mantissa trimmed likewise, signed exponent without leading zeros).
// NaN is "Nan", infinities "+Inf" / "-Inf".
std::string FormatGeneral(double x, int digits);
void AppendGeneral(std::string& out, double x, int digits);

// The shortest general form of the run-time library: the general form with
// fifteen significant digits.
std::string FloatToStr(double x);

// The shortest text that reads back as the same 64-bit value; plain notation
// unless the exponent form is shorter. Used where a value must survive a round
// trip through a file.
std::string FormatRoundTrip(double x);

std::string IntToStr(long long v);

// Real conversion: optional leading blanks, optional sign, then digits with an
// optional "." and fractional digits and an optional exponent (e or E, optional
// sign, at least one digit), or "Inf" / "Nan" in any letter case. The whole
// text must be consumed. Out-of-range magnitudes become infinities (and
// underflow becomes zero). Hexadecimal and "," are refused.
bool TryParseReal(std::string_view text, double& value);
// Same conversion; throws ConvertError naming the text when it fails.
double ParseReal(std::string_view text);

// Integer conversion: optional leading blanks, optional sign, decimal digits
// only, within the signed 32-bit range.
bool TryParseInt(std::string_view text, int32_t& value);
// Throws ConvertError naming the text when it fails.
int32_t ParseInt(std::string_view text);

}  // namespace suite
