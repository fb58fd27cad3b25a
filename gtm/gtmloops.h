#pragma once
// The engine's hot loops: the sums over N x K x D (distances, weighted data
// sums) and the smaller matrix products around them, blocked for the caches,
// vectorised and run in parallel over independent outputs.
//
// Every output is computed by one thread, starting from 0 and adding its terms
// in ascending order of the summed index, exactly as the plain loop
//   c := 0; for t := 1..T: c := c + term(t)
// would. Tiles only decide which outputs are worked on together and where a
// partial sum waits in memory between chunks of t (a stored double reloads
// unchanged), so the results are bit-identical to the plain loops for any
// number of threads and on any instruction set.
//
// Matrices are 1-based (row 0 and column 0 are neither read nor written).
#include "utypes.h"

namespace suite::gtmloops {

// An operand of a blocked sum: value(i, t) = m[i][t] (by rows) or m[t][i]
// (by columns, i.e. the transpose).
struct Operand {
  const TMatrix* m;
  bool byColumn;
};
inline Operand Rows(const TMatrix& m) { return {&m, false}; }
inline Operand Columns(const TMatrix& m) { return {&m, true}; }

// The instruction sets the sums can run on, narrowest first. Every one gives
// the same bits; the widest the processor has is used unless a test asks for
// a narrower one to compare them.
enum class Vectors { kBaseline, kAvx2, kAvx512 };
Vectors ProcessorVectors();
// Uses v, or the processor's widest if that is narrower.
void UseVectors(Vectors v);

// C[i][j] := sum over t = 1..T of A(i, t) * B(j, t), for i = 1..I, j = 1..J.
void ProductSum(Operand A, Operand B, int I, int J, int T, const TMatrix& C);

// C[i][j] := sum over t = 1..T of (B(j, t) - A(i, t))^2, for i = 1..I, j = 1..J.
void SquaredDistanceSum(Operand A, Operand B, int I, int J, int T, const TMatrix& C);

}  // namespace suite::gtmloops
