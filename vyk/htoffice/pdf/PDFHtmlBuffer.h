// TPDFHtmlBuffer: a page's markup kept in UTF-8 as it is made. The HTML limits count
// UTF-16 units, so the buffer counts the units the same text has in UTF-16 beside its
// bytes. A surrogate pair cut between two pieces is written as one character and a
// lone surrogate as U+FFFD, as the page's UTF-16 text turned into UTF-8 at once gives.
// A buffer told to (SpillPast) sets its bytes aside in an unnamed temporary file once
// it holds that many, so that one huge page is not held in memory while it is made.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

// The page road's buffers hold no more than this many bytes of a page's markup.
inline constexpr int32_t kPdfPageSpillBytes = 64 << 10;

class TPDFHtmlBuffer {
 public:
  explicit TPDFHtmlBuffer(int32_t ADelta = 8192) : FBytes(ADelta) {}
  ~TPDFHtmlBuffer();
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
  // From now on the bytes go to a temporary file whenever Bytes of them are held (a
  // file in the per-user temporary folder, opened unnamed so that it goes with the
  // buffer on every path; else an anonymous memory file). Where no file can be had, or
  // writing fails, the bytes stay in memory as before. 0 turns it off for new bytes.
  void SpillPast(int32_t Bytes) { FSpillAt = Bytes > 0 ? Bytes : INT32_MAX; }
  // What SpillPast set, 0 for none: buffers a page's markup passes through take it on.
  int32_t SpillThreshold() const { return FSpillAt == INT32_MAX ? 0 : FSpillAt; }
  // The bytes set aside so far.
  int64_t SpilledBytes() const { return FSpilled; }
  // A held high surrogate becomes U+FFFD: the text is complete.
  void Close();
  // The text in UTF-16 (for tests and the whole-document road).
  String AsString();
  // Appends the text to Out and empties the buffer.
  void MoveTo(TFastString& Out);
  // The bytes to Take chunk by chunk, each let go once taken; the buffer is left empty.
  // Take(const char*, int32_t) gets the bytes set aside first, then those held.
  template <class F>
  void TakeChunks(F&& Take) {
    Close();
    if (FSpillFd >= 0) {
      struct TDrop {
        TPDFHtmlBuffer& Buffer;
        ~TDrop() { Buffer.DropSpill(); }
      } drop{*this};
      ReadSpilled([&](const char* Bytes, int32_t Count) { Take(Bytes, Count); });
    }
    FBytes.TakeChunks(Take);
    FUnits = 0;
  }

 private:
  void Count(int64_t Units);
  void AddUnits(std::u16string_view Text);
  void MaybeSpill() {
    if (FBytes.TotalLength() >= FSpillAt) Spill();
  }
  // The held bytes to the file, which is opened first.
  void Spill();
  void DropSpill();
  // The file's bytes in pieces to Take(const char*, int32_t); raises EInOutError when
  // they cannot be read back.
  template <class F>
  void ReadSpilled(F&& Take) const {
    char piece[kSpillPiece];
    for (int64_t at = 0; at < FSpilled;) {
      const size_t n = ReadSpillPiece(at, piece);
      Take(piece, static_cast<int32_t>(n));
      at += static_cast<int64_t>(n);
    }
  }
  static constexpr size_t kSpillPiece = 16384;
  size_t ReadSpillPiece(int64_t At, char* Piece) const;

  TFastRawString FBytes;
  int64_t FUnits = 0;
  int64_t FLimit = INT64_MAX;
  void (*FOnLimit)(int32_t) = nullptr;
  // The high surrogate that ended the last piece, or 0.
  char16_t FPending = 0;
  int32_t FSpillAt = INT32_MAX;
  // The temporary file, -1 until the first spill; its bytes come before those held.
  int FSpillFd = -1;
  int64_t FSpilled = 0;
};

}  // namespace vyk
