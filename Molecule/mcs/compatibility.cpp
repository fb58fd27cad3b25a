#include <algorithm>
#include <bit>

#include "mcsinternal.h"
#include "numtext.h"

namespace suite {

using namespace mcs_detail;

namespace {

// Atoms farther apart than this count as unconnected in the distance test.
constexpr int kDistanceCeiling = 20;
constexpr int16_t kFar = static_cast<int16_t>(MAXCOST);
constexpr int16_t kNoBond = -1;
// Bond codes from this one up are reaction changes.
constexpr TB kFirstDynamicCode = 14;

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

MCS_COUNTS_BITS int32_t CountOn(const TBits& BV) {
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

}  // namespace suite
