// TPDFHtmlBuffer: a page's markup kept in UTF-8 as it is made. The HTML limits count
// UTF-16 units, so the buffer counts the units the same text has in UTF-16 beside its
// bytes. A surrogate pair cut between two pieces is written as one character and a
// lone surrogate as U+FFFD, as the page's UTF-16 text turned into UTF-8 at once gives.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

class TPDFHtmlBuffer {
 public:
  explicit TPDFHtmlBuffer(int32_t ADelta = 8192) : FBytes(ADelta) {}
  TPDFHtmlBuffer(const TPDFHtmlBuffer&) = delete;
  TPDFHtmlBuffer& operator=(const TPDFHtmlBuffer&) = delete;

  TPDFHtmlBuffer& Add(std::u16string_view Text);
  // 8-bit text, each byte one character (bytes above 0x7F as Latin-1).
  TPDFHtmlBuffer& AddAscii(std::string_view Text);
  TPDFHtmlBuffer& AddChar(char16_t C) { return Add(std::u16string_view(&C, 1)); }
  TPDFHtmlBuffer& Add(int64_t Value);
  TPDFHtmlBuffer& Add(int32_t Value) { return Add(static_cast<int64_t>(Value)); }
  TPDFHtmlBuffer& Add(char16_t) = delete;
  // As TFastString writes the number.
  TPDFHtmlBuffer& Add(double Value, int64_t Digits, bool Zero);
  // Source's text appended, its chunks let go as they are copied; Source is left empty.
  TPDFHtmlBuffer& Grab(TPDFHtmlBuffer& Source);
  TPDFHtmlBuffer& Grab(TFastString& Source);

  // UTF-16 units.
  int64_t TotalLength() const { return FUnits; }
  // OnLimit (which must raise) is called before the text would pass MaxUnits units.
  void SetLengthLimit(int64_t MaxUnits, void (*OnLimit)(int32_t)) {
    FLimit = MaxUnits;
    FOnLimit = OnLimit;
  }
  void Clear();
  // A held high surrogate becomes U+FFFD: the text is complete.
  void Close();
  // The text in UTF-16 (for tests and the whole-document road).
  String AsString();
  // Appends the text to Out and empties the buffer.
  void MoveTo(TFastString& Out);
  // The bytes to Take chunk by chunk, each let go once taken; the buffer is left empty.
  template <class F>
  void TakeChunks(F&& Take) {
    Close();
    FBytes.TakeChunks(Take);
    FUnits = 0;
  }

 private:
  void Count(int64_t Units);
  void AddUnits(std::u16string_view Text);

  TFastRawString FBytes;
  int64_t FUnits = 0;
  int64_t FLimit = INT64_MAX;
  void (*FOnLimit)(int32_t) = nullptr;
  // The high surrogate that ended the last piece, or 0.
  char16_t FPending = 0;
};

}  // namespace vyk
