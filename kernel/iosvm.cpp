/*
 * Reads and writes descriptor vectors as SVM text lines: a label (or "?" when it is unknown)
 * followed by blank-separated index:value pairs. ItemSplitter cuts a text into items without
 * copying it, ParsePair turns each pair into an RDsc, and the string forms of ReadlnSVM build or
 * extend an LRDsc from one line. SVMTextFile keeps one line read ahead: OpenSVM must come first
 * and fills it, and each ReadlnSVM on the file takes that line and reads the next. A failure while
 * reading gets the file and line prepended.
 */
#include "iosvm.h"

#include <cmath>
#include <utility>

#include "numtext.h"
#include "textfiles.h"

namespace suite {

namespace {

// Every control byte counts as a blank, so tabs and carriage returns separate items just as spaces
// do.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// Walks the items of a delimited text one at a time without copying them
// (only a quoted item is built in a buffer). An item stays valid until the
// next call of Next.
class ItemSplitter {
 public:
  ItemSplitter(std::string_view text, char delimiter) : s_(text), d_(delimiter) { SkipBlanks(); }

  bool Next(std::string_view& item) {
    // A delimiter followed only by blanks yields one last empty item: "a,b," splits into "a", "b"
    // and "".
    if (trailing_empty_) {
      trailing_empty_ = false;
      item = {};
      return true;
    }
    if (p_ >= s_.size()) return false;
    if (s_[p_] == '"') {
      ReadQuoted();
      item = buf_;
    } else {
      const size_t start = p_;
      while (p_ < s_.size() && !IsSeparator(s_[p_]) && s_[p_] != d_) ++p_;
      item = s_.substr(start, p_ - start);
    }
    SkipBlanks();
    // A blank delimiter has already been consumed by SkipBlanks, so runs of spaces never make
    // empty items. With ',' the text "1,,2" gives "1", "" and "2".
    if (!IsSeparator(d_) && p_ < s_.size() && s_[p_] == d_) {
      ++p_;
      SkipBlanks();
      if (p_ >= s_.size()) trailing_empty_ = true;
    }
    return true;
  }

 private:
  void SkipBlanks() {
    while (p_ < s_.size() && IsSeparator(s_[p_])) ++p_;
  }
  // From an opening quote to the quote that is not doubled; an unclosed quote
  // runs to the end of the text.
  void ReadQuoted() {
    // The item view then points into buf_, which the next quoted item overwrites.
    buf_.clear();
    ++p_;
    while (p_ < s_.size()) {
      const size_t q = s_.find('"', p_);
      if (q == std::string_view::npos) {
        buf_.append(s_.substr(p_));
        p_ = s_.size();
        return;
      }
      buf_.append(s_.substr(p_, q - p_));
      // A doubled quote stands for one quote: "a""b" reads as a"b.
      if (q + 1 < s_.size() && s_[q + 1] == '"') {
        buf_.push_back('"');
        p_ = q + 2;
      } else {
        p_ = q + 1;
        return;
      }
    }
  }

  std::string_view s_;
  char d_;
  size_t p_ = 0;
  bool trailing_empty_ = false;
  std::string buf_;
};

// Lines can hold thousands of pairs; an error message shows their start.
std::string LineForMessage(std::string_view line) {
  constexpr size_t kShown = 80;
  if (line.size() <= kShown) return std::string(line);
  return std::string(line.substr(0, kShown)) + "...";
}

[[noreturn]] void ThrowNoLabel() {
  throw ListIndexError("SVM line without label (empty line)");
}

// One "index:value" token. Both conversions are strict: a value that is not a
// number would otherwise enter the data as a silent 0.
RDsc ParsePair(std::string_view token, std::string_view line) {
  ItemSplitter items(token, ':');
  std::string_view item;
  std::string idx_text;
  // Copied because a quoted index lives in the splitter's buffer, which the next call overwrites.
  if (items.Next(item)) idx_text.assign(item);
  // A token with no colon, such as "7", has no second item.
  if (!items.Next(item))
    throw ListIndexError("SVM pair \"" + std::string(token) + "\" without colon");
  RDsc entry;
  entry.Idx = ParseDscIdx(idx_text, line);
  entry.Cnt = ParseReal(item);
  entry.Nme = "Dsc" + idx_text;
  return entry;
}

}  // namespace

std::vector<std::string> SplitDelimited(std::string_view Text, char Delimiter) {
  std::vector<std::string> out;
  ItemSplitter items(Text, Delimiter);
  std::string_view item;
  while (items.Next(item)) out.emplace_back(item);
  return out;
}

void CheckDscIdx(int64_t Idx, std::string_view Line) {
  if (Idx < 0 || Idx > MaxDscIdx)
    throw ConvertError("Descriptor index " + IntToStr(Idx) + " outside 0.." +
                       IntToStr(MaxDscIdx) + " in line \"" + LineForMessage(Line) + "\"");
}

int32_t ParseDscIdx(std::string_view Text, std::string_view Line) {
  const int32_t idx = ParseInt(Text);
  CheckDscIdx(idx, Line);
  return idx;
}

std::unique_ptr<LRDsc> ReadlnSVM(std::string_view SLine) {
  auto v = std::make_unique<LRDsc>();
  ItemSplitter tokens(SLine, ' ');
  std::string_view token;
  if (!tokens.Next(token)) ThrowNoLabel();
  double label;
  // A label that is not a number becomes DfltPrpVal here, whereas the member ReadlnSVM accepts
  // only "?" and throws on any other text.
  if (!TryParseReal(token, label)) label = DfltPrpVal;
  v->SetPrp(label);
  while (tokens.Next(token)) v->Add(ParsePair(token, SLine));
  return v;
}

void LRDsc::ReadlnSVM(std::string_view SLine) {
  ItemSplitter tokens(SLine, ' ');
  std::string_view token;
  if (!tokens.Next(token)) ThrowNoLabel();
  // On "?" the label keeps its current value.
  if (token != "?") FPrp = ParseReal(token);
  while (tokens.Next(token)) Add(ParsePair(token, SLine));
}

std::string WritelnSVM(const LRDsc& Mol) {
  // DfltPrpVal is written as "?", which the free ReadlnSVM reads back as DfltPrpVal.
  std::string line = Mol.Prp() == DfltPrpVal ? "?" : FloatToStr(Mol.Prp());
  for (const RDsc& e : Mol) {
    line += ' ';
    line += IntToStr(e.Idx);
    line += ':';
    line += FloatToStr(e.Cnt);
  }
  return line;
}

std::string LRDsc::WriteSVM() const {
  if (FItems.empty())
    throw ListIndexError("Descriptor vector without entries has no SVM line");
  std::string line = FPrp == UnknownDscLabel ? "?" : FloatToStr(FPrp);
  const size_t last = FItems.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    const RDsc& e = FItems[i];
    // The last entry is always written: its index gives the line's dimension.
    if (i == last || std::fabs(e.Cnt) > 1e-18) {
      line += ' ';
      line += IntToStr(e.Idx);
      line += ':';
      line += FloatToStr(e.Cnt);
    }
  }
  return line;
}

std::string LRDsc::WritelnSVM() const { return WriteSVM() + '\n'; }

// ---- SVM text files ----------------------------------------------------------

SVMTextFile::SVMTextFile() = default;
SVMTextFile::~SVMTextFile() = default;

// has_next_ turns false at the end of the file; next_ holds the line read ahead.
void SVMTextFile::Advance() { has_next_ = reader_->Next(next_); }

void OpenSVM(const std::string& FleNme, SVMTextFile& Fle) {
  // The state is cleared before the existence check, so a failed open leaves Fle closed but named.
  Fle.reader_.reset();
  Fle.open_ = false;
  Fle.has_next_ = false;
  Fle.line_no_ = 0;
  Fle.name_ = FleNme;
  if (!FileExists(FleNme)) throw SVMFileException("ERROR: File " + FleNme + " does not exist");
  Fle.reader_ = std::make_unique<LineReader>(FleNme);
  Fle.open_ = true;
  Fle.Advance();
}

void CloseSVM(SVMTextFile& Fle) {
  if (!Fle.open_) throw FileError("SVM file \"" + Fle.name_ + "\" is not open");
  Fle.reader_.reset();
  Fle.open_ = false;
  Fle.has_next_ = false;
}

std::unique_ptr<LRDsc> ReadlnSVM(SVMTextFile& Fle) {
  if (!Fle.open_) throw FileError("SVM file \"" + Fle.name_ + "\" is not open");
  // Numbered before reading: when no line is left, line_no_ stays behind, so line_no exceeds it
  // and the place reads "at the end of the file".
  const long line_no = Fle.line_no_ + 1;
  try {
    if (!Fle.has_next_) throw ListIndexError("no line left to read");
    Fle.line_no_ = line_no;
    std::string line = std::move(Fle.next_);
    // Advancing before parsing consumes a malformed line, so the next call moves on to the
    // following one.
    Fle.Advance();
    return ReadlnSVM(line);
  } catch (const Failure&) {
    RethrowWithPlace(Fle.name_, line_no, Fle.line_no_);
  }
}

}  // namespace suite
