#pragma once
// The tables a principal-axis pass reads, as rows: the dense table itself,
// or a coded copy of it that keeps each column's common value and the cells
// that differ from it, and takes the axes found so far out of its rows as
// they are rebuilt. The pass loops (tableloops.h) read either through the
// same calls: Row() for the plain loops, WideGroup() with the axes taken out
// (TakenOut(), Axis(), Score()) for the wide loops.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "plainloops.h"
#include "utypes.h"
#include "wideloops.h"

namespace suite::nipals {

// The table the passes read, as its rows. Row(i, j0, j1, slot) gives a row
// whose cells j0..j1 hold Z[i][j0..j1]: the table's own row here, so the
// slot (room for a rebuilt row) is not used.
class DenseTable {
 public:
  explicit DenseTable(const TMatrix& Z) : z_(Z) {}
  struct Slot {};
  Slot MakeSlot() const { return {}; }
  const double* Row(int i, int, int, Slot&) const { return z_[i]; }
  bool WideReady() const { return WideLoops(); }
  int TakenOut() const { return 0; }
  const double* Axis(int) const { return nullptr; }
  double Score(int, int) const { return 0.0; }
  // The group of g.n rows from i on as the wide loops read it.
  void WideGroup(int i, GroupRows& g) const {
    for (int k = 0; k < g.n; ++k) g.base[k] = z_[i + k];
  }

 private:
  const TMatrix& z_;
};

// The same cells, kept compact: most cells of a scaled descriptor column hold
// the same value (a count of 0, scaled), so the table is kept as the most
// common value of each column and, row by row, the cells that differ from
// it. The passes are bound by the memory traffic, and the compact table stays
// in the caches. A row is rebuilt in a buffer that holds the common values:
// its own cells go in and the last row's go out. The axes already found are
// subtracted, Z[i][j] - t[i]·c[j] for each axis in turn, exactly as the
// deflation of the full table would do it, so every rebuilt cell equals the
// cell of the deflated table to the bit.
class CodedTable {
 public:
  struct Slot {
    std::vector<double> base, out;
    int row = -1;  // the row whose own cells j0..j1 are in base
    int j0 = 1, j1 = 0;
    long first = 0, last = 0;  // its cells put in base: col_/value_ first..last-1
  };

  // False (and the table unusable) when more than a quarter of the cells
  // differ from their column's common value: the dense table is faster then.
  bool Build(const TMatrix& Z, int Lb, int Ub, int Nvar);

  // Whether the wide loops can read the table: it was built for them.
  bool WideReady() const { return wide_; }

  // The group of rows from i (Lb + m·kGroup) on as the wide loops read it.
  void WideGroup(int i, GroupRows& g) const {
    const size_t gi = static_cast<size_t>(i - lb_) / kGroup;
    g.coded = true;
    g.common = common_.data();
    for (int h = 0; h < 2; ++h) {
      const size_t half = gi * 2 + static_cast<size_t>(h);
      g.byColumn[h] = &byColumn_[half * static_cast<size_t>(nvar_)];
      g.columnStream[h] = columnStream_.data() + columnStart_[half];
    }
  }

  // cs[j] := cs[j] + Σ_{i=Lb..Ub} Z[i][j]·zt[i] in row order for j = j0..j1
  // (j0 = 8m + 1) with the wide loops.
  void WideColumnSums(const double* zt, int j0, int j1, double* cs) const;

  // Takes out the axis c (cells 1..Nvar) with the scores t (rows Lb..Ub).
  void Deflate(const double* t, const double* c);

  Slot MakeSlot() const {
    Slot s;
    s.base = common_;
    if (!axes_.empty()) s.out.resize(common_.size());
    return s;
  }

  // out[j] := the row's cell j with the axes taken out in turn, j = j0..j1.
  void TakeOut(const double* z, int r, int j0, int j1, double* out) const {
    const double t0 = scores_[0][static_cast<size_t>(r)];
    const double* c0 = axes_[0].data();
    if (axes_.size() == 1) {
      Deflated1(z, t0, c0, j0, j1, out);
    } else {
      Deflated2(z, t0, c0, scores_[1][static_cast<size_t>(r)], axes_[1].data(), j0, j1, out);
      for (size_t k = 2; k < axes_.size(); ++k)
        Deflated1(out, scores_[k][static_cast<size_t>(r)], axes_[k].data(), j0, j1, out);
    }
  }

  // Row i with cells j0..j1 valid, before the axes are taken out.
  const double* Base(int i, int j0, int j1, Slot& s) const {
    if (s.row != i || s.j0 != j0 || s.j1 != j1) {
      // Only the cells in j0..j1 are put in (and taken out again for the next
      // row): a thread that adds up a block of columns pays for its block.
      for (long p = s.first; p < s.last; ++p) {
        const size_t j = static_cast<size_t>(col_[static_cast<size_t>(p)]);
        s.base[j] = common_[j];
      }
      const int* row = col_.data();
      long first = start_[static_cast<size_t>(i - lb_)],
           last = start_[static_cast<size_t>(i - lb_) + 1];
      if (j0 > 1) first = std::lower_bound(row + first, row + last, j0) - row;
      if (j1 < nvar_) last = std::upper_bound(row + first, row + last, j1) - row;
      for (long p = first; p < last; ++p)
        s.base[static_cast<size_t>(col_[static_cast<size_t>(p)])] = value_[static_cast<size_t>(p)];
      s.row = i;
      s.j0 = j0;
      s.j1 = j1;
      s.first = first;
      s.last = last;
    }
    return s.base.data();
  }

  // Row i with cells j0..j1 valid.
  const double* Row(int i, int j0, int j1, Slot& s) const {
    const double* base = Base(i, j0, j1, s);
    if (axes_.empty()) return base;
    TakeOut(base, i - lb_, j0, j1, s.out.data());
    return s.out.data();
  }

  // The axes taken out so far, their cells and row i's scores on them.
  int TakenOut() const { return static_cast<int>(axes_.size()); }
  const double* Axis(int a) const { return axes_[static_cast<size_t>(a)].data(); }
  double Score(int a, int i) const {
    return scores_[static_cast<size_t>(a)][static_cast<size_t>(i - lb_)];
  }

 private:
  // The rows kGroup at a time from Lb as the wide loops read them.
  void BuildGroups();

  int lb_ = 0, nvar_ = 0, rows_ = 0;
  std::vector<double> common_;  // the common value of each column
  std::vector<long> start_;     // row i's own cells: start_[i - Lb] .. start_[i - Lb + 1]
  std::vector<int> col_;
  std::vector<double> value_;
  // For the wide loops' column sums, eight columns (a chunk) at a time: a
  // byte per chunk and row marking the row's own cells, the cells in the
  // order chunk, row, column, and where each chunk's begin. For their
  // scores, per half of a group of kGroup rows: a byte per column marking
  // the rows with an own cell there, and the cells in the order column, row.
  bool wide_ = false;
  int chunks_ = 0;
  std::vector<unsigned char> masks_;
  std::vector<long> starts_;
  std::vector<double> stream_;
  std::vector<unsigned char> byColumn_;
  std::vector<double> columnStream_;
  std::vector<long> columnStart_;
  std::vector<std::vector<double>> scores_, axes_;  // the axes taken out, in order
};

}  // namespace suite::nipals
