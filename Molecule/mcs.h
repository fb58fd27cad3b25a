#pragma once
// Maximum common substructure of two molecules by the clique method.
//
// Vertex v of the compatibility graph is the pair (Index1[v], Index2[v]) of an
// atom of the first molecule and an atom of the second with the same symbol,
// numbered 1.. with the first molecule's atom in the outer loop. Two vertices
// are joined when their atoms are distinct on both sides, agree on bonding
// (no bond on either side, or bonds of one code) and, with bUseDist, lie the
// same number of bonds apart (at most 20; farther or unconnected counts as
// 32767). The dynamic graph keeps the edges whose common bond has a
// reaction-change code (14 or more).
//
// The search accepts only cliques that hold a dynamic edge, so it is meant for
// reaction graphs: on ordinary molecules it answers with the first compatible
// pair. Of several largest cliques the first one met wins: candidates are
// tried in increasing vertex order, and the search of each vertex runs again
// on every prefix of its candidate list. The search cuts a branch only when
// none of its cliques could replace the best: when a colour count of the
// candidates shows that none is larger, or when no dynamic edge can be reached
// in it. So the cuts decide nothing but the time.
//
// Errors are raised through T_GRAPHE::Error.
#include <cstdint>
#include <vector>

#include "moleculebase.h"
#include "textfiles.h"

namespace suite {

// Most vertices of a compatibility graph: its two bit matrices then take
// about 100 MB.
constexpr int32_t kMaxCompatibilityVertices = 20000;
// Default budget of a clique search: the units of work it may use before it
// gives up: a refusal takes from under a minute to about two and a half
// minutes of processor time in SearchClique, by processor (figures in
// Molecule/graph/README.md). It is ten full rounds of the turns (twice 100 000 *
// (2^10 - 1)), so that each of the two ways has half of it. The search in
// vertex order on its own counts one unit per search-tree node (call of
// RecursiveSearchClique); SearchClique counts as it says.
constexpr uint64_t kCliqueSearchBudget = 204600000;
// SearchClique's first share of its budget, for the search in vertex order
// (all of a smaller budget); the shares after it double.
constexpr uint64_t kCliqueGuardNodes = 100000;

// A dynamic bit set: positions 0..Size()-1, all clear when made.
class TBits {
 public:
  TBits() = default;
  explicit TBits(size_t size) : size_(size), words_((size + 63) / 64, 0) {}
  size_t Size() const { return size_; }
  bool operator[](size_t i) const { return i < size_ && ((words_[i >> 6] >> (i & 63)) & 1u) != 0; }
  // Positions outside 0..Size()-1 are refused.
  void Set(size_t i, bool on = true);
  // The positions as 64-bit words, position i at bit i % 64 of word i / 64;
  // bits past Size() are clear.
  const uint64_t* Words() const { return words_.data(); }
  size_t WordCount() const { return words_.size(); }

 private:
  size_t size_ = 0;
  std::vector<uint64_t> words_;
};

// Number of set positions among 0..Size()-1.
int32_t CountOn(const TBits& BV);

// Adjacency matrix of a compatibility graph with vertices 1..n: n+1 bit rows of
// n+1 positions, row and column 0 unused, all false when made.
class AAoB {
 public:
  AAoB() = default;
  explicit AAoB(size_t size) : rows_(size, TBits(size)) {}
  // Number of rows (n + 1 for vertices 1..n).
  size_t Size() const { return rows_.size(); }
  const TBits& operator[](size_t p) const { return rows_.at(p); }
  void Set(size_t p, size_t q, bool on) { rows_.at(p).Set(q, on); }

 private:
  std::vector<TBits> rows_;
};

// Vertex lists of a compatibility graph (pairs, cliques, candidates), used
// from position 1.
using TVertexList = std::vector<NODE>;

// The number of atom pairs with equal symbols (exact comparison).
int32_t CalcCompatibilityGraphSize(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2);

// Fills Index1/Index2[1..n] with the vertex pairs and makes both matrices
// afresh with n+1 rows. Refuses n above kMaxCompatibilityVertices. The
// molecules are not changed.
void MakeCompatibilityGraph(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2, bool bUseDist,
                            AAoB& DynCompatGraph, AAoB& CompatGraph, TVertexList& Index1,
                            TVertexList& Index2);

// Size of the best accepted clique of Graph over vertices 1..SizeGraph, or 1
// when none is accepted; an accepted clique goes to MaxClique[1..size] in the
// order it was built (increasing), and MaxClique is not touched otherwise (it
// is grown to SizeGraph+1 entries when shorter). Graph must be symmetric, as
// MakeCompatibilityGraph makes it. A DynGraph without edges gives 1 at once.
// Raises "MCS: recherche interrompue apres <Budget> noeuds" when the search
// needs more than Budget units of work (the text says nodes whatever the unit).
//
// The answer is that of the search in vertex order (SearchCliqueInOrder),
// reached by whichever of two ways finishes first. They take turns on shares
// of the budget, the first kCliqueGuardNodes (all of a smaller budget), each
// share after that twice the last, the search in vertex order first in each
// round, and each goes on each turn where it stopped. So the search in vertex
// order gets at least half of any budget, and the two-step search at least a
// quarter of a budget of twice the first share or more, nearly a third of a
// large one, and half of the default budget (102 300 000 units each): an
// input that one of them finishes within its part is answered. The search in
// vertex order is quick on inputs whose largest clique it meets early, however
// hard that clique is to prove largest.
// No clique is larger than the fewer of the atoms either side has in the
// graph (with the atom lists of the options), nor than a size the two-step
// search has proven: once the search in vertex order holds a clique of that
// size it is the answer, and once the two-step search has sized the largest
// clique at the atoms' bound it goes straight to finding the first one. The
// other way is a search in two steps, which runs on a thread of its own that
// waits while the other way has its turn (one processor at a time); when no
// thread can be made it runs in the calling thread instead, from its start
// again on each of its shares. First an exact search for
// the largest size of a clique that holds a dynamic pair: such a clique is the
// pair and a clique of the pair's common neighbours, searched with the
// vertices in smallest-last order and colour bounds. Every accepted clique
// holds a dynamic pair and every clique holding one is accepted, so this is
// the size the search in vertex order ends with (a clique without one is never
// accepted, so the sizes of those do not count, whatever their subsets hold).
// Then the first clique of that
// size in the search's order: the order meets cliques of one size by first
// vertex, then last vertex, then vertex list, so the exact search finds the
// first vertex and the last, and the search in vertex order runs on the
// vertices between them with its best size started one below the largest.
// That start cuts only branches without a clique of the largest size, so the
// first one it meets is the one met from size 1.
// With the atom lists of the options, the exact search also bounds a set's
// cliques by the fewer of its distinct first and second atoms.
// The budget counts the work of both ways together, charged for the work
// each really does so that a unit takes about the same time in either and on
// every input, and a refusal comes after a like time: one unit per 512 word
// reads of the colourings, candidate sets and atom groups, pairs weighed,
// nodes entered, tests of a candidate for a dynamic edge to the clique and
// subgraphs copied (a node counts as 64 words, a colouring step 16, an atom
// group weighed 3 more than its words, a matrix cell read at random 4; a
// subgraph is copied a row at a time, 12 for each word of a row read, 4 for
// each bit visited of the lesser of a member's neighbours and non-neighbours,
// 16 for each member in each of its passes, 3 for each degree read to take
// the members out in smallest-last order). Bits are counted with the
// processor's instruction where it has one (not in a thread-sanitized build);
// the count is the same either way.
NODE SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget = kCliqueSearchBudget);

// How SearchClique may go about its search; the answer is the same.
struct TCliqueSearchOptions {
  // The vertex pairs of MakeCompatibilityGraph, positions 1..SizeGraph: the
  // exact search then also bounds a set's cliques by how many distinct atoms
  // it holds on each side. Lists that do not fit Graph are not used.
  const TVertexList* Index1 = nullptr;
  const TVertexList* Index2 = nullptr;
  // Whether the search in vertex order takes its turns (off only to time the
  // two-step search on its own, on the whole budget).
  bool Guard = true;
  // Whether the two-step search takes its turns (off only to time the search
  // in vertex order on its own, on the whole budget, charged as it is here).
  bool TwoStep = true;
};
// The same without raising: Nodes is the budget used, never more than Budget.
// Returns whether the search completed; when it did not, MaxSizeClique and
// MaxClique hold the largest accepted clique met so far (increasing), which
// need not be the answer, or 1 with MaxClique untouched.
bool SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget, NODE& MaxSizeClique, uint64_t& Nodes);
bool SearchClique(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph, TVertexList& MaxClique,
                  uint64_t Budget, NODE& MaxSizeClique, uint64_t& Nodes,
                  const TCliqueSearchOptions& Options);
// The search in vertex order alone, its best size starting at 1: every vertex
// with each prefix of its candidate list, candidates in increasing order, a
// branch cut only when no clique of it could replace the best (colour bounds,
// no reachable dynamic pair). The same answers as SearchClique, but it proves
// each larger size in turn and can need far more nodes; kept to check the
// faster search against. Without completing, the best clique found so far.
bool SearchCliqueInOrder(const AAoB& Graph, const AAoB& DynGraph, NODE SizeGraph,
                         TVertexList& MaxClique, uint64_t Budget, NODE& MaxSizeClique,
                         uint64_t& Nodes);

// One branch of the search: Clique[1..SizeClique] with the vertices that may
// extend it, Candidates[1..NumCandidates], each joined to every member and
// listed in increasing order. DynDef says whether the clique holds a dynamic
// edge; inside the search it is carried down so that a leaf need not test
// every pair, and here the clique given is tested instead, so the flag never
// changes the result.
// A larger accepted clique replaces MaxClique and MaxSizeClique. Each call of
// the branch, this one included, counts one node against Budget; returns
// false when the budget ran out.
bool RecursiveSearchClique(const AAoB& Graph, const AAoB& DynGraph, bool DynDef,
                           const TVertexList& Clique, NODE SizeClique,
                           const TVertexList& Candidates, NODE NumCandidates,
                           TVertexList& MaxClique, NODE& MaxSizeClique, uint64_t Budget,
                           uint64_t& Nodes);

// The size of the common substructure, with its atoms in First[1..size]
// (Mol1) and Second[1..size] (Mol2); 0, with First and Second untouched, when
// the molecules share no atom symbol. When no clique is accepted the answer is
// 1 with the first compatible pair. Raises (First and Second untouched) when
// the search runs out of its budget or the compatibility graph is too large.
NODE MCS(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2, bool bUseDist, TNODEINFO& First,
         TNODEINFO& Second, uint64_t Budget = kCliqueSearchBudget);
// The same without raising on the budget: Size and the two arrays hold the
// best result found within it; returns whether the search completed.
bool MCS(const TMoleculeBase& Mol1, const TMoleculeBase& Mol2, bool bUseDist, TNODEINFO& First,
         TNODEINFO& Second, uint64_t Budget, NODE& Size);

// Writes the substructure of Mol made of the atoms First[1..SzeMCS] (numbered
// 1..SzeMCS in that order) and of the bonds of Mol between them as one SDF
// record at the writer's position: an empty name line, "  MaxCommonSubstructure",
// an empty line, the counts line, the atoms, the bonds, "M  END", an empty line
// and "$$$$". Each atom line has zero coordinates, the symbol and, in the
// atom-atom mapping column, the atom's number in Mol; charges and coordinates
// are not written, and a symbol longer than three characters is written whole
// and shifts the columns after it. A bond line carries the bond code as its
// type, except the reaction-change codes 14..33, which are written as two-digit
// types with reacting centre 4 or 8 (81..84, 18, 28, 38, 48 / 12, 13, 14, 21,
// 23, 24, 31, 32, 34, 41, 42, 43): the suite's readers take such a type for the
// unrecognised bond (98), so those bonds do not read back to their codes.
// Mol is not changed; a write error is the writer's FileError.
void ResultInSDF(const TMoleculeBase& Mol, const TNODEINFO& First, NODE SzeMCS,
                 LineWriter& FileOut);

}  // namespace suite
