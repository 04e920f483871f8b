#include "vyk/htoffice/BinaryHelpers.h"

#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"

namespace vyk {

namespace {

int32_t FibFlag(std::span<const uint8_t> Fib, int Bit) {
  if (Fib.size() < 12) return 0;
  const uint16_t flags = static_cast<uint16_t>(Fib[10] | Fib[11] << 8);
  return (flags >> Bit) & 1;
}

}  // namespace

int32_t FibEncrypted(std::span<const uint8_t> Fib) { return FibFlag(Fib, 8); }
int32_t FibWhichTableStream(std::span<const uint8_t> Fib) { return FibFlag(Fib, 9); }
int32_t FibFarEast(std::span<const uint8_t> Fib) { return FibFlag(Fib, 14); }

bool FibBeforeWord97(std::span<const uint8_t> Fib) {
  if (Fib.size() < 2) return true;
  return static_cast<uint16_t>(Fib[0] | Fib[1] << 8) < 0xA5EC;
}

String ReadCodePageString(platform::TStream& Stream, int32_t Count, int32_t CodePage) {
  if (Count <= 0) return {};
  // Never more than the stream holds: a count read from a damaged file may be anything.
  const int64_t left = Stream.Size() - Stream.Position();
  std::string bytes(static_cast<size_t>(std::clamp<int64_t>(left, 0, Count)), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = Stream.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  const int codePage = CodePage == 0 ? platform::kAnsiCodePage : CodePage;
  try {
    return platform::DecodeCodePage(codePage, bytes);
  } catch (const platform::EInOutError&) {
    // A code page without a converter reads as the ANSI one.
    return platform::AnsiToString(bytes);
  }
}

String AsciiBytesToString(std::span<const uint8_t> Bytes, int32_t Index, int32_t Count) {
  if (Index < 0 || Count <= 0 || static_cast<size_t>(Index) >= Bytes.size()) return {};
  const size_t end = std::min(Bytes.size(), static_cast<size_t>(Index) + static_cast<size_t>(Count));
  String text;
  text.reserve(end - static_cast<size_t>(Index));
  for (size_t i = static_cast<size_t>(Index); i < end; ++i)
    text.push_back(Bytes[i] < 0x80 ? static_cast<char16_t>(Bytes[i]) : u'?');
  return text;
}

}  // namespace vyk
