#include "vyk/htoffice/msg/CompressedRtf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "vyk/htoffice/OfficeErrors.h"

namespace vyk {

namespace {

// [MS-OXRTFCP] 2.1.3.1.1: the dictionary's initial contents.
constexpr char kInitialDictionary[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
    "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
constexpr size_t kInitialLength = sizeof(kInitialDictionary) - 1;
static_assert(kInitialLength == 207);
constexpr size_t kDictionarySize = 4096;
constexpr size_t kHeaderSize = 16;

uint32_t Read32(const THtBytes& B, size_t At) {
  return uint32_t{B[At]} | uint32_t{B[At + 1]} << 8 | uint32_t{B[At + 2]} << 16 | uint32_t{B[At + 3]} << 24;
}

}  // namespace

THtBytes DecompressRtf(const THtBytes& Stream) {
  if (Stream.size() < kHeaderSize)
    throw EHtOfficeFileCorrupted(u"Compressed RTF body: " + platform::Utf8ToString(std::to_string(Stream.size())) +
                                 u" bytes, shorter than its 16-byte header");
  const uint32_t rawSize = Read32(Stream, 4);
  if (rawSize > kMaxRtfRawBytes)
    throw EHtOfficeFileCorrupted(u"Compressed RTF body: a raw size of " +
                                 platform::Utf8ToString(std::to_string(rawSize)) + u" bytes is over the limit of " +
                                 platform::Utf8ToString(std::to_string(kMaxRtfRawBytes)));
  if (std::memcmp(Stream.data() + 8, "MELA", 4) == 0) {
    const size_t n = std::min<size_t>(Stream.size() - kHeaderSize, rawSize);
    return THtBytes(Stream.begin() + kHeaderSize, Stream.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + n));
  }
  // [MS-OXRTFCP] 2.2.3.1: control bytes, literals and 12-bit offset / 4-bit length references.
  std::array<uint8_t, kDictionarySize> dict{};
  std::memcpy(dict.data(), kInitialDictionary, kInitialLength);
  size_t write = kInitialLength;
  THtBytes out;
  out.reserve(std::min<size_t>(rawSize, Stream.size() * 8));
  size_t in = kHeaderSize;
  while (Stream.size() - in >= 2 && out.size() < rawSize) {
    const uint8_t control = Stream[in++];
    for (int bit = 0; bit < 8 && out.size() < rawSize; ++bit) {
      if ((control & (1u << bit)) == 0) {
        if (in >= Stream.size()) return out;
        const uint8_t c = Stream[in++];
        out.push_back(c);
        dict[write] = c;
        write = (write + 1) % kDictionarySize;
        continue;
      }
      if (Stream.size() - in < 2) return out;
      const uint32_t value = uint32_t{Stream[in]} << 8 | Stream[in + 1];
      in += 2;
      const size_t offset = value >> 4, length = (value & 15) + 2;
      if (offset == write) break;
      // Within the ring: a reference to what was never written reads the ring as it is.
      for (size_t k = 0; k < length && out.size() < rawSize; ++k) {
        const uint8_t c = dict[(offset + k) % kDictionarySize];
        out.push_back(c);
        dict[write] = c;
        write = (write + 1) % kDictionarySize;
      }
    }
  }
  return out;
}

}  // namespace vyk
