#pragma once
// The two products of a principal-axis pass on a group of rows, with the
// widest vector unit of the processor. A cell is rebuilt, each product taken
// and each sum added in the order of the plain loops
//   cell(k, j) = ((base[k][j] - score[0][k]·axis[0][j]) - score[1][k]·axis[1][j])
//   zt[k]      = (((0 + cell(k, 1)·c[1]) + cell(k, 2)·c[2]) + ...)
//   cs[j]      = ((cs[j] + cell(0, j)·zt[0]) + cell(1, j)·zt[1]) + ...
// so the results are the same to the bit as those loops give. Columns are
// 1-based.

namespace suite::nipals {

constexpr int kGroup = 16;       // rows taken at a time
constexpr int kMaxTakenOut = 2;  // axes the loops take out themselves

// Rows are given whole (base[k]) or, for a group of kGroup rows, coded:
// the common value of each column (base[k] for every k) and the rows' own
// cells. A coded group has a byte for each row and each chunk of eight
// columns from column 1 (masks[chunk·kGroup + k]) that marks the row's own
// cells, and for each half of the group a stream of those cells in the order
// chunk, row, column; stream[h] + start[h][chunk] is where a chunk's begin.
// The scores read the same cells by columns: for each half, a byte per
// column (byColumn[h][j - 1]) marking the rows of the half with an own cell
// there, and the cells in the order column, row (columnStream[h]).
struct GroupRows {
  int n = 0;  // rows in the group, 1..kGroup
  bool coded = false;
  const double* base[kGroup] = {};  // row k before the axes are taken out
  const unsigned char* masks = nullptr;
  const double* stream[2] = {};
  const long* start[2] = {};
  const unsigned char* byColumn[2] = {};
  const double* columnStream[2] = {};
  int axes = 0;                             // axes taken out, 0..kMaxTakenOut
  const double* axis[kMaxTakenOut] = {};    // their cells
  double score[kMaxTakenOut][kGroup] = {};  // row k's score on each
};

// Whether the loops below can run: the processor has the vector unit and no
// test has switched them off.
bool WideLoops();
// Tests: false leaves the portable loops only.
void UseWideLoops(bool use);

// zt[k] := Σ_{j=1..Nvar} cell(k, j)·c[j] for k < g.n.
void GroupScores(const GroupRows& g, int Nvar, const double* c, double* zt);

// cs[j] := cs[j] + cell(0, j)·zt[0] + ... + cell(n-1, j)·zt[n-1], added in
// that order, for j = j0..j1; j0 is 8m + 1 for a coded group.
void AddGroup(const GroupRows& g, const double* zt, int j0, int j1, double* cs);

}  // namespace suite::nipals
