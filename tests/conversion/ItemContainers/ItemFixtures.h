// Items and a handler for the container tests: an item is a key and a tag; the
// callbacks compare keys only, so equal keys with different tags show stability.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conversion/ItemContainers/ItemHandler.h"
#include "platform/rtl/BinaryStream.h"

namespace tests {

struct KeyItem {
  int32_t key;
  int32_t tag;
};

inline KeyItem& AsItem(void* PItem) { return *static_cast<KeyItem*>(PItem); }

// What the callbacks saw, in order.
struct CallLog {
  std::vector<int32_t> freed;  // keys
  int32_t inits = 0;
  int32_t sameCalls = 0;
  std::string header;
};
inline CallLog& Calls() {
  static CallLog log;
  return log;
}

inline void InitKeyItem(void* PItem) {
  AsItem(PItem) = {-1, -1};
  ++Calls().inits;
}
inline void FreeKeyItem(void* PItem) { Calls().freed.push_back(AsItem(PItem).key); }
inline void CopyKeyItem(void* PSource, void* PDest) { AsItem(PDest) = AsItem(PSource); }
inline int32_t CompareKeys(void* A, void* B) { return AsItem(A).key < AsItem(B).key ? -1 : AsItem(A).key > AsItem(B).key; }
inline int32_t CompareKeysEx(void* A, void* B, void* Extra) {
  // Extra points at a sign that flips the order.
  return CompareKeys(A, B) * *static_cast<int*>(Extra);
}
inline bool SameKeys(void* A, void* B) {
  ++Calls().sameCalls;
  return AsItem(A).key == AsItem(B).key;
}
inline bool SameKeysEx(void* A, void* B, void*) { return SameKeys(A, B); }
inline void ReadKeyItem(conversion::TIcContainer*, platform::TIcBinaryReader& Reader, void* PItem, void*) {
  AsItem(PItem).key = Reader.ReadInteger();
  AsItem(PItem).tag = Reader.ReadInteger();
}
inline void WriteKeyItem(conversion::TIcContainer*, platform::TIcBinaryWriter& Writer, void* PItem, void*) {
  Writer.WriteInteger(AsItem(PItem).key);
  Writer.WriteInteger(AsItem(PItem).tag);
}

// A handler with every callback; the log starts empty.
inline std::unique_ptr<conversion::TIcItemHandler> MakeKeyHandler() {
  Calls() = CallLog{};
  auto handler = std::make_unique<conversion::TIcItemHandler>();
  handler->SetItemSize(sizeof(KeyItem));
  handler->SetOnInitItem(InitKeyItem);
  handler->SetOnFreeItem(FreeKeyItem);
  handler->SetOnCopyItem(CopyKeyItem);
  handler->SetOnCompareItems(CompareKeys);
  handler->SetOnReadItem(ReadKeyItem);
  handler->SetOnWriteItem(WriteKeyItem);
  return handler;
}

// Items of another size: containers must refuse to mix them with KeyItems.
inline std::unique_ptr<conversion::TIcItemHandler> MakeNarrowHandler() {
  auto handler = std::make_unique<conversion::TIcItemHandler>();
  handler->SetItemSize(4);
  return handler;
}

inline KeyItem Key(int32_t key, int32_t tag = 0) { return {key, tag}; }

}  // namespace tests
