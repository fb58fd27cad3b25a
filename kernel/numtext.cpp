#include "numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "errors.h"

namespace suite {
namespace {

void AppendSpecial(std::string& out, double x) {
  if (std::isnan(x))
    out += "Nan";
  else
    out += x > 0 ? "+Inf" : "-Inf";
}

// 17 significant digits of |x| (x finite, non-zero) and the decimal exponent
// of the first one: |x| ~ d0.d1d2... * 10^exp.
struct Digits17 {
  char d[17];
  int exp;
};

Digits17 SeventeenDigits(double ax) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, 16);
  Digits17 out{};
  out.d[0] = buf[0];
  std::memcpy(out.d + 1, buf + 2, 16);
  const char* e = buf + 18;  // 'e'
  int ev = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, ev);
  out.exp = ev;
  return out;
}

void AppendExponentForm2(std::string& out, double x) {
  // Two significant digits and a signed exponent of at least three digits.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 1);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', r.ptr - buf));
  out.append(buf, static_cast<size_t>(e - buf));
  out += 'E';
  out += e[1];
  const char* digits = e + 2;
  for (ptrdiff_t n = r.ptr - digits; n < 3; ++n) out += '0';
  out.append(digits, static_cast<size_t>(r.ptr - digits));
}

}  // namespace

namespace {

// Writes the digits of q (units of 1e-5) as "int.ddddd".
void AppendScaled(std::string& out, bool negative, uint64_t q) {
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  for (int i = 0; i < 5; ++i) {
    *--p = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

// The common case without the 17-digit text: when x * 1e5 lies clearly away
// from a half, rounding it to 17 digits first cannot move it across the half,
// so both roundings agree with rounding the scaled value directly. Returns
// false when the value is too large or too close to a tie to decide here.
bool AppendFixed5Fast(std::string& out, double x) {
  const double ax = std::fabs(x);
  if (!(ax < 9e10)) return false;  // the scaled value stays an exact integer range
  const double y = ax * 100000.0;
  const double fl = std::floor(y);
  const double frac = y - fl;
  // 17-digit rounding moves x by at most 5e-17 of itself and the product is
  // off by at most 1.1e-16 of y; keep well clear of both.
  const double margin = y * 1e-15 + 1e-18;
  if (std::fabs(frac - 0.5) <= margin) return false;
  const uint64_t q = static_cast<uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
  AppendScaled(out, std::signbit(x), q);
  return true;
}

}  // namespace

void AppendFixed5(std::string& out, double x) {
  if (!std::isfinite(x)) {
    AppendSpecial(out, x);
    return;
  }
  if (AppendFixed5Fast(out, x)) return;
  AppendFixed5Exact(out, x);
}

void AppendFixed5Exact(std::string& out, double x) {
  if (!std::isfinite(x)) {
    AppendSpecial(out, x);
    return;
  }
  const size_t start = out.size();
  if (std::signbit(x)) out += '-';
  const double ax = std::fabs(x);
  // The value scaled by 1e5 as a decimal digit string, before rounding.
  char scaled[340];
  int n = 0;
  bool round_up = false;
  if (ax != 0.0) {
    const Digits17 g = SeventeenDigits(ax);
    const int keep = g.exp + 6;  // digits d0 .. d(exp+5) weigh at least 1e-5
    if (keep > 0) {
      const int from_digits = keep < 17 ? keep : 17;
      std::memcpy(scaled, g.d, static_cast<size_t>(from_digits));
      n = from_digits;
      for (int i = 17; i < keep; ++i) scaled[n++] = '0';
      if (keep < 17) round_up = g.d[keep] >= '5';
    } else if (keep == 0) {
      round_up = g.d[0] >= '5';
    }
  }
  if (round_up) {
    int i = n - 1;
    while (i >= 0 && scaled[i] == '9') scaled[i--] = '0';
    if (i >= 0) {
      ++scaled[i];
    } else {
      std::memmove(scaled + 1, scaled, static_cast<size_t>(n));
      scaled[0] = '1';
      ++n;
    }
  }
  if (n < 6) {  // at least one integer digit
    const int pad = 6 - n;
    std::memmove(scaled + pad, scaled, static_cast<size_t>(n));
    std::memset(scaled, '0', static_cast<size_t>(pad));
    n = 6;
  }
  out.append(scaled, static_cast<size_t>(n - 5));
  out += '.';
  out.append(scaled + n - 5, 5);
  if (out.size() - start > 255) {
    out.resize(start);
    AppendExponentForm2(out, x);
  }
}

std::string FormatFixed5(double x) {
  std::string s;
  AppendFixed5(s, x);
  return s;
}

void AppendGeneral(std::string& out, double x, int digits) {
  if (!std::isfinite(x)) {
    AppendSpecial(out, x);
    return;
  }
  if (x == 0.0) {
    out += '0';
    return;
  }
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', r.ptr - buf));
  int ev = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, ev);
  // Mantissa digits without sign and point, trailing zeros dropped.
  const char* p = buf;
  const bool neg = *p == '-';
  if (neg) ++p;
  char mant[20];
  int m = 0;
  for (const char* q = p; q < e; ++q)
    if (*q != '.') mant[m++] = *q;
  while (m > 1 && mant[m - 1] == '0') --m;
  if (neg) out += '-';
  if (ev >= -5 && ev < digits) {
    if (ev < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-ev - 1), '0');
      out.append(mant, static_cast<size_t>(m));
    } else if (m <= ev + 1) {
      out.append(mant, static_cast<size_t>(m));
      out.append(static_cast<size_t>(ev + 1 - m), '0');
    } else {
      out.append(mant, static_cast<size_t>(ev + 1));
      out += '.';
      out.append(mant + ev + 1, static_cast<size_t>(m - ev - 1));
    }
  } else {
    out += mant[0];
    if (m > 1) {
      out += '.';
      out.append(mant + 1, static_cast<size_t>(m - 1));
    }
    out += 'E';
    out += ev < 0 ? '-' : '+';
    char eb[8];
    auto er = std::to_chars(eb, eb + sizeof eb, ev < 0 ? -ev : ev);
    out.append(eb, er.ptr);
  }
}

std::string FormatGeneral(double x, int digits) {
  std::string s;
  AppendGeneral(s, x, digits);
  return s;
}

std::string FloatToStr(double x) { return FormatGeneral(x, 15); }

std::string FormatRoundTrip(double x) {
  if (!std::isfinite(x)) {
    std::string s;
    AppendSpecial(s, x);
    return s;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

std::string IntToStr(long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

namespace {

bool EqualsNoCase(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

size_t SkipBlanks(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  return i;
}

}  // namespace

bool TryParseReal(std::string_view text, double& value) {
  size_t i = SkipBlanks(text);
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  const std::string_view body = text.substr(i);
  if (EqualsNoCase(body, "inf")) {
    value = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (EqualsNoCase(body, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Check the grammar ourselves: from_chars would accept forms (hex, "inf"
  // spellings) and stop early on others.
  size_t j = 0, int_digits = 0, frac_digits = 0;
  while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++int_digits;
  if (j < body.size() && body[j] == '.') {
    ++j;
    while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  long long exp_value = 0;
  if (j < body.size() && (body[j] == 'e' || body[j] == 'E')) {
    ++j;
    bool eneg = false;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) eneg = body[j++] == '-';
    size_t ed = 0;
    while (j < body.size() && body[j] >= '0' && body[j] <= '9') {
      if (exp_value < 100000) exp_value = exp_value * 10 + (body[j] - '0');
      ++j, ++ed;
    }
    if (ed == 0) return false;
    if (eneg) exp_value = -exp_value;
  }
  if (j != body.size()) return false;
  double v = 0.0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Decide overflow or underflow from the position of the first non-zero digit.
    long long lead = 0;  // decimal exponent of the leading non-zero digit
    size_t k = 0;
    bool found = false;
    long long pos = static_cast<long long>(int_digits) - 1;
    for (; k < body.size() && body[k] != 'e' && body[k] != 'E'; ++k) {
      if (body[k] == '.') continue;
      if (body[k] != '0') {
        lead = pos;
        found = true;
        break;
      }
      --pos;
    }
    v = (found && lead + exp_value > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return false;
  }
  value = neg ? -v : v;
  return true;
}

double ParseReal(std::string_view text) {
  double v;
  if (!TryParseReal(text, v))
    throw ConvertError("\"" + std::string(text) + "\" is not a valid floating point value");
  return v;
}

bool TryParseInt(std::string_view text, int32_t& value) {
  size_t i = SkipBlanks(text);
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t ParseInt(std::string_view text) {
  int32_t v;
  if (!TryParseInt(text, v))
    throw ConvertError("\"" + std::string(text) + "\" is not a valid integer value");
  return v;
}

}  // namespace suite
