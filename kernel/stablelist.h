#pragma once
// A list of entries whose addresses never change: a pointer to an entry stays
// valid, whatever else is appended, inserted, deleted or sorted, until that
// entry itself is deleted or the list is cleared or destroyed.
//
// The entries live in blocks that are never reallocated; the list order is a
// separate array of pointers, so inserting, deleting and sorting move only
// pointers. Appended entries fill the blocks in order, so a walk over a list
// built by appending still runs through memory front to back.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace suite {

template <class T>
class StableList {
  template <class Ref>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Ref*;
    using reference = Ref&;
    Iter() = default;
    explicit Iter(T* const* At) : FAt(At) {}
    Ref& operator*() const { return **FAt; }
    Ref* operator->() const { return *FAt; }
    Iter& operator++() {
      ++FAt;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++FAt;
      return old;
    }
    bool operator==(const Iter& Other) const { return FAt == Other.FAt; }

   private:
    T* const* FAt = nullptr;
  };

 public:
  using iterator = Iter<T>;
  using const_iterator = Iter<const T>;

  StableList() = default;
  StableList(const StableList& Other) {
    FOrder.reserve(Other.FOrder.size());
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

  size_t size() const { return FOrder.size(); }
  bool empty() const { return FOrder.empty(); }
  T& operator[](size_t Pos) { return *FOrder[Pos]; }
  const T& operator[](size_t Pos) const { return *FOrder[Pos]; }
  iterator begin() { return iterator(FOrder.data()); }
  iterator end() { return iterator(FOrder.data() + FOrder.size()); }
  const_iterator begin() const { return const_iterator(FOrder.data()); }
  const_iterator end() const { return const_iterator(FOrder.data() + FOrder.size()); }

  T& push_back(T Value) {
    T* slot = NewSlot(std::move(Value));
    FOrder.push_back(slot);
    return *slot;
  }
  // Pos 0..size().
  T& insert(size_t Pos, T Value) {
    T* slot = NewSlot(std::move(Value));
    FOrder.insert(FOrder.begin() + static_cast<std::ptrdiff_t>(Pos), slot);
    return *slot;
  }
  // Pos 0..size()-1; later entries move down one position.
  void erase(size_t Pos) {
    T* slot = FOrder[Pos];
    FOrder.erase(FOrder.begin() + static_cast<std::ptrdiff_t>(Pos));
    *slot = T{};  // release what the entry holds now, not at the next clear
    FFree.push_back(slot);
  }
  // Position of the entry `Entry` points to; -1 when it is no entry of this list.
  std::ptrdiff_t position_of(const T* Entry) const {
    if (Entry == nullptr) return -1;
    auto it = std::find(FOrder.begin(), FOrder.end(), Entry);
    return it == FOrder.end() ? -1 : it - FOrder.begin();
  }
  // Keeps the blocks for the entries to come, as a cleared vector keeps its
  // capacity: a list cleared and refilled again and again allocates once.
  void clear() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (T* slot : FOrder) *slot = T{};
    FOrder.clear();
    FFree.clear();
    FBlock = 0;
    FSlots = FBlocks.empty() ? nullptr : FBlocks[0].slots.get();
    FSize = FBlocks.empty() ? 0 : FBlocks[0].size;
    FUsed = 0;
  }
  // Reorders the list, entries with equal keys keeping their order; no entry moves.
  template <class Less>
  void stable_sort(Less less) {
    std::stable_sort(FOrder.begin(), FOrder.end(),
                     [&](const T* a, const T* b) { return less(*a, *b); });
  }

 private:
  // Blocks grow geometrically, so a short list costs one small block and a
  // long one few allocations, up to a cap that bounds the unused tail.
  static constexpr size_t kFirstBlock = 16;
  static constexpr size_t kLargestBlock = 8192;

  T* NewSlot(T&& Value) {
    // The common case, appending into the block being filled, stays inline.
    T* slot = FFree.empty() && FUsed < FSize ? FSlots + FUsed++ : OtherSlot();
    *slot = std::move(Value);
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
      const size_t size =
          FBlocks.empty() ? kFirstBlock : std::min(2 * FBlocks.back().size, kLargestBlock);
      FBlocks.push_back(Block{std::make_unique<T[]>(size), size});
    }
    FSlots = FBlocks[FBlock].slots.get();
    FSize = FBlocks[FBlock].size;
    FUsed = 0;
    const size_t need = FOrder.size() + FSize;
    if (FOrder.capacity() < need) FOrder.reserve(std::max(need, 2 * FOrder.capacity()));
    return FSlots + FUsed++;
  }

  void Swap(StableList& Other) noexcept {
    std::swap(FBlocks, Other.FBlocks);
    std::swap(FBlock, Other.FBlock);
    std::swap(FSlots, Other.FSlots);
    std::swap(FSize, Other.FSize);
    std::swap(FUsed, Other.FUsed);
    std::swap(FFree, Other.FFree);
    std::swap(FOrder, Other.FOrder);
  }

  struct Block {
    std::unique_ptr<T[]> slots;
    size_t size;
  };
  std::vector<Block> FBlocks;
  size_t FBlock = 0;       // the block being filled, when FSlots is set
  T* FSlots = nullptr;     // its slots
  size_t FSize = 0;        // their number
  size_t FUsed = 0;        // slots taken in it
  std::vector<T*> FFree;  // slots of deleted entries, taken again first
  std::vector<T*> FOrder;
};

}  // namespace suite
