// The model file and the result files: exact text, round trips, and how each
// reader takes malformed values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cgtm.h"
#include "errors.h"
#include "gtmfull.h"
#include "gtmsparse.h"
#include "numtext.h"
#include "temp_folder_test.h"
#include "textfiles.h"
#include "ugtm_options.h"
#include "ugtmmn.h"
#include "ugtmxml.h"

using namespace suite;

namespace {

// Read returns a file's whole text through ReadFile, for exact comparison with the expected texts.
class ModelFileTest : public TempFolderTest {
 protected:
  static std::string Read(const std::string& path) { return ReadFile(path); }
};

// Reals that five decimals would lose (1e-6, 1/3) and ones with exact short
// forms, so that the text shows both.
void FillLatent(TGTMBase& g) {
  // Four latent samples and two latent traits in two dimensions, 1-based; both expected texts show
  // these rows under LatentSamples and LatentTraits.
  DimMatrix(g.MatX(), 4, 2);
  const double x[4][2] = {{-1, 0.25}, {-0.5, -1}, {0.5, 1}, {1, -0.75}};
  for (int k = 1; k <= 4; ++k) {
    g.MatX()[k][1] = x[k - 1][0];
    g.MatX()[k][2] = x[k - 1][1];
  }
  DimMatrix(g.MatM(), 2, 2);
  g.MatM()[1][1] = -1;
  g.MatM()[1][2] = -1;
  g.MatM()[2][1] = 1;
  g.MatM()[2][2] = 1;
}

// W gets columns 0 to M = 2 for each of the D = 2 rows, so each Manifold row of the text carries
// three values; 1e-6 is the one written as 1e-06.
void FillWeights(TGTMBase& g) {
  DimMatrix(g.W(), 2, 2);
  const double w[2][3] = {{0, 1.5, -0.125}, {2, 1e-6, 3}};
  for (int d = 1; d <= 2; ++d)
    for (int m = 0; m <= 2; ++m) g.W()[d][m] = w[d - 1][m];
}

// A classic model with D = 2, K = 4, M = 2.
void FillClassic(TcGTM& g) {
  // Sizes go into the attributes D, N, K and M; ISTD becomes Preprocess and Alpha the Manifold's
  // alpha, which the dense reader does not take back.
  g.N() = 5;
  g.D() = 2;
  g.K() = 4;
  g.M() = 2;
  g.NIter() = 7;
  g.ISTD() = 1;
  g.Sigma() = 2.82;
  g.Beta() = 12.5;
  g.Alpha() = 0.01;
  DimVector(g.Mean(), 2);
  g.Mean()[1] = 0.5;
  g.Mean()[2] = -2.25;
  DimVector(g.SD(), 2);
  g.SD()[1] = 1;
  g.SD()[2] = 1e-6;
  DimMatrix(g.PC123(), 2, 3);
  const double p[2][3] = {{0.1, 0.2, 0.3}, {1.0 / 3.0, -4, 0}};
  for (int d = 1; d <= 2; ++d)
    for (int c = 1; c <= 3; ++c) g.PC123()[d][c] = p[d - 1][c - 1];
  FillWeights(g);
  FillLatent(g);
}

// The same weights and latent points with no scaling, beta or alpha, matching kMultinomialText.
void FillMultinomial(TuGTMMN& g) {
  g.N() = 3;
  g.D() = 2;
  g.K() = 4;
  g.M() = 2;
  g.NIter() = 0;
  g.Sigma() = 0.5;
  FillWeights(g);
  FillLatent(g);
}

const char* const kClassicText =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<GTM D=\"2\" N=\"5\" Type=\"BISHOP\" nIter=\"7\" Preprocess=\"1\">\n"
    "  <Mean D=\"2\">0.5,-2.25\n"
    "</Mean>\n"
    "  <SD D=\"2\">1,1e-06\n"
    "</SD>\n"
    "  <PC123 D=\"2\">0.1,0.2,0.3\n"
    "0.3333333333333333,-4,0\n"
    "</PC123>\n"
    "  <Manifold D=\"2\" K=\"4\" M=\"2\" beta=\"12.5\" alpha=\"0.01\" sigma=\"2.82\">0,1.5,-0.125\n"
    "2,1e-06,3\n"
    "</Manifold>\n"
    "  <LatentSamples>-1,0.25\n"
    "-0.5,-1\n"
    "0.5,1\n"
    "1,-0.75\n"
    "</LatentSamples>\n"
    "  <LatentTraits>-1,-1\n"
    "1,1\n"
    "</LatentTraits>\n"
    "</GTM>\n";

const char* const kMultinomialText =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<GTM D=\"2\" N=\"3\" Type=\"MULTINOMIAL\" nIter=\"0\">\n"
    "  <Manifold D=\"2\" K=\"4\" M=\"2\" sigma=\"0.5\">0,1.5,-0.125\n"
    "2,1e-06,3\n"
    "</Manifold>\n"
    "  <LatentSamples>-1,0.25\n"
    "-0.5,-1\n"
    "0.5,1\n"
    "1,-0.75\n"
    "</LatentSamples>\n"
    "  <LatentTraits>-1,-1\n"
    "1,1\n"
    "</LatentTraits>\n"
    "</GTM>\n";

// Replaces the one occurrence of `from` (the test fails when there is none).
std::string Edit(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced; on a miss the failure is recorded and the text comes back
  // unchanged, so the test goes on.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Compares the stored bits, so 0.0 and -0.0 differ where == would call them equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both index ranges are inclusive; each differing cell is reported with its indices.
void ExpectSameMatrix(const TMatrix& a, const TMatrix& b, int r0, int r1, int c0, int c1,
                      const char* what) {
  for (int i = r0; i <= r1; ++i)
    for (int j = c0; j <= c1; ++j)
      EXPECT_TRUE(SameBits(a[i][j], b[i][j])) << what << "[" << i << "][" << j << "]";
}

// Switches the C locale to one with a decimal comma for the scope, when the
// system has one.
class CommaLocale {
 public:
  // The current name is copied into a string because a later setlocale call may overwrite the
  // buffer it returns; if none of the three names exists, the locale stays as it was and the test
  // runs without a comma.
  CommaLocale() {
    saved_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) return;
  }
  // Restores the saved locale so later tests see the one they started with.
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

}  // namespace

// ---- writer -------------------------------------------------------------------

TEST_F(ModelFileTest, ClassicModelTextIsExact) {
  // Under a decimal-comma locale the writer must still print 0.5 and 12.5 with points.
  CommaLocale comma;
  TcGTM g;
  FillClassic(g);
  const std::string file = Path("m.xml");
  // Old content that the writer must replace, not append to.
  Write("m.xml", "old content that must go");
  TGTMXML().WriteGTMModel(g, file);
  EXPECT_EQ(Read(file), kClassicText);
}

TEST_F(ModelFileTest, ModelKindsWriteTheirOwnElements) {
  TuGTMMN mn;
  FillMultinomial(mn);
  TGTMXML().WriteGTMModel(mn, Path("mn.xml"));
  EXPECT_EQ(Read(Path("mn.xml")), kMultinomialText);

  // A bare dense model: Preprocess but no type, no scaling elements, and a
  // Manifold without beta and alpha.
  TGTMFull full;
  full.N() = 5;
  full.D() = 2;
  full.K() = 4;
  full.M() = 2;
  full.ISTD() = 3;
  full.Sigma() = 2.82;
  FillWeights(full);
  FillLatent(full);
  TGTMXML().WriteGTMModel(full, Path("full.xml"));
  const std::vector<std::string> lines = SplitLines(Read(Path("full.xml")));
  ASSERT_GE(lines.size(), 4u);
  // TGTMFull writes Preprocess from ISTD but no Type, and its Manifold has no beta or alpha.
  EXPECT_EQ(lines[1], "<GTM D=\"2\" N=\"5\" nIter=\"0\" Preprocess=\"3\">");
  EXPECT_EQ(lines[2], "  <Manifold D=\"2\" K=\"4\" M=\"2\" sigma=\"2.82\">0,1.5,-0.125");

  TGTMSparse sparse;
  sparse.N() = 3;
  sparse.D() = 2;
  sparse.K() = 4;
  sparse.M() = 2;
  sparse.Sigma() = 0.5;
  FillWeights(sparse);
  FillLatent(sparse);
  TGTMXML().WriteGTMModel(sparse, Path("sparse.xml"));
  // TGTMSparse writes the multinomial text without the Type attribute.
  EXPECT_EQ(Read(Path("sparse.xml")),
            Edit(kMultinomialText, " Type=\"MULTINOMIAL\"", ""));
}

TEST_F(ModelFileTest, UnwritableFileIsAFileError) {
  TcGTM g;
  FillClassic(g);
  // A missing directory makes the open fail, reported as FileError.
  EXPECT_THROW(TGTMXML().WriteGTMModel(g, Path("no/such/dir/m.xml")), FileError);
}

// ---- round trips ----------------------------------------------------------------

TEST_F(ModelFileTest, ClassicRoundTripKeepsEveryBit) {
  // Reading under the comma locale must still take points as decimal separators.
  CommaLocale comma;
  const std::string file = Write("m.xml", kClassicText);
  TcGTM g;
  TGTMXML().ReadGTMModel(g, file);
  TcGTM want;
  FillClassic(want);
  EXPECT_EQ(g.N(), 5);
  EXPECT_EQ(g.D(), 2);
  EXPECT_EQ(g.K(), 4);
  EXPECT_EQ(g.M(), 2);
  EXPECT_EQ(g.NIter(), 7);
  EXPECT_EQ(g.ISTD(), 1);
  // Same bits, not nearness: the written text must give back the very double.
  EXPECT_TRUE(SameBits(g.Sigma(), 2.82));
  EXPECT_TRUE(SameBits(g.Beta(), 12.5));
  EXPECT_EQ(g.Alpha(), 0.0);  // alpha is for the options, not the model
  for (int d = 1; d <= 2; ++d) {
    EXPECT_TRUE(SameBits(g.Mean()[d], want.Mean()[d]));
    EXPECT_TRUE(SameBits(g.SD()[d], want.SD()[d]));  // 1e-6 survives
  }
  ExpectSameMatrix(g.PC123(), want.PC123(), 1, 2, 1, 3, "PC123");
  ExpectSameMatrix(g.W(), want.W(), 1, 2, 0, 2, "W");
  ExpectSameMatrix(g.MatX(), want.MatX(), 1, 4, 1, 2, "MatX");
  ExpectSameMatrix(g.MatM(), want.MatM(), 1, 2, 1, 2, "MatM");

  // Written again: the same text but for alpha, which the dense reader leaves.
  TGTMXML().WriteGTMModel(g, Path("again.xml"));
  // Rewritten after reading, the text differs only in alpha.
  EXPECT_EQ(Read(Path("again.xml")), Edit(kClassicText, "alpha=\"0.01\"", "alpha=\"0\""));
}

TEST_F(ModelFileTest, MultinomialRoundTripGivesTheSameText) {
  const std::string file = Write("mn.xml", kMultinomialText);
  TuGTMMN g;
  TGTMXML().ReadGTMModel(g, file);
  TGTMXML().WriteGTMModel(g, Path("again.xml"));
  EXPECT_EQ(Read(Path("again.xml")), kMultinomialText);
  // 1e-6 in the second row's middle column comes back exact.
  EXPECT_TRUE(SameBits(g.W()[2][1], 1e-6));
}

TEST_F(ModelFileTest, MultinomialFileReadsIntoADenseModelAsTheViewerDoes) {
  const std::string file = Write("mn.xml", kMultinomialText);
  TGTMFull g;
  // A preset of 4 must be replaced by 0 when the file has no Preprocess.
  g.ISTD() = 4;
  TGTMXML().ReadGTMModel(g, file);
  EXPECT_EQ(g.ISTD(), 0);  // no "Preprocess" in the file
  EXPECT_EQ(g.D(), 2);
  EXPECT_EQ(g.K(), 4);
  EXPECT_EQ(g.M(), 2);
  EXPECT_EQ(g.Sigma(), 0.5);
  EXPECT_EQ(g.Beta(), 0.0);  // no "beta" either
  EXPECT_EQ(g.MatX()[4][2], -0.75);
  EXPECT_EQ(g.MatM()[2][1], 1);
}

// A map trained, saved and loaded again gives the same responsibilities for
// its own data, to the last bit: five decimals used to lose that.
TEST_F(ModelFileTest, SavedTrainedMapReproducesItsOwnMap) {
  // 24 instances of three descriptors written with FormatRoundTrip, so the data file loses no
  // bits; each line's label is its instance number.
  std::string svm;
  for (int n = 1; n <= 24; ++n) {
    const double a = std::sin(n * 0.7), b = std::cos(n * 1.3), c = 0.001 * n;
    svm += IntToStr(n) + " 1:" + FormatRoundTrip(a) + " 2:" + FormatRoundTrip(b) +
           " 3:" + FormatRoundTrip(c) + "\n";
  }
  const std::string data = Write("data.svm", svm);

  TcGTM trained;
  trained.ISTD() = 1;
  trained.ReadMols(data, 0, -1);
  trained.Init1(9, 4, -1, -1);
  trained.Expectation();
  trained.LogLikelyhood();
  for (int i = 0; i < 3; ++i) {
    trained.Maximization();
    trained.Expectation();
    trained.LogLikelyhood();
  }
  const std::string model = Path("run.xml");
  TGTMXML().WriteGTMModel(trained, model);
  // Writes trainR.svm, which the applied model's result must reproduce.
  WriteGTMMat(trained, Path("train"), false, false);

  TcGTM loaded;
  TGTMXML().ReadGTMModel(loaded, model);
  loaded.Restart() = true;
  TMatrix ZT;
  int NMax = 0;
  // The loaded model reads the same data into ZT, with NMax its instance count, and projects it.
  loaded.ReadMols(data, ZT, NMax, 0, -1);
  loaded.Init(NMax);
  loaded.Project(ZT, NMax);
  loaded.LogLikelyhood();
  WriteGTMMat(loaded, Path("apply"), false, false);

  // Both the text of the R file and every bit of R for 9 nodes and 24 instances must agree.
  EXPECT_EQ(Read(Path("applyR.svm")), Read(Path("trainR.svm")));
  ExpectSameMatrix(loaded.R(), trained.R(), 1, 9, 1, 24, "R");
  // And the file itself survives another round.
  TGTMXML().WriteGTMModel(loaded, Path("again.xml"));
  // The trained file carries alpha 1, which the reader leaves at 0.
  EXPECT_EQ(Read(Path("again.xml")),
            Edit(Read(model), "alpha=\"1\"", "alpha=\"0\""));
}

// ---- dense reader: one fixture, one change per case -------------------------------

namespace {
// Reads means the file loads; each other value names the exception the case must raise.
enum class Outcome { Reads, Convert, ListIndex, Failure, Fatal };
struct DenseCase {
  const char* name;
  const char* from;
  const char* to;
  Outcome outcome;
  const char* message;  // part of the message, or what was read
};
}  // namespace

TEST_F(ModelFileTest, DenseReaderTakesEachValueLenientlyOrStrictly) {
  // The counts follow from the sizes: with D = 2 and M = 32767 the Manifold needs 2 x 32768 =
  // 65536 values against the 23 characters of its two rows; LatentTraits, cut to one row, leaves 6
  // characters for 4 values; K = 40000 passes the 32767 cap.
  const DenseCase cases[] = {
      // Lenient: scaling, weights, width and precision read 0 when not a number.
      {"sigma", "sigma=\"2.82\"", "sigma=\"2,82\"", Outcome::Reads, "sigma"},
      {"beta", "beta=\"12.5\"", "beta=\"x\"", Outcome::Reads, "beta"},
      {"no beta", " beta=\"12.5\"", "", Outcome::Reads, "beta"},
      {"weight", "0,1.5,-0.125", "0,1.5q,-0.125", Outcome::Reads, "W"},
      {"mean", "0.5,-2.25", "0.5,abc", Outcome::Reads, "Mean"},
      {"blanks", "0,1.5,-0.125", " 0 , 1.5\t-0.125 ", Outcome::Reads, "W blanks"},
      {"pc123", "0.1,0.2,0.3", "0.1,--0.2,0.3", Outcome::Reads, "PC123"},
      // Strict: sizes, counts and latent coordinates.
      {"latent", "0.5,1\n", "0.5,1.0.0\n", Outcome::Convert, "line 15: LatentSamples row 3"},
      {"trait", "1,1\n</Latent", "1,1e\n</Latent", Outcome::Convert, "\"1e\""},
      {"N", "N=\"5\"", "N=\"5x\"", Outcome::Convert, "line 2: attribute N of GTM"},
      {"no nIter", " nIter=\"7\"", "", Outcome::Convert, "attribute nIter"},
      {"K", "K=\"4\"", "K=\"four\"", Outcome::Convert, "line 10: attribute K of Manifold"},
      {"Preprocess", "Preprocess=\"1\"", "Preprocess=\"1.5\"", Outcome::Convert, "Preprocess"},
      // Too few values.
      {"short row", "2,1e-06,3", "2,1e-06", Outcome::ListIndex, "Manifold row 2 holds 2 values"},
      {"few rows", "-1,-1\n1,1\n", "-1,-1\n1\n1,1\n", Outcome::ListIndex,
       "LatentTraits row 2 holds 1 values"},
      // Text too short for the declared sizes is refused before dimensioning.
      {"short traits", "-1,-1\n1,1\n", "-1,-1\n", Outcome::ListIndex,
       "LatentTraits declares 4 values, its text of 6 characters cannot hold them"},
      {"wide manifold", "M=\"2\"", "M=\"32767\"", Outcome::ListIndex,
       "Manifold declares 65536 values, its text of 23 characters cannot hold them"},
      {"short mean", "0.5,-2.25", "0.5", Outcome::ListIndex, "Mean holds 1 values"},
      // Sizes beyond the array cap cannot be dimensioned.
      {"huge K", "K=\"4\"", "K=\"40000\"", Outcome::Failure, "more than 32767"},
      // Sizes below 1 leave nothing to read.
      {"negative K", "K=\"4\"", "K=\"-5\"", Outcome::Failure,
       "line 10: attribute K of Manifold is -5, less than 1"},
      {"zero M", "M=\"2\"", "M=\"0\"", Outcome::Failure, "attribute M of Manifold is 0"},
      {"zero D", "<GTM D=\"2\"", "<GTM D=\"0\"", Outcome::Failure,
       "line 2: attribute D of GTM is 0, less than 1"},
      {"zero N", "N=\"5\"", "N=\"0\"", Outcome::Failure, "attribute N of GTM is 0"},
      // Something other than elements under the root.
      {"comment", "  <SD", "  <!-- note -->\n  <SD", Outcome::Failure, "line 5: the root"},
      {"text", "  <SD", "  stray\n  <SD", Outcome::Failure, "other than elements"},
      {"malformed", "</PC123>", "</PC12>", Outcome::Failure, "malformed XML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes one spot of the classic text and reads it into a fresh model.
    const std::string file = Write("m.xml", Edit(kClassicText, c.from, c.to));
    TcGTM g;
    try {
      TGTMXML().ReadGTMModel(g, file);
      // Reaching here means no exception, so the case must be a lenient one.
      EXPECT_EQ(c.outcome, Outcome::Reads);
      const std::string what = c.message;
      if (what == "sigma") { EXPECT_EQ(g.Sigma(), 0.0); }
      if (what == "beta") { EXPECT_EQ(g.Beta(), 0.0); }
      // '1.5q' in row 1 reads as 0 in W[1][1], column 0 holding the row's first value, while
      // -0.125 after it still lands in W[1][2].
      if (what == "W") { EXPECT_EQ(g.W()[1][1], 0.0); }
      if (what == "W") { EXPECT_EQ(g.W()[1][2], -0.125); }
      // Blanks around the values and a tab in place of a comma still give 1.5 and -0.125 in their
      // columns.
      if (what == "W blanks") { EXPECT_EQ(g.W()[1][1], 1.5); }
      if (what == "W blanks") { EXPECT_EQ(g.W()[1][2], -0.125); }
      if (what == "Mean") { EXPECT_EQ(g.Mean()[2], 0.0); }
      if (what == "PC123") { EXPECT_EQ(g.PC123()[1][2], 0.0); }
      // LatentTraits is the file's last element, so its value shows that reading went on past the
      // lenient value.
      EXPECT_EQ(g.MatM()[2][2], 1);  // the rest read on
    } catch (const ConvertError& e) {
      EXPECT_EQ(c.outcome, Outcome::Convert) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Conversion errors must name the file as well as the place.
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    } catch (const ListIndexError& e) {
      EXPECT_EQ(c.outcome, Outcome::ListIndex) << e.what();
      // For too few values only the message part is checked, not the file name.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    } catch (const Failure& e) {
      EXPECT_EQ(c.outcome, Outcome::Failure) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

// A real that is a number but not a finite one is refused by every reader,
// wherever it stands, naming the file, its line and its text: read, it would
// project every instance to NaN. Each case puts `X` where a real stands.
TEST_F(ModelFileTest, EveryRealThatIsNotFiniteIsRefusedWithItsLine) {
  // Dense reads into TcGTM, Sparse into TuGTMMN from the multinomial text, Options into
  // TRGtmOptions.
  enum Reader { Dense, Sparse, Options };
  const struct {
    Reader reader;
    const char* from;
    const char* to;
    long line;
    const char* what;
  } cases[] = {
      {Dense, "0.5,-2.25", "0.5,X", 3, "Mean value 2"},
      {Dense, "0.5,-2.25\n", "0.5,\nX\n", 4, "Mean value 2"},  // the list goes on a line below
      {Dense, "1,1e-06\n</SD>", "X,1e-06\n</SD>", 5, "SD value 1"},
      {Dense, "0.3333333333333333,-4,0", "0.3333333333333333,X,0", 8, "PC123 row 2"},
      {Dense, "sigma=\"2.82\"", "sigma=\"X\"", 10, "attribute sigma of Manifold"},
      {Dense, "beta=\"12.5\"", "beta=\"X\"", 10, "attribute beta of Manifold"},
      {Dense, "alpha=\"0.01\"", "alpha=\"X\"", 10, "attribute alpha of Manifold"},
      {Dense, "0,1.5,-0.125", "X,1.5,-0.125", 10, "Manifold row 1"},
      {Dense, "2,1e-06,3", "2,1e-06,X", 11, "Manifold row 2"},
      {Dense, "1,-0.75", "1,X", 16, "LatentSamples row 4"},
      {Dense, "1,1\n</LatentTraits>", "X,1\n</LatentTraits>", 19, "LatentTraits row 2"},
      {Sparse, "sigma=\"0.5\"", "sigma=\"X\"", 3, "attribute sigma of Manifold"},
      {Sparse, "2,1e-06,3", "2,X,3", 4, "Manifold row 2"},
      {Sparse, "-1,0.25", "X,0.25", 6, "LatentSamples row 1"},
      {Sparse, "-1,-1", "-1,X", 11, "LatentTraits row 1"},
      {Options, "sigma=\"2.82\"", "sigma=\"X\"", 10, "attribute sigma of Manifold"},
      {Options, "alpha=\"0.01\"", "alpha=\"X\"", 10, "attribute alpha of Manifold"},
  };
  // Each place is tried with six spellings: 1e400 and -1E+999 overflow the double range, the rest
  // are NaN and the infinities; 17 places make 102 files.
  for (const auto& c : cases)
    for (const std::string value : {"1e400", "nan", "inf", "-inf", "-1E+999", "NaN"}) {
      SCOPED_TRACE(std::string(c.to) + " with " + value);
      std::string to = c.to;
      to.replace(to.find('X'), 1, value);
      const std::string file =
          Write("m.xml", Edit(c.reader == Sparse ? kMultinomialText : kClassicText, c.from, to));
      try {
        if (c.reader == Dense) {
          TcGTM g;
          TGTMXML().ReadGTMModel(g, file);
        } else if (c.reader == Sparse) {
          TuGTMMN g;
          TGTMXML().ReadGTMModel(g, file);
        } else {
          TRGtmOptions o;
          TGTMXML().ReadGTMModel(o, file);
        }
        ADD_FAILURE() << "read without error";
      } catch (const Failure& e) {
        // The whole message is fixed: file, line, place, the quoted text as written and the
        // verdict.
        EXPECT_EQ(std::string(e.what()), file + ", line " + IntToStr(c.line) + ": " + c.what +
                                             ": \"" + value + "\" is not a finite number");
      }
    }
  // The largest and smallest doubles are finite and read.
  TcGTM g;
  // The largest double in W[1][0], the smallest denormal in W[1][2] and the negated largest as the
  // second Mean value must read back exactly.
  TGTMXML().ReadGTMModel(g, Write("m.xml", Edit(Edit(kClassicText, "0,1.5,-0.125",
                                                     "1.7976931348623157e308,1.5,"
                                                     "-4.9e-324"),
                                                "0.5,-2.25", "0.5,-1.7976931348623157e308")));
  EXPECT_EQ(g.W()[1][0], 1.7976931348623157e308);
  EXPECT_EQ(g.W()[1][2], -4.9e-324);
  EXPECT_EQ(g.Mean()[2], -1.7976931348623157e308);
}

// 121 bytes that declare a Manifold of 32767 x 32768 weights: refused from
// the length of its text, before 8 GiB of weights are dimensioned.
TEST_F(ModelFileTest, SizesTheTextCannotFillAreRefusedBeforeDimensioning) {
  // D = 32767 rows times M + 1 = 32768 columns give the 1073709056 values named below, while the
  // Manifold's text is the single character 0.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<GTM D=\"32767\" N=\"1\" nIter=\"0\">\n"
      "<Manifold K=\"1\" M=\"32767\" beta=\"1\" sigma=\"1.0\">0</Manifold>\n</GTM>\n";
  ASSERT_EQ(text.size(), 121u);
  const std::string file = Write("tiny.xml", text);
  const std::string expected = file +
                               ", line 3: Manifold declares 1073709056 values, its text of 1 "
                               "characters cannot hold them";
  TcGTM dense;
  try {
    TGTMXML().ReadGTMModel(dense, file);
    ADD_FAILURE();
  } catch (const ListIndexError& e) {
    EXPECT_EQ(e.what(), expected);
  }
  // W must not have been dimensioned to the declared size.
  EXPECT_LE(dense.W().Rows(), 1);
  TuGTMMN sparse;  // its reader also wants the Manifold's D
  // D is added to the Manifold so that the sparse reader reaches the same size check.
  const std::string withD = Edit(text, "<Manifold ", "<Manifold D=\"32767\" ");
  EXPECT_THROW(TGTMXML().ReadGTMModel(sparse, Write("tinyD.xml", withD)), ListIndexError);
  EXPECT_LE(sparse.W().Rows(), 1);
}

TEST_F(ModelFileTest, ByteOrderMarkIsSkipped) {
  // The UTF-8 byte order mark in front of the classic text.
  const std::string file = Write("bom.xml", std::string("\xEF\xBB\xBF") + kClassicText);
  TcGTM g;
  TGTMXML().ReadGTMModel(g, file);
  EXPECT_EQ(g.K(), 4);
  EXPECT_EQ(g.MatM()[2][2], 1);
  // Line numbers in messages stay those of the file.
  const std::string bad = Write("bombad.xml", std::string("\xEF\xBB\xBF") +
                                                  Edit(kClassicText, "K=\"4\"", "K=\"x\""));
  try {
    TGTMXML().ReadGTMModel(g, bad);
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find(bad + ", line 10: attribute K"), std::string::npos)
        << e.what();
  }
}

TEST_F(ModelFileTest, ElementOrderMattersOnlyForSizes) {
  const std::string samples =
      "  <LatentSamples>-1,0.25\n-0.5,-1\n0.5,1\n1,-0.75\n</LatentSamples>\n";
  const std::string traits = "  <LatentTraits>-1,-1\n1,1\n</LatentTraits>\n";
  const std::string mean = "  <Mean D=\"2\">0.5,-2.25\n</Mean>\n";

  // Samples before the Manifold that sizes them: the Dim operation refuses.
  {
    // LatentSamples moved before the Manifold: with K and M not yet read, dimensioning the samples
    // fails with FatalSetupError.
    const std::string text = Edit(Edit(kClassicText, samples, ""), "  <Manifold",
                                  samples + "  <Manifold");
    TcGTM g;
    EXPECT_THROW(TGTMXML().ReadGTMModel(g, Write("early.xml", text)), FatalSetupError);
  }
  // Traits before samples and Mean last: D comes from the root, K and M from
  // the Manifold, so everything reads.
  {
    // Traits moved before samples, then Mean moved to the end of the root.
    std::string text = Edit(Edit(kClassicText, traits, ""), samples, traits + samples);
    text = Edit(Edit(text, mean, ""), "</GTM>", mean + "</GTM>");
    TcGTM g;
    TGTMXML().ReadGTMModel(g, Write("late.xml", text));
    EXPECT_EQ(g.Mean()[2], -2.25);
    EXPECT_EQ(g.MatX()[3][2], 1);
    EXPECT_EQ(g.MatM()[1][1], -1);
  }
}

TEST_F(ModelFileTest, UnknownElementsAreReportedByTheDenseReaderOnly) {
  // An unknown Notes element between PC123 and SD.
  const std::string text =
      Edit(kClassicText, "  <SD", "  <Notes>anything</Notes>\n  <SD");
  const std::string file = Write("notes.xml", text);
  TcGTM g;
  testing::internal::CaptureStdout();
  TGTMXML().ReadGTMModel(g, file);
  // The dense reader names the skipped element on standard output and reads on.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "XML reader - ignored node: Notes\n");
  EXPECT_EQ(g.SD()[2], 1e-6);  // and went on

  TuGTMMN mn;
  testing::internal::CaptureStdout();
  TGTMXML().ReadGTMModel(mn, file);  // skips Mean, SD, PC123 and Notes
  // The multinomial reader skips without a word.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(mn.K(), 4);
  EXPECT_EQ(mn.MatX()[4][1], 1);
}

TEST_F(ModelFileTest, MissingFileIsAFileError) {
  TcGTM g;
  // The model reader and the options reader both report a missing file as FileError.
  EXPECT_THROW(TGTMXML().ReadGTMModel(g, Path("none.xml")), FileError);
  TRGtmOptions o;
  EXPECT_THROW(TGTMXML().ReadGTMModel(o, Path("none.xml")), FileError);
}

// A parser that runs out of text stands after the final line break: the
// message says so rather than name a line the file does not have.
TEST_F(ModelFileTest, MalformedFilesNameOnlyLinesTheyHave) {
  // The classic text cut before its closing root tag; the expected place is the count of lines
  // SplitLines finds in it.
  const std::string truncated = Edit(kClassicText, "</GTM>\n", "");
  const long truncatedLines = static_cast<long>(SplitLines(truncated).size());
  // Text that ends after its last line break, or no text at all, is placed at the end of the file;
  // a file whose last line lacks its break names that line.
  const struct {
    const char* what;
    std::string text, place;
  } cases[] = {
      {"matrix file", "*.*.*.*.*/ Prj \\*.*.*.*.*\n0.1,0.2\n.*.*.*.*.\\ Prj /.*.*.*.*.\n",
       ", at the end of the file"},
      {"matrix file, CR LF", "*.*.*.*.*/ Prj \\*.*.*.*.*\r\n0.1,0.2\r\n",
       ", at the end of the file"},
      {"empty file", "", ", at the end of the file"},
      {"no final line break", "0.1,0.2\n0.3,0.4", ", line 2"},
      {"root never closed", truncated, ", line " + IntToStr(truncatedLines)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Write("m.xml", c.text);
    TRGtmOptions o;
    try {
      TGTMXML().ReadGTMModel(o, file);
      ADD_FAILURE() << "read without error";
    } catch (const Failure& e) {
      // Only the prefix is checked: file, place and 'malformed XML', with the parser's own words
      // after it.
      EXPECT_TRUE(std::string(e.what()).starts_with(file + c.place + ": malformed XML: "))
          << e.what();
    }
  }
}

// A row's error names the line of the file it stands on: a character
// reference that separates rows is no line break of the file.
TEST_F(ModelFileTest, RowErrorsNameTheLineOfTheFileTheyStandOn) {
  const auto model = [](const std::string& latent, const std::string& lf) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<GTM D=\"2\" N=\"5\" nIter=\"7\" Preprocess=\"1\"><Manifold D=\"2\" K=\"4\" M=\"2\" "
           "sigma=\"1\">0,1,2" + lf + "3,4,5</Manifold><LatentSamples>" + latent +
           "</LatentSamples><LatentTraits>-1,-1" + lf + "1,1</LatentTraits></GTM>\n";
  };
  const struct {
    const char* what;
    std::string text;
    long line;
  } cases[] = {
      {"&#10;", model("-1,0&#10;0,0&#10;1,x&#10;1,1", "&#10;"), 2},
      {"&#x0A;", model("-1,0&#x0A;0,0&#xa;1,x&#xA;1,1", "&#x0A;"), 2},
      {"&#13;&#10;", model("-1,0&#13;&#10;0,0&#13;&#10;1,x&#13;&#10;1,1", "&#13;"), 2},
      {"&#13; alone", model("-1,0&#13;0,0&#0013;1,x&#13;1,1", "&#13;"), 2},
      {"a reference, then a line feed", model("-1,0&#10;0,0\n1,x\n1,1", "&#10;"), 3},
      {"&#xA;, then a line feed", model("-1,0&#xA;0,0\n1,x\n1,1", "&#xA;"), 3},
      {"&#x0A;, then a line feed", model("-1,0&#x0A;0,0\n1,x\n1,1", "&#x0A;"), 3},
      {"&#xD;&#xA;, then a line feed", model("-1,0&#xD;&#xA;0,0\n1,x\n1,1", "&#xD;&#xA;"), 3},
      {"&#xD; alone, then a line feed", model("-1,0&#xD;0,0\n1,x\n1,1", "&#xD;"), 3},
      {"&#13; before a line feed", model("-1,0\n0,0&#13;\n1,x\n1,1", "&#10;"), 4},
      {"line feeds", model("-1,0\n0,0\n1,x\n1,1", "\n"), 5},
      {"CR LF", model("-1,0\r\n0,0\r\n1,x\r\n1,1", "\r\n"), 5},
      {"CR", model("-1,0\r0,0\r1,x\r1,1", "\r"), 5},
      {"CDATA", model("<![CDATA[-1,0\n0,0\n1,x\n1,1]]>", "&#10;"), 4},
      {"other references", model("-1,0&#32;&amp;&#10;0,0&#10;1,x&#10;1,1", "&#10;"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Write("m.xml", c.text);
    const std::string place = file + ", line " + IntToStr(c.line) + ": LatentSamples row 3";
    // The dense and the sparse reader alike.
    const auto expectPlace = [&](auto& model) {
      try {
        TGTMXML().ReadGTMModel(model, file);
        ADD_FAILURE() << "read without error";
      } catch (const Failure& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(place)) << e.what();
      }
    };
    TcGTM dense;
    expectPlace(dense);
    TuGTMMN sparse;
    expectPlace(sparse);
    // Rows too short are named the same way; the fixed row reads as before.
    try {
      // '1   ' leaves row 3 one value, refused with the same place.
      TGTMXML().ReadGTMModel(dense, Write("m.xml", Edit(c.text, "1,x", "1   ")));
      ADD_FAILURE() << "read without error";
    } catch (const ListIndexError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(place + " holds 1 values")) << e.what();
    }
    // With the row fixed the same text reads, row 3 taking 0.5 and 0.25.
    TGTMXML().ReadGTMModel(dense, Write("m.xml", Edit(c.text, "1,x", "0.5,0.25")));
    EXPECT_EQ(dense.MatX()[3][1], 0.5);
    EXPECT_EQ(dense.MatX()[4][2], 1);
    EXPECT_EQ(dense.MatM()[2][1], 1);
  }
}

// ---- sparse reader ------------------------------------------------------------------

TEST_F(ModelFileTest, SparseReaderIsStrictThroughout) {
  // A non-numeric sigma or weight, which the dense reader turns into 0, is a ConvertError here,
  // named with its place.
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"sigma=\"0.5\"", "sigma=\"abc\"", "attribute sigma of Manifold"},
      {"0,1.5,-0.125", "0,x,-0.125", "line 3: Manifold row 1"},
      {"Manifold D=\"2\"", "Manifold D=\"two\"", "attribute D of Manifold"},
      {"0.5,1\n", "0.5,one\n", "line 8: LatentSamples row 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string file = Write("mn.xml", Edit(kMultinomialText, c.from, c.to));
    TuGTMMN g;
    try {
      TGTMXML().ReadGTMModel(g, file);
      ADD_FAILURE() << "read without error";
    } catch (const ConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// ---- options reader -------------------------------------------------------------------

TEST_F(ModelFileTest, OptionsReaderTakesTypeSizesWidthAndClassicSettings) {
  // Presets show which fields the reader writes: Preprocess and Alpha at -1, NIter 33 and an input
  // file that must survive.
  const auto read = [&](const std::string& text) {
    TRGtmOptions o;
    o.Preprocess = -1;
    o.Alpha = -1;
    o.NIter = 33;
    o.InputFile = "in.svm";
    TGTMXML().ReadGTMModel(o, Write("o.xml", text));
    return o;
  };
  {
    const TRGtmOptions o = read(Edit(kClassicText, "Preprocess=\"1\"", "Preprocess=\"3\""));
    EXPECT_EQ(o.GTMType, BISHOP);
    EXPECT_EQ(o.Preprocess, 3);
    EXPECT_EQ(o.Alpha, 0.01);
    // NSamples takes K = 4 and NCenters takes M = 2 from the Manifold.
    EXPECT_EQ(o.NSamples, 4);
    EXPECT_EQ(o.NCenters, 2);
    EXPECT_EQ(o.Sigma, 2.82);
    EXPECT_EQ(o.NIter, 33);  // untouched
    EXPECT_EQ(o.InputFile, "in.svm");
  }
  // INCREMENTAL reads as BISHOP; a missing Type and lower-case 'bishop' give UNK.
  EXPECT_EQ(read(Edit(kClassicText, "BISHOP", "INCREMENTAL")).GTMType, BISHOP);
  EXPECT_EQ(read(Edit(kClassicText, " Type=\"BISHOP\"", "")).GTMType, UNK);
  EXPECT_EQ(read(Edit(kClassicText, "BISHOP", "bishop")).GTMType, UNK);
  {
    // A multinomial type leaves the classic settings, even where the file has them.
    const TRGtmOptions o = read(Edit(kClassicText, "BISHOP", "MULTINOMIAL"));
    // MULTINOMIAL leaves Preprocess and Alpha at their presets but still reads the sizes.
    EXPECT_EQ(o.GTMType, MULTINOMIAL);
    EXPECT_EQ(o.Preprocess, -1);
    EXPECT_EQ(o.Alpha, -1);
    EXPECT_EQ(o.NSamples, 4);
  }
  {
    // Empty classic settings are left as well.
    const TRGtmOptions o =
        read(Edit(Edit(kClassicText, "Preprocess=\"1\"", "Preprocess=\"\""), "alpha=\"0.01\"",
                  "alpha=\"\""));
    // Empty attribute values leave the presets too.
    EXPECT_EQ(o.Preprocess, -1);
    EXPECT_EQ(o.Alpha, -1);
  }
  {
    // The first Manifold anywhere under the root; without one the sizes stay.
    const TRGtmOptions nested = read(Edit(Edit(kClassicText, "  <Manifold", "  <Box><Manifold"),
                                          "</Manifold>", "</Manifold></Box>"));
    // The Manifold wrapped in a Box element is still found.
    EXPECT_EQ(nested.NSamples, 4);
    TRGtmOptions o;
    o.NSamples = 99;
    o.Sigma = 7;
    // A self-closing root with no Manifold leaves the preset sizes and width.
    const std::string text = "<?xml version=\"1.0\"?>\n<GTM Type=\"BISHOP\"/>\n";
    TGTMXML().ReadGTMModel(o, Write("bare.xml", text));
    EXPECT_EQ(o.NSamples, 99);
    EXPECT_EQ(o.Sigma, 7);
  }
  // The width is read strictly here.
  EXPECT_THROW(read(Edit(kClassicText, "sigma=\"2.82\"", "sigma=\"wide\"")), ConvertError);
}

// ---- result files ---------------------------------------------------------------------

namespace {
// A classic model of K = 3 nodes and N = 5 instances, with responsibilities
// around the 1e-5 cut, and D = 2.
void FillResults(TcGTM& g) {
  // Rows of r are instances and columns nodes; LLM gives the labels, projections are n/10 and -n,
  // MatY[k][d] = k + 0.5 d, and PC123 rows are 1, 2, 3 and -0.25, -0.5, -0.75.
  g.N() = 5;
  g.D() = 2;
  g.K() = 3;
  g.M() = 2;
  DimMatrix(g.R(), 3, 5);
  const double r[5][3] = {{0.7, 0.3, 0},
                          {0, 0, 1},
                          {1e-5, 0.123456789, 0.876533211},
                          {0.5, 0.49999, 1e-5},
                          {1.00001e-5, 0.99998999, 0.00001000001}};
  for (int n = 1; n <= 5; ++n)
    for (int k = 1; k <= 3; ++k) g.R()[k][n] = r[n - 1][k - 1];
  DimVector(g.LLM(), 5);
  const double ll[5] = {-12.5, 3, -123.456789012, 0.1, 123456789};
  for (int n = 1; n <= 5; ++n) g.LLM()[n] = ll[n - 1];
  DimMatrix(g.MatPrj(), 5, 2);
  for (int n = 1; n <= 5; ++n) {
    g.MatPrj()[n][1] = n * 0.1;
    g.MatPrj()[n][2] = -n;
  }
  DimMatrix(g.MatY(), 3, 2);
  DimMatrix(g.PC123(), 2, 3);
  for (int k = 1; k <= 3; ++k)
    for (int d = 1; d <= 2; ++d) g.MatY()[k][d] = k + 0.5 * d;
  for (int d = 1; d <= 2; ++d)
    for (int c = 1; c <= 3; ++c) g.PC123()[d][c] = d == 1 ? c : -0.25 * c;
}
}  // namespace

TEST_F(ModelFileTest, ResponsibilityFileLines) {
  TcGTM g;
  FillResults(g);
  WriteGTMMat(g, Path("run"), false, false);
  // Labels are LLM to 8 significant digits, so -123.456789012 gives -123.45679 and 123456789 gives
  // 1.2345679E+8; 1e-5 shows as 0 or not at all, while 1.00001e-5 is kept.
  EXPECT_EQ(ReadLines(Path("runR.svm")),
            (std::vector<std::string>{
                "-12.5 1:0.7 2:0.3 3:0",
                "3 3:1",
                "-123.45679 2:0.12345679 3:0.87653321",
                "0.1 1:0.5 2:0.49999 3:0",
                "1.2345679E+8 1:0.0000100001 2:0.99998999 3:0.00001000001",
            }));

  // Any model but the classic one labels its lines "?".
  TuGTMMN mn;
  mn.N() = 2;
  mn.K() = 2;
  DimMatrix(mn.R(), 2, 2);
  mn.R()[1][1] = 1;
  mn.R()[1][2] = 0.25;
  mn.R()[2][2] = 0.75;
  WriteGTMMat(mn, Path("mn"), true, false);
  // Lines of the multinomial model carry ? as their label.
  EXPECT_EQ(ReadLines(Path("mnR.svm")), (std::vector<std::string>{"? 1:1 2:0", "? 1:0.25 2:0.75"}));
  EXPECT_FALSE(FileExists(Path("mnPrj.mat")));   // no projections held
  EXPECT_FALSE(FileExists(Path("mnWPhi.mat")));  // never for this model
  EXPECT_FALSE(FileExists(Path("mnR.mat")));
}

TEST_F(ModelFileTest, MatrixFilesAndTheirBlocks) {
  TcGTM g;
  FillResults(g);
  const std::string base = Path("run.svm");
  // The base's .svm is dropped, giving files named run plus a suffix.
  WriteGTMMat(g, base, true, true);
  const std::vector<std::string> r = ReadLines(Path("runR.mat"));
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0], "*.*.*.*.*/ R \\*.*.*.*.*");
  // Five decimals per value, one line per instance between the two marks.
  EXPECT_EQ(r[1], "0.70000,0.30000,0.00000");  // one line per instance
  EXPECT_EQ(r[6], ".*.*.*.*.\\ R /.*.*.*.*.");
  const std::vector<std::string> prj = ReadLines(Path("runPrj.mat"));
  ASSERT_EQ(prj.size(), 7u);
  EXPECT_EQ(prj[0], "*.*.*.*.*/ Proj \\*.*.*.*.*");
  // Instance 5 projects to 0.5 and -5.
  EXPECT_EQ(prj[5], "0.50000,-5.00000");
  // WPhi holds MatY, one line per node: node 1 is 1 + 0.5 and 1 + 1.
  EXPECT_EQ(ReadLines(Path("runWPhi.mat")),
            (std::vector<std::string>{"*.*.*.*.*/ WPhi \\*.*.*.*.*", "1.50000,2.00000",
                                      "2.50000,3.00000", "3.50000,4.00000",
                                      ".*.*.*.*.\\ WPhi /.*.*.*.*."}));
  EXPECT_EQ(ReadLines(Path("runPC123.mat")),
            (std::vector<std::string>{"*.*.*.*.*/ PC123 \\*.*.*.*.*", "1.00000,2.00000,3.00000",
                                      "-0.25000,-0.50000,-0.75000",
                                      ".*.*.*.*.\\ PC123 /.*.*.*.*."}));
  // WPhi3D[k][c] = sum over d of MatY[k][d] PC123[d][c]: node 1 is
  // 1.5 * (1, 2, 3) + 2 * (-0.25, -0.5, -0.75).
  const std::vector<std::string> w3 = ReadLines(Path("runWPhi3D.mat"));
  ASSERT_EQ(w3.size(), 5u);
  EXPECT_EQ(w3[0], "*.*.*.*.*/ WPhi3D \\*.*.*.*.*");
  EXPECT_EQ(w3[1], "1.00000,2.00000,3.00000");
  // Node 2: 2.5 x (1, 2, 3) + 3 x (-0.25, -0.5, -0.75) = (1.75, 3.5, 5.25).
  EXPECT_EQ(w3[2], "1.75000,3.50000,5.25000");
  EXPECT_EQ(w3[3], "2.50000,5.00000,7.50000");
}

TEST_F(ModelFileTest, SecondRunAppendsGrowingFilesAndReplacesTheManifold) {
  TcGTM g;
  FillResults(g);
  WriteGTMMat(g, Path("run"), true, true);
  g.MatY()[1][1] = 10;  // the second run's manifold differs
  WriteGTMMat(g, Path("run"), true, true);
  // Per-instance files grow: R.mat from 7 to 14 lines, R.svm from 5 to 10.
  EXPECT_EQ(ReadLines(Path("runR.mat")).size(), 14u);
  EXPECT_EQ(ReadLines(Path("runR.svm")).size(), 10u);
  const std::vector<std::string> prj = ReadLines(Path("runPrj.mat"));
  ASSERT_EQ(prj.size(), 14u);
  EXPECT_EQ(prj[7], "*.*.*.*.*/ Proj \\*.*.*.*.*");  // blocks follow directly
  // WPhi, PC123 and WPhi3D keep a single block, the second run's: node 1 now starts at 10.
  const std::vector<std::string> w = ReadLines(Path("runWPhi.mat"));
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[1], "10.00000,2.00000");
  EXPECT_EQ(ReadLines(Path("runPC123.mat")).size(), 4u);
  EXPECT_EQ(ReadLines(Path("runWPhi3D.mat")).size(), 5u);
}

TEST_F(ModelFileTest, WhatIsWrittenFollowsWhatTheModelHolds) {
  TcGTM g;
  FillResults(g);
  g.MatPrj().Clear();  // training alone: no projections
  // Without projections no Prj.mat; neither R.mat nor WPhi.mat is written with these flags.
  WriteGTMMat(g, Path("train"), false, false);
  EXPECT_TRUE(FileExists(Path("trainR.svm")));
  EXPECT_FALSE(FileExists(Path("trainPrj.mat")));
  EXPECT_FALSE(FileExists(Path("trainR.mat")));
  EXPECT_FALSE(FileExists(Path("trainWPhi.mat")));

  // A model without responsibilities writes neither R file.
  TcGTM empty;
  // A fresh model has no R, so neither R file appears even with the last flag set.
  WriteGTMMat(empty, Path("empty"), false, true);
  EXPECT_FALSE(FileExists(Path("emptyR.svm")));
  EXPECT_FALSE(FileExists(Path("emptyR.mat")));
}

TEST_F(ModelFileTest, ResultNamesReplaceTheExtensionOfTheLastComponent) {
  std::filesystem::create_directories(Path("out.v2"));
  // Only the extension of the last path component is replaced: run1.a.b loses .b alone, and the
  // dot in the folder out.v2 stays.
  const struct {
    const char* base;
    const char* svm;
  } cases[] = {
      {"run1", "run1R.svm"},
      {"run1.svm", "run1R.svm"},
      {"run1.a.b", "run1.aR.svm"},
      {"out.v2/run", "out.v2/runR.svm"},
      {"out.v2/run.txt", "out.v2/runR.svm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    TcGTM g;
    FillResults(g);
    WriteGTMMat(g, Path(c.base), true, true);
    EXPECT_TRUE(FileExists(Path(c.svm)));
    std::string stem = c.svm;
    // Drops 'R.svm', five characters, to get the stem.
    stem.resize(stem.size() - 5);
    for (const char* suffix : {"R.mat", "Prj.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat"})
      EXPECT_TRUE(FileExists(Path(stem + suffix))) << stem + suffix;
    for (const char* suffix : {"R.svm", "R.mat", "Prj.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat"})
      std::filesystem::remove(Path(stem + suffix));
  }
}

TEST_F(ModelFileTest, ArraysSmallerThanTheSizesAreRefusedBeforeWriting) {
  TcGTM g;
  FillResults(g);
  g.N() = 6;  // one instance more than R, LLM and MatPrj hold
  // Refused before any file is created.
  EXPECT_THROW(WriteGTMMat(g, Path("run"), true, true), Failure);
  EXPECT_FALSE(FileExists(Path("runR.svm")));
  EXPECT_FALSE(FileExists(Path("runR.mat")));

  TcGTM w;
  FillClassic(w);
  w.M() = 3;  // W has columns 0..2 only
  EXPECT_THROW(TGTMXML().WriteGTMModel(w, Path("m.xml")), Failure);
}

// A model or a set of results holding NaN or an infinity is refused before
// any file is touched, naming what holds it and where: written, it would
// pass for a result.
TEST_F(ModelFileTest, ValuesThatAreNotFiniteAreRefusedBeforeWriting) {
  // HUGE_VAL is positive infinity for double.
  const double nan = std::nan(""), inf = HUGE_VAL;
  const struct {
    std::function<void(TcGTM&)> spoil;
    const char* message;
  } model[] = {
      {[&](TcGTM& g) { g.Mean()[2] = nan; }, "the column shifts of the model hold Nan at [2]"},
      {[&](TcGTM& g) { g.SD()[1] = inf; }, "the column scales of the model hold +Inf at [1]"},
      {[&](TcGTM& g) { g.PC123()[2][3] = nan; },
       "the principal axes of the model hold Nan at [2][3]"},
      {[&](TcGTM& g) { g.W()[1][0] = -inf; }, "the weights of the model hold -Inf at [1][0]"},
      {[&](TcGTM& g) { g.Beta() = inf; }, "the noise precision of the model is +Inf"},
      // The only value that nothing else computed from: NaN there alone.
      {[&](TcGTM& g) { g.Alpha() = nan; }, "the regularisation of the model is Nan"},
      {[&](TcGTM& g) { g.Sigma() = nan; }, "the width of the model is Nan"},
      {[&](TcGTM& g) { g.MatX()[4][2] = nan; },
       "the latent samples of the model hold Nan at [4][2]"},
      {[&](TcGTM& g) { g.MatM()[2][1] = inf; },
       "the latent traits of the model hold +Inf at [2][1]"},
  };
  // Content that every refused write must leave in place.
  const std::string file = Write("m.xml", "the previous model");
  for (const auto& c : model) {
    SCOPED_TRACE(c.message);
    TcGTM g;
    FillClassic(g);
    c.spoil(g);
    try {
      TGTMXML().WriteGTMModel(g, file);
      ADD_FAILURE() << "written";
    } catch (const Failure& e) {
      // Messages spell the values Nan, +Inf and -Inf and give the indices.
      EXPECT_EQ(std::string(e.what()), std::string("ERROR: ") + c.message +
                                           ", not a finite number: the model file is not written");
    }
    EXPECT_EQ(Read(file), "the previous model");
  }

  // The last case overflows: 1e308 times 1e10 makes WPhi3D[1][1] +Inf though neither factor is
  // infinite, so derived output is checked too.
  const struct {
    std::function<void(TcGTM&)> spoil;
    const char* message;
  } results[] = {
      {[&](TcGTM& g) { g.R()[3][5] = nan; }, "the responsibilities hold Nan at [3][5]"},
      {[&](TcGTM& g) { g.LLM()[4] = -inf; },
       "the log-likelihoods of the instances hold -Inf at [4]"},
      {[&](TcGTM& g) { g.MatPrj()[5][2] = nan; }, "the projections hold Nan at [5][2]"},
      {[&](TcGTM& g) { g.MatY()[2][1] = inf; }, "the nodes of the manifold hold +Inf at [2][1]"},
      {[&](TcGTM& g) { g.PC123()[1][3] = nan; }, "the principal axes hold Nan at [1][3]"},
      {[&](TcGTM& g) { g.MatY()[1][1] = 1e308, g.PC123()[1][1] = 1e10; },
       "the nodes of the manifold on the principal axes hold +Inf at [1][1]"},
  };
  for (const auto& c : results) {
    SCOPED_TRACE(c.message);
    TcGTM g;
    FillResults(g);
    c.spoil(g);
    try {
      WriteGTMMat(g, Path("run"), true, true);
      ADD_FAILURE() << "written";
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()), std::string("ERROR: ") + c.message +
                                           ", not a finite number: no result file is written");
    }
    // No result file of any suffix may exist after the refusal.
    for (const char* suffix : {"R.svm", "R.mat", "Prj.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat"})
      EXPECT_FALSE(FileExists(Path(std::string("run") + suffix))) << suffix;
  }
}
