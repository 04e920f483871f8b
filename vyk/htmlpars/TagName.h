// THtTagName: a node's tag, held by reference to one shared, immutable copy of each
// name. A tree has a node per element and per run of text but a few dozen distinct tags;
// text nodes, whose tag is empty, hold no record at all. It reads like the tag's text:
// the string operations the node code uses are here, and it turns into the text where
// one is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/ConstInit.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/SharedRecords.h"

namespace vyk {

using platform::String;

class THtTagName {
 public:
  // The shared record, reached only through names and the thread's table.
  struct TRecord : THtSharedRecordHeader {
    String Name;
  };

  THtTagName() noexcept : FRecord(EmptyRecord()) {}
  THtTagName(const THtTagName& Other) noexcept : FRecord(Other.FRecord) { Retain(FRecord); }
  THtTagName& operator=(const THtTagName& Other) noexcept {
    Retain(Other.FRecord);
    Release(FRecord);
    FRecord = Other.FRecord;
    return *this;
  }
  ~THtTagName() { Release(FRecord); }

  // Takes the record of Value; Hash is any hash of Value that equal names share (the
  // node's tag hash).
  void Assign(std::u16string_view Value, uint32_t Hash);

  const String& Str() const { return FRecord->Name; }
  operator const String&() const { return Str(); }  // NOLINT(google-explicit-constructor)
  operator std::u16string_view() const { return Str(); }  // NOLINT(google-explicit-constructor)

  bool empty() const { return FRecord == EmptyRecord(); }
  size_t size() const { return Str().size(); }
  size_t length() const { return Str().size(); }
  const char16_t* data() const { return Str().data(); }
  const char16_t* c_str() const { return Str().c_str(); }
  char16_t operator[](size_t Index) const { return Str()[Index]; }
  String::const_iterator begin() const { return Str().begin(); }
  String::const_iterator end() const { return Str().end(); }
  size_t find(char16_t C, size_t Pos = 0) const { return Str().find(C, Pos); }
  size_t find(std::u16string_view S, size_t Pos = 0) const { return Str().find(S, Pos); }
  String substr(size_t Pos, size_t Count = String::npos) const { return Str().substr(Pos, Count); }

  friend bool operator==(const THtTagName& A, const THtTagName& B) {
    return A.FRecord == B.FRecord || A.Str() == B.Str();
  }
  friend bool operator==(const THtTagName& A, std::u16string_view B) { return std::u16string_view(A.Str()) == B; }
  friend bool operator==(const THtTagName& A, const String& B) { return A.Str() == B; }
  friend bool operator==(const THtTagName& A, const char16_t* B) { return std::u16string_view(A.Str()) == B; }
  friend String operator+(const THtTagName& A, std::u16string_view B) { return A.Str() + String(B); }

  // The empty name's record: never freed, never counted.
  static TRecord* EmptyRecord() { return &kEmpty.Record; }

 private:
  // A union member is never destroyed: names may outlive static destruction.
  struct TEmptyRecord {
    union {
      TRecord Record;
    };
    constexpr TEmptyRecord() : Record{{{0}, 0}, String()} {}
    ~TEmptyRecord() {}
  };
  static PLATFORM_CONSTINIT TEmptyRecord kEmpty;

  static void Retain(TRecord* R) noexcept {
    if (R != EmptyRecord()) HtRetainShared(R);
  }
  static void Release(TRecord* R) noexcept {
    if (R != EmptyRecord()) HtReleaseShared(R);
  }

  TRecord* FRecord;
};

// The records the calling thread has made that nothing else holds any more go (tests).
void HtSweepTagNames();
// The number of records the calling thread's table holds (tests).
size_t HtTagNameCount();

}  // namespace vyk
