/*
 * Tests the reading and writing of SVM-style text lines: token splitting, parsing of one line into
 * an LRDsc of label plus index:value pairs, the errors raised for bad lines, the free and member
 * writers, the member reader that appends, and line-by-line reading of a file. The free ReadlnSVM
 * returns a new vector, while LRDsc::ReadlnSVM adds to an existing one. File tests use a fresh
 * directory per test and call OpenSVM before reading; after CloseSVM, both reading and closing
 * again throw FileError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "descriptor_files_fixture.h"
#include "errors.h"
#include "iosvm.h"
#include "palix_descriptor.h"

using namespace suite;

namespace {

// In these tests a "?" label reads back as -kInf.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The index, value and name one parsed pair is expected to have.
struct Entry {
  int32_t idx;
  double val;
  const char* name;
};

// ASSERT_EQ returns from the function on a count mismatch, so the loop never indexes past the end
// of v; values are compared exactly.
void ExpectEntries(const LRDsc& v, const std::vector<Entry>& want) {
  ASSERT_EQ(v.Count(), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(v[static_cast<int>(i)].Idx, want[i].idx) << "entry " << i;
    EXPECT_EQ(v[static_cast<int>(i)].Cnt, want[i].val) << "entry " << i;
    EXPECT_EQ(v[static_cast<int>(i)].Nme, want[i].name) << "entry " << i;
  }
}

// None means the call must return normally.
enum class Err { None, Convert, ListIndex };

// Runs `f` and checks that it fails with the kind given and a message holding
// `part` (or succeeds for Err::None).
template <class F>
void ExpectFailure(F f, Err kind, const std::string& part, const std::string& what) {
  // Only ConvertError and ListIndexError are caught here; any other exception leaves this function
  // and gtest reports it as a failure.
  try {
    f();
    // Reached only when f returned, so any kind other than None fails here.
    EXPECT_EQ(kind, Err::None) << what << ": no error raised";
  } catch (const ConvertError& e) {
    EXPECT_EQ(kind, Err::Convert) << what << ": " << e.what();
    // The message only has to contain part, not equal it, so file and line prefixes can be checked
    // on their own.
    EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << what << ": " << e.what();
  } catch (const ListIndexError& e) {
    EXPECT_EQ(kind, Err::ListIndex) << what << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << what << ": " << e.what();
  }
}

}  // namespace

// With ' ' as delimiter, runs of spaces, tabs and CR collapse, so no empty token appears unless
// quoted; with ':' or '.', each delimiter ends a field, so "5::9" yields an empty middle field.
TEST(SvmTokens, DelimitedSplitting) {
  struct Case {
    const char* text;
    char delim;
    std::vector<std::string> items;
  } cases[] = {
      {"a  b\tc\r", ' ', {"a", "b", "c"}},
      {"  lead and trail  ", ' ', {"lead", "and", "trail"}},
      {"\"a b\" c", ' ', {"a b", "c"}},
      {"\"a\"\"b\"", ' ', {"a\"b"}},
      {"\"ab\"cd", ' ', {"ab", "cd"}},         // the closing quote ends the token
      {"\"never closed x", ' ', {"never closed x"}},
      {"\"\"", ' ', {""}},                     // the only empty token
      {"ab\"c d", ' ', {"ab\"c", "d"}},        // a quote inside a token is a character
      {"", ' ', {}},
      {" \t\r\n", ' ', {}},
      {"5:2", ':', {"5", "2"}},
      {"5::9", ':', {"5", "", "9"}},
      {"5:", ':', {"5", ""}},
      {":2", ':', {"", "2"}},
      {"5:2:9", ':', {"5", "2", "9"}},
      {"3.C-C", '.', {"3", "C-C"}},
      {"3. C N", '.', {"3", "C", "N"}},
      {"3.\"C.C\"", '.', {"3", "C.C"}},
      {"7", '.', {"7"}},
      {"caf\xc3\xa9 x", ' ', {"caf\xc3\xa9", "x"}},  // bytes above 127 are no separators
  };
  // Whole vectors are compared; the quoted text names the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(SplitDelimited(c.text, c.delim), c.items) << '"' << c.text << '"';
}

// The name is "Dsc" plus the index text as written, so "007" gives index 7 but name "Dsc007"; a
// third field after a second colon is ignored and overflowing values become infinities.
TEST(SvmLine, ParsedLines) {
  struct Case {
    const char* line;
    double label;
    std::vector<Entry> entries;
  } cases[] = {
      {"? 3:1.5 1:2", -kInf, {{3, 1.5, "Dsc3"}, {1, 2.0, "Dsc1"}}},  // file order kept
      {"1 007:2", 1.0, {{7, 2.0, "Dsc007"}}},
      {"1 +5:2", 1.0, {{5, 2.0, "Dsc+5"}}},
      {"\t 2.5  \t4:1e3 \r", 2.5, {{4, 1000.0, "Dsc4"}}},
      {"1 5:2:9", 1.0, {{5, 2.0, "Dsc5"}}},
      {"1 \"5:2\"", 1.0, {{5, 2.0, "Dsc5"}}},
      {"1 5:1e999 6:-1e999", 1.0, {{5, kInf, "Dsc5"}, {6, -kInf, "Dsc6"}}},
      {"1 0:4 32767:1", 1.0, {{0, 4.0, "Dsc0"}, {32767, 1.0, "Dsc32767"}}},
      {"1 2:1 2:3", 1.0, {{2, 1.0, "Dsc2"}, {2, 3.0, "Dsc2"}}},  // duplicates kept
      {"-3.25", -3.25, {}},
      {"inf 1:1", kInf, {{1, 1.0, "Dsc1"}}},
      {"abc 1:1", -kInf, {{1, 1.0, "Dsc1"}}},  // a label that is no number is missing
      {"1,5 1:1", -kInf, {{1, 1.0, "Dsc1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each call returns a vector it owns, so every case starts empty.
    const std::unique_ptr<LRDsc> v = ReadlnSVM(c.line);
    // Exact equality also works for the -kInf label.
    EXPECT_EQ(v->Prp(), c.label);
    EXPECT_FALSE(v->Sorted());
    EXPECT_EQ(v->IPrp(), 0);
    ExpectEntries(*v, c.entries);
  }
  // NaN never equals itself, so isnan checks both the label and the value.
  EXPECT_TRUE(std::isnan(ReadlnSVM("NAN 1:1")->Prp()));
  EXPECT_TRUE(std::isnan(ReadlnSVM("1 1:nan")->operator[](0).Cnt));
}

// Indices must lie in 0..32767, so 32768 and -1 fail as conversion errors whose message says
// "outside".
TEST(SvmLine, RefusedLines) {
  struct Case {
    const char* line;
    Err kind;
    const char* part;  // must appear in the message
  } cases[] = {
      {"", Err::ListIndex, "empty line"},
      {" \t\r", Err::ListIndex, "empty line"},
      {"1 2.5", Err::ListIndex, "\"2.5\" without colon"},
      {"1 3:1 ?", Err::ListIndex, "\"?\" without colon"},
      {"1 5:1,5", Err::Convert, "\"1,5\""},    // comma decimal separator
      {"1 5:2x", Err::Convert, "\"2x\""},
      {"1 5:abc", Err::Convert, "\"abc\""},
      {"1 5:", Err::Convert, "\"\""},
      {"1 5:0x1A", Err::Convert, "\"0x1A\""},  // hexadecimal
      {"1 0x5:1", Err::Convert, "\"0x5\""},
      {"1 :2", Err::Convert, "\"\""},
      {"1 a:2", Err::Convert, "\"a\""},
      {"1 99999999999:2", Err::Convert, "\"99999999999\""},
      {"1 40000:1", Err::Convert, "40000 outside 0..32767 in line \"1 40000:1\""},
      {"1 32768:1", Err::Convert, "32768"},
      {"1 -1:1", Err::Convert, "-1 outside"},
  };
  // The result is discarded; only the raised exception and its message matter.
  for (const Case& c : cases)
    ExpectFailure([&] { ReadlnSVM(c.line); }, c.kind, c.part, c.line);
}

// With 100 good pairs before the bad index 99999, the message must still name it but shorten the
// line with "..." to stay under 200 characters.
TEST(SvmLine, LongLineIsShortenedInMessages) {
  std::string line = "1";
  for (int i = 1; i <= 100; ++i) line += " " + std::to_string(i) + ":1";
  line += " 99999:1";
  try {
    ReadlnSVM(line);
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("99999 outside"), std::string::npos) << msg;
    EXPECT_NE(msg.find("..."), std::string::npos) << msg;
    EXPECT_LT(msg.size(), 200u) << msg;
  }
}

// The free writer prints a -infinity label as "?" and values with 15 significant digits and an
// uppercase exponent, e.g. 12345678901234567 becomes 1.23456789012346E+16.
TEST(SvmLine, UnitWriter) {
  EXPECT_EQ(WritelnSVM(*ReadlnSVM("? 3:1.5 1:2")), "? 3:1.5 1:2");
  EXPECT_EQ(WritelnSVM(*ReadlnSVM("0.1 1:1e-20 2:0 3:12345678901234567")),
            "0.1 1:1E-20 2:0 3:1.23456789012346E+16");
  EXPECT_EQ(WritelnSVM(*ReadlnSVM("2")), "2");
  // A default-built LRDsc carries the label -1e9, which is printed as a number.
  LRDsc fresh;  // label -1e9 is a number to this writer
  fresh.Add(4, -0.5, "x");
  EXPECT_EQ(WritelnSVM(fresh), "-1000000000 4:-0.5");

  // Round trip: label, indices and (for plain decimal indices) names come
  // back; values agree to 15 significant digits.
  const auto first = ReadlnSVM("? 3:1.5 007:0.333333333333333333 2:1e300 9:-2.5e-7");
  // Writing turns index "007" into "7", so the reread name is "Dsc7", and 0.333333333333333333
  // keeps only 15 digits.
  const std::string text = WritelnSVM(*first);
  EXPECT_EQ(text, "? 3:1.5 7:0.333333333333333 2:1E+300 9:-2.5E-7");
  const auto again = ReadlnSVM(text);
  EXPECT_EQ(again->Prp(), -kInf);
  ASSERT_EQ(again->Count(), first->Count());
  for (int i = 0; i < first->Count(); ++i) {
    EXPECT_EQ((*again)[i].Idx, (*first)[i].Idx);
    // The tolerance is relative: 1e-15 times the size of the first value.
    EXPECT_NEAR((*again)[i].Cnt, (*first)[i].Cnt, 1e-15 * std::fabs((*first)[i].Cnt));
  }
  EXPECT_EQ((*again)[0].Nme, "Dsc3");
  EXPECT_EQ((*again)[1].Nme, "Dsc7");
}

// The member writer leaves out zero entries except the last one, which is written even when zero.
TEST(SvmLine, VectorWriter) {
  LRDsc v;
  v.Add(1, 0.0, "a");
  v.Add(2, 3.5, "b");
  v.Add(5, 0.0, "c");
  EXPECT_EQ(v.WriteSVM(), "? 2:3.5 5:0");  // zero left out, last entry kept
  EXPECT_EQ(v.WritelnSVM(), "? 2:3.5 5:0\n");

  // A value of 1e-20 is written by itself since it is the only and last entry.
  LRDsc tiny;
  tiny.SetPrp(2.5);
  tiny.Add(7, 1e-20, "t");
  EXPECT_EQ(tiny.WriteSVM(), "2.5 7:1E-20");

  // Here 1e-18 and NaN are dropped while -2e-18 and 1 stay, and the label -infinity is written
  // "-Inf" rather than "?".
  LRDsc mixed;
  mixed.SetPrp(-kInf);
  mixed.Add(1, 1e-18, "");  // at the threshold: left out
  mixed.Add(2, -2e-18, "");
  mixed.Add(3, std::nan(""), "");
  mixed.Add(4, 1.0, "");
  EXPECT_EQ(mixed.WriteSVM(), "-Inf 2:-2E-18 4:1");

  // Both member writers refuse a vector with no entries.
  LRDsc empty;
  EXPECT_THROW(empty.WriteSVM(), ListIndexError);
  EXPECT_THROW(empty.WritelnSVM(), ListIndexError);
}

TEST(SvmLine, VectorReaderAppendsAndIsStrict) {
  LRDsc v;
  v.ReadlnSVM("? 2:1");
  EXPECT_EQ(v.Prp(), UnknownDscLabel);  // "?" keeps the label
  v.ReadlnSVM("4.5 3:2");
  v.ReadlnSVM("? 1:7");
  EXPECT_EQ(v.Prp(), 4.5);
  ExpectEntries(v, {{2, 1.0, "Dsc2"}, {3, 2.0, "Dsc3"}, {1, 7.0, "Dsc1"}});

  // Appending after DoSort leaves the Sorted flag set even though index 0 now follows index 1.
  v.DoSort();
  v.ReadlnSVM("1 0:1");
  EXPECT_TRUE(v.Sorted());  // the flag is not touched

  LRDsc w;
  // A bad label fails before any pair is added, but a bad value keeps the label and the pairs read
  // before it.
  ExpectFailure([&] { w.ReadlnSVM("abc 1:1"); }, Err::Convert, "\"abc\"", "bad label");
  EXPECT_EQ(w.Count(), 0);
  ExpectFailure([&] { w.ReadlnSVM("1 2:1 3:x 4:1"); }, Err::Convert, "\"x\"", "bad value");
  EXPECT_EQ(w.Prp(), 1.0);
  ExpectEntries(w, {{2, 1.0, "Dsc2"}});  // the pairs before the failure stay
  ExpectFailure([&] { w.ReadlnSVM(""); }, Err::ListIndex, "empty line", "empty");
  ExpectFailure([&] { w.ReadlnSVM("1 70000:1"); }, Err::Convert, "70000", "range");
  ExpectFailure([&] { w.ReadlnSVM("1 5"); }, Err::ListIndex, "without colon", "no colon");
}

using SvmFile = DescriptorFilesTest;

// CRLF endings are accepted, the blank third line is refused, and each message starts with the
// file name and line number.
TEST_F(SvmFile, ReadsLinesAndNamesThePlaceOfErrors) {
  const std::string name = Write("a.svm", "1 1:2\r\n? 3:4\n\n2 5:x\n");
  SVMTextFile f;
  OpenSVM(name, f);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_FALSE(f.Eof());
  auto v = ReadlnSVM(f);
  ExpectEntries(*v, {{1, 2.0, "Dsc1"}});
  v = ReadlnSVM(f);
  EXPECT_EQ(v->Prp(), -kInf);
  // LineNumber counts the lines read so far, here two.
  EXPECT_EQ(f.LineNumber(), 2);
  ExpectFailure([&] { ReadlnSVM(f); }, Err::ListIndex, name + ", line 3: ", "empty line");
  ExpectFailure([&] { ReadlnSVM(f); }, Err::Convert, name + ", line 4: \"x\"", "bad value");
  EXPECT_TRUE(f.Eof());
  // The file has four lines: none is named beyond them.
  ExpectFailure([&] { ReadlnSVM(f); }, Err::ListIndex,
                name + ", at the end of the file: no line left", "end of file");
  // After closing, both a read and a second close throw FileError.
  CloseSVM(f);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_THROW(ReadlnSVM(f), FileError);
  EXPECT_THROW(CloseSVM(f), FileError);
}

// A missing file raises SVMFileException with this exact text and leaves f closed.
TEST_F(SvmFile, MissingFile) {
  const std::string name = Path("missing.svm");
  SVMTextFile f;
  try {
    OpenSVM(name, f);
    FAIL() << "no error";
  } catch (const SVMFileException& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: File " + name + " does not exist");
  }
  EXPECT_FALSE(f.IsOpen());
  static_assert(std::is_base_of_v<FileError, SVMFileException>);
}

// An empty file is at its end at once, so the first read throws ListIndexError.
TEST_F(SvmFile, EmptyFileHasNoLine) {
  SVMTextFile f;
  OpenSVM(Write("empty.svm", ""), f);
  EXPECT_TRUE(f.Eof());
  EXPECT_THROW(ReadlnSVM(f), ListIndexError);
}
