// TFastStringList: a string list whose lines may carry objects, optionally owned, with
// a binary search for a character buffer among lines kept in code-unit order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

struct TStringItem {
  platform::String FString;
  TObject* FObject = nullptr;
};

class TFastStringList {
 public:
  TFastStringList() = default;
  TFastStringList(const TFastStringList&) = delete;
  TFastStringList& operator=(const TFastStringList&) = delete;
  ~TFastStringList();

  bool OwnsObjects = false;

  int32_t Add(std::u16string_view S) { return AddObject(S, nullptr); }
  int32_t AddObject(std::u16string_view S, TObject* AObject);
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  const platform::String& Strings(int32_t Index) const { return FList.at(static_cast<size_t>(Index)).FString; }
  TObject* Objects(int32_t Index) const { return FList.at(static_cast<size_t>(Index)).FObject; }
  void PutObject(int32_t Index, TObject* AObject) { FList.at(static_cast<size_t>(Index)).FObject = AObject; }
  // Removes the line; its object is not freed.
  void Delete(int32_t Index);
  // Empties the list; objects are not freed.
  void Clear() { FList.clear(); }
  const std::vector<TStringItem>& List() const { return FList; }

  // Frees every line's object, sets it to none, then clears the list.
  void FreeListObjects();
  // Binary search among lines sorted by plain code-unit order.
  bool FindPChar(const char16_t* p, int32_t Len, int32_t& Index) const;

 private:
  std::vector<TStringItem> FList;
};

// Frees the object of every line (the lines and the list stay; objects become none).
void HtFreeStringsObjects(TFastStringList& List);

}  // namespace vyk
