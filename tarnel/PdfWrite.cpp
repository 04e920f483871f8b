#include "tarnel/PdfWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfErrors.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/DigitWriter.h"

namespace tarnel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr uint64_t kPow10[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr int kMaxDecimals = 15;

// Longest real text: every digit of the largest double, 15 decimals, sign and point.
constexpr size_t kRealRoom = 340;
// Below 2^31 with at most six decimals a real always scales to a whole number below
// 2^52, and its text, sign and blank take at most this room: written in the block.
constexpr double kShortReal = 2147483648.0;
constexpr int kShortDecimals = 6;
constexpr size_t kShortRealRoom = 20;

// Magnitude x 10^Decimals rounded to a whole number, halves away from zero, decided on
// the double's exact value (the product's rounding error is recovered with a fused
// multiply-add). False when the product is too large to hold every unit exactly.
[[gnu::always_inline]] inline bool ScaledMagnitude(double Magnitude, int Decimals, uint64_t& Out) {
  const double scale = static_cast<double>(kPow10[Decimals]);
  const double product = Magnitude * scale;
  if (!(product < 4503599627370496.0)) return false;  // 2^52
  const double error = std::fma(Magnitude, scale, -product);
  double whole = std::floor(product);
  const double fraction = product - whole;
  if (fraction > 0.5 || (fraction == 0.5 && error >= 0)) whole += 1;
  Out = static_cast<uint64_t>(whole);
  return true;
}

// Digits of Value at Out; answers how many.
[[gnu::always_inline]] inline size_t WriteUnsigned(char* Out, uint64_t Value) {
  // Up to three digits, the whole part of nearly every coordinate on a page, directly.
  if (Value < 1000) {
    const char* pair = vyk::detail::kDigitPairs + 2 * (Value % 100);
    if (Value < 10) {
      Out[0] = pair[1];
      return 1;
    }
    if (Value < 100) {
      std::memcpy(Out, pair, 2);
      return 2;
    }
    Out[0] = static_cast<char>('0' + Value / 100);
    std::memcpy(Out + 1, pair, 2);
    return 3;
  }
  size_t n = 1;
  while (n < std::size(kPow10) && Value >= kPow10[n]) ++n;
  vyk::detail::WriteDigitsBackward(Out + n, Value);
  return n;
}

// FormatReal's text for a magnitude of any size with any number of decimals, the sign
// in front when the text is not all zeros (or the magnitude too large to round).
[[gnu::noinline]] size_t FormatAnyReal(char* Out, bool Negative, double Magnitude, int Decimals, bool Trim) {
  size_t len = 0;
  uint64_t scaled;
  if (ScaledMagnitude(Magnitude, Decimals, scaled)) {
    if (Negative && scaled != 0) Out[len++] = '-';
    if (Trim)
      while (Decimals > 0 && scaled % 10 == 0) {
        scaled /= 10;
        --Decimals;
      }
    // The scaled digits, zeros in front so that one stands before the point.
    size_t digits = 1;
    while (digits < std::size(kPow10) && scaled >= kPow10[digits]) ++digits;
    const auto decimals = static_cast<size_t>(Decimals);
    const size_t end = len + std::max(digits, decimals + 1) + (decimals > 0 ? 1 : 0);
    char* p = Out + end;
    for (size_t i = 0; i < decimals; ++i, scaled /= 10) *--p = static_cast<char>('0' + scaled % 10);
    if (decimals > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (p > Out + len);
    return end;
  }
  // So large that the last decimal is below the double's precision: its own exact
  // digits, rounded once.
  if (Negative) Out[len++] = '-';
  const auto res = std::to_chars(Out + len, Out + kRealRoom, Magnitude, std::chars_format::fixed, Decimals);
  len = static_cast<size_t>(res.ptr - Out);
  if (Trim && Decimals > 0) {
    while (Out[len - 1] == '0') --len;
    if (Out[len - 1] == '.') --len;
  }
  return len;
}

// Fixed-point text of Value with Decimals decimals; with Trim, trailing zeros and then
// a bare point are dropped. A value that rounds to zero has no sign.
size_t FormatReal(char* Out, double Value, int Decimals, bool Trim) {
  if (!std::isfinite(Value)) Value = 0;
  Decimals = std::clamp(Decimals, 0, kMaxDecimals);
  const bool negative = Value < 0;
  const double magnitude = std::fabs(Value);
  if (magnitude < kShortReal) {
    size_t len = 0;
    // Whole numbers, most of what pages hold, need no rounding.
    const auto whole = static_cast<uint32_t>(magnitude);
    if (static_cast<double>(whole) == magnitude) {
      if (negative && whole != 0) Out[len++] = '-';
      len += WriteUnsigned(Out + len, whole);
      if (!Trim && Decimals > 0) {
        Out[len++] = '.';
        std::memset(Out + len, '0', static_cast<size_t>(Decimals));
        len += static_cast<size_t>(Decimals);
      }
      return len;
    }
    // Two decimals trimmed, the form of every coordinate on a page: the whole part,
    // then the hundredths without a trailing zero. Below 2^31 the scaled value is
    // always held exactly.
    uint64_t scaled;
    if (Trim && Decimals == 2 && ScaledMagnitude(magnitude, 2, scaled)) {
      if (negative && scaled != 0) Out[len++] = '-';
      const auto hundredths = static_cast<unsigned>(scaled % 100);
      len += WriteUnsigned(Out + len, scaled / 100);
      if (hundredths != 0) {
        Out[len++] = '.';
        Out[len++] = static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0) Out[len++] = static_cast<char>('0' + hundredths % 10);
      }
      return len;
    }
  }
  return FormatAnyReal(Out, negative, magnitude, Decimals, Trim);
}

// Escapes of a literal string's bytes (ISO 32000-1, 7.3.4.2); empty for bytes written
// as they are.
struct TEscapeTable {
  const char* Text[256] = {};
  TEscapeTable() {
    Text[0] = "\\000";
    Text['\b'] = "\\b";
    Text['\t'] = "\\t";
    Text['\n'] = "\\n";
    Text['\f'] = "\\f";
    Text['\r'] = "\\r";
    Text['('] = "\\(";
    Text[')'] = "\\)";
    Text['\\'] = "\\\\";
  }
};
const TEscapeTable kEscapes;

// Bytes written as "#" and two hexadecimal digits inside a name (ISO 32000-1, 7.3.5).
struct TNameEscapes {
  std::bitset<256> Set;
  TNameEscapes() {
    for (int c = 1; c <= 32; ++c) Set.set(static_cast<size_t>(c));
    for (unsigned char c : std::string_view("#%()/<>[]{}")) Set.set(c);
    for (int c = 127; c <= 255; ++c) Set.set(static_cast<size_t>(c));
  }
};
const TNameEscapes kNameEscapes;

TPdfEncryption* EncryptionOf(const TPdfDocument* Doc) { return Doc ? Doc->Encryption() : nullptr; }

}  // namespace

TPdfWrite::TPdfWrite(TPdfDocument* Destination, platform::TStream* DestStream, TPdfWriteBlock Block)
    : fBlock(Tmp),
      B(Tmp),
      BEnd(Tmp + kBufferSize),
      fDestStream(DestStream),
      fDestStreamPosition(DestStream ? DestStream->Position() : 0),
      fCodePage(Destination ? Destination->CodePage() : platform::kAnsiCodePage),
      fDoc(Destination) {
  if (Block == TPdfWriteBlock::File) {
    fFileBlock = std::make_unique_for_overwrite<uint8_t[]>(kFileBufferSize);
    fBlock = B = fFileBlock.get();
    BEnd = fBlock + kFileBufferSize;
  }
}

void TPdfWrite::Save() {
  const size_t count = static_cast<size_t>(B - fBlock);
  if (count == 0) return;
  if (fHashing) HashBytes(fBlock, count);
  fDestStream->WriteBuffer(fBlock, count);
  fDestStreamPosition += static_cast<int64_t>(count);
  fFlushed = true;
  B = fBlock;
}

void TPdfWrite::SetContentHashing(bool On) {
  Save();
  fHashing = On;
}

void TPdfWrite::HashBytes(const uint8_t* P, size_t Len) {
  constexpr uint64_t kMulA = 0x9FB21C651E98DF25u, kMulB = 0xD6E8FEB86659FD93u;
  const auto mix = [&](uint64_t W) {
    fHashA = ((fHashA ^ W) * kMulA);
    fHashA ^= fHashA >> 29;
    fHashB = ((fHashB + W) * kMulB);
    fHashB ^= fHashB >> 31;
  };
  for (size_t i = 0; i < Len; ++i) {
    fHashWord = fHashWord << 8 | P[i];
    if ((++fHashLength & 7) == 0) {
      mix(fHashWord);
      fHashWord = 0;
    }
  }
}

std::array<uint8_t, 16> TPdfWrite::ContentHash() const {
  uint64_t a = fHashA ^ (fHashWord * 0x9E3779B97F4A7C15u) ^ fHashLength;
  uint64_t b = fHashB ^ (fHashWord + fHashLength) * 0xC2B2AE3D27D4EB4Fu;
  // Final avalanche of both lanes, each taking the other in.
  for (int round = 0; round < 2; ++round) {
    a ^= b >> 31;
    a *= 0xFF51AFD7ED558CCDu;
    b ^= a >> 33;
    b *= 0xC4CEB9FE1A85EC53u;
  }
  std::array<uint8_t, 16> out{};
  for (int i = 0; i < 8; ++i) {
    out[size_t(i)] = static_cast<uint8_t>(a >> (56 - 8 * i));
    out[size_t(8 + i)] = static_cast<uint8_t>(b >> (56 - 8 * i));
  }
  return out;
}

std::string TPdfWrite::ToPDFString() {
  if (!fFlushed) return std::string(reinterpret_cast<const char*>(fBlock), static_cast<size_t>(B - fBlock));
  Save();
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(fDestStream)) {
    const auto& bytes = memory->Bytes();
    const size_t count = std::min(bytes.size(), static_cast<size_t>(fDestStreamPosition));
    return std::string(reinterpret_cast<const char*>(bytes.data()), count);
  }
  std::string text(static_cast<size_t>(fDestStreamPosition), '\0');
  fDestStream->Seek(0, platform::SeekOrigin::Beginning);
  fDestStream->ReadBuffer(text.data(), text.size());
  fDestStream->Seek(fDestStreamPosition, platform::SeekOrigin::Beginning);
  return text;
}

TPdfWrite& TPdfWrite::AddBeyondBlock(const void* Text, size_t Len) {
  Save();
  if (Len >= static_cast<size_t>(BEnd - fBlock)) {
    if (fHashing) HashBytes(static_cast<const uint8_t*>(Text), Len);
    fDestStream->WriteBuffer(Text, Len);
    fDestStreamPosition += static_cast<int64_t>(Len);
    fFlushed = true;
    return *this;
  }
  std::memcpy(B, Text, Len);
  B += Len;
  return *this;
}

TPdfWrite& TPdfWrite::AddHex(std::string_view Bin) {
  for (unsigned char c : Bin) {
    Room(2);
    *B++ = static_cast<uint8_t>(kHexDigits[c >> 4]);
    *B++ = static_cast<uint8_t>(kHexDigits[c & 15]);
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddHex4(uint16_t aWordValue) {
  Room(4);
  for (int shift = 12; shift >= 0; shift -= 4) *B++ = static_cast<uint8_t>(kHexDigits[(aWordValue >> shift) & 15]);
  return *this;
}

TPdfWrite& TPdfWrite::AddRGB(const uint8_t* P, ptrdiff_t PInc, int32_t Count) {
  // Runs of pixels larger than the block go to the stream in one write each.
  constexpr int32_t kRun = 1024;
  uint8_t run[3 * kRun];
  while (Count > 0) {
    const int32_t n = std::min(Count, kRun);
    uint8_t* o = run;
    for (int32_t i = 0; i < n; ++i, P += PInc, o += 3) {
      o[0] = P[2];
      o[1] = P[1];
      o[2] = P[0];
    }
    Add(run, size_t(3) * size_t(n));
    Count -= n;
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddIntegerBin(uint64_t Value, int ByteSize) {
  if (ByteSize < 1 || ByteSize > 8 || (ByteSize < 8 && (Value >> (8 * ByteSize)) != 0))
    throw EPdfInvalidValue(std::string_view("AddIntegerBin: the value does not fit its field"));
  Room(static_cast<size_t>(ByteSize));
  for (int i = ByteSize - 1; i >= 0; --i) *B++ = static_cast<uint8_t>(Value >> (8 * i));
  return *this;
}

namespace {

// What AddWithSpace writes for each channel value c / 255, made on first use: pages
// set a colour for nearly every run of text they show.
struct TChannelTexts {
  static constexpr size_t kRoom = 8;
  char Text[256][kRoom] = {};
  uint8_t Length[256];
  TChannelTexts() {
    for (size_t c = 0; c < 256; ++c) {
      const double value = static_cast<double>(c) / 255.0;
      size_t n = 1;
      if (value >= 0.01)
        n = FormatReal(Text[c], value, 2, true);
      else
        Text[c][0] = '0';
      Text[c][n++] = ' ';
      Length[c] = static_cast<uint8_t>(n);
    }
  }
};

const TChannelTexts& ChannelTexts() {
  static const TChannelTexts texts;
  return texts;
}

}  // namespace

TPdfWrite& TPdfWrite::AddColorStr(int32_t Color) {
  const uint32_t rgb = static_cast<uint32_t>(vyk::HtSysColorToRGB(Color));
  const TChannelTexts& texts = ChannelTexts();
  // Whole slots are copied; each text is at most five bytes, so three fit in this room.
  Room(3 * TChannelTexts::kRoom);
  for (int shift : {0, 8, 16}) {
    const size_t c = (rgb >> shift) & 0xFF;
    std::memcpy(B, texts.Text[c], TChannelTexts::kRoom);
    B += texts.Length[c];
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddIso8601(vyk::TDateTime DateTime) { return Add(Iso8601Text(DateTime)); }

TPdfWrite& TPdfWrite::Add(int32_t Value) { return Add(static_cast<int64_t>(Value)); }

TPdfWrite& TPdfWrite::Add(int64_t Value) {
  Room(20);
  B += vyk::detail::WriteInt(reinterpret_cast<char*>(B), Value);
  return *this;
}

TPdfWrite& TPdfWrite::AddWithSpace(int32_t Value) {
  Room(12);
  B += vyk::detail::WriteInt(reinterpret_cast<char*>(B), Value);
  *B++ = ' ';
  return *this;
}

TPdfWrite& TPdfWrite::Add(int64_t Value, int DigitCount) {
  DigitCount = std::clamp(DigitCount, 1, kMaxDecimals);
  const uint64_t magnitude = Value < 0 ? 0 : static_cast<uint64_t>(Value);
  // Deliberately refused instead of keeping the last digits: a cut offset points into
  // the wrong place of the file.
  if (magnitude >= kPow10[DigitCount])
    throw EPdfInvalidValue(platform::FormatString(
        u"%s does not fit in %s digits",
        {platform::AsciiToString(std::to_string(magnitude)), platform::AsciiToString(std::to_string(DigitCount))}));
  Room(static_cast<size_t>(DigitCount) + 1);
  uint64_t rest = magnitude;
  for (int i = DigitCount - 1; i >= 0; --i) {
    B[i] = static_cast<uint8_t>('0' + rest % 10);
    rest /= 10;
  }
  B += DigitCount;
  *B++ = ' ';
  return *this;
}

TPdfWrite& TPdfWrite::Add(double Value) {
  if (std::fabs(Value) < kShortReal) {
    Room(kShortRealRoom);
    B += FormatReal(reinterpret_cast<char*>(B), Value, 2, true);
    return *this;
  }
  char text[kRealRoom];
  return Add(text, FormatReal(text, Value, 2, true));
}

TPdfWrite& TPdfWrite::AddWithSpace(double Value) {
  if (!(std::fabs(Value) >= 0.01)) return Add(std::string_view("0 "));
  if (std::fabs(Value) < kShortReal) {
    Room(kShortRealRoom);
    B += FormatReal(reinterpret_cast<char*>(B), Value, 2, true);
    *B++ = ' ';
    return *this;
  }
  char text[kRealRoom];
  size_t len = FormatReal(text, Value, 2, true);
  text[len++] = ' ';
  return Add(text, len);
}

TPdfWrite& TPdfWrite::AddWithSpace(double Value, int Decimals) {
  if (std::fabs(Value) < kShortReal && Decimals <= kShortDecimals) {
    Room(kShortRealRoom);
    B += FormatReal(reinterpret_cast<char*>(B), Value, Decimals, false);
    *B++ = ' ';
    return *this;
  }
  char text[kRealRoom + 1];
  size_t len = FormatReal(text, Value, Decimals, false);
  text[len++] = ' ';
  return Add(text, len);
}

TPdfWrite& TPdfWrite::AddEscape(std::string_view Text) {
  for (unsigned char c : Text) {
    Room(4);
    if (const char* escape = kEscapes.Text[c]) {
      while (*escape) *B++ = static_cast<uint8_t>(*escape++);
    } else {
      *B++ = c;
    }
  }
  return *this;
}

void TPdfWrite::WriteEncrypted(std::string_view Text, bool Hex) {
  std::vector<uint8_t> bytes(Text.begin(), Text.end());
  EncryptionOf(fDoc)->EncodeBuffer(bytes.data(), bytes.data(), bytes.size());
  const std::string_view encrypted(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (Hex)
    AddHex(encrypted);
  else
    AddEscape(encrypted);
}

TPdfWrite& TPdfWrite::AddEscapeContent(std::string_view Text) {
  if (Text.empty()) return *this;
  if (EncryptionOf(fDoc))
    WriteEncrypted(Text, false);
  else
    AddEscape(Text);
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeName(std::string_view Text) {
  for (unsigned char c : Text) {
    if (c == 0) break;
    Room(3);
    if (kNameEscapes.Set.test(c)) {
      *B++ = '#';
      *B++ = static_cast<uint8_t>(kHexDigits[c >> 4]);
      *B++ = static_cast<uint8_t>(kHexDigits[c & 15]);
    } else {
      *B++ = c;
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeText(std::string_view Text, TPdfWinAnsiSet* Used) {
  for (unsigned char c : Text) {
    if (c == 0) break;
    if (Used) Used->set(c);
    Room(2);
    if (c == '(' || c == ')' || c == '\\') *B++ = '\\';
    *B++ = c == 160 ? ' ' : c;
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddUnicodeHex(std::u16string_view Text) {
  for (char16_t unit : Text) AddHex4(static_cast<uint16_t>(unit));
  return *this;
}

TPdfWrite& TPdfWrite::AddToUnicodeHex(std::string_view Text) { return AddUnicodeHex(ToUnicodeBuffer(Text)); }

TPdfWrite& TPdfWrite::AddUnicodeTextString(std::u16string_view Text) {
  if (!EncryptionOf(fDoc)) {
    Add(std::string_view("<FEFF"));
    AddUnicodeHex(Text);
    return Add('>');
  }
  std::string bytes = "\xFE\xFF";
  bytes.reserve(2 + Text.size() * 2);
  for (char16_t unit : Text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  Add('<');
  WriteEncrypted(bytes, true);
  return Add('>');
}

std::u16string TPdfWrite::ToUnicodeBuffer(std::string_view Text) const {
  return platform::DecodeCodePage(static_cast<int>(fCodePage), Text);
}

std::string RealToText(double Value, int Decimals) {
  char text[kRealRoom];
  return std::string(text, FormatReal(text, Value, Decimals, true));
}

std::string UIntToText(uint32_t Value) {
  char digits[10];
  char* first = vyk::detail::WriteDigitsBackward(digits + 10, Value);
  return std::string(first, digits + 10);
}

}  // namespace tarnel
