#include "ugtmxml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "cgtm.h"
#include "errors.h"
#include "gtmfull.h"
#include "gtmsparse.h"
#include "numtext.h"
#include "textfiles.h"
#include "ugtm_options.h"
#include "ugtmmn.h"
#include "ulinalg.h"

namespace suite {

namespace {

// ---- text helpers ------------------------------------------------------------

std::string Quoted(std::string_view t) { return "\"" + std::string(t) + "\""; }

// A real that is not a number reads as 0.
double LenientReal(std::string_view t) {
  double v = 0.0;
  return TryParseReal(t, v) ? v : 0.0;
}

// Rows of the model file: comma-separated values that read back exactly. The
// first cell is written whenever it exists, as the matrix printers do.
void AppendRoundTripRow(std::string& out, const double* row, int cells, int Lb, int Ub) {
  if (Lb >= 0 && Lb < cells) out += FormatRoundTrip(row[Lb]);
  for (int j = Lb + 1; j <= Ub; ++j) {
    out += ',';
    out += FormatRoundTrip(row[j]);
  }
  out += '\n';
}

std::string MatrixText(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2) {
  std::string text;
  for (int i = Lb1; i <= Ub1; ++i) AppendRoundTripRow(text, A[i], A.Cols(), Lb2, Ub2);
  return text;
}

std::string VectorText(const TVector& V, int Lb, int Ub) {
  std::string text;
  AppendRoundTripRow(text, V.data(), V.Length(), Lb, Ub);
  return text;
}

// The sizes a writer or reader is about to index must lie inside the arrays:
// a short array is a fault of the caller or of the file, never a stray read.
void RequireCells(int rows, int cols, int needRows, int needCols, const std::string& what) {
  if (needRows >= 1 && (rows <= needRows || cols <= needCols))
    throw Failure(what + " holds " + IntToStr(rows) + " x " + IntToStr(cols) +
                  " cells, rows 0.." + IntToStr(needRows) + " and columns 0.." +
                  IntToStr(needCols) + " are needed");
}
void RequireCells(const TMatrix& A, int needRows, int needCols, const std::string& what) {
  RequireCells(A.Rows(), A.Cols(), needRows, needCols, what);
}

[[noreturn]] void NotFinite(const std::string& what, double v, const std::string& cell,
                            const char* consequence) {
  throw Failure("ERROR: " + what + " hold " + FloatToStr(v) + " at " + cell +
                ", not a finite number: " + consequence);
}

void RequireFiniteVector(const TVector& V, int Lb, int Ub, const std::string& what,
                         const char* consequence) {
  for (int i = Lb; i <= Ub; ++i)
    if (!std::isfinite(V[i])) NotFinite(what, V[i], "[" + IntToStr(i) + "]", consequence);
}

void RequireFiniteValue(double v, const std::string& what, const char* consequence) {
  if (!std::isfinite(v))
    throw Failure("ERROR: " + what + " is " + FloatToStr(v) +
                  ", not a finite number: " + consequence);
}

constexpr const char* kNoModelFile = "the model file is not written";
constexpr const char* kNoResultFile = "no result file is written";

// ---- writer ------------------------------------------------------------------

void AddAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  node.append_attribute(name).set_value(value.c_str());
}

pugi::xml_node AddChild(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node child = parent.append_child(name);
  child.append_child(pugi::node_pcdata).set_value(text.c_str());
  return child;
}

// Collects the writer's output in memory; the file is written in one go so
// that write errors are reported as such.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

// ---- TGTMXML -------------------------------------------------------------------

TGTMXML::TGTMXML() = default;
TGTMXML::~TGTMXML() = default;

void TGTMXML::WriteGTMModel(const TGTMBase& AGTM, const std::string& XMLNme) {
  WriteGTMModelText(GTMModelText(AGTM), XMLNme);
}

void TGTMXML::WriteGTMModelText(const std::string& text, const std::string& XMLNme) {
  LineWriter file(XMLNme);
  file.Buffer() = text;
  file.Close();
}

std::string TGTMXML::GTMModelText(const TGTMBase& AGTM) {
  const auto* classic = dynamic_cast<const TcGTM*>(&AGTM);
  const auto* dense = dynamic_cast<const TGTMFull*>(&AGTM);
  const auto* sparse = dynamic_cast<const TGTMSparse*>(&AGTM);
  const int N = AGTM.N(), D = AGTM.D(), K = AGTM.K(), M = AGTM.M();
  CheckModelToWrite(AGTM);

  FDoc = std::make_unique<pugi::xml_document>();
  pugi::xml_node decl = FDoc->append_child(pugi::node_declaration);
  AddAttribute(decl, "version", "1.0");
  AddAttribute(decl, "encoding", "utf-8");
  FRootNode = FDoc->append_child("GTM");

  // Attributes in the order the file has always kept them: by name length,
  // then by character code.
  AddAttribute(FRootNode, "D", IntToStr(D));
  AddAttribute(FRootNode, "N", IntToStr(N));
  if (classic)
    AddAttribute(FRootNode, "Type", "BISHOP");
  else if (dynamic_cast<const TuGTMMN*>(&AGTM))
    AddAttribute(FRootNode, "Type", "MULTINOMIAL");
  AddAttribute(FRootNode, "nIter", IntToStr(AGTM.NIter()));
  if (dense) AddAttribute(FRootNode, "Preprocess", IntToStr(dense->ISTD()));

  if (classic) {
    const std::string d = IntToStr(D);
    AddAttribute(AddChild(FRootNode, "Mean", VectorText(classic->Mean(), 1, D)), "D", d);
    AddAttribute(AddChild(FRootNode, "SD", VectorText(classic->SD(), 1, D)), "D", d);
    AddAttribute(AddChild(FRootNode, "PC123", MatrixText(classic->PC123(), 1, D, 1, 3)), "D", d);
  }
  if (dense || sparse) {
    FNode = AddChild(FRootNode, "Manifold", MatrixText(AGTM.W(), 1, D, 0, M));
    AddAttribute(FNode, "D", IntToStr(D));
    AddAttribute(FNode, "K", IntToStr(K));
    AddAttribute(FNode, "M", IntToStr(M));
    if (classic) {
      AddAttribute(FNode, "beta", FormatRoundTrip(classic->Beta()));
      AddAttribute(FNode, "alpha", FormatRoundTrip(classic->Alpha()));
    }
    AddAttribute(FNode, "sigma", FormatRoundTrip(AGTM.Sigma()));
  }
  FNode = AddChild(FRootNode, "LatentSamples", MatrixText(AGTM.MatX(), 1, K, 1, 2));
  FNode = AddChild(FRootNode, "LatentTraits", MatrixText(AGTM.MatM(), 1, M, 1, 2));

  StringWriter out;
  FDoc->save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return std::move(out.text);
}

void TGTMXML::LoadDocument(const std::string& XMLNme) {
  FFileName = XMLNme;
  FText = ReadWholeFile(XMLNme);
  FDoc = std::make_unique<pugi::xml_document>();
  // Comments and processing instructions are kept so that one under the root
  // is refused rather than passed over.
  const unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                         pugi::parse_declaration;
  const pugi::xml_parse_result res =
      FDoc->load_buffer(FText.data(), FText.size(), flags, pugi::encoding_utf8);
  if (!res) throw Failure(PlaceOf(res.offset) + ": malformed XML: " + res.description());
  FRootNode = FDoc->document_element();
  FNode = pugi::xml_node();
}

long TGTMXML::LineOf(ptrdiff_t offset) const {
  long line = 1;
  const size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), FText.size());
  for (size_t i = 0; i < end; ++i) {
    if (FText[i] == '\n') {
      ++line;
    } else if (FText[i] == '\r') {
      ++line;
      if (i + 1 < end && FText[i + 1] == '\n') ++i;
    }
  }
  return line;
}

std::string TGTMXML::PlaceOf(ptrdiff_t offset) const {
  // A final line break ends the last line and starts none.
  const bool endsLine = !FText.empty() && (FText.back() == '\n' || FText.back() == '\r');
  const long lines = FText.empty() ? 0 : LineOf(static_cast<ptrdiff_t>(FText.size())) - endsLine;
  return FilePlace(FFileName, LineOf(offset), lines);
}

void TGTMXML::CheckRootChildren() const {
  for (pugi::xml_node c = FRootNode.first_child(); c; c = c.next_sibling())
    if (c.type() != pugi::node_element)
      throw Failure(PlaceOf(c.offset_debug()) +
                    ": the root element holds something other than elements");
}

namespace {

// Reading one element: its attributes and its rows, with the file and line of
// the element in every message.
class ElementReader {
 public:
  ElementReader(pugi::xml_node node, const std::string& file, long elementLine)
      : node_(node), file_(file), line_(elementLine) {}

  int StrictInt(const char* name) const {
    try {
      return ParseInt(node_.attribute(name).value());
    } catch (const Failure&) {
      Rethrow(line_, std::string("attribute ") + name + " of " + node_.name());
    }
  }
  double StrictReal(const char* name) const {
    const char* text = node_.attribute(name).value();
    double v;
    try {
      v = ParseReal(text);
    } catch (const Failure&) {
      Rethrow(line_, AttributeName(name));
    }
    return Finite(v, text, line_, AttributeName(name));
  }
  // A size that indexes an array: below 1 there is nothing to read, beyond
  // the array cap it could never be dimensioned.
  int StrictSize(const char* name) const {
    const int v = StrictInt(name);
    if (v < 1)
      throw Failure(Place(line_) + "attribute " + name + " of " + node_.name() + " is " +
                    IntToStr(v) + ", less than 1");
    if (v > MaxSize)
      throw Failure(Place(line_) + "attribute " + name + " of " + node_.name() + " is " +
                    IntToStr(v) + ", more than " + IntToStr(MaxSize));
    return v;
  }
  double LenientReal(const char* name) const {
    const char* text = node_.attribute(name).value();
    return Finite(suite::LenientReal(text), text, line_, AttributeName(name));
  }
  bool HasText(const char* name) const { return *node_.attribute(name).value() != '\0'; }

  // Each value takes a character and all but the last a separator: a text
  // too short for the declared sizes is refused before its arrays exist.
  void RequireTextFor(long long values) const {
    const long long length = static_cast<long long>(std::strlen(node_.child_value()));
    if (2 * values - 1 > length)
      throw ListIndexError(Place(line_) + node_.name() + " declares " + IntToStr(values) +
                           " values, its text of " + IntToStr(length) +
                           " characters cannot hold them");
  }

  // The element's text as rows, with the line of the file on which each row
  // starts (the first on the start tag's line in files this program writes).
  void LoadRows(std::vector<long> rowLines) {
    rows_ = SplitLines(node_.child_value());
    rowLines_ = std::move(rowLines);
  }
  // Row r (from 0), split into at least `need` items.
  const std::vector<std::string_view>& Row(int r, int need) {
    if (r >= static_cast<int>(rows_.size()))
      throw ListIndexError(Place(RowLine(0)) + node_.name() + " holds " +
                           IntToStr(static_cast<long long>(rows_.size())) + " rows, row " +
                           IntToStr(r + 1) + " is needed");
    items_ = SplitCommaText(rows_[r], unquoted_);
    row_ = r;
    if (static_cast<int>(items_.size()) < need)
      throw ListIndexError(Place(RowLine(r)) + node_.name() + " row " + IntToStr(r + 1) +
                           " holds " + IntToStr(static_cast<long long>(items_.size())) +
                           " values, " + IntToStr(need) + " are needed: " + Quoted(rows_[r]));
    return items_;
  }
  double StrictItem(int j) const {
    double v;
    try {
      v = ParseReal(items_[j]);
    } catch (const Failure&) {
      Rethrow(RowLine(row_), RowName());
    }
    return Finite(v, items_[j], RowLine(row_), RowName());
  }
  double LenientItem(int j) const {
    return Finite(suite::LenientReal(items_[j]), items_[j], RowLine(row_), RowName());
  }
  // Value `index` (from 1) of the element's text read as one comma list;
  // `item` is a view into the text, or into a buffer of unquoted values.
  double LenientListItem(std::string_view item, int index) const {
    return Finite(suite::LenientReal(item), item, LineOfValue(item),
                  std::string(node_.name()) + " value " + IntToStr(index));
  }

 private:
  std::string Place(long line) const { return FilePlace(file_, line) + ": "; }
  std::string AttributeName(const char* name) const {
    return std::string("attribute ") + name + " of " + node_.name();
  }
  std::string RowName() const { return std::string(node_.name()) + " row " + IntToStr(row_ + 1); }
  // A real that is not finite, however it was written ("nan", "inf", a
  // magnitude beyond the range of doubles), would turn everything computed
  // from the model into NaN: refused where it stands.
  double Finite(double v, std::string_view text, long line, const std::string& what) const {
    if (!std::isfinite(v))
      throw Failure(Place(line) + what + ": " + Quoted(text) + " is not a finite number");
    return v;
  }
  // The line of the file on which a value of the element's text starts: the
  // rows before it in the text, as LoadRows counts them.
  long LineOfValue(std::string_view item) const {
    const char* text = node_.child_value();
    const char* end = text + std::strlen(text);
    const std::less<const char*> before;
    if (before(item.data(), text) || before(end, item.data())) return RowLine(0);  // unquoted copy
    int row = 0;
    for (const char* p = text; p < item.data(); ++p)
      if (*p == '\n' || (*p == '\r' && p[1] != '\n')) ++row;
    return RowLine(row);
  }
  long RowLine(int r) const {
    return r < static_cast<int>(rowLines_.size()) ? rowLines_[r] : rowLines_.back();
  }
  // Called inside a handler: the failure keeps its kind and gains the place
  // and what was being read.
  [[noreturn]] void Rethrow(long line, const std::string& what) const {
    try {
      throw;
    } catch (const ConvertError& e) {
      throw ConvertError(Place(line) + what + ": " + e.what());
    } catch (const Failure& e) {
      throw Failure(Place(line) + what + ": " + e.what());
    }
  }

  pugi::xml_node node_;
  const std::string& file_;
  long line_;
  std::vector<std::string> rows_;
  std::vector<long> rowLines_;  // never empty once loaded
  std::vector<std::string_view> items_;
  std::string unquoted_;
  int row_ = 0;
};

// The element's text, or none.
pugi::xml_node TextNode(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) return c;
  return pugi::xml_node();
}

// Offset of the element's text, or of the element when it has none.
ptrdiff_t TextOffset(pugi::xml_node node) {
  const pugi::xml_node text = TextNode(node);
  return text ? text.offset_debug() : node.offset_debug();
}

// The line of the file on which each row of the element's text starts, the
// text starting on firstLine. The rows are those of the text as parsed, so a
// character reference for a line feed or a carriage return ends a row but
// not a line of the file; the text's line breaks are those of the file.
std::vector<long> RowLines(const std::string& file, pugi::xml_node node, long firstLine) {
  std::vector<long> lines{firstLine};
  const pugi::xml_node text = TextNode(node);
  if (!text) return lines;
  const bool cdata = text.type() == pugi::node_cdata;
  long line = firstLine;
  bool rowPending = false, afterCR = false;
  // One character of the parsed text, standing on `line` of the file.
  auto take = [&](char c) {
    if (rowPending && !(c == '\n' && afterCR)) {
      lines.push_back(line);
      rowPending = false;
    }
    if (c == '\r' || (c == '\n' && !afterCR)) rowPending = true;
    afterCR = c == '\r';
  };
  size_t i = static_cast<size_t>(text.offset_debug());
  const size_t n = file.size();
  while (i < n) {
    const char c = file[i];
    if (cdata ? file.compare(i, 3, "]]>") == 0 : c == '<') break;
    if (c == '\r' || c == '\n') {
      // The parser makes every line break of the file one line feed.
      take('\n');
      ++line;
      i += (c == '\r' && i + 1 < n && file[i + 1] == '\n') ? 2 : 1;
    } else if (c == '&' && !cdata && i + 1 < n && file[i + 1] == '#') {
      const size_t end = file.find(';', i);
      if (end == std::string::npos) {
        take(c);
        ++i;
        continue;
      }
      // Only the two line-break characters matter: "&#10;", "&#xA;", "&#13;",
      // "&#xD;", with or without leading zeros.
      const bool hex = i + 2 < end && file[i + 2] == 'x';
      std::string_view digits(file.data() + i + (hex ? 3 : 2), end - i - (hex ? 3 : 2));
      while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
      const bool lf = hex ? digits == "a" || digits == "A" : digits == "10";
      const bool cr = hex ? digits == "d" || digits == "D" : digits == "13";
      take(lf ? '\n' : cr ? '\r' : 'x');
      i = end + 1;
    } else {
      take(c);
      ++i;
    }
  }
  return lines;
}

// A LatentSamples (K rows into MatX) or LatentTraits (M rows into MatM)
// element, alike for every model; loadRows loads the element's text.
template <class LoadRows>
void ReadLatentPoints(TGTMBase& g, bool samples, ElementReader& el, const LoadRows& loadRows) {
  el.RequireTextFor(2LL * (samples ? g.K() : g.M()));
  if (samples)
    g.DimMatX();
  else
    g.DimMatM();
  TMatrix& P = samples ? g.MatX() : g.MatM();
  const int count = samples ? g.K() : g.M();
  loadRows();
  for (int i = 1; i <= count; ++i) {
    el.Row(i - 1, 2);
    P[i][1] = el.StrictItem(0);
    P[i][2] = el.StrictItem(1);
  }
}

}  // namespace

void TGTMXML::ReadGTMModel(TGTMFull& AGTMFull, const std::string& XMLNme) {
  LoadDocument(XMLNme);
  ElementReader root(FRootNode, FFileName, LineOf(FRootNode.offset_debug()));
  (void)FRootNode.attribute("Type");  // not needed by the dense model
  AGTMFull.N() = root.StrictSize("N");
  AGTMFull.D() = root.StrictSize("D");
  AGTMFull.NIter() = root.StrictInt("nIter");
  // Only dense models store it; a model file of another kind reads as "none".
  AGTMFull.ISTD() = root.HasText("Preprocess") ? root.StrictInt("Preprocess") : 0;
  CheckRootChildren();
  for (FNode = FRootNode.first_child(); FNode; FNode = FNode.next_sibling()) ReadNode(AGTMFull);
}

void TGTMXML::ReadNode(TGTMFull& AGTMFull) {
  const std::string_view name = FNode.name();
  ElementReader el(FNode, FFileName, LineOf(FNode.offset_debug()));
  const int D = AGTMFull.D();
  auto loadRows = [&] { el.LoadRows(RowLines(FText, FNode, LineOf(TextOffset(FNode)))); };

  if (name == "Mean" || name == "SD") {
    TVector& v = name == "Mean" ? AGTMFull.Mean() : AGTMFull.SD();
    el.RequireTextFor(D);
    if (name == "Mean")
      AGTMFull.DimMean();
    else
      AGTMFull.DimSD();
    loadRows();
    // The whole text is one comma list, whatever its line breaks.
    std::string unquoted;
    const std::vector<std::string_view> items = SplitCommaText(FNode.child_value(), unquoted);
    if (static_cast<int>(items.size()) < D)
      throw ListIndexError(PlaceOf(FNode.offset_debug()) + ": " + std::string(name) + " holds " +
                           IntToStr(static_cast<long long>(items.size())) + " values, " +
                           IntToStr(D) + " are needed");
    for (int i = 1; i <= D; ++i) v[i] = el.LenientListItem(items[i - 1], i);
  } else if (name == "Manifold") {
    AGTMFull.K() = el.StrictSize("K");
    AGTMFull.M() = el.StrictSize("M");
    AGTMFull.Sigma() = el.LenientReal("sigma");
    AGTMFull.Beta() = el.HasText("beta") ? el.LenientReal("beta") : 0.0;
    // Not kept, but refused like every other real when it is not finite.
    if (el.HasText("alpha")) (void)el.LenientReal("alpha");
    const int M = AGTMFull.M();
    el.RequireTextFor(static_cast<long long>(D) * (M + 1));
    AGTMFull.DimW();
    TMatrix& W = AGTMFull.W();
    loadRows();
    for (int i = 1; i <= D; ++i) {
      el.Row(i - 1, M + 1);
      for (int j = 0; j <= M; ++j) W[i][j] = el.LenientItem(j);
    }
  } else if (name == "PC123") {
    el.RequireTextFor(3LL * D);
    AGTMFull.DimPC123();
    TMatrix& P = AGTMFull.PC123();
    loadRows();
    for (int i = 1; i <= D; ++i) {
      el.Row(i - 1, 3);
      for (int j = 0; j < 3; ++j) P[i][j + 1] = el.LenientItem(j);
    }
  } else if (name == "LatentSamples" || name == "LatentTraits") {
    ReadLatentPoints(AGTMFull, name == "LatentSamples", el, loadRows);
  } else {
    const std::string line = "XML reader - ignored node: " + std::string(name) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
}

void TGTMXML::ReadGTMModel(TGTMSparse& AGTMSparse, const std::string& XMLNme) {
  LoadDocument(XMLNme);
  ElementReader root(FRootNode, FFileName, LineOf(FRootNode.offset_debug()));
  (void)FRootNode.attribute("Type");  // not needed by the sparse model
  AGTMSparse.N() = root.StrictSize("N");
  AGTMSparse.D() = root.StrictSize("D");
  AGTMSparse.NIter() = root.StrictInt("nIter");
  CheckRootChildren();
  for (FNode = FRootNode.first_child(); FNode; FNode = FNode.next_sibling())
    ReadNode(AGTMSparse);
}

void TGTMXML::ReadNode(TGTMSparse& AGTMSparse) {
  const std::string_view name = FNode.name();
  ElementReader el(FNode, FFileName, LineOf(FNode.offset_debug()));
  auto loadRows = [&] { el.LoadRows(RowLines(FText, FNode, LineOf(TextOffset(FNode)))); };

  if (name == "Manifold") {
    AGTMSparse.K() = el.StrictSize("K");
    AGTMSparse.M() = el.StrictSize("M");
    (void)el.StrictInt("D");  // checked, the root's D is the one kept
    AGTMSparse.Sigma() = el.StrictReal("sigma");
    const int D = AGTMSparse.D(), M = AGTMSparse.M();
    el.RequireTextFor(static_cast<long long>(D) * (M + 1));
    AGTMSparse.DimW(D, M);
    TMatrix& W = AGTMSparse.W();
    loadRows();
    for (int i = 1; i <= D; ++i) {
      el.Row(i - 1, M + 1);
      for (int j = 0; j <= M; ++j) W[i][j] = el.StrictItem(j);
    }
  } else if (name == "LatentSamples" || name == "LatentTraits") {
    ReadLatentPoints(AGTMSparse, name == "LatentSamples", el, loadRows);
  }
  // Elements of the dense models are of no use here.
}

void TGTMXML::ReadGTMModel(TRGtmOptions& AGTMOpt, const std::string& XMLNme) {
  LoadDocument(XMLNme);
  ElementReader root(FRootNode, FFileName, LineOf(FRootNode.offset_debug()));
  const std::string_view type = FRootNode.attribute("Type").value();
  if (type == "BISHOP" || type == "INCREMENTAL")
    AGTMOpt.GTMType = BISHOP;
  else if (type == "MULTINOMIAL")
    AGTMOpt.GTMType = MULTINOMIAL;
  else
    AGTMOpt.GTMType = UNK;
  const bool classic = AGTMOpt.GTMType == BISHOP;
  if (classic && root.HasText("Preprocess")) AGTMOpt.Preprocess = root.StrictInt("Preprocess");

  FNode = FRootNode.find_node(
      [](pugi::xml_node n) { return n.type() == pugi::node_element &&
                                    std::string_view(n.name()) == "Manifold"; });
  if (!FNode) return;
  ElementReader el(FNode, FFileName, LineOf(FNode.offset_debug()));
  AGTMOpt.NSamples = el.StrictSize("K");
  AGTMOpt.NCenters = el.StrictSize("M");
  AGTMOpt.Sigma = el.StrictReal("sigma");
  if (classic && el.HasText("alpha")) AGTMOpt.Alpha = el.StrictReal("alpha");
}

// ---- finite numbers only ------------------------------------------------------

void RequireFiniteCells(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2,
                        const std::string& what, const char* consequence) {
  for (int i = Lb1; i <= Ub1; ++i) {
    const double* row = A[i];
    for (int j = Lb2; j <= Ub2; ++j)
      if (!std::isfinite(row[j]))
        NotFinite(what, row[j], "[" + IntToStr(i) + "][" + IntToStr(j) + "]", consequence);
  }
}

void CheckModelToWrite(const TGTMBase& AGTM) {
  const auto* classic = dynamic_cast<const TcGTM*>(&AGTM);
  const bool weights =
      dynamic_cast<const TGTMFull*>(&AGTM) || dynamic_cast<const TGTMSparse*>(&AGTM);
  const int D = AGTM.D(), K = AGTM.K(), M = AGTM.M();
  if (weights) RequireCells(AGTM.W(), D, M, "W");
  if (classic) {
    RequireCells(classic->Mean().Length(), 1, D, 0, "Mean");
    RequireCells(classic->SD().Length(), 1, D, 0, "SD");
    RequireCells(classic->PC123(), D, 3, "PC123");
  }
  RequireCells(AGTM.MatX(), K, 2, "MatX");
  RequireCells(AGTM.MatM(), M, 2, "MatM");

  if (classic) {
    RequireFiniteVector(classic->Mean(), 1, D, "the column shifts of the model", kNoModelFile);
    RequireFiniteVector(classic->SD(), 1, D, "the column scales of the model", kNoModelFile);
    RequireFiniteCells(classic->PC123(), 1, D, 1, 3, "the principal axes of the model",
                       kNoModelFile);
    RequireFiniteValue(classic->Beta(), "the noise precision of the model", kNoModelFile);
    RequireFiniteValue(classic->Alpha(), "the regularisation of the model", kNoModelFile);
  }
  if (weights) RequireFiniteCells(AGTM.W(), 1, D, 0, M, "the weights of the model", kNoModelFile);
  RequireFiniteValue(AGTM.Sigma(), "the width of the model", kNoModelFile);
  RequireFiniteCells(AGTM.MatX(), 1, K, 1, 2, "the latent samples of the model", kNoModelFile);
  RequireFiniteCells(AGTM.MatM(), 1, M, 1, 2, "the latent traits of the model", kNoModelFile);
}

// ---- result files ------------------------------------------------------------

TMatrix CheckGTMMatToWrite(const TGTMBase& AGTM, bool B3D) {
  const auto* classic = dynamic_cast<const TcGTM*>(&AGTM);
  const TMatrix& R = AGTM.R();
  const TMatrix& Prj = AGTM.MatPrj();
  const int N = AGTM.N(), D = AGTM.D(), K = AGTM.K();
  const bool manifold = classic && B3D;

  // Every size is checked before the first file is touched, so that a
  // mismatch leaves no half-written set of files.
  if (!R.Empty()) {
    if (N >= 1 && K < 1) throw Failure("R: responsibilities of " + IntToStr(K) + " nodes");
    RequireCells(R.Rows(), R.Cols(), N >= 1 ? K : 0, N, "R");
    if (classic) RequireCells(classic->LLM().Length(), 1, N, 0, "LLM");
  }
  if (!Prj.Empty()) RequireCells(Prj, N, 2, "MatPrj");
  if (manifold) {
    RequireCells(classic->MatY(), K, D, "MatY");
    RequireCells(classic->PC123(), D, 3, "PC123");
  }
  // Nor is a set of files written that holds NaN or an infinity.
  if (!R.Empty()) {
    RequireFiniteCells(R, 1, K, 1, N, "the responsibilities", kNoResultFile);
    if (classic)
      RequireFiniteVector(classic->LLM(), 1, N, "the log-likelihoods of the instances",
                          kNoResultFile);
  }
  if (!Prj.Empty()) RequireFiniteCells(Prj, 1, N, 1, 2, "the projections", kNoResultFile);
  TMatrix Y3;
  if (manifold) {
    RequireFiniteCells(classic->MatY(), 1, K, 1, D, "the nodes of the manifold", kNoResultFile);
    RequireFiniteCells(classic->PC123(), 1, D, 1, 3, "the principal axes", kNoResultFile);
    Y3 = CoordinatesOnAxes(classic->MatY(), K, D, classic->PC123(), 3);
    RequireFiniteCells(Y3, 1, K, 1, 3, "the nodes of the manifold on the principal axes",
                       kNoResultFile);
  }
  return Y3;
}

void WriteGTMMat(const TGTMBase& AGTM, const std::string& FleName, bool B3D, bool BRMat) {
  const auto* classic = dynamic_cast<const TcGTM*>(&AGTM);
  const TMatrix& R = AGTM.R();
  const TMatrix& Prj = AGTM.MatPrj();
  const int N = AGTM.N(), D = AGTM.D(), K = AGTM.K();
  const bool manifold = classic && B3D;
  const TMatrix Y3 = CheckGTMMatToWrite(AGTM, B3D);

  using Mode = LineWriter::Mode;
  if (!R.Empty()) {
    if (BRMat) {
      // One line per instance: the transpose of R.
      LineWriter w(ChangeFileExt(FleName, "R.mat"), Mode::Append);
      w.Line(BlockFirstLine("R"));
      for (int n = 1; n <= N; ++n) {
        AppendColumnText(w.Buffer(), R, 1, K, n);
        w.EndLine();
      }
      w.Line(BlockLastLine("R"));
      w.Close();
    }
    LineWriter w(ChangeFileExt(FleName, "R.svm"), Mode::Append);
    for (int n = 1; n <= N; ++n) {
      std::string& b = w.Buffer();
      if (classic)
        AppendGeneral(b, classic->LLM()[n], 8);
      else
        b += '?';
      for (int k = 1; k < K; ++k) {
        const double r = R[k][n];
        if (r > 1e-5) {
          b += ' ';
          b += IntToStr(k);
          b += ':';
          AppendGeneral(b, r, 8);
        }
      }
      // The last node is always written, so that a reader learns K from any line.
      b += ' ';
      b += IntToStr(K);
      b += ':';
      if (R[K][n] > 1e-5)
        AppendGeneral(b, R[K][n], 8);
      else
        b += '0';
      w.EndLine();
    }
    w.Close();
  }
  if (!Prj.Empty()) {
    LineWriter w(ChangeFileExt(FleName, "Prj.mat"), Mode::Append);
    WriteMatBlock(w, Prj, "Proj", 1, N, 1, 2);
    w.Close();
  }
  if (manifold) {
    const TMatrix& Y = classic->MatY();
    const TMatrix& P = classic->PC123();
    {
      LineWriter w(ChangeFileExt(FleName, "WPhi.mat"));
      WriteMatBlock(w, Y, "WPhi", 1, K, 1, D);
      w.Close();
    }
    {
      LineWriter w(ChangeFileExt(FleName, "PC123.mat"));
      WriteMatBlock(w, P, "PC123", 1, D, 1, 3);
      w.Close();
    }
    LineWriter w(ChangeFileExt(FleName, "WPhi3D.mat"));
    WriteMatBlock(w, Y3, "WPhi3D", 1, K, 1, 3);
    w.Close();
  }
}

}  // namespace suite
