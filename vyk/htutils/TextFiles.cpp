#include "vyk/htutils/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

namespace {

String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String out(bytes.size() / 2, u'\0');  // an odd last byte is dropped
  for (size_t i = 0; i < out.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    out[i] = static_cast<char16_t>(lo | hi << 8);
  }
  return out;
}

// The ANSI code page's character of each byte, taken from the code page once.
struct TAnsiUnits {
  char16_t Units[256];
  // The ASCII bytes stand for themselves: their runs are widened in blocks.
  bool AsciiSame = true;

  TAnsiUnits() {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[static_cast<size_t>(b)] = static_cast<char>(b);
    const String units = platform::AnsiToString(bytes);
    for (size_t b = 0; b < 256; ++b) {
      Units[b] = b < units.size() ? units[b] : u'\0';
      if (b < 0x80 && Units[b] != b) AsciiSame = false;
    }
    if (units.size() != 256) AsciiSame = false;
  }
};

// AnsiToString's result, with the ASCII runs most text is made of widened in blocks.
String DecodeAnsi(std::string_view bytes) {
  static const TAnsiUnits ansi;
  if (!ansi.AsciiSame) return platform::AnsiToString(bytes);
  const auto* src = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  // Widened a piece at a time into a small buffer and appended: the result is written
  // once, not zero-filled first.
  String out;
  out.reserve(n);
  char16_t piece[1024];
  for (size_t at = 0; at < n;) {
    const size_t k = std::min(n - at, std::size(piece));
    const uint8_t* s = src + at;
    for (size_t i = 0; i < k;) {
      i += HtWidenAscii(s + i, k - i, piece + i);
      for (; i < k && s[i] >= 0x80; ++i) piece[i] = ansi.Units[s[i]];
    }
    out.append(piece, k);
    at += k;
  }
  return out;
}

void WriteWhole(std::u16string_view fileName, std::string_view prefix, std::string_view data) {
  const std::string name = platform::StringToUtf8(fileName);
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) platform::RaiseFileCreateError(name, errno);
  for (std::string_view part : {prefix, data}) {
    while (!part.empty()) {
      ssize_t written = ::write(fd, part.data(), part.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        int error = errno;
        ::close(fd);
        throw platform::EInOutError("Cannot write file \"" + name + "\"", error);
      }
      part.remove_prefix(static_cast<size_t>(written));
    }
  }
  ::close(fd);
}

}  // namespace

String HtDecodeTextBytes(std::string_view bytes) {
  if (bytes.empty()) return {};
  // A one-byte file has no second byte to test: it is ANSI text.
  if (bytes.size() < 2) return DecodeAnsi(bytes);
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  const unsigned word = b0 | b1 << 8;
  if (word == 0xFEFF) return DecodeUtf16(bytes.substr(2), false);
  if (word == 0xFFFE) return DecodeUtf16(bytes.substr(2), true);
  if (word < 256) return DecodeUtf16(bytes, false);
  if (word == 0xBBEF) return platform::Utf8ToString(bytes.substr(std::min<size_t>(3, bytes.size())));
  return DecodeAnsi(bytes);
}

std::string HtFileToRaw(std::u16string_view FileName) {
  const std::string name = platform::StringToUtf8(FileName);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) platform::RaiseFileOpenError(name, errno);
  std::string data;
  // A regular file's size is known: its bytes are read without the string growing.
  if (struct stat info; ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    data.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw platform::EInOutError("Cannot read file \"" + name + "\"", error);
    }
    if (got == 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return data;
}

String HtLoadTextFile(std::u16string_view FileName) { return HtDecodeTextBytes(HtFileToRaw(FileName)); }

void HtSaveTextFileUTF16(std::u16string_view Text, std::u16string_view FileName) {
  std::string bytes(Text.size() * 2, '\0');
  for (size_t i = 0; i < Text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(Text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(Text[i] >> 8);
  }
  WriteWhole(FileName, "\xFF\xFE", bytes);
}

void HtSaveBytesToFile(const std::vector<uint8_t>& Bytes, std::u16string_view FileName) {
  WriteWhole(FileName, {}, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

void HtSaveRawToFile(std::string_view Raw, std::u16string_view FileName) { WriteWhole(FileName, {}, Raw); }

}  // namespace vyk
