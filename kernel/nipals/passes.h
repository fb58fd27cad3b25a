#pragma once
// The passes of one principal axis over a table (tables.h). A pass takes the
// axis from the column sums of the last scores, then the new scores and
// their column sums: the scores shared out by rows and the sums by columns
// among a team of threads, whose size follows what the machine gives
// (threadteam.h). Once the passes repeat to the bit, whole periods are left
// out. Every sum keeps its order, so the results are the same to the bit for
// any number of threads.
#include <cmath>
#include <vector>

#include "tables.h"
#include "threadteam.h"

namespace suite::nipals {

// The passes of an axis end when the scores moved by less than `eps` (the
// root of DConv, the sum of their squared changes) or when more than `limit`
// passes ran. A NaN DConv never meets the first test.
struct StopRule {
  double eps;
  int limit;
  bool Ends(double DConv, int passes) const { return std::sqrt(DConv) < eps || passes > limit; }
};

// Where the passes of one axis stand.
struct PassRun {
  int iter = 0;
  bool skipped = false;     // whole periods were left out already
  bool ended = false;       // the stop rule ended the passes
  bool noVariance = false;  // the column sums had norm 0
};

// cs[j] := Σ_{i=Lb..Ub} Z[i][j]·zt[i] for j = 1..Nvar, cs[0] := 0, with all
// threads when the table is worth them.
template <class Table>
void ColumnSums(const Table& Z, int Lb, int Ub, int Nvar, const double* zt, double* cs);

// The passes from the column sums cs of the scores zt (rows Lb..Ub) until
// `stop` ends them or the column sums have no length left (noVariance).
// Otherwise c (cells 1..Nvar) holds the last axis afterwards, zt the scores
// on it and cs their column sums. The thread counts that `choice` picks
// carry over to its next axis.
template <class Table>
PassRun AxisPasses(const Table& Z, int Lb, int Ub, int Nvar, StopRule stop, double* c,
                   std::vector<double>& zt, double* cs, TeamChoice& choice);

extern template void ColumnSums(const DenseTable&, int, int, int, const double*, double*);
extern template void ColumnSums(const CodedTable&, int, int, int, const double*, double*);
extern template PassRun AxisPasses(const DenseTable&, int, int, int, StopRule, double*,
                                   std::vector<double>&, double*, TeamChoice&);
extern template PassRun AxisPasses(const CodedTable&, int, int, int, StopRule, double*,
                                   std::vector<double>&, double*, TeamChoice&);

}  // namespace suite::nipals
