// Graph text files: the line reader shared by both stores, the adjacency-list
// form of the list store and its two listings.
#include <array>
#include <streambuf>

#include "graphinternal.h"
#include "graphstore.h"
#include "numtext.h"

namespace suite {

using graphlib::MessageLine;
using graphlib::RightAligned;

namespace {

// Every character written goes to the console in use at once, so that
// listings and the console's own prompts keep their order.
class ConsoleBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override {
    if (ch != traits_type::eof()) {
      const char c = traits_type::to_char_type(ch);
      CurrentGraphConsole().Write(std::string_view(&c, 1));
    }
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    CurrentGraphConsole().Write(std::string_view(s, static_cast<size_t>(n)));
    return n;
  }
};

constexpr char kEndMark = '\0';

}  // namespace

// ------------------------------------------------------- the line reader

std::ostream& T_GRAPHE::ConsoleText() {
  static ConsoleBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

void T_GRAPHE::Normalize(std::string& S) {
  size_t out = 0;
  for (char c : S) {
    if (c == ' ') continue;
    S[out++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  S.resize(out);
}

void T_GRAPHE::PrepareFile(const std::string& FILENAME, const std::string& DEFAULTEXTENSION) {
  WFILE.reset();
  // The name is a path: it keeps its case and blanks; only a last component
  // without any "." gets the default extension.
  std::string name = FILENAME;
  const size_t slash = name.find_last_of('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', base) == std::string::npos) name += DEFAULTEXTENSION;
  // A folder opens and fails only at its first read: like a file that cannot
  // be opened, it is not found.
  bool readable = false;
  try {
    WFILE = std::make_unique<LineReader>(name);
    readable = !WFILE->AtEnd();
  } catch (const FileError&) {
    // refused below, with the library's own text
  }
  if (!readable) {
    WFILE.reset();
    Error("Lecture de graphe: fichier " + name + " non trouve ou vide");
  }
  WLINE = std::string(1, kEndMark);
  WLINENB = 0;
  LNE = "0";
}

void T_GRAPHE::SeekDataLine() {
  if (WFILE == nullptr) Error("Lecture de graphe: aucun fichier ouvert");
  do {
    ++WLINENB;
    LNE = EdInt(WLINENB);
    if (!WFILE->Next(WLINE)) WLINE.clear();
    Normalize(WLINE);
  } while ((WLINE.empty() || WLINE[0] == '*') && !WFILE->AtEnd());
  // Only a data line is limited; a comment left in WLINE at the end of the
  // file is never read as data, whatever its length.
  if (WLINE.size() >= 255 && WLINE[0] != '*') Error("Lecture de graphe:ligne trop longue");
  WLINE.push_back(kEndMark);
}

bool T_GRAPHE::HoldsDataLine() const { return WLINE[0] != kEndMark && WLINE[0] != '*'; }

int32_t T_GRAPHE::ReadInt(size_t& K, int32_t MIN, int32_t MAX) {
  auto at = [&](size_t k) { return k >= 1 && k <= WLINE.size() ? WLINE[k - 1] : kEndMark; };
  auto is_number_char = [](char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); };
  const char first = at(K);
  if (first == kEndMark) Error("Lecture de graphe: entier attendu ligne " + LNE);
  if (!is_number_char(first)) Error("Lecture de graphe: caract\x8Are ill\x82gal ligne " + LNE);
  const size_t start = K;
  size_t k = K;
  while (is_number_char(at(k))) ++k;
  int32_t value = 0;
  if (!TryParseInt(std::string_view(WLINE).substr(start - 1, k - start), value) || value < MIN ||
      value > MAX)
    Error("Lecture de graphe: nombre invalide ligne " + EdInt(WLINENB));
  if (at(k) == ',') ++k;
  K = k;
  return value;
}

void T_GRAPHE::ReadHeader(NODE& nx, NODE& ny, bool& simple, COSTNB& NCOSTS, int32_t& noarc) {
  ny = 0;
  NCOSTS = 0;
  noarc = 0;
  // The position just after KEY, 0 when the line lacks it.
  auto after = [&](const char* key) -> size_t {
    const size_t p = WLINE.find(key);
    return p == std::string::npos ? 0 : p + 1 + std::string_view(key).size();
  };
  // A file without a data line leaves a comment (or nothing) in WLINE: it
  // has no header, whatever the comment holds.
  size_t k = HoldsDataLine() ? after("NX=") : 0;
  if (k == 0) Error("Lecture de graphe: NX manquant");
  nx = static_cast<NODE>(ReadInt(k, 0, MAXNODE));
  if ((k = after("NY=")) != 0) {
    ny = static_cast<NODE>(ReadInt(k, 0, MAXNODE));
    if (nx == 0 && ny > 0) Error("Lecture de graphe: mauvais NY");
    if (nx + ny > MAXNODE) Error("Lecture de graphe: NX+NY trop grand");
  }
  simple = ny > 0 || WLINE.find("SIMPLE") != std::string::npos;
  if ((k = after("COSTS=")) != 0) NCOSTS = static_cast<COSTNB>(ReadInt(k, 0, MAXNBCOSTS));
  if ((k = after("NOARC=")) != 0) noarc = ReadInt(k, -MAXCOST, MAXCOST);
}

// ------------------------------------------------------ the list form

void T_GRAPHE_LISTE::ReadGraph(const std::string& FILENAME, PTARCCOST W1, PTARCCOST W2,
                               PTARCCOST W3) {
  PrepareFile(FILENAME, ".GRA");
  graphlib::FileCloser closer(WFILE);
  SeekDataLine();
  NODE nx = 0, ny = 0;
  bool simple = false;
  COSTNB ncosts = 0;
  int32_t unused_noarc = 0;
  ReadHeader(nx, ny, simple, ncosts, unused_noarc);
  TPTARCCOST w{};
  COSTNB kept = 0;
  LoadW(w, W1, W2, W3, kept);
  if (kept > ncosts) Error("ReadGraph: trop de couts demandes par rapport a NCOSTS");
  // Stored only once the header is accepted: a refused one leaves the store
  // as it was, within its capacity.
  NX = nx;
  NY = ny;
  SIMPLE = simple;
  M = 0;
  NODE lasthead = 0;
  try {
    while (!WFILE->AtEnd()) {
      SeekDataLine();
      if (HoldsDataLine()) ReadAdjList(w, ncosts, kept, lasthead);
    }
    EndListsAfter(lasthead);
    if (NY > 0 && lasthead <= NX) {
      MakeGraphSimple(W1, W2, W3);
    } else if (SIMPLE && !GraphIsSimple(W1, W2, W3)) {
      Error("ReadGraph: graphe non simple");
    }
  } catch (...) {
    // A directed graph keeps the nodes and arcs read so far, as a
    // well-formed graph: the lists after the last head read are empty, none
    // of the graph held before. An undirected one (simple or bipartite)
    // keeps no arc: those read so far need not pair up.
    if (SIMPLE)
      DropArcs();
    else
      EndListsAfter(lasthead);
    throw;
  }
}

void T_GRAPHE_LISTE::ReadAdjList(const TPTARCCOST& W, COSTNB NCOSTS, COSTNB NKEPT, NODE& LASTHEAD) {
  (void)NKEPT;  // the gaps of W are nullptr: W[c] alone says whether c is kept
  const size_t colon = WLINE.find(':');
  const size_t p = colon == std::string::npos ? 0 : colon + 1;
  const int order = NX + NY;
  if (p <= 1 && LASTHEAD == 0) Error("ReadGraph: tete de liste manquante ligne " + LNE);
  if (p > 1) {
    size_t k = 1;
    const NODE x = static_cast<NODE>(ReadInt(k, 1, order));
    if (LASTHEAD >= x) Error("ReadGraph: tete de liste non triee ligne " + LNE);
    while (LASTHEAD < x) HEAD[++LASTHEAD] = M + 1;
  }
  size_t k = p + 1;
  auto at = [&] { return k <= WLINE.size() ? WLINE[k - 1] : kEndMark; };
  std::array<int32_t, MAXNBCOSTS + 1> cost{};
  while (at() != kEndMark) {
    const NODE y = static_cast<NODE>(ReadInt(k, 1, order));
    if (NY > 0 && ((LASTHEAD <= NX) == (y <= NX)))
      Error("ReadGraph: graphe non biparti ligne " + LNE);
    // SUCC and the sentinel M + 1 have room for MAXARCNUM arcs.
    if (M >= static_cast<ARCNUM>(MAXARCNUM))
      Error("ReadGraph: plus de " + EdInt(MAXARCNUM) + " arcs ligne " + LNE);
    if (NCOSTS > 0 && at() != '(') Error("ReadGraph: couts annonces non trouves ligne " + LNE);
    if (NCOSTS == 0 && at() == '(') Error("ReadGraph: couts non annonces ligne " + LNE);
    if (NCOSTS > 0) {
      ++k;
      for (COSTNB c = 1; c <= NCOSTS; ++c) cost[c] = ReadInt(k, -MAXCOST, MAXCOST);
      if (at() != ')') Error("ReadGraph: \")\" attendu ligne " + LNE);
      ++k;
    }
    // The arc is stored once its item is read whole: a failed read keeps no
    // arc without its costs, and writes no cost beyond the arcs it keeps.
    SUCC[++M] = y;
    for (COSTNB c = 1; c <= NCOSTS; ++c)
      if (W[c] != nullptr) (*W[c])[M] = cost[c];
    if (at() == ',') ++k;
  }
}

void T_GRAPHE_LISTE::EndListsAfter(NODE LAST) {
  for (int x = LAST + 1; x <= GraphOrder() + 1; ++x) HEAD[x] = M + 1;
}

void T_GRAPHE_LISTE::DropArcs() {
  M = 0;
  EndListsAfter(0);
}

namespace {

// Header line shared by both listings of the list form.
std::string GraphHeaderLine(NODE nx, NODE ny, COSTNB nc, ARCNUM m, bool simple) {
  std::string line = "NX=" + IntToStr(nx) + ", NY=" + IntToStr(ny) + ", COSTS=" + IntToStr(nc) +
                     ", M=" + IntToStr(m);
  if (simple) line += ny > 0 ? ", BIPARTI" : ", SIMPLE";
  return line;
}

// Column widths of a list listing: LD digits per node, LT characters per
// successor with its costs, SP successors per line, L[c] per cost.
struct ListLayout {
  int ld = 0;
  int lt = 0;
  int sp = 0;
  std::array<int, MAXNBCOSTS + 1> len{};
};

ListLayout LayoutOf(const T_GRAPHE_LISTE& g, const TPTARCCOST& w, COSTNB nc, uint8_t width) {
  ListLayout layout;
  layout.ld = static_cast<int>(T_GRAPHE::EdInt(g.GraphOrder()).size());
  layout.lt = layout.ld + 2;
  if (nc > 0) {
    ++layout.lt;
    for (COSTNB c = 1; c <= nc; ++c)
      if (w[c] != nullptr) {
        layout.len[c] = T_GRAPHE::MaxCostLen(w[c], g.Lire_M());
        layout.lt += layout.len[c] + 1;
      }
  }
  // At least one successor per line, however narrow the width.
  layout.sp = T_GRAPHE::Max(
      1, T_GRAPHE::Min(static_cast<int32_t>(g.MaxOutArcs()), (width - 8) / layout.lt));
  return layout;
}

std::string TitleLine(COSTNB nc, bool file_form) {
  if (nc == 0) return "* Noeud: Successeurs";
  return file_form ? "* Noeud: Successeurs (Co\x96ts)" : "* Noeud: Successeurs (Couts)";
}

std::string RuleLine(COSTNB nc, const ListLayout& layout) {
  return "*------:" + std::string(T_GRAPHE::Max(nc > 0 ? 20 : 12, layout.sp * layout.lt), '-');
}

// Appends head Y of arc K with its costs, each right-aligned in its width
// (0: natural width).
void AppendArc(std::string& text, NODE y, ARCNUM k, const TPTARCCOST& w, COSTNB nc, PTINVERSE inv,
               int node_width, const std::array<int, MAXNBCOSTS + 1>& len) {
  text += RightAligned(T_GRAPHE::EdInt(y), node_width);
  if (nc == 0) return;
  const ARCNUM slot = inv != nullptr ? (*inv)[k] : k;
  if (slot >= static_cast<ARCNUM>(kArcSlots))
    T_GRAPHE::Error("WriteGraph: INV[" + T_GRAPHE::EdInt(static_cast<int32_t>(k)) +
                    "] hors des tableaux de couts");
  text += '(';
  for (COSTNB c = 1; c <= nc; ++c) {
    if (w[c] == nullptr) continue;
    text += RightAligned(T_GRAPHE::EdInt((*w[c])[slot]), len[c]);
    text += c < nc ? ',' : ')';
  }
}

}  // namespace

void T_GRAPHE_LISTE::WriteGraph(std::ostream& F, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3,
                                PTINVERSE INV, const std::string& MSG, uint8_t WIDTH,
                                int32_t BREAK) const {
  TPTARCCOST w{};
  COSTNB nc = 0;
  LoadW(w, W1, W2, W3, nc);
  F << '\n';
  if (!MSG.empty()) F << MessageLine(MSG) << '\n';
  F << GraphHeaderLine(NX, NY, nc, M, SIMPLE) << '\n';
  if (NX == 0) {
    F << "* Graphe vide!\n";
  } else if (M == 0) {
    F << "* Graphe n'ayant que des sommets isoles!\n";
  } else {
    const ListLayout layout = LayoutOf(*this, w, nc, WIDTH);
    F << TitleLine(nc, true) << '\n' << RuleLine(nc, layout) << '\n';
    int32_t line = MSG.empty() ? 3 : 4;
    std::string text;
    for (int x = 1; x <= GraphOrder(); ++x) {
      const NODE node = static_cast<NODE>(x);
      const ARCNUM begin = ArcBegin(node), end = ArcEnd(node);
      if (begin >= end) continue;
      CountLine(line, BREAK);
      text = RightAligned(EdInt(x), 6) + " :";
      int on_line = 0;
      for (ARCNUM k = begin; k < end; ++k) {
        if (on_line == layout.sp) {
          F << text << '\n';
          CountLine(line, BREAK);
          text = RightAligned(":", 8);
          on_line = 0;
        }
        AppendArc(text, SUCC[k], k, w, nc, INV, layout.ld + 1, layout.len);
        if (k + 1 < end) text += ',';
        ++on_line;
      }
      F << text << '\n';
    }
  }
  if (BREAK > 0) Pause("Fin de listing. Une touche...");
}

void T_GRAPHE_LISTE::AffGraphs(TStringList& SLOUT, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3,
                               PTINVERSE INV, const std::string& MSG, uint8_t WIDTH) const {
  SLOUT.clear();
  TPTARCCOST w{};
  COSTNB nc = 0;
  LoadW(w, W1, W2, W3, nc);
  SLOUT.emplace_back();
  if (!MSG.empty()) SLOUT.push_back(MessageLine(MSG));
  SLOUT.push_back(GraphHeaderLine(NX, NY, nc, M, SIMPLE));
  if (NX == 0) {
    SLOUT.emplace_back("* Graphe vide!");
    return;
  }
  if (M == 0) {
    SLOUT.emplace_back("* Graphe n'ayant que des sommets isoles!");
    return;
  }
  const ListLayout layout = LayoutOf(*this, w, nc, WIDTH);
  SLOUT.push_back(TitleLine(nc, false));
  SLOUT.push_back(RuleLine(nc, layout));
  const std::array<int, MAXNBCOSTS + 1> natural{};
  for (int x = 1; x <= GraphOrder(); ++x) {
    const NODE node = static_cast<NODE>(x);
    const ARCNUM begin = ArcBegin(node), end = ArcEnd(node);
    if (begin >= end) continue;
    std::string text = EdInt(x) + " :";
    for (ARCNUM k = begin; k < end; ++k) {
      AppendArc(text, SUCC[k], k, w, nc, INV, 0, natural);
      if (k + 1 < end) text += ',';
    }
    SLOUT.push_back(std::move(text));
  }
}

}  // namespace suite
