// The standard stream filters that give bytes (ISO 32000-1, 7.4): ASCIIHexDecode,
// ASCII85Decode, FlateDecode and RunLengthDecode here, LZWDecode in LZWDecoder.h.
// Every decoder writes at most Limit bytes: a stream that would decode to more is a
// bomb, and its decoding stops before the memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vyk {

using THtBytes = std::vector<uint8_t>;

// A stream's decoded data never pass this (an eighth of what the zip layer lets one
// inflation take; a page scanned at 600 dpi in colour fits)...
inline constexpr size_t kPdfMaxStreamData = size_t{128} << 20;
// ...nor this many times the stream's raw length, above a floor every stream may reach.
// A single inflation reaches about 1,032 times its input; only chained filters and
// hand-made data go further.
inline constexpr size_t kPdfMaxStreamRatio = 2048;
inline constexpr size_t kPdfStreamDataFloor = size_t{1} << 20;

// What a stream of RawLength bytes may decode to.
size_t PdfStreamDataLimit(size_t RawLength);

enum class TPDFFilterResult {
  Done,
  // Damaged data the filter refuses: the stream's data become empty.
  Failed,
  // The output would pass the limit: the stream's data become empty, with a warning.
  TooLarge,
  // Data damaged after a start that decoded: the start is the output, with a warning.
  Damaged,
};

// Pairs of hexadecimal digits; other bytes are ignored, ">" ends the data, a last
// single digit is a high half.
TPDFFilterResult ASCIIHexDecode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit);
// Groups of five characters from "!" to "u" as four bytes, "z" four zeros, white space
// skipped; any other character ends the data.
TPDFFilterResult ASCII85Decode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit);
// zlib inflate (RFC 1950); data cut short keep what they decoded.
TPDFFilterResult FlateDecode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit);
// FlateDecode a piece at a time, for a reader that takes the data as they come (a large
// form drawn as it inflates): the same bytes, ending where FlateDecode ends.
class TPDFInflater {
 public:
  // Input is borrowed and must outlive the inflater.
  explicit TPDFInflater(std::span<const uint8_t> Input);
  // Bytes 0 to Length of an input Reader gives (Offset, Length, Bytes: fewer where it
  // ends), read a block at a time as they are inflated: the compressed data are never
  // held whole.
  using TReader = std::function<void(uint64_t Offset, size_t Length, std::vector<uint8_t>& Bytes)>;
  TPDFInflater(TReader Reader, size_t Length);
  ~TPDFInflater();
  TPDFInflater(const TPDFInflater&) = delete;
  TPDFInflater& operator=(const TPDFInflater&) = delete;

  // Up to Room bytes into Out; fewer only once the data ended.
  size_t Read(uint8_t* Out, size_t Room);
  bool Ended() const { return FEnded; }
  // The data are damaged (FlateDecode would refuse them).
  bool Failed() const { return FFailed; }

 private:
  struct TState;
  std::unique_ptr<TState> FState;
  bool FEnded = false;
  bool FFailed = false;
};

// Length bytes 0..127 copy the next L + 1 bytes, 129..255 repeat the next 257 - L
// times, 128 ends the data.
TPDFFilterResult RunLengthDecodeBytes(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit);

}  // namespace vyk
