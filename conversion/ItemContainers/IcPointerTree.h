// TIcPointerTree: a tree whose items are one pointer each (the PDF outline store
// keeps its outline records in one). Searches and sorts default to comparing the
// pointers themselves.
#pragma once

#include "conversion/ItemContainers/IcTree.h"

namespace conversion {

class TIcPointerTree : public TIcTree {
 public:
  // The handler's items must be one pointer (ItemSize 8).
  explicit TIcPointerTree(TIcItemHandler* ItemHandler) : TIcTree(ItemHandler) {}

  const char* ClassName() const override { return "TIcPointerTree"; }

  static void* Pointer(void* PItem) { return *static_cast<void**>(PItem); }
  static void SetPointer(void* PItem, void* Value) { *static_cast<void**>(PItem) = Value; }

  using TIcTree::Exists;
  using TIcTree::PItemOf;
  using TIcTree::Sort;
  using TIcTree::SortRecurse;
  // PItem is the address of a pointer to look for, as for any item.
  bool Exists(void* PItem) const { return TIcTree::Exists(PItem, SamePointerItems); }
  void* PItemOf(void* PItem) const { return TIcTree::PItemOf(PItem, SamePointerItems); }
  // By address, ascending.
  void Sort(void* PItem) { TIcTree::Sort(PItem, ComparePointerItems); }
  void SortRecurse(void* PItem) { TIcTree::SortRecurse(PItem, ComparePointerItems); }
};

}  // namespace conversion
