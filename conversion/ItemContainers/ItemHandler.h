// Item handlers: what the item containers know of their items (size and callbacks),
// shared by any number of containers and counted by them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace platform {
class TIcBinaryReader;
class TIcBinaryWriter;
}  // namespace platform

namespace conversion {

using platform::TIcBinaryReader;
using platform::TIcBinaryWriter;

class TIcContainer;

// A failed check of the item containers, carrying the check's message.
class EIcError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Item pointers are the addresses of an item's first byte inside a container.
using TIcInitItemProc = void (*)(void* PItem);
using TIcFreeItemProc = void (*)(void* PItem);
using TIcCopyItemProc = void (*)(void* PSourceItem, void* PDestItem);
using TIcCompareItemsFunc = int32_t (*)(void* PItem1, void* PItem2);
using TIcCompareItemsExFunc = int32_t (*)(void* PItem1, void* PItem2, void* Extra);
using TIcSameItemsFunc = bool (*)(void* PItem1, void* PItem2);
using TIcSameItemsExFunc = bool (*)(void* PItem1, void* PItem2, void* Extra);
// Bound routines: may carry their object.
using TIcIterateItemProc = std::function<void(void* PItem)>;
using TIcIterateItemExFunc = std::function<bool(void* PItem, void* Extra)>;
using TIcReadHeaderProc = void (*)(TIcContainer* Sender, TIcBinaryReader& Reader, void* Extra);
using TIcReadItemProc = void (*)(TIcContainer* Sender, TIcBinaryReader& Reader, void* PItem, void* Extra);
using TIcWriteHeaderProc = void (*)(TIcContainer* Sender, TIcBinaryWriter& Writer, void* Extra);
using TIcWriteItemProc = void (*)(TIcContainer* Sender, TIcBinaryWriter& Writer, void* PItem, void* Extra);

// The module's base: one reporting point for failed checks.
class TIcErrorObject {
 public:
  virtual ~TIcErrorObject() = default;

  // Raises EIcError with the message; "%d" in it takes Arg.
  [[noreturn]] static void Error(std::u16string_view Message);
  [[noreturn]] static void Error(std::u16string_view Message, int64_t Arg);
};

class TIcBaseHandler : public TIcErrorObject {
 public:
  TIcBaseHandler() = default;
  TIcBaseHandler(const TIcBaseHandler&) = delete;
  TIcBaseHandler& operator=(const TIcBaseHandler&) = delete;
  ~TIcBaseHandler() override;

  // The count of holders is kept negated: 0 none, 2^32 - 1 one, 2^32 - 2 two.
  uint32_t RefCount() const { return FRefCount.load(); }
  bool InUse() const { return FRefCount.load() != 0; }
  bool Doomed() const { return FDoomed.load(); }

  // IncRef lowers the raw field, DecRef raises it; both answer the new value.
  // DecRef frees a doomed handler whose last holder lets go.
  uint32_t IncRef();
  uint32_t DecRef();

 private:
  friend void FreeHandlerDeferredObject(TIcErrorObject* Object);
  std::atomic<uint32_t> FRefCount{0};
  std::atomic<bool> FDoomed{false};
};

// Setters store their value even while containers hold the handler; changing
// ItemSize or callbacks under full containers is the owner's business.
class TIcItemHandler : public TIcBaseHandler {
 public:
  int32_t ItemSize() const { return FItemSize; }
  TIcInitItemProc OnInitItem() const { return FOnInitItem; }
  TIcFreeItemProc OnFreeItem() const { return FOnFreeItem; }
  TIcCompareItemsFunc OnCompareItems() const { return FOnCompareItems; }
  TIcCopyItemProc OnCopyItem() const { return FOnCopyItem; }
  TIcReadItemProc OnReadItem() const { return FOnReadItem; }
  TIcWriteItemProc OnWriteItem() const { return FOnWriteItem; }
  TIcReadHeaderProc OnReadHeader() const { return FOnReadHeader; }
  TIcWriteHeaderProc OnWriteHeader() const { return FOnWriteHeader; }

  void SetItemSize(int32_t Value);
  void SetOnInitItem(TIcInitItemProc Value);
  void SetOnFreeItem(TIcFreeItemProc Value);
  void SetOnCompareItems(TIcCompareItemsFunc Value);
  void SetOnCopyItem(TIcCopyItemProc Value);
  void SetOnReadItem(TIcReadItemProc Value);
  void SetOnWriteItem(TIcWriteItemProc Value);
  void SetOnReadHeader(TIcReadHeaderProc Value);
  void SetOnWriteHeader(TIcWriteHeaderProc Value);

  // Same size and callbacks: items of one can be handled by the other.
  bool SameAs(const TIcItemHandler& Other) const;

 private:
  int32_t FItemSize = 0;
  TIcInitItemProc FOnInitItem = nullptr;
  TIcFreeItemProc FOnFreeItem = nullptr;
  TIcCompareItemsFunc FOnCompareItems = nullptr;
  TIcCopyItemProc FOnCopyItem = nullptr;
  TIcReadItemProc FOnReadItem = nullptr;
  TIcWriteItemProc FOnWriteItem = nullptr;
  TIcReadHeaderProc FOnReadHeader = nullptr;
  TIcWriteHeaderProc FOnWriteHeader = nullptr;
};

// Releases a module object that may be a handler still held by containers: such a
// handler is marked doomed and freed by the last container that lets go, unless
// ZV_NO_ICHANDLERDEFER is set. Anything else is freed at once. The variable is
// emptied first.
void FreeHandlerDeferredObject(TIcErrorObject* Object);
template <typename T>
void FreeHandlerDeferred(T*& Object) {
  TIcErrorObject* taken = Object;
  Object = nullptr;
  FreeHandlerDeferredObject(taken);
}

// Callbacks for items that are one pointer each.
void InitPointerItem(void* PItem);
void CopyPointerItem(void* PSourceItem, void* PDestItem);
int32_t ComparePointerItems(void* PItem1, void* PItem2);
bool SamePointerItems(void* PItem1, void* PItem2);

}  // namespace conversion
