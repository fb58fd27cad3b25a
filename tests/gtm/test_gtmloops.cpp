// The blocked sums give exactly the bits of the plain loops (each output
// summed from 0 in ascending order), whatever the tile edges and the number of
// threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>

#include "gtmloops.h"

using namespace suite;
using namespace suite::gtmloops;

namespace {

// Values with many significant bits, so that a changed order shows.
void Fill(TMatrix& m, int rows, int cols, int seed) {
  DimMatrix(m, rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m[i][j] = std::sin(seed + i * 1.37 + j * 0.71) * (1 + i % 7);
}

double Value(Operand op, int i, int t) { return op.byColumn ? (*op.m)[t][i] : (*op.m)[i][t]; }

struct Shape {
  int I, J, T;
};

// Tile edges: partial register tiles, several task groups along i and j,
// several chunks of the summed index, and more than one span of packed j.
const Shape kShapes[] = {{1, 1, 1},    {3, 5, 7},      {4, 8, 256},   {5, 9, 257},
                         {33, 257, 3}, {70, 40, 600},  {2, 4105, 9},  {37, 19, 0},
                         {8, 8, 1024}, {13, 17, 1025}, {44, 9, 2100}, {12, 1030, 5}};

TEST(BlockedSums, EqualThePlainLoopsBitForBit) {
  // Every instruction set the processor has, narrowest first.
  for (Vectors v : {Vectors::kBaseline, Vectors::kAvx2, Vectors::kAvx512}) {
    if (v > ProcessorVectors()) continue;
    UseVectors(v);
    for (int threads : {1, 3}) {
      omp_set_num_threads(threads);
      for (const Shape& s : kShapes) {
        for (bool aCols : {false, true})
          for (bool bCols : {false, true}) {
            SCOPED_TRACE("I=" + std::to_string(s.I) + " J=" + std::to_string(s.J) + " T=" +
                         std::to_string(s.T) + " A by " + (aCols ? "columns" : "rows") + ", B by " +
                         (bCols ? "columns" : "rows") + ", threads " + std::to_string(threads) +
                         ", vectors " + std::to_string(static_cast<int>(v)));
            TMatrix a, b, prod, dist;
            if (aCols)
              Fill(a, s.T, s.I, 1);
            else
              Fill(a, s.I, s.T, 1);
            if (bCols)
              Fill(b, s.T, s.J, 2);
            else
              Fill(b, s.J, s.T, 2);
            const Operand A{&a, aCols}, B{&b, bCols};
            DimMatrix(prod, s.I, s.J);
            DimMatrix(dist, s.I, s.J);
            prod[1][1] = dist[1][1] = 99;  // outputs are written, not added to
            ProductSum(A, B, s.I, s.J, s.T, prod);
            SquaredDistanceSum(A, B, s.I, s.J, s.T, dist);
            int wrong = 0;
            for (int i = 1; i <= s.I; ++i)
              for (int j = 1; j <= s.J; ++j) {
                double p = 0, q = 0;
                for (int t = 1; t <= s.T; ++t) {
                  p += Value(A, i, t) * Value(B, j, t);
                  const double d = Value(B, j, t) - Value(A, i, t);
                  q += d * d;
                }
                wrong += prod[i][j] != p;
                wrong += dist[i][j] != q;
              }
            EXPECT_EQ(wrong, 0);
            // Row and column 0 are left alone.
            EXPECT_EQ(prod[0][0], 0.0);
            EXPECT_EQ(dist[0][1], 0.0);
          }
      }
    }
  }
  UseVectors(ProcessorVectors());
  omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
