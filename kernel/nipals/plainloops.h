#pragma once
// The portable loops of a principal-axis pass over rows given as pointers:
// the scores of a group of rows, their terms of the column sums, and a row
// with earlier axes taken out. Each sum runs in the order the algorithm
// states (over columns in increasing j, over rows in their order), so the
// results are the same to the bit however the rows are grouped; the wide
// loops (wideloops.h) keep the same order.
#include <algorithm>

namespace suite::nipals {

// out[j] := z[j] - t·c[j], j = j0..j1 (out may be z).
void Deflated1(const double* z, double t, const double* c, int j0, int j1, double* out);
// out[j] := (z[j] - t·c[j]) - u·d[j], j = j0..j1.
void Deflated2(const double* z, double t, const double* c, double u, const double* d, int j0,
               int j1, double* out);

// zt[k] := Σ_{j=1..Nvar} z_k[j]·c[j] for the n (1..kGroup) rows z_k.
void RowScores(const double* const* z, int n, int Nvar, const double* c, double* zt);

// cs[j] := cs[j] + Σ_{k} z_k[j]·a[k] over the n (1..4) rows z_k in their
// order, columns j0..j1.
void AddFourRows(const double* const* z, const double* a, int n, int j0, int j1, double* cs);

// The same for n (1..kGroup) rows, in their order.
inline void AddRows(const double* const* z, const double* a, int n, int j0, int j1, double* cs) {
  for (int k = 0; k < n; k += 4) AddFourRows(z + k, a + k, std::min(4, n - k), j0, j1, cs);
}

}  // namespace suite::nipals
