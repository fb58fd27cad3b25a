#pragma once
// The two products of a principal-axis pass over a table (tables.h): the
// scores of rows and the column sums of the scores, by the wide loops where
// they serve the table and by the plain loops otherwise, a group of kGroup
// rows at a time; and how a team shares the rows and the columns out. Each
// sum keeps the order of the algorithm whatever the share, so the results
// are the same to the bit for any number of threads.
#include <omp.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "plainloops.h"
#include "tables.h"
#include "threadteam.h"
#include "wideloops.h"

namespace suite::nipals {

// Thread t's rows of Lb..Ub for the passes: whole groups from Lb.
inline std::pair<int, int> RowShare(int Lb, int Ub, int t, int nt) {
  const auto [g0, g1] = Share(0, (Ub - Lb + kGroup) / kGroup - 1, t, nt);
  if (g1 < g0) return {Lb, Lb - 1};
  return {Lb + kGroup * g0, std::min(Lb + kGroup * g1 + kGroup - 1, Ub)};
}

// Thread t's columns of 1..Nvar for the passes: whole runs of eight columns
// from column 1, as the wide loops read coded rows.
inline std::pair<int, int> ColumnShare(int Nvar, int t, int nt) {
  const auto [c0, c1] = Share(0, (Nvar + 7) / 8 - 1, t, nt);
  if (c1 < c0) return {1, 0};
  return {8 * c0 + 1, std::min(8 * c1 + 8, Nvar)};
}

// A buffer for each row of a group, when the table rebuilds its rows.
template <class Table>
struct RowBuffers {
  explicit RowBuffers(const Table& Z) {
    for (auto& s : slot) s = Z.MakeSlot();
  }
  typename Table::Slot& operator[](int k) { return slot[k]; }
  typename Table::Slot slot[kGroup];
};

// f(i, n, z) for the rows i0..i1 in order, a group of n (1..kGroup) rows
// i..i+n-1 at a time, z holding their rows with cells j0..j1 valid.
template <class Table, class F>
void ForRowGroups(const Table& Z, int i0, int i1, int j0, int j1, const F& f) {
  RowBuffers<Table> buf(Z);
  for (int i = i0; i <= i1; i += kGroup) {
    const int n = std::min(kGroup, i1 - i + 1);
    const double* z[kGroup];
    for (int k = 0; k < n; ++k) z[k] = Z.Row(i + k, j0, j1, buf[k]);
    f(i, n, z);
  }
}

// Whether the wide group loops serve the table: they take out the axes found
// so far themselves, while rebuilding each cell in registers.
template <class Table>
bool Wide(const Table& Z) {
  return Z.WideReady() && Z.TakenOut() <= kMaxTakenOut;
}

// f(i, g) for the rows i0..i1 in order, a group of g.n rows i..i+g.n-1 at a
// time, g holding their rows before the axes are taken out and what the
// loops need to take the axes out.
template <class Table, class F>
void ForWideGroups(const Table& Z, int i0, int i1, const F& f) {
  GroupRows g;
  g.axes = Z.TakenOut();
  for (int a = 0; a < g.axes; ++a) g.axis[a] = Z.Axis(a);
  for (int i = i0; i <= i1; i += kGroup) {
    g.n = std::min(kGroup, i1 - i + 1);
    Z.WideGroup(i, g);
    for (int a = 0; a < g.axes; ++a)
      for (int k = 0; k < g.n; ++k) g.score[a][k] = Z.Score(a, i + k);
    f(i, g);
  }
}

// zt[i] := Σ_{j=1..Nvar} Z[i][j]·c[j] for i = i0..i1.
template <class Table>
void Scores(const Table& Z, int i0, int i1, int Nvar, const double* c, double* zt) {
  if (Wide(Z)) {
    ForWideGroups(Z, i0, i1, [&](int i, const GroupRows& g) { GroupScores(g, Nvar, c, zt + i); });
    return;
  }
  ForRowGroups(Z, i0, i1, 1, Nvar,
               [&](int i, int n, const double* const* z) { RowScores(z, n, Nvar, c, zt + i); });
}

// cs[j] := cs[j] + Z[i][j]·zt[i] for all rows i = Lb..Ub in increasing
// order, columns j0..j1.
template <class Table>
void AddColumnSums(const Table& Z, int Lb, int Ub, const double* zt, int j0, int j1, double* cs) {
  if (j1 < j0) return;
  if (Wide(Z)) {
    if constexpr (std::is_same_v<Table, CodedTable>) {
      Z.WideColumnSums(zt, j0, j1, cs);
    } else {
      ForWideGroups(Z, Lb, Ub, [&](int i, const GroupRows& g) { AddGroup(g, zt + i, j0, j1, cs); });
    }
    return;
  }
  ForRowGroups(Z, Lb, Ub, j0, j1,
               [&](int i, int n, const double* const* z) { AddRows(z, zt + i, n, j0, j1, cs); });
}

// Both products of a pass on all rows Lb..Ub by one thread, a group of rows
// at a time: with c given the scores of the group, then their terms of the
// column sums, while the rows are in the cache. The rows go in order, so
// every column sum keeps its order. A coded table is small enough to stay in
// the caches between the two products.
template <class Table>
void PassRows(const Table& Z, int Lb, int Ub, int Nvar, const double* c, double* zt, double* cs) {
  if constexpr (std::is_same_v<Table, CodedTable>) {
    if (Wide(Z)) {
      if (c) Scores(Z, Lb, Ub, Nvar, c, zt);
      Z.WideColumnSums(zt, 1, Nvar, cs);
      return;
    }
  } else if (Wide(Z)) {
    ForWideGroups(Z, Lb, Ub, [&](int i, const GroupRows& g) {
      if (c) GroupScores(g, Nvar, c, zt + i);
      AddGroup(g, zt + i, 1, Nvar, cs);
    });
    return;
  }
  ForRowGroups(Z, Lb, Ub, 1, Nvar, [&](int i, int n, const double* const* z) {
    if (c) RowScores(z, n, Nvar, c, zt + i);
    AddRows(z, zt + i, n, 1, Nvar, cs);
  });
}

// One pass over the table: with c given, the scores zt[i] := Z[i]·c first;
// then the column sums cs[j] := Σ_i Z[i][j]·zt[i]. One thread takes both
// products a group of rows at a time, so the table is read once per pass. Several
// threads would have to meet after the scores of every few rows, and on a
// busy machine a thread that the system schedules out holds up all others
// there: they share the rows for the scores, meet once, then each adds all
// rows into its own block of columns, so every sum keeps its order.
template <class Table>
void Pass(const Table& Z, int Lb, int Ub, int Nvar, const double* c, double* zt, double* cs,
          int threads) {
  std::fill(cs, cs + std::max(Nvar, 0) + 1, 0.0);
  if (Ub < Lb || Nvar < 1) return;
  if (threads <= 1 || !WorthThreads(Lb, Ub, Nvar)) {
    PassRows(Z, Lb, Ub, Nvar, c, zt, cs);
    return;
  }
#pragma omp parallel num_threads(threads)
  {
    const int nt = omp_get_num_threads(), t = omp_get_thread_num();
    const auto [j0, j1] = ColumnShare(Nvar, t, nt);
    if (c) {
      const auto [i0, i1] = RowShare(Lb, Ub, t, nt);
      Scores(Z, i0, i1, Nvar, c, zt);
#pragma omp barrier
    }
    AddColumnSums(Z, Lb, Ub, zt, j0, j1, cs);
  }
}

}  // namespace suite::nipals
