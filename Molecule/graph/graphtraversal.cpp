// Traversals, components, the reverse graph, circuits and layers of the list
// store. Every search scans a node's arcs in stored order, which fixes every
// numbering and tie; containers are local to one call.
#include <memory>

#include "graphcontainers.h"
#include "graphsearch.h"
#include "graphstore.h"

namespace suite {

using graphsearch::CheckNode;

namespace {

// Breadth-first search from S in stored arc order: BFN numbers the nodes in
// visiting order (the caller has cleared it), FATHER is the search tree.
// `on_arc(x, y, k, discovered, count)` sees every arc scanned, after a new
// head y got its number (discovered); count is the last number given.
template <typename OnArc>
void BreadthFirst(const THEAD& head, const TSUCC& succ, NODE S, TNODEINFO& bfn, TNODEINFO& father,
                  OnArc on_arc) {
  father[S] = S;
  bfn[S] = 1;
  NODE count = 1;
  T_PILE_FILE queue;
  queue.EnQueue(S);
  while (!queue.SetIsEmpty()) {
    NODE x = 0;
    queue.DeQueue(x);
    for (ARCNUM k = head[x]; k < head[x + 1]; ++k) {
      const NODE y = succ[k];
      const bool discovered = bfn[y] == 0;
      if (discovered) {
        bfn[y] = ++count;
        father[y] = x;
        queue.EnQueue(y);
      }
      on_arc(x, y, k, discovered, count);
    }
  }
}

// What a depth-first search does with the head of the arc it follows.
enum class Step { kPush, kSkip, kStop };

// Depth-first search without recursion from the nodes on `stack`: the top
// node's next arc is followed from its cursor next[x], a node without arcs
// left is popped, and `on_arc(x, y)` decides about each head y. Returns true
// when on_arc stopped the search.
template <typename OnArc>
bool DepthFirst(const THEAD& head, const TSUCC& succ, THEAD& next, T_PILE_FILE& stack,
                OnArc on_arc) {
  while (!stack.SetIsEmpty()) {
    const NODE x = stack.Front();
    if (next[x] >= head[x + 1]) {
      NODE popped = 0;
      stack.Pop(popped);
      continue;
    }
    const NODE y = succ[next[x]++];
    switch (on_arc(x, y)) {
      case Step::kPush:
        stack.Push(y);
        break;
      case Step::kSkip:
        break;
      case Step::kStop:
        return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<T_GRAPHE_MATRICIEL> T_GRAPHE_LISTE::UnPack(int32_t NOARC, const TARCCOST* W) const {
  auto matrix = std::make_unique<T_GRAPHE_MATRICIEL>();
  matrix->Ecrire_NY(NY);
  matrix->Ecrire_NX(NX);
  matrix->Ecrire_SIMPLE(SIMPLE);
  matrix->Ecrire_NoArc(NOARC);
  const NODE last_col = NY > 0 ? NY : NX;
  for (NODE i = 1; i <= NX; ++i)
    for (NODE j = 1; j <= last_col; ++j) matrix->Ecrire_A(i, j, NOARC);
  // Parallel arcs overwrite each other: the last stored wins.
  for (NODE x = 1; x <= NX; ++x) {
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      NODE j = SUCC[k];
      if (NY > 0) {
        // A bipartite matrix has a column for each right node only.
        if (j <= NX)
          Error("UnPack: arc " + EdInt(x) + "->" + EdInt(j) + " entre deux noeuds de gauche");
        j = static_cast<NODE>(j - NX);
      }
      const int32_t cost = W != nullptr ? (*W)[k] : 1;
      if (cost == NOARC) Error("UnPack: un cout est egal a Empty");
      matrix->Ecrire_A(x, j, cost);
    }
  }
  return matrix;
}

void T_GRAPHE_LISTE::BFS(NODE S, TNODEINFO& BFN, TNODEINFO& FATHER) const {
  CheckNode(*this, S, "BFS", "s");
  for (NODE x = 1; x <= GraphOrder(); ++x) BFN[x] = FATHER[x] = 0;
  BreadthFirst(HEAD, SUCC, S, BFN, FATHER, [](NODE, NODE, ARCNUM, bool, NODE) {});
}

void T_GRAPHE_LISTE::DFS(NODE S, TNODEINFO& DFN, TNODEINFO& FATHER) const {
  CheckNode(*this, S, "DFS", "s");
  for (NODE x = 1; x <= GraphOrder(); ++x) DFN[x] = FATHER[x] = 0;
  FATHER[S] = S;
  DFN[S] = 1;
  NODE count = 1;
  THEAD next = HEAD;  // per node, the next arc still to follow
  T_PILE_FILE stack;
  stack.Push(S);
  DepthFirst(HEAD, SUCC, next, stack, [&](NODE x, NODE y) {
    if (DFN[y] != 0) return Step::kSkip;
    DFN[y] = ++count;
    FATHER[y] = x;
    return Step::kPush;
  });
}

void T_GRAPHE_LISTE::BFSPath(NODE S, ARCNUM& LASTN, TSUCC& FA, TSUCC& CH, TNODECOST& DIST) const {
  CheckNode(*this, S, "BFSPath", "s");
  // The table's hash has a generator of its own: the process-wide one is
  // left as it was.
  T_HashTable arcs;
  arcs.ClearHashTable();
  const NODE order = GraphOrder();
  for (NODE x = 1; x <= order; ++x) {
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      ARCNUM p = 0;
      arcs.HashSearch(x, SUCC[k], p);
      if (arcs.HashFound(x, SUCC[k], p)) Error("BFSPath: arcs multiples detectes");
      arcs.HashCreate(p, x, SUCC[k], k);
    }
  }
  auto marc = std::make_unique<std::array<int32_t, kArcSlots>>();  // zeroed
  DIST.fill(0);
  FA.fill(0);
  CH.fill(0);
  TNODEINFO bfn{};
  TNODEINFO father{};
  LASTN = 1;
  FA[1] = S;
  CH[1] = S;
  BreadthFirst(HEAD, SUCC, S, bfn, father,
               [&](NODE x, NODE y, ARCNUM, bool discovered, NODE count) {
                 if (discovered) DIST[y] = DIST[x] + 1;
                 ARCNUM p = 0;
                 arcs.HashSearch(x, y, p);
                 const ARCNUM id = arcs.Lire_ArcPos(p);
                 if ((*marc)[id] != 0 || DIST[x] + 1 > DIST[y]) return;
                 ++LASTN;
                 CH[LASTN] = y;
                 FA[LASTN] = x;
                 (*marc)[id] = count;
                 // The reverse arc of an undirected edge is not listed again.
                 arcs.HashSearch(y, x, p);
                 if (arcs.HashFound(y, x, p)) (*marc)[arcs.Lire_ArcPos(p)] = count;
               });
}

void T_GRAPHE_LISTE::DFSAllPath(NODE S, NODE T, NODE LMAX, NODE& NPATH, TNODEINFO& LEN,
                                NODEMATRIX& PATH) const {
  CheckNode(*this, S, "DFSAllPath", "s");
  CheckNode(*this, T, "DFSAllPath", "t");
  const NODE order = GraphOrder();
  TNODEINFO dfn{};
  TNODEINFO father{};
  TNODEINFO reversed{};
  for (NODE x = 1; x <= order; ++x) LEN[x] = 0;
  NPATH = 0;
  father[S] = S;
  dfn[S] = 1;
  NODE depth = 1;
  THEAD next = HEAD;
  T_PILE_FILE stack;
  stack.Push(S);
  while (!stack.SetIsEmpty()) {
    const NODE x = stack.Front();
    if (next[x] < HEAD[x + 1] && x != T && depth < LMAX) {
      const NODE y = SUCC[next[x]++];
      if (dfn[y] != 0) continue;  // already on the current path
      dfn[y] = ++depth;
      father[y] = x;
      stack.Push(y);
      continue;
    }
    if (x == T) {
      // PATH and LEN end at row MAXNODE + 1.
      if (NPATH == MAXNODE + 1)
        Error("DFSAllPath: plus de " + EdInt(MAXNODE + 1) + " chemins de s=" + EdInt(S) +
              " a t=" + EdInt(T));
      ++NPATH;
      NODE length = 0;
      NODE y = T;
      reversed[++length] = y;
      while (father[y] != y) {
        y = father[y];
        reversed[++length] = y;
      }
      LEN[NPATH] = length;
      for (NODE i = 1; i <= length; ++i) PATH[NPATH][length - i + 1] = reversed[i];
    }
    NODE popped = 0;
    stack.Pop(popped);
    dfn[x] = 0;
    father[x] = 0;
    next[x] = HEAD[x];
    --depth;
  }
}

void T_GRAPHE_LISTE::AllCC(NODE& NCC, TNODEINFO& CC) const {
  if (!SIMPLE) Error("AllCC: graphe non simple");
  const NODE order = GraphOrder();
  for (NODE x = 1; x <= order; ++x) CC[x] = 0;
  NCC = 0;
  TNODEINFO bfn{};
  TNODEINFO father{};
  for (NODE s = 1; s <= order; ++s) {
    if (CC[s] != 0) continue;
    CC[s] = ++NCC;
    BreadthFirst(HEAD, SUCC, s, bfn, father, [&](NODE, NODE y, ARCNUM, bool discovered, NODE) {
      if (discovered) CC[y] = NCC;
    });
  }
}

void T_GRAPHE_LISTE::AllSCC(NODE& NSCC, TNODEINFO& SCC) const {
  const NODE order = GraphOrder();
  T_PILE_FILE component;  // P: nodes of components not yet completed
  T_PILE_FILE search;     // Q: the depth-first search path
  TNODEINFO dfn{};
  TNODEINFO low{};
  // Cursors of nodes not yet visited are untouched by earlier roots, so one
  // copy serves every root.
  THEAD next = HEAD;
  NSCC = 0;
  NODE count = 0;
  for (NODE s = 1; s <= order; ++s) {
    if (dfn[s] != 0) continue;
    dfn[s] = low[s] = ++count;
    component.Push(s);
    search.Push(s);
    while (!search.SetIsEmpty()) {
      const NODE x = search.Front();
      if (next[x] == HEAD[x + 1]) {
        if (low[x] == dfn[x]) {
          ++NSCC;
          NODE y = 0;
          do {
            component.Pop(y);
            SCC[y] = NSCC;
          } while (y != x);
        }
        NODE popped = 0;
        search.Pop(popped);
        if (!search.SetIsEmpty()) {
          const NODE f = search.Front();
          if (low[x] < low[f]) low[f] = low[x];
        }
        continue;
      }
      const NODE y = SUCC[next[x]++];
      if (dfn[y] == 0) {
        dfn[y] = low[y] = ++count;
        component.Push(y);
        search.Push(y);
      } else if (dfn[y] < dfn[x] && component.InSet(y)) {
        if (dfn[y] < low[x]) low[x] = dfn[y];
      }
    }
  }
}

void T_GRAPHE_LISTE::Bipartite(bool& BIP, TNODEINFO& COLOR) const {
  if (!SIMPLE) Error("Bipartite: graphe non simple");
  const NODE order = GraphOrder();
  BIP = true;
  for (NODE x = 1; x <= order; ++x) COLOR[x] = 0;
  T_PILE_FILE queue;
  for (NODE s = 1; s <= order && BIP; ++s) {
    if (COLOR[s] != 0) continue;
    queue.Clear();
    queue.EnQueue(s);
    COLOR[s] = 1;
    do {
      NODE x = 0;
      queue.DeQueue(x);
      for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
        const NODE y = SUCC[k];
        if (COLOR[y] == COLOR[x]) {
          BIP = false;
        } else if (COLOR[y] == 0) {
          queue.EnQueue(y);
          COLOR[y] = static_cast<NODE>(3 - COLOR[x]);
        }
      }
    } while (!queue.SetIsEmpty() && BIP);
  }
}

void T_GRAPHE_LISTE::BuildPreds(T_GRAPHE_LISTE& H, TINVERSE* INV) const {
  if (SIMPLE) Error("BuildPreds: graphe simple");
  // Filling H while reading this graph would overwrite the lists being read.
  if (&H == this) Error("BuildPreds: H est le graphe lui-meme");
  H.NX = NX;
  H.NY = NY;
  H.SIMPLE = SIMPLE;
  H.M = M;
  const NODE order = GraphOrder();
  THEAD indeg{};
  GetInArcs(indeg);
  H.HEAD[0] = 1;
  for (NODE x = 1; x <= order; ++x) H.HEAD[x] = H.HEAD[x - 1] + indeg[x];
  H.HEAD[order + 1] = M + 1;
  for (NODE x = 1; x <= order; ++x) {
    for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k) {
      const NODE y = SUCC[k];
      const ARCNUM slot = --H.HEAD[y];
      H.SUCC[slot] = x;
      if (INV != nullptr) (*INV)[slot] = k;
    }
  }
}

void T_GRAPHE_LISTE::GetCircuit(TNODEINFO& CIRCUIT, NODE& SIZE) const {
  if (SIMPLE) Error("GetCircuit: graphe non oriente");
  const NODE order = GraphOrder();
  TNODEBOOL mark{};
  THEAD next = HEAD;
  T_PILE_FILE stack;
  bool found = false;
  NODE closing = 0;  // the node already on the stack that closes the circuit
  for (NODE s = 1; s <= order && !found; ++s) {
    if (mark[s]) continue;
    stack.Clear();
    stack.Push(s);
    mark[s] = true;
    found = DepthFirst(HEAD, SUCC, next, stack, [&](NODE, NODE y) {
      if (!mark[y]) {
        mark[y] = true;
        return Step::kPush;
      }
      if (!stack.InSet(y)) return Step::kSkip;
      closing = y;
      return Step::kStop;
    });
  }
  SIZE = 0;
  if (!found) return;
  NODE pos = order;
  NODE y = 0;
  do {
    stack.Pop(y);
    CIRCUIT[pos--] = y;
    ++SIZE;
  } while (y != closing);
  for (NODE i = 1; i <= SIZE; ++i) CIRCUIT[i] = CIRCUIT[pos + i];
}

void T_GRAPHE_LISTE::GetLayers(NODE& NLAYER, TNODEINFO& LAYER, TNODEINFO& SORTED) const {
  if (SIMPLE) Error("GetLayers: graphe simple");
  const NODE order = GraphOrder();
  THEAD indeg{};
  GetInArcs(indeg);
  NLAYER = 0;
  NODE assigned = 0;
  T_PILE_FILE queue;
  for (NODE x = 1; x <= order; ++x) {
    LAYER[x] = 0;
    if (indeg[x] == 0) queue.EnQueue(x);
  }
  while (!queue.SetIsEmpty()) {
    ++NLAYER;
    const NODE layer_size = queue.CardOfSet();
    for (NODE i = 0; i < layer_size; ++i) {
      NODE x = 0;
      queue.DeQueue(x);
      LAYER[x] = NLAYER;
      SORTED[++assigned] = x;
      for (ARCNUM k = HEAD[x]; k < HEAD[x + 1]; ++k)
        if (--indeg[SUCC[k]] == 0) queue.EnQueue(SUCC[k]);
    }
  }
  if (assigned < order) NLAYER = 0;
}

}  // namespace suite
