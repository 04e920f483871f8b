// TCSSArena: the memory a style sheet keeps its parsed rules in. Pieces are handed out
// from large blocks and given back all together when the arena goes, so a sheet of
// thousands of rules costs a few dozen heap blocks instead of one or more per token,
// declaration and selector, and tearing it down frees only the blocks.
// TCSSArenaAllocator lets standard containers take their storage from an arena; without
// one it is the ordinary heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vyk {

class TCSSArena {
 public:
  TCSSArena() = default;
  ~TCSSArena();
  TCSSArena(const TCSSArena&) = delete;
  TCSSArena& operator=(const TCSSArena&) = delete;

  // Size bytes aligned to Align (a power of two, at most 16); never nil.
  void* Allocate(size_t Size, size_t Align) {
    auto at = (reinterpret_cast<uintptr_t>(FNext) + (Align - 1)) & ~uintptr_t(Align - 1);
    if (at + Size <= reinterpret_cast<uintptr_t>(FEnd)) {
      FNext = reinterpret_cast<char*>(at + Size);
      return reinterpret_cast<void*>(at);
    }
    return AllocateSlow(Size, Align);
  }
  template <class T>
  T* AllocateArray(size_t Count) {
    return static_cast<T*>(Allocate(Count * sizeof(T), alignof(T)));
  }
  // A copy of Text that lives as long as the arena.
  std::u16string_view Keep(std::u16string_view Text);
  // Text, kept whole (with the zero after its end that readers of strings expect) for as
  // long as the arena lives.
  const std::u16string& KeepString(std::u16string Text);
  // The bytes of the blocks taken from the heap.
  size_t Reserved() const { return FReserved; }

 private:
  struct TBlock {
    TBlock* Prev;
    size_t Size;
  };
  void* AllocateSlow(size_t Size, size_t Align);

  char* FNext = nullptr;
  char* FEnd = nullptr;
  TBlock* FLast = nullptr;
  size_t FBlockSize = 0;
  size_t FReserved = 0;
  std::vector<std::unique_ptr<std::u16string>> FStrings;
};

// Objects of a class deriving from this come from an arena when made with
// new (Arena) T(...) and from the heap otherwise; delete serves both (a piece of an arena
// is given back with the arena, which must outlive the object). A sheet's selectors and
// sections are made so.
class TCSSArenaObject {
 public:
  static void* operator new(size_t Size) { return Place(Size, nullptr); }
  static void* operator new(size_t Size, TCSSArena* Arena) { return Place(Size, Arena); }
  static void operator delete(void* P) noexcept;
  static void operator delete(void* P, TCSSArena*) noexcept { operator delete(P); }

 private:
  // The arena (nil: the heap) is noted in front of the object.
  static constexpr size_t kHeader = 16;
  static void* Place(size_t Size, TCSSArena* Arena);
};

// Storage from an arena, or from the heap without one. Copies of a container go to the
// heap (so a copy taken out of a sheet owns its storage); moves keep their storage only
// between containers of the same arena.
template <class T>
class TCSSArenaAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::false_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  TCSSArenaAllocator() noexcept = default;
  explicit TCSSArenaAllocator(TCSSArena* AArena) noexcept : FArena(AArena) {}
  template <class U>
  TCSSArenaAllocator(const TCSSArenaAllocator<U>& Other) noexcept : FArena(Other.Arena()) {}

  T* allocate(size_t Count) {
    if (FArena) return FArena->AllocateArray<T>(Count);
    return std::allocator<T>().allocate(Count);
  }
  void deallocate(T* P, size_t Count) noexcept {
    if (!FArena) std::allocator<T>().deallocate(P, Count);
  }
  TCSSArenaAllocator select_on_container_copy_construction() const noexcept { return TCSSArenaAllocator(); }
  TCSSArena* Arena() const noexcept { return FArena; }

  template <class U>
  bool operator==(const TCSSArenaAllocator<U>& Other) const noexcept {
    return FArena == Other.Arena();
  }

 private:
  TCSSArena* FArena = nullptr;
};

}  // namespace vyk
