#include "mcs.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>

#include "numtext.h"

namespace suite {

namespace {

constexpr size_t WordOf(size_t v) { return v >> 6; }
constexpr uint64_t BitOf(size_t v) { return uint64_t{1} << (v & 63); }
// Bits of v's word above v.
constexpr uint64_t BitsAbove(size_t v) { return ~((BitOf(v) << 1) - 1); }

// Atoms farther apart than this count as unconnected in the distance test.
constexpr int kDistanceCeiling = 20;
constexpr int16_t kFar = static_cast<int16_t>(MAXCOST);
constexpr int16_t kNoBond = -1;
// Bond codes from this one up are reaction changes.
constexpr TB kFirstDynamicCode = 14;

// Counts `units` more work against `budget`; false, counting nothing, when
// they would take `used` past it.
bool Charge(uint64_t budget, uint64_t& used, uint64_t units) {
  if (used > budget || units > budget - used) return false;
  used += units;
  return true;
}

// Inside SearchClique a unit of the budget stands for about the same time in
// either search, so that the budget bounds time alike on every input: for the
// search in vertex order, this many word operations of its colourings and
// candidate sets (at least one unit a node; on its own it counts its nodes);
// for the two-step search, this much of the work it counts, which is measured
// to take about the same time.
constexpr uint64_t kWordsPerUnit = 512;
constexpr uint64_t kTwoStepWorkPerUnit = 32 * kWordsPerUnit;

// The budget of one search charged for its work: one unit per work_per_unit
// operations, the rest carried to the next charge.
struct Meter {
  uint64_t budget;
  uint64_t& used;
  uint64_t work_per_unit = 1;
  uint64_t carry = 0;
  // False, charging nothing, when the units would take `used` past the budget.
  bool Charge(uint64_t work) {
    const uint64_t total = carry + work;
    if (!suite::Charge(budget, used, total / work_per_unit)) return false;
    carry = total % work_per_unit;
    return true;
  }
};

[[noreturn]] void BudgetExhausted(uint64_t budget) {
  T_GRAPHE::Error("MCS: recherche interrompue apres " + IntToStr(static_cast<long long>(budget)) +
                  " noeuds");
}

// The atom-pair tables of one molecule that the compatibility test reads,
// row-major over atom numbers 0..n.
struct PairTables {
  int n = 0;
  std::vector<int16_t> code;  // bond code of the first arc a -> b, kNoBond when none
  std::vector<int16_t> dist;  // bonds on a shortest path, kFar beyond the ceiling
  int16_t Code(int a, int b) const { return code[static_cast<size_t>(a) * (n + 1) + b]; }
  int16_t Dist(int a, int b) const { return dist[static_cast<size_t>(a) * (n + 1) + b]; }
};

// With unit bond costs, a breadth-first search from each atom gives the same
// distances as a cheapest-path search with the ceiling.
PairTables MakePairTables(const TMoleculeBase& mol, bool with_distances) {
  PairTables t;
  t.n = mol.ReadPNX();
  const size_t row = static_cast<size_t>(t.n) + 1;
  t.code.assign(row * row, kNoBond);
  for (int a = 1; a <= t.n; ++a)
    for (int b = 1; b <= t.n; ++b) {
      const PRBond bond = mol.FindBond(static_cast<NODE>(a), static_cast<NODE>(b));
      if (bond != nullptr) t.code[a * row + b] = bond->B;
    }
  if (!with_distances) return t;
  t.dist.assign(row * row, kFar);
  std::vector<NODE> queue(row);
  for (int s = 1; s <= t.n; ++s) {
    int16_t* d = &t.dist[s * row];
    d[s] = 0;
    size_t head = 0, tail = 0;
    queue[tail++] = static_cast<NODE>(s);
    while (head < tail) {
      const NODE x = queue[head++];
      if (d[x] == kDistanceCeiling) continue;
      for (ARCNUM k = mol.Lire_HEAD(x); k < mol.Lire_HEAD(static_cast<NODE>(x + 1)); ++k) {
        const NODE y = mol.Lire_SUCC(k);
        if (y < 1 || y > t.n || d[y] != kFar) continue;
        d[y] = static_cast<int16_t>(d[x] + 1);
        queue[tail++] = y;
      }
    }
  }
  return t;
}

bool HasEdge(const AAoB& graph, NODE size_graph) {
  const uint64_t first_word_mask = ~uint64_t{1};  // column 0 is unused
  const size_t last_word = WordOf(size_graph);
  const uint64_t last_word_mask = ~BitsAbove(size_graph);
  for (NODE p = 1; p <= size_graph; ++p) {
    const uint64_t* row = graph[p].Words();
    for (size_t w = 0; w <= last_word; ++w) {
      uint64_t bits = row[w];
      if (w == 0) bits &= first_word_mask;
      if (w == last_word) bits &= last_word_mask;
      if (bits != 0) return true;
    }
  }
  return false;
}

// The branch-and-bound search over bit sets of candidates. Branches follow
// the candidates in increasing vertex order, as lists would; the bounds are
// colour counts, which bound the size of any clique among the candidates, and
// a branch is cut only when none of its cliques could replace the best (too
// small, or without a way to a dynamic edge), so the accepted cliques are
// those of the plain size bound.
class CliqueSearch {
 public:
  // The candidates of the branch whose clique has `size` members.
  struct Level {
    std::vector<uint64_t> words;  // over the whole vertex range
    size_t lo = 0, hi = 0;        // words [lo, hi) may hold candidates
    NODE count = 0;
    std::vector<NODE> order;  // the candidates in increasing order
    std::vector<NODE> bound;  // for order[k]: colours used by order[k..]
    size_t next = 0;          // the next of `order` to branch on
    bool dyn = false;         // the clique holds a dynamic edge
  };

  // A search that stops once its best size reaches stop_at (0: never); the
  // best size may start above 1 when no smaller clique is wanted. With
  // work_per_unit 0 a branch counts one unit; otherwise one unit per
  // work_per_unit word operations of its colouring and candidate sets, and
  // at least one.
  CliqueSearch(const AAoB& graph, const AAoB& dyn, TVertexList& max_clique, NODE& max_size,
               uint64_t budget, uint64_t& nodes, NODE stop_at = 0, uint64_t work_per_unit = 0)
      : graph_(graph),
        dyn_(dyn),
        max_clique_(max_clique),
        max_size_(max_size),
        budget_(budget),
        nodes_(nodes),
        stop_at_(stop_at),
        work_per_unit_(work_per_unit),
        words_(graph.Size() == 0 ? 0 : graph[0].WordCount()),
        clique(graph.Size() + 1, 0),
        u_(words_),
        q_(words_),
        colour_(graph.Size(), 0),
        dyn_ends_(words_, 0) {
    for (size_t p = 1; p < dyn.Size() && p < graph.Size(); ++p)
      if (CountOn(dyn[p]) > 0) dyn_ends_[WordOf(p)] |= BitOf(p);
  }

  Level& LevelOf(NODE size) {
    while (levels_.size() <= size) {
      levels_.push_back(std::make_unique<Level>());
      levels_.back()->words.assign(words_, 0);
    }
    return *levels_[size];
  }

  // Visits the branch whose clique is clique[1..size] and whose candidates are
  // in LevelOf(size); false once the budget has run out (Exhausted) or the
  // stop size is reached.
  bool Branch(NODE size, bool dyn_def) {
    Start(size, dyn_def);
    return Resume() && !stopped_;
  }

  // Starts the branch as Branch does, without running it.
  void Start(NODE size, bool dyn_def) {
    base_ = top_ = size;
    LevelOf(size).dyn = dyn_def;
    entering_ = true;
    stopped_ = false;
  }

  // Runs the started branch on: true when it is done (or the stop size is
  // reached), false when the budget ran out, where a larger budget resumes it
  // as if it had never stopped. Depth-first as the recursion it stands for,
  // each level keeping its place in its candidate list.
  bool Resume() {
    while (true) {
      Level& level = LevelOf(top_);
      if (entering_) {
        uint64_t units = 1;
        if (work_per_unit_ != 0)
          units = std::max<uint64_t>(
              1, (work_per_unit_ + uint64_t{level.count} * (level.hi - level.lo)) / work_per_unit_);
        if (!Charge(budget_, nodes_, units)) {
          exhausted_ = true;
          return false;
        }
        exhausted_ = false;
        entering_ = false;
        if (level.count == 0) {
          if (top_ > max_size_ && level.dyn) {
            max_size_ = top_;
            std::copy(clique.begin() + 1, clique.begin() + top_ + 1, max_clique_.begin() + 1);
            if (max_size_ == stop_at_) {
              stopped_ = true;
              return true;
            }
          }
          if (top_ == base_) return true;
          --top_;
          continue;
        }
        Colour(level);
        level.next = 0;
      }
      const NODE size = top_;
      const NODE child = static_cast<NODE>(size + 1);
      bool descend = false;
      while (level.next < level.order.size()) {
        const size_t k = level.next++;
        // Every later candidate's branch is bounded by this count too.
        if (size + level.bound[k] <= max_size_) {
          level.next = level.order.size();
          break;
        }
        const NODE i = level.order[k];
        Level& next = LevelOf(child);
        clique[child] = i;
        const uint64_t* row = graph_[i].Words();
        const size_t w0 = WordOf(i);
        next.lo = w0;
        next.hi = level.hi;
        next.words[w0] = level.words[w0] & row[w0] & BitsAbove(i);
        int count = std::popcount(next.words[w0]);
        for (size_t w = w0 + 1; w < level.hi; ++w) {
          next.words[w] = level.words[w] & row[w];
          count += std::popcount(next.words[w]);
        }
        next.count = static_cast<NODE>(count);
        if (child + count <= max_size_) continue;
        bool dyn = level.dyn;
        for (NODE m = 1; m <= size && !dyn; ++m) dyn = dyn_[i][clique[m]];
        // Without a dynamic edge yet, some new candidate must bring one, or no
        // clique of the branch can be accepted.
        if (!dyn && !Meets(next, dyn_ends_)) continue;
        next.dyn = dyn;
        descend = true;
        break;
      }
      if (descend) {
        top_ = child;
        entering_ = true;
        continue;
      }
      if (top_ == base_) return true;
      --top_;
    }
  }

  void SetBudget(uint64_t budget) { budget_ = budget; }
  bool Exhausted() const { return exhausted_; }

 private:
  static bool Meets(const Level& level, const std::vector<uint64_t>& set) {
    for (size_t w = level.lo; w < level.hi; ++w)
      if ((level.words[w] & set[w]) != 0) return true;
    return false;
  }

  // Greedy colouring of the candidates from the highest vertex down, one
  // colour class at a time (the same classes as first-fit in that order). A
  // vertex's colour then depends only on the vertices above it, so the
  // colours used by order[k..] bound the cliques among them.
  void Colour(Level& level) {
    const size_t lo = level.lo, hi = level.hi;
    std::copy(level.words.begin() + lo, level.words.begin() + hi, u_.begin() + lo);
    NODE colours = 0;
    int left = level.count;
    while (left > 0) {
      ++colours;
      std::copy(u_.begin() + lo, u_.begin() + hi, q_.begin() + lo);
      size_t top = hi;
      while (true) {
        while (top > lo && q_[top - 1] == 0) --top;
        if (top == lo) break;
        const size_t w = top - 1;
        const int b = 63 - std::countl_zero(q_[w]);
        const NODE v = static_cast<NODE>(w * 64 + b);
        colour_[v] = colours;
        u_[w] &= ~BitOf(v);
        q_[w] &= ~BitOf(v);
        --left;
        const uint64_t* row = graph_[v].Words();
        for (size_t x = lo; x <= w; ++x) q_[x] &= ~row[x];
      }
    }
    level.order.resize(level.count);
    level.bound.resize(level.count);
    size_t k = 0;
    for (size_t w = lo; w < hi; ++w)
      for (uint64_t bits = level.words[w]; bits != 0; bits &= bits - 1)
        level.order[k++] = static_cast<NODE>(w * 64 + std::countr_zero(bits));
    NODE most = 0;
    for (k = level.count; k-- > 0;) {
      most = std::max(most, colour_[level.order[k]]);
      level.bound[k] = most;
    }
  }

  const AAoB& graph_;
  const AAoB& dyn_;
  TVertexList& max_clique_;
  NODE& max_size_;
  uint64_t budget_;
  uint64_t& nodes_;
  const NODE stop_at_;
  const uint64_t work_per_unit_;
  bool exhausted_ = false, stopped_ = false, entering_ = false;
  NODE base_ = 0, top_ = 0;  // the started branch's depth, the depth now visited
  const size_t words_;

 public:
  TVertexList clique;  // the current clique, positions 1..

 private:
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<uint64_t> u_, q_;  // colouring: uncoloured candidates, current class's choice
  std::vector<NODE> colour_;
  std::vector<uint64_t> dyn_ends_;  // vertices with a dynamic edge
};

void CheckGraphs(const AAoB& Graph, const AAoB& DynGraph, size_t vertices, const char* caller) {
  if (Graph.Size() < vertices + 1 || DynGraph.Size() != Graph.Size())
    T_GRAPHE::Error(std::string(caller) + ": graphes de tailles incompatibles");
}

// Right-aligned in `width` characters; a longer text is written whole.
std::string Field(long long value, size_t width) {
  std::string text = IntToStr(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

struct SdfBondColumns {
  int type, centre;
};

SdfBondColumns BondColumns(TB code) {
  // Codes 14..33 in order.
  static constexpr SdfBondColumns kDynamic[] = {
      {81, 4}, {82, 4}, {83, 4}, {84, 4}, {18, 4}, {28, 4}, {38, 4}, {48, 4}, {12, 8}, {13, 8},
      {14, 8}, {21, 8}, {23, 8}, {24, 8}, {31, 8}, {32, 8}, {34, 8}, {41, 8}, {42, 8}, {43, 8},
  };
  if (code >= 14 && code <= 33) return kDynamic[code - 14];
  return {code, 0};
}

}  // namespace

void TBits::Set(size_t i, bool on) {
  if (i >= size_)
    T_GRAPHE::Error("TBits: position " + IntToStr(static_cast<long long>(i)) + " hors de 0.." +
                    IntToStr(static_cast<long long>(size_) - 1));
  if (on)
    words_[i >> 6] |= BitOf(i);
  else
    words_[i >> 6] &= ~BitOf(i);
}

int32_t CountOn(const TBits& BV) {
  int32_t count = 0;
  for (size_t w = 0; w < BV.WordCount(); ++w) count += std::popcount(BV.Words()[w]);
  return count;
}

int32_t CalcCompatibilityGraphSize(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2) {
  int32_t n = 0;
  for (int a = 1; a <= Mol1.ReadPNX(); ++a) {
    const TS symbol = Mol1.GetS(static_cast<NODE>(a));
    for (int b = 1; b <= Mol2.ReadPNX(); ++b)
      if (Mol2.GetS(static_cast<NODE>(b)) == symbol) ++n;
  }
  return n;
}

void MakeCompatibilityGraph(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2, bool bUseDist,
                            AAoB& DynCompatGraph, AAoB& CompatGraph, TVertexList& Index1,
                            TVertexList& Index2) {
  const int32_t n = CalcCompatibilityGraphSize(Mol1, Mol2);
  if (n > kMaxCompatibilityVertices) T_GRAPHE::Error("MCS: graphe de compatibilite trop grand");
  Index1.assign(static_cast<size_t>(n) + 1, 0);
  Index2.assign(static_cast<size_t>(n) + 1, 0);
  NODE v = 0;
  for (int a = 1; a <= Mol1.ReadPNX(); ++a) {
    const TS symbol = Mol1.GetS(static_cast<NODE>(a));
    for (int b = 1; b <= Mol2.ReadPNX(); ++b)
      if (Mol2.GetS(static_cast<NODE>(b)) == symbol) {
        ++v;
        Index1[v] = static_cast<NODE>(a);
        Index2[v] = static_cast<NODE>(b);
      }
  }
  CompatGraph = AAoB(static_cast<size_t>(n) + 1);
  DynCompatGraph = AAoB(static_cast<size_t>(n) + 1);
  const PairTables t1 = MakePairTables(Mol1, bUseDist);
  const PairTables t2 = MakePairTables(Mol2, bUseDist);
  for (int p = 1; p < n; ++p) {
    const int a1 = Index1[p], b1 = Index2[p];
    for (int q = p + 1; q <= n; ++q) {
      const int a2 = Index1[q], b2 = Index2[q];
      // Vertices of one atom stay unjoined: the clique search bounds cliques
      // by the atoms a set of vertices holds.
      if (a1 == a2 || b1 == b2) continue;
      if (bUseDist && t1.Dist(a1, a2) != t2.Dist(b1, b2)) continue;
      // Equal codes, or no bond on either side.
      const int16_t code = t1.Code(a1, a2);
      if (code != t2.Code(b1, b2)) continue;
      CompatGraph.Set(p, q, true);
      CompatGraph.Set(q, p, true);
      if (code >= kFirstDynamicCode) {
        DynCompatGraph.Set(p, q, true);
        DynCompatGraph.Set(q, p, true);
      }
    }
  }
}

namespace {

// The search in vertex order over vertices 1..SizeGraph from best size 1,
// into its own best clique and size, which a caller may run in turns: each
// Resume goes on where the last one ran out of its budget.
class OrderedSearch {
 public:
  // work_per_unit as for CliqueSearch; with it, the colouring of the growing
  // candidate lists is counted too.
  OrderedSearch(const AAoB& graph, const AAoB& dyn, NODE size_graph, TVertexList& max_clique,
                NODE& max_size, uint64_t& nodes, uint64_t work_per_unit = 0)
      : graph_(graph),
        size_graph_(size_graph),
        max_size_(max_size),
        work_per_unit_(work_per_unit),
        colouring_{0, nodes, work_per_unit},
        search_(graph, dyn, max_clique, max_size, 0, nodes, 0, work_per_unit),
        colour_(graph.Size(), 0),
        seen_(graph.Size() + 1, 0) {}

  // True once the search is done; false when its units reached `budget` (a
  // total over all turns).
  bool Resume(uint64_t budget) {
    search_.SetBudget(budget);
    colouring_.budget = budget;
    if (in_branch_) {
      if (!search_.Resume()) return false;
      in_branch_ = false;
    }
    CliqueSearch::Level& root = search_.LevelOf(1);
    const size_t end = WordOf(size_graph_) + 1;
    for (; I_ <= size_graph_; ++I_, fresh_ = true) {
      const uint64_t* row = graph_[I_].Words();
      const size_t lo = WordOf(I_);
      if (fresh_) {
        std::fill(root.words.begin() + lo, root.words.begin() + end, 0);
        root.lo = lo;
        root.count = 0;
        search_.clique[1] = I_;
        listed_ = colours_ = 0;
        w_ = lo;
        bits_ = row[lo] & BitsAbove(I_);
        fresh_ = false;
      }
      for (; w_ < end; ++w_, bits_ = w_ < end ? row[w_] : 0)
        while (bits_ != 0) {
          const NODE J = static_cast<NODE>(w_ * 64 + std::countr_zero(bits_));
          if (J > size_graph_) {
            bits_ = 0;
            break;
          }
          // A first-fit colouring of the growing candidate list bounds each
          // prefix's cliques; a prefix whose bound cannot beat the best is
          // not searched.
          if (work_per_unit_ != 0 && !colouring_.Charge((w_ - lo + 1) + listed_)) return false;
          bits_ &= bits_ - 1;
          // Smallest colour that no earlier candidate joined to J has.
          ++stamp_;
          const uint64_t* row_j = graph_[J].Words();
          for (size_t x = lo; x <= w_; ++x)
            for (uint64_t both = root.words[x] & row_j[x]; both != 0; both &= both - 1)
              seen_[colour_[x * 64 + std::countr_zero(both)]] = stamp_;
          NODE c = 1;
          while (seen_[c] == stamp_) ++c;
          colour_[J] = c;
          colours_ = std::max(colours_, c);
          root.words[w_] |= BitOf(J);
          root.count = ++listed_;
          root.hi = w_ + 1;
          if (1 + listed_ > max_size_ && 1 + colours_ > max_size_) {
            search_.Start(1, false);
            if (!search_.Resume()) {
              in_branch_ = true;
              return false;
            }
          }
        }
    }
    return true;
  }

 private:
  const AAoB& graph_;
  const NODE size_graph_;
  NODE& max_size_;
  const uint64_t work_per_unit_;
  Meter colouring_;  // charges the colouring, when work_per_unit_ is set
  CliqueSearch search_;
  std::vector<NODE> colour_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
  // Where the search stands: vertex I_, the candidates after it still to be
  // listed (bits_ of word w_ and the words after), and whether a branch on the
  // list so far was left unfinished.
  NODE I_ = 1;
  bool fresh_ = true, in_branch_ = false;
  size_t w_ = 0;
  uint64_t bits_ = 0;
  NODE listed_ = 0, colours_ = 0;
};

// How many of `groups` masks of `words` words each, one after the other,
// share a vertex with `set`.
size_t GroupsMet(const uint64_t* masks, size_t groups, size_t words, const uint64_t* set) {
  size_t met = 0;
  for (size_t g = 0; g < groups; ++g) {
    const uint64_t* mask = masks + g * words;
    for (size_t w = 0; w < words; ++w)
      if ((mask[w] & set[w]) != 0) {
        ++met;
        break;
      }
  }
  return met;
}

// The vertices of a compatibility graph grouped by their atom on each side.
// Two vertices of one atom are never joined (MakeCompatibilityGraph pairs
// distinct atoms only), so a clique holds at most one vertex of each group and
// the groups a set meets bound its cliques, on each side.
struct AtomGroups {
  NODE count = 0;                  // the highest atom number
  std::vector<NODE> first, second;  // per vertex: its atom on each side
  size_t words = 0;
  std::vector<uint64_t> masks1, masks2;  // per atom: its vertices, words over the graph

  // The groups of Index1/Index2[1..size_graph], or none when they do not bound
  // cliques of `graph` (a group holding joined vertices, or lists too short).
  static std::unique_ptr<AtomGroups> Make(const AAoB& graph, NODE size_graph,
                                          const TVertexList& index1, const TVertexList& index2) {
    if (index1.size() <= size_graph || index2.size() <= size_graph || size_graph == 0)
      return nullptr;
    auto groups = std::make_unique<AtomGroups>();
    groups->words = graph[0].WordCount();
    groups->first.assign(index1.begin(), index1.begin() + size_graph + 1);
    groups->second.assign(index2.begin(), index2.begin() + size_graph + 1);
    groups->first[0] = groups->second[0] = 0;
    for (NODE v = 1; v <= size_graph; ++v)
      groups->count = std::max({groups->count, groups->first[v], groups->second[v]});
    const size_t rows = static_cast<size_t>(groups->count) + 1;
    groups->masks1.assign(rows * groups->words, 0);
    groups->masks2.assign(rows * groups->words, 0);
    for (NODE v = 1; v <= size_graph; ++v) {
      groups->masks1[groups->first[v] * groups->words + WordOf(v)] |= BitOf(v);
      groups->masks2[groups->second[v] * groups->words + WordOf(v)] |= BitOf(v);
    }
    for (NODE v = 1; v <= size_graph; ++v) {
      const uint64_t* row = graph[v].Words();
      const uint64_t* m1 = &groups->masks1[groups->first[v] * groups->words];
      const uint64_t* m2 = &groups->masks2[groups->second[v] * groups->words];
      for (size_t w = 0; w < groups->words; ++w)
        if ((row[w] & (m1[w] | m2[w])) != 0) return nullptr;
    }
    return groups;
  }

  // The fewer of the two sides' groups that `set` meets.
  size_t Bound(const std::vector<uint64_t>& set) const {
    return std::min(GroupsMet(&masks1[words], count, words, set.data()),
                    GroupsMet(&masks2[words], count, words, set.data()));
  }
};

// Largest cliques inside a set of vertices of a graph, by branch and bound
// with colour bounds over a copy of the set's induced subgraph: its vertices
// renumbered in smallest-last order (the last one removed first), so that the
// greedy colouring, which takes them in that order, gives tight bounds.
class LocalCliqueSearch {
 public:
  // `groups`, when not null, parts the graph's vertices into sets of mutually
  // unjoined vertices on each side (AtomGroups), so that a clique holds at
  // most one vertex of each set.
  LocalCliqueSearch(const AAoB& graph, const AtomGroups* groups, Meter& meter)
      : graph_(graph), groups_(groups), meter_(meter) {}

  // Looks for a clique larger than `floor` among the vertices of `set` (words
  // over the graph's positions), and no further once one of `goal` members is
  // found; the largest one found goes to `found` (graph vertices, increasing),
  // which stays empty when there is none. False when the budget ran out;
  // `found` then holds the best clique met so far. The budget is charged for
  // the work, not the calls: 4 m * m for the subgraph of m vertices, and for
  // each branch its candidates times the words of the set and of its groups.
  bool Search(const std::vector<uint64_t>& set, NODE floor, NODE goal, std::vector<NODE>& found) {
    found.clear();
    size_t members = 0;
    for (uint64_t w : set) members += std::popcount(w);
    if (members <= floor) return true;
    if (groups_ != nullptr && groups_->Bound(set) <= floor) return true;
    // Making the subgraph reads the matrix once for each two members, a few
    // times over.
    exhausted_ = !meter_.Charge(4 * members * members);
    if (exhausted_) return false;
    Load(set);
    best_ = floor;
    goal_ = goal;
    std::fill(Set(0), Set(0) + words_, 0);
    for (size_t i = 0; i < size_; ++i) Set(0)[WordOf(i)] |= BitOf(i);
    Expand(0, true);
    for (NODE k = 0; k < best_size_found_; ++k) found.push_back(vertex_[best_members_[k]]);
    std::sort(found.begin(), found.end());
    return !exhausted_;
  }

 private:
  // The induced subgraph of `set`, renumbered.
  void Load(const std::vector<uint64_t>& set) {
    std::vector<NODE> members;
    for (size_t w = 0; w < set.size(); ++w)
      for (uint64_t bits = set[w]; bits != 0; bits &= bits - 1)
        members.push_back(static_cast<NODE>(w * 64 + std::countr_zero(bits)));
    size_ = members.size();
    best_size_found_ = 0;
    if (size_ == 0) return;
    // Smallest-last: repeatedly take out a vertex of least degree among those left.
    std::vector<int> degree(size_, 0);
    std::vector<char> left(size_, 1);
    for (size_t i = 0; i < size_; ++i)
      for (size_t j = 0; j < size_; ++j)
        if (i != j && graph_[members[i]][members[j]]) ++degree[i];
    vertex_.assign(size_, 0);
    for (size_t slot = size_; slot-- > 0;) {
      size_t pick = size_;
      for (size_t i = 0; i < size_; ++i)
        if (left[i] && (pick == size_ || degree[i] < degree[pick])) pick = i;
      left[pick] = 0;
      vertex_[slot] = members[pick];
      for (size_t i = 0; i < size_; ++i)
        if (left[i] && graph_[members[pick]][members[i]]) --degree[i];
    }
    words_ = (size_ + 63) / 64;
    adjacency_.assign(size_ * words_, 0);
    for (size_t i = 0; i < size_; ++i) {
      const TBits& row = graph_[vertex_[i]];
      for (size_t j = 0; j < size_; ++j)
        if (i != j && row[vertex_[j]]) adjacency_[i * words_ + WordOf(j)] |= BitOf(j);
    }
    LoadGroups();
    // The depths of earlier searches keep their memory.
    for (const auto& level : levels_) ClearLevel(*level);
    scratch_.assign(2 * words_, 0);
    members_.assign(size_ + 1, 0);
    best_members_.assign(size_ + 1, 0);
  }

  // The candidates of one depth, and their order and colours once coloured;
  // made as the search goes deeper, which is seldom far.
  struct Level {
    std::vector<uint64_t> set;
    std::vector<NODE> order, colour;
  };
  void ClearLevel(Level& level) const {
    level.set.assign(words_, 0);
    level.order.assign(size_, 0);
    level.colour.assign(size_, 0);
  }
  Level& LevelAt(size_t depth) {
    while (levels_.size() <= depth) {
      levels_.push_back(std::make_unique<Level>());
      ClearLevel(*levels_.back());
    }
    return *levels_[depth];
  }
  uint64_t* Set(size_t depth) { return LevelAt(depth).set.data(); }
  const uint64_t* Row(size_t v) const { return &adjacency_[v * words_]; }

  // The local vertices of each atom group met in the subgraph, one side's
  // groups after the other's.
  void LoadGroups() {
    group_masks_.clear();
    side_groups_ = 0;
    if (groups_ == nullptr) return;
    for (const std::vector<NODE>* of : {&groups_->first, &groups_->second}) {
      std::vector<size_t> slot(groups_->count + 1, std::numeric_limits<size_t>::max());
      size_t made = 0;
      const size_t base = group_masks_.size();
      for (size_t i = 0; i < size_; ++i) {
        const NODE g = (*of)[vertex_[i]];
        if (slot[g] == std::numeric_limits<size_t>::max()) {
          slot[g] = made++;
          group_masks_.resize(group_masks_.size() + words_, 0);
        }
        group_masks_[base + slot[g] * words_ + WordOf(i)] |= BitOf(i);
      }
      if (of == &groups_->first) side_groups_ = made;
    }
  }

  // The fewer of the two sides' groups that `set` meets: no clique among its
  // vertices is larger. Without groups, the subgraph's size.
  size_t GroupBound(const uint64_t* set) const {
    if (groups_ == nullptr) return size_;
    const size_t total = group_masks_.size() / std::max<size_t>(words_, 1);
    return std::min(
        GroupsMet(group_masks_.data(), side_groups_, words_, set),
        GroupsMet(group_masks_.data() + side_groups_ * words_, total - side_groups_, words_, set));
  }

  // The clique members_[0..depth-1] with the candidates Set(depth); false once
  // the budget ran out or the goal is reached. `grouped`: the group bound of
  // the candidates has been found not to cut the branch.
  bool Expand(size_t depth, bool grouped = false) {
    Level& level = LevelAt(depth);
    uint64_t* candidates = level.set.data();
    // The work of a branch grows with its candidates: each is coloured and may
    // be branched on, a pass over the set's words each time, and before each
    // the groups the candidates meet are counted, a pass over every group.
    uint64_t candidate_count = 0;
    for (size_t w = 0; w < words_; ++w) candidate_count += std::popcount(candidates[w]);
    const uint64_t group_words = group_masks_.size();
    if (!meter_.Charge((1 + candidate_count) * (2 * words_ + group_words))) {
      exhausted_ = true;
      return false;
    }
    if (!grouped && depth + GroupBound(candidates) <= best_) return true;
    NODE* order = level.order.data();
    NODE* colour = level.colour.data();
    // Greedy colouring class by class; the list comes out sorted by colour.
    uint64_t* uncoloured = scratch_.data();
    uint64_t* open = scratch_.data() + words_;
    std::copy(candidates, candidates + words_, uncoloured);
    size_t count = 0;
    NODE classes = 0;
    for (bool any = true; any;) {
      any = false;
      ++classes;
      std::copy(uncoloured, uncoloured + words_, open);
      for (size_t w = 0; w < words_; ++w)
        while (open[w] != 0) {
          const size_t v = w * 64 + std::countr_zero(open[w]);
          any = true;
          open[w] &= open[w] - 1;
          uncoloured[w] &= ~BitOf(v);
          const uint64_t* row = Row(v);
          for (size_t x = w; x < words_; ++x) open[x] &= ~row[x];
          order[count] = static_cast<NODE>(v);
          colour[count] = classes;
          ++count;
        }
    }
    uint64_t* next = Set(depth + 1);
    for (size_t k = count; k-- > 0;) {
      // The candidates left are order[0..k], coloured with colour[k] colours,
      // and they meet fewer groups as they go.
      if (depth + colour[k] <= best_) return true;
      if (k + 1 < count && depth + GroupBound(candidates) <= best_) return true;
      const NODE v = order[k];
      members_[depth] = v;
      const uint64_t* row = Row(v);
      bool empty = true;
      for (size_t w = 0; w < words_; ++w) {
        next[w] = candidates[w] & row[w];
        empty = empty && next[w] == 0;
      }
      if (empty) {
        if (depth + 1 > best_) {
          best_ = static_cast<NODE>(depth + 1);
          best_size_found_ = best_;
          std::copy(members_.begin(), members_.begin() + depth + 1, best_members_.begin());
          if (best_ >= goal_) return false;
        }
      } else if (!Expand(depth + 1)) {
        return false;
      }
      candidates[WordOf(v)] &= ~BitOf(v);
    }
    return true;
  }

  const AAoB& graph_;
  const AtomGroups* const groups_;
  Meter& meter_;
  size_t size_ = 0, words_ = 0;
  std::vector<uint64_t> group_masks_;  // per group met, words over the local vertices
  size_t side_groups_ = 0;             // how many of them are the first side's
  NODE best_ = 0, best_size_found_ = 0, goal_ = 0;
  bool exhausted_ = false;
  std::vector<NODE> vertex_;         // local vertex -> graph vertex
  std::vector<uint64_t> adjacency_;  // local rows
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<uint64_t> scratch_;  // colouring
  std::vector<NODE> members_, best_members_;
};

// Largest cliques of Graph (vertices 1..SizeGraph) that hold a dynamic pair,
// within a given set of vertices. A clique holding the dynamic pair (u, v) lies
// in the common neighbours of u and v, so each pair's common neighbourhood is
// searched for a clique that would beat the best so far. The pairs go by their
// number of common neighbours, most first, so that a large clique is met early;
// the search of a pair leaves out every vertex whose pair with u or with v came
// before, since no clique holding that pair could beat the best.
class DynamicCliques {
 public:
  DynamicCliques(const AAoB& graph, const AAoB& dyn, NODE size_graph, const AtomGroups* groups,
                 Meter& meter)
      : graph_(graph),
        meter_(meter),
        words_(graph[0].WordCount()),
        range_(words_, 0),
        pairs_at_(static_cast<size_t>(size_graph) + 1),
        local_(graph, groups, meter),
        common_(words_) {
    for (NODE v = 1; v <= size_graph; ++v) range_[WordOf(v)] |= BitOf(v);
    // A pair p < q counts where the search in vertex order reads it: row q.
    for (NODE v = 2; v <= size_graph; ++v) {
      const uint64_t* row = dyn[v].Words();
      for (size_t w = 0; w <= WordOf(v); ++w)
        for (uint64_t bits = row[w] & range_[w]; bits != 0; bits &= bits - 1) {
          const NODE u = static_cast<NODE>(w * 64 + std::countr_zero(bits));
          if (u >= v || !graph[u][v]) continue;
          pairs_at_[u].push_back(pairs_.size());
          pairs_at_[v].push_back(pairs_.size());
          pairs_.push_back({u, v});
        }
    }
    done_.assign(pairs_.size(), 0);
  }

  // Vertices 1..SizeGraph.
  const std::vector<uint64_t>& All() const { return range_; }

  // The largest size of a clique among the vertices of `within` that holds a
  // dynamic pair, looking no further once `goal` is reached (1 when there is
  // none), with such a clique in `clique` (increasing). Charges a pass over
  // the graph's words for each dynamic pair it weighs, and the work of its
  // searches; false when the budget ran out, `size` and `clique` then holding
  // the best clique met.
  bool Largest(const std::vector<uint64_t>& within, NODE goal, NODE& size,
               std::vector<NODE>& clique) {
    size = 1;
    clique.clear();
    // Each pair's common neighbours are counted, and those of the pairs
    // searched taken again: passes over the graph's words.
    if (!meter_.Charge((1 + 2 * pairs_.size()) * words_)) return false;
    struct Candidate {
      size_t pair;
      int common;
    };
    std::vector<Candidate> candidates;
    for (size_t k = 0; k < pairs_.size(); ++k) {
      const auto [u, v] = pairs_[k];
      if ((within[WordOf(u)] & BitOf(u)) != 0 && (within[WordOf(v)] & BitOf(v)) != 0)
        candidates.push_back({k, Common(u, v, within)});
    }
    if (candidates.empty()) return true;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.common > b.common; });
    ++round_;
    size = 2;
    clique = {pairs_[candidates[0].pair].u, pairs_[candidates[0].pair].v};
    std::vector<NODE> found;
    for (const Candidate& c : candidates) {
      if (size >= goal) return true;
      // The later pairs have no more common neighbours.
      if (2 + c.common <= size) return true;
      const auto [u, v] = pairs_[c.pair];
      Common(u, v, within);
      for (NODE end : {u, v})
        for (size_t j : pairs_at_[end])
          if (done_[j] == round_) {
            const NODE other = pairs_[j].u == end ? pairs_[j].v : pairs_[j].u;
            common_[WordOf(other)] &= ~BitOf(other);
          }
      done_[c.pair] = round_;
      const bool complete =
          local_.Search(common_, static_cast<NODE>(size - 2), static_cast<NODE>(goal - 2), found);
      if (!found.empty()) {
        size = static_cast<NODE>(found.size() + 2);
        found.push_back(u);
        found.push_back(v);
        std::sort(found.begin(), found.end());
        clique = found;
      }
      if (!complete) return false;
    }
    return true;
  }

 private:
  struct Pair {
    NODE u, v;
  };

  // common_ := the common neighbours of u and v in `within`, without u and v;
  // returns their number.
  int Common(NODE u, NODE v, const std::vector<uint64_t>& within) {
    const uint64_t* a = graph_[u].Words();
    const uint64_t* b = graph_[v].Words();
    int count = 0;
    for (size_t w = 0; w < words_; ++w) {
      common_[w] = a[w] & b[w] & within[w];
      count += std::popcount(common_[w]);
    }
    for (NODE end : {u, v}) {
      count -= (common_[WordOf(end)] & BitOf(end)) != 0 ? 1 : 0;
      common_[WordOf(end)] &= ~BitOf(end);
    }
    return count;
  }

  const AAoB& graph_;
  Meter& meter_;
  const size_t words_;
  std::vector<uint64_t> range_;
  std::vector<Pair> pairs_;
  std::vector<std::vector<size_t>> pairs_at_;  // per vertex: its pairs
  std::vector<uint32_t> done_;                 // pair searched in this round
  uint32_t round_ = 0;
  LocalCliqueSearch local_;
  std::vector<uint64_t> common_;
};

// The first clique of `largest` members holding a dynamic pair in the order of
// the search in vertex order. That search meets the cliques of a size in
// increasing order of their first vertex I, then of their last vertex J (the
// end of the candidate prefix that first holds them), then of their vertex
// lists; so I and J are found by asking, in that order, whether a clique of
// that size starts at I, and then ends at J, and the search in vertex order
// then runs on the candidates between them alone, its best size started one
// below `largest`: it cuts only branches without such a clique, and the first
// one it meets is the answer. False when the budget ran out.
bool FirstLargest(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, DynamicCliques& sizer,
                  NODE largest, TVertexList& MaxClique, NODE& MaxSizeClique, Meter& meter) {
  const std::vector<uint64_t>& all = sizer.All();
  const size_t words = all.size();
  std::vector<uint64_t> after(words), within(words);
  std::vector<NODE> witness;
  NODE size = 1;
  MaxSizeClique = static_cast<NODE>(largest - 1);
  CliqueSearch search(Graph, DynGraph, MaxClique, MaxSizeClique, meter.budget, meter.used, largest,
                      kWordsPerUnit);
  for (NODE I = 1; I <= SizeGraph; ++I) {
    if (!meter.Charge(words)) return false;
    // The vertices after I joined to it.
    const uint64_t* row = Graph[I].Words();
    int count = 0;
    for (size_t w = 0; w < words; ++w) {
      after[w] = row[w] & all[w];
      if (w < WordOf(I)) after[w] = 0;
      if (w == WordOf(I)) after[w] &= BitsAbove(I);
      count += std::popcount(after[w]);
    }
    if (1 + count < largest) continue;
    within = after;
    within[WordOf(I)] |= BitOf(I);
    if (!sizer.Largest(within, largest, size, witness)) return false;
    if (size < largest) continue;
    for (size_t w = WordOf(I); w < words; ++w)
      for (uint64_t bits = after[w]; bits != 0; bits &= bits - 1) {
        const NODE J = static_cast<NODE>(w * 64 + std::countr_zero(bits));
        if (!meter.Charge(w - WordOf(I) + 1)) return false;
        // The vertices between I and J joined to both.
        const uint64_t* row_j = Graph[J].Words();
        CliqueSearch::Level& root = search.LevelOf(1);
        std::fill(root.words.begin(), root.words.end(), 0);
        int between = 0;
        for (size_t x = WordOf(I); x <= w; ++x) {
          root.words[x] = after[x] & row_j[x];
          if (x == w) root.words[x] &= BitOf(J) - 1;
          between += std::popcount(root.words[x]);
        }
        if (2 + between < largest) continue;
        within = root.words;
        within[WordOf(I)] |= BitOf(I);
        within[w] |= BitOf(J);
        if (!sizer.Largest(within, largest, size, witness)) return false;
        if (size < largest) continue;
        // Every clique of that size from I within the prefix ending at J holds
        // J, so J joins the candidates and the search need not look elsewhere.
        root.words[w] |= BitOf(J);
        root.count = static_cast<NODE>(between + 1);
        root.lo = WordOf(I);
        root.hi = w + 1;
        search.clique[1] = I;
        search.Branch(1, false);
        return !search.Exhausted();
      }
  }
  return true;
}

// The two steps (the largest size, then the first clique of that size) on a
// budget of their own, started again on each run with a larger one; the
// largest size, once found, is kept.
class TwoStepSearch {
 public:
  TwoStepSearch(const AAoB& graph, const AAoB& dyn, NODE size_graph, const AtomGroups* groups,
                size_t clique_size)
      : graph_(graph), dyn_(dyn), size_graph_(size_graph), groups_(groups), clique_(clique_size) {}

  // True when the search completed within `budget` units, its answer then in
  // MaxClique and MaxSizeClique (which it may write either way); `used` the
  // units it took.
  bool Run(uint64_t budget, TVertexList& MaxClique, NODE& MaxSizeClique, uint64_t& used) {
    Meter meter{budget, used, kTwoStepWorkPerUnit};
    DynamicCliques sizer(graph_, dyn_, size_graph_, groups_, meter);
    std::vector<NODE> witness;
    if (largest_ == 0) {
      NODE size = 1;
      const bool sized = sizer.Largest(sizer.All(), std::numeric_limits<NODE>::max(), size, witness);
      Keep(witness);
      if (!sized) return false;
      largest_ = size;
    }
    if (largest_ < 2) {
      MaxSizeClique = 1;
      return true;
    }
    const bool done = FirstLargest(graph_, dyn_, size_graph_, sizer, largest_, clique_, size_, meter);
    if (done) {
      MaxSizeClique = size_;
      std::copy(clique_.begin() + 1, clique_.begin() + size_ + 1, MaxClique.begin() + 1);
    } else if (size_ >= 2 && size_ >= largest_) {
      Keep(std::vector<NODE>(clique_.begin() + 1, clique_.begin() + size_ + 1));
    }
    return done;
  }

  // The largest accepted clique met so far (increasing), empty when none.
  const std::vector<NODE>& Best() const { return best_; }

 private:
  void Keep(const std::vector<NODE>& clique) {
    if (clique.size() > best_.size()) best_ = clique;
  }

  const AAoB& graph_;
  const AAoB& dyn_;
  const NODE size_graph_;
  const AtomGroups* const groups_;
  NODE largest_ = 0;  // 0 until found
  TVertexList clique_;
  NODE size_ = 1;
  std::vector<NODE> best_;
};

// The checks and the start that both searches share; false when no clique can
// be accepted, so that the answer is 1 without a search.
bool StartSearch(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                 NODE& MaxSizeClique, uint64_t& Nodes, const char* caller) {
  CheckGraphs(Graph, DynGraph, SizeGraph, caller);
  if (MaxClique.size() < static_cast<size_t>(SizeGraph) + 1) MaxClique.resize(SizeGraph + 1, 0);
  MaxSizeClique = 1;
  Nodes = 0;
  // An accepted clique needs a dynamic edge, and every dynamic edge is itself a
  // compatible pair that the search would meet: without one the answer is 1.
  return HasEdge(DynGraph, SizeGraph);
}

}  // namespace

bool SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget, NODE& MaxSizeClique, uint64_t& Nodes) {
  return SearchClique(Graph, DynGraph, SizeGraph, MaxClique, Budget, MaxSizeClique, Nodes,
                      TCliqueSearchOptions{});
}

bool SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget, NODE& MaxSizeClique, uint64_t& Nodes,
                  const TCliqueSearchOptions& Options) {
  if (!StartSearch(Graph, DynGraph, SizeGraph, MaxClique, MaxSizeClique, Nodes, "SearchClique"))
    return true;
  std::unique_ptr<AtomGroups> groups;
  if (Options.Index1 != nullptr && Options.Index2 != nullptr)
    groups = AtomGroups::Make(Graph, SizeGraph, *Options.Index1, *Options.Index2);
  // The search in vertex order decides the answer. Either way may be the one
  // that reaches it within the budget, so the two take turns on shares that
  // double: the search in vertex order resumes where its last turn stopped;
  // the two-step search starts again, keeping the largest size once found.
  TVertexList ordered_clique(MaxClique.size(), 0);
  NODE ordered_size = 1;
  uint64_t ordered_used = 0;
  OrderedSearch ordered(Graph, DynGraph, SizeGraph, ordered_clique, ordered_size, ordered_used,
                        kWordsPerUnit);
  TwoStepSearch two_step(Graph, DynGraph, SizeGraph, groups.get(), MaxClique.size());
  uint64_t two_step_used = 0;
  // A first share that is a fixed count, not a fraction, so that a budget
  // equal to the units a search used takes the same way again.
  uint64_t share = Options.Guard ? std::min(kCliqueGuardNodes, Budget) : 0;
  auto left = [&] { return Budget - ordered_used - two_step_used; };
  while (true) {
    const bool last = share >= left();
    if (share > 0 && ordered.Resume(ordered_used + std::min(share, left()))) {
      MaxSizeClique = ordered_size;
      if (ordered_size >= 2)
        std::copy(ordered_clique.begin() + 1, ordered_clique.begin() + ordered_size + 1,
                  MaxClique.begin() + 1);
      Nodes = ordered_used + two_step_used;
      return true;
    }
    // Without the first way, the second has the whole budget.
    const uint64_t grant = Options.Guard ? std::min(share, left()) : Budget;
    if (grant > 0) {
      uint64_t used = 0;
      const bool done = two_step.Run(grant, MaxClique, MaxSizeClique, used);
      two_step_used += used;
      if (done) {
        Nodes = ordered_used + two_step_used;
        return true;
      }
    }
    if (last || !Options.Guard || left() == 0) break;
    share = std::min(2 * share, Budget);
  }
  Nodes = ordered_used + two_step_used;
  // Not completed: the larger of the cliques the two ways met.
  std::vector<NODE> best = two_step.Best();
  if (ordered_size >= 2 && static_cast<size_t>(ordered_size) >= best.size())
    best.assign(ordered_clique.begin() + 1, ordered_clique.begin() + ordered_size + 1);
  MaxSizeClique = static_cast<NODE>(std::max<size_t>(best.size(), 1));
  std::copy(best.begin(), best.end(), MaxClique.begin() + 1);
  return false;
}

bool SearchCliqueInOrder(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph,
                         TVertexList& MaxClique, uint64_t Budget, NODE& MaxSizeClique,
                         uint64_t& Nodes) {
  if (!StartSearch(Graph, DynGraph, SizeGraph, MaxClique, MaxSizeClique, Nodes,
                   "SearchCliqueInOrder"))
    return true;
  return OrderedSearch(Graph, DynGraph, SizeGraph, MaxClique, MaxSizeClique, Nodes).Resume(Budget);
}

NODE SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget) {
  NODE size = 1;
  uint64_t nodes = 0;
  if (!SearchClique(Graph, DynGraph, SizeGraph, MaxClique, Budget, size, nodes))
    BudgetExhausted(Budget);
  return size;
}

bool RecursiveSearchClique(const AAoB& Graph, const AAoB& DynGraph, bool /*DynDef*/,
                           const TVertexList& Clique, NODE SizeClique,
                           const TVertexList& Candidates, NODE NumCandidates,
                           TVertexList& MaxClique, NODE& MaxSizeClique, uint64_t Budget,
                           uint64_t& Nodes) {
  const size_t vertices = Graph.Size() == 0 ? 0 : Graph.Size() - 1;
  CheckGraphs(Graph, DynGraph, vertices, "RecursiveSearchClique");
  bool valid = Clique.size() > SizeClique && Candidates.size() > NumCandidates;
  for (NODE k = 1; valid && k <= SizeClique; ++k) valid = Clique[k] >= 1 && Clique[k] <= vertices;
  for (NODE k = 1; valid && k <= NumCandidates; ++k)
    valid = Candidates[k] >= 1 && Candidates[k] <= vertices &&
            (k == 1 || Candidates[k] > Candidates[k - 1]);
  if (!valid) T_GRAPHE::Error("RecursiveSearchClique: liste de sommets invalide");
  if (MaxClique.size() < vertices + 1) MaxClique.resize(vertices + 1, 0);

  CliqueSearch search(Graph, DynGraph, MaxClique, MaxSizeClique, Budget, Nodes);
  std::copy(Clique.begin() + 1, Clique.begin() + SizeClique + 1, search.clique.begin() + 1);
  CliqueSearch::Level& level = search.LevelOf(SizeClique);
  for (NODE k = 1; k <= NumCandidates; ++k)
    level.words[WordOf(Candidates[k])] |= BitOf(Candidates[k]);
  level.count = NumCandidates;
  level.lo = NumCandidates == 0 ? 0 : WordOf(Candidates[1]);
  level.hi = NumCandidates == 0 ? 0 : WordOf(Candidates[NumCandidates]) + 1;
  // The flag only saves the leaves a test of every pair; the clique given
  // decides, so that a wrong flag changes no result.
  bool dyn_def = false;
  for (NODE a = 1; a <= SizeClique && !dyn_def; ++a)
    for (NODE b = 1; b < a && !dyn_def; ++b) dyn_def = DynGraph[Clique[a]][Clique[b]];
  return search.Branch(SizeClique, dyn_def);
}

bool MCS(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2, bool bUseDist, TNODEINFO& First,
         TNODEINFO& Second, uint64_t Budget, NODE& Size) {
  const int32_t n = CalcCompatibilityGraphSize(Mol1, Mol2);
  if (n == 0) {
    Size = 0;
    return true;
  }
  AAoB dyn_graph, compat_graph;
  TVertexList index1, index2;
  MakeCompatibilityGraph(Mol1, Mol2, bUseDist, dyn_graph, compat_graph, index1, index2);
  TVertexList clique(static_cast<size_t>(n) + 1, 0);
  NODE s = 1;
  uint64_t nodes = 0;
  TCliqueSearchOptions options;
  options.Index1 = &index1;
  options.Index2 = &index2;
  const bool complete = SearchClique(compat_graph, dyn_graph, static_cast<NODE>(n), clique, Budget,
                                     s, nodes, options);
  if (s >= 2) {
    for (NODE k = 1; k <= s; ++k) {
      First[k] = index1[clique[k]];
      Second[k] = index2[clique[k]];
    }
  } else {
    // No clique accepted: the first compatible pair.
    First[1] = index1[1];
    Second[1] = index2[1];
  }
  Size = s;
  return complete;
}

NODE MCS(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2, bool bUseDist, TNODEINFO& First,
         TNODEINFO& Second, uint64_t Budget) {
  TNODEINFO first = First, second = Second;
  NODE size = 0;
  if (!MCS(Mol1, Mol2, bUseDist, first, second, Budget, size)) BudgetExhausted(Budget);
  First = first;
  Second = second;
  return size;
}

void ResultInSDF(const TMoleculeBase& Mol, const TNODEINFO& First, NODE SzeMCS,
                 LineWriter& FileOut) {
  if (SzeMCS > MAXNODE + 1) T_GRAPHE::Error("ResultInSDF: trop d'atomes");
  // Every line is made before the first is written, so that a bad atom number
  // leaves the file as it was.
  std::vector<std::string> bond_lines;
  for (NODE i = 1; i < SzeMCS; ++i)
    for (NODE j = static_cast<NODE>(i + 1); j <= SzeMCS; ++j) {
      const PRBond bond = Mol.FindBond(First[i], First[j]);
      if (bond == nullptr) continue;
      const SdfBondColumns columns = BondColumns(bond->B);
      bond_lines.push_back(Field(i, 3) + Field(j, 3) + Field(columns.type, 3) + "  0  0  0" +
                           Field(columns.centre, 3));
    }
  std::vector<std::string> lines = {"", "  MaxCommonSubstructure", ""};
  lines.push_back(Field(SzeMCS, 3) + Field(static_cast<long long>(bond_lines.size()), 3) +
                  "  0  0  0  0" + std::string(12, ' ') + "999 V2000");
  for (NODE i = 1; i <= SzeMCS; ++i) {
    std::string symbol = Mol.GetS(First[i]);
    if (symbol.size() < 3) symbol.resize(3, ' ');
    lines.push_back("    0.0000    0.0000    0.0000 " + symbol + " 0  0  0  0  0  0  0  0  0" +
                    Field(First[i], 3) + "  0  0");
  }
  lines.insert(lines.end(), bond_lines.begin(), bond_lines.end());
  lines.insert(lines.end(), {"M  END", "", "$$$$"});
  for (const std::string& line : lines) FileOut.Line(line);
}

}  // namespace suite
