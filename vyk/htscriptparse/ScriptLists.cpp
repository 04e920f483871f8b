/*
 * Implements the bit array, the string list and the object list that scripts work with. TStrings
 * builds its searching, clearing and text conversion on Count, Get, Add and Delete alone, while
 * TStringList and TList keep their items in a vector. Indexes are checked before the vector is
 * touched, and growth is checked with the calling parser before an item is added. A refused call
 * to add or insert therefore leaves the list as it was.
 */
#include "vyk/htscriptparse/ScriptLists.h"

#include <algorithm>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

void HtListIndexError(int32_t Index) {
  throw ERangeError("List index out of bounds (" + std::to_string(Index) + ")");
}

void HtCheckListIndex(int32_t Index, int32_t Count) {
  if (Index < 0 || Index >= Count) HtListIndexError(Index);
}

void HtCheckListGrowth(size_t NewCount) {
  // The limit belongs to the parser whose script is making the call. When there is no calling
  // parser, no limit applies here.
  if (THtScriptParser* p = HtCallingParser()) p->CheckListEntries(NewCount);
}

namespace {

void Check(int32_t Index, int32_t Count) { HtCheckListIndex(Index, Count); }

[[noreturn]] void BitsOutOfRange() { throw EBitsError("Bits index out of range"); }

}  // namespace

// The size may equal kMaxScriptBits, so the highest possible index is one less. Bits gained by
// growing start as False, and shrinking drops the bits past the new end.
void TBits::SetSize(int32_t Value) {
  if (Value < 0 || Value > kMaxScriptBits) BitsOutOfRange();
  FBits.resize(static_cast<size_t>(Value), false);
}

bool TBits::Get(int32_t Index) const {
  if (Index < 0 || Index >= Size()) BitsOutOfRange();
  return FBits[static_cast<size_t>(Index)];
}

// Unlike Get, which refuses an index past the end, writing there grows the array. Put(9, true) on
// 4 bits makes it 10 long, with bits 4 to 8 False.
void TBits::Put(int32_t Index, bool Value) {
  if (Index < 0 || Index >= kMaxScriptBits) BitsOutOfRange();
  if (Index >= Size()) SetSize(Index + 1);
  FBits[static_cast<size_t>(Index)] = Value;
}

// When all bits are set, or there are none, the answer is Size(), the index just past the end.
int32_t TBits::OpenBit() const {
  for (int32_t i = 0; i < Size(); ++i)
    if (!FBits[static_cast<size_t>(i)]) return i;
  return Size();
}

int32_t TStrings::AddString(const String& S) {
  Add(S);
  return Count() - 1;
}

void TStrings::Clear() {
  // Going from the end keeps the remaining indexes valid while items disappear.
  for (int32_t i = Count() - 1; i >= 0; --i) Delete(i);
}

// Letter case does not count, and the first match wins.
int32_t TStrings::IndexOf(const String& S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (platform::SameText(Get(i), S)) return i;
  return -1;
}

String TStrings::Text() const {
  // The joined text is a text the script builds: measured before it is made.
  size_t length = 0;
  // Every line, the last one too, is followed by CR LF, hence the 2: "ab" and "c" need 4 + 3 = 7
  // characters.
  for (int32_t i = 0; i < Count(); ++i) length += Get(i).size() + 2;
  if (THtScriptParser* p = HtCallingParser()) p->CheckTextLength(length);
  String r;
  r.reserve(length);
  for (int32_t i = 0; i < Count(); ++i) r += Get(i) + u"\r\n";
  return r;
}

// CR LF, a lone CR and a lone LF each end one line. An empty line in the middle counts, but a
// break at the very end adds none: "a", CR LF, CR LF, "b" gives three lines, and "a", CR LF gives
// one. Both loops must split by the same rules, or the count checked would not be the count added.
void TStrings::SetText(const String& S) {
  // The lines are counted first: a text of too many lines leaves the list as it was.
  size_t lines = 0;
  for (size_t at = 0; at < S.size(); ++lines) {
    at = S.find_first_of(u"\r\n", at);
    if (at == String::npos) at = S.size();
    if (at < S.size() && S[at] == u'\r') ++at;
    if (at < S.size() && S[at] == u'\n') ++at;
  }
  HtCheckListGrowth(lines);
  Clear();
  size_t start = 0;
  while (start < S.size()) {
    size_t end = S.find_first_of(u"\r\n", start);
    if (end == String::npos) end = S.size();
    Add(S.substr(start, end - start));
    start = end;
    if (start < S.size() && S[start] == u'\r') ++start;
    if (start < S.size() && S[start] == u'\n') ++start;
  }
}

String TStringList::Get(int32_t Index) const {
  Check(Index, Count());
  return FItems[static_cast<size_t>(Index)];
}

void TStringList::Put(int32_t Index, const String& S) {
  Check(Index, Count());
  FItems[static_cast<size_t>(Index)] = S;
}

void TStringList::Add(const String& S) {
  HtCheckListGrowth(FItems.size() + 1);
  FItems.push_back(S);
}

void TStringList::Insert(int32_t Index, const String& S) {
  // An index equal to Count() is allowed here and appends, hence the bound of one more.
  Check(Index, Count() + 1);
  HtCheckListGrowth(FItems.size() + 1);
  FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int32_t Index) {
  Check(Index, Count());
  FItems.erase(FItems.begin() + Index);
}

// The order ignores letter case. The sort is stable, so texts that differ only in case keep their
// places relative to each other: b, A, a becomes A, a, b.
void TStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const String& A, const String& B) {
    return platform::LowerCase(A) < platform::LowerCase(B);
  });
}

TObject* TList::Get(int32_t Index) const {
  Check(Index, Count());
  // The list stores handles, not pointers, and each read turns the handle back into an object.
  return HtObjectOfHandle(FItems[static_cast<size_t>(Index)]);
}

void TList::Put(int32_t Index, TObject* Item) {
  Check(Index, Count());
  FItems[static_cast<size_t>(Index)] = HtObjectHandle(Item);
}

void TList::Add(TObject* Item) {
  HtCheckListGrowth(FItems.size() + 1);
  FItems.push_back(HtObjectHandle(Item));
}

int32_t TList::AddItem(TObject* Item) {
  Add(Item);
  return Count() - 1;
}

void TList::Insert(int32_t Index, TObject* Item) {
  Check(Index, Count() + 1);
  HtCheckListGrowth(FItems.size() + 1);
  FItems.insert(FItems.begin() + Index, HtObjectHandle(Item));
}

void TList::Delete(int32_t Index) {
  Check(Index, Count());
  FItems.erase(FItems.begin() + Index);
}

// Compares the objects that Get returns, not the stored handles, and answers the first match.
int32_t TList::IndexOf(TObject* Item) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i) == Item) return i;
  return -1;
}

// Takes out the first occurrence only and returns the index it had. If the item is not in the
// list, the result is -1 and nothing changes.
int32_t TList::Remove(TObject* Item) {
  const int32_t at = IndexOf(Item);
  if (at >= 0) Delete(at);
  return at;
}

}  // namespace vyk
