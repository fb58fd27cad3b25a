/*
 * Tests the conversions between numbers and text: fixed text with five decimals, general text with
 * a given count of significant digits, text that reads back to the same value, and strict real and
 * integer parsers in a form that reports success and a form that throws ConvertError. NaN and the
 * infinities are written as "Nan", "+Inf" and "-Inf". The last test checks the fast fixed-five
 * formatter against the exact digit-by-digit one over many random values and values placed on
 * five-decimal ties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "errors.h"
#include "numtext.h"

using namespace suite;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
}  // namespace

// Rounding at the fifth decimal goes half away from zero, and the minus sign stays even when the
// value rounds to zero, as for -0.000004 and -0.0. Values whose fixed text would pass 255
// characters switch to a short exponent form such as "1.0E+300".
TEST(Fixed5, Examples) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.0, "1.00000"},
      {-0.5, "-0.50000"},
      {1.0 / 3.0, "0.33333"},
      {1e6, "1000000.00000"},
      {0.000004, "0.00000"},
      {-0.000004, "-0.00000"},
      {0.000005, "0.00001"},
      {12.5, "12.50000"},
      {1e11, "100000000000.00000"},
      {0.0, "0.00000"},
      {-0.0, "-0.00000"},
      // 0.100005 is stored below the tie, but its 17-digit text is ...500000:
      // the second rounding sees a tie and goes away from zero.
      {0.100005, "0.10001"},
      {0.999995, "0.99999"},  // stored as 0.99999499999999997
      {-0.999995, "-0.99999"},
      {1152921504606846976.0, "1152921504606847000.00000"},  // 2^60: digits past the 17th are 0
      {1e21, "1000000000000000000000.00000"},
      {123456.789012, "123456.78901"},
      {2.5e-6, "0.00000"},
      {9.5e-6, "0.00001"},
      {kNaN, "Nan"},
      {kInf, "+Inf"},
      {-kInf, "-Inf"},
      {1e300, "1.0E+300"},
      {-2.5e260, "-2.5E+260"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed5(c.x), c.text) << "value " << c.x;
}

TEST(Fixed5, SwitchesToExponentOnlyPast255Characters) {
  // 2e248 has 249 integer digits: 249 + 6 = 255 characters, still fixed.
  EXPECT_EQ(FormatFixed5(2e248).size(), 255u);
  // 1e250 has 251 integer digits, plus the point and five decimals, giving 257 characters, so the
  // exponent form is used.
  EXPECT_EQ(FormatFixed5(1e250), "1.0E+250");
  EXPECT_EQ(FormatFixed5(-3e248), "-3.0E+248");  // the sign makes it 256
}

// Digits counts significant digits, and trailing zeros are dropped. A value below 1e-5 switches to
// exponent form (9.9e-6 gives "9.9E-6" but 1e-5 stays fixed), as does an integer part longer than
// digits: 123456789 with 8 gives "1.2345679E+8", and 1e15 with 15 gives "1E+15".
TEST(General, Examples) {
  struct Case {
    double x;
    int digits;
    const char* text;
  } cases[] = {
      {0.7, 8, "0.7"},
      {1.0, 8, "1"},
      {-12.5, 8, "-12.5"},
      {0.0, 8, "0"},
      {1.5e-5, 8, "0.000015"},
      {1e-5, 8, "0.00001"},
      {9.9e-6, 8, "9.9E-6"},
      {12345678.0, 8, "12345678"},
      {99999999.4, 8, "99999999"},
      {123456789.0, 8, "1.2345679E+8"},
      {1.0 / 3.0, 8, "0.33333333"},
      {-1234.56789012, 8, "-1234.5679"},
      {0.001, 15, "0.001"},
      {-1.0, 15, "-1"},
      {0.1, 15, "0.1"},
      {1.0 / 3.0, 15, "0.333333333333333"},
      {1e15, 15, "1E+15"},
      {123456789012345.0, 15, "123456789012345"},
      {kNaN, 8, "Nan"},
      {kInf, 15, "+Inf"},
      {-kInf, 15, "-Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.x, c.digits), c.text) << c.x;
  EXPECT_EQ(FloatToStr(2.5), "2.5");
  // FloatToStr writes the same style of text, with "1E-20" rather than a long fixed form.
  EXPECT_EQ(FloatToStr(1e-20), "1E-20");
}

TEST(RoundTrip, ReadsBackTheSameValue) {
  // The list includes the smallest subnormal and the largest finite double, the ends of the range.
  const double values[] = {0.1, 1e-6, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308, -2.5};
  for (double v : values) {
    const std::string t = FormatRoundTrip(v);
    EXPECT_EQ(ParseReal(t), v) << t;
  }
  // The text is kept short: no trailing zeros and no decimal point for whole values.
  EXPECT_EQ(FormatRoundTrip(0.5), "0.5");
  EXPECT_EQ(FormatRoundTrip(100.0), "100");
}

// Leading blanks and a plus sign are accepted but trailing blanks are not, and either side of the
// point may be empty but not both. An exponent needs digits; overflow gives an infinity and
// underflow gives 0. "Inf" and "-inf" are accepted, but "infinity", a decimal comma and
// hexadecimal text are rejected.
TEST(ParseReal, Grammar) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},       {"  -2", true, -2.0},     {"+3e2", true, 300.0},
      {"4E-1", true, 0.4},      {"5.", true, 5.0},        {".25", true, 0.25},
      {"1e400", true, kInf},    {"-1e400", true, -kInf},  {"1e-400", true, 0.0},
      {"Inf", true, kInf},      {"-inf", true, -kInf},    {"1,5", false, 0},
      {"2x", false, 0},         {"0x1A", false, 0},       {"", false, 0},
      {"-", false, 0},          {"1e", false, 0},         {"1.5 ", false, 0},
      {"e5", false, 0},         {"infinity", false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(TryParseReal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  double v = 0;
  ASSERT_TRUE(TryParseReal("NAN", v));
  EXPECT_TRUE(std::isnan(v));
  ASSERT_TRUE(TryParseReal("4.9e-324", v));
  EXPECT_GT(v, 0.0);  // subnormal kept, not flushed
}

TEST(ParseReal, StrictFormNamesTheText) {
  try {
    ParseReal("2x");
    FAIL();
  } catch (const ConvertError& e) {
    // The message quotes the rejected text.
    EXPECT_NE(std::string(e.what()).find("\"2x\""), std::string::npos);
  }
}

// Leading zeros, a leading blank and a plus sign are accepted. Values outside the int32_t range
// fail, as do both hexadecimal spellings and any decimal point.
TEST(ParseInt, Grammar) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"7", true, 7},           {"007", true, 7},       {"-12", true, -12},
      {" +5", true, 5},         {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},                 {"2147483648", false, 0},
      {"", false, 0},           {"$1F", false, 0},      {"0x10", false, 0},
      {"1.0", false, 0},        {"12a", false, 0},      {"-", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryParseInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_THROW(ParseInt("abc"), ConvertError);
  EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(Fixed5, FastPathAgreesWithTheDigitByDigitRule) {
  // Random magnitudes, and values built on and around five-decimal ties,
  // where the two roundings are most likely to part.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mant(-1.0, 1.0);
  std::uniform_int_distribution<int> expo(-12, 14);
  std::string fast, exact;
  for (int i = 0; i < 400000; ++i) {
    double x = mant(gen) * std::pow(10.0, expo(gen));
    // One case in four sits exactly on a five-decimal tie, built as a whole count of 1e-5 steps
    // plus a half step.
    if (i % 4 == 1) x = (std::round(x * 1e5) + 0.5) / 1e5;
    // Another case in four takes the next double toward zero from such a tie, just below it.
    if (i % 4 == 2) x = std::nextafter((std::round(x * 1e5) + 0.5) / 1e5, 0.0);
    fast.clear();
    exact.clear();
    AppendFixed5(fast, x);
    AppendFixed5Exact(exact, x);
    // hexfloat prints the exact bits of a failing value.
    ASSERT_EQ(fast, exact) << std::hexfloat << x;
  }
}
