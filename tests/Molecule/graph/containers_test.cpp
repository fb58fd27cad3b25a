/*
 * Exercises the graph containers through their public calls: a binary heap ordered by a
 * caller-owned cost array, a set that works as both queue and stack, a hash table of node pairs
 * whose overflow slots are taken downward from the top, and LIFO buckets. Each test checks the
 * results, and the bookkeeping that later calls rely on, such as the heap's position array and the
 * hash table's LOWEST mark. The failure paths are checked too. Out-of-range nodes and empty or
 * full containers must raise the container's own exception type, and FailureText compares the
 * exact message text, spacing included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphcontainers.h"
#include "graphtest_support.h"
#include "rng.h"

using namespace suite;
using moltest::FailureText;

namespace {

// Returns true only when f throws an E. It returns false when f returns normally, and any other
// exception type passes through uncaught.
template <typename E>
bool Raises(const std::function<void()>& f) {
  try {
    f();
  } catch (const E&) {
    return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------ heap

TEST(Heap, OrdersByTheCallersKeysAndKeepsWhereInStep) {
  auto w = std::make_unique<TNODECOST>();
  std::mt19937 gen(7);
  // Seed 7 makes the run repeatable. Keys fall in -100..99, so many of the 1000 nodes share a key.
  for (int x = 1; x <= 1000; ++x) (*w)[x] = static_cast<int32_t>(gen() % 200) - 100;
  T_Heap heap;
  for (NODE x = 1; x <= 1000; ++x) heap.HeapInsert(*w, x);
  EXPECT_EQ(heap.P_NUM(), 1000);
  // Heap order: the node at position i/2 never has a larger key than the node at i (for example,
  // position 3 is the parent of 7). Where of each node must also name its own position.
  for (int i = 2; i <= 1000; ++i) {
    EXPECT_LE((*w)[heap.Lire_Body(static_cast<NODE>(i / 2))],
              (*w)[heap.Lire_Body(static_cast<NODE>(i))]);
    EXPECT_EQ(heap.Lire_Where(heap.Lire_Body(static_cast<NODE>(i))), i);
  }
  // Decrease-key: lowering a key and calling MoveUp brings the node to the root.
  (*w)[500] = -1000;
  // MoveUp needs the node's current Where, so the node must still be held with its position in
  // step.
  heap.MoveUp(*w, 500);
  NODE x = 0;
  // HeapMin removes the root and writes it to x, after which the node no longer counts as held.
  heap.HeapMin(*w, x);
  EXPECT_EQ(x, 500);
  EXPECT_FALSE(heap.InHeap(500));
  std::vector<int32_t> drawn;
  // Draining the other 999 nodes must give keys in non-decreasing order.
  while (!heap.HeapIsEmpty()) {
    heap.HeapMin(*w, x);
    drawn.push_back((*w)[x]);
  }
  EXPECT_EQ(drawn.size(), 999u);
  EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
}

TEST(Heap, EdgeCases) {
  TNODECOST w{};
  T_Heap heap;
  // Equal keys: the first inserted comes out first.
  w[5] = 3;
  w[7] = 3;
  heap.HeapInsert(w, 5);
  heap.HeapInsert(w, 7);
  NODE x = 0;
  heap.HeapMin(w, x);
  EXPECT_EQ(x, 5);
  // The only node: the heap is empty afterwards and its WHERE is 0.
  heap.HeapMin(w, x);
  EXPECT_EQ(x, 7);
  EXPECT_TRUE(heap.HeapIsEmpty());
  // Where 0 means the node is not held.
  EXPECT_EQ(heap.Lire_Where(7), 0);

  // A node already in the heap is not re-ordered by a second insertion.
  w[1] = 10;
  w[2] = 20;
  heap.HeapInsert(w, 1);
  heap.HeapInsert(w, 2);
  w[2] = 0;
  // Node 2 is already held, so this insert neither adds it nor moves it: the count stays 2 and
  // node 1 (key 10) stays at the root although node 2 now has key 0. Only the MoveUp below
  // restores the order.
  heap.HeapInsert(w, 2);
  EXPECT_EQ(heap.P_NUM(), 2);
  EXPECT_EQ(heap.Lire_Body(1), 1);
  heap.MoveUp(w, 2);
  EXPECT_EQ(heap.Lire_Body(1), 2);

  // MoveDown prefers the left child on a tie.
  heap.ClearHeap();
  EXPECT_EQ(heap.Lire_Where(2), 0);
  // Builds a heap by hand: the count is set to 3, and Body and Where are written as a matched pair
  // so that positions 1..3 hold nodes 11, 12 and 13.
  heap.P_NUM(3);
  for (NODE i = 1; i <= 3; ++i) {
    heap.Ecrire_Body(i, static_cast<NODE>(i + 10));
    heap.Ecrire_Where(static_cast<NODE>(i + 10), i);
  }
  w[11] = 9;
  w[12] = 4;
  w[13] = 4;
  // Node 11 (key 9) sits above two children of key 4. It swaps with the left child, so 12 becomes
  // the root and 11 moves to position 2.
  heap.MoveDown(w, 11);
  EXPECT_EQ(heap.Lire_Body(1), 12);
  EXPECT_EQ(heap.Lire_Body(2), 11);
  EXPECT_EQ(heap.Lire_Body(3), 13);
}

TEST(Heap, Failures) {
  TNODECOST w{};
  T_Heap heap;
  NODE x = 77;
  EXPECT_EQ(FailureText([&] { heap.HeapMin(w, x); }),
            "Unite: U_BASE_GRAPHES, Methode : HeapMin, Message : tas vide");
  EXPECT_TRUE(Raises<E_EXCEPTION_HEAP>([&] { heap.HeapMin(w, x); }));
  // A failed HeapMin leaves x and the count as they were.
  EXPECT_EQ(x, 77);
  EXPECT_EQ(heap.P_NUM(), 0);
  // A node the heap does not hold cannot be moved.
  EXPECT_TRUE(Raises<E_EXCEPTION_HEAP>([&] { heap.MoveUp(w, 4); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_HEAP>([&] { heap.MoveDown(w, 4); }));
  // Node 1001 lies beyond the arrays, as does position 1001 for Lire_Body and the count 1001 for
  // P_NUM.
  EXPECT_TRUE(Raises<E_EXCEPTION_HEAP>([&] { heap.HeapInsert(w, 1001); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_HEAP>([&] { heap.Lire_Body(1001); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_HEAP>([&] { heap.P_NUM(1001); }));
  // Positions 1..1000 hold at most 1000 nodes: a 1001st has no position.
  EXPECT_EQ(FailureText([&] {
              T_Heap full;
              for (NODE n = 1; n <= 1000; ++n) full.HeapInsert(w, n);
              EXPECT_EQ(full.P_NUM(), 1000);
              // Node 0 is refused here for the full heap, not as a node number.
              full.HeapInsert(w, 0);
            }),
            "Unite: U_BASE_GRAPHES, Methode : HeapInsert, Message : tas plein");
}

// ------------------------------------------------------------- pile / file

TEST(PileFile, QueueAndStackMixed) {
  T_PILE_FILE set;
  // EnQueue adds at the rear and Push at the front, so the set reads 9, 3, 4.
  set.EnQueue(3);
  set.EnQueue(4);
  set.Push(9);
  EXPECT_EQ(set.Front(), 9);
  EXPECT_EQ(set.Rear(), 4);
  EXPECT_EQ(set.CardOfSet(), 3);
  EXPECT_TRUE(set.InSet(3));
  std::vector<NODE> out;
  NODE x = 0;
  // DeQueue and Pop both take the front, so the mixed calls yield 9, 3, 4 in that order.
  set.DeQueue(x);
  out.push_back(x);
  set.Pop(x);
  out.push_back(x);
  set.DeQueue(x);
  out.push_back(x);
  EXPECT_EQ(out, (std::vector<NODE>{9, 3, 4}));
  EXPECT_FALSE(set.InSet(4));
  EXPECT_TRUE(set.SetIsEmpty());

  // Insertion is idempotent.
  set.EnQueue(3);
  set.EnQueue(3);
  set.Push(3);
  EXPECT_EQ(set.CardOfSet(), 1);
  set.Clear();
  EXPECT_FALSE(set.InSet(3));

  // A stack of the highest node numbers.
  set.Push(1000);
  set.Push(1);
  set.Pop(x);
  EXPECT_EQ(x, 1);
  set.Pop(x);
  EXPECT_EQ(x, 1000);
}

TEST(PileFile, Failures) {
  T_PILE_FILE set;
  set.EnQueue(5);
  NODE x = 0;
  set.DeQueue(x);
  // LAST still holds 5, but the set is empty.
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { set.Front(); }, "Unite: U_BASE_GRAPHES, Methode : Front, Message : ensemble vide"},
      {[&] { set.Rear(); }, "Unite: U_BASE_GRAPHES,  Methode : Rear, Message : ensemble vide"},
      {[&] { set.DeQueue(x); }, "Unite: U_BASE_GRAPHES,Methode : DeQueue, Message : ensemble vide"},
      {[&] { set.Pop(x); }, "Unite: U_BASE_GRAPHES,Methode : DeQueue, Message : ensemble vide"},
  };
  // Each call is made twice: once to compare the text, once to check the exception type.
  for (const Case& c : cases) {
    EXPECT_EQ(FailureText(c.call), c.message);
    EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>(c.call));
  }
  // Failed calls leave the set empty.
  EXPECT_EQ(set.CardOfSet(), 0);
  // 0 marks a non-member and cannot be one; 1001 is beyond the arrays.
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { set.EnQueue(0); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { set.Push(0); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { set.EnQueue(1001); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { set.InSet(1001); }));
  EXPECT_TRUE(set.SetIsEmpty());
}

// ------------------------------------------------------------ hash table

TEST(HashTable, KnownHomeSlots) {
  // A fresh generator seeded 0 gives the value that the first draw after ResetRng(0) must still
  // produce if Hash draws nothing.
  ResetRng(0);
  const uint32_t before = std::mt19937(0)();
  struct Case {
    NODE x, y;
    ARCNUM slot;
  };
  // (10,15) and (14,5) share home slot 56910. The chain tests below rely on that collision.
  const Case cases[] = {
      {1, 1, 41660}, {1, 2, 83320}, {10, 15, 56910}, {14, 5, 56910},
      {85, 108, 0},  {3, 0, 0},     {1000, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(T_HashTable::Hash(c.x, c.y), c.slot) << c.x << "," << c.y;
  // Hashing never draws from the process-wide generator.
  EXPECT_EQ(Rng()(), before);
  EXPECT_TRUE(Raises<E_EXCEPTION_HASHING>([] { T_HashTable::Hash(1001, 1); }));
}

TEST(HashTable, ChainsAndOverflowSlots) {
  auto t = std::make_unique<T_HashTable>();
  // Arrays start zeroed, the work array included.
  EXPECT_EQ(t->Lire_YNode(5), 0);
  // The position array can be read one past MAXARCNUM, while XNode at MAXARCNUM + 2 raises below.
  EXPECT_EQ(t->Lire_ArcPos(MAXARCNUM + 1), 0u);
  EXPECT_EQ(t->Lire_WWork(77), 0);
  // LOWEST starts at 99901 while no overflow slot is used. Each overflow lowers it by one, so the
  // first overflow lands at 99900.
  EXPECT_EQ(t->LOWEST(), 99901u);

  ARCNUM p = 0;
  // HashSearch writes to p the slot that holds the pair or where it would go. HashFound then tells
  // which, and HashCreate must be given that same p.
  t->HashSearch(10, 15, p);
  EXPECT_EQ(p, 56910u);
  EXPECT_FALSE(t->HashFound(10, 15, p));
  t->HashCreate(p, 10, 15, 1);
  EXPECT_EQ(t->LOWEST(), 99901u);
  // Same home slot: the overflow goes to the top of the table.
  t->HashSearch(14, 5, p);
  EXPECT_EQ(p, 56910u);
  EXPECT_FALSE(t->HashFound(14, 5, p));
  t->HashCreate(p, 14, 5, 2);
  EXPECT_EQ(t->LOWEST(), 99900u);
  EXPECT_EQ(t->Lire_XNode(99900), 14);
  // A third pair homed at 56910 goes below, linked from the chain's end.
  NODE x3 = 0, y3 = 0;
  // Brute-force search for a third pair homed at 56910. The break leaves the inner loop, and x3 !=
  // 0 ends the outer one.
  for (NODE x = 1; x <= 1000 && x3 == 0; ++x)
    for (NODE y = 1; y <= 1000; ++y)
      if (!(x == 10 && y == 15) && !(x == 14 && y == 5) && T_HashTable::Hash(x, y) == 56910) {
        x3 = x;
        y3 = y;
        break;
      }
  ASSERT_NE(x3, 0);
  t->HashSearch(x3, y3, p);
  // For a taken home, the search ends at the chain's last slot, 99900. HashCreate puts the pair at
  // 99899 and links it from there.
  EXPECT_EQ(p, 99900u);
  t->HashCreate(p, x3, y3, 3);
  EXPECT_EQ(t->LOWEST(), 99899u);
  t->HashSearch(x3, y3, p);
  EXPECT_TRUE(t->HashFound(x3, y3, p));
  EXPECT_EQ(t->Lire_ArcPos(p), 3u);
  t->HashSearch(10, 15, p);
  EXPECT_EQ(t->Lire_ArcPos(p), 1u);

  // The work array is the callers': copied out whole.
  t->Ecrire_WWork(3, -8);
  auto copy = std::make_unique<TARCCOST>();
  copy->fill(55);
  // Acceder_WWork overwrites the whole copy, so the 55s become the table's zeros.
  t->Acceder_WWork(*copy);
  EXPECT_EQ((*copy)[3], -8);
  EXPECT_EQ((*copy)[4], 0);

  // Clearing empties every slot and resets LOWEST, so a former overflow pair is no longer found.
  t->ClearHashTable();
  EXPECT_EQ(t->LOWEST(), 99901u);
  t->HashSearch(14, 5, p);
  EXPECT_EQ(p, 56910u);
  EXPECT_FALSE(t->HashFound(14, 5, p));

  // Node 0 marks an empty slot: it is no key.
  EXPECT_TRUE(Raises<E_EXCEPTION_HASHING>([&] { t->HashSearch(0, 5, p); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_HASHING>([&] { t->HashCreate(5, 0, 5, 1); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_HASHING>([&] { t->Lire_XNode(MAXARCNUM + 2); }));
}

TEST(HashTable, FullTableKeepsEveryPairAndThenOverflows) {
  auto t = std::make_unique<T_HashTable>();
  struct Pair {
    NODE x, y;
  };
  std::vector<Pair> stored;
  int taken = 0;  // slots 1..MAXARCNUM taken
  NODE x = 1, y = 1;
  auto advance = [&] {
    if (++y > 1000) {
      y = 1;
      ++x;
    }
  };
  ARCNUM p = 0;
  while (taken < MAXARCNUM) {
    t->HashSearch(x, y, p);
    ASSERT_FALSE(t->HashFound(x, y, p));
    const bool home_free = t->Lire_XNode(p) == 0;
    t->HashCreate(p, x, y, static_cast<ARCNUM>(stored.size() + 1));
    // A pair placed in a free home slot 0 takes none of slots 1..MAXARCNUM. Every other placement
    // takes exactly one, either its home or an overflow slot.
    if (!home_free || p != 0) ++taken;
    stored.push_back({x, y});
    advance();
  }
  // Every stored pair must still be found and carry its arc number, i + 1.
  for (size_t i = 0; i < stored.size(); ++i) {
    t->HashSearch(stored[i].x, stored[i].y, p);
    ASSERT_TRUE(t->HashFound(stored[i].x, stored[i].y, p)) << i;
    ASSERT_EQ(t->Lire_ArcPos(p), i + 1);
  }
  // The next pair whose home slot is taken finds no overflow slot.
  for (;; advance()) {
    // Pairs homed at slot 0 are skipped, so the chosen pair's home is one of the full slots
    // 1..MAXARCNUM.
    if (T_HashTable::Hash(x, y) == 0) continue;
    t->HashSearch(x, y, p);
    break;
  }
  EXPECT_EQ(
      FailureText([&] { t->HashCreate(p, x, y, 1); }),
      "Unite : U_BASE_GRAPHES, Methode : HashCreate,Message : debordement de table de hashing");
  EXPECT_TRUE(Raises<E_EXCEPTION_HASHING>([&] { t->HashCreate(p, x, y, 1); }));
  // Once the overflow area is used up, LOWEST is expected to be 0.
  EXPECT_EQ(t->LOWEST(), 0u);
}

// --------------------------------------------------------------- buckets

TEST(BuckSpace, LifoBucketsOfCircularLists) {
  T_BuckSpace b;
  // An empty bucket reports first node 0. Bucket 1023 is the highest accepted, and 1024 raises
  // below.
  EXPECT_EQ(b.Lire_First(1023), 0);
  b.PushInto(1023, 4);
  b.PushInto(1023, 6);
  EXPECT_EQ(b.Lire_First(1023), 6);
  NODE x = 0;
  b.PopFrom(1023, x);
  EXPECT_EQ(x, 6);
  b.PopFrom(1023, x);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(b.Lire_First(1023), 0);

  b.PushInto(2, 4);
  b.PushInto(2, 6);
  // Removing a node that is not first leaves the first node in place.
  b.RemoveFrom(2, 4);
  EXPECT_EQ(b.Lire_First(2), 6);
  b.PushInto(2, 4);
  b.PushInto(2, 1000);
  b.RemoveFrom(2, 1000);  // the first: its successor becomes first
  EXPECT_EQ(b.Lire_First(2), 4);
  b.PopFrom(2, x);
  EXPECT_EQ(x, 4);
  b.PopFrom(2, x);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(b.Lire_First(2), 0);

  // Bucket 1024, node 0 and node 1001 all lie outside the accepted ranges.
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { b.PushInto(1024, 3); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { b.PushInto(1, 0); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { b.PushInto(1, 1001); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { b.Lire_First(1024); }));
  EXPECT_TRUE(Raises<E_EXCEPTION_PILE_FILE>([&] { b.PopFrom(1024, x); }));
}
