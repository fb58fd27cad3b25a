#pragma once
// A descriptor set: an owning list of descriptor vectors, one per instance,
// with the settings of a pairwise comparison, and its files.
//
// Files:
// - header file: one line "index.name" per descriptor (the writer puts
//   descriptor i on line i as "i. name" and leaves unused lines empty; the
//   reader skips empty lines). A name ends at the first dot or blank.
// - dense SMF file: blank-separated integers, the k-th the value of descriptor k.
// - paired SMF file: blank-separated integers two by two, index then value.
// - SVM file: the SVM format (iosvm.h), read with LRDsc::ReadlnSVM.
// Every reader appends to the set. A failure throws and ends the read; the
// vectors of the lines before the failing one stay in the set, and nothing of
// the failing line is added. Errors of a line name the file
// and line; the whole-file messages are exactly those documented below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "palix_descriptor.h"

namespace suite {

class LRSMFv2 {
 public:
  LRSMFv2() = default;
  LRSMFv2(const LRSMFv2&) = delete;
  LRSMFv2& operator=(const LRSMFv2&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Checked access (ListIndexError outside 0..Count-1).
  LRDsc& Items(int Index);
  const LRDsc& Items(int Index) const;
  LRDsc& operator[](int Index) { return Items(Index); }
  const LRDsc& operator[](int Index) const { return Items(Index); }
  // Takes ownership; returns the position.
  int Add(std::unique_ptr<LRDsc> Item);
  // Frees the vector at `Index`.
  void Delete(int Index);
  // Frees every vector, last first; forgets the cached size.
  void Clear();

  int32_t Metric() const { return FMetric; }
  void SetMetric(int32_t Value) { FMetric = Value; }
  int32_t Norm() const { return FNorm; }
  void SetNorm(int32_t Value) { FNorm = Value; }
  double Sigma() const { return FSigma; }
  void SetSigma(double Value) { FSigma = Value; }

  // Header file -> a vector of (index, 0.0, name) entries in line order.
  // A missing file: FileError "ERROR: File <HFle> does not exist".
  static std::unique_ptr<LRDsc> ReadHdr(const std::string& HFle);
  static std::unique_ptr<LRDsc> ReadHdr(const std::vector<std::string>& Lines);

  // Missing files: FileError "ERROR: File <name> does not exist" (the header
  // first). A data index the header lacks: Failure "ERROR: Incompatible header
  // file (<HFle>) and svm file (<SFle>)".
  void ReadSMFv1(const std::string& SFle, const std::string& HFle);
  void ReadSMFv2(const std::string& SFle, const std::string& HFle);
  void ReadSVM(const std::string& SFle, const std::string& HFle);
  // Names by position: line i-1 of `Header` names descriptor i.
  void ReadSMFv1SL(const std::string& SFle, const std::vector<std::string>& Header);
  void ReadSMFv2SL(const std::string& SFle, const std::vector<std::string>& Header);
  // Header lines in the header-file form; a data index they lack: Failure
  // "ERROR: File <SFle> incompatible with header".
  void ReadSVMSL(const std::string& SFle, const std::vector<std::string>& SLHeader);

  // Writes every vector's LRDsc::WriteSVM line to SFle and the names to HFle,
  // replacing both. Indices must lie in 1..MaxDscIdx.
  void WriteSVM(const std::string& SFle, const std::string& HFle) const;
  // Names of all descriptors used, by ascending index, each index once.
  std::vector<std::string> SMFv2ToStrList() const;
  // Size of the largest vector, cached until Clear (BInit rescans, never lowers).
  int32_t GetSizeMax(bool BInit);
  // Random permutation of the vectors, from the process-wide generator.
  void Shuffle();

  // Metric 1 Euclidean distance, 2 Tanimoto^Sigma, 3 Gaussian kernel of width
  // Sigma, 4 cosine kernel^Sigma. Another metric prints
  // "BUG: Metric <n> not implemented" and gives NaN. Unsorted vectors are
  // sorted in place.
  double CompareElements(int Index1, int Index2);
  double CompareElementsToExt(int Idx, LRDsc& Dscl);

 private:
  double Compare(LRDsc& A, LRDsc& B) const;
  std::vector<std::unique_ptr<LRDsc>> FItems;
  int32_t FMetric = 1;
  int32_t FNorm = 1;
  double FSigma = 1.0;
  int32_t FSizeMax = 0;
};

}  // namespace suite
