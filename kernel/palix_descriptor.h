#pragma once
// Sparse descriptor vectors: the (index, value, name) entries of one instance
// with its label, plus the distances and kernels between two such vectors.
//
// An LRDsc owns its entries, in insertion order until DoSort. Positions count
// from 0. A position outside the vector raises ListIndexError and leaves the
// vector unchanged.
//
// Descriptor indices from files are 0..MaxDscIdx (the readers refuse others);
// vectors built by hand may hold any index, and the metrics handle them too.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stablelist.h"

namespace suite {

// Largest descriptor index any reader accepts: every array sized by an index
// stays within the array cap.
constexpr int32_t MaxDscIdx = 32767;

// The label a fresh vector carries; the vector's own SVM writer shows it as "?".
constexpr double UnknownDscLabel = -1e9;

struct RDsc {
  int32_t Idx = 0;    // descriptor index
  double Cnt = 0.0;   // descriptor value
  std::string Nme;    // descriptor name ("Dsc" + index text from SVM lines)
};
// Points to one entry of a vector; valid until that entry is deleted or
// removed, or the vector is cleared or destroyed.
using PRDsc = RDsc*;
class LRDsc;
// Refers to a vector, as the descriptor sets hand them out.
using PLRDsc = LRDsc*;

class LRDsc {
 public:
  LRDsc() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Unchecked read access for loops over all entries.
  const RDsc& operator[](int Index) const { return FItems[static_cast<size_t>(Index)]; }
  StableList<RDsc>::const_iterator begin() const { return FItems.begin(); }
  StableList<RDsc>::const_iterator end() const { return FItems.end(); }

  bool Sorted() const { return FSorted; }
  double Prp() const { return FPrp; }
  void SetPrp(double Value) { FPrp = Value; }
  int32_t IPrp() const { return FIPrp; }
  void SetIPrp(int32_t Value) { FIPrp = Value; }

  // Unsorted, label UnknownDscLabel; IPrp is kept.
  void Clear();
  // Appends a copy; returns its position.
  int Add(const RDsc& Item);
  int Add(RDsc&& Item);
  int Add(int32_t Idx, double Cnt, std::string Nme) { return Add(RDsc{Idx, Cnt, std::move(Nme)}); }
  // Index 0..Count.
  void Insert(int Index, const RDsc& Itm);
  RDsc GetRDsc(int Index) const;
  void SetRDsc(int Index, const RDsc& Value);
  void Delete(int Index);
  // Removes the entry `Item` points to; its former position, or -1 (and
  // nothing removed) when `Item` is not an entry of this vector.
  int Remove(const RDsc* Item);
  // Removes the first entry with index `Idx`; its position, or -1.
  int RemoveIdx(int32_t Idx);
  // First entry in list order with that index / exactly that name; nullptr
  // when there is none.
  PRDsc FindRDscIdx(int32_t Idx);
  const RDsc* FindRDscIdx(int32_t Idx) const;
  PRDsc FindRDscNme(const std::string& Nme);
  const RDsc* FindRDscNme(const std::string& Nme) const;
  // Ascending index (entries with equal indices keep their order); sets Sorted.
  void DoSort();
  // Same label and entries, not marked sorted.
  std::unique_ptr<LRDsc> Duplicate() const;
  void Rescale(double R);
  // Merges `Mol` in by index, both sorted with unique indices: common indices
  // add their values and keep this vector's name, the others are taken over;
  // the result is sorted. An empty `Mol` raises ListIndexError.
  void Addition(const LRDsc& Mol);

  // The vector's own SVM line reader and writers (defined with the SVM codec,
  // iosvm.cpp). ReadlnSVM appends the pairs of one line and sets the label
  // unless it is "?"; labels, indices and values are read strictly.
  void ReadlnSVM(std::string_view SLine);
  // "?" for the label UnknownDscLabel; entries of magnitude above 1e-18 and
  // the last entry always. A vector without entries raises ListIndexError.
  std::string WriteSVM() const;
  std::string WritelnSVM() const;  // WriteSVM + "\n"

 private:
  void CheckPosition(int Index, int Upper) const;
  StableList<RDsc> FItems;
  bool FSorted = false;
  double FPrp = UnknownDscLabel;
  int32_t FIPrp = 0;
};

// By index only: 1 when the first is larger, -1 when smaller, 0 when equal.
int CompareDscL(const RDsc& P1, const RDsc& P2);
// A new vector: DscL1's duplicate with DscL2 added in; the arguments are unchanged.
std::unique_ptr<LRDsc> AddDscL(const LRDsc& DscL1, const LRDsc& DscL2);
// Every value of DscL1 times D.
void ScalProdDscL(LRDsc& DscL1, double D);

// ---- distances and kernels -------------------------------------------------
// A descriptor missing from a vector counts as 0. An argument not marked
// sorted is sorted in place (DoSort) first and stays sorted.
double EuclidianDscL(LRDsc& DscL1, LRDsc& DscL2);
double DotProdDscL(LRDsc& DscL1, LRDsc& DscL2);
double TanDscL(LRDsc& DscL1, LRDsc& DscL2);
double TanDscLA(LRDsc& DscL1, LRDsc& DscL2, double Alpha);
double RBF(LRDsc& DscL1, LRDsc& DscL2, double Sigma);
double CosKern(LRDsc& DscL1, LRDsc& DscL2);
double CosKernA(LRDsc& DscL1, LRDsc& DscL2, double Sigma);

// The real power of the metrics: exponent 0 gives 1, base 0 with a positive
// exponent 0, a whole exponent multiplies, otherwise exp(exponent * ln base)
// (NaN for a negative base).
double RealPower(double Base, double Exponent);

}  // namespace suite
