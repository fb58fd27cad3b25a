/*
 * Implements the fixed-capacity node containers declared in the header; each method checks its
 * indices against the array bounds and raises its container's own exception type with a message
 * built by Where. The heap keeps BODY (position to node) and WHERE (node to position) as inverses
 * of each other, and every move writes both. The queue/stack set and the buckets are circular
 * lists threaded through per-node link arrays, so a zero link means the node is absent. The hash
 * table chains colliding pairs into overflow slots taken downward from the top, and it hashes with
 * factors computed once per process.
 */
#include "graphcontainers.h"

#include <random>
#include <string>

#include "numtext.h"

namespace suite {

namespace {

// Highest node number a container holds (node arrays are 0..MAXNODE + 1).
constexpr int kTopNode = MAXNODE + 1;

// Gives every container failure the same shape: the unit, then the method, then the problem.
std::string Where(const char* method, const std::string& message) {
  return std::string("Unite: U_BASE_GRAPHES, Methode : ") + method + ", Message : " + message;
}

[[noreturn]] void HeapFault(const char* method, const std::string& message) {
  throw E_EXCEPTION_HEAP(Where(method, message));
}

[[noreturn]] void SetFault(const char* method, const std::string& message) {
  throw E_EXCEPTION_PILE_FILE(Where(method, message));
}

[[noreturn]] void HashFault(const char* method, const std::string& message) {
  throw E_EXCEPTION_HASHING(Where(method, message));
}

std::string NodeOut(long long x) { return "noeud " + IntToStr(x) + " hors limites"; }
std::string IndexOut(long long i) { return "indice " + IntToStr(i) + " hors limites"; }

// A node a container may hold: 1..1000 (0 is "no entry").
bool IsMember(NODE X) { return X >= 1 && X <= kTopNode; }

}  // namespace

// ------------------------------------------------------------------ T_Heap

T_Heap::T_Heap() = default;

// WHERE must be zeroed, not only NUM, because InHeap and HeapInsert read a nonzero WHERE[X] as
// membership. BODY is left alone since only positions 1..NUM are ever read.
void T_Heap::ClearHeap() {
  NUM = 0;
  WHERE.fill(0);
}

bool T_Heap::InHeap(NODE X) const {
  if (X > kTopNode) HeapFault("InHeap", NodeOut(X));
  return WHERE[X] != 0;
}

void T_Heap::HeapInsert(const TNODECOST& W, NODE X) {
  if (X > kTopNode) HeapFault("HeapInsert", NodeOut(X));
  // Because X is already present, its key order is not checked; a caller that changed W[X] must
  // call MoveUp or MoveDown itself.
  if (WHERE[X] != 0) return;
  if (NUM >= kTopNode) HeapFault("HeapInsert", "tas plein");
  ++NUM;
  // The new node starts at the first free leaf and MoveUp lifts it; e.g. with NUM 3 it starts at
  // position 4 and is compared first with BODY[2].
  BODY[NUM] = X;
  WHERE[X] = NUM;
  MoveUp(W, X);
}

void T_Heap::HeapMin(const TNODECOST& W, NODE& X) {
  if (NUM == 0)
    throw E_EXCEPTION_HEAP("Unite: U_BASE_GRAPHES, Methode : HeapMin, Message : tas vide");
  X = BODY[1];
  // X is marked absent before the last leaf is moved into the root's hole and sinks. When X was
  // the only node, NUM drops to 0 and nothing moves.
  WHERE[X] = 0;
  const NODE last = NUM;
  --NUM;
  if (NUM > 0) {
    const NODE y = BODY[last];
    BODY[1] = y;
    WHERE[y] = 1;
    MoveDown(W, y);
  }
}

void T_Heap::MoveUp(const TNODECOST& W, NODE X) {
  if (X > kTopNode || WHERE[X] == 0 || WHERE[X] > NUM)
    HeapFault("MoveUp", "noeud " + IntToStr(X) + " absent du tas");
  // The hole climbs from i to its parent i/2, each larger parent moving down into it. X is written
  // once where the climb stops, not swapped at each step.
  int i = WHERE[X];
  int j = i / 2;
  while (i > 1 && W[BODY[j]] > W[X]) {
    BODY[i] = BODY[j];
    WHERE[BODY[j]] = static_cast<NODE>(i);
    i = j;
    j = i / 2;
  }
  BODY[i] = X;
  WHERE[X] = static_cast<NODE>(i);
}

void T_Heap::MoveDown(const TNODECOST& W, NODE X) {
  if (X > kTopNode || WHERE[X] == 0 || WHERE[X] > NUM)
    HeapFault("MoveDown", "noeud " + IntToStr(X) + " absent du tas");
  const int num = NUM;
  int i = WHERE[X];
  // Ties go to the left child: the right one only when strictly smaller.
  auto child = [&](int at) {
    // Children of at are 2*at and 2*at+1. The right one exists only when j < num; e.g. with num 5
    // and at 2, nodes 4 and 5 are both compared.
    int j = 2 * at;
    if (j < num && W[BODY[j + 1]] < W[BODY[j]]) ++j;
    return j;
  };
  int j = child(i);
  while (j <= num && W[BODY[j]] < W[X]) {
    BODY[i] = BODY[j];
    WHERE[BODY[j]] = static_cast<NODE>(i);
    i = j;
    j = child(i);
  }
  BODY[i] = X;
  WHERE[X] = static_cast<NODE>(i);
}

// Only the count changes; callers that fill PT_BODY and PT_WHERE directly must keep the two arrays
// consistent with it.
void T_Heap::P_NUM(NODE N) {
  if (N > kTopNode) HeapFault("P_NUM", "taille " + IntToStr(N) + " hors limites");
  NUM = N;
}

NODE T_Heap::Lire_Body(NODE I) const {
  if (I > kTopNode) HeapFault("Lire_Body", IndexOut(I));
  return BODY[I];
}

void T_Heap::Ecrire_Body(NODE I, NODE X) {
  if (I > kTopNode) HeapFault("Ecrire_Body", IndexOut(I));
  if (X > kTopNode) HeapFault("Ecrire_Body", NodeOut(X));
  BODY[I] = X;
}

NODE T_Heap::Lire_Where(NODE I) const {
  if (I > kTopNode) HeapFault("Lire_Where", IndexOut(I));
  return WHERE[I];
}

void T_Heap::Ecrire_Where(NODE I, NODE X) {
  if (I > kTopNode) HeapFault("Ecrire_Where", IndexOut(I));
  if (X > kTopNode) HeapFault("Ecrire_Where", IndexOut(X));
  WHERE[I] = X;
}

// ------------------------------------------------------------- T_PILE_FILE

T_PILE_FILE::T_PILE_FILE() = default;

void T_PILE_FILE::Clear() {
  NUM = 0;
  // Zeroing NEXT removes every member. LAST keeps its old value but is read only while NUM > 0.
  NEXT.fill(0);
}

bool T_PILE_FILE::InSet(NODE X) const {
  if (X > kTopNode) SetFault("InSet", NodeOut(X));
  return NEXT[X] != 0;
}

NODE T_PILE_FILE::Front() const {
  if (NUM == 0)
    throw E_EXCEPTION_PILE_FILE("Unite: U_BASE_GRAPHES, Methode : Front, Message : ensemble vide");
  // The circle's LAST is the rear, so the front is one link past it.
  return NEXT[LAST];
}

NODE T_PILE_FILE::Rear() const {
  if (NUM == 0)
    throw E_EXCEPTION_PILE_FILE("Unite: U_BASE_GRAPHES,  Methode : Rear, Message : ensemble vide");
  return LAST;
}

void T_PILE_FILE::EnQueue(NODE X) {
  if (!IsMember(X)) SetFault("EnQueue", NodeOut(X));
  if (NEXT[X] != 0) return;
  if (NUM == 0) {
    // A lone node links to itself. Otherwise X is spliced after LAST and becomes the new LAST;
    // e.g. {5} then EnQueue 7 gives NEXT[7]=5, NEXT[5]=7, LAST=7, and the front is still 5.
    NEXT[X] = X;
  } else {
    NEXT[X] = NEXT[LAST];
    NEXT[LAST] = X;
  }
  LAST = X;
  ++NUM;
}

void T_PILE_FILE::Push(NODE X) {
  if (!IsMember(X)) SetFault("Push", NodeOut(X));
  if (NEXT[X] != 0) return;
  if (NUM == 0) {
    NEXT[X] = X;
    LAST = X;
  } else {
    // X is spliced after LAST but LAST is kept, so X becomes the front that DeQueue and Pop take
    // next; e.g. queue 5,7 then Push 3 yields 3,5,7.
    NEXT[X] = NEXT[LAST];
    NEXT[LAST] = X;
  }
  ++NUM;
}

void T_PILE_FILE::DeQueue(NODE& X) {
  if (NUM == 0)
    throw E_EXCEPTION_PILE_FILE("Unite: U_BASE_GRAPHES,Methode : DeQueue, Message : ensemble vide");
  X = NEXT[LAST];
  // LAST's link skips the front and the front's link is zeroed so InSet reports it gone. With one
  // member LAST equals X, so the second write also clears LAST's link.
  NEXT[LAST] = NEXT[X];
  NEXT[X] = 0;
  --NUM;
}

void T_PILE_FILE::Pop(NODE& X) { DeQueue(X); }

// ------------------------------------------------------------- T_HashTable

namespace {

// r of every node number: the first bounded draw (bound MAXARCNUM) of an
// MT19937 seeded with that number, as the run-time library's integer draw
// makes it. Worked out once, on a private generator, so that hashing costs no
// seeding and never disturbs the process-wide sequence.
const std::array<uint32_t, kTopNode + 1>& HashFactors() {
  // As a function-local static, the table is built on the first call only, and the language makes
  // that initialisation happen once even with concurrent callers.
  static const std::array<uint32_t, kTopNode + 1> factors = [] {
    std::array<uint32_t, kTopNode + 1> r{};
    for (int x = 0; x <= kTopNode; ++x) {
      std::mt19937 gen(static_cast<uint32_t>(x));
      r[x] = static_cast<uint32_t>((static_cast<uint64_t>(gen()) * MAXARCNUM) >> 32);
    }
    return r;
  }();
  return factors;
}

constexpr ARCNUM kTopSlot = MAXARCNUM + 1;

}  // namespace

T_HashTable::T_HashTable()
    : XNODE(std::make_unique<TSUCC>()),
      YNODE(std::make_unique<TSUCC>()),
      ARCPOS(std::make_unique<TINVERSE>()),
      NEXT(std::make_unique<TINVERSE>()),
      WWORK(std::make_unique<TARCCOST>()) {}

T_HashTable::~T_HashTable() = default;

void T_HashTable::Destroy() {
  XNODE.reset();
  YNODE.reset();
  ARCPOS.reset();
  NEXT.reset();
  WWORK.reset();
}

void T_HashTable::ClearHashTable() {
  // A slot is empty when its X is 0. Stored X is always at least 1, so the stale YNODE and ARCPOS
  // entries left here can never match a search.
  LOWEST_ = kTopSlot;
  XNODE->fill(0);
  NEXT->fill(0);
}

ARCNUM T_HashTable::Hash(NODE X, NODE Y) {
  if (X > kTopNode || Y > kTopNode)
    HashFault("Hash", "paire (" + IntToStr(X) + "," + IntToStr(Y) + ") hors limites");
  // The product is formed in 64 bits, so it cannot wrap before the modulus, which yields a home
  // slot in 0..MAXARCNUM-1.
  return static_cast<ARCNUM>((static_cast<uint64_t>(Y) * HashFactors()[X]) % MAXARCNUM);
}

void T_HashTable::HashSearch(NODE X, NODE Y, ARCNUM& P) const {
  if (!IsMember(X)) HashFault("HashSearch", NodeOut(X));
  P = Hash(X, Y);
  const TSUCC& xs = *XNODE;
  const TSUCC& ys = *YNODE;
  const TINVERSE& next = *NEXT;
  // An empty home slot is returned as is. Otherwise the chain is followed until the pair matches
  // or the link is 0. Overflow slots are always above 0, so a 0 link can only mean the end of the
  // chain.
  if (xs[P] == 0) return;
  while (!(xs[P] == X && ys[P] == Y) && next[P] > 0) P = next[P];
}

bool T_HashTable::HashFound(NODE X, NODE Y, ARCNUM P) const {
  if (P > kTopSlot) HashFault("HashFound", IndexOut(P));
  return (*XNODE)[P] == X && (*YNODE)[P] == Y;
}

void T_HashTable::HashCreate(ARCNUM P, NODE X, NODE Y, ARCNUM K) {
  if (!IsMember(X) || Y > kTopNode)
    HashFault("HashCreate", "paire (" + IntToStr(X) + "," + IntToStr(Y) + ") hors limites");
  if (P >= kTopSlot) HashFault("HashCreate", IndexOut(P));
  TSUCC& xs = *XNODE;
  ARCNUM slot = P;
  // When P is occupied, LOWEST_ is lowered to the next free slot above 0 and chained from P; after
  // a clear the first overflow lands in MAXARCNUM. LOWEST_ only moves down, so a slot passed over
  // is not retried.
  if (xs[P] != 0) {
    do {
      if (LOWEST_ > 0) --LOWEST_;
    } while (LOWEST_ > 0 && xs[LOWEST_] != 0);
    if (LOWEST_ == 0)
      throw E_EXCEPTION_HASHING(
          "Unite : U_BASE_GRAPHES, Methode : HashCreate,Message : debordement de table de hashing");
    (*NEXT)[P] = LOWEST_;
    slot = LOWEST_;
  }
  xs[slot] = X;
  (*YNODE)[slot] = Y;
  (*ARCPOS)[slot] = K;
}

NODE T_HashTable::Lire_XNode(ARCNUM I) const {
  if (I > kTopSlot) HashFault("Lire_XNode", IndexOut(I));
  return (*XNODE)[I];
}

void T_HashTable::Ecrire_XNode(ARCNUM I, NODE X) {
  if (I > kTopSlot) HashFault("Ecrire_XNode", IndexOut(I));
  (*XNODE)[I] = X;
}

NODE T_HashTable::Lire_YNode(ARCNUM I) const {
  if (I > kTopSlot) HashFault("Lire_YNode", IndexOut(I));
  return (*YNODE)[I];
}

void T_HashTable::Ecrire_YNode(ARCNUM I, NODE X) {
  if (I > kTopSlot) HashFault("Ecrire_YNode", IndexOut(I));
  (*YNODE)[I] = X;
}

ARCNUM T_HashTable::Lire_ArcPos(ARCNUM I) const {
  if (I > kTopSlot) HashFault("Lire_ArcPos", IndexOut(I));
  return (*ARCPOS)[I];
}

void T_HashTable::Ecrire_ArcPos(ARCNUM I, ARCNUM X) {
  if (I > kTopSlot) HashFault("Ecrire_ArcPos", IndexOut(I));
  (*ARCPOS)[I] = X;
}

int32_t T_HashTable::Lire_WWork(ARCNUM I) const {
  if (I > kTopSlot) HashFault("Lire_WWork", IndexOut(I));
  return (*WWORK)[I];
}

void T_HashTable::Ecrire_WWork(ARCNUM I, int32_t X) {
  if (I > kTopSlot) HashFault("Ecrire_WWork", IndexOut(I));
  (*WWORK)[I] = X;
}

// The whole array is assigned, including entries the caller never wrote.
void T_HashTable::Acceder_WWork(TARCCOST& OUT) const { OUT = *WWORK; }

// ------------------------------------------------------------- T_BuckSpace

namespace {

void CheckBucket(const char* method, BUCKNO B) {
  if (B > UMAX) SetFault(method, "seau " + IntToStr(B) + " hors limites");
}

}  // namespace

T_BuckSpace::T_BuckSpace() = default;

NODE T_BuckSpace::Lire_First(BUCKNO I) const {
  CheckBucket("Lire_First", I);
  return FIRST[I];
}

void T_BuckSpace::Ecrire_First(BUCKNO I, NODE X) {
  CheckBucket("Ecrire_First", I);
  if (X > kTopNode) SetFault("Ecrire_First", NodeOut(X));
  FIRST[I] = X;
}

void T_BuckSpace::PushInto(BUCKNO B, NODE X) {
  CheckBucket("PushInto", B);
  if (!IsMember(X)) SetFault("PushInto", NodeOut(X));
  const NODE first = FIRST[B];
  // An empty bucket gets a self-linked node. Otherwise X is inserted before the old first, at the
  // circle's tail, and then made FIRST, so the most recent node is popped first.
  if (first == 0) {
    NEXT[X] = X;
    PREV[X] = X;
  } else {
    const NODE before = PREV[first];
    NEXT[X] = first;
    PREV[X] = before;
    NEXT[before] = X;
    PREV[first] = X;
  }
  FIRST[B] = X;
}

void T_BuckSpace::PopFrom(BUCKNO B, NODE& X) {
  CheckBucket("PopFrom", B);
  X = FIRST[B];
  RemoveFrom(B, X);
}

void T_BuckSpace::RemoveFrom(BUCKNO B, NODE X) {
  CheckBucket("RemoveFrom", B);
  if (X > kTopNode) SetFault("RemoveFrom", NodeOut(X));
  // A self-linked node is the bucket's only member, so the bucket becomes empty.
  if (NEXT[X] == X) {
    FIRST[B] = 0;
    return;
  }
  const NODE after = NEXT[X];
  const NODE before = PREV[X];
  NEXT[before] = after;
  PREV[after] = before;
  // When the head is removed, its successor becomes the new head, which keeps the LIFO order.
  if (FIRST[B] == X) FIRST[B] = after;
}

}  // namespace suite
