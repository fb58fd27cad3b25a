#pragma once
// The two products of a principal-axis pass with the widest vector unit of
// the processor. A cell is rebuilt, each product taken and each sum added in
// the order of the plain loops (plainloops.h)
//   cell(i, j) = ((z[i][j] - score[0][i]·axis[0][j]) - score[1][i]·axis[1][j])
//   zt[i]      = (((0 + cell(i, 1)·c[1]) + cell(i, 2)·c[2]) + ...)
//   cs[j]      = ((cs[j] + cell(first, j)·zt[first]) + cell(first + 1, j)·zt[first + 1]) + ...
// so the results are the same to the bit as those loops give. Columns are
// 1-based; the axes taken out are those found before, as many as `axes`.

namespace suite::nipals {

constexpr int kGroup = 16;       // rows taken at a time by the scores
constexpr int kMaxTakenOut = 2;  // axes the loops take out themselves

// A group of rows for the scores, given whole (base[k]) or coded: most cells
// of a column hold the column's common value (common), and for each half of
// the group a byte per column (byColumn[h][j - 1]) marks the rows of the
// half that hold a cell of their own there, whose values follow in the
// order column, row (columnStream[h]).
struct GroupRows {
  int n = 0;  // rows in the group, 1..kGroup
  bool coded = false;
  const double* base[kGroup] = {};
  const double* common = nullptr;
  const unsigned char* byColumn[2] = {};
  const double* columnStream[2] = {};
  int axes = 0;                             // axes taken out, 0..kMaxTakenOut
  const double* axis[kMaxTakenOut] = {};    // their cells
  double score[kMaxTakenOut][kGroup] = {};  // row k's score on each
};

// A coded table for the column sums, taken eight columns (a chunk) at a
// time: for chunk c, a byte per row (masks[c·rows + r]) marks the row's own
// cells, whose values follow in the order row, column from stream +
// start[c]. Rows are counted from 0.
struct CodedColumns {
  int rows = 0, Nvar = 0;
  const double* common = nullptr;
  const unsigned char* masks = nullptr;
  const double* stream = nullptr;
  const long* start = nullptr;
  int axes = 0;
  const double* axis[kMaxTakenOut] = {};
  const double* score[kMaxTakenOut] = {};  // by row from 0
};

// Whether the loops below can run: the processor has the vector unit and no
// test has switched them off.
bool WideLoops();
// Tests: false leaves the portable loops only.
void UseWideLoops(bool use);

// zt[k] := Σ_{j=1..Nvar} cell(k, j)·c[j] for k < g.n.
void GroupScores(const GroupRows& g, int Nvar, const double* c, double* zt);

// cs[j] := cs[j] + cell(0, j)·zt[0] + ... + cell(n-1, j)·zt[n-1], added in
// that order, for j = j0..j1; the group's rows are given whole.
void AddGroup(const GroupRows& g, const double* zt, int j0, int j1, double* cs);

// cs[j] := cs[j] + Σ_{r} cell(r, j)·zt[r] over the rows in order, for the
// columns of chunks c0..c1.
void CodedColumnSums(const CodedColumns& t, const double* zt, int c0, int c1, double* cs);

}  // namespace suite::nipals
