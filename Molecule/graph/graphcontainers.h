#pragma once
// Fixed-capacity containers of node numbers on which the graph algorithms run:
// an indexed min-heap, a set that is both queue and stack, a hash table from
// node pairs to arc numbers and 1024 circular node buckets. None of them
// allocates per element. Node 0 is never a graph node: 0 in a link or
// position array means "no entry".
#include <array>
#include <memory>

#include "errors.h"
#include "graphtypes.h"

namespace suite {

// Raised by the containers; the message names the unit, the method and the
// problem.
class E_EXCEPTION_HEAP : public Failure {
 public:
  using Failure::Failure;
};

class E_EXCEPTION_PILE_FILE : public Failure {
 public:
  using Failure::Failure;
};

class E_EXCEPTION_HASHING : public Failure {
 public:
  using Failure::Failure;
};

// Binary min-heap of nodes over positions 1..NUM, keyed by the caller's cost
// array W (keys are never copied: lowering W[x] and calling MoveUp is a
// decrease-key).
class T_Heap {
 public:
  T_Heap();  // an empty heap
  void ClearHeap();
  bool HeapIsEmpty() const { return NUM == 0; }
  bool InHeap(NODE X) const;
  // Nothing happens when X is already in the heap (its key is not re-ordered).
  void HeapInsert(const TNODECOST& W, NODE X);
  // Removes the root into X; raises on an empty heap.
  void HeapMin(const TNODECOST& W, NODE& X);
  void MoveUp(const TNODECOST& W, NODE X);
  void MoveDown(const TNODECOST& W, NODE X);

  NODE P_NUM() const { return NUM; }
  void P_NUM(NODE N);
  TNODEINFO& PT_BODY() { return BODY; }
  const TNODEINFO& PT_BODY() const { return BODY; }
  TNODEINFO& PT_WHERE() { return WHERE; }
  const TNODEINFO& PT_WHERE() const { return WHERE; }
  NODE Lire_Body(NODE I) const;
  void Ecrire_Body(NODE I, NODE X);
  NODE Lire_Where(NODE I) const;
  void Ecrire_Where(NODE I, NODE X);

 private:
  TNODEINFO BODY{};
  NODE NUM = 0;
  TNODEINFO WHERE{};
};

// A set of distinct nodes in a circular singly linked list: EnQueue/DeQueue
// make a queue, Push/Pop a stack, and both may be mixed on one set.
class T_PILE_FILE {
 public:
  T_PILE_FILE();  // an empty set
  void Clear();
  bool SetIsEmpty() const { return NUM == 0; }
  bool InSet(NODE X) const;
  NODE CardOfSet() const { return NUM; }
  NODE Front() const;
  NODE Rear() const;
  void EnQueue(NODE X);
  void Push(NODE X);
  void DeQueue(NODE& X);
  void Pop(NODE& X);

 private:
  NODE LAST = 0;
  TNODEINFO NEXT{};
  NODE NUM = 0;
};

// Coalesced hash table of node pairs (X, Y) -> arc number. Home slots are
// 0..MAXARCNUM - 1, overflow slots are taken downward from MAXARCNUM; slot
// MAXARCNUM + 1 is never used. WWORK is a work array the table owns for its
// callers and never reads itself.
class T_HashTable {
 public:
  T_HashTable();  // allocates the arrays, all zeroed
  ~T_HashTable();
  T_HashTable(const T_HashTable&) = delete;
  T_HashTable& operator=(const T_HashTable&) = delete;
  // Releases the arrays early; the table is unusable afterwards.
  void Destroy();

  void ClearHashTable();
  // Home slot of the pair: (Y * r) mod MAXARCNUM, r depending on X only.
  static ARCNUM Hash(NODE X, NODE Y);
  // P := the slot holding (X, Y), or the end of the chain where it would go.
  void HashSearch(NODE X, NODE Y, ARCNUM& P) const;
  bool HashFound(NODE X, NODE Y, ARCNUM P) const;
  // Stores (X, Y) with value K; P is what HashSearch returned for a pair it
  // did not find. Raises when no overflow slot is left.
  void HashCreate(ARCNUM P, NODE X, NODE Y, ARCNUM K);
  // The lowest overflow slot taken so far (MAXARCNUM + 1 after a clear).
  ARCNUM LOWEST() const { return LOWEST_; }

  NODE Lire_XNode(ARCNUM I) const;
  void Ecrire_XNode(ARCNUM I, NODE X);
  NODE Lire_YNode(ARCNUM I) const;
  void Ecrire_YNode(ARCNUM I, NODE X);
  ARCNUM Lire_ArcPos(ARCNUM I) const;
  void Ecrire_ArcPos(ARCNUM I, ARCNUM X);
  int32_t Lire_WWork(ARCNUM I) const;
  void Ecrire_WWork(ARCNUM I, int32_t X);
  // Copies the whole work array into OUT (too large to return by value on
  // the stack).
  void Acceder_WWork(TARCCOST& OUT) const;

 private:
  std::unique_ptr<TSUCC> XNODE;
  std::unique_ptr<TSUCC> YNODE;
  std::unique_ptr<TINVERSE> ARCPOS;
  std::unique_ptr<TINVERSE> NEXT;
  ARCNUM LOWEST_ = MAXARCNUM + 1;
  std::unique_ptr<TARCCOST> WWORK;
};

// 1024 buckets (0..UMAX) of nodes, each a circular doubly linked list read
// from FIRST as a LIFO list. A node is in at most one bucket at a time.
class T_BuckSpace {
 public:
  T_BuckSpace();  // every bucket empty
  NODE Lire_First(BUCKNO I) const;
  void Ecrire_First(BUCKNO I, NODE X);
  void PushInto(BUCKNO B, NODE X);
  // The bucket must not be empty (not detected).
  void PopFrom(BUCKNO B, NODE& X);
  // X must be in bucket B (not detected).
  void RemoveFrom(BUCKNO B, NODE X);

 private:
  std::array<NODE, UMAX + 1> FIRST{};
  TNODEINFO NEXT{};
  TNODEINFO PREV{};
};

}  // namespace suite
