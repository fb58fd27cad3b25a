/*
 * Turns a dense table into the coded table and records the axes taken out of it. Build finds each
 * column's common bit pattern by a vote, counts each row's differing cells into prefix offsets,
 * gives up if more than a quarter of the cells differ, then stores those cells' columns and values
 * row by row. When the wide loops are on, BuildGroups lays the same cells out again: by chunk of
 * eight columns for the column sums, and by half group and column for the scores. Deflate appends
 * an axis and its scores, which every later rebuilt row subtracts.
 */
#include "tables.h"

#include <omp.h>

#include <cstring>

#include "threadteam.h"

namespace suite::nipals {

namespace {

// Cells are compared by bit pattern, so 0.0 and -0.0 count as different values.
uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

bool CodedTable::Build(const TMatrix& Z, int Lb, int Ub, int Nvar) {
  lb_ = Lb;
  nvar_ = Nvar;
  rows_ = std::max(Ub - Lb + 1, 0);
  const size_t w = static_cast<size_t>(std::max(Nvar, 0)) + 1;
  std::vector<uint64_t> common(w, 0);
  // The column's majority value, if it has one (Boyer-Moore vote); any
  // value serves, a poor one only costs more cells kept.
#pragma omp parallel if (WorthThreads(Lb, Ub, Nvar))
  {
    // Each thread votes on its own columns over all rows in order, so only that thread writes
    // common[j], and the result does not depend on the number of threads.
    const auto [j0, j1] = Share(1, Nvar, omp_get_thread_num(), omp_get_num_threads());
    std::vector<long> votes(w, 0);
    for (int i = Lb; i <= Ub; ++i)
      for (int j = j0; j <= j1; ++j) {
        const uint64_t b = Bits(Z[i][j]);
        if (votes[j] == 0) {
          common[j] = b;
          votes[j] = 1;
        } else {
          // Example: a column a, a, b, c gives votes 1, 2, 1, 0 and keeps a; a fifth value d would
          // then become the candidate.
          votes[j] += b == common[j] ? 1 : -1;
        }
      }
  }
  common_.assign(w, 0.0);
  for (int j = 1; j <= Nvar; ++j) std::memcpy(&common_[j], &common[j], sizeof(double));
  start_.assign(static_cast<size_t>(rows_) + 1, 0);
  for (int i = Lb; i <= Ub; ++i) {
    const double* z = Z[i];
    long n = 0;
    for (int j = 1; j <= Nvar; ++j) n += Bits(z[j]) != common[j];
    // Prefix sums: row i's cells lie at col_/value_[start_[i-Lb] .. start_[i-Lb+1]).
    start_[static_cast<size_t>(i - Lb) + 1] = start_[static_cast<size_t>(i - Lb)] + n;
  }
  const long kept = start_.back();
  // Example: 100 rows of 40 columns hold 4000 cells, so more than 1000 kept cells fails.
  if (kept > static_cast<long>(rows_) * Nvar / 4) return false;
  col_.resize(static_cast<size_t>(kept));
  value_.resize(static_cast<size_t>(kept));
#pragma omp parallel for schedule(static) if (WorthThreads(Lb, Ub, Nvar))
  for (int i = Lb; i <= Ub; ++i) {
    const double* z = Z[i];
    // Each row fills its own slice from its prefix offset, so rows can run in parallel; columns
    // rise within a row, which Base's binary search needs.
    long p = start_[static_cast<size_t>(i - Lb)];
    for (int j = 1; j <= Nvar; ++j)
      if (Bits(z[j]) != common[j]) {
        col_[static_cast<size_t>(p)] = j;
        value_[static_cast<size_t>(p)] = z[j];
        ++p;
      }
  }
  wide_ = WideLoops();
  if (wide_) BuildGroups();
  return true;
}

void CodedTable::BuildGroups() {
  constexpr int kHalf = kGroup / 2;
  chunks_ = (nvar_ + 7) / 8;
  const size_t groups = (static_cast<size_t>(rows_) + kGroup - 1) / kGroup;
  // Chunk by chunk, for the column sums.
  masks_.assign(static_cast<size_t>(chunks_) * static_cast<size_t>(rows_), 0);
  starts_.assign(static_cast<size_t>(chunks_) + 1, 0);
  stream_.resize(value_.size());
  // Since a row's cells rise by column, each chunk takes a prefix of what the row has left.
  std::vector<long> next(start_.begin(), start_.end() - 1);
  long at = 0;
  for (int c = 0; c < chunks_; ++c) {
    starts_[static_cast<size_t>(c)] = at;
    unsigned char* mask = &masks_[static_cast<size_t>(c) * static_cast<size_t>(rows_)];
    for (size_t r = 0; r < static_cast<size_t>(rows_); ++r)
      for (long& p = next[r]; p < start_[r + 1] && (col_[static_cast<size_t>(p)] - 1) / 8 == c;
           ++p) {
        // Column 10 is chunk 1, bit 1.
        mask[r] |= static_cast<unsigned char>(1u << ((col_[static_cast<size_t>(p)] - 1) % 8));
        stream_[static_cast<size_t>(at++)] = value_[static_cast<size_t>(p)];
      }
  }
  starts_[static_cast<size_t>(chunks_)] = at;
  // Group by group and column by column, for the scores.
  byColumn_.assign(groups * 2 * static_cast<size_t>(nvar_), 0);
  columnStream_.resize(value_.size());
  columnStart_.assign(groups * 2, 0);
  at = 0;
  for (size_t gi = 0; gi < groups; ++gi)
    for (int h = 0; h < 2; ++h) {
      long next[kHalf], end[kHalf];
      int rows = 0;
      for (int k = 0; k < kHalf; ++k) {
        // A short last group stops early, leaving its missing rows' bits clear.
        const size_t r = gi * kGroup + static_cast<size_t>(h * kHalf + k);
        if (r >= static_cast<size_t>(rows_)) break;
        next[k] = start_[r];
        end[k] = start_[r + 1];
        ++rows;
      }
      const size_t half = gi * 2 + static_cast<size_t>(h);
      columnStart_[half] = at;
      unsigned char* mask = &byColumn_[half * static_cast<size_t>(nvar_)];
      for (int j = 1; j <= nvar_; ++j)
        for (int k = 0; k < rows; ++k)
          if (next[k] < end[k] && col_[static_cast<size_t>(next[k])] == j) {
            // Cells go in column, then row order, the order the expand load reads them.
            mask[j - 1] |= static_cast<unsigned char>(1u << k);
            columnStream_[static_cast<size_t>(at++)] = value_[static_cast<size_t>(next[k]++)];
          }
    }
}

void CodedTable::WideColumnSums(const double* zt, int j0, int j1, double* cs) const {
  CodedColumns t;
  t.rows = rows_;
  t.Nvar = nvar_;
  t.common = common_.data();
  t.masks = masks_.data();
  t.stream = stream_.data();
  t.start = starts_.data();
  t.axes = TakenOut();
  for (int a = 0; a < t.axes; ++a) {
    t.axis[a] = axes_[static_cast<size_t>(a)].data();
    t.score[a] = scores_[static_cast<size_t>(a)].data();
  }
  // Columns j0..j1 become chunk numbers, and zt is shifted so that row Lb is entry 0.
  CodedColumnSums(t, zt + lb_, (j0 - 1) / 8, (j1 - 1) / 8, cs);
}

void CodedTable::Deflate(const double* t, const double* c) {
  // Keeps copies of the scores of rows Lb..Ub and of the axis cells 0..Nvar.
  scores_.emplace_back(t + lb_, t + lb_ + rows_);
  axes_.emplace_back(c, c + nvar_ + 1);
}

}  // namespace suite::nipals
