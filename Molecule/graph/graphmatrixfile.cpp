// The matrix file form of the cost-matrix store and its two listings.
#include "graphinternal.h"
#include "graphstore.h"
#include "numtext.h"

namespace suite {

using graphlib::MessageLine;
using graphlib::RightAligned;

void T_GRAPHE_MATRICIEL::ReadMatrix(const std::string& FILENAME) {
  PrepareFile(FILENAME, ".MAT");
  graphlib::FileCloser closer(WFILE);
  SeekDataLine();
  NODE nx = 0, ny = 0;
  bool simple = false;
  COSTNB unused_costs = 0;
  int32_t noarc = 0;
  ReadHeader(nx, ny, simple, unused_costs, noarc);
  // Stored only once the header is accepted: a refused one leaves the store
  // as it was, within its capacity.
  NX = nx;
  NY = ny;
  SIMPLE = simple;
  NOARC = noarc;
  const int cols = LastCol();
  const bool symmetric = NY == 0 && SIMPLE;
  // The next cell to read: on a failure the cells from there on hold no arc,
  // so that the graph keeps the arcs read so far and none of the one held
  // before.
  int row = 1, col = 1;
  try {
    for (int i = 1; i <= NX; ++i) {
      row = i;
      col = 1;
      SeekDataLine();
      if (WFILE->AtEnd() && i < NX) Error("ReadMatrix: matrice incomplete");
      const size_t colon = WLINE.find(':');
      size_t k = 1;
      if (colon != std::string::npos) {
        if (ReadInt(k, 0, MAXNODE) != i)
          Error("ReadMatrix: indice ligne invalide,ligne fichier:" + EdInt(WLINENB));
        k = colon + 2;
      }
      for (int j = 1; j <= cols; ++j) {
        A[i][j] = ReadInt(k, -MAXCOST, MAXCOST);
        col = j + 1;
        if (symmetric && j < i && A[i][j] != A[j][i])
          Error("ReadMatrix: asymetrie en i=" + EdInt(i) + ",j=" + EdInt(j));
      }
      if (symmetric && A[i][i] != NOARC)
        Error("ReadMatrix: boucle dans graphe simple, i=" + EdInt(i));
    }
  } catch (...) {
    // A symmetric matrix cut short is not symmetric: it keeps no arc. (A
    // bipartite one keeps its cells: each is an edge.)
    if (symmetric) row = col = 1;
    for (int i = row; i <= NX; ++i)
      for (int j = i == row ? col : 1; j <= cols; ++j) A[i][j] = NOARC;
    throw;
  }
}

namespace {

// Widths of a matrix listing: row numbers, cells and the columns listed.
struct MatrixLayout {
  int rownum = 0;
  int cost = 0;
  int lastj = 0;
};

// The listing's lines up to the matrix: the empty line, the message, the
// header and, for a graph without arcs, the line saying so. Returns false
// when nothing follows them.
bool MatrixHead(const T_GRAPHE_MATRICIEL& g, const std::string& MSG, TStringList& lines) {
  lines.emplace_back();
  if (!MSG.empty()) lines.push_back(MessageLine(MSG));
  const ARCNUM m = g.MatrixArcs();
  std::string head = "NX=" + IntToStr(g.Lire_NX()) + ", NY=" + IntToStr(g.Lire_NY()) +
                     ", NOARC=" + IntToStr(g.Lire_NoArc()) + ", M=" + IntToStr(m);
  if (g.Lire_SIMPLE()) head += g.Lire_NY() > 0 ? ", BIPARTI" : ", SIMPLE";
  lines.push_back(std::move(head));
  if (g.Lire_NX() == 0) {
    lines.emplace_back("* Graphe vide!");
    return false;
  }
  if (m == 0) {
    lines.emplace_back("* Graphe n'ayant que des sommets isoles!");
    return false;
  }
  return true;
}

// Works out the widths, refuses lines beyond 254 characters (TOO_LONG is the
// caller's text) and warns on the console when columns are cut.
MatrixLayout LayoutMatrix(const T_GRAPHE_MATRICIEL& g, uint8_t WIDTH, const char* too_long) {
  MatrixLayout layout;
  const int nx = g.Lire_NX(), ny = g.Lire_NY(), cols = g.LastCol();
  layout.rownum = static_cast<int>(IntToStr(nx).size());
  layout.cost = ny > 0 ? static_cast<int>(IntToStr(nx + ny).size()) : layout.rownum;
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= cols; ++j)
      layout.cost = T_GRAPHE::Max(
          layout.cost, static_cast<int32_t>(
                           IntToStr(g.Lire_A(static_cast<NODE>(i), static_cast<NODE>(j))).size()));
  // At least one column, however narrow the width.
  layout.lastj =
      T_GRAPHE::Max(1, T_GRAPHE::Min(cols, (WIDTH - 2 - layout.rownum) / (layout.cost + 1)));
  if ((layout.cost + 1) * cols > 252 - layout.rownum) T_GRAPHE::Error(too_long);
  if (layout.lastj < cols) CurrentGraphConsole().Write("* WIDTH trop petit: lignes coupees\n");
  return layout;
}

std::string SeparatorLine(const MatrixLayout& layout) {
  return "*" + std::string(layout.rownum, '-') + ":" +
         std::string(((layout.cost + 1) * layout.lastj - 1) % 256, '-');
}

}  // namespace

void T_GRAPHE_MATRICIEL::WriteMatrix(std::ostream& F, const std::string& MSG, uint8_t WIDTH,
                                     int32_t BREAK) const {
  TStringList head;
  const bool more = MatrixHead(*this, MSG, head);
  for (const std::string& line : head) F << line << '\n';
  if (more) {
    const MatrixLayout layout =
        LayoutMatrix(*this, WIDTH, "WriteMatrix: lignes de matrice de + de 254 caracteres");
    const int cols = LastCol();
    int32_t line = 3 + (MSG.empty() ? 0 : 1) + (layout.lastj < cols ? 1 : 0);
    std::string text = "*" + RightAligned(":", layout.rownum + 1);
    for (int j = 1; j <= layout.lastj; ++j) {
      if (j > 1) text += ',';
      text += RightAligned(EdInt(NY > 0 ? NX + j : j), layout.cost);
    }
    F << text << '\n' << SeparatorLine(layout) << '\n';
    for (int i = 1; i <= NX; ++i) {
      CountLine(line, BREAK);
      text = RightAligned(EdInt(i), layout.rownum) + " :";
      for (int j = 1; j <= layout.lastj; ++j) {
        if (j > 1) text += ',';
        text += RightAligned(EdInt(A[i][j]), layout.cost);
      }
      F << text << '\n';
    }
  }
  if (BREAK > 0) Pause("Fin de listing. Click pour continuer...");
}

void T_GRAPHE_MATRICIEL::AffMatrixs(TStringList& SLOUT, const std::string& MSG,
                                    uint8_t WIDTH) const {
  SLOUT.clear();
  if (!MatrixHead(*this, MSG, SLOUT)) return;
  const MatrixLayout layout =
      LayoutMatrix(*this, WIDTH, "WriteMatrix: lignes de matrice de + de 254 caractdres");
  SLOUT.push_back("*" + std::string(layout.rownum, ' ') + ":");
  std::string text;
  for (int j = 1; j <= layout.lastj; ++j) {
    if (j > 1) text += ", ";
    text += EdInt(NY > 0 ? NX + j : j);
  }
  SLOUT.push_back(std::move(text));
  SLOUT.push_back(SeparatorLine(layout));
  for (int i = 1; i <= NX; ++i) {
    text = EdInt(i) + " : ";
    for (int j = 1; j <= layout.lastj; ++j) {
      if (j > 1) text += ' ';
      text += EdInt(A[i][j]);
    }
    SLOUT.push_back(std::move(text));
  }
}

}  // namespace suite
