// The block runs, the multinomial runs and the sparse readers, in temporary folders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "errors.h"
#include "numtext.h"
#include "textfiles.h"
#include "unitproc.h"
#include "unitproc_fixture.h"

using namespace suite;
using namespace unitproc_test;

namespace {

// Fixture on RunFolder whose Blocks gives the shared training options a block size of 100 lines
// and two iterations, so a file of 250 lines trains as blocks of 100, 100 and 50.
class BlockRuns : public RunFolder {
 protected:
  TRGtmOptions Blocks(const std::string& input, const std::string& base) const {
    TRGtmOptions o = Training(input, base);
    o.NBlocks = 100;
    o.NIter = 2;
    o.ConvCriteria = -1e300;  // every block runs its two iterations
    return o;
  }
};

// The log with each iteration line cut to its "Iter.: i" head.
std::vector<std::string> Shape(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // Numbers in the log vary from run to run, so each line is cut down or replaced by a fixed label
  // and whole logs can be compared with EXPECT_EQ.
  for (const auto& l : lines) {
    // The search for the space starts at 7, just past "Iter.: ", so "Iter.: 12 LLmap=-3.1" becomes
    // "Iter.: 12".
    if (StartsWith(l, "Iter.: "))
      out.push_back(l.substr(0, l.find(' ', 7)));
    else if (StartsWith(l, "New block. Likelyhood of new block: "))
      out.push_back("New block");
    else if (StartsWith(l, "Likelyhood of projected data: "))
      out.push_back("Projected");
    else
      out.push_back(l);
  }
  return out;
}

}  // namespace

// The lines per block come from Blocks: 250 lines give three blocks, 200 give two and 50 give one
// short block.
TEST_F(BlockRuns, ClassicTrainingBlockByBlock) {
  struct Case {
    int lines, blocks;
  } cases[] = {{250, 3}, {200, 2}, {50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // Each case has its own base name, so one case's model and results never meet the next case's.
    const std::string base = Path("run" + std::to_string(c.lines));
    TRGtmOptions o =
        Blocks(WriteLines("train" + std::to_string(c.lines) + ".svm", DenseSet(c.lines)), base);
    RecordingLog log;
    DoClassicGTMB(o, log);
    // The log opens with the mode line, and then every block adds its likelihood line, two
    // iteration lines and an "End block" line.
    std::vector<std::string> expected = {"block classical"};
    for (int b = 0; b < c.blocks; ++b)
      expected.insert(expected.end(), {"New block", "Iter.: 1", "Iter.: 2", "End block"});
    EXPECT_EQ(Shape(log.lines), expected);
    EXPECT_TRUE(std::filesystem::exists(base + ".xml"));
    EXPECT_FALSE(std::filesystem::exists(base + "R.svm"));  // nothing projected
  }
}

TEST_F(BlockRuns, ProjectionBlockByBlockMatchesTheBatchProjection) {
  // The projection file also has 250 lines, so its projection falls into blocks of 100, 100 and
  // 50.
  const std::string proj = WriteLines("proj.svm", DenseSet(250, 7));
  TRGtmOptions o = Blocks(WriteLines("train.svm", DenseSet(250)), Path("run"));
  o.ProjFile = proj;
  o.DoProjection = true;
  o.P3D = true;
  RecordingLog log;
  DoClassicGTMB(o, log);
  const auto shape = Shape(log.lines);
  const std::vector<std::string> tail = {"Projected", "End block", "Projected", "End block",
                                         "Projected"};
  ASSERT_GE(shape.size(), tail.size());
  // The run ends with a "Projected" line, not with "End block": three projection lines with two
  // block ends between them.
  EXPECT_EQ(std::vector<std::string>(shape.end() - 5, shape.end()), tail);
  EXPECT_EQ(CountPrefix(log.lines, "End block"), 5);  // three training blocks, two projection

  EXPECT_EQ(Lines("runR.svm").size(), 250u);
  // Prj, Z and Z3D hold one block of rows per projection block, while WPhi holds a single block of
  // 16 rows.
  EXPECT_EQ(BlockRows(Lines("runPrj.mat")), (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(BlockRows(Lines("runZ.mat")), (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(BlockRows(Lines("runZ3D.mat")), (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(BlockRows(Lines("runWPhi.mat")), std::vector<int>{16});  // replaced, once

  // An instance's responsibilities do not depend on the others: projecting
  // the saved map block by block gives the batch projection's files.
  TRGtmOptions b = Blocks("", Path("blocks"));
  // The second part trains nothing: the input is empty and the map comes from the model file saved
  // above.
  b.ModelFile = Path("run.xml");
  b.ProjFile = proj;
  b.DoProjection = true;
  RecordingLog blockLog;
  DoClassicGTMB(b, blockLog);
  // The batch run reads its options from the model file first, as an applied map does.
  TRGtmOptions a;
  a.OutputFile = Path("batch");
  a.ModelFile = Path("run.xml");
  a.ProjFile = proj;
  a.DoProjection = true;
  RecordingLog batchLog;
  ReadGTMModel(a, a.ModelFile, batchLog);
  DoClassicGTM(a, batchLog);
  // Responsibilities must match line for line, with nothing rounded differently.
  EXPECT_EQ(Lines("blocksR.svm"), Lines("batchR.svm"));
  const auto bp = Lines("blocksPrj.mat"), ap = Lines("batchPrj.mat");
  std::vector<std::string> rowsB, rowsA;
  // Only data rows are compared: lines starting with "*.*" or ".*." are dropped, since the block
  // file splits its rows into three blocks and the batch file keeps them in one.
  for (const auto& l : bp)
    if (!StartsWith(l, "*.*") && !StartsWith(l, ".*.")) rowsB.push_back(l);
  for (const auto& l : ap)
    if (!StartsWith(l, "*.*") && !StartsWith(l, ".*.")) rowsA.push_back(l);
  EXPECT_EQ(rowsB, rowsA);
}

// A classic block of one line cannot be trained (its noise precision grows
// without bound until the weight system fails): a run whose last block would
// hold one line is refused before any work, and the folder stays as it was.
// A last block of two lines trains as before; the multinomial runs train
// such a block.
TEST_F(BlockRuns, ClassicRunWithALastBlockOfOneLineIsRefused) {
  // 163 lines in blocks of 54 give 54, 54, 54 and a last block of one line.
  const std::string train163 = WriteLines("train163.svm", DenseSet(163));
  {
    // A run on 162 lines (three full blocks of 54) succeeds and leaves its files, so the refusals
    // below can be shown to leave them untouched.
    TRGtmOptions earlier = Blocks(WriteLines("train162.svm", DenseSet(162)), Path("run"));
    earlier.NBlocks = 54;
    RecordingLog log;
    DoClassicGTMB(earlier, log);
  }
  // The four refusals are 163 = 3 × 54 + 1, 55 = 54 + 1, a single line, and a block size of 1,
  // which makes every block one line.
  const struct {
    std::string file;
    int lines, blocks;
  } refused[] = {{train163, 163, 54},
                 {WriteLines("train55.svm", DenseSet(55)), 55, 54},
                 {WriteLines("train1.svm", DenseSet(1)), 1, 54},
                 {train163, 163, 1}};
  for (const auto& c : refused) {
    SCOPED_TRACE(IntToStr(c.lines) + " in blocks of " + IntToStr(c.blocks));
    // A snapshot of the folder; the refused run must leave it equal.
    const auto before = Folder();
    TRGtmOptions o = Blocks(c.file, Path("run"));
    o.NBlocks = c.blocks;
    // Projection is switched on too, and the refusal still comes before anything is read or
    // deleted.
    o.ProjFile = c.file;
    o.DoProjection = true;
    RecordingLog log;
    EXPECT_THROW(DoClassicGTMB(o, log), RunFailed);
    // Only the mode line comes before the error; "line" is singular when the file has one line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "block classical",
                             "ERROR: File " + c.file + " has " + IntToStr(c.lines) +
                                 (c.lines == 1 ? " line" : " lines") + ": with a block size of " +
                                 IntToStr(c.blocks) +
                                 " its last block would hold one line, too few to train on; "
                                 "choose a block size that leaves two lines or more in the last "
                                 "block"}));
    EXPECT_EQ(Folder(), before);
  }
  // 164 lines give 54, 54, 54 and 2, so four blocks; 162 lines give three full blocks; 2 lines
  // give one block of two.
  const struct {
    int lines, blocks, trainedBlocks;
  } trained[] = {{164, 54, 4}, {162, 54, 3}, {2, 54, 1}};
  for (const auto& c : trained) {
    SCOPED_TRACE(c.lines);
    TRGtmOptions o =
        Blocks(WriteLines("t" + IntToStr(c.lines) + ".svm", DenseSet(c.lines)), Path("ok"));
    o.NBlocks = c.blocks;
    RecordingLog log;
    DoClassicGTMB(o, log);
    EXPECT_EQ(CountPrefix(log.lines, "New block. "), c.trainedBlocks);
    EXPECT_EQ(log.lines.back(), "End block");
  }
  // The same 163 lines of counts in blocks of 54 train all four blocks, the one-line block
  // included.
  TRGtmOptions mn = Blocks(WriteLines("counts163.svm", CountSet(163)), Path("mn"));
  mn.NBlocks = 54;
  RecordingLog log;
  DoMultinomialGTMB(mn, log);
  // The trailing space keeps "Iter.: 1 " from also counting "Iter.: 10" and the like.
  EXPECT_EQ(CountPrefix(log.lines, "Iter.: 1 "), 4);
  EXPECT_TRUE(Exists("mn.xml"));
}

// A block run reads its training file block by block. An empty line is
// refused before any work, at its line and with the error of a run without
// blocks: not once every block before it was trained (the last line of 164),
// and not as a block size that leaves one line in the last block (a line in
// the middle of 163).
TEST_F(BlockRuns, AnEmptyLineIsRefusedBeforeAnyWork) {
  // Three files, each with one empty line: after 163 good lines, in the middle of the dense set,
  // and after 163 lines of counts.
  std::vector<std::string> atEnd = DenseSet(163), inMiddle = DenseSet(163),
                           countsAtEnd = CountSet(163);
  atEnd.push_back("");
  inMiddle[79] = "";
  countsAtEnd.push_back("");
  const struct {
    std::string file;
    int line;
    bool multinomial;
  } cases[] = {{WriteLines("end.svm", atEnd), 164, false},
               {WriteLines("middle.svm", inMiddle), 80, false},
               {WriteLines("counts.svm", countsAtEnd), 164, true}};
  {
    // An earlier block run leaves files in the folder; the snapshot after it is what every refused
    // run must keep.
    TRGtmOptions earlier = Blocks(WriteLines("earlier.svm", DenseSet(60)), Path("run"));
    RecordingLog log;
    DoClassicGTMB(earlier, log);
  }
  const auto before = Folder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The same message is expected whether or not the run uses blocks.
    const std::string error =
        c.file + ", line " + IntToStr(c.line) + ": SVM line without label (empty line)";
    TRGtmOptions o = Blocks(c.file, Path("run"));
    if (c.multinomial) {
      o.GTMType = MULTINOMIAL;
      o.Sigma = 1.0;
    }
    // Each file runs without blocks and with blocks of 54; with 54, 163 lines would also leave one
    // line in the last block, so this shows that the empty line is reported instead.
    for (const int blocks : {0, 54}) {
      SCOPED_TRACE(blocks);
      o.NBlocks = blocks;
      // Picks the procedure by the data type and by whether blocks are asked for.
      const auto run = c.multinomial ? (blocks > 0 ? DoMultinomialGTMB : DoMultinomialGTM)
                                     : (blocks > 0 ? DoClassicGTMB : DoClassicGTM);
      RecordingLog log;
      try {
        run(o, log);
        ADD_FAILURE() << "ran without error";
      } catch (const Failure& e) {
        EXPECT_EQ(e.what(), error);
      }
      // Nothing was trained and no file changed since the snapshot.
      EXPECT_EQ(CountPrefix(log.lines, "New block. "), 0);
      EXPECT_EQ(CountPrefix(log.lines, "Iter.: "), 0);
      EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
    }
  }
}

TEST_F(BlockRuns, ProjectionNeedsBothTheSwitchAndAFile) {
  const std::string train = WriteLines("train.svm", DenseSet(120));
  const std::string proj = WriteLines("proj.svm", DenseSet(50, 3));
  {
    // The switch without a file: the block run warns as its last line and writes no projection
    // results.
    TRGtmOptions o = Blocks(train, Path("nofile"));
    o.DoProjection = true;
    RecordingLog log;
    DoClassicGTMB(o, log);
    EXPECT_EQ(log.lines.back(),
              "WARNING: Projection ignored. You need to specify a datafile to project if using "
              "block mode.");
    EXPECT_FALSE(Exists("nofileR.svm"));
    EXPECT_FALSE(Exists("nofilePrj.mat"));
  }
  {
    // Without the switch nothing is projected, so nothing is written for the file.
    TRGtmOptions o = Blocks(train, Path("noswitch"));
    // A file and P3D, but the switch is off.
    o.ProjFile = proj;
    o.P3D = true;
    RecordingLog log;
    DoClassicGTMB(o, log);
    EXPECT_EQ(CountPrefix(log.lines, "Likelyhood of projected data: "), 0);
    // The log ends with the last training block, with no projection after it.
    EXPECT_EQ(log.lines.back(), "End block");
    for (const char* name : {"noswitchR.svm", "noswitchPrj.mat", "noswitchZ.mat"})
      EXPECT_FALSE(Exists(name)) << name;
  }
}

TEST_F(BlockRuns, MultinomialBlocksWriteOnlyTheModel) {
  // 250 lines of counts in blocks of 100 give three blocks of two iterations each; the multinomial
  // block log has no block lines of its own.
  TRGtmOptions o = Blocks(WriteLines("counts.svm", CountSet(250)), Path("run"));
  o.GTMType = MULTINOMIAL;
  o.Sigma = 1.0;
  o.DoProjection = true;
  o.ProjFile = Path("counts.svm");
  o.P3D = true;
  o.RMat = true;
  RecordingLog log;
  DoMultinomialGTMB(o, log);
  EXPECT_EQ(Shape(log.lines),
            (std::vector<std::string>{"block multinomial", "Iter.: 1", "Iter.: 2", "Iter.: 1",
                                      "Iter.: 2", "Iter.: 1", "Iter.: 2"}));
  EXPECT_TRUE(Exists("run.xml"));
  // Although projection, P3D and RMat are all set, only the model file is written.
  for (const char* name : {"runR.svm", "runPrj.mat", "runR.mat", "runZ.mat"})
    EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(BlockRuns, MultinomialTrainThenApply) {
  // A multinomial run without blocks, trained and then used on its own training data.
  TRGtmOptions o = Training(WriteLines("counts.svm", CountSet(60)), Path("train"));
  o.GTMType = MULTINOMIAL;
  o.Sigma = 1.0;
  o.NIter = 5;
  o.ConvCriteria = 1e9;  // the first weight change already is small enough
  RecordingLog log;
  DoMultinomialGTM(o, log);
  // With NIter of 5, the loop still stops after two iterations and then projects.
  EXPECT_EQ(Shape(log.lines),
            (std::vector<std::string>{"batch multinomial", "Iter.: 1", "Iter.: 2", "Projected"}));
  // Offset 30 is the length of "Likelyhood of projected data: ".
  const double ll = ParseReal(log.lines.back().substr(30));
  EXPECT_TRUE(std::isfinite(ll)) << log.lines.back();
  // Without projection the responsibilities of the training data are written.
  const auto r = Lines("trainR.svm");
  ASSERT_EQ(r.size(), 60u);
  for (const auto& l : r) EXPECT_TRUE(StartsWith(l, "? ")) << l;
  EXPECT_FALSE(Exists("trainPrj.mat"));

  // The options for applying the map come from train.xml, which also sets the multinomial type
  // checked below.
  TRGtmOptions a;
  a.OutputFile = Path("apply");
  a.ModelFile = Path("train.xml");
  a.ProjFile = WriteLines("more.svm", CountSet(30, 11));
  a.DoProjection = true;
  a.P3D = true;
  RecordingLog applyLog;
  ReadGTMModel(a, a.ModelFile, applyLog);
  ASSERT_EQ(a.GTMType, MULTINOMIAL);
  // Lines up to here come from reading the model; only the run's own lines are shaped: the mode
  // line and one projection line, with no iterations.
  const size_t report = applyLog.lines.size();
  DoMultinomialGTM(a, applyLog);
  EXPECT_EQ(Shape(std::vector<std::string>(applyLog.lines.begin() + static_cast<long>(report),
                                           applyLog.lines.end())),
            (std::vector<std::string>{"batch multinomial", "Projected"}));
  const auto ar = Lines("applyR.svm");
  ASSERT_EQ(ar.size(), 30u);
  for (const auto& l : ar) EXPECT_TRUE(StartsWith(l, "? ")) << l;
  EXPECT_EQ(BlockRows(Lines("applyPrj.mat")), std::vector<int>{30});
  // Applying a map writes no model, no WPhi and no Z file.
  for (const char* name : {"apply.xml", "applyWPhi.mat", "applyZ.mat"})
    EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(BlockRuns, SparseReaders) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i)
    lines.push_back((i == 4 ? std::string("?") : IntToStr(i)) + " " + IntToStr(i) + ":" +
                    IntToStr(10 * i) + " 20:1");
  const std::string file = WriteLines("ten.svm", lines);

  TSMatrix X;
  // The element put in first is gone after the read, as the count of 6 shows.
  X.AddElement(9, 9, 9);  // the file forms start from an empty matrix
  TVector Y;
  ReadMols(file, X, Y, 2, 5);
  ASSERT_EQ(Y.High(), 3);
  EXPECT_EQ(Y[1], 3);
  EXPECT_TRUE(std::isinf(Y[2]) && Y[2] < 0);  // "?" has no label
  EXPECT_EQ(Y[3], 5);
  ASSERT_EQ(X.Count(), 6);
  EXPECT_EQ(X.IRMax(), 3);
  EXPECT_EQ(X[0].IR, 1);
  EXPECT_EQ(X[0].IC, 3);
  EXPECT_EQ(X[0].DVal, 30);
  EXPECT_EQ(X[5].IR, 3);
  EXPECT_EQ(X[5].IC, 20);

  // 0 and 0 read the whole file, all ten rows.
  ReadMols(file, X, Y, 0, 0);
  EXPECT_EQ(Y.High(), 10);
  EXPECT_EQ(X.IRMax(), 10);
  TSMatrix noLabels;
  ReadMols(file, noLabels, 7, -1);
  EXPECT_EQ(noLabels.IRMax(), 3);

  // The reader form adds its rows to what the matrix holds; L = 0 reads one line.
  LineReader RF(file);
  TSMatrix Acc;
  // Reads two lines (four elements); the next call reads one more (two elements), for six in all.
  ReadMols(RF, Acc, Y, 2);
  ReadMols(RF, Acc, Y, 0);
  EXPECT_EQ(Acc.Count(), 6);
  EXPECT_EQ(Y.High(), 1);
  EXPECT_EQ(Y[1], 3);
  EXPECT_EQ(Acc[4].IR, 1);  // numbered from 1 again
  EXPECT_EQ(Acc[4].IC, 3);
}

TEST_F(BlockRuns, SparseReaderErrorsNameTheFileAndLine) {
  const std::string two = WriteLines("two.svm", {"1 1:1", "2 2:x"});
  const std::string empty = WriteLines("empty.svm", {});
  const std::string short3 = WriteLines("short.svm", {"1 1:1", "2 2:2"});
  struct Case {
    std::string file;
    int L1, L2;
    std::string where;
  } cases[] = {
      {two, 0, 0, two + ", line 2: "},
      // A line asked for beyond the end names no line the file lacks.
      {empty, 0, 0, empty + ", at the end of the file: no line left to read"},
      {short3, 0, 3, short3 + ", at the end of the file: no line left to read"},
      // Skipped to the end: the first read finds nothing.
      {short3, 2, 0, short3 + ", at the end of the file: no line left to read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.L1) + " " + std::to_string(c.L2));
    TSMatrix X;
    TVector Y;
    try {
      ReadMols(c.file, X, Y, c.L1, c.L2);
      ADD_FAILURE() << "no error";
    } catch (const Failure& e) {
      EXPECT_TRUE(StartsWith(e.what(), c.where)) << e.what();
    }
    EXPECT_EQ(X.Count(), 0);
  }
}

TEST_F(BlockRuns, IncrementalRunLogsEachIncrement) {
  struct Case {
    int lines, blocks, increments;
  } cases[] = {{250, 100, 3}, {200, 100, 2}, {60, 100, 1}, {60, 60, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " in " + std::to_string(c.blocks));
    const std::string tag = std::to_string(c.lines) + "_" + std::to_string(c.blocks);
    const std::string base = Path("inc" + tag);
    // A stale result file, which the run deletes with a warning once training is done.
    WriteLines("inc" + tag + "R.svm", {"stale"});
    TRGtmOptions o = Blocks(WriteLines("train" + tag + ".svm", DenseSet(c.lines)), base);
    o.GTMType = INCREMENTAL;
    o.NBlocks = c.blocks;
    o.ModelFile = Path("ignored.xml");  // not read: training starts afresh
    // Projection and P3D are on, yet the run writes no projection files, as the end of the case
    // checks.
    o.DoProjection = true;
    o.P3D = true;
    RecordingLog log;
    DoIncrementalGTM(o, log);
    // After the LLt line, each of the two passes logs one starred line per increment and then its
    // own iteration line.
    std::vector<std::string> expected = {"LLt"};
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= c.increments; ++j)
        expected.push_back("*Iter.: " + std::to_string(i) + " Increment:" + std::to_string(j));
      expected.push_back("Iter.: " + std::to_string(i));
    }
    // The stale results go once training is done, just before the model is written.
    expected.push_back("WARNING: File " + base + "R.svm is deleted");
    std::vector<std::string> shape;
    for (const auto& l : log.lines) {
      // Iteration lines are cut before " LLmap=", which keeps the pass and increment numbers.
      if (StartsWith(l, "LLt="))
        shape.push_back("LLt");
      else if (StartsWith(l, "*Iter.: ") || StartsWith(l, "Iter.: "))
        shape.push_back(l.substr(0, l.find(" LLmap=")));
      else
        shape.push_back(l);
    }
    EXPECT_EQ(shape, expected);
    // The pass's line reports its last increment.
    const std::string& lastIncrement = log.lines[log.lines.size() - 3];
    const std::string& pass = log.lines[log.lines.size() - 2];
    EXPECT_EQ(
        lastIncrement.substr(lastIncrement.find(" LLmap=")),
        pass.substr(pass.find(" LLmap="), lastIncrement.size() - lastIncrement.find(" LLmap=")));
    // Each log line is pumped once.
    EXPECT_EQ(log.pumps, static_cast<int>(log.lines.size()));
    EXPECT_TRUE(std::filesystem::exists(base + ".xml"));
    // Only the model is written; the stale R.svm is deleted and no projection file appears.
    for (const char* suffix : {"R.svm", "Prj.mat", "Z.mat", "WPhi.mat"})
      EXPECT_FALSE(std::filesystem::exists(base + suffix)) << suffix;
  }
}

TEST_F(BlockRuns, IncrementalRunRefusesAnInvalidBlockSize) {
  WriteLines("runR.svm", {"kept"});
  // Zero and a negative block size are refused before any file is deleted or written.
  for (int blocks : {0, -5}) {
    TRGtmOptions o = Training(WriteLines("train.svm", DenseSet(30)), Path("run"));
    o.GTMType = INCREMENTAL;
    o.NBlocks = blocks;
    RecordingLog log;
    try {
      DoIncrementalGTM(o, log);
      ADD_FAILURE() << "no error";
    } catch (const RunFailed& e) {
      // The exception and the single log line carry the same message, with the block size as
      // given.
      EXPECT_EQ(e.what(), "ERROR: invalid number of blocks value: " + IntToStr(blocks));
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"ERROR: invalid number of blocks value: " +
                                                  IntToStr(blocks)});
    EXPECT_EQ(log.pumps, 1);
    EXPECT_EQ(Lines("runR.svm"), std::vector<std::string>{"kept"});
    EXPECT_FALSE(Exists("run.xml"));
  }
}
