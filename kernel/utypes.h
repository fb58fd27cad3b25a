#pragma once
// Dynamic vectors and matrices, the process-wide math error code and the
// numeric constants on which all numerical work of the suite stands.
//
// Arrays are handles to reference-counted storage: copying a handle shares the
// cells (a routine given an array writes into its caller's cells). Dimensioning
// a handle whose storage is shared gives it its own copy first, so the other
// holder keeps its cells. Index 0 exists and is unused by convention.
// A matrix keeps its cells contiguously row by row; A[i] is a pointer to row i,
// so A[i][j] reads and writes a cell and hot loops run over contiguous memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace suite {

// ---- constants -------------------------------------------------------------
constexpr int MaxSize = 32767;
constexpr int MaxArg = 26;

constexpr int MatOk = 0;
constexpr int MatNonConv = -1;
constexpr int MatSing = -2;
constexpr int MatErrDim = -3;
constexpr int MatNotPD = -4;

constexpr int FOk = 0;
constexpr int FDomain = -1;
constexpr int FSing = -2;
constexpr int FOverflow = -3;
constexpr int FUnderflow = -4;
constexpr int FTLoss = -5;
constexpr int FPLoss = -6;

constexpr int OptOk = 0;
constexpr int OptNonConv = -1;
constexpr int OptSing = -2;
constexpr int OptBigLambda = -5;
constexpr int NLMaxPar = -6;
constexpr int NLNullPar = -7;

// Extended precision where the machine has it.
using Extended = long double;
constexpr Extended Pi = 3.14159265358979323846264338327950288L;
constexpr Extended Ln2 = 0.693147180559945309417232121458176568L;
constexpr Extended Ln10 = 2.30258509299404568401799145468436421L;
constexpr Extended LnPi = 1.14472988584940017414342735135305871L;
constexpr Extended InvLn2 = 1.0L / Ln2;
constexpr Extended InvLn10 = 1.0L / Ln10;
constexpr Extended TwoPi = 2.0L * Pi;
constexpr Extended PiDiv2 = Pi / 2.0L;
constexpr Extended SqrtPi = 1.77245385090551602729816748334114518L;
constexpr Extended Sqrt2Pi = 2.50662827463100050241576528481104525L;
constexpr Extended InvSqrt2Pi = 1.0L / Sqrt2Pi;
constexpr Extended LnSqrt2Pi = 0.918938533204672741780329736405617640L;
constexpr Extended Ln2PiDiv2 = LnSqrt2Pi;
constexpr Extended Sqrt2 = 1.41421356237309504880168872420969808L;
constexpr Extended Sqrt2Div2 = Sqrt2 / 2.0L;
constexpr Extended Gold = 1.61803398874989484820458683436563812L;
constexpr Extended CGold = 2.0L - Gold;
constexpr double MachEp = 2.220446049250313080847263336181640625e-16;  // 2^-52
constexpr double MaxNum = 1.797693134862315E+308;
constexpr double MinNum = 2.225073858507202E-308;
constexpr double MaxLog = 709.782712893384;
constexpr double MinLog = -708.3964185322641;
constexpr uint8_t MaxFac = 170;
constexpr double MaxGam = 171.624376956302;
constexpr double MaxLgm = 2.556348E+305;

struct Complex {
  double X = 0.0;  // real part
  double Y = 0.0;  // imaginary part
  bool operator==(const Complex&) const = default;
};
constexpr Complex C_infinity{MaxNum, 0.0};
constexpr Complex C_zero{0.0, 0.0};
constexpr Complex C_one{1.0, 0.0};
constexpr Complex C_i{0.0, 1.0};
constexpr Complex C_pi{static_cast<double>(Pi), 0.0};
constexpr Complex C_pi_div_2{static_cast<double>(PiDiv2), 0.0};

// ---- the math error code ---------------------------------------------------
void SetErrCode(int ErrCode);
int MathErr();
double DefaultVal(int ErrCode, double DefVal);
void SetAutoInit(bool AutoInit);
bool AutoInit();

// ---- arrays ----------------------------------------------------------------
template <class T>
class DynVector {
 public:
  DynVector() = default;
  int Length() const { return s_ ? s_->n : 0; }
  int High() const { return Length() - 1; }
  bool Empty() const { return Length() == 0; }
  T& operator[](ptrdiff_t i) const { return s_->cells[i]; }
  T* data() const { return s_ ? s_->cells.get() : nullptr; }
  T* begin() const { return data(); }
  T* end() const { return data() + Length(); }
  // Releases this handle's hold on the cells (length 0).
  void Clear() { s_.reset(); }
  bool SharesWith(const DynVector& o) const { return s_ && s_ == o.s_; }
  long UseCount() const { return s_.use_count(); }

  // Resize to cells 0..ub keeping old cells and zeroing new ones; a bound
  // outside 0..MaxSize empties the handle.
  void Dim(int ub) {
    if (ub < 0 || ub > MaxSize) {
      s_.reset();
      return;
    }
    const int n = ub + 1;
    if (!s_ || s_->n != n || s_.use_count() > 1) {
      auto fresh = std::make_shared<Store>(n);
      if (s_) std::copy_n(s_->cells.get(), std::min(n, s_->n), fresh->cells.get());
      s_ = std::move(fresh);
    }
    if (AutoInit()) std::fill_n(s_->cells.get(), n, T{});
  }

 private:
  struct Store {
    explicit Store(int len) : n(len), cells(new T[static_cast<size_t>(len)]()) {}
    int n;
    std::unique_ptr<T[]> cells;
  };
  std::shared_ptr<Store> s_;
};

template <class T>
class DynMatrix {
 public:
  DynMatrix() = default;
  // Number of rows (Ub1 + 1) and of cells per row (Ub2 + 1).
  int Rows() const { return s_ ? s_->rows : 0; }
  int Cols() const { return s_ ? s_->cols : 0; }
  int Length() const { return Rows(); }
  int High() const { return Rows() - 1; }
  bool Empty() const { return Rows() == 0; }
  T* operator[](ptrdiff_t i) const { return s_->cells.get() + i * s_->cols; }
  T* data() const { return s_ ? s_->cells.get() : nullptr; }
  void Clear() { s_.reset(); }
  bool SharesWith(const DynMatrix& o) const { return s_ && s_ == o.s_; }
  long UseCount() const { return s_.use_count(); }

  void Dim(int ub1, int ub2) {
    if (ub1 < 0 || ub1 > MaxSize || ub2 < 0 || ub2 > MaxSize) {
      s_.reset();
      return;
    }
    const int r = ub1 + 1, c = ub2 + 1;
    if (!s_ || s_->rows != r || s_->cols != c || s_.use_count() > 1) {
      auto fresh = std::make_shared<Store>(r, c);
      if (s_) {
        const int kr = std::min(r, s_->rows), kc = std::min(c, s_->cols);
        for (int i = 0; i < kr; ++i)
          std::copy_n(s_->cells.get() + static_cast<ptrdiff_t>(i) * s_->cols, kc,
                      fresh->cells.get() + static_cast<ptrdiff_t>(i) * c);
      }
      s_ = std::move(fresh);
    }
    if (AutoInit()) std::fill_n(s_->cells.get(), static_cast<size_t>(r) * c, T{});
  }

 private:
  struct Store {
    Store(int r, int c)
        : rows(r), cols(c), cells(new T[static_cast<size_t>(r) * static_cast<size_t>(c)]()) {}
    int rows, cols;
    std::unique_ptr<T[]> cells;
  };
  std::shared_ptr<Store> s_;
};

using TVector = DynVector<double>;
using TMatrix = DynMatrix<double>;
using TIntVector = DynVector<int32_t>;
using TIntMatrix = DynMatrix<int32_t>;
using TCompVector = DynVector<Complex>;
using TCompMatrix = DynMatrix<Complex>;
using TBoolVector = DynVector<bool>;
using TBoolMatrix = DynMatrix<bool>;
using TStrVector = DynVector<std::string>;
using TStrMatrix = DynMatrix<std::string>;

inline void DimVector(TVector& V, int Ub) { V.Dim(Ub); }
inline void DimIntVector(TIntVector& V, int Ub) { V.Dim(Ub); }
inline void DimCompVector(TCompVector& V, int Ub) { V.Dim(Ub); }
inline void DimBoolVector(TBoolVector& V, int Ub) { V.Dim(Ub); }
inline void DimStrVector(TStrVector& V, int Ub) { V.Dim(Ub); }
inline void DimMatrix(TMatrix& A, int Ub1, int Ub2) { A.Dim(Ub1, Ub2); }
inline void DimIntMatrix(TIntMatrix& A, int Ub1, int Ub2) { A.Dim(Ub1, Ub2); }
inline void DimCompMatrix(TCompMatrix& A, int Ub1, int Ub2) { A.Dim(Ub1, Ub2); }
inline void DimBoolMatrix(TBoolMatrix& A, int Ub1, int Ub2) { A.Dim(Ub1, Ub2); }
inline void DimStrMatrix(TStrMatrix& A, int Ub1, int Ub2) { A.Dim(Ub1, Ub2); }

}  // namespace suite
