/*
 * Implements the sparse descriptor vector LRDsc on top of a StableList of entries, the merge of
 * two vectors by index, and the distances and kernels between two vectors. Every positional
 * accessor goes through CheckPosition, so a bad position throws before the list is touched. Each
 * metric first sorts an argument in place unless it is marked sorted. It then walks both
 * index-ascending lists together with MergeWalk, where a descriptor missing on one side counts as
 * 0. RBF builds on the Euclidean distance, CosKern on three dot products, and the A variants raise
 * those results through RealPower.
 */
#include "palix_descriptor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "errors.h"
#include "numtext.h"

namespace suite {

// ---- LRDsc -----------------------------------------------------------------

void LRDsc::CheckPosition(int Index, int Upper) const {
  // Upper is inclusive: reads, writes and deletes pass Count()-1, while Insert passes Count() so
  // that inserting at the end is allowed; on an empty vector Upper is -1 for reads, so every read
  // position fails.
  if (Index < 0 || Index > Upper)
    throw ListIndexError("Descriptor position " + IntToStr(Index) + " out of range 0.." +
                         IntToStr(Upper));
}

void LRDsc::Clear() {
  FSorted = false;
  FPrp = UnknownDscLabel;
  FItems.clear();
}

int LRDsc::Add(const RDsc& Item) {
  // FSorted is left unchanged here, as in Insert and SetRDsc; only DoSort and Clear change it.
  FItems.push_back(Item);
  return Count() - 1;
}

int LRDsc::Add(RDsc&& Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void LRDsc::Insert(int Index, const RDsc& Itm) {
  CheckPosition(Index, Count());
  FItems.insert(static_cast<size_t>(Index), Itm);
}

RDsc LRDsc::GetRDsc(int Index) const {
  CheckPosition(Index, Count() - 1);
  return FItems[static_cast<size_t>(Index)];
}

void LRDsc::SetRDsc(int Index, const RDsc& Value) {
  CheckPosition(Index, Count() - 1);
  FItems[static_cast<size_t>(Index)] = Value;
}

void LRDsc::Delete(int Index) {
  CheckPosition(Index, Count() - 1);
  FItems.erase(static_cast<size_t>(Index));
}

int LRDsc::Remove(const RDsc* Item) {
  // position_of gives -1 for nullptr or a pointer outside this list, so Remove(nullptr), which
  // RemoveIdx passes when no entry has that index, removes nothing and returns -1.
  const auto pos = FItems.position_of(Item);
  if (pos >= 0) FItems.erase(static_cast<size_t>(pos));
  return static_cast<int>(pos);
}

int LRDsc::RemoveIdx(int32_t Idx) {
  return Remove(FindRDscIdx(Idx));
}

PRDsc LRDsc::FindRDscIdx(int32_t Idx) {
  // Reuses the const search; casting the result back is allowed because this object is not const
  // here.
  return const_cast<PRDsc>(std::as_const(*this).FindRDscIdx(Idx));
}

const RDsc* LRDsc::FindRDscIdx(int32_t Idx) const {
  for (const RDsc& e : FItems)
    if (e.Idx == Idx) return &e;
  return nullptr;
}

PRDsc LRDsc::FindRDscNme(const std::string& Nme) {
  return const_cast<PRDsc>(std::as_const(*this).FindRDscNme(Nme));
}

const RDsc* LRDsc::FindRDscNme(const std::string& Nme) const {
  for (const RDsc& e : FItems)
    if (e.Nme == Nme) return &e;
  return nullptr;
}

void LRDsc::DoSort() {
  // Only StableList's pointer order changes, so PRDsc pointers into the vector stay valid across a
  // sort.
  FItems.stable_sort([](const RDsc& a, const RDsc& b) { return CompareDscL(a, b) < 0; });
  FSorted = true;
}

std::unique_ptr<LRDsc> LRDsc::Duplicate() const {
  // Only the label and the entries are copied: the copy has FIPrp 0 and FSorted false, so the
  // metrics sort it again.
  auto copy = std::make_unique<LRDsc>();
  copy->FPrp = FPrp;
  copy->FItems = FItems;
  return copy;
}

void LRDsc::Rescale(double R) {
  // An R of 0 keeps every entry, each with value 0; none is removed.
  for (RDsc& e : FItems) e.Cnt = R * e.Cnt;
}

void LRDsc::Addition(const LRDsc& Mol) {
  if (Mol.FItems.empty())
    throw ListIndexError("Addition of a descriptor vector without entries");
  // A merge of two index-sorted lists: entries of Mol below the current entry
  // are appended (the final sort puts them in place), equal ones are summed.
  const size_t n = FItems.size();
  size_t j = 0;
  bool more = true;
  // n is taken before the loop, so entries of Mol appended during it are never visited by i. For
  // example, this {1:a, 3:b} and Mol {0:x, 3:y, 5:z}: 0:x is appended, 3 becomes b+y, 5:z is
  // appended after the loop, and DoSort gives 0,1,3,5.
  for (size_t i = 0; i < n; ++i) {
    const int32_t a = FItems[i].Idx;
    // Only Mol's current entry is compared, which is why both lists must be index-sorted with
    // unique indices.
    while (more && a > Mol.FItems[j].Idx) {
      FItems.push_back(Mol.FItems[j]);
      more = ++j < Mol.FItems.size();
    }
    // Guarded by `more` so that the last entry of Mol is never added twice.
    if (more && a == Mol.FItems[j].Idx) {
      FItems[i].Cnt += Mol.FItems[j].Cnt;
      more = ++j < Mol.FItems.size();
    }
  }
  // Entries of Mol above this vector's last index.
  for (; j < Mol.FItems.size(); ++j) FItems.push_back(Mol.FItems[j]);
  DoSort();
}

// ---- unit routines ---------------------------------------------------------

int CompareDscL(const RDsc& P1, const RDsc& P2) {
  // Names and values play no part, so entries with equal Idx compare equal.
  if (P1.Idx > P2.Idx) return 1;
  if (P1.Idx < P2.Idx) return -1;
  return 0;
}

std::unique_ptr<LRDsc> AddDscL(const LRDsc& DscL1, const LRDsc& DscL2) {
  // An empty DscL2 makes Addition throw, and the unique_ptr then frees the duplicate.
  std::unique_ptr<LRDsc> sum = DscL1.Duplicate();
  sum->Addition(DscL2);
  return sum;
}

void ScalProdDscL(LRDsc& DscL1, double D) { DscL1.Rescale(D); }

// ---- distances and kernels -------------------------------------------------

namespace {

void EnsureSorted(LRDsc& v) {
  // A vector already marked sorted is not checked again.
  if (!v.Sorted()) v.DoSort();
}

// Walks two index-sorted vectors together and reports each entry either as a
// lone entry of one side or as a pair with the other side's current entry.
// Bounded by both lengths, so any index (negative ones too) is merged.
template <class Lone1, class Lone2, class Pair>
void MergeWalk(const LRDsc& v1, const LRDsc& v2, Lone1 lone1, Lone2 lone2, Pair pair) {
  const int n1 = v1.Count(), n2 = v2.Count();
  int i = 0, j = 0;
  while (i < n1 || j < n2) {
    if (j >= n2) {
      lone1(v1[i++].Cnt);
    } else if (i >= n1) {
      lone2(v2[j++].Cnt);
    } else if (v1[i].Idx < v2[j].Idx) {
      lone1(v1[i++].Cnt);
    } else if (v2[j].Idx < v1[i].Idx) {
      lone2(v2[j++].Cnt);
    } else {
      pair(v1[i++].Cnt, v2[j++].Cnt);
    }
  }
}

}  // namespace

double EuclidianDscL(LRDsc& DscL1, LRDsc& DscL2) {
  EnsureSorted(DscL1);
  EnsureSorted(DscL2);
  double s = 0.0;
  // Lone entries add x squared and pairs add (a-b) squared; {1:3} against {2:4} gives sqrt(9+16) =
  // 5.
  auto lone = [&](double x) { s += x * x; };
  MergeWalk(DscL1, DscL2, lone, lone, [&](double a, double b) { s += (a - b) * (a - b); });
  return std::sqrt(s);
}

double DotProdDscL(LRDsc& DscL1, LRDsc& DscL2) {
  EnsureSorted(DscL1);
  EnsureSorted(DscL2);
  double s = 0.0;
  // A lone entry meets a missing value of 0, so it adds nothing.
  auto lone = [](double) {};
  MergeWalk(DscL1, DscL2, lone, lone, [&](double a, double b) { s += a * b; });
  return s;
}

double TanDscL(LRDsc& DscL1, LRDsc& DscL2) {
  EnsureSorted(DscL1);
  EnsureSorted(DscL2);
  double s11 = 0.0, s22 = 0.0, s12 = 0.0;
  MergeWalk(
      DscL1, DscL2, [&](double x) { s11 += x * x; }, [&](double x) { s22 += x * x; },
      [&](double a, double b) {
        s11 += a * a;
        s22 += b * b;
        s12 += a * b;
      });
  // Tanimoto similarity; {1:1,2:1} against {2:1,3:1} gives s11=2, s22=2, s12=1, so 1/(2+2-1) =
  // 1/3. Two vectors whose values are all 0 give 0/0, a NaN.
  return s12 / (s11 + s22 - s12);
}

double RealPower(double Base, double Exponent) {
  // Tested before the base, so 0 to the power 0 gives 1.
  if (Exponent == 0.0) return 1.0;
  if (Base == 0.0 && Exponent > 0.0) return 0.0;
  // A whole exponent multiplies (square and multiply), within the range where
  // it is exactly representable as an integer.
  if (std::trunc(Exponent) == Exponent && std::fabs(Exponent) < 9.2e18) {
    long long n = static_cast<long long>(Exponent);
    const bool negative = n < 0;
    unsigned long long m = negative ? 0ULL - static_cast<unsigned long long>(n)
                                    : static_cast<unsigned long long>(n);
    double result = 1.0, factor = Base;
    // For exponent 5 (binary 101): result=B and factor becomes B^2; then factor becomes B^4; then
    // result=B*B^4. That is three multiplications.
    while (m != 0) {
      if (m & 1ULL) result *= factor;
      m >>= 1;
      // The last squaring is skipped, so a factor is never squared after its final use.
      if (m != 0) factor *= factor;
    }
    // A base of 0 with a negative whole exponent reaches 1/0 here, which is infinity.
    return negative ? 1.0 / result : result;
  }
  // A negative base with a non-whole exponent has no real power.
  if (Base < 0.0) return std::numeric_limits<double>::quiet_NaN();
  return std::exp(Exponent * std::log(Base));
}

double TanDscLA(LRDsc& DscL1, LRDsc& DscL2, double Alpha) {
  return RealPower(TanDscL(DscL1, DscL2), Alpha);
}

double RBF(LRDsc& DscL1, LRDsc& DscL2, double Sigma) {
  const double d = EuclidianDscL(DscL1, DscL2);
  // With d=1 and Sigma=1 this gives exp(-0.5), about 0.607; identical vectors give 1.
  return std::exp(-(d * d) / (2.0 * Sigma * Sigma));
}

double CosKern(LRDsc& DscL1, LRDsc& DscL2) {
  const double d12 = DotProdDscL(DscL1, DscL2);
  const double d11 = DotProdDscL(DscL1, DscL1);
  const double d22 = DotProdDscL(DscL2, DscL2);
  // Maps the cosine from -1..1 onto 0..1, so orthogonal vectors give 0.5; a vector whose values
  // are all 0 makes the quotient 0/0, a NaN.
  return (d12 / std::sqrt(d11 * d22) + 1.0) * 0.5;
}

double CosKernA(LRDsc& DscL1, LRDsc& DscL2, double Sigma) {
  return RealPower(CosKern(DscL1, DscL2), Sigma);
}

}  // namespace suite
