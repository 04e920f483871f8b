// THtNodeList: a node's owning child list, which keeps the sibling chain (both ways) in list
// order, and the non-owning result list of path and selector queries, handed out as
// the reference-counted IHtNodeList with chained operations on the selection.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

class THtNode;
class THtNodeList;

// An object freed while interface references to it remain; the message is the
// class name.
class EInvalidPointer : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

struct THtNodeListEnumerator {
  int32_t FIndex = -1;
  THtNodeList* FList = nullptr;

  explicit THtNodeListEnumerator(THtNodeList* AList) : FList(AList) {}
  bool MoveNext();
  THtNode* GetCurrent() const;
};

inline constexpr platform::com::GUID IID_IHtNodeList = {
    0x6C1E0B52, 0x93D4, 0x4F0A, {0x8B, 0x27, 0x51, 0xC4, 0x0E, 0x9A, 0x3D, 0x71}};

class IHtNodeList : public platform::com::IUnknown {
 public:
  virtual THtNode* GetNode(int32_t Index) const = 0;
  virtual int32_t GetCount() const = 0;
  virtual THtNodeListEnumerator GetEnumerator() = 0;
  virtual THtNode* AddNode(THtNode* Node) = 0;
  virtual String GetAttr(std::u16string_view Name) const = 0;
  virtual void SetAttr(std::u16string_view Name, std::u16string_view Value) = 0;
  virtual String GetCSS(std::u16string_view Name) const = 0;
  virtual void SetCSS(std::u16string_view Name, std::u16string_view Value) = 0;
  virtual String GetHTML() const = 0;
  virtual void SetHTML(const String& Value) = 0;
  virtual String GetText() const = 0;
  virtual void SetText(const String& Value) = 0;
  // The class operations answer the same list.
  virtual IHtNodeList* AddClass(std::u16string_view ClassName) = 0;
  virtual IHtNodeList* RemoveClass(std::u16string_view ClassName) = 0;
  virtual IHtNodeList* ToggleClass(std::u16string_view ClassName) = 0;
  virtual THtNode* FirstNode() const = 0;
  virtual void Remove() = 0;

 protected:
  ~IHtNodeList() = default;
};
using IHtNodeListPtr = platform::com::ComPtr<IHtNodeList>;

// What the selection operations need of the HTML node and the styled node above it
// (style declarations, classes, inner text and markup). The HTML node module fills
// these at start-up; until then they do nothing and answer empty or false. Each
// installed function must itself check that the node is of its class.
struct THtNodeListHtmlOps {
  void (*CSS)(THtNode* Node, const String& Value) = nullptr;
  void (*AddClass)(THtNode* Node, std::u16string_view ClassName) = nullptr;
  void (*RemoveClass)(THtNode* Node, std::u16string_view ClassName) = nullptr;
  bool (*HasClass)(THtNode* Node, std::u16string_view ClassName) = nullptr;
  String (*GetInnerText)(THtNode* Node) = nullptr;
  String (*GetInnerHTML)(THtNode* Node) = nullptr;
  void (*SetInnerHTML)(THtNode* Node, const String& Value) = nullptr;
};
extern THtNodeListHtmlOps HtNodeListHtmlOps;

// Items that RemoveItem and ExtractPositions looked at or moved on this thread: the
// tests hold this linear in the children moved while a tree is built.
extern thread_local constinit int64_t HtNodeListRemovalSteps;
// Grows whenever a child list changes on this thread other than by an item added at its
// end: answers kept about a node's earlier siblings compare it.
extern thread_local constinit uint64_t HtSiblingLinkChanges;

enum THtSortCompareType { scCaseSensitive, scCaseInsensitive, scFloat, scDate };

// Also a TObject, so that scripts can hold a node list as an object value.
class THtNodeList : public THtObjectList, public IHtNodeList, public TObject {
 public:
  explicit THtNodeList(bool AOwnsObjects = true, bool AIsRefCounted = false);
  ~THtNodeList() override;

  // Child lists come from the tree heap, as the nodes do.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  // Frees the list; raises EInvalidPointer (message "THtNodeList") instead while
  // interface references remain.
  void Free();

  int32_t RefCount() const { return FRefCount.load(std::memory_order_relaxed); }
  bool IsRefCounted() const { return FIsRefCounted; }

  // IUnknown: counted only when IsRefCounted; the last Release frees the list.
  platform::com::HRESULT QueryInterface(const platform::com::GUID& iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  // --- items (an owning list keeps the sibling chain) ---

  int32_t Add(THtNode* Node);
  void Insert(int32_t Index, THtNode* Item);
  void Delete(int32_t Index);
  // Takes Item out without freeing it; answers its former index (-1 when absent).
  // Item's own next sibling is left as it was.
  int32_t RemoveItem(THtNode* Item);
  // Takes out the items at the strictly rising positions Indexes without freeing them,
  // in one pass over the list: what RemoveItem does for each in turn, where a long list
  // would be searched and shifted once per item.
  void ExtractPositions(std::span<const int32_t> Indexes);
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Final: THtNode::GetNode reads the items directly.
  THtNode* GetNode(int32_t Index) const final;
  THtNode* operator[](int32_t Index) const { return GetNode(Index); }

  // --- selection operations (those answering a list answer this one) ---

  THtNodeList* on(std::u16string_view EventName, std::u16string_view Func);
  THtNodeList* Attribute(std::u16string_view Name, std::u16string_view Value);
  THtNodeList* Style(std::u16string_view StyleName, std::u16string_view StyleValue);
  THtNodeList* AddClass(std::u16string_view ClassName) override;
  THtNodeList* RemoveClass(std::u16string_view ClassName) override;
  THtNodeList* ToggleClass(std::u16string_view ClassName) override;
  THtNodeList* Each(TObject* Func);
  // These rewrite the list itself; meant for non-owning result lists.
  THtNodeList* First();
  THtNodeList* Last();
  THtNodeList* Parent();
  THtNodeList* Children();
  THtNodeList* Append(const String& Tag);

  // Keys are separated by ","; a key starting with "^" sorts the other way.
  void SortbyAttr(std::u16string_view AttrName, THtSortCompareType Compare, bool Asc);
  // Orders by the script function Compare run on an item and the pivot; Asc has no
  // effect. Swapped siblings are exchanged in their parent's list too.
  void SortElements(TObject* Compare, bool Asc);

  // --- IHtNodeList ---

  int32_t GetCount() const override { return Count(); }
  THtNodeListEnumerator GetEnumerator() override { return THtNodeListEnumerator(this); }
  THtNode* AddNode(THtNode* Node) override;
  String GetAttr(std::u16string_view Name) const override;
  void SetAttr(std::u16string_view Name, std::u16string_view Value) override;
  String GetCSS(std::u16string_view Name) const override;
  void SetCSS(std::u16string_view Name, std::u16string_view Value) override;
  String GetHTML() const override;
  void SetHTML(const String& Value) override;
  String GetText() const override;
  void SetText(const String& Value) override;
  THtNode* FirstNode() const override;
  void Remove() override;

 protected:
  void Notify(TObject* Item, TListNotification Action) override;

 private:
  void Link(int32_t Index);
  void RemoveAt(int32_t Index);
  void ForgetPrevious(THtNode* Item, int32_t Index);
  void RebuildChain();
  template <class Less>
  void QuickSort(int32_t Low, int32_t High, Less&& Compare);
  void ExchangeItems(int32_t Index1, int32_t Index2) { THtObjectList::Exchange(Index1, Index2); }

  std::atomic<int32_t> FRefCount;
  bool FIsRefCounted;
};

}  // namespace vyk
