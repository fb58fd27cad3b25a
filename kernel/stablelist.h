#pragma once
// A list of entries whose addresses never change: a pointer to an entry stays
// valid, whatever else is appended, inserted, deleted or sorted, until that
// entry itself is deleted or the list is cleared or destroyed.
//
// The entries live in blocks that are never reallocated, block k holding
// 16 * 2^k entries. While entries are only appended (the way the readers and
// the engine fill a list), the list order is the order of the blocks: a walk
// runs through memory front to back and a position maps onto its block by
// arithmetic. The first insertion, deletion or sort builds a separate array
// of pointers in list order; from then on only pointers move.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace suite {

template <class T>
class StableList {
  struct Block {
    std::unique_ptr<T[]> slots;
    size_t size;
  };

  // Walks the blocks while the list is in block order, the pointer array
  // otherwise; iterators compare by position.
  template <class Ref>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Ref*;
    using reference = Ref&;
    Iter() = default;
    Ref& operator*() const { return FAt ? **FAt : *FCur; }
    Ref* operator->() const { return &**this; }
    Iter& operator++() {
      ++FPos;
      if (FAt) {
        ++FAt;
      } else if (++FCur == FEnd && FBlock + 1 < FLastBlock) {
        ++FBlock;
        FCur = FBlock->slots.get();
        FEnd = FCur + FBlock->size;
      }
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iter& Other) const { return FPos == Other.FPos; }

   private:
    friend class StableList;
    size_t FPos = 0;
    T* const* FAt = nullptr;  // indexed lists
    T* FCur = nullptr;        // lists in block order
    T* FEnd = nullptr;
    const Block* FBlock = nullptr;
    const Block* FLastBlock = nullptr;
  };

 public:
  using iterator = Iter<T>;
  using const_iterator = Iter<const T>;

  StableList() = default;
  StableList(const StableList& Other) {
    for (const T& e : Other) push_back(e);
  }
  StableList& operator=(const StableList& Other) {
    if (this != &Other) {
      StableList copy(Other);
      Swap(copy);
    }
    return *this;
  }
  // Moving hands the blocks over: the entries keep their addresses, and the
  // list moved from is left empty.
  StableList(StableList&& Other) noexcept { Swap(Other); }
  StableList& operator=(StableList&& Other) noexcept {
    if (this != &Other) {
      StableList taken(std::move(Other));
      Swap(taken);
    }
    return *this;
  }

  size_t size() const { return FIndexed ? FOrder.size() : FTaken; }
  bool empty() const { return size() == 0; }
  T& operator[](size_t Pos) { return FIndexed ? *FOrder[Pos] : SlotAt(Pos); }
  const T& operator[](size_t Pos) const { return FIndexed ? *FOrder[Pos] : SlotAt(Pos); }
  iterator begin() { return MakeIter<T>(0); }
  iterator end() { return MakeEnd<T>(); }
  const_iterator begin() const { return MakeIter<const T>(0); }
  const_iterator end() const { return MakeEnd<const T>(); }

  T& push_back(T Value) {
    T* slot = NewSlot(std::move(Value));
    if (FIndexed) FOrder.push_back(slot);
    return *slot;
  }
  // Pos 0..size().
  T& insert(size_t Pos, T Value) {
    MakeIndexed();
    T* slot = NewSlot(std::move(Value));
    FOrder.insert(FOrder.begin() + static_cast<std::ptrdiff_t>(Pos), slot);
    return *slot;
  }
  // Pos 0..size()-1; later entries move down one position.
  void erase(size_t Pos) {
    MakeIndexed();
    T* slot = FOrder[Pos];
    FOrder.erase(FOrder.begin() + static_cast<std::ptrdiff_t>(Pos));
    *slot = T{};  // release what the entry holds now, not at the next clear
    FFree.push_back(slot);
  }
  // Position of the entry `Entry` points to; -1 when it is no entry of this list.
  std::ptrdiff_t position_of(const T* Entry) const {
    if (Entry == nullptr) return -1;
    if (FIndexed) {
      auto it = std::find(FOrder.begin(), FOrder.end(), Entry);
      return it == FOrder.end() ? -1 : it - FOrder.begin();
    }
    // Compared as addresses, since Entry may point anywhere.
    const auto at = reinterpret_cast<std::uintptr_t>(Entry);
    size_t base = 0;
    for (size_t k = 0; k < FBlocks.size() && base < FTaken; ++k) {
      const T* first = FBlocks[k].slots.get();
      const size_t used = std::min(FBlocks[k].size, FTaken - base);
      const auto lo = reinterpret_cast<std::uintptr_t>(first);
      if (at >= lo && at < lo + used * sizeof(T) && (at - lo) % sizeof(T) == 0)
        return static_cast<std::ptrdiff_t>(base + (at - lo) / sizeof(T));
      base += FBlocks[k].size;
    }
    return -1;
  }
  // Keeps the blocks for the entries to come, as a cleared vector keeps its
  // capacity: a list cleared and refilled again and again allocates once.
  void clear() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (T& e : *this) e = T{};
    FOrder.clear();
    FFree.clear();
    FIndexed = false;
    FTaken = 0;
    FBlock = 0;
    FSlots = FBlocks.empty() ? nullptr : FBlocks[0].slots.get();
    FSize = FBlocks.empty() ? 0 : FBlocks[0].size;
    FUsed = 0;
  }
  // Reorders the list, entries with equal keys keeping their order; no entry moves.
  template <class Less>
  void stable_sort(Less less) {
    MakeIndexed();
    std::stable_sort(FOrder.begin(), FOrder.end(),
                     [&](const T* a, const T* b) { return less(*a, *b); });
  }

 private:
  static constexpr size_t kFirstBlock = 16;

  // The slot of position Pos while the list is in block order: block k starts
  // at position 16 * (2^k - 1).
  T& SlotAt(size_t Pos) const {
    const size_t k = static_cast<size_t>(std::bit_width(Pos / kFirstBlock + 1)) - 1;
    return FBlocks[k].slots[Pos - kFirstBlock * ((size_t{1} << k) - 1)];
  }

  template <class Ref>
  Iter<Ref> MakeIter(size_t Pos) const {
    Iter<Ref> it;
    it.FPos = Pos;
    if (FIndexed) {
      it.FAt = FOrder.data() + Pos;
    } else if (!FBlocks.empty()) {
      it.FBlock = FBlocks.data();
      it.FLastBlock = FBlocks.data() + FBlocks.size();
      it.FCur = FBlocks[0].slots.get();
      it.FEnd = it.FCur + FBlocks[0].size;
    }
    return it;
  }
  template <class Ref>
  Iter<Ref> MakeEnd() const {
    Iter<Ref> it;
    it.FPos = size();
    return it;
  }

  // From block order to the pointer array, once.
  void MakeIndexed() {
    if (FIndexed) return;
    FOrder.reserve(FTaken);
    for (T& e : *this) FOrder.push_back(&e);
    FIndexed = true;
  }

  T* NewSlot(T&& Value) {
    // The common case, appending into the block being filled, stays inline.
    T* slot = FFree.empty() && FUsed < FSize ? FSlots + FUsed++ : OtherSlot();
    *slot = std::move(Value);
    if (!FIndexed) ++FTaken;
    return slot;
  }

  // A freed slot, else the next block (a kept one after clear, or a new one).
  T* OtherSlot() {
    if (!FFree.empty()) {
      T* slot = FFree.back();
      FFree.pop_back();
      return slot;
    }
    if (FSlots != nullptr) ++FBlock;
    if (FBlock == FBlocks.size()) {
      if (FBlocks.empty()) FBlocks.reserve(8);  // one allocation up to 4080 entries
      const size_t size = kFirstBlock << FBlocks.size();
      FBlocks.push_back(Block{std::make_unique<T[]>(size), size});
    }
    FSlots = FBlocks[FBlock].slots.get();
    FSize = FBlocks[FBlock].size;
    FUsed = 0;
    return FSlots + FUsed++;
  }

  void Swap(StableList& Other) noexcept {
    std::swap(FBlocks, Other.FBlocks);
    std::swap(FBlock, Other.FBlock);
    std::swap(FSlots, Other.FSlots);
    std::swap(FSize, Other.FSize);
    std::swap(FUsed, Other.FUsed);
    std::swap(FTaken, Other.FTaken);
    std::swap(FIndexed, Other.FIndexed);
    std::swap(FFree, Other.FFree);
    std::swap(FOrder, Other.FOrder);
  }

  std::vector<Block> FBlocks;
  size_t FBlock = 0;       // the block being filled, when FSlots is set
  T* FSlots = nullptr;     // its slots
  size_t FSize = 0;        // their number
  size_t FUsed = 0;        // slots taken in it
  size_t FTaken = 0;       // entries, while in block order
  bool FIndexed = false;   // FOrder holds the list order
  std::vector<T*> FFree;   // slots of deleted entries, taken again first
  std::vector<T*> FOrder;
};

}  // namespace suite
