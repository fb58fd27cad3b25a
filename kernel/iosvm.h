#pragma once
// The SVM descriptor format: one instance per line, a label followed by
// blank-separated index:value pairs, e.g. "1.5 3:0.25 17:2". A label that is
// not a number ("?" by convention) marks an unlabelled instance.
//
// Fields are separated by runs of characters with codes 0..32 (so tabs and a
// trailing CR are harmless); a field starting with a double quote runs to the
// matching quote, a doubled quote inside standing for one. Pairs keep their
// file order; nothing is sorted or merged. Each descriptor is named "Dsc" +
// the index text as written ("007:1" gives index 7 named "Dsc007").
//
// Errors (every failure throws; no vector is returned then):
// - an empty line or one of separators only: ListIndexError;
// - a pair without colon: ListIndexError;
// - an index that is not a 32-bit decimal integer, or a value that is not a
//   number ("1,5", "2x", hex): ConvertError naming the text;
// - an index outside 0..MaxDscIdx: ConvertError naming the line.
// Callers that read files prefix the message with the file and line number
// (RethrowWithPlace); the file form below does so itself.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "palix_descriptor.h"

namespace suite {

class LineReader;

// Label of an unlabelled line as the parsers give it.
constexpr double DfltPrpVal = -std::numeric_limits<double>::infinity();

// A missing SVM file: "ERROR: File <name> does not exist".
class SVMFileException : public FileError {
 public:
  using FileError::FileError;
};

// Splits delimited text: characters with codes 0..32 separate items, and so
// does `Delimiter`; two delimiters in a row give an empty item between them, a
// trailing delimiter a final empty one (unless the delimiter is itself a
// separator, as the blank is). A double quote groups (see above).
std::vector<std::string> SplitDelimited(std::string_view Text, char Delimiter);

// Descriptor index from text: ParseInt, then the range 0..MaxDscIdx;
// `Line` is named in the range error.
int32_t ParseDscIdx(std::string_view Text, std::string_view Line);
// Range check alone, for indices that come from positions.
void CheckDscIdx(int64_t Idx, std::string_view Line);

// Parses one line (without its line end) into a new vector: label minus
// infinity when token 0 is not a number, values read strictly.
std::unique_ptr<LRDsc> ReadlnSVM(std::string_view SLine);

// An SVM text file open for reading, line by line.
class SVMTextFile {
 public:
  SVMTextFile();
  ~SVMTextFile();
  SVMTextFile(const SVMTextFile&) = delete;
  SVMTextFile& operator=(const SVMTextFile&) = delete;
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return open_; }
  // True when no line is left to read.
  bool Eof() const { return !has_next_; }
  // 1-based number of the line last read.
  long LineNumber() const { return line_no_; }

 private:
  friend void OpenSVM(const std::string& FleNme, SVMTextFile& Fle);
  friend void CloseSVM(SVMTextFile& Fle);
  friend std::unique_ptr<LRDsc> ReadlnSVM(SVMTextFile& Fle);
  void Advance();
  std::string name_;
  std::unique_ptr<LineReader> reader_;
  std::string next_;
  bool open_ = false;
  bool has_next_ = false;
  long line_no_ = 0;
};

// Binds `Fle` to the file and opens it; SVMFileException when the file does
// not exist, FileError when it cannot be opened.
void OpenSVM(const std::string& FleNme, SVMTextFile& Fle);
void CloseSVM(SVMTextFile& Fle);
// Reads and parses the next line of `Fle` like the string form; errors carry
// the file name and line number. Reading past the last line is an error too.
std::unique_ptr<LRDsc> ReadlnSVM(SVMTextFile& Fle);

// One line without line end: "?" for a label of minus infinity, else the label
// and every entry (" index:value") in the shortest general form.
std::string WritelnSVM(const LRDsc& Mol);

}  // namespace suite
