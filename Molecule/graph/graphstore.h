#pragma once
// The fixed-capacity graph store: a forward-star (list) form and a cost-matrix
// form of a directed graph with up to MAXNODE nodes, and the small utilities
// that every graph routine shares.
//
// Forward star: the arcs leaving x are HEAD[x] .. HEAD[x+1] - 1, their heads are
// SUCC[k]; the sentinel HEAD[NX+NY+1] is M + 1. Every builder restores this
// before it returns.
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "errors.h"
#include "graphtypes.h"
#include "textfiles.h"

namespace suite {

// The one exception of the graph library; its message starts with the unit's
// prefix (see T_GRAPHE::Error).
class E_EXCEPTION_U_GRAPHES : public Failure {
 public:
  using Failure::Failure;
};

// Where the graph library's prompts, pauses, listings and traces go. The
// standard console writes to standard output and reads standard input; tests
// install one that records the text and never waits.
class GraphConsole {
 public:
  virtual ~GraphConsole() = default;
  virtual void Write(std::string_view text) = 0;
  // Waits for one line of input and returns it without its line end.
  virtual std::string ReadLine() = 0;
};

// The console in use (the standard one unless another was installed).
GraphConsole& CurrentGraphConsole();
// Installs `console` (nullptr restores the standard one); returns the previous
// console. The caller keeps ownership.
GraphConsole* SetGraphConsole(GraphConsole* console);

class T_GRAPHE_MATRICIEL;

class T_GRAPHE {
 public:
  T_GRAPHE();
  virtual ~T_GRAPHE();
  T_GRAPHE(const T_GRAPHE&) = delete;
  T_GRAPHE& operator=(const T_GRAPHE&) = delete;

  NODE Lire_NX() const { return NX; }
  // Node counts beyond the store's capacity are refused: every array is sized
  // for NX + NY <= MAXNODE.
  void Ecrire_NX(NODE X);
  NODE Lire_NY() const { return NY; }
  void Ecrire_NY(NODE X);
  bool Lire_SIMPLE() const { return SIMPLE; }
  void Ecrire_SIMPLE(bool X) { SIMPLE = X; }

  NODE GraphOrder() const { return static_cast<NODE>(NX + NY); }
  // Number of nodes carrying at least one loop.
  virtual NODE GraphLoops() const = 0;

  // Raises E_EXCEPTION_U_GRAPHES with the unit's prefix before MSG.
  [[noreturn]] static void Error(const std::string& MSG);
  // Writes MSG and a line end, then waits for one line of input.
  static void Pause(const std::string& MSG);
  // A console page break every BREAK lines (none when BREAK < 1).
  static void CountLine(int32_t& LINE, int32_t BREAK);
  static std::string EdInt(int32_t I);
  static std::string StringOf(uint8_t K, char CHA);
  static int32_t Max(int32_t I, int32_t J) { return I > J ? I : J; }
  static int32_t Min(int32_t I, int32_t J) { return I < J ? I : J; }
  // W[1..3] := W1..W3; LAST := the highest slot holding an array, 0 for none.
  static void LoadW(TPTARCCOST& W, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3, COSTNB& LAST);
  // Widest decimal text (minus sign included) of W^[1..M]; 0 when M = 0.
  static uint8_t MaxCostLen(const TARCCOST* W, ARCNUM M);
  static std::chrono::system_clock::time_point Chrono();

  // Reads back the path S .. T from a father array (S its own father, 0 for
  // nodes the search never reached): PATH[1] = S .. PATH[LAST] = T, LAST = 0
  // when T was not reached.
  void GetPath(NODE S, NODE T, const TNODEINFO& FATHER, TNODEINFO& PATH, NODE& LAST) const;
  // Raises at the first x in 1..N where the two arrays differ.
  void Compare(const TNODECOST& A, const TNODECOST& B, NODE N) const;

  // ---- Graph text files: reading state shared by both stores
  // Removes every blank and upper-cases the letters a..z, in place.
  static void Normalize(std::string& S);
  // Opens FILENAME as given, with DEFAULTEXTENSION added when the last path
  // component has no "."; refuses a missing, unreadable or empty file.
  void PrepareFile(const std::string& FILENAME, const std::string& DEFAULTEXTENSION);
  // Reads up to the next data line (neither empty nor "*") or the end of the
  // file into WLINE, normalised and ended by a NUL mark. A data line of 255
  // characters or more is refused; comment lines may be of any length.
  void SeekDataLine();
  // Whether WLINE holds a data line: false only for the comment or empty line
  // that SeekDataLine leaves at the end of a file without one.
  bool HoldsDataLine() const;
  // Reads the integer at 1-based position K of WLINE (within MIN..MAX) and
  // moves K past it and one following ",".
  int32_t ReadInt(size_t& K, int32_t MIN, int32_t MAX);
  // Reads the current line as the header of a graph or matrix file; a line
  // that is no data line has no "NX=". The outputs are written as they are
  // read, so the readers pass locals and store them once every check has
  // passed.
  void ReadHeader(NODE& NX, NODE& NY, bool& SIMPLE, COSTNB& NCOSTS, int32_t& NOARC);
  // A text stream onto the console in use, for listings written there.
  static std::ostream& ConsoleText();

 protected:
  NODE NX = 0;
  NODE NY = 0;
  bool SIMPLE = false;
  // Reading state of a graph text file: the open file, the current data line,
  // its number and that number as text for messages.
  std::unique_ptr<LineReader> WFILE;
  std::string WLINE;
  int32_t WLINENB = 0;
  std::string LNE;
};

class T_GRAPHE_LISTE : public T_GRAPHE {
 public:
  T_GRAPHE_LISTE();
  ~T_GRAPHE_LISTE() override;

  // Plain reads and writes; an index beyond the array's capacity is refused.
  ARCNUM Lire_HEAD(NODE I) const;
  void Ecrire_HEAD(NODE I, ARCNUM V);
  NODE Lire_SUCC(ARCNUM K) const;
  void Ecrire_SUCC(ARCNUM K, NODE V);
  ARCNUM Lire_M() const { return M; }
  void Ecrire_M(ARCNUM V);

  // 16-bit degrees: with multiple arcs they wrap past 65 535.
  NODE OutDeg(NODE X) const;
  NODE MaxOutDeg() const;
  void GetInDegrees(TNODEINFO& INDEG) const;
  // The same counted in arcs, never wrapped: every method that decides on a
  // degree uses these.
  ARCNUM OutArcs(NODE X) const;
  ARCNUM MaxOutArcs() const;
  // INARCS[x] := the number of arcs entering x, for x = 1..NX+NY.
  void GetInArcs(THEAD& INARCS) const;
  NODE GraphLoops() const override;
  // Heads of the arcs leaving S in arc order into SUCCNODE[1..LASTN].
  void GetSucc(NODE S, TNODEINFO& SUCCNODE, NODE& LASTN) const;
  // Numbers of the arcs leaving S into SUCCARC[1..LASTB].
  void GetOutArc(NODE S, THEAD& SUCCARC, NODE& LASTB) const;

  // ---- Graph text files
  // Replaces the graph by the file's; the given cost arrays receive the costs
  // by arc number. The file is closed on every exit.
  void ReadGraph(const std::string& FILENAME, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3);
  // Reads the adjacency-list line in WLINE.
  void ReadAdjList(const TPTARCCOST& W, COSTNB NCOSTS, COSTNB NKEPT, NODE& LASTHEAD);
  // Lists the graph into F (a file, or ConsoleText()); BREAK > 0 pauses the
  // console every BREAK lines and at the end.
  void WriteGraph(std::ostream& F, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3, PTINVERSE INV,
                  const std::string& MSG, uint8_t WIDTH, int32_t BREAK) const;
  // The same listing, one entry per line and one per node, into SLOUT.
  void AffGraphs(TStringList& SLOUT, PTARCCOST W1, PTARCCOST W2, PTARCCOST W3, PTINVERSE INV,
                 const std::string& MSG, uint8_t WIDTH) const;

  // ---- Construction and checks
  // Drops loops, refuses multiple arcs, adds each missing reverse arc with
  // its partner's costs, refuses partners of different costs; SIMPLE := true.
  void MakeGraphSimple(PTARCCOST W1, PTARCCOST W2, PTARCCOST W3);
  // No loop, every arc has its reverse, equal costs in every given array.
  bool GraphIsSimple(PTARCCOST W1, PTARCCOST W2, PTARCCOST W3) const;
  // The subgraph induced by the distinct nodes of L[1..SZE], renumbered in
  // ascending order; WSc receives the costs of Wc for the kept arcs.
  std::unique_ptr<T_GRAPHE_LISTE> SubGraph(const TNODEINFO& L, NODE SZE, PTARCCOST W1, PTARCCOST W2,
                                           PTARCCOST W3, PTARCCOST WS1, PTARCCOST WS2,
                                           PTARCCOST WS3) const;
  // Stable insertion sort of A[1..N].
  static void TriInsertion(TNODEINFO& A, NODE N);
  // Replaces the graph with a random one of the family the flags name; the
  // process-wide generator is seeded from the clock (RESET) or with RSEED.
  void RandGraph(NODE NX, NODE NY, bool SIMPLE, bool LOOPLESS, bool LAYERED, PTARCCOST W,
                 int32_t CMIN, int32_t CMAX, double GENPROB, int32_t RSEED, bool RESET);

  // ---- Traversal and connectivity
  // The list form as a new cost matrix: W^[k] per arc (1 when W is nil),
  // NOARC where there is none; of parallel arcs the last stored.
  std::unique_ptr<class T_GRAPHE_MATRICIEL> UnPack(int32_t NOARC, const TARCCOST* W) const;
  // Breadth-first and depth-first search from S: visiting numbers 1, 2, ...
  // and the search tree (S its own father, 0 for nodes not reached).
  void BFS(NODE S, TNODEINFO& BFN, TNODEINFO& FATHER) const;
  void DFS(NODE S, TNODEINFO& DFN, TNODEINFO& FATHER) const;
  // Arcs (FA[i], CH[i]), i = 2..LASTN, of all shortest paths (in arcs) from
  // S; entry 1 is (S, S); an undirected edge is listed once.
  void BFSPath(NODE S, ARCNUM& LASTN, TSUCC& FA, TSUCC& CH, TNODECOST& DIST) const;
  // Every elementary path S .. T of at most LMAX nodes: PATH[i][1..LEN[i]].
  void DFSAllPath(NODE S, NODE T, NODE LMAX, NODE& NPATH, TNODEINFO& LEN, NODEMATRIX& PATH) const;
  // Connected components of an undirected graph, numbered by smallest node.
  void AllCC(NODE& NCC, TNODEINFO& CC) const;
  // Strongly connected components, numbered in the order they are completed.
  void AllSCC(NODE& NSCC, TNODEINFO& SCC) const;
  // Two-colouring (colours 1 and 2) of an undirected graph.
  void Bipartite(bool& BIP, TNODEINFO& COLOR) const;
  // H := the reverse graph; INV^[k] := the arc of this graph that arc k of H
  // reverses (when INV is given).
  void BuildPreds(T_GRAPHE_LISTE& H, TINVERSE* INV) const;
  // One circuit CIRCUIT[1] -> ... -> CIRCUIT[SIZE] -> CIRCUIT[1]; SIZE 0 for none.
  void GetCircuit(TNODEINFO& CIRCUIT, NODE& SIZE) const;
  // Layers of an acyclic graph and a topological order; NLAYER 0 on a circuit.
  void GetLayers(NODE& NLAYER, TNODEINFO& LAYER, TNODEINFO& SORTED) const;

  // ---- Shortest paths
  // Single-source labels V (MAXCOST for nodes not reached) and predecessors P
  // (S its own, 0 for nodes not reached). T = 0: no target to stop at.
  void Bellman(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P, bool& NEGCIRC) const;
  void Bucket(const TARCCOST& W, NODE S, NODE T, TNODECOST& V, TNODEINFO& P) const;
  void Dijkstra(const TARCCOST& W, NODE S, NODE T, TNODECOST& V, TNODEINFO& P) const;
  // Labels above VMAX are not recorded.
  void DijHeap(const TARCCOST& W, NODE S, NODE T, TNODECOST& V, TNODEINFO& P, int32_t VMAX) const;
  // DijHeap without a target and with the ceiling 20.
  void DijHeapFrom(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P) const;
  void Esopo(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P) const;
  void Fifo(const TARCCOST& W, NODE S, TNODECOST& V, TNODEINFO& P) const;
  // All pairs: V[i][j], and P[i][j] the predecessor of j on the best path from i.
  void Floyd(const TARCCOST& W, COSTMATRIX& V, NODEMATRIX& P, bool& NEGCIRC) const;
  // Longest paths from ALPHA in an acyclic graph (critical path to OMEGA).
  void Schedule(const TARCCOST& W, NODE ALPHA, NODE OMEGA, TNODECOST& V, TNODEINFO& P) const;

  // ---- K shortest paths
  // Up to KMAX + 1 loopless paths S .. T of cost at most VMAX, cheapest first,
  // into rows 1.. of PM (PMLAST nodes, PMV cost); returns the rows filled. W
  // is switched off arc by arc during the call and restored before it returns.
  NODE Yen(TARCCOST& W, NODE S, NODE T, NODE KMAX, int32_t VMAX, NODEMATRIX& PM, TNODEINFO& PMLAST,
           TNODECOST& PMV) const;
  // Every path of the least cost (at most 20 of them); KMAX := the rows filled.
  void YenEq(TARCCOST& W, NODE S, NODE T, int32_t VMAX, NODEMATRIX& PM, TNODEINFO& PMLAST,
             TNODECOST& PMV, NODE& KMAX) const;
  // The same with unit costs when PW is nil.
  NODE YenP(TARCCOST* PW, NODE S, NODE T, NODE KMAX, int32_t VMAX, NODEMATRIX& PM, TNODEINFO& PMLAST,
            TNODECOST& PMV) const;
  void YenEqP(TARCCOST* PW, NODE S, NODE T, int32_t VMAX, NODEMATRIX& PM, TNODEINFO& PMLAST,
              TNODECOST& PMV, NODE& KMAX) const;
  // Every shortest path from S to a node that ends the shortest-path DAG
  // (positive costs PW^, unit costs when nil): PATH[i][1..LEN[i]], i = 1..NPATH.
  void DijHeapK(const TARCCOST* PW, NODE S, TNODECOST& V, TNODEINFO& P, TNODEINFO& LEN,
                NODEMATRIX& PATH, NODE& NPATH) const;

  // ---- Network flows
  // Maximum flow from S to T under the capacities C; PHI receives the flow of
  // every arc and F its value.
  void Fulkerson(const TARCCOST& C, NODE S, NODE T, int32_t& F, TARCCOST& PHI) const;
  void Scaling(const TARCCOST& C, NODE S, NODE T, int32_t& F, TARCCOST& PHI) const;
  void Ahuja(const TARCCOST& C, NODE S, NODE T, int32_t& F, TARCCOST& PHI) const;
  // Cheapest flow of value REQF (or the largest below it) under the unit
  // costs W: F its value, K its cost.
  void Busacker(const TARCCOST& C, const TARCCOST& W, NODE S, NODE T, int32_t REQF, int32_t& F,
                int32_t& K, TARCCOST& PHI) const;
  // Raises at the first arc or node where PHI is not a flow of value F.
  void CheckFlow(const TARCCOST& C, NODE S, NODE T, int32_t F, const TARCCOST& PHI) const;
  // Pushes AUGVAL[T] along the labelled path T, FATHER[T], ... S.
  void Augment(NODE S, NODE T, TARCCOST& PHI, const TNODECOST& AUGVAL, const THEAD& ARCTO,
               const TNODEINFO& FATHER) const;
  // Diagnostic of the distance labels of Ahuja's method: one line, then a pause.
  void ShowDist(const TNODECOST& DIST) const;
  // The label-correcting search of Busacker's method that was never written.
  [[noreturn]] static void Esopo();

  // ---- Matchings and trees
  // Largest matching of a bipartite store: MATE[x] is x's partner, 0 if none.
  void BipMatch(NODE& CARD, TNODEINFO& MATE) const;
  // Cheapest spanning forest of an undirected store, edges NODE1[i]-NODE2[i].
  void Kruskal(const TARCCOST& W, int32_t& WEIGHT, NODE& NEDGE, TNODEINFO& NODE1,
               TNODEINFO& NODE2) const;
  // Cheapest spanning tree of node 1's component.
  void Prim(const TARCCOST& W, int32_t& WEIGHT, NODE& NEDGE, TNODEINFO& NODE1,
            TNODEINFO& NODE2) const;
  // Cheapest arborescence rooted at S: PRED[y] is the tail of y's arc.
  void Edmonds(const TARCCOST& W, NODE S, int32_t& WEIGHT, TNODEINFO& PRED) const;

  // ---- Euler walks and the postman tour
  // Euler chain of an undirected store into WALK[1..LAST]; FOUND when it uses
  // every edge.
  void EulerChain(bool& FOUND, TSUCC& WALK, ARCNUM& LAST) const;
  // Euler path or circuit of a directed store.
  void EulerPath(bool& FOUND, TSUCC& WALK, ARCNUM& LAST) const;
  // Cheapest closed walk through every arc of a strongly connected directed
  // store under the costs W; K its cost.
  void Postman(const TARCCOST& W, TSUCC& WALK, ARCNUM& LAST, int32_t& K) const;

  // ---- Assignment network and tours
  // This store becomes the flow network of the bipartite matrix MAT: left
  // and right nodes, source S and sink T; C and W receive capacities and costs.
  void MakeNetwork(const T_GRAPHE_MATRICIEL& MAT, TARCCOST& C, TARCCOST& W, NODE& S, NODE& T);

  // ---- Colouring

  // Colourings: COLOR[x] in 1..NC is the colour of node x (0: none); an order
  // V lists every node 1..N once in V[1..N]. Meant for undirected graphs (each
  // edge two opposite arcs); on a directed graph only arc heads count.

  // Greedy colouring along V: each node takes the smallest colour that none of
  // its already coloured neighbours has.
  void SeqColor(const TNODEINFO& V, TNODEINFO& COLOR, NODE& NC) const;
  // SeqColor along 1..N, along LFOrder and along SLOrder.
  void FFS(TNODEINFO& COLOR, NODE& NC) const;
  void LFS(TNODEINFO& COLOR, NODE& NC) const;
  void SLS(TNODEINFO& COLOR, NODE& NC) const;
  // Saturation-degree heuristic; ties go to the larger degree, then the lower node.
  void DSatur(TNODEINFO& COLOR, NODE& NC) const;
  // Nodes by non-increasing out-degree, in the order the heap sort leaves them.
  void LFOrder(TNODEINFO& V) const;
  // Smallest-last order; DI[x] is the number of free neighbours x had when taken.
  void SLOrder(TNODEINFO& V, TNODEINFO& DI) const;
  // Raises at the first invalid colour or conflict in node order, then when a
  // colour 1..NC is unused.
  void Check(TNODEINFO COLOR, NODE NC) const;

  // Minimum colouring by backtracking over LFOrder; the search ends after
  // MAXDOWN tree nodes once a complete colouring exists. NDOWN is the number
  // of tree nodes visited plus one.
  void Backtrack(int32_t MAXDOWN, TNODEINFO& COLOR, NODE& NC, int32_t& NDOWN) const;
  // Upper bounds on the colour count: largest degree + 1; the largest
  // min(p, degree + 1) along LFOrder; 1 + the largest degree at removal of SLOrder.
  NODE BS1() const;
  NODE BS2() const;
  NODE BS3() const;

  // Descent over exchanges of two positions of the order fed to SeqColor.
  void Local(TNODEINFO& COLOR, NODE& NC) const;
  // Simulated annealing over the same exchanges, NPASS passes from T0, T0/2, ...
  // each cooled by COEF until T < EPS. Draws from the process-wide generator,
  // seeded with RSEED, or from the clock when RESET. SLOUT receives the trace.
  void SimAnS(TStringList& SLOUT, double T0, double COEF, double EPS, int32_t NPASS, int32_t RSEED,
              bool RESET, TNODEINFO& COLOR, NODE& NC, int32_t& NITER) const;
  // Tabu search for a K-colouring from DSatur's count - 1 downward; NT is the
  // length of the tabu list (0..101), NITMAX the moves per search. NITER: the
  // moves of the last search run (unchanged when none ran).
  void TabuCol(int32_t NT, int32_t NITMAX, TNODEINFO& COLOR, NODE& NC, int32_t& NITER) const;

 protected:
  // First and one-past-last arc of node X, clipped to the arc array so that a
  // damaged HEAD never leads outside it.
  ARCNUM ArcBegin(NODE X) const;
  ARCNUM ArcEnd(NODE X) const;
  // The arc range of S for a listing into a node array; refuses (naming
  // `caller`) a node outside the store or more arcs than the array holds.
  void ListableArcs(NODE S, const char* caller, ARCNUM& begin, ARCNUM& end) const;
  // Ends a graph built list by list: the nodes after LAST get empty lists and
  // the sentinel is set. Builders call it on every way out, errors included.
  void EndListsAfter(NODE LAST);
  // Keeps the NX + NY nodes and no arc: what a failed build leaves when the
  // arcs it made so far would be misread (costs never drawn, or a store
  // marked undirected whose arcs do not pair up).
  void DropArcs();

  // Both arrays live at full capacity for the object's whole life: no query
  // or builder allocates per node or arc.
  std::unique_ptr<THEAD> HEAD_;
  std::unique_ptr<TSUCC> SUCC_;
  THEAD& HEAD;
  TSUCC& SUCC;
  ARCNUM M = 0;
};

class T_GRAPHE_MATRICIEL : public T_GRAPHE {
 public:
  T_GRAPHE_MATRICIEL();
  ~T_GRAPHE_MATRICIEL() override;

  // 0 for a bipartite matrix; else the number of i in 1..NX with A[i][i] != NOARC.
  NODE GraphLoops() const override;

  // ---- Cost-matrix operations
  using PTR_T_GRAPHE_LISTE = std::unique_ptr<T_GRAPHE_LISTE>;
  int32_t Lire_A(NODE I, NODE J) const;
  void Ecrire_A(NODE I, NODE J, int32_t X);
  int32_t Lire_NoArc() const { return NOARC; }
  void Ecrire_NoArc(int32_t X) { NOARC = X; }
  // Columns: NY for a bipartite matrix, else NX.
  NODE LastCol() const { return NY > 0 ? NY : NX; }
  ARCNUM MatrixArcs() const;
  bool MatrixIsSimple() const;
  void MakeMatrixSimple();
  void RandMatrix(NODE NX, NODE NY, bool SIMPLE, bool LOOPLESS, bool LAYERED, int32_t CMIN,
                  int32_t CMAX, int32_t NOARC, double GENPROB, int32_t RSEED, bool RESET);
  // The forward-star form; W (may be nullptr) receives the costs by arc.
  PTR_T_GRAPHE_LISTE Pack(PTARCCOST W) const;
  // Rows i in 1..NX with A[i][N] != 0.
  int32_t FindDegreeOfOne(int32_t N) const;
  // M1 x A over the NX x NX block (M1[r][c] stands for cell (r+1, c+1)).
  AIARRAY MultiplyWithMat1(const AIARRAY& M1) const;
  // 1 when C equals the NX x NX block of A, else 0.
  int32_t CompareWithMat(const AIARRAY& C) const;

  // ---- Matrix files and listings
  // Replaces the graph by the file's; the file is closed on every exit.
  void ReadMatrix(const std::string& FILENAME);
  // Lists the matrix into F (a file, or ConsoleText()); BREAK > 0 pauses.
  void WriteMatrix(std::ostream& F, const std::string& MSG, uint8_t WIDTH, int32_t BREAK) const;
  // The listing for display, one item per line, into SLOUT.
  void AffMatrixs(TStringList& SLOUT, const std::string& MSG, uint8_t WIDTH) const;

  // ---- Assignment and tours
  static constexpr int NTMAX = 51;  // longest tabu list
  // The two edges a 2-opt move adds, in canonical order in slots 1..4.
  using TABUMOVE = std::array<NODE, 5>;
  using TABULIST = std::array<TABUMOVE, NTMAX + 1>;
  // Cheapest pairing of left with right nodes: CARD pairs costing K.
  void Assignment(NODE& CARD, int32_t& K, TNODEINFO& MATE) const;
  // Travelling-salesman tours CYCLE[1..NX+1] from and back to node 1, cost C.
  void NearestNeib(TNODEINFO& CYCLE, int32_t& C) const;
  void NearestIns(TNODEINFO& CYCLE, int32_t& C) const;
  void FarthestIns(TNODEINFO& CYCLE, int32_t& C) const;
  void BestIns(TNODEINFO& CYCLE, int32_t& C) const;
  void TwoOpt(TNODEINFO& CYCLE, int32_t& C) const;
  // Annealing over random 2-opt moves; NITER counts the moves tried.
  void SimAn(double T0, double COEF, double EPS, int32_t NPASS, int32_t RSEED, bool RESET,
             TNODEINFO& CYCLE, int32_t& C, int32_t& NITER) const;
  // Tabu search over 2-opt moves with a list of NT moves; NITER counts moves made.
  void Tabu(int32_t NT, int32_t NITMAX, int32_t NITWI, TNODEINFO& CYCLE, int32_t& C,
            int32_t& NITER) const;


 protected:
  std::unique_ptr<COSTMATRIX> A_;
  COSTMATRIX& A;  // A[x][y]: cost of arc x -> y, NOARC when there is none
  int32_t NOARC = 0;
};

}  // namespace suite
