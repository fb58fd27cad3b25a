/*
 * Matrix and vector helpers that work over index ranges the caller gives: row and column
 * normalisation, text output, products, transposes and element-wise operations. Text output is
 * built by AppendRowText and AppendColumnText, which write comma-separated lines of AppendFixed5
 * numbers. The PrintMat, PrintMatT and PrintVec overloads collect these lines in a string list and
 * frame them with title lines when given a title; the overloads without a list send the lines to
 * standard output. Operations whose result may share cells with an input (the two-matrix
 * transpose, the products and the matrix-vector product) compute into a temporary first and copy
 * from it afterwards.
 */
#include "ulinalg.h"

#include <cmath>
#include <cstdio>

#include "numtext.h"

namespace suite {

// Scales row iL over Lb2..Ub2 so its cells sum to 1, e.g. 1, 3 becomes 0.25, 0.75. A row that sums
// to exactly zero is set to all zeros instead of being divided; this includes a row of mixed signs
// such as 2, -2.
void NormalizeByLine1(const TMatrix& A, int Lb2, int Ub2, int iL) {
  double* row = A[iL];
  double sum = 0.0;
  for (int j = Lb2; j <= Ub2; ++j) sum += row[j];
  if (sum != 0.0) {
    for (int j = Lb2; j <= Ub2; ++j) row[j] = row[j] / sum;
  } else {
    for (int j = Lb2; j <= Ub2; ++j) row[j] = 0.0;
  }
}

// Applies the same rule down column iC over rows Lb1..Ub1.
void NormalizeByColumn1(const TMatrix& A, int Lb1, int Ub1, int iC) {
  double sum = 0.0;
  for (int i = Lb1; i <= Ub1; ++i) sum += A[i][iC];
  if (sum != 0.0) {
    for (int i = Lb1; i <= Ub1; ++i) A[i][iC] = A[i][iC] / sum;
  } else {
    for (int i = Lb1; i <= Ub1; ++i) A[i][iC] = 0.0;
  }
}

void NormalizeByLine(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i) NormalizeByLine1(A, Lb2, Ub2, i);
}

void NormalizeByColumn(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2) {
  for (int j = Lb2; j <= Ub2; ++j) NormalizeByColumn1(A, Lb1, Ub1, j);
}

// The title lines that open and close a block; the two marker strings differ, so the start of a
// block can be told from its end.
std::string BlockFirstLine(const std::string& title) {
  return "*.*.*.*.*/ " + title + " \\*.*.*.*.*";
}
std::string BlockLastLine(const std::string& title) {
  return ".*.*.*.*.\\ " + title + " /.*.*.*.*.";
}

// Writes no leading comma, and each further cell follows a comma. The first cell is written only
// when Lb2 lies within 0..Cols()-1, and it is written even when Ub2 < Lb2, as PrintVec does for
// vectors.
void AppendRowText(std::string& out, const TMatrix& A, int i, int Lb2, int Ub2) {
  const double* row = A[i];
  if (Lb2 >= 0 && Lb2 < A.Cols()) AppendFixed5(out, row[Lb2]);
  for (int j = Lb2 + 1; j <= Ub2; ++j) {
    out += ',';
    AppendFixed5(out, row[j]);
  }
}

// Column counterpart of AppendRowText; it checks Lb1 against Rows().
void AppendColumnText(std::string& out, const TMatrix& A, int Lb1, int Ub1, int j) {
  if (Lb1 >= 0 && Lb1 < A.Rows()) AppendFixed5(out, A[Lb1][j]);
  for (int i = Lb1 + 1; i <= Ub1; ++i) {
    out += ',';
    AppendFixed5(out, A[i][j]);
  }
}

void PrintMat(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SLog) {
  for (int i = Lb1; i <= Ub1; ++i) {
    std::string line;
    AppendRowText(line, A, i, Lb2, Ub2);
    SLog.push_back(std::move(line));
  }
}

void PrintMat(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2,
              TStringList& SLog) {
  SLog.push_back(BlockFirstLine(STitle));
  PrintMat(A, Lb1, Ub1, Lb2, Ub2, SLog);
  SLog.push_back(BlockLastLine(STitle));
}

// Writes one line per column j, so the block shows the transpose of the range.
void PrintMatT(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SLog) {
  for (int j = Lb2; j <= Ub2; ++j) {
    std::string line;
    AppendColumnText(line, A, Lb1, Ub1, j);
    SLog.push_back(std::move(line));
  }
}

void PrintMatT(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2,
               TStringList& SLog) {
  SLog.push_back(BlockFirstLine(STitle));
  PrintMatT(A, Lb1, Ub1, Lb2, Ub2, SLog);
  SLog.push_back(BlockLastLine(STitle));
}

void PrintVec(const TVector& V, int Lb1, int Ub1, TStringList& SLog) {
  std::string line;
  // The line starts with V[Lb1] even for an empty range; a vector without
  // that cell gives an empty line rather than a read outside the array.
  if (Lb1 >= 0 && Lb1 < V.Length()) AppendFixed5(line, V[Lb1]);
  for (int j = Lb1 + 1; j <= Ub1; ++j) {
    line += ',';
    AppendFixed5(line, V[j]);
  }
  SLog.push_back(std::move(line));
}

void PrintVec(const TVector& V, const std::string& STitle, int Lb1, int Ub1, TStringList& SLog) {
  SLog.push_back(BlockFirstLine(STitle));
  PrintVec(V, Lb1, Ub1, SLog);
  SLog.push_back(BlockLastLine(STitle));
}

namespace {
// Joins the lines with LF, adds one blank line after the block and writes everything in one call,
// flushing so the output appears at once.
void ToConsole(const TStringList& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += '\n';
  }
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
}  // namespace

void PrintMat(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2) {
  TStringList l;
  PrintMat(A, Lb1, Ub1, Lb2, Ub2, l);
  ToConsole(l);
}
void PrintMat(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2) {
  TStringList l;
  PrintMat(A, STitle, Lb1, Ub1, Lb2, Ub2, l);
  ToConsole(l);
}
void PrintMatT(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2) {
  TStringList l;
  PrintMatT(A, Lb1, Ub1, Lb2, Ub2, l);
  ToConsole(l);
}
void PrintMatT(const TMatrix& A, const std::string& STitle, int Lb1, int Ub1, int Lb2, int Ub2) {
  TStringList l;
  PrintMatT(A, STitle, Lb1, Ub1, Lb2, Ub2, l);
  ToConsole(l);
}
void PrintVec(const TVector& V, int Lb1, int Ub1) {
  TStringList l;
  PrintVec(V, Lb1, Ub1, l);
  ToConsole(l);
}
void PrintVec(const TVector& V, const std::string& STitle, int Lb1, int Ub1) {
  TStringList l;
  PrintVec(V, STitle, Lb1, Ub1, l);
  ToConsole(l);
}

// Uses the same layout as the titled PrintMat, but builds each row straight into the writer's
// buffer and ends it with EndLine, so no string is made for each row.
void WriteMatBlock(LineWriter& w, const TMatrix& A, const std::string& STitle, int Lb1, int Ub1,
                   int Lb2, int Ub2) {
  w.Line(BlockFirstLine(STitle));
  for (int i = Lb1; i <= Ub1; ++i) {
    AppendRowText(w.Buffer(), A, i, Lb2, Ub2);
    w.EndLine();
  }
  w.Line(BlockLastLine(STitle));
}

// Returns the N×C product A·Axes with 1-based indices: out[n][c] is the sum over d = 1..D of
// A[n][d]·Axes[d][c], which gives the coordinates of each row of A on the C axis columns.
TMatrix CoordinatesOnAxes(const TMatrix& A, int N, int D, const TMatrix& Axes, int C) {
  TMatrix out;
  DimMatrix(out, N, C);
  for (int n = 1; n <= N; ++n) {
    const double* a = A[n];
    for (int c = 1; c <= C; ++c) {
      double s = 0.0;
      for (int d = 1; d <= D; ++d) s += a[d] * Axes[d][c];
      out[n][c] = s;
    }
  }
  return out;
}

void MatCopy(const TMatrix& A, const TMatrix& CopyA, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i)
    for (int j = Lb; j <= Ub; ++j) CopyA[i][j] = A[i][j];
}

void VecCopy(const TVector& V, const TVector& CopyV, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) CopyV[i] = V[i];
}

// Transposes the square range in place by swapping each cell above the diagonal with its mirror
// cell; the diagonal stays as it is.
void MatTTranspose(const TMatrix& A, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i)
    for (int j = i + 1; j <= Ub; ++j) {
      const double t = A[i][j];
      A[i][j] = A[j][i];
      A[j][i] = t;
    }
}

void MatTTranspose(const TMatrix& A, const TMatrix& B, int ALb1, int ALb2, int AUb1, int AUb2,
                   int BLb1, int BLb2, int BUb1, int BUb2) {
  // B's row range must be as long as A's column range, and the other way round. For example, A
  // rows 1..2 and columns 1..3 need B rows 1..3 and columns 1..2. Otherwise MatErrDim is set and B
  // is not touched; on success the error code is left as it was.
  if (AUb1 - ALb1 != BUb2 - BLb2 || AUb2 - ALb2 != BUb1 - BLb1) {
    SetErrCode(MatErrDim);
    return;
  }
  // Through a copy, so that a target sharing the source's cells gets the
  // transpose and not a half-overwritten mix.
  const int n1 = AUb1 - ALb1, n2 = AUb2 - ALb2;
  std::vector<double> tmp;
  tmp.reserve(static_cast<size_t>(n1 + 1) * static_cast<size_t>(n2 + 1));
  for (int i = 0; i <= n1; ++i)
    for (int j = 0; j <= n2; ++j) tmp.push_back(A[ALb1 + i][ALb2 + j]);
  size_t k = 0;
  for (int i = 0; i <= n1; ++i)
    for (int j = 0; j <= n2; ++j) B[BLb1 + j][BLb2 + i] = tmp[k++];
}

// Divides every cell of column j by V[j].
void MatColDiv(const TMatrix& A, const TVector& V, int Lb1, int Lb2, int Ub1, int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i)
    for (int j = Lb2; j <= Ub2; ++j) A[i][j] = A[i][j] / V[j];
}

// Scales each column over rows Lb1..Ub1 to Euclidean length 1, e.g. 3, 4 has length 5 and becomes
// 0.6, 0.8.
void MatColEuclNorm(const TMatrix& A, int Lb1, int Lb2, int Ub1, int Ub2) {
  for (int j = Lb2; j <= Ub2; ++j) {
    double s = 0.0;
    for (int i = Lb1; i <= Ub1; ++i) s += A[i][j] * A[i][j];
    const double n = std::sqrt(s);
    for (int i = Lb1; i <= Ub1; ++i) A[i][j] = A[i][j] / n;
  }
}

void MatMatAdd(const TMatrix& A, const TMatrix& B, TMatrix& C, int Lb1, int Ub1, int Lb2, int Ub2) {
  // C is made fresh; inputs that are C itself are read from their old cells.
  TMatrix fresh;
  // fresh is dimensioned Ub1 by Ub2, so cells of C outside Lb1..Ub1, Lb2..Ub2 hold what DimMatrix
  // gives, not what C held before.
  DimMatrix(fresh, Ub1, Ub2);
  for (int i = Lb1; i <= Ub1; ++i)
    for (int j = Lb2; j <= Ub2; ++j) fresh[i][j] = A[i][j] + B[i][j];
  C = fresh;
}

namespace {
// The product of the ranges into a temporary, so that a result that is one
// of the inputs still gets the right cells.
void MultiplyInto(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub, int CLb1,
                  int CUb1, int CLb2, int CUb2) {
  // An empty target range writes nothing; an empty inner range (Ub < Lb) makes every target cell
  // 0.
  if (CUb1 < CLb1 || CUb2 < CLb2) return;
  const int w = CUb2 - CLb2 + 1;
  std::vector<double> tmp(static_cast<size_t>(CUb1 - CLb1 + 1) * static_cast<size_t>(w));
  for (int i = CLb1; i <= CUb1; ++i)
    for (int j = CLb2; j <= CUb2; ++j) {
      double s = 0.0;
      for (int k = Lb; k <= Ub; ++k) s += A[i][k] * B[k][j];
      // The temporary is row-major: with CLb1 = CLb2 = 1 and w = 3, cell (2,3) lands at 1·3 + 2 =
      // 5.
      tmp[static_cast<size_t>(i - CLb1) * w + (j - CLb2)] = s;
    }
  for (int i = CLb1; i <= CUb1; ++i)
    for (int j = CLb2; j <= CUb2; ++j) C[i][j] = tmp[static_cast<size_t>(i - CLb1) * w + (j - CLb2)];
}
}  // namespace

// C's cells over Lb..Ub in both directions get the product of A and B over the same square range.
void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub) {
  MultiplyInto(A, B, C, Lb, Ub, Lb, Ub, Lb, Ub);
}

void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb, int Ub, int CLb1,
                int CUb1, int CLb2, int CUb2) {
  MultiplyInto(A, B, C, Lb, Ub, CLb1, CUb1, CLb2, CUb2);
}

// Each cell of C comes only from the same cell of A and of B, so C may be either input.
void MatMatDivEle(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb1, int Ub1, int Lb2,
                  int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i)
    for (int j = Lb2; j <= Ub2; ++j) C[i][j] = A[i][j] / B[i][j];
}

void MatMatMultEle(const TMatrix& A, const TMatrix& B, const TMatrix& C, int Lb1, int Ub1, int Lb2,
                   int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i)
    for (int j = Lb2; j <= Ub2; ++j) C[i][j] = A[i][j] * B[i][j];
}

void MatVecMult(const TMatrix& A, const TVector& U, const TVector& V, int Lb, int Ub) {
  if (Ub < Lb) return;
  // The results are collected here first so that V may be U itself.
  std::vector<double> tmp(static_cast<size_t>(Ub - Lb + 1));
  for (int i = Lb; i <= Ub; ++i) {
    double s = 0.0;
    for (int j = Lb; j <= Ub; ++j) s += A[i][j] * U[j];
    tmp[i - Lb] = s;
  }
  for (int i = Lb; i <= Ub; ++i) V[i] = tmp[i - Lb];
}

}  // namespace suite
