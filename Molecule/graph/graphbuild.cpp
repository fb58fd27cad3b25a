// Whole-graph builders and checks of the list store: the undirected closure,
// the simplicity test, induced subgraphs and random test graphs.
#include <cmath>
#include <memory>
#include <vector>

#include "graphcontainers.h"
#include "graphinternal.h"
#include "graphstore.h"
#include "rng.h"

namespace suite {

namespace {

// The given cost arrays of LoadW: W[c] for c = 1..LAST that are not nullptr.
struct CostArrays {
  TPTARCCOST w{};
  COSTNB last = 0;
  CostArrays(PTARCCOST W1, PTARCCOST W2, PTARCCOST W3) { T_GRAPHE::LoadW(w, W1, W2, W3, last); }
  bool Equal(ARCNUM k1, ARCNUM k2) const {
    for (COSTNB c = 1; c <= last; ++c)
      if (w[c] != nullptr && (*w[c])[k1] != (*w[c])[k2]) return false;
    return true;
  }
};

}  // namespace

void T_GRAPHE_LISTE::MakeGraphSimple(PTARCCOST W1, PTARCCOST W2, PTARCCOST W3) {
  const CostArrays costs(W1, W2, W3);
  auto table = std::make_unique<T_HashTable>();
  ARCNUM pairs = 0;
  // SUCC and the sentinel M + 1 have room for MAXARCNUM arcs; so has the table.
  auto store = [&](ARCNUM p, NODE x, NODE y, ARCNUM k) {
    if (pairs >= static_cast<ARCNUM>(MAXARCNUM))
      Error("MakeGraphSimple: plus de " + EdInt(MAXARCNUM) + " arcs");
    table->HashCreate(p, x, y, k);
    ++pairs;
  };
  const int order = GraphOrder();
  ARCNUM p = 0;
  for (int x = 1; x <= order; ++x) {
    const NODE tail = static_cast<NODE>(x);
    for (ARCNUM k = ArcBegin(tail); k < ArcEnd(tail); ++k) {
      const NODE y = SUCC[k];
      if (y == tail) continue;
      table->HashSearch(tail, y, p);
      if (table->HashFound(tail, y, p)) Error("MakeGraphSimple: arcs multiples detectes");
      store(p, tail, y, k);
    }
  }
  // Slot 0 is a home slot like the others: a pair filed there needs its
  // reverse and its place in the lists too.
  const ARCNUM top = MAXARCNUM;
  for (ARCNUM s = 0; s <= top; ++s) {
    const NODE x = table->Lire_XNode(s);
    if (x == 0) continue;
    const NODE y = table->Lire_YNode(s);
    const ARCNUM k = table->Lire_ArcPos(s);
    table->HashSearch(y, x, p);
    if (table->HashFound(y, x, p)) {
      if (!costs.Equal(k, table->Lire_ArcPos(p)))
        Error("MakeGraphSimple: asymetrie sur (" + EdInt(x) + "," + EdInt(y) + ")");
    } else {
      store(p, y, x, k);
    }
  }
  TNODEINFO degree{};
  for (ARCNUM s = 0; s <= top; ++s)
    if (const NODE x = table->Lire_XNode(s); x != 0) ++degree[x];
  M = pairs;
  HEAD[0] = 1;
  for (int x = 1; x <= order; ++x) HEAD[x] = HEAD[x - 1] + degree[x];
  HEAD[order + 1] = M + 1;
  // Each list fills from its end; the arc each new arc takes its costs from
  // is kept per new arc number.
  auto origin = std::make_unique<TINVERSE>();
  for (ARCNUM s = 0; s <= top; ++s) {
    const NODE x = table->Lire_XNode(s);
    if (x == 0) continue;
    const ARCNUM k = --HEAD[x];
    SUCC[k] = table->Lire_YNode(s);
    (*origin)[k] = table->Lire_ArcPos(s);
  }
  SIMPLE = true;
  for (COSTNB c = 1; c <= costs.last; ++c) {
    PTARCCOST w = costs.w[c];
    if (w == nullptr) continue;
    for (ARCNUM k = 1; k <= M; ++k) table->Ecrire_WWork(k, (*w)[(*origin)[k]]);
    // The whole work array replaces the cost array, past the new M too.
    table->Acceder_WWork(*w);
  }
}

bool T_GRAPHE_LISTE::GraphIsSimple(PTARCCOST W1, PTARCCOST W2, PTARCCOST W3) const {
  if (M % 2 != 0) return false;
  const CostArrays costs(W1, W2, W3);
  auto table = std::make_unique<T_HashTable>();
  ARCNUM symmetric = 0;
  ARCNUM p = 0;
  const int order = GraphOrder();
  for (int x = 1; x <= order; ++x) {
    const NODE tail = static_cast<NODE>(x);
    for (ARCNUM k = ArcBegin(tail); k < ArcEnd(tail); ++k) {
      const NODE y = SUCC[k];
      if (y == tail) return false;
      table->HashSearch(y, tail, p);
      if (table->HashFound(y, tail, p)) {
        if (!costs.Equal(k, table->Lire_ArcPos(p))) return false;
        ++symmetric;
      }
      table->HashSearch(tail, y, p);
      if (table->HashFound(tail, y, p)) Error("GraphIsSimple: arcs multiples detectes");
      table->HashCreate(p, tail, y, k);
    }
  }
  return M / 2 == symmetric;
}

void T_GRAPHE_LISTE::TriInsertion(TNODEINFO& A, NODE N) {
  if (N >= kNodeSlots) Error("TriInsertion: N=" + EdInt(N) + " hors du tableau");
  for (int i = 2; i <= N; ++i) {
    const NODE v = A[i];
    int j = i - 1;
    while (j >= 1 && A[j] > v) {
      A[j + 1] = A[j];
      --j;
    }
    A[j + 1] = v;
  }
}

std::unique_ptr<T_GRAPHE_LISTE> T_GRAPHE_LISTE::SubGraph(const TNODEINFO& L, NODE SZE, PTARCCOST W1,
                                                         PTARCCOST W2, PTARCCOST W3, PTARCCOST WS1,
                                                         PTARCCOST WS2, PTARCCOST WS3) const {
  if (SZE >= kNodeSlots) Error("SubGraph: SZE=" + EdInt(SZE) + " hors du tableau");
  for (int i = 1; i <= SZE; ++i)
    if (L[i] < 1 || L[i] > GraphOrder())
      Error("SubGraph: L[" + EdInt(i) + "]=" + EdInt(L[i]) + " hors de 1.." + EdInt(GraphOrder()));
  TNODEINFO nodes = L;
  TriInsertion(nodes, SZE);
  int n = 0;
  for (int i = 1; i <= SZE; ++i)
    if (n == 0 || nodes[i] != nodes[n]) nodes[++n] = nodes[i];

  auto g = std::make_unique<T_GRAPHE_LISTE>();
  g->SIMPLE = SIMPLE;
  g->NX = static_cast<NODE>(n);
  g->NY = 0;
  // Position of each node in the sorted list (0: not kept).
  TNODEINFO position{};
  for (int i = 1; i <= n; ++i) position[nodes[i]] = static_cast<NODE>(i);
  const std::array<PTARCCOST, 3> from{W1, W2, W3};
  const std::array<PTARCCOST, 3> to{WS1, WS2, WS3};
  ARCNUM k = 0;
  for (int i = 1; i <= n; ++i) {
    const NODE z = nodes[i];
    g->HEAD[i] = k + 1;
    for (ARCNUM a = ArcBegin(z); a < ArcEnd(z); ++a) {
      const NODE j = SUCC[a] < kNodeSlots ? position[SUCC[a]] : 0;
      if (j == 0) continue;
      g->SUCC[++k] = j;
      for (size_t c = 0; c < 3; ++c)
        if (from[c] != nullptr && to[c] != nullptr) (*to[c])[k] = (*from[c])[a];
    }
  }
  g->HEAD[n + 1] = k + 1;
  g->M = k;
  return g;
}

void T_GRAPHE_LISTE::RandGraph(NODE nx, NODE ny, bool simple, bool loopless, bool layered,
                               PTARCCOST W, int32_t CMIN, int32_t CMAX, double GENPROB,
                               int32_t RSEED, bool RESET) {
  const double p = GENPROB;
  if (ny > 0 && !simple) Error("RandGraph: graphe biparti mais oriente");
  if (layered && simple) Error("RandGraph: graphe en couches mais non orient\x82");
  if (layered && !loopless) Error("RandGraph: graphe en couches avec boucles permises");
  if (simple && !loopless) Error("RandGraph: graphe simple avec boucles permises");
  if (p <= 0 || p > 1) Error("RandGraph: probabilit\x82 invalide");
  if (CMAX < CMIN) Error("RandGraph: intervalle [CMin,CMax] invalide");
  // The store has room for MAXNODE nodes only.
  if (nx + ny > MAXNODE) Error("RandGraph: NX+NY=" + EdInt(nx + ny) + " depasse " + EdInt(MAXNODE));

  graphlib::SeedGenerator(RSEED, RESET);
  NX = nx;
  NY = ny;
  SIMPLE = simple;
  M = 0;
  const int n = NX;
  const int order = NX + NY;
  const int mns = NY > 0 ? NY : NX;
  enum class Family { Bipartite, Upper, Loopless, Any };
  const Family family = NY > 0                ? Family::Bipartite
                        : (layered || simple) ? Family::Upper
                        : loopless            ? Family::Loopless
                                              : Family::Any;
  // Possible successors of tail x in the family.
  auto room = [&](int x) {
    switch (family) {
      case Family::Bipartite:
        return static_cast<int>(NY);
      case Family::Upper:
        return n - x;
      case Family::Loopless:
        return n - 1;
      case Family::Any:
        break;
    }
    return n;
  };
  auto too_many = [&] { Error("RandGraph: plus de " + EdInt(MAXARCNUM) + " arcs"); };

  // The nodes whose lists are begun.
  NODE made = 0;
  try {
    if (order > 50 && std::sqrt(static_cast<double>(mns)) >= mns * p) {
      // Sparse: draw the tails from the expected out-degrees, then distinct heads.
      std::vector<double> cumulative(n + 1, 0.0);
      for (int x = 1; x <= n; ++x) cumulative[x] = cumulative[x - 1] + room(x) * p;
      double expected = 0;
      switch (family) {
        case Family::Bipartite:
          expected = n * p * NY;
          break;
        case Family::Upper:
          expected = n * p * (n - 1) * 0.5;
          break;
        case Family::Loopless:
          expected = n * p * (n - 1);
          break;
        case Family::Any:
          expected = n * p * n;
          break;
      }
      const double rounded = std::nearbyint(expected);  // a half goes to the even neighbour
      if (rounded > MAXARCNUM) too_many();
      const ARCNUM arcs = static_cast<ARCNUM>(rounded);
      TNODEINFO degree{};
      for (ARCNUM arc = 1; arc <= arcs; ++arc) {
        for (;;) {
          const double z = RandomReal() * cumulative[n];
          int lo = 1, hi = n, m = 0;
          do {
            m = (lo + hi) / 2;
            if (cumulative[m - 1] > z)
              hi = m - 1;
            else if (cumulative[m] <= z)
              lo = m + 1;
          } while (!(lo > hi || (cumulative[m - 1] <= z && z < cumulative[m])));
          if (lo > hi) Error("RandGraph: recherche dichotomique");
          // A tail that already has every possible successor is drawn again:
          // its heads could never all differ.
          if (degree[m] >= room(m)) continue;
          ++degree[m];
          break;
        }
      }
      M = arcs;
      HEAD[0] = 1;
      for (int x = 1; x <= order; ++x) HEAD[x] = HEAD[x - 1] + degree[x];
      HEAD[order + 1] = M + 1;
      made = static_cast<NODE>(order);
      TNODEINFO drawn_for{};  // x when the node was drawn as a head of x
      for (int x = 1; x <= n; ++x) {
        for (int d = 0; d < degree[x]; ++d) {
          NODE y = 0;
          do {
            switch (family) {
              case Family::Bipartite:
                y = static_cast<NODE>(n + 1 + RandomInt(NY));
                break;
              case Family::Upper:
                y = static_cast<NODE>(x + 1 + RandomInt(static_cast<uint32_t>(n - x)));
                break;
              case Family::Loopless:
                y = static_cast<NODE>(1 + RandomInt(static_cast<uint32_t>(n - 1)));
                if (y >= x) ++y;
                break;
              case Family::Any:
                y = static_cast<NODE>(1 + RandomInt(static_cast<uint32_t>(n)));
                break;
            }
          } while (drawn_for[y] == x);
          drawn_for[y] = static_cast<NODE>(x);
          SUCC[--HEAD[x]] = y;
        }
      }
    } else {
      // Dense: one real draw per candidate pair, in ascending order.
      auto candidate = [&](int y) {
        if (RandomReal() < p) {
          if (M >= static_cast<ARCNUM>(MAXARCNUM)) too_many();
          SUCC[++M] = static_cast<NODE>(y);
        }
      };
      for (int x = 1; x <= n; ++x) {
        HEAD[x] = M + 1;
        made = static_cast<NODE>(x);
        switch (family) {
          case Family::Bipartite:
            for (int y = n + 1; y <= order; ++y) candidate(y);
            break;
          case Family::Upper:
            for (int y = x + 1; y <= n; ++y) candidate(y);
            break;
          case Family::Loopless:
            for (int y = 1; y <= n; ++y)
              if (y != x) candidate(y);
            break;
          case Family::Any:
            for (int y = 1; y <= n; ++y) candidate(y);
            break;
        }
      }
    }
    EndListsAfter(made);
    if (W != nullptr)
      for (ARCNUM k = 1; k <= M; ++k) (*W)[k] = graphlib::DrawCost(CMIN, CMAX);
    if (simple) MakeGraphSimple(W, nullptr, nullptr);
  } catch (...) {
    // A graph cut short is none of the family asked for, its costs come only
    // once every arc is drawn, and an undirected one lacks its reverse arcs:
    // it keeps its nodes and no arc.
    DropArcs();
    throw;
  }
}

}  // namespace suite
