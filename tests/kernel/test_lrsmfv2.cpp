/*
 * Tests a set of descriptor vectors: adding, deleting and index checks, reading header name lists
 * and three data layouts (dense, paired and labelled sparse), writing the sparse layout with its
 * header, the name list, the cached maximum vector size, the shuffle, and the pairwise comparison
 * metrics. The helpers in the unnamed namespace turn a vector into comparable (index, value, name)
 * triples, capture a thrown message as text, and build an owned vector with a label. The file
 * tests use a fixture whose Write, Path and Read create, name and read back test files. Shuffle
 * resets the shared generator before and after, so its draws can be replayed and no other test
 * sees them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "descriptor_files_fixture.h"
#include "errors.h"
#include "lrsmfv2.h"
#include "rng.h"

using namespace suite;

namespace {

// Plain triple whose defaulted equality compares idx, val and name in turn, so two entry lists are
// equal only when every field of every entry matches, in the same order.
struct Entry {
  int32_t idx;
  double val;
  std::string name;
  bool operator==(const Entry&) const = default;
};

// Copies index, Cnt and name of each entry in iteration order, so the comparisons also check the
// order the reader, sort or merge left.
std::vector<Entry> Entries(const LRDsc& v) {
  std::vector<Entry> out;
  for (const RDsc& e : v) out.push_back({e.Idx, e.Cnt, e.Nme});
  return out;
}

// Returns what() of the thrown exception, or the marker "(no error)" when f returns normally, so a
// missing throw shows up as a mismatching string. An exception not derived from std::exception is
// not caught.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// The label is set before the entries are added in the given order, and the vector is returned as
// a unique_ptr because the set's Add takes it that way.
std::unique_ptr<LRDsc> Vec(double label, std::vector<Entry> entries) {
  auto v = std::make_unique<LRDsc>();
  v->SetPrp(label);
  for (const Entry& e : entries) v->Add(e.idx, e.val, e.name);
  return v;
}

}  // namespace

// A new set is empty with metric 1, norm 1 and sigma 1.0; Add returns the position the vector
// took, and a position past the end or below zero throws ListIndexError.
TEST(DescriptorSet, CreatedAndOwning) {
  LRSMFv2 set;
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.Metric(), 1);
  EXPECT_EQ(set.Norm(), 1);
  EXPECT_EQ(set.Sigma(), 1.0);
  EXPECT_EQ(set.Add(Vec(1, {{1, 1, "a"}})), 0);
  EXPECT_EQ(set.Add(Vec(2, {})), 1);
  EXPECT_EQ(set[1].Prp(), 2.0);
  EXPECT_THROW(set.Items(2), ListIndexError);
  EXPECT_THROW(set.Delete(-1), ListIndexError);
  // Deleting position 0 moves the vector labelled 2 down to position 0.
  set.Delete(0);
  EXPECT_EQ(set[0].Prp(), 2.0);
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
}

// A header line is "index.name"; blank lines add nothing, and index 0 and a repeated index are
// both kept in file order, each with value 0.
TEST(DescriptorSet, HeaderLines) {
  const auto hdr = LRSMFv2::ReadHdr(
      std::vector<std::string>{"3.C-C", "4. C N", "", "  ", "5.\"x.y\"", "3.again", "0.zero"});
  // "4. C N" keeps only "C": blanks after the dot are skipped and the name ends at the next blank,
  // while a quoted name keeps its inner dot.
  EXPECT_EQ(Entries(*hdr), (std::vector<Entry>{{3, 0, "C-C"},
                                                {4, 0, "C"},
                                                {5, 0, "x.y"},
                                                {3, 0, "again"},
                                                {0, 0, "zero"}}));
  EXPECT_EQ(hdr->FindRDscIdx(3)->Nme, "C-C");  // the first of a repeated index

  struct Case {
    const char* line;
    const char* message;
  } bad[] = {
      {"7", "header list, line 2: Header line \"7\" without a name"},
      {"x.A", "header list, line 2: \"x\" is not a valid integer value"},
      {"40000.A", "header list, line 2: Descriptor index 40000 outside 0..32767"},
      {"-1.A", "header list, line 2: Descriptor index -1 outside 0..32767"},
  };
  for (const Case& c : bad) {
    const std::string msg =
        MessageOf([&] { LRSMFv2::ReadHdr(std::vector<std::string>{"1.ok", c.line}); });
    // rfind at position 0 is a prefix test: the message must begin with the expected text, and
    // anything after it is allowed.
    EXPECT_EQ(msg.rfind(c.message, 0), 0u) << msg;
  }
  // The message forms map to types: a line without a name throws ListIndexError, a non-numeric
  // index throws ConvertError.
  EXPECT_THROW(LRSMFv2::ReadHdr(std::vector<std::string>{"7"}), ListIndexError);
  EXPECT_THROW(LRSMFv2::ReadHdr(std::vector<std::string>{"x.A"}), ConvertError);
}

using DescriptorSetFiles = DescriptorFilesTest;

TEST_F(DescriptorSetFiles, MissingFiles) {
  const std::string hdr = Write("h.txt", "1.a\n");
  const std::string svm = Write("d.svm", "1 1:1\n");
  const std::string none = Path("none");
  LRSMFv2 set;
  // A missing file throws FileError with the text "ERROR: File <path> does not exist".
  EXPECT_EQ(MessageOf([&] { LRSMFv2::ReadHdr(none); }),
            "ERROR: File " + none + " does not exist");
  EXPECT_THROW(LRSMFv2::ReadHdr(none), FileError);
  // The header is read first.
  EXPECT_EQ(MessageOf([&] { set.ReadSVM(none, none + "h"); }),
            "ERROR: File " + none + "h does not exist");
  const std::string missing = "ERROR: File " + none + " does not exist";
  // With a header present, every reader, including those that take the names as a list, gives the
  // same message for a missing data file and adds nothing.
  EXPECT_EQ(MessageOf([&] { set.ReadSVM(none, hdr); }), missing);
  EXPECT_EQ(MessageOf([&] { set.ReadSMFv1(none, hdr); }), missing);
  EXPECT_EQ(MessageOf([&] { set.ReadSMFv2(none, hdr); }), missing);
  EXPECT_EQ(MessageOf([&] { set.ReadSMFv1SL(none, {"a"}); }), missing);
  EXPECT_EQ(MessageOf([&] { set.ReadSVMSL(none, {"1.a"}); }), missing);
  EXPECT_EQ(set.Count(), 0);
  set.ReadSVM(svm, hdr);
  EXPECT_EQ(set.Count(), 1);
}

TEST_F(DescriptorSetFiles, SmfFiles) {
  const std::string hdr = Write("h.txt", "1.one\n2.two\r\n3. three\n4.four\n9.nine\n");
  LRSMFv2 set;
  // Dense layout: the k-th number on a line becomes index k, counting from 1, with the header's
  // name for k, and zeros are kept, so "0 2 0" gives three entries. The header's "\r\n" line end
  // and the blank after "3." do not end up in the names.
  set.ReadSMFv1(Write("dense.smf", "0 2 0\n\n-4\n"), hdr);
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(Entries(set[0]), (std::vector<Entry>{{1, 0, "one"}, {2, 2, "two"}, {3, 0, "three"}}));
  // This layout carries no label, so each vector keeps UnknownDscLabel.
  EXPECT_EQ(set[0].Prp(), UnknownDscLabel);
  EXPECT_EQ(set[1].Count(), 0);  // an empty line gives an empty vector
  EXPECT_EQ(Entries(set[2]), (std::vector<Entry>{{1, -4, "one"}}));

  // Paired layout reads (index, value) pairs: "4 1 9 2" gives (4,1) and (9,2).
  set.ReadSMFv2(Write("paired.smf", "4 1 9 2\n\n"), hdr);  // appends
  ASSERT_EQ(set.Count(), 5);
  EXPECT_EQ(Entries(set[3]), (std::vector<Entry>{{4, 1, "four"}, {9, 2, "nine"}}));
  EXPECT_EQ(set[4].Count(), 0);
}

TEST_F(DescriptorSetFiles, SmfErrors) {
  const std::string hdr = Write("h.txt", "1.one\n2.two\n4.four\n9.nine\n");
  struct Case {
    const char* data;
    bool paired;
    std::string message;  // after "<file>, line N: " where the line is named
    int kept;  // vectors left in the set: those of the lines before the failing one
  } cases[] = {
      {"1 2\n4 1 9\n", true, ", line 2: Paired SMF line with an odd number of integers", 1},
      {"4 1.5\n", true, ", line 1: \"1.5\" is not a valid integer value", 0},
      {"40000 1\n", true, ", line 1: Descriptor index 40000 outside 0..32767", 0},
      {"1 2\n1 x\n", false, ", line 2: \"x\" is not a valid integer value", 1},
      {"4 1 5 2\n", true, "", 0},  // 5 is not in the header
      {"1 2\n1 2 3\n", false, "", 1},   // nor is 3
  };
  // Each case uses a fresh set, so kept counts only the vectors of that file.
  for (const Case& c : cases) {
    LRSMFv2 set;
    const std::string data = Write("bad.smf", c.data);
    const std::string msg =
        MessageOf([&] { c.paired ? set.ReadSMFv2(data, hdr) : set.ReadSMFv1(data, hdr); });
    // An empty message selects the incompatible-header text, which names both files but no line;
    // every other message begins with the data file's path.
    const std::string want =
        c.message.empty() ? "ERROR: Incompatible header file (" + hdr + ") and svm file (" +
                                data + ")"
                          : data + c.message;
    EXPECT_EQ(msg.rfind(want, 0), 0u) << c.data << " -> " << msg;
    ASSERT_EQ(set.Count(), c.kept) << c.data;
    // Vector 0 comes from the line "1 2": paired reading takes it as one pair, dense reading as
    // two values.
    if (c.kept > 0) {
      EXPECT_EQ(set[0].Count(), c.paired ? 1 : 2) << c.data;  // the whole line
    }
  }
}

TEST_F(DescriptorSetFiles, SmfNamesFromAList) {
  LRSMFv2 set;
  const std::vector<std::string> names{"first name", "second"};
  // With a name list, index k takes the k-th list entry: dense "5 6" gives indices 1 and 2, and
  // paired "2 7" gives index 2, named "second".
  set.ReadSMFv1SL(Write("d.smf", "5 6\n"), names);
  EXPECT_EQ(Entries(set[0]), (std::vector<Entry>{{1, 5, "first name"}, {2, 6, "second"}}));
  set.ReadSMFv2SL(Write("p.smf", "2 7\n"), names);
  EXPECT_EQ(Entries(set[1]), (std::vector<Entry>{{2, 7, "second"}}));

  const std::string three = Write("three.smf", "1 2 3\n");
  try {
    set.ReadSMFv1SL(three, names);
    FAIL() << "no error";
  } catch (const ListIndexError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(three + ", line 1: Descriptor 3 has no name", 0), 0u)
        << e.what();
  }
  // Index 0 has no list entry either, since list positions start at 1.
  EXPECT_THROW(set.ReadSMFv2SL(Write("zero.smf", "0 1\n"), names), ListIndexError);
}

TEST_F(DescriptorSetFiles, SvmFiles) {
  const std::string hdr = Write("h.txt", "1.alpha\n3.gamma\n");
  LRSMFv2 set;
  // The label comes first and "index:value" pairs follow; entry order is kept as written, so index
  // 3 stays before index 1.
  set.ReadSVM(Write("ok.svm", "? 3:2 1:0.5\n1.25 1:1\n"), hdr);
  ASSERT_EQ(set.Count(), 2);
  EXPECT_EQ(set[0].Prp(), UnknownDscLabel);  // "?" leaves the fresh label
  EXPECT_EQ(Entries(set[0]), (std::vector<Entry>{{3, 2, "gamma"}, {1, 0.5, "alpha"}}));
  EXPECT_EQ(set[1].Prp(), 1.25);

  // The line with the unknown index is not added: nothing half renamed stays.
  const std::string bad = Write("bad.svm", "1 1:1\n2 1:1 2:5\n");
  EXPECT_EQ(MessageOf([&] { set.ReadSVM(bad, hdr); }),
            "ERROR: Incompatible header file (" + hdr + ") and svm file (" + bad + ")");
  // Three vectors: the two earlier ones plus the first line of the bad file, read before the
  // failing line.
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(Entries(set[2]), (std::vector<Entry>{{1, 1, "alpha"}}));
  set.WriteSVM(Path("again.svm"), Path("again.hdr"));
  // The written header has one line per index from 1 to the largest used, with an empty line for
  // index 2, which no vector uses.
  EXPECT_EQ(Read("again.hdr"), "1. alpha\n\n3. gamma\n");

  // Each file fails on its second line: an empty line, a decimal comma, a non-numeric label, and
  // index 99999 past the allowed range; kinds holds a piece of each message.
  const std::string lines[] = {"1 1:1\n\n", "1 1:1\n2 1:1,5\n", "1 1:1\nx 1:1\n",
                               "1 1:1\n1 99999:1\n"};
  const char* kinds[] = {"SVM line without label", "\"1,5\"", "\"x\"", "99999 outside"};
  for (int i = 0; i < 4; ++i) {
    LRSMFv2 s;
    const std::string f = Write("e.svm", lines[i]);
    const std::string msg = MessageOf([&] { s.ReadSVM(f, hdr); });
    EXPECT_EQ(msg.rfind(f + ", line 2: ", 0), 0u) << msg;
    EXPECT_NE(msg.find(kinds[i]), std::string::npos) << msg;
    EXPECT_EQ(s.Count(), 1);  // a line that does not parse is not added
  }

  LRSMFv2 sl;
  const std::string f = Write("sl.svm", "1 3:1\n2 4:1\n");
  // The list form takes "index.name" strings; index 4 is not among them, so the second line fails
  // with a message naming the file but no line, after the first line was added with the name "c".
  EXPECT_EQ(MessageOf([&] { sl.ReadSVMSL(f, {"3.c", "", "5.e"}); }),
            "ERROR: File " + f + " incompatible with header");
  ASSERT_EQ(sl.Count(), 1);
  EXPECT_EQ(sl[0][0].Nme, "c");
}

TEST_F(DescriptorSetFiles, WriteThenReadBack) {
  LRSMFv2 set;
  set.Add(Vec(UnknownDscLabel, {{1, 0.5, "alpha"}, {3, 2, "C N"}}));
  set.Add(Vec(1.25, {{3, 0.0, "C N"}, {6, 1e-20, "x.y"}}));
  const std::string svm = Path("out.svm"), hdr = Path("out.hdr");
  set.WriteSVM(svm, hdr);
  // UnknownDscLabel is written as "?", 1e-20 comes out as "1E-20", and the zero entry 3:0 is left
  // out.
  EXPECT_EQ(Read("out.svm"), "? 1:0.5 3:2\n1.25 6:1E-20\n");
  // One header line per index 1 through 6, empty where no vector uses the index; "C N" and "x.y"
  // are quoted, "alpha" is not.
  EXPECT_EQ(Read("out.hdr"), "1. alpha\n\n3. \"C N\"\n\n\n6. \"x.y\"\n");

  LRSMFv2 back;
  back.ReadSVM(svm, hdr);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0].Prp(), UnknownDscLabel);
  EXPECT_EQ(Entries(back[0]), (std::vector<Entry>{{1, 0.5, "alpha"}, {3, 2, "C N"}}));
  EXPECT_EQ(back[1].Prp(), 1.25);
  // The zero entry is not written; the last one always is.
  EXPECT_EQ(Entries(back[1]), (std::vector<Entry>{{6, 1e-20, "x.y"}}));

  // Nothing is written for a set that cannot be written.
  LRSMFv2 zero;
  // An entry with index 0 cannot be written and throws ListIndexError, and so does a vector with
  // no entries.
  zero.Add(Vec(1, {{0, 1, "z"}}));
  EXPECT_THROW(zero.WriteSVM(Path("z.svm"), Path("z.hdr")), ListIndexError);
  LRSMFv2 empty_vector;
  empty_vector.Add(Vec(1, {}));
  EXPECT_THROW(empty_vector.WriteSVM(Path("z.svm"), Path("z.hdr")), ListIndexError);
  EXPECT_FALSE(std::filesystem::exists(Path("z.svm")));
  EXPECT_FALSE(std::filesystem::exists(Path("z.hdr")));
}

TEST(DescriptorSet, NameList) {
  LRSMFv2 set;
  // The list holds each distinct index in ascending order, with the name from the last vector that
  // uses it: index 5 ends up as "FIVE", and no slots are made for the unused indices 1, 3 and 4.
  EXPECT_TRUE(set.SMFv2ToStrList().empty());
  set.Add(Vec(1, {{5, 1, "five"}, {2, 1, "two"}}));
  set.Add(Vec(1, {{5, 1, "FIVE"}, {0, 1, "zero"}}));
  EXPECT_EQ(set.SMFv2ToStrList(), (std::vector<std::string>{"zero", "two", "FIVE"}));
  set.Add(Vec(1, {{-1, 1, "neg"}}));
  // A negative index makes the whole call throw ListIndexError.
  EXPECT_THROW(set.SMFv2ToStrList(), ListIndexError);
}

TEST(DescriptorSet, SizeMaxIsCachedUntilClear) {
  LRSMFv2 set;
  // On an empty set the result is 0, and that 0 does not stick: after the adds a call without
  // rescan still finds 3.
  EXPECT_EQ(set.GetSizeMax(false), 0);
  set.Add(Vec(1, {{1, 1, ""}}));
  set.Add(Vec(1, {{1, 1, ""}, {2, 1, ""}, {3, 1, ""}}));
  EXPECT_EQ(set.GetSizeMax(false), 3);
  set.Delete(1);
  // The cached 3 survives deleting the only three-entry vector.
  EXPECT_EQ(set.GetSizeMax(false), 3);
  EXPECT_EQ(set.GetSizeMax(true), 3);  // a rescan never lowers it
  set.Add(Vec(1, {{1, 1, ""}, {2, 1, ""}, {3, 1, ""}, {4, 1, ""}}));
  // A larger vector added later is not seen until a rescan; Clear drops the cache, so the next
  // call finds 1.
  EXPECT_EQ(set.GetSizeMax(false), 3);
  EXPECT_EQ(set.GetSizeMax(true), 4);
  set.Clear();
  set.Add(Vec(1, {{1, 1, ""}}));
  EXPECT_EQ(set.GetSizeMax(false), 1);
}

TEST(DescriptorSet, Shuffle) {
  // One vector: no draw.
  ResetRng();
  LRSMFv2 one;
  one.Add(Vec(0, {}));
  one.Shuffle();
  std::mt19937 fresh(0);
  // After ResetRng the shared generator matches a fresh mt19937 seeded with 0, so comparing the
  // next number shows whether Shuffle drew any.
  EXPECT_EQ(Rng()(), fresh());

  // n vectors: n-1 draws, each taking one of the vectors not yet drawn to the
  // end; the drawn ones end in the order drawn.
  ResetRng();
  const int n = 6;
  LRSMFv2 set;
  for (int i = 0; i < n; ++i) set.Add(Vec(i, {}));
  set.Shuffle();
  std::mt19937 gen(0);
  std::vector<double> rest{0, 1, 2, 3, 4, 5}, drawn;
  for (int m = n; m > 1; --m) {
    // The draw is scaled to a position in [0, m) by taking the high 32 bits of draw × m: with m =
    // 6, a draw of 2^31 gives k = 3.
    const auto k = static_cast<size_t>((static_cast<uint64_t>(gen()) * m) >> 32);
    drawn.push_back(rest[k]);
    rest.erase(rest.begin() + static_cast<long>(k));
  }
  // The one vector never drawn comes first, followed by the drawn ones.
  std::vector<double> want = rest;
  want.insert(want.end(), drawn.begin(), drawn.end());
  std::vector<double> got;
  for (int i = 0; i < n; ++i) got.push_back(set[i].Prp());
  EXPECT_EQ(got, want);
  EXPECT_EQ(Rng()(), gen());  // no further number drawn
  // Reseeds again so the draws made here do not shift the generator for later tests.
  ResetRng();
}

TEST(DescriptorSet, CompareElements) {
  LRSMFv2 set;
  set.Add(Vec(1, {{2, 4, ""}, {1, 3, ""}}));  // unsorted: sorted by the comparison
  set.Add(Vec(2, {}));
  set.Add(Vec(3, {{1, 3, ""}, {2, 4, ""}}));
  // Metric 1 is the Euclidean distance: vector 0 against the empty vector 1 gives sqrt(3² + 4²) =
  // 5.
  EXPECT_EQ(set.CompareElements(0, 1), 5.0);
  EXPECT_TRUE(set[0].Sorted());
  EXPECT_EQ(set.CompareElements(0, 2), 0.0);
  set.SetSigma(2.0);
  set.SetMetric(2);
  EXPECT_EQ(set.CompareElements(0, 2), 1.0);
  set.SetMetric(3);
  LRDsc ext;
  ext.Add(1, 3, "");
  // With sigma 2, metric 3 gives exp(-d²/(2σ²)): entry (2,4) has no partner in ext, so d² = 16 and
  // the result is exp(-16/8).
  EXPECT_DOUBLE_EQ(set.CompareElementsToExt(0, ext), std::exp(-16.0 / 8.0));
  set.SetMetric(4);
  EXPECT_EQ(set.CompareElements(2, 0), 1.0);
  // Position 3 is one past the three vectors, and a negative position also throws.
  EXPECT_THROW(set.CompareElements(0, 3), ListIndexError);
  EXPECT_THROW(set.CompareElementsToExt(-1, ext), ListIndexError);

  set.SetMetric(5);
  // An unknown metric does not throw: each call prints one "BUG" line to standard output and
  // returns NaN.
  testing::internal::CaptureStdout();
  const double r = set.CompareElements(0, 2);
  const double r2 = set.CompareElementsToExt(0, ext);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BUG: Metric 5 not implemented\nBUG: Metric 5 not implemented\n");
  EXPECT_TRUE(std::isnan(r));
  EXPECT_TRUE(std::isnan(r2));
}
