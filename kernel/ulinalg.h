#pragma once
// Dense matrix helpers: unit-sum normalisation of rows and columns, the
// titled matrix block text (the format of every matrix file), and small
// copies, transpositions and products. Ranges are inclusive and unchecked.
#include <string>
#include <vector>

#include "textfiles.h"
#include "utypes.h"

namespace suite {

using TStringList = std::vector<std::string>;

void NormalizeByLine1(const TMatrix& A, int Lb2, int Ub2, int iL);
void NormalizeByColumn1(const TMatrix& A, int Lb1, int Ub1, int iC);
void NormalizeByLine(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2);
void NormalizeByColumn(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2);

// The decoration lines of a titled block.
std::string BlockFirstLine(const std::string& title);
std::string BlockLastLine(const std::string& title);

void PrintMat(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SLog);
void PrintMat(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2,
              TStringList& SLog);
void PrintMatT(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SLog);
void PrintMatT(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2,
               TStringList& SLog);
void PrintVec(const TVector& V, int Lb1, int Ub1, TStringList& SLog);
void PrintVec(const TVector& V, const std::string& STitle, int Lb1, int Ub1, TStringList& SLog);

// Console forms: the same lines on standard output, then one empty line.
void PrintMat(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintMat(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintMatT(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintMatT(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintVec(const TVector& V, int Lb1, int Ub1);
void PrintVec(const TVector& V, const std::string& STitle, int Lb1, int Ub1);

// One body line of a block (row i, columns Lb2..Ub2), appended to `out`; the
// matrix file writers build lines with it without a string list.
void AppendRowText(std::string& out, const TMatrix& A, int i, int Lb2, int Ub2);
void AppendColumnText(std::string& out, const TMatrix& A, int Lb1, int Ub1, int j);

// The titled block of rows Lb1..Ub1, columns Lb2..Ub2, written straight into
// a file (matrix files hold millions of values: no string list in between).
void WriteMatBlock(LineWriter& w, const TMatrix& A, const std::string& STitle, int Lb1, int Ub1,
                   int Lb2, int Ub2);

// Coordinates of rows 1..N of A (columns 1..D) on the C axes held in the
// columns of Axes (D x C): result[n][c] = sum over d = 1..D, ascending, of
// A[n][d] x Axes[d][c]. The result is a fresh N x C matrix.
TMatrix CoordinatesOnAxes(const TMatrix& A, int N, int D, const TMatrix& Axes, int C);

void MatCopy(const TMatrix& A, const TMatrix& CopyA, int Lb, int Ub);
void VecCopy(const TVector& V, const TVector& CopyV, int Lb, int Ub);
void MatTTranspose(const TMatrix& A, int Lb, int Ub);
void MatTTranspose(const TMatrix& A, const TMatrix& B, int ALb1, int ALb2, int AUb1, int AUb2,
                   int BLb1, int BLb2, int BUb1, int BUb2);
void MatColDiv(const TMatrix& A, const TVector& V, int Lb1, int Lb2, int Ub1, int Ub2);
void MatColEuclNorm(const TMatrix& A, int Lb1, int Lb2, int Ub1, int Ub2);
void MatMatAdd(const TMatrix& A, const TMatrix& B, TMatrix& C, int Lb1, int Ub1, int Lb2, int Ub2);
void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub);
void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub, int CLb1,
                int CUb1, int CLb2, int CUb2);
void MatMatDivEle(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb1, int Ub1, int Lb2,
                  int Ub2);
void MatMatMultEle(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb1, int Ub1, int Lb2,
                   int Ub2);
void MatVecMult(const TMatrix& A, const TVector& U, const TVector& V, int Lb, int Ub);

}  // namespace suite
