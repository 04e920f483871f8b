#include "vyk/htoffice/pdf/PDFHtmlBuffer.h"

#include <algorithm>
#include <string>

#include "vyk/htutils/DigitWriter.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

void TPDFHtmlBuffer::Count(int64_t Units) {
  if (FOnLimit && FUnits + Units > FLimit) FOnLimit(static_cast<int32_t>(std::min<int64_t>(FLimit, INT32_MAX)));
  FUnits += Units;
}

void TPDFHtmlBuffer::AddUnits(std::u16string_view Text) {
  // In slices: the conversion reserves three bytes a unit, so that a long piece does not
  // open a chunk three times its size.
  constexpr size_t kSlice = 512;
  while (!Text.empty()) {
    size_t n = std::min(Text.size(), kSlice);
    if (n < Text.size() && IsHighSurrogate(Text[n - 1])) --n;
    FBytes.AddUTF8(Text.substr(0, n));
    Text.remove_prefix(n);
  }
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Add(std::u16string_view Text) {
  if (Text.empty()) return *this;
  Count(static_cast<int64_t>(Text.size()));
  if (FPending) {
    const char16_t pair[2] = {FPending, Text.front()};
    FPending = 0;
    if (IsLowSurrogate(Text.front())) {
      FBytes.AddUTF8(std::u16string_view(pair, 2));
      Text.remove_prefix(1);
    } else {
      FBytes.AddUTF8(std::u16string_view(&kReplacement, 1));
    }
  }
  if (!Text.empty() && IsHighSurrogate(Text.back())) {
    FPending = Text.back();
    Text.remove_suffix(1);
  }
  AddUnits(Text);
  return *this;
}

TPDFHtmlBuffer& TPDFHtmlBuffer::AddAscii(std::string_view Text) {
  if (Text.empty()) return *this;
  Close();
  Count(static_cast<int64_t>(Text.size()));
  if (std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
    FBytes.Add(Text);
    return *this;
  }
  for (const char c : Text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      FBytes.AddChar(c);
    } else {
      FBytes.Add2Char(static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return *this;
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Add(int64_t Value) {
  char buffer[21];
  const int n = detail::WriteInt(buffer, Value);
  return AddAscii(std::string_view(buffer, static_cast<size_t>(n)));
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Add(double Value, int64_t Digits, bool Zero) {
  char buffer[HtFormatFixedRoom];
  const int n = HtFormatFixed(buffer, Value, Digits, Zero);
  return AddAscii(std::string_view(buffer, static_cast<size_t>(n)));
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Grab(TPDFHtmlBuffer& Source) {
  if (&Source == this) return *this;
  Source.Close();
  if (Source.FUnits == 0) return *this;
  Close();
  Count(Source.FUnits);
  Source.FBytes.TakeChunks([&](const char* Bytes, int32_t Count) { FBytes.Add(Bytes, Count); });
  Source.FUnits = 0;
  return *this;
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Grab(TFastString& Source) {
  Source.TakeChunks([&](const char16_t* Units, int32_t Count) {
    Add(std::u16string_view(Units, static_cast<size_t>(Count)));
  });
  return *this;
}

void TPDFHtmlBuffer::Clear() {
  FBytes.Clear();
  FUnits = 0;
  FPending = 0;
}

void TPDFHtmlBuffer::Close() {
  if (!FPending) return;
  FPending = 0;
  FBytes.AddUTF8(std::u16string_view(&kReplacement, 1));
}

String TPDFHtmlBuffer::AsString() {
  Close();
  return platform::Utf8ToString(FBytes.AsString());
}

void TPDFHtmlBuffer::MoveTo(TFastString& Out) {
  Close();
  // A character cut between two chunks waits for the rest of its bytes.
  std::string carry;
  FBytes.TakeChunks([&](const char* Bytes, int32_t Count) {
    std::string_view text(Bytes, static_cast<size_t>(Count));
    size_t whole = text.size();
    // Back to the start of the last character, kept when it is incomplete.
    size_t start = whole;
    while (start > 0 && whole - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const auto lead = static_cast<unsigned char>(text[start - 1]);
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (whole - (start - 1) < length) whole = start - 1;
    }
    carry.append(text.substr(0, whole));
    Out.Add(platform::Utf8ToString(carry));
    carry.assign(text.substr(whole));
  });
  if (!carry.empty()) Out.Add(platform::Utf8ToString(carry));
  FUnits = 0;
}

}  // namespace vyk
