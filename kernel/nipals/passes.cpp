#include "passes.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "runstop.h"
#include "tableloops.h"

namespace suite::nipals {

namespace {

// A team runs about this many cell steps between two stop points, and never
// fewer than kStopPasses passes: small tables keep their whole blocks.
constexpr double kStopCells = 16777216.0;
constexpr int kStopPasses = 32;

// A pass maps the axis, scores and column sums of one state to those of the
// next and reads nothing else, so once a state equals an earlier one to the
// bit, the passes repeat with that period: the passes of whole periods can
// be left out and the remaining ones end in the state the full count gives.
// The state of the finder's 1st, 2nd, 4th, 8th, ... pass is kept, and each
// later state is compared with the last kept one, which finds any period
// shorter than the passes since the repetition began.
class PeriodFinder {
 public:
  PeriodFinder(int Lb, int Ub, int Nvar)
      : lb_(Lb),
        rows_(static_cast<size_t>(std::max(Ub - Lb + 1, 0))),
        cols_(static_cast<size_t>(std::max(Nvar, 0))) {}

  // The period of the passes when the state after pass `iter` repeats the
  // kept one, else 0.
  int Period(int iter, const double* c, const double* zt, const double* cs) {
    if (kept_ > 0 && Same(cs + 1, keptCs_, cols_) && Same(zt + lb_, keptZt_, rows_) &&
        Same(c + 1, keptC_, cols_))
      return iter - kept_;
    if (++calls_ == next_) {
      kept_ = iter;
      next_ *= 2;
      keptC_.assign(c + 1, c + 1 + cols_);
      keptCs_.assign(cs + 1, cs + 1 + cols_);
      keptZt_.assign(zt + lb_, zt + lb_ + rows_);
    }
    return 0;
  }

 private:
  static bool Same(const double* p, const std::vector<double>& v, size_t n) {
    return n == 0 || std::memcmp(p, v.data(), n * sizeof(double)) == 0;
  }
  int lb_;
  size_t rows_, cols_;
  int kept_ = 0, calls_ = 0, next_ = 1;
  std::vector<double> keptC_, keptCs_, keptZt_;
};

// One pass from the column sums in cs: the axis, the scores into `now` (the
// last ones move to `old`), their column sums into cs, and the stop test.
// With kTeam every thread of the region derives the axis and the stop test
// itself from the shared sums, so the threads meet only where the next step
// needs all of the last one: after the scores and after the column sums.
template <bool kTeam, class Table>
void NextPass(const Table& Z, int Lb, int Ub, int Nvar, StopRule stop, int i0, int i1, int j0,
              int j1, double* axis, double*& now, double*& old, double* cs, PassRun& run,
              PeriodFinder& periods, TeamMeeting* meet) {
  double nn = 0.0;
  for (int j = 1; j <= Nvar; ++j) nn = nn + cs[j] * cs[j];
  const double norm = std::sqrt(nn);
  if (norm == 0.0) {
    run.noVariance = run.ended = true;
    return;
  }
  for (int j = 1; j <= Nvar; ++j) axis[j] = cs[j] / norm;
  std::swap(now, old);
  if constexpr (kTeam) {
    Scores(Z, i0, i1, Nvar, axis, now);
    meet->Wait();
    std::fill(cs + j0, cs + j1 + 1, 0.0);
    AddColumnSums(Z, Lb, Ub, now, j0, j1, cs);
  } else {
    Pass(Z, Lb, Ub, Nvar, axis, now, cs, 1);
  }
  double DConv = 0.0;
  for (int i = Lb; i <= Ub; ++i) {
    const double d = old[i] - now[i];
    DConv = DConv + d * d;
  }
  ++run.iter;
  if constexpr (kTeam) meet->Wait();
  if (stop.Ends(DConv, run.iter)) {
    run.ended = true;
    return;
  }
  // None of the repeating passes met the threshold, so none will: the run
  // goes on to the pass limit.
  if (!run.skipped && stop.limit < std::numeric_limits<int>::max())
    if (const int period = periods.Period(run.iter, axis, now, cs)) {
      run.iter += (stop.limit + 1 - run.iter) / period * period;
      run.skipped = true;
      if (run.iter > stop.limit) run.ended = true;  // the pass limit ends in this very state
    }
}

// Up to `budget` passes with the given number of threads, from the column
// sums cs of the scores zt. Afterwards zt holds the last scores, ztOld the
// ones before, c the axis.
template <class Table>
BlockTiming RunPasses(const Table& Z, int Lb, int Ub, int Nvar, StopRule stop, double* c,
                      std::vector<double>& zt, std::vector<double>& ztOld, double* cs, int threads,
                      int budget, PassRun& run) {
  double* const first = zt.data();
  double* const second = ztOld.data();
  BlockTiming block;
  // A block without a bound (one thread for the whole axis) is not timed.
  const bool timed = budget < std::numeric_limits<int>::max();
  BlockTimer timer(timed ? budget : 0);
  if (threads <= 1) {
    PeriodFinder periods(Lb, Ub, Nvar);
    double *now = first, *old = second;
    int k = 0;
    for (; k < budget && !run.ended; ++k) {
      NextPass<false>(Z, Lb, Ub, Nvar, stop, Lb, Ub, 1, Nvar, c, now, old, cs, run, periods,
                      nullptr);
      if (timed) timer.Stamp();
      ReportProgress(RunStep::PrincipalAxes, run.iter);
      StopPoint();  // between passes, where the axis is whole
    }
    block = timer.Timing(k);
    if (now != first) std::swap(zt, ztOld);
    return block;
  }
  std::unique_ptr<TeamMeeting> meet;
#pragma omp parallel num_threads(threads)
  {
    const int nt = omp_get_num_threads(), t = omp_get_thread_num();
#pragma omp single
    meet = std::make_unique<TeamMeeting>(nt);
    const auto [j0, j1] = ColumnShare(Nvar, t, nt);
    const auto [i0, i1] = RowShare(Lb, Ub, t, nt);
    std::vector<double> axis(static_cast<size_t>(Nvar) + 1, 0.0);
    PeriodFinder periods(Lb, Ub, Nvar);
    PassRun mine = run;
    double *now = first, *old = second;
    int k = 0;
    for (; k < budget && !mine.ended; ++k) {
      NextPass<true>(Z, Lb, Ub, Nvar, stop, i0, i1, j0, j1, axis.data(), now, old, cs, mine,
                     periods, meet.get());
      if (t == 0 && timed) timer.Stamp();
    }
#pragma omp barrier
    if (t == 0) {
      if (!mine.noVariance) std::copy(axis.begin() + 1, axis.end(), c + 1);
      run = mine;
      block = timer.Timing(k);
      if (now != first) std::swap(zt, ztOld);
    }
  }
  return block;
}

}  // namespace

template <class Table>
void ColumnSums(const Table& Z, int Lb, int Ub, int Nvar, const double* zt, double* cs) {
  // Without an axis a pass only reads the scores.
  Pass(Z, Lb, Ub, Nvar, nullptr, const_cast<double*>(zt), cs, omp_get_max_threads());
}

template <class Table>
PassRun AxisPasses(const Table& Z, int Lb, int Ub, int Nvar, StopRule stop, double* c,
                   std::vector<double>& zt, double* cs, TeamChoice& choice) {
  std::vector<double> ztOld(zt.size());
  PassRun run;
  if (omp_get_max_threads() <= 1 || !WorthThreads(Lb, Ub, Nvar)) {
    RunPasses(Z, Lb, Ub, Nvar, stop, c, zt, ztOld, cs, 1, std::numeric_limits<int>::max(), run);
    return run;
  }
  while (!run.ended) {
    choice.Pick();
    // The block goes in parts with a stop point between them, outside the
    // team: a long block on a large table would keep a stopped run going.
    // The block's timing is the parts' mean per pass.
    BlockTiming block;
    double timed = 0.0;
    int timedPasses = 0;
    const double cells = static_cast<double>(Ub - Lb + 1) * Nvar;
    const int most =
        static_cast<int>(std::min(1e9, std::max<double>(kStopPasses, kStopCells / cells)));
    for (int left = choice.Passes(); left > 0 && !run.ended;) {
      const int part = std::min(left, most);
      const BlockTiming t =
          RunPasses(Z, Lb, Ub, Nvar, stop, c, zt, ztOld, cs, choice.Threads(), part, run);
      block.passes += t.passes;
      if (t.perPass > 0.0) {
        timed += t.perPass * t.passes;
        timedPasses += t.passes;
      }
      left -= part;
      ReportProgress(RunStep::PrincipalAxes, run.iter);
      StopPoint();
    }
    if (timedPasses > 0) block.perPass = timed / timedPasses;
    choice.Took(block);
  }
  return run;
}

template void ColumnSums(const DenseTable&, int, int, int, const double*, double*);
template void ColumnSums(const CodedTable&, int, int, int, const double*, double*);
template PassRun AxisPasses(const DenseTable&, int, int, int, StopRule, double*,
                            std::vector<double>&, double*, TeamChoice&);
template PassRun AxisPasses(const CodedTable&, int, int, int, StopRule, double*,
                            std::vector<double>&, double*, TeamChoice&);

}  // namespace suite::nipals
