/*
 * Tests a descriptor vector, a labelled list of entries with index Idx, value Cnt and name Nme,
 * and the free functions that combine or compare two vectors. The tests cover defaults and Clear,
 * edits by position with bounds checks, searches and removal, entry pointers that stay valid
 * through other edits, sorting, copying and scaling, merging addition, and the metrics with their
 * worked values and NaN results on zero denominators. The metrics merge entries by index in order,
 * sorting unsorted arguments in place first; a vector already flagged sorted is used as it stands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors.h"
#include "palix_descriptor.h"

using namespace suite;

namespace {

const double kNaN = std::nan("");
constexpr double kInf = std::numeric_limits<double>::infinity();

// A vector of (index, value) entries named "n<index>", in the order given.
LRDsc Vec(std::initializer_list<std::pair<int32_t, double>> entries, double label = 0.0) {
  LRDsc v;
  v.SetPrp(label);
  for (const auto& [idx, val] : entries) v.Add(idx, val, "n" + std::to_string(idx));
  return v;
}

std::vector<std::pair<int32_t, double>> Pairs(const LRDsc& v) {
  std::vector<std::pair<int32_t, double>> out;
  for (const RDsc& e : v) out.emplace_back(e.Idx, e.Cnt);
  return out;
}

using P = std::vector<std::pair<int32_t, double>>;

}  // namespace

TEST(DescriptorVector, CreatedAndCleared) {
  LRDsc v;
  EXPECT_EQ(v.Count(), 0);
  EXPECT_FALSE(v.Sorted());
  // The default label is -1e9, and Clear restores it.
  EXPECT_EQ(v.Prp(), -1e9);
  EXPECT_EQ(v.IPrp(), 0);

  v.Add(3, 1.0, "a");
  v.SetPrp(7.0);
  v.SetIPrp(42);
  v.DoSort();
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
  EXPECT_FALSE(v.Sorted());
  EXPECT_EQ(v.Prp(), -1e9);
  EXPECT_EQ(v.IPrp(), 42);  // not an entry property: Clear keeps it
}

TEST(DescriptorVector, PositionalOperations) {
  LRDsc v = Vec({{1, 10}, {2, 20}});
  // Add returns the position of the new entry, here 2 after two entries.
  EXPECT_EQ(v.Add(RDsc{3, 30, "c"}), 2);
  v.Insert(0, RDsc{0, 0.5, "z"});
  v.Insert(v.Count(), RDsc{9, 90, "end"});  // Count itself is a valid insert position
  EXPECT_EQ(Pairs(v), (P{{0, 0.5}, {1, 10}, {2, 20}, {3, 30}, {9, 90}}));
  v.SetRDsc(1, RDsc{5, 55, "five"});
  EXPECT_EQ(v.GetRDsc(1).Nme, "five");
  // Deletion shifts the later entries down: removing (0,0.5) puts (5,55) first.
  v.Delete(0);
  EXPECT_EQ(Pairs(v), (P{{5, 55}, {2, 20}, {3, 30}, {9, 90}}));

  // A position outside the vector fails and changes nothing.
  const P before = Pairs(v);
  const int n = v.Count();
  EXPECT_THROW(v.GetRDsc(-1), ListIndexError);
  EXPECT_THROW(v.GetRDsc(n), ListIndexError);
  EXPECT_THROW(v.SetRDsc(n, RDsc{}), ListIndexError);
  EXPECT_THROW(v.Delete(n), ListIndexError);
  EXPECT_THROW(v.Delete(-1), ListIndexError);
  EXPECT_THROW(v.Insert(n + 1, RDsc{}), ListIndexError);
  EXPECT_THROW(v.Insert(-1, RDsc{}), ListIndexError);
  EXPECT_EQ(Pairs(v), before);
}

// FindRDscIdx returns the first entry with that index or nullptr, and RemoveIdx returns the
// position it removed, or -1 when no entry has that index.
TEST(DescriptorVector, SearchAndRemoveTakeTheFirstMatch) {
  LRDsc v = Vec({{4, 1}, {2, 2}, {4, 3}});
  const RDsc* first = v.FindRDscIdx(4);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Cnt, 1.0);
  EXPECT_EQ(v.FindRDscIdx(8), nullptr);

  v.Add(6, 6.0, "Name");
  EXPECT_EQ(v.FindRDscNme("Name")->Idx, 6);
  EXPECT_EQ(v.FindRDscNme("name"), nullptr);  // case-sensitive

  EXPECT_EQ(v.RemoveIdx(4), 0);
  EXPECT_EQ(Pairs(v), (P{{2, 2}, {4, 3}, {6, 6}}));
  EXPECT_EQ(v.RemoveIdx(99), -1);

  LRDsc other = Vec({{2, 2}});
  // Remove matches by pointer identity: an equal entry held by another vector, or nullptr, gives
  // -1 and removes nothing.
  EXPECT_EQ(v.Remove(other.FindRDscIdx(2)), -1);  // not an entry of v
  EXPECT_EQ(v.Remove(nullptr), -1);
  EXPECT_EQ(v.Count(), 3);
  EXPECT_EQ(v.Remove(v.FindRDscIdx(6)), 2);
  EXPECT_EQ(Pairs(v), (P{{2, 2}, {4, 3}}));
}

// A handed-out entry pointer keeps naming its entry while the vector grows,
// shrinks elsewhere, is sorted or is copied from, until that entry goes.
TEST(DescriptorVector, EntryPointersLastUntilTheEntryIsDeleted) {
  LRDsc v = Vec({{1, 1}, {2, 2}, {3, 3}});
  PRDsc two = v.FindRDscIdx(2);
  ASSERT_NE(two, nullptr);
  for (int i = 0; i < 100; ++i) v.Add(100 + i, i, "grow");
  v.Insert(0, RDsc{-7, 0, "front"});
  // The inserted front entry shifted (1,1) to position 1, so that is the entry removed, leaving
  // -7, 2, 3 and the hundred added entries.
  v.Delete(1);  // index 1
  const auto copy = v.Duplicate();
  v.DoSort();
  EXPECT_EQ(two->Idx, 2);
  EXPECT_EQ(two->Nme, "n2");
  EXPECT_EQ(v.FindRDscIdx(2), two);

  const int pos = v.Remove(two);
  // After sorting, the order is -7, 2, 3, 100 and up, so the removed entry was at position 1 and
  // 102 entries remain.
  EXPECT_EQ(pos, 1);  // after -7 in the sorted vector
  EXPECT_EQ(v.FindRDscIdx(2), nullptr);
  EXPECT_EQ(v.Count(), 102);
  EXPECT_NE(copy->FindRDscIdx(2), nullptr);  // the copy has its own entries
  // A pointer into v is not an entry of the copy, so the copy removes nothing.
  EXPECT_EQ(copy->Remove(v.FindRDscIdx(3)), -1);

  // A slot freed by a deletion serves the next entry without disturbing the others.
  PRDsc three = v.FindRDscIdx(3);
  v.Add(5, 5, "five");
  EXPECT_EQ(three->Idx, 3);
  EXPECT_EQ(v[v.Count() - 1].Idx, 5);
  // PLRDsc is a plain pointer, so ref only refers to the copy, which still owns its 103 entries.
  static_assert(std::is_same_v<PLRDsc, LRDsc*>);
  PLRDsc ref = copy.get();
  EXPECT_EQ(ref->Count(), 103);
}

TEST(DescriptorVector, SortDuplicateRescale) {
  LRDsc v = Vec({{5, 1}, {2, 2}, {5, 3}, {-1, 4}}, 2.5);
  v.DoSort();
  EXPECT_TRUE(v.Sorted());
  // Sorting orders by index only; here the two index-5 entries keep their original order.
  EXPECT_EQ(Pairs(v), (P{{-1, 4}, {2, 2}, {5, 1}, {5, 3}}));
  v.Add(1, 9.0, "late");
  EXPECT_TRUE(v.Sorted());  // appending does not reset the flag

  const auto d = v.Duplicate();
  // The duplicate keeps the label, entries and names but is not flagged sorted.
  EXPECT_FALSE(d->Sorted());
  EXPECT_EQ(d->Prp(), 2.5);
  EXPECT_EQ(Pairs(*d), Pairs(v));
  EXPECT_EQ((*d)[4].Nme, "late");

  // Rescale multiplies every value and ScalProdDscL multiplies again: 4 × 2 × -1 = -8 for index
  // -1.
  d->Rescale(2.0);
  ScalProdDscL(*d, -1.0);
  EXPECT_EQ(Pairs(*d), (P{{-1, -8}, {2, -4}, {5, -2}, {5, -6}, {1, -18}}));
  EXPECT_EQ(Pairs(v)[0].second, 4.0);  // the original is untouched

  // CompareDscL looks only at Idx, returning 1, -1 or 0 whatever the values and names.
  EXPECT_EQ(CompareDscL(RDsc{3, 0, ""}, RDsc{2, 9, ""}), 1);
  EXPECT_EQ(CompareDscL(RDsc{2, 0, ""}, RDsc{3, 0, ""}), -1);
  EXPECT_EQ(CompareDscL(RDsc{3, 1, "a"}, RDsc{3, 2, "b"}), 0);
}

// Addition merges the entries by index into a sorted result, summing values that share an index,
// and keeps the receiver's label. In the first case index 3 gives 1 + 2 = 3.
TEST(DescriptorVector, Addition) {
  struct Case {
    P into, added, sum;
  } cases[] = {
      {{{1, 1}, {3, 1}}, {{2, 5}, {3, 2}, {4, 1}}, {{1, 1}, {2, 5}, {3, 3}, {4, 1}}},
      {{}, {{2, 5}, {7, 1}}, {{2, 5}, {7, 1}}},
      {{{8, 1}}, {{1, 1}, {2, 2}}, {{1, 1}, {2, 2}, {8, 1}}},
      {{{1, 1}, {5, 5}}, {{5, 1}}, {{1, 1}, {5, 6}}},  // last entry of Mol used once
      {{{1, 1}, {2, 2}}, {{9, 9}}, {{1, 1}, {2, 2}, {9, 9}}},
  };
  for (const Case& c : cases) {
    LRDsc a;
    a.SetPrp(3.0);
    for (auto [i, x] : c.into) a.Add(i, x, "a" + std::to_string(i));
    LRDsc b;
    b.SetPrp(-4.0);
    for (auto [i, x] : c.added) b.Add(i, x, "b" + std::to_string(i));
    a.Addition(b);
    EXPECT_EQ(Pairs(a), c.sum);
    EXPECT_TRUE(a.Sorted());
    EXPECT_EQ(a.Prp(), 3.0);
  }

  // Names: common indices keep the receiver's, new ones come with Mol's.
  LRDsc a = Vec({{1, 1}, {3, 1}});
  LRDsc b;
  b.Add(3, 2.0, "other3");
  b.Add(4, 1.0, "other4");
  a.Addition(b);
  EXPECT_EQ(a[1].Nme, "n3");
  EXPECT_EQ(a[2].Nme, "other4");

  LRDsc empty;
  const P before = Pairs(a);
  // An argument with no entries throws ListIndexError and leaves the receiver as it was, while an
  // empty receiver with a non-empty argument works.
  EXPECT_THROW(a.Addition(empty), ListIndexError);
  EXPECT_EQ(Pairs(a), before);
}

TEST(DescriptorVector, AddDscLLeavesItsArgumentsAlone) {
  LRDsc a = Vec({{1, 1}, {3, 1}}, 7.0);
  LRDsc b = Vec({{3, 2}}, 8.0);
  // AddDscL returns a new vector with the first argument's label and leaves both arguments
  // unchanged.
  const auto sum = AddDscL(a, b);
  EXPECT_EQ(Pairs(*sum), (P{{1, 1}, {3, 3}}));
  EXPECT_EQ(sum->Prp(), 7.0);
  EXPECT_EQ(Pairs(a), (P{{1, 1}, {3, 1}}));
  EXPECT_EQ(Pairs(b), (P{{3, 2}}));
}

TEST(DescriptorMetrics, Examples) {
  LRDsc a = Vec({{1, 3}, {2, 4}});
  LRDsc empty;
  // An index present on one side only counts in full: sqrt(3² + 4²) = 5 against the empty vector.
  EXPECT_EQ(EuclidianDscL(a, empty), 5.0);
  EXPECT_EQ(EuclidianDscL(empty, a), 5.0);
  EXPECT_EQ(EuclidianDscL(a, a), 0.0);

  LRDsc p = Vec({{1, 2}, {4, 1}});
  LRDsc q = Vec({{4, 3}, {9, 5}});
  // Only index 4 is shared, so the dot product is 2·0 + 1·3 = 3, and the distance adds differences
  // of 2, 2 and 5.
  EXPECT_EQ(DotProdDscL(p, q), 3.0);
  EXPECT_EQ(EuclidianDscL(p, q), std::sqrt(4.0 + 4.0 + 25.0));

  LRDsc a2 = Vec({{1, 3}, {2, 4}});
  EXPECT_EQ(TanDscL(a, a2), 1.0);
  LRDsc far = Vec({{7, 1}});
  EXPECT_EQ(TanDscL(a, far), 0.0);
  // S12 = 3, S11 = 5, S22 = 34: 3 / 36
  EXPECT_DOUBLE_EQ(TanDscL(p, q), 3.0 / 36.0);
  // TanDscLA raises the TanDscL result to the given power: (3/36)².
  EXPECT_DOUBLE_EQ(TanDscLA(p, q, 2.0), (3.0 / 36.0) * (3.0 / 36.0));

  LRDsc x = Vec({{1, 1}});
  LRDsc y = Vec({{2, 1}});
  LRDsc minus_x = Vec({{1, -2}});
  EXPECT_EQ(CosKern(a, a2), 1.0);
  // The results fit (1 + cos)/2: orthogonal vectors give 0.5 and opposite ones give 0, so
  // CosKernA(x, y, 3) = 0.5³.
  EXPECT_EQ(CosKern(x, y), 0.5);
  EXPECT_EQ(CosKern(x, minus_x), 0.0);
  EXPECT_DOUBLE_EQ(CosKernA(x, y, 3.0), 0.125);

  EXPECT_EQ(RBF(a, a2, 0.7), 1.0);
  // exp(-d²/(2σ²)) with d² = 2 and σ = 1 gives exp(-1).
  EXPECT_DOUBLE_EQ(RBF(x, y, 1.0), std::exp(-1.0));  // distance^2 = 2

  // With exponent 0 the result is 1, even when the base is 0, as for the disjoint a and far.
  EXPECT_EQ(TanDscLA(a, far, 0.0), 1.0);
  EXPECT_EQ(CosKernA(x, y, 0.0), 1.0);
}

TEST(DescriptorMetrics, ZeroDenominators) {
  LRDsc e1, e2;
  // Empty or all-zero vectors make the TanDscL denominator 0, so the result is NaN, as is CosKern
  // against a zero vector.
  EXPECT_TRUE(std::isnan(TanDscL(e1, e2)));
  LRDsc z1 = Vec({{1, 0}}), z2 = Vec({{2, 0}});
  EXPECT_TRUE(std::isnan(TanDscL(z1, z2)));
  LRDsc x = Vec({{1, 1}});
  EXPECT_TRUE(std::isnan(CosKern(x, z1)));
  LRDsc y = Vec({{2, 1}});
  // With sigma 0, a positive distance gives exp(-inf) = 0, while distance 0 gives 0/0 and NaN.
  EXPECT_EQ(RBF(x, y, 0.0), 0.0);
  LRDsc x2 = Vec({{1, 1}});
  EXPECT_TRUE(std::isnan(RBF(x, x2, 0.0)));
}

TEST(DescriptorMetrics, SortUnsortedArgumentsInPlace) {
  LRDsc a = Vec({{5, 1}, {2, 1}});
  LRDsc b = Vec({{2, 1}, {5, 1}});
  EXPECT_FALSE(a.Sorted());
  EXPECT_EQ(EuclidianDscL(a, b), 0.0);  // equal once both are sorted
  EXPECT_TRUE(a.Sorted());
  EXPECT_TRUE(b.Sorted());
  EXPECT_EQ(Pairs(a), (P{{2, 1}, {5, 1}}));

  // A vector marked sorted is trusted as it stands.
  LRDsc c = Vec({{1, 1}});
  c.DoSort();
  c.Add(0, 1.0, "late");
  LRDsc d = Vec({{0, 1}, {1, 1}});
  EXPECT_EQ(Pairs(c), (P{{1, 1}, {0, 1}}));
  // c still holds (1,1) before (0,1) under its sorted flag, so the merge misses the shared indices
  // and two vectors with the same entries come out at a positive distance.
  EXPECT_GT(EuclidianDscL(c, d), 0.0);
}

TEST(DescriptorMetrics, RepeatedAndNegativeIndicesTerminate) {
  // A repeated index meets the other vector's current entry each time.
  LRDsc rep = Vec({{2, 1}, {2, 2}});
  LRDsc one = Vec({{2, 3}});
  EXPECT_EQ(DotProdDscL(rep, one), 3.0);  // (2,1) pairs with (2,3); (2,2) is lone
  // Negative indices (vectors built by hand) are merged like any other.
  LRDsc neg = Vec({{-3, 1}, {2, 1}});
  LRDsc pos = Vec({{2, 1}});
  // The unmatched index -3 with value 1 gives distance 1 in either argument order.
  EXPECT_EQ(EuclidianDscL(neg, pos), 1.0);
  EXPECT_EQ(EuclidianDscL(pos, neg), 1.0);
}

TEST(DescriptorMetrics, RealPower) {
  struct Case {
    double base, exponent, result;
  } cases[] = {
      {2, 3, 8},        {2, -2, 0.25}, {0, 2, 0},     {0, 0, 1},   {kNaN, 0, 1},
      {-2, 3, -8},      {4, 0.5, 2},   {0, -1, kInf}, {1, kInf, kNaN},
      {0.5, 1.5, std::exp(1.5 * std::log(0.5))},
  };
  for (const Case& c : cases) {
    const double r = RealPower(c.base, c.exponent);
    if (std::isnan(c.result))
      EXPECT_TRUE(std::isnan(r)) << c.base << "^" << c.exponent;
    else
      EXPECT_EQ(r, c.result) << c.base << "^" << c.exponent;
  }
  // A negative base with a fractional exponent gives NaN.
  EXPECT_TRUE(std::isnan(RealPower(-2, 0.5)));
}
