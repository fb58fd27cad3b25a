/*
 * Reads header files and dense SMF, paired SMF or SVM data files into the owning list of
 * descriptor vectors, writes the list back as an SVM file plus a header, and compares vectors
 * under the chosen metric. Each Read* method builds a NameLookup, either from header entries
 * (ReadHdr) or from a plain names list, and then hands it to ReadDataFile. ReadDataFile parses
 * each line into a new vector, names every entry through NameOf and appends the vector only after
 * the whole line is done. The lookup holds pointers into the header or list, so that source must
 * outlive the read.
 */
#include "lrsmfv2.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>

#include "errors.h"
#include "iosvm.h"
#include "numtext.h"
#include "rng.h"
#include "textfiles.h"

namespace suite {

namespace {

[[noreturn]] void ThrowMissingFile(const std::string& name) {
  throw FileError("ERROR: File " + name + " does not exist");
}

template <class E>
[[noreturn]] void ThrowAtLine(const std::string& file, long line, const std::string& message) {
  // The error is raised and caught here so that RethrowWithPlace, called inside the handler,
  // prefixes the file and line just as it does for parse errors; E must derive from Failure to be
  // caught.
  try {
    throw E(message);
  } catch (const Failure&) {
    RethrowWithPlace(file, line);
  }
}

// One header line "index.name" into `hdr`; lines without items are skipped, so
// that the empty lines the writer leaves for unused indices read back.
void ParseHeaderLine(std::string_view line, LRDsc& hdr) {
  // For example, "7.logP" splits into "7" and "logP" and adds the entry (7, 0.0, "logP"); any
  // items after the second are ignored.
  const std::vector<std::string> items = SplitDelimited(line, '.');
  if (items.empty()) return;
  if (items.size() < 2)
    throw ListIndexError("Header line \"" + std::string(line) + "\" without a name");
  const int32_t idx = ParseDscIdx(items[0], line);
  hdr.Add(idx, 0.0, items[1]);
}

// Descriptor names by index: the first header entry of each index, or the
// names list by position (line i-1 names descriptor i).
class NameLookup {
 public:
  // The first entry of an index wins: the header entries (3,"a"),(3,"b") give Find(3) = "a". Slots
  // of indices the header lacks stay null.
  explicit NameLookup(const LRDsc& hdr) {
    for (const RDsc& e : hdr) {
      // ReadHdr keeps indices within 0..MaxDscIdx.
      const size_t i = static_cast<size_t>(e.Idx);
      if (i >= by_index_.size()) by_index_.resize(i + 1, nullptr);
      if (by_index_[i] == nullptr) by_index_[i] = &e.Nme;
    }
  }
  explicit NameLookup(const std::vector<std::string>& names) {
    // Slot 0 stays unnamed, so names[0] names index 1 and Size() is the length of the list.
    by_index_.push_back(nullptr);
    for (const std::string& n : names) by_index_.push_back(&n);
  }
  const std::string* Find(int32_t idx) const {
    if (idx < 0 || static_cast<size_t>(idx) >= by_index_.size()) return nullptr;
    return by_index_[static_cast<size_t>(idx)];
  }
  size_t Size() const { return by_index_.empty() ? 0 : by_index_.size() - 1; }

 private:
  std::vector<const std::string*> by_index_;
};

enum class DataFormat { DenseSMF, PairedSMF, SVM };

// How a data reader names its entries and reports an index without name.
struct Naming {
  const NameLookup& names;
  // Empty: names by position, a missing one is a list index error of the line.
  std::string incompatible;
};

const std::string& NameOf(const Naming& naming, int32_t idx, const std::string& file,
                          long line) {
  if (const std::string* n = naming.names.Find(idx)) return *n;
  // A non-empty message throws without a file or line, as a whole-file error. Otherwise a list of
  // 3 names and index 5 gives "Descriptor 5 has no name among the 3 names" with the place.
  if (!naming.incompatible.empty()) throw Failure(naming.incompatible);
  ThrowAtLine<ListIndexError>(file, line,
                              "Descriptor " + IntToStr(idx) + " has no name among the " +
                                  IntToStr(static_cast<long long>(naming.names.Size())) +
                                  " names");
}

}  // namespace

// ---- the owning list ------------------------------------------------------------

LRDsc& LRSMFv2::Items(int Index) {
  // Shares the range check and its message with the const overload.
  return const_cast<LRDsc&>(std::as_const(*this).Items(Index));
}

const LRDsc& LRSMFv2::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw ListIndexError("Descriptor set position " + IntToStr(Index) + " out of range 0.." +
                         IntToStr(Count() - 1));
  return *FItems[static_cast<size_t>(Index)];
}

int LRSMFv2::Add(std::unique_ptr<LRDsc> Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void LRSMFv2::Delete(int Index) {
  // Throws ListIndexError before anything is erased.
  Items(Index);  // position check
  FItems.erase(FItems.begin() + Index);
}

void LRSMFv2::Clear() {
  while (!FItems.empty()) FItems.pop_back();
  FSizeMax = 0;
}

// ---- header files -------------------------------------------------------------

std::unique_ptr<LRDsc> LRSMFv2::ReadHdr(const std::vector<std::string>& Lines) {
  auto hdr = std::make_unique<LRDsc>();
  for (size_t i = 0; i < Lines.size(); ++i) {
    try {
      ParseHeaderLine(Lines[i], *hdr);
    } catch (const Failure&) {
      // Header lines given as strings are reported as "header list" with 1-based positions.
      RethrowWithPlace("header list", static_cast<long>(i + 1));
    }
  }
  return hdr;
}

std::unique_ptr<LRDsc> LRSMFv2::ReadHdr(const std::string& HFle) {
  if (!FileExists(HFle)) ThrowMissingFile(HFle);
  auto hdr = std::make_unique<LRDsc>();
  LineReader reader(HFle);
  std::string line;
  while (reader.Next(line)) {
    try {
      ParseHeaderLine(line, *hdr);
    } catch (const Failure&) {
      RethrowWithPlace(HFle, reader.LineNumber());
    }
  }
  return hdr;
}

// ---- data files ---------------------------------------------------------------

namespace {

void ReadDataFile(LRSMFv2& set, const std::string& SFle, DataFormat format,
                  const Naming& naming) {
  if (!FileExists(SFle)) ThrowMissingFile(SFle);
  LineReader reader(SFle);
  std::string line;
  while (reader.Next(line)) {
    const long n = reader.LineNumber();
    // The vector is added only after every entry has a name, so a failing NameOf leaves the set
    // unchanged.
    if (format == DataFormat::SVM) {
      auto v = std::make_unique<LRDsc>();
      try {
        v->ReadlnSVM(line);
      } catch (const Failure&) {
        RethrowWithPlace(SFle, n);
      }
      for (int i = 0; i < v->Count(); ++i) {
        RDsc e = (*v)[i];
        e.Nme = NameOf(naming, e.Idx, SFle, n);
        v->SetRDsc(i, e);
      }
      set.Add(std::move(v));
      continue;
    }
    // A line joins the set only once it is read whole, so that a failing line
    // leaves the set as it was before it.
    auto line_vector = std::make_unique<LRDsc>();
    LRDsc& v = *line_vector;
    std::vector<std::string> tokens;
    try {
      tokens = SplitDelimited(line, ' ');
    } catch (const Failure&) {
      RethrowWithPlace(SFle, n);
    }
    const size_t count = tokens.size();
    // For the tokens "4 9 2 1", the dense form gives (1,4),(2,9),(3,2),(4,1) and the paired form
    // gives (4,9),(2,1).
    const size_t step = format == DataFormat::DenseSMF ? 1 : 2;
    for (size_t k = 0; k < count; k += step) {
      int32_t idx = 0;
      double value = 0.0;
      try {
        if (format == DataFormat::DenseSMF) {
          // The range is checked on the 64-bit position before it is narrowed to int32.
          CheckDscIdx(static_cast<int64_t>(k) + 1, line);
          idx = static_cast<int32_t>(k + 1);
          value = ParseInt(tokens[k]);
        } else {
          idx = ParseDscIdx(tokens[k], line);
          // With "4 9 2", the index 2 parses and then the missing value throws this error.
          if (k + 1 >= count)
            throw ListIndexError("Paired SMF line with an odd number of integers");
          value = ParseInt(tokens[k + 1]);
        }
      } catch (const Failure&) {
        RethrowWithPlace(SFle, n);
      }
      // NameOf stays outside the try because it places its own errors, and its whole-file message
      // must not get a place.
      v.Add(idx, value, NameOf(naming, idx, SFle, n));
    }
    set.Add(std::move(line_vector));
  }
}

std::string IncompatibleHeader(const std::string& HFle, const std::string& SFle) {
  return "ERROR: Incompatible header file (" + HFle + ") and svm file (" + SFle + ")";
}

}  // namespace

void LRSMFv2::ReadSMFv1(const std::string& SFle, const std::string& HFle) {
  // hdr lives until ReadDataFile returns, because names points into it.
  const std::unique_ptr<LRDsc> hdr = ReadHdr(HFle);
  const NameLookup names(*hdr);
  ReadDataFile(*this, SFle, DataFormat::DenseSMF, Naming{names, IncompatibleHeader(HFle, SFle)});
}

void LRSMFv2::ReadSMFv2(const std::string& SFle, const std::string& HFle) {
  const std::unique_ptr<LRDsc> hdr = ReadHdr(HFle);
  const NameLookup names(*hdr);
  ReadDataFile(*this, SFle, DataFormat::PairedSMF, Naming{names, IncompatibleHeader(HFle, SFle)});
}

void LRSMFv2::ReadSVM(const std::string& SFle, const std::string& HFle) {
  const std::unique_ptr<LRDsc> hdr = ReadHdr(HFle);
  const NameLookup names(*hdr);
  ReadDataFile(*this, SFle, DataFormat::SVM, Naming{names, IncompatibleHeader(HFle, SFle)});
}

void LRSMFv2::ReadSMFv1SL(const std::string& SFle, const std::vector<std::string>& Header) {
  const NameLookup names(Header);
  ReadDataFile(*this, SFle, DataFormat::DenseSMF, Naming{names, {}});
}

void LRSMFv2::ReadSMFv2SL(const std::string& SFle, const std::vector<std::string>& Header) {
  const NameLookup names(Header);
  ReadDataFile(*this, SFle, DataFormat::PairedSMF, Naming{names, {}});
}

void LRSMFv2::ReadSVMSL(const std::string& SFle, const std::vector<std::string>& SLHeader) {
  // Unlike the other SL readers, these lines are parsed in the header-file form, so they name
  // descriptors by index and not by position.
  const std::unique_ptr<LRDsc> hdr = ReadHdr(SLHeader);
  const NameLookup names(*hdr);
  ReadDataFile(*this, SFle, DataFormat::SVM,
               Naming{names, "ERROR: File " + SFle + " incompatible with header"});
}

// ---- writing and listing --------------------------------------------------------

namespace {

// A name holding a dot, a separator or a leading quote is quoted so that the
// header reader gives it back whole.
std::string HeaderName(const std::string& name) {
  // "a.b" becomes "\"a.b\"", and a name with a blank or a quote is wrapped the same way with its
  // inner quotes doubled; an empty name becomes two quotes.
  const bool plain = !name.empty() && name.front() != '"' &&
                     std::none_of(name.begin(), name.end(), [](char c) {
                       return c == '.' || static_cast<unsigned char>(c) <= 32;
                     });
  if (plain) return name;
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void CheckListIndex(int32_t idx, int32_t lowest, const char* what) {
  if (idx < lowest || idx > MaxDscIdx)
    throw ListIndexError(std::string(what) + ": descriptor index " + IntToStr(idx) +
                         " outside " + IntToStr(lowest) + ".." + IntToStr(MaxDscIdx));
}

}  // namespace

// Every line is built and every index checked before either file is written, so a bad index leaves
// both files as they were.
void LRSMFv2::WriteSVM(const std::string& SFle, const std::string& HFle) const {
  std::vector<std::string> svm_lines;
  svm_lines.reserve(FItems.size());
  for (const auto& v : FItems) svm_lines.push_back(v->WriteSVM());
  std::vector<std::string> header;
  for (const auto& v : FItems) {
    for (const RDsc& e : *v) {
      CheckListIndex(e.Idx, 1, "Header file");
      const size_t pos = static_cast<size_t>(e.Idx) - 1;
      // Line i holds descriptor i, and a later entry of the same index overwrites an earlier one.
      // Indices 2 and 4 give the lines "", "2. x", "", "4. y".
      if (header.size() <= pos) header.resize(pos + 1);
      header[pos] = IntToStr(e.Idx) + ". " + HeaderName(e.Nme);
    }
  }
  WriteLines(SFle, svm_lines);
  WriteLines(HFle, header);
}

std::vector<std::string> LRSMFv2::SMFv2ToStrList() const {
  std::vector<std::string> names;
  for (const auto& v : FItems) {
    for (const RDsc& e : *v) {
      CheckListIndex(e.Idx, 0, "Descriptor names");
      const size_t pos = static_cast<size_t>(e.Idx);
      if (names.size() <= pos) names.resize(pos + 1);
      names[pos] = e.Nme;
    }
  }
  // Unused indices drop out here, and so do entries whose name is empty. Indices 3 and 1 give
  // [name of 1, name of 3].
  std::erase_if(names, [](const std::string& s) { return s.empty(); });
  return names;
}

int32_t LRSMFv2::GetSizeMax(bool BInit) {
  // A cached 0 is never trusted, so a set of empty vectors is rescanned on every call. A rescan
  // takes the maximum with the old value, so it never lowers it.
  if (FSizeMax > 0 && !BInit) return FSizeMax;
  for (const auto& v : FItems) FSizeMax = std::max(FSizeMax, static_cast<int32_t>(v->Count()));
  return FSizeMax;
}

void LRSMFv2::Shuffle() {
  // Draw one of the n vectors not yet moved and append it; the drawn ones
  // collect at the end in the order drawn.
  for (int n = Count(); n > 1; --n) {
    // k must lie below n. The rotate moves vector k to the end and shifts the vectors after it
    // forward by one.
    const int k = static_cast<int>(RandomInt(static_cast<uint32_t>(n)));
    std::rotate(FItems.begin() + k, FItems.begin() + k + 1, FItems.end());
  }
}

// ---- comparison ----------------------------------------------------------------

double LRSMFv2::Compare(LRDsc& A, LRDsc& B) const {
  // FSigma is ignored by the Euclidean case.
  switch (FMetric) {
    case 1: return EuclidianDscL(A, B);
    case 2: return TanDscLA(A, B, FSigma);
    case 3: return RBF(A, B, FSigma);
    case 4: return CosKernA(A, B, FSigma);
    default:
      std::cout << "BUG: Metric " << IntToStr(FMetric) << " not implemented" << std::endl;
      return std::numeric_limits<double>::quiet_NaN();
  }
}

double LRSMFv2::CompareElements(int Index1, int Index2) {
  // Both positions are range-checked before any comparison runs.
  return Compare(Items(Index1), Items(Index2));
}

double LRSMFv2::CompareElementsToExt(int Idx, LRDsc& Dscl) { return Compare(Items(Idx), Dscl); }

}  // namespace suite
