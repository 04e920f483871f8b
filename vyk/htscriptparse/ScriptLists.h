// The runtime's lists that scripts make and walk with for-in: strings (TStrings, and the
// list that stores them, TStringList) and references (TList); and the growable bit set
// (TBits). Our own small stand-ins: a
// list keeps its items in order and answers its count anew at every call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// Indexes outside the items raise ERangeError "List index out of bounds (%d)".
[[noreturn]] void HtListIndexError(int32_t Index);
// HtListIndexError unless 0 <= Index < Count.
void HtCheckListIndex(int32_t Index, int32_t Count);
// Before a list grows to NewCount entries: the limit error of the parser whose script
// calls (its MaxListEntries) when that is past it; nothing outside a script's call.
void HtCheckListGrowth(size_t NewCount);

class TStrings : public TObject {
 public:
  virtual int32_t Count() const = 0;
  virtual String Get(int32_t Index) const = 0;
  virtual void Put(int32_t Index, const String& S) = 0;
  virtual void Add(const String& S) = 0;
  // Index may be Count (appends).
  virtual void Insert(int32_t Index, const String& S) = 0;
  virtual void Delete(int32_t Index) = 0;

  // Adds S and answers its index.
  int32_t AddString(const String& S);
  void Clear();
  // The first index of S compared without case, -1 when none.
  int32_t IndexOf(const String& S) const;
  // Every string followed by a carriage return and line feed.
  String Text() const;
  // The lines of S (ended by CR LF, LF or CR; a last line break adds no empty line).
  void SetText(const String& S);
};

class TStringList : public TStrings {
 public:
  int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }
  String Get(int32_t Index) const override;
  void Put(int32_t Index, const String& S) override;
  void Add(const String& S) override;
  void Insert(int32_t Index, const String& S) override;
  void Delete(int32_t Index) override;
  // In order without case, equal strings keeping their order.
  void Sort();

 private:
  std::vector<String> FItems;
};

// References, not owned. Each is kept as the object's script handle, so that an item
// freed meanwhile reads as none instead of freed memory.
class TList : public TObject {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TObject* Get(int32_t Index) const;
  void Put(int32_t Index, TObject* Item);
  void Add(TObject* Item);
  // Adds Item and answers its index.
  int32_t AddItem(TObject* Item);
  // Index may be Count (appends).
  void Insert(int32_t Index, TObject* Item);
  void Delete(int32_t Index);
  // The first index of Item, -1 when none.
  int32_t IndexOf(TObject* Item) const;
  // Deletes the first Item and answers where it was, -1 when none.
  int32_t Remove(TObject* Item);
  void Clear() { FItems.clear(); }

 private:
  std::vector<uint64_t> FItems;
};

class EBitsError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The most bits a set holds.
constexpr int32_t kMaxScriptBits = 1 << 24;

// A growable set of bits, all clear when added. An index below 0, or past the limit,
// raises EBitsError "Bits index out of range"; so does reading past the end.
class TBits : public TObject {
 public:
  int32_t Size() const { return static_cast<int32_t>(FBits.size()); }
  void SetSize(int32_t Value);
  bool Get(int32_t Index) const;
  // Writing past the end grows the set to hold Index.
  void Put(int32_t Index, bool Value);
  // The first clear bit; Size when none is.
  int32_t OpenBit() const;

 private:
  std::vector<bool> FBits;
};

}  // namespace vyk
