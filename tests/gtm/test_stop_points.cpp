// A run stopped at the user's request: the stop points answer only the run's
// own stop, never inside a parallel region nor once the results are being
// replaced, and the long steps of the engine reach one while they work.
#include <gtest/gtest.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cgtm.h"
#include "engine_files.h"
#include "gtmfull.h"
#include "gtmloops.h"
#include "numtext.h"
#include "readhelpers.h"
#include "runstop.h"
#include "textfiles.h"
#include "upca.h"

using namespace suite;

namespace {

// True when f stopped with the stop's own message.
template <class F>
bool Stops(F f) {
  try {
    f();
  } catch (const RunStopped& e) {
    EXPECT_STREQ(e.what(), kRunStoppedMessage);
    return true;
  }
  return false;
}

// A sum long enough for two slabs of rows: the first of 1024 rows.
struct Shape {
  int I, J, T;
};
constexpr Shape kSlabbed{1100, 64, 2048};

// A stop asked for before the step starts.
struct Asked {
  RunStop stop;
  std::optional<StopPointsOf> points;
  Asked() {
    stop.Request();
    points.emplace(stop);
  }
};

}  // namespace

TEST(StopPoints, AnswerOnlyTheRunsOwnStop) {
  EXPECT_FALSE(Stops([] { StopPoint(); }));  // no run on this thread
  RunStop stop;
  {
    const StopPointsOf points(stop);
    EXPECT_FALSE(Stops([] { StopPoint(); }));  // not asked for
    stop.Request();
    EXPECT_TRUE(Stops([] { StopPoint(); }));
    // Another thread runs its own run.
    bool otherStopped = true;
    std::thread([&] { otherStopped = Stops([] { StopPoint(); }); }).join();
    EXPECT_FALSE(otherStopped);
    {
      RunStop inner;
      const StopPointsOf nested(inner);
      EXPECT_FALSE(Stops([] { StopPoint(); }));
    }
    EXPECT_TRUE(Stops([] { StopPoint(); }));  // the outer stop answers again
  }
  EXPECT_FALSE(Stops([] { StopPoint(); }));
}

TEST(StopPoints, NeverInsideAParallelRegionNorOnceTheResultsAreReplaced) {
  Asked asked;
  int thrown = 0;
#pragma omp parallel num_threads(2) reduction(+ : thrown)
  {
    try {
      StopPoint();
    } catch (const RunStopped&) {
      ++thrown;
    }
  }
  EXPECT_EQ(thrown, 0);
  EXPECT_TRUE(Stops([] { StopPoint(); }));
  // The last stop point takes a stop asked for until then.
  EXPECT_TRUE(Stops([] { EndStopPoints(); }));
}

// Past the last stop point a run goes to its end: a request is refused, so
// that the window can tell the user, and no stop point throws.
TEST(StopPoints, ARequestPastTheLastStopPointIsRefused) {
  RunStop stop;
  const StopPointsOf points(stop);
  EXPECT_FALSE(stop.Ended());
  EXPECT_FALSE(Stops([] { EndStopPoints(); }));
  EXPECT_TRUE(stop.Ended());
  EXPECT_EQ(stop.Progress().step, RunStep::Writing);
  EXPECT_FALSE(stop.Request());
  EXPECT_FALSE(stop.Requested());
  EXPECT_FALSE(Stops([] { StopPoint(); }));
  EXPECT_FALSE(Stops([] { EndStopPoints(); }));
  // Before it, a request is granted, and granted again when repeated.
  RunStop early;
  EXPECT_TRUE(early.Request());
  EXPECT_TRUE(early.Request());
  EXPECT_FALSE(early.Ended());
}

// A held run works on through its stop points and waits at the last one,
// asleep, until the answer: Release lets it go on to write, Request stops
// it there. Holding comes too late once the run has passed that point.
TEST(StopPoints, AHeldRunWaitsAtItsLastStopPointForTheAnswer) {
  for (const bool stopIt : {true, false}) {
    SCOPED_TRACE(stopIt ? "Request" : "Release");
    RunStop stop;
    ASSERT_TRUE(stop.Hold());
    EXPECT_FALSE(stop.Requested());
    std::promise<bool> ended;  // true: stopped
    std::future<bool> end = ended.get_future();
    std::thread run([&] {
      const StopPointsOf points(stop);
      const bool stopped = Stops([] {
        StopPoint();  // a hold does not stop the run
        EndStopPoints();
      });
      ended.set_value(stopped);
    });
    // Should the run pass the hold, it would end at once.
    EXPECT_EQ(end.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_FALSE(stop.Ended());
    if (stopIt)
      EXPECT_TRUE(stop.Request());
    else
      stop.Release();
    // The answer wakes the run: a run left waiting fails here, not hangs.
    ASSERT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(end.get(), stopIt);
    run.join();
    EXPECT_EQ(stop.Ended(), !stopIt);
    EXPECT_EQ(stop.Hold(), stopIt);  // too late once the run writes
  }
  // Released before the run gets there: it does not wait.
  RunStop stop;
  ASSERT_TRUE(stop.Hold());
  stop.Release();
  const StopPointsOf points(stop);
  EXPECT_FALSE(Stops([] { EndStopPoints(); }));
  EXPECT_TRUE(stop.Ended());
  EXPECT_FALSE(stop.Request());
}

// The reading of a large file, the principal axes, the responsibilities and
// the distance sums each stop before their end; the message is the stop's,
// with no file place before it.
TEST(StopPoints, TheLongStepsStopWhileTheyWork) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 5000; ++n)
    lines.push_back("0 1:" + IntToStr(n % 17) + " 2:" + IntToStr(n % 5) + " 3:" + IntToStr(n % 3));
  const std::string svm = engine_test::WriteSvm("large.svm", lines);
  {
    Asked asked;
    TGTMFull g;
    EXPECT_TRUE(Stops([&] { g.ReadMols(svm, 0, -1); }));
    EXPECT_EQ(g.N(), 0);
  }
  TGTMFull g;
  g.ReadMols(svm, 0, -1);
  {
    Asked asked;
    TMatrix T;
    TVector L;
    EXPECT_TRUE(Stops([&] { NIPALS(g.Z(), T, L, 3, 1, g.N(), g.D(), 1e-16, 1000); }));
    // A table worth a team of threads stops between its blocks of passes.
    TMatrix wide;
    DimMatrix(wide, 4000, 10);
    for (int i = 1; i <= 4000; ++i)
      for (int j = 1; j <= 10; ++j) wide[i][j] = ((i * 7 + j * 3) % 23) / 5.0;
    EXPECT_TRUE(Stops([&] { NIPALS(wide, T, L, 3, 1, 4000, 10, 1e-16, 1000); }));
  }
  {
    // 1024 nodes: the responsibilities of 5000 instances go in two slabs.
    TcGTM model;
    model.ReadMols(svm, 0, -1);
    model.Init1(1024, 4, 1.0, 1.0);
    Asked asked;
    EXPECT_TRUE(Stops([&] { model.Expectation(); }));
  }
  {
    // A set-up of few lines still clears large tables: a stop is taken once
    // the data tables are made, and between the K x N tables.
    const std::string small = engine_test::WriteSvm(
        "small.svm", std::vector<std::string>(lines.begin(), lines.begin() + 100));
    {
      Asked asked;
      TcGTM model;
      EXPECT_TRUE(Stops([&] { model.ReadMols(small, 0, -1); }));
    }
    TcGTM model;
    model.ReadMols(small, 0, -1);
    model.Init1(64, 4, 1.0, 1.0);
    Asked asked;
    EXPECT_TRUE(Stops([&] { model.Init(5000); }));
  }
  // Two slabs of rows: the stop falls between them.
  TMatrix a, b, c;
  DimMatrix(a, kSlabbed.I, kSlabbed.T);
  DimMatrix(b, kSlabbed.J, kSlabbed.T);
  DimMatrix(c, kSlabbed.I, kSlabbed.J);
  {
    Asked asked;
    EXPECT_TRUE(Stops([&] {
      gtmloops::SquaredDistanceSum(gtmloops::Rows(a), gtmloops::Rows(b), kSlabbed.I, kSlabbed.J,
                                   kSlabbed.T, c);
    }));
  }
}

// The reading takes its stop point at every 4096th line of the file, not
// once: a reading that starts past line 4096 stops at the next multiple,
// however far into the file it started.
TEST(StopPoints, ReadingStopsAtEveryMultipleOf4096Lines) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 13000; ++n) lines.push_back("0 1:" + IntToStr(n % 17) + " 2:1");
  const std::string svm = engine_test::WriteSvm("long.svm", lines);
  const struct {
    int skipped;    // lines passed before the reading starts
    long stopLine;  // the line read last, where the stop is taken
  } cases[] = {{0, 4096}, {4095, 4096}, {4096, 8192}, {5000, 8192}, {8192, 12288}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skipped);
    LineReader RF(svm);
    SkipLines(RF, c.skipped);
    Asked asked;
    TGTMFull g;
    EXPECT_TRUE(Stops([&] { g.ReadMols(RF, -1); }));
    EXPECT_EQ(RF.LineNumber(), c.stopLine);
  }
}

// The reading and the principal axes tell how far they have come, alone or
// with a team of threads; the reading ends on its last line.
TEST(StopPoints, TheLongStepsReportHowFarTheyHaveCome) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 5000; ++n)
    lines.push_back("0 1:" + IntToStr(n % 17) + " 2:" + IntToStr(n % 5) + " 3:" + IntToStr(n % 3));
  const std::string svm = engine_test::WriteSvm("progress.svm", lines);
  RunStop stop;
  const StopPointsOf points(stop);
  TGTMFull g;
  g.ReadMols(svm, 0, -1);
  EXPECT_EQ(static_cast<int>(stop.Progress().step), static_cast<int>(RunStep::Reading));
  EXPECT_EQ(stop.Progress().count, 5000);  // the last line, not the last report on the way
  TMatrix T;
  TVector L;
  TMatrix wide;
  DimMatrix(wide, 4000, 10);
  for (int i = 1; i <= 4000; ++i)
    for (int j = 1; j <= 10; ++j) wide[i][j] = ((i * 7 + j * 3) % 23) / 5.0;
  for (const TMatrix* table : {&g.Z(), &wide}) {
    SCOPED_TRACE(table == &wide ? "a team" : "alone");
    ReportProgress(RunStep::Starting);
    NIPALS(*table, T, L, 3, 1, table->Rows() - 1, table->Cols() - 1, 1e-16, 1000);
    EXPECT_EQ(static_cast<int>(stop.Progress().step), static_cast<int>(RunStep::PrincipalAxes));
    EXPECT_GT(stop.Progress().count, 0);
  }
}

// The slabs of a long sum change no bit: rows on either side of a slab's
// edge equal the plain loop.
TEST(StopPoints, SlabsOfALongSumChangeNoBit) {
  const int I = kSlabbed.I, J = kSlabbed.J, T = kSlabbed.T;
  TMatrix a, b, prod, dist;
  DimMatrix(a, I, T);
  DimMatrix(b, J, T);
  // Values with many significant bits, so that a changed order shows.
  for (int i = 1; i <= I; ++i)
    for (int t = 1; t <= T; ++t) a[i][t] = ((i * 31 + t * 17) % 97) / 7.0 - 6.5;
  for (int j = 1; j <= J; ++j)
    for (int t = 1; t <= T; ++t) b[j][t] = ((j * 13 + t * 29) % 89) / 11.0 - 4.0;
  DimMatrix(prod, I, J);
  DimMatrix(dist, I, J);
  gtmloops::ProductSum(gtmloops::Rows(a), gtmloops::Rows(b), I, J, T, prod);
  gtmloops::SquaredDistanceSum(gtmloops::Rows(a), gtmloops::Rows(b), I, J, T, dist);
  int wrong = 0;
  for (int i : {1, 2, 1023, 1024, 1025, 1026, I - 1, I})
    for (int j = 1; j <= J; ++j) {
      double p = 0, q = 0;
      for (int t = 1; t <= T; ++t) {
        p += a[i][t] * b[j][t];
        const double d = b[j][t] - a[i][t];
        q += d * d;
      }
      wrong += prod[i][j] != p;
      wrong += dist[i][j] != q;
    }
  EXPECT_EQ(wrong, 0);
}
