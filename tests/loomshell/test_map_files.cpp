// Reading coordinate files and the latent samples of model files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "errors.h"
#include "map_files.h"
#include "map_test_support.h"

using namespace suite;
using namespace suite::loomshell;
using loomshell_test::kData;
using loomshell_test::WriteTemp;

namespace {

// Each fragment must occur somewhere in the message, which is printed in full on failure.
void ExpectMentions(const std::string& message, const std::vector<std::string>& parts) {
  for (const std::string& p : parts) EXPECT_NE(message.find(p), std::string::npos) << message;
}

// A valid block: an opening title line, two rows of three comma-separated reals and a closing
// title line. The bad-input cases below change one line of it.
const std::vector<std::string> kOneBlock = {
    "*.*.*.*.*/ Z3D \\*.*.*.*.*",
    "1.00000,2.00000,3.00000",
    "-0.50000,0.00000,4.25000",
    ".*.*.*.*.\\ Z3D /.*.*.*.*.",
};

}  // namespace

TEST(CoordinateFile, OneBlockGivesItsRowsAsPoints) {
  const std::vector<Vec3d> pts = ParseCoordinateLines(kOneBlock, "a.mat");
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0], (Vec3d{1, 2, 3}));
  EXPECT_EQ(pts[1], (Vec3d{-0.5, 0, 4.25}));
}

TEST(CoordinateFile, BlockOfOnePoint) {
  const std::vector<Vec3d> pts = ParseCoordinateLines(
      {"*.*.*.*.*/ Z3D \\*.*.*.*.*", "7.00000,8.00000,9.00000", ".*.*.*.*.\\ Z3D /.*.*.*.*."},
      "a.mat");
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0], (Vec3d{7, 8, 9}));
}

TEST(CoordinateFile, SeveralBlocksAreReadBlockAfterBlock) {
  // A Z3D.mat that two projection runs appended to; written with CR LF line
  // ends and a blank line between the blocks to make sure neither matters.
  const std::string path =
      WriteTemp("two_blocks.mat",
                "*.*.*.*.*/ Z3D \\*.*.*.*.*\r\n1,2,3\r\n4,5,6\r\n.*.*.*.*.\\ Z3D /.*.*.*.*.\r\n\r\n"
                "*.*.*.*.*/ Z3D \\*.*.*.*.*\r\n7,8,9,10,11\r\n.*.*.*.*.\\ Z3D /.*.*.*.*.\r\n");
  // Blocks are joined in file order, two points and then one.
  const std::vector<Vec3d> pts = ReadCoordinateFile(path);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], (Vec3d{1, 2, 3}));
  EXPECT_EQ(pts[1], (Vec3d{4, 5, 6}));
  EXPECT_EQ(pts[2], (Vec3d{7, 8, 9}));  // fields past the third are ignored

  // The sample run's file holds blocks of 12 and 8 instances.
  const std::vector<Vec3d> sample = ReadCoordinateFile(kData + "map25Z3D.mat");
  ASSERT_EQ(sample.size(), 20u);
  EXPECT_EQ(sample[12], (Vec3d{-0.70351, -1.28287, -0.67501}));  // first row of block 2
}

// The writer's spellings Nan, +Inf and -Inf parse to NaN and ±infinity without a conversion error.
TEST(CoordinateFile, NonFiniteValuesAsTheWriterSpellsThem) {
  const std::vector<Vec3d> pts = ParseCoordinateLines(
      {"*.*.*.*.*/ Z3D \\*.*.*.*.*", "Nan,+Inf,-Inf", ".*.*.*.*.\\ Z3D /.*.*.*.*."}, "a.mat");
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_TRUE(std::isnan(pts[0].x));
  EXPECT_EQ(pts[0].y, INFINITY);
  EXPECT_EQ(pts[0].z, -INFINITY);
}

// Read as they stand, and listed with their place: the loader leaves them off.
TEST(CoordinateFile, PointsThatAreNotFiniteAreListedWithTheirLines) {
  // 1e400 overflows double, so those rows read as ±infinity.
  const std::string path =
      WriteTemp("nonfinite.mat",
                "*.*.*.*.*/ Z3D \\*.*.*.*.*\n1,2,3\n1e400,0,0\n4,5,6\n0,nan,0\n"
                ".*.*.*.*.\\ Z3D /.*.*.*.*.\n*.*.*.*.*/ Z3D \\*.*.*.*.*\n0,0,-1e400\n7,8,9\n"
                ".*.*.*.*.\\ Z3D /.*.*.*.*.\n");
  std::vector<LeftOffRow> off;
  const std::vector<Vec3d> pts = ReadCoordinateFile(path, &off);
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts[1].x, INFINITY);
  EXPECT_TRUE(std::isnan(pts[3].y));
  EXPECT_EQ(pts[4].z, -INFINITY);
  ASSERT_EQ(off.size(), 3u);
  const struct {
    size_t index;
    long line;
    const char* text;
  } expected[] = {{1, 3, "1e400,0,0"}, {3, 5, "0,nan,0"}, {4, 8, "0,0,-1e400"}};
  for (size_t i = 0; i < off.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(off[i].index, expected[i].index);
    EXPECT_EQ(off[i].line, expected[i].line);
    EXPECT_EQ(off[i].text, expected[i].text);
  }
  // Cleared first, so the check below sees only what reading the sample file reports.
  off.clear();
  ReadCoordinateFile(kData + "map25Z3D.mat", &off);
  EXPECT_TRUE(off.empty());
}

// Each case changes one line of a valid block (or the whole file) and says what
// the reader must report.
TEST(CoordinateFile, BadInputNamesFileLineAndText) {
  // Kind names the expected exception: ConvertError, ListIndexError, or any other Failure.
  enum class Kind { Convert, ListIndex, Other };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Kind kind;
    std::vector<std::string> inMessage;
  };
  auto with = [](size_t i, const std::string& line) {
    std::vector<std::string> v = kOneBlock;
    v[i] = line;
    return v;
  };
  std::vector<std::string> unclosed = kOneBlock;
  unclosed.pop_back();
  std::vector<std::string> twoOpen = kOneBlock;
  twoOpen.insert(twoOpen.begin() + 2, kOneBlock[0]);
  const Case cases[] = {
      {"two fields", with(2, "1.0,2.0"), Kind::ListIndex, {"f.mat, line 3", "\"1.0,2.0\""}},
      {"empty row", with(1, ""), Kind::ListIndex, {"f.mat, line 2", "found 0"}},
      {"not a number", with(2, "1.0,abc,2.0"), Kind::Convert, {"f.mat, line 3", "abc"}},
      {"decimal comma", with(1, "1,5;2,5;3,5"), Kind::Convert, {"line 2", "5;2"}},
      {"no closing line", unclosed, Kind::ListIndex, {"f.mat, line 1", "no closing line"}},
      {"block inside block", twoOpen, Kind::Other, {"f.mat, line 3", "new block"}},
      {"closing title differs",
       with(3, ".*.*.*.*.\\ Z /.*.*.*.*."),
       Kind::Other,
       {"line 4", "\"Z\""}},
      {"text before the block", with(0, "x,y,z"), Kind::Other, {"f.mat, line 1", "\"x,y,z\""}},
      {"no block at all", {}, Kind::Other, {"f.mat", "no titled matrix block"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Returning normally counts as a failure. A caught Failure is then classified with
    // dynamic_cast, the specific classes first.
    try {
      ParseCoordinateLines(c.lines, "f.mat");
      ADD_FAILURE() << "no error";
    } catch (const Failure& e) {
      const Kind got = dynamic_cast<const ConvertError*>(&e)     ? Kind::Convert
                       : dynamic_cast<const ListIndexError*>(&e) ? Kind::ListIndex
                                                                 : Kind::Other;
      EXPECT_EQ(got, c.kind) << e.what();
      ExpectMentions(e.what(), c.inMessage);
    }
  }
}

// The message must contain the path exactly as it was given.
TEST(CoordinateFile, MissingFileIsAFileErrorNamingIt) {
  try {
    ReadCoordinateFile("File of 3D PCA coordinates of instances (.mat)");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("File of 3D PCA coordinates of instances (.mat)"),
              std::string::npos);
  }
}

// The sample model file holds 25 latent samples.
TEST(LatentSamples, ScanOfAModelFileInTheEngineLayout) {
  const std::vector<Vec2d> s = ReadLatentSamples(kData + "map25.xml");
  ASSERT_EQ(s.size(), 25u);
  // The first sample shares the opening tag's line; the traits that follow the
  // closing tag are not taken.
  EXPECT_EQ(s[0], (Vec2d{-1.0, 0.23607}));
  EXPECT_EQ(s[1], (Vec2d{-0.91667, -0.57295}));
  EXPECT_EQ(s[24], (Vec2d{1.0, -0.11803}));
}

// Rows with three fields or none give (0, 0) instead of an error, and nothing after the closing
// tag is read.
TEST(LatentSamples, LinesWithoutTwoFieldsGiveTheOrigin) {
  const std::vector<Vec2d> s =
      ScanLatentSamples({"<GTM>", "  <LatentSamples>0.5,0.25", "1,2,3", "", "-1,1",
                         "</LatentSamples>", "this line is past the samples and never read: ,,,"},
                        "m.xml");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], (Vec2d{0.5, 0.25}));
  EXPECT_EQ(s[1], (Vec2d{0, 0}));
  EXPECT_EQ(s[2], (Vec2d{0, 0}));
  EXPECT_EQ(s[3], (Vec2d{-1, 1}));
}

// Only the message is checked here, not the exception class. Unlike coordinate files, any
// non-finite sample makes the whole file fail.
TEST(LatentSamples, BadInputNamesFileAndLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> inMessage;
  };
  const Case cases[] = {
      {"no element", {"<GTM>", "</GTM>"}, {"m.xml", "no <LatentSamples>"}},
      {"never closed", {"<GTM>", "  <LatentSamples>1,2", "3,4"}, {"m.xml, line 2", "no closing"}},
      {"closing tag after a sample",
       {"  <LatentSamples>1,2", "3,4</LatentSamples>"},
       {"m.xml, line 2", "line of its own"}},
      {"one-line element", {"  <LatentSamples>1,2</LatentSamples>"}, {"m.xml, line 1"}},
      {"closing before opening", {"</LatentSamples>"}, {"m.xml, line 1"}},
      {"opened twice",
       {"<LatentSamples>1,2", "<LatentSamples>3,4", "</LatentSamples>"},
       {"m.xml, line 2", "second"}},
      {"not a number", {"<LatentSamples>1,2", "3,x4", "</LatentSamples>"}, {"m.xml, line 2", "x4"}},
      // A real that is not finite refuses the file, wherever the sample stands.
      {"infinite x",
       {"<GTM>", "<LatentSamples>1,2", "1e400,0.5", "</LatentSamples>"},
       {"m.xml, line 3", "\"1e400,0.5\"", "not a pair of finite numbers"}},
      {"infinite y",
       {"<LatentSamples>1,2", "0.5,-1e400", "</LatentSamples>"},
       {"m.xml, line 2", "\"0.5,-1e400\"", "not a pair of finite numbers"}},
      {"not a number on the opening line",
       {"  <LatentSamples>nan,0", "1,2", "</LatentSamples>"},
       {"m.xml, line 1", "\"  <LatentSamples>nan,0\"", "not a pair of finite numbers"}},
      {"infinity as the writer spells it",
       {"<LatentSamples>1,2", "3,4", "+Inf,0", "</LatentSamples>"},
       {"m.xml, line 3", "\"+Inf,0\"", "not a pair of finite numbers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ScanLatentSamples(c.lines, "m.xml");
      ADD_FAILURE() << "no error";
    } catch (const Failure& e) {
      ExpectMentions(e.what(), c.inMessage);
    }
  }
}
