#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stablelist.h"

using suite::StableList;

namespace {

struct Entry {
  int key = 0;
  std::string name;
};

// What the list holds, read three ways: by position, by iteration, and each
// entry's position found back from its address.
std::vector<int> Keys(const StableList<Entry>& list) {
  std::vector<int> by_position, by_walk;
  for (size_t i = 0; i < list.size(); ++i) {
    by_position.push_back(list[i].key);
    EXPECT_EQ(list.position_of(&list[i]), static_cast<std::ptrdiff_t>(i));
  }
  for (const Entry& e : list) by_walk.push_back(e.key);
  EXPECT_EQ(by_walk, by_position);
  return by_position;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i < to; ++i) r.push_back(i);
  return r;
}

}  // namespace

// Appending fills blocks of 16, 32, 64, ... entries; positions on both sides
// of each block boundary map to the right entry.
TEST(StableList, AppendedEntriesAcrossBlockBoundaries) {
  for (const int n : {0, 1, 15, 16, 17, 48, 49, 112, 113, 1000}) {
    SCOPED_TRACE(n);
    StableList<Entry> list;
    for (int i = 0; i < n; ++i) list.push_back({i, "e"});
    EXPECT_EQ(list.size(), static_cast<size_t>(n));
    EXPECT_EQ(Keys(list), Range(0, n));
  }
}

// The first insertion, deletion or sort switches to the pointer order; every
// address handed out before stays that entry's.
TEST(StableList, AddressesSurviveEveryChange) {
  StableList<Entry> list;
  for (int i = 0; i < 40; ++i) list.push_back({i, "n" + std::to_string(i)});
  Entry* twenty = &list[20];
  Entry* last = &list[39];
  list.insert(0, {-1, "front"});
  list.erase(1);  // key 0
  for (int i = 40; i < 300; ++i) list.push_back({i, "late"});
  list.stable_sort([](const Entry& a, const Entry& b) { return a.key > b.key; });
  EXPECT_EQ(twenty->key, 20);
  EXPECT_EQ(twenty->name, "n20");
  EXPECT_EQ(last->key, 39);
  std::vector<int> expected = Range(1, 300);
  expected.push_back(-1);
  std::reverse(expected.begin(), expected.begin() + 299);
  EXPECT_EQ(Keys(list), expected);

  // A deleted entry's slot serves the next one; no other entry moves.
  const std::ptrdiff_t at = list.position_of(twenty);
  list.erase(static_cast<size_t>(at));
  EXPECT_EQ(list.position_of(twenty), -1);
  list.push_back({1000, "reused"});
  EXPECT_EQ(last->key, 39);
  EXPECT_EQ(list[list.size() - 1].key, 1000);

  Entry stranger;
  EXPECT_EQ(list.position_of(&stranger), -1);
  EXPECT_EQ(list.position_of(nullptr), -1);
}

TEST(StableList, ClearCopyAndMove) {
  StableList<Entry> list;
  for (int i = 0; i < 50; ++i) list.push_back({i, "x"});
  list.erase(3);
  list.clear();  // back to block order, blocks kept
  EXPECT_TRUE(list.empty());
  for (int i = 0; i < 20; ++i) list.push_back({i, "y"});
  EXPECT_EQ(Keys(list), Range(0, 20));

  StableList<Entry> copy = list;
  copy[0].key = 99;
  EXPECT_EQ(list[0].key, 0);  // entries of its own

  Entry* five = &list[5];
  StableList<Entry> moved = std::move(list);
  EXPECT_EQ(&moved[5], five);  // moving keeps the addresses
  EXPECT_TRUE(list.empty());   // NOLINT: the moved-from list is empty and usable
  list.push_back({7, "again"});
  EXPECT_EQ(Keys(list), std::vector<int>{7});
  EXPECT_EQ(moved.size(), 20u);
}
