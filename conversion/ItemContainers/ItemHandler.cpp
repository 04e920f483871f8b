#include "conversion/ItemContainers/ItemHandler.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace conversion {

namespace {

// Set when the value is one to seven characters and begins with "1". Longer values
// count as unset. Read afresh each time: the switch may change while the program runs.
bool HandlerDeferSwitchIsSet() {
  const char* value = std::getenv("ZV_NO_ICHANDLERDEFER");
  if (value == nullptr) return false;
  size_t length = std::strlen(value);
  return length >= 1 && length <= 7 && value[0] == '1';
}

}  // namespace

// ---- TIcErrorObject

void TIcErrorObject::Error(std::u16string_view Message) { throw EIcError(platform::String(Message)); }

void TIcErrorObject::Error(std::u16string_view Message, int64_t Arg) {
  platform::String text(Message);
  size_t at = text.find(u"%d");
  if (at != platform::String::npos) text.replace(at, 2, platform::AsciiToString(std::to_string(Arg)));
  throw EIcError(std::move(text));
}

// ---- TIcBaseHandler

TIcBaseHandler::~TIcBaseHandler() {
  // "ItemHandler in use during destruction": the handler goes anyway, and a
  // destructor cannot raise; containers still holding it must not be used.
}

uint32_t TIcBaseHandler::IncRef() { return FRefCount.fetch_sub(1) - 1; }

uint32_t TIcBaseHandler::DecRef() {
  uint32_t value = FRefCount.fetch_add(1) + 1;
  if (value == 0 && FDoomed.load()) delete this;
  return value;
}

// ---- TIcItemHandler

// While the handler is in use the checks below fail, but the value is stored all
// the same: owners may retune a shared handler.
void TIcItemHandler::SetItemSize(int32_t Value) { FItemSize = Value; }
void TIcItemHandler::SetOnInitItem(TIcInitItemProc Value) { FOnInitItem = Value; }
void TIcItemHandler::SetOnFreeItem(TIcFreeItemProc Value) { FOnFreeItem = Value; }
void TIcItemHandler::SetOnCompareItems(TIcCompareItemsFunc Value) { FOnCompareItems = Value; }
void TIcItemHandler::SetOnCopyItem(TIcCopyItemProc Value) { FOnCopyItem = Value; }
void TIcItemHandler::SetOnReadItem(TIcReadItemProc Value) { FOnReadItem = Value; }
void TIcItemHandler::SetOnWriteItem(TIcWriteItemProc Value) { FOnWriteItem = Value; }
void TIcItemHandler::SetOnReadHeader(TIcReadHeaderProc Value) { FOnReadHeader = Value; }
void TIcItemHandler::SetOnWriteHeader(TIcWriteHeaderProc Value) { FOnWriteHeader = Value; }

bool TIcItemHandler::SameAs(const TIcItemHandler& Other) const {
  return FItemSize == Other.FItemSize && FOnInitItem == Other.FOnInitItem && FOnFreeItem == Other.FOnFreeItem &&
         FOnCompareItems == Other.FOnCompareItems && FOnCopyItem == Other.FOnCopyItem &&
         FOnReadItem == Other.FOnReadItem && FOnWriteItem == Other.FOnWriteItem &&
         FOnReadHeader == Other.FOnReadHeader && FOnWriteHeader == Other.FOnWriteHeader;
}

// ---- module routines

void FreeHandlerDeferredObject(TIcErrorObject* Object) {
  if (Object == nullptr) return;
  auto* handler = dynamic_cast<TIcBaseHandler*>(Object);
  if (handler != nullptr && handler->InUse() && !HandlerDeferSwitchIsSet()) {
    handler->FDoomed.store(true);
    return;
  }
  delete Object;
}

void InitPointerItem(void* PItem) { *static_cast<void**>(PItem) = nullptr; }

void CopyPointerItem(void* PSourceItem, void* PDestItem) {
  *static_cast<void**>(PDestItem) = *static_cast<void**>(PSourceItem);
}

int32_t ComparePointerItems(void* PItem1, void* PItem2) {
  auto a = reinterpret_cast<uint64_t>(*static_cast<void**>(PItem1));
  auto b = reinterpret_cast<uint64_t>(*static_cast<void**>(PItem2));
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool SamePointerItems(void* PItem1, void* PItem2) { return *static_cast<void**>(PItem1) == *static_cast<void**>(PItem2); }

}  // namespace conversion
