/*
 * Implements the console indirection and the stored-graph methods shared by the list and matrix
 * forms. A null g_console stands for the standard console, and every pause or page break goes
 * through CurrentGraphConsole, so an installed console receives all prompts. Every refused
 * argument ends in Error, which throws E_EXCEPTION_U_GRAPHES instead of returning. The
 * forward-star queries read HEAD and SUCC through ArcBegin and ArcEnd, which clip to the arrays.
 * The degree queries share two local helpers that scan nodes 1..NX+NY.
 */
#include "graphstore.h"

#include <cstdio>
#include <iostream>

#include "numtext.h"

namespace suite {

namespace {

class StandardConsole : public GraphConsole {
 public:
  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  std::string ReadLine() override {
    std::string line;
    // At the end of the input there is nothing to wait for: go on.
    if (!std::getline(std::cin, line)) std::cin.clear();
    // Drops a carriage return left by a CR-LF line end, so "abc\r\n" reads as "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
};

StandardConsole& TheStandardConsole() {
  static StandardConsole console;
  return console;
}

// Stays null whenever the standard console is in use, so the static console is never stored here
// as a pointer.
GraphConsole* g_console = nullptr;

}  // namespace

GraphConsole& CurrentGraphConsole() { return g_console ? *g_console : TheStandardConsole(); }

GraphConsole* SetGraphConsole(GraphConsole* console) {
  GraphConsole* previous = g_console ? g_console : &TheStandardConsole();
  // Installing the standard console by address stores null, just like SetGraphConsole(nullptr).
  // The returned previous console is never null, so passing it back later restores the state
  // exactly.
  g_console = console == &TheStandardConsole() ? nullptr : console;
  return previous;
}

// ---------------------------------------------------------------- T_GRAPHE

T_GRAPHE::T_GRAPHE() = default;
T_GRAPHE::~T_GRAPHE() = default;

void T_GRAPHE::Ecrire_NX(NODE X) {
  // Each setter checks the new count against the other one's current value. To swap a large NY for
  // a large NX, shrink NY first or the sum check refuses.
  if (X + NY > MAXNODE)
    Error("Ecrire_NX: NX=" + EdInt(X) + " et NY=" + EdInt(NY) + " depassent " + EdInt(MAXNODE) +
          " noeuds");
  NX = X;
}

void T_GRAPHE::Ecrire_NY(NODE X) {
  if (NX + X > MAXNODE)
    Error("Ecrire_NY: NX=" + EdInt(NX) + " et NY=" + EdInt(X) + " depassent " + EdInt(MAXNODE) +
          " noeuds");
  NY = X;
}

void T_GRAPHE::Error(const std::string& MSG) {
  throw E_EXCEPTION_U_GRAPHES("Unite: U_GRAPHES, Message : " + MSG);
}

void T_GRAPHE::Pause(const std::string& MSG) {
  GraphConsole& console = CurrentGraphConsole();
  console.Write(MSG + "\n");
  console.ReadLine();
}

// LINE counts the lines shown since the last pause. With BREAK = 3, LINE goes 1 -> 2 -> 3; the
// call made at 3 pauses and resets LINE to 1.
void T_GRAPHE::CountLine(int32_t& LINE, int32_t BREAK) {
  if (LINE < BREAK || BREAK < 1) {
    ++LINE;
    return;
  }
  GraphConsole& console = CurrentGraphConsole();
  console.Write("Appuyer sur une touche pour continuer\n");
  console.ReadLine();
  LINE = 1;
}

std::string T_GRAPHE::EdInt(int32_t I) { return IntToStr(I); }

std::string T_GRAPHE::StringOf(uint8_t K, char CHA) { return std::string(K, CHA); }

// Slot 0 is left untouched, and slots above 3 keep what they held but still count toward LAST. A
// gap does not lower LAST: W1 and W3 set with W2 null gives LAST = 3.
void T_GRAPHE::LoadW(TPTARCCOST& W, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3, COSTNB& LAST) {
  W[1] = W1;
  W[2] = W2;
  W[3] = W3;
  LAST = 0;
  for (COSTNB c = 1; c <= MAXNBCOSTS; ++c)
    if (W[c] != nullptr) LAST = c;
}

// The width includes the minus sign: costs 7 and -120 give 4. An M above MAXARCNUM is refused
// before any cost is read.
uint8_t T_GRAPHE::MaxCostLen(const TARCCOST* W, ARCNUM M) {
  if (M == 0 || W == nullptr) return 0;
  if (M > static_cast<ARCNUM>(MAXARCNUM))
    Error("MaxCostLen: M=" + EdInt(static_cast<int32_t>(M)) + " depasse " + EdInt(MAXARCNUM));
  size_t widest = 0;
  for (ARCNUM k = 1; k <= M; ++k) {
    const size_t len = IntToStr((*W)[k]).size();
    if (len > widest) widest = len;
  }
  return static_cast<uint8_t>(widest);
}

std::chrono::system_clock::time_point T_GRAPHE::Chrono() {
  return std::chrono::system_clock::now();
}

// Walks FATHER from T back to S, then reverses the walk. For S = 1, T = 3 with FATHER[3] = 2,
// FATHER[2] = 1 and FATHER[1] = 1, the walk is 3,2,1, so PATH = 1,2,3 and LAST = 3. When T = S,
// LAST = 1.
void T_GRAPHE::GetPath(NODE S, NODE T, const TNODEINFO& FATHER, TNODEINFO& PATH, NODE& LAST) const {
  if (S >= kNodeSlots || T >= kNodeSlots)
    Error("GetPath: noeud hors limites (s=" + EdInt(S) + ", t=" + EdInt(T) + ")");
  if (FATHER[S] != S) Error("GetPath: la derniere BFS/DFS n'est pas partie de s");
  LAST = 0;
  if (FATHER[T] == 0) return;
  // A father array that does not lead back to S (a cycle, a 0 or a node
  // outside the store) would make the walk endless: a path has at most
  // NX + NY nodes, so give up after that many steps.
  const int max_steps = GraphOrder();
  TNODEINFO reversed{};
  int count = 0;
  NODE x = T;
  reversed[++count] = x;
  while (x != S) {
    if (count > max_steps)
      Error("GetPath: FATHER ne ramene pas de t=" + EdInt(T) + " a s=" + EdInt(S));
    x = FATHER[x];
    if (x == 0 || x >= kNodeSlots)
      Error("GetPath: FATHER ne ramene pas de t=" + EdInt(T) + " a s=" + EdInt(S));
    reversed[++count] = x;
  }
  // The walk was stored from T to S; copying it backward puts S at PATH[1].
  for (int i = 1; i <= count; ++i) PATH[i] = reversed[count + 1 - i];
  LAST = static_cast<NODE>(count);
}

void T_GRAPHE::Compare(const TNODECOST& A, const TNODECOST& B, NODE N) const {
  // N is clipped to the last node slot, so a large N only compares what the arrays hold.
  const int last = N < kNodeSlots ? N : kNodeSlots - 1;
  for (int x = 1; x <= last; ++x)
    if (A[x] != B[x]) Error("Compare: A et B different a l'indice " + EdInt(x) + "\a");
}

// ----------------------------------------------------------- T_GRAPHE_LISTE

T_GRAPHE_LISTE::T_GRAPHE_LISTE()
    : HEAD_(std::make_unique<THEAD>()),
      SUCC_(std::make_unique<TSUCC>()),
      HEAD(*HEAD_),
      SUCC(*SUCC_) {}

T_GRAPHE_LISTE::~T_GRAPHE_LISTE() = default;

ARCNUM T_GRAPHE_LISTE::Lire_HEAD(NODE I) const {
  if (I >= kNodeSlots) Error("Lire_HEAD: indice " + EdInt(I) + " hors de HEAD");
  return HEAD[I];
}

void T_GRAPHE_LISTE::Ecrire_HEAD(NODE I, ARCNUM V) {
  if (I >= kNodeSlots) Error("Ecrire_HEAD: indice " + EdInt(I) + " hors de HEAD");
  HEAD[I] = V;
}

NODE T_GRAPHE_LISTE::Lire_SUCC(ARCNUM K) const {
  if (K >= static_cast<ARCNUM>(kArcSlots))
    Error("Lire_SUCC: indice " + EdInt(static_cast<int32_t>(K)) + " hors de SUCC");
  return SUCC[K];
}

void T_GRAPHE_LISTE::Ecrire_SUCC(ARCNUM K, NODE V) {
  if (K >= static_cast<ARCNUM>(kArcSlots))
    Error("Ecrire_SUCC: indice " + EdInt(static_cast<int32_t>(K)) + " hors de SUCC");
  SUCC[K] = V;
}

void T_GRAPHE_LISTE::Ecrire_M(ARCNUM V) {
  if (V > static_cast<ARCNUM>(MAXARCNUM))
    Error("Ecrire_M: M=" + EdInt(static_cast<int32_t>(V)) + " depasse " + EdInt(MAXARCNUM));
  M = V;
}

// A node outside the slots reads as arc 0, and a HEAD value past SUCC becomes kArcSlots. A loop
// that runs while k < ArcEnd therefore never indexes past SUCC.
ARCNUM T_GRAPHE_LISTE::ArcBegin(NODE X) const {
  const ARCNUM k = X < kNodeSlots ? HEAD[X] : 0;
  return k < static_cast<ARCNUM>(kArcSlots) ? k : kArcSlots;
}

ARCNUM T_GRAPHE_LISTE::ArcEnd(NODE X) const {
  // For the last node slot, the end equals the begin, which gives an empty range rather than a
  // read past HEAD.
  return X + 1 < kNodeSlots ? ArcBegin(static_cast<NODE>(X + 1)) : ArcBegin(X);
}

namespace {

// The largest of `degree(x)` over nodes 1..order; 0 without nodes.
template <typename Count, typename Degree>
Count LargestDegree(int order, Degree degree) {
  Count best = 0;
  for (int x = 1; x <= order; ++x) {
    const Count d = degree(static_cast<NODE>(x));
    if (d > best) best = d;
  }
  return best;
}

// Counts the arcs entering each node into COUNT[1..order], in the width of
// the caller's array.
template <typename Array>
void CountInArcs(const TSUCC& succ, ARCNUM m, int order, Array& count) {
  for (int x = 1; x <= order; ++x) count[x] = 0;
  // Arcs past SUCC's capacity are not scanned, and heads outside the node slots are skipped
  // instead of counted.
  const ARCNUM last = m < static_cast<ARCNUM>(kArcSlots) ? m : kArcSlots - 1;
  for (ARCNUM k = 1; k <= last; ++k)
    if (succ[k] < kNodeSlots) ++count[succ[k]];
}

}  // namespace

NODE T_GRAPHE_LISTE::OutDeg(NODE X) const {
  if (X + 1 >= kNodeSlots) Error("OutDeg: noeud " + EdInt(X) + " hors limites");
  return static_cast<NODE>(OutArcs(X));
}

NODE T_GRAPHE_LISTE::MaxOutDeg() const {
  return LargestDegree<NODE>(GraphOrder(), [this](NODE x) { return OutDeg(x); });
}

void T_GRAPHE_LISTE::GetInDegrees(TNODEINFO& INDEG) const {
  CountInArcs(SUCC, M, GraphOrder(), INDEG);
}

// Subtracts raw HEAD values without clipping, so it relies on the forward-star rule HEAD[x] <=
// HEAD[x+1]. The check guarantees that HEAD[X+1] exists.
ARCNUM T_GRAPHE_LISTE::OutArcs(NODE X) const {
  if (X + 1 >= kNodeSlots) Error("OutArcs: noeud " + EdInt(X) + " hors limites");
  return HEAD[X + 1] - HEAD[X];
}

ARCNUM T_GRAPHE_LISTE::MaxOutArcs() const {
  return LargestDegree<ARCNUM>(GraphOrder(), [this](NODE x) { return OutArcs(x); });
}

void T_GRAPHE_LISTE::GetInArcs(THEAD& INARCS) const { CountInArcs(SUCC, M, GraphOrder(), INARCS); }

// Counts nodes, not loops: the break stops at a node's first loop, so a node with two loops adds
// 1.
NODE T_GRAPHE_LISTE::GraphLoops() const {
  NODE loops = 0;
  for (int x = 1; x <= GraphOrder(); ++x) {
    const NODE node = static_cast<NODE>(x);
    for (ARCNUM k = ArcBegin(node); k < ArcEnd(node); ++k) {
      if (SUCC[k] == node) {
        ++loops;
        break;
      }
    }
  }
  return loops;
}

void T_GRAPHE_LISTE::ListableArcs(NODE S, const char* caller, ARCNUM& begin, ARCNUM& end) const {
  if (S + 1 >= kNodeSlots) Error(std::string(caller) + ": noeud " + EdInt(S) + " hors limites");
  begin = ArcBegin(S);
  end = ArcEnd(S);
  // A damaged HEAD with end < begin is treated as no arcs rather than as a huge unsigned
  // difference.
  const ARCNUM degree = end > begin ? end - begin : 0;
  // The caller's array holds nodes 1..MAXNODE + 1 only; a node with more arcs
  // (multiple arcs are allowed) cannot be listed in it.
  if (degree >= static_cast<ARCNUM>(kNodeSlots))
    Error(std::string(caller) + ": degre sortant " + EdInt(static_cast<int32_t>(degree)) +
          " du noeud " + EdInt(S) + " depasse le tableau");
}

void T_GRAPHE_LISTE::GetSucc(NODE S, TNODEINFO& SUCCNODE, NODE& LASTN) const {
  ARCNUM begin = 0, end = 0;
  ListableArcs(S, "GetSucc", begin, end);
  // Slots 0..NX+NY are cleared so that entries after LASTN read 0 up to the graph's order. Slots
  // beyond the order are left as they were.
  for (int x = 0; x <= GraphOrder(); ++x) SUCCNODE[x] = 0;
  LASTN = 0;
  for (ARCNUM k = begin; k < end; ++k) SUCCNODE[++LASTN] = SUCC[k];
}

void T_GRAPHE_LISTE::GetOutArc(NODE S, THEAD& SUCCARC, NODE& LASTB) const {
  ARCNUM begin = 0, end = 0;
  ListableArcs(S, "GetOutArc", begin, end);
  for (int x = 0; x <= GraphOrder(); ++x) SUCCARC[x] = 0;
  LASTB = 0;
  for (ARCNUM k = begin; k < end; ++k) SUCCARC[++LASTB] = k;
}

// ------------------------------------------------------- T_GRAPHE_MATRICIEL

T_GRAPHE_MATRICIEL::T_GRAPHE_MATRICIEL() : A_(std::make_unique<COSTMATRIX>()), A(*A_) {}

T_GRAPHE_MATRICIEL::~T_GRAPHE_MATRICIEL() = default;

// In a bipartite matrix, rows and columns number different node sets, so a diagonal cell is no
// loop and the result is 0.
NODE T_GRAPHE_MATRICIEL::GraphLoops() const {
  if (NY > 0) return 0;
  NODE loops = 0;
  for (int i = 1; i <= NX; ++i)
    if (A[i][i] != NOARC) ++loops;
  return loops;
}

}  // namespace suite
