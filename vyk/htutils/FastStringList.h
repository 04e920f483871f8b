// TFastStringList: a string list whose lines may carry objects, optionally owned, with
// an optional sorted mode and a binary search for a character buffer among lines kept
// in code-unit order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/IDList.h"
#include "vyk/htutils/Object.h"

namespace vyk {

struct TStringItem {
  platform::String FString;
  TObject* FObject = nullptr;
};

// Compares two texts by the fixed English locale's collation, the way the string
// list orders its lines: letter case counts only with CaseSensitive (lower case
// before upper case then). Answers <0, 0 or >0.
int HtCompareStringsLocale(std::u16string_view A, std::u16string_view B, bool CaseSensitive);

class TFastStringList {
 public:
  TFastStringList() = default;
  TFastStringList(const TFastStringList&) = delete;
  TFastStringList& operator=(const TFastStringList&) = delete;
  virtual ~TFastStringList();

  bool OwnsObjects = false;
  // What Add does on a sorted list with a line that is already there.
  TDuplicates Duplicates = TDuplicates::dupIgnore;

  // Unsorted: appends. Sorted: inserts at the line's place; an equal line already
  // there is answered (dupIgnore), raises "SDuplicateString" (dupError) or gets the
  // new line in front of it (dupAccept).
  int32_t Add(std::u16string_view S) { return AddObject(S, nullptr); }
  int32_t AddObject(std::u16string_view S, TObject* AObject);
  // Raises "SSortedListError" on a sorted list, "SListIndexError" outside 0..Count.
  void Insert(int32_t Index, std::u16string_view S) { InsertObject(Index, S, nullptr); }
  void InsertObject(int32_t Index, std::u16string_view S, TObject* AObject);

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // An index outside the list raises "SListIndexError".
  const platform::String& Get(int32_t Index) const;
  const platform::String& Strings(int32_t Index) const { return Get(Index); }
  // Replaces a line's text; raises "SSortedListError" on a sorted list.
  void Put(int32_t Index, std::u16string_view S);
  TObject* GetObject(int32_t Index) const;
  TObject* Objects(int32_t Index) const { return GetObject(Index); }
  void PutObject(int32_t Index, TObject* AObject);
  // Removes the line; its object is not freed.
  void Delete(int32_t Index);
  // Empties the list; objects are not freed.
  void Clear() { FList.clear(); }
  const std::vector<TStringItem>& List() const { return FList; }

  bool Sorted() const { return FSorted; }
  // Setting true sorts the lines first; setting the current value does nothing.
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool Value);
  // Sorts an unsorted list by CompareStrings; a sorted list is left alone.
  void Sort();

  // Binary search by CompareStrings, meant for a sorted list. True: Index is the first
  // line equal to S. False: Index is where S belongs.
  bool Find(std::u16string_view S, int32_t& Index) const;
  // Sorted: Find, else -1. Unsorted: the first line equal to S by CompareStrings.
  int32_t IndexOf(std::u16string_view S) const;
  int32_t IndexOfObject(const TObject* AObject) const;

  // Frees every line's object, sets it to none, then clears the list.
  void FreeListObjects();
  // Binary search among lines sorted by plain code-unit order.
  bool FindPChar(const char16_t* p, int32_t Len, int32_t& Index) const;

 protected:
  // The order and equality of lines: the locale's collation, with or without case.
  virtual int CompareStrings(std::u16string_view S1, std::u16string_view S2) const;

 private:
  void CheckIndex(int32_t Index) const;

  std::vector<TStringItem> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
};

// Frees the object of every line (the lines and the list stay; objects become none).
void HtFreeStringsObjects(TFastStringList& List);

}  // namespace vyk
