// LZX decompression, frame by frame, as the cabinet (CAB) format defines it: the sliding
// window, the three block types, the pretree-coded main and length trees, the aligned
// offset tree, the repeated offsets and the E8 call translation. A decoder is stateful
// across Decompress calls until Reset: consecutive frames share the window, the
// repeated offsets and the code tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"

namespace vyk {

// Code lengths that do not form a code ("Invalid LZX Data").
class ELZXException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The window could not be had ("Cannot initialize LZX").
class EOutOfMemory : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TLZXDecoder {
 public:
  static constexpr int32_t kMinWindowBits = 15;
  static constexpr int32_t kMaxWindowBits = 21;
  // What Decompress answers.
  static constexpr int32_t kOK = 0;
  static constexpr int32_t kDataError = 2;

  // A window of 2^AWindowBits bytes, zeroed. Outside 15..21 nothing is allocated and
  // every Decompress answers a data error.
  explicit TLZXDecoder(int32_t AWindowBits);
  TLZXDecoder(const TLZXDecoder&) = delete;
  TLZXDecoder& operator=(const TLZXDecoder&) = delete;

  // The next call reads the stream header again; repeated offsets, code lengths and
  // the block state start over. The window keeps its bytes.
  void Reset();
  // Decodes one frame of OutputLength bytes from Input (InputLength bytes) into
  // Output. Answers kOK, or kDataError for any data error; raises ELZXException for code
  // lengths that do not form a code. Reads and writes nothing past either buffer.
  int32_t Decompress(const uint8_t* Input, uint8_t* Output, int32_t InputLength, int32_t OutputLength);

  int32_t WindowBits() const { return FWindowBits; }
  uint32_t WindowSize() const { return FWindowSize; }
  int32_t Frames() const { return FFrames; }

  // A Huffman code from its lengths: a direct table of 2^TableBits entries, and the
  // canonical counts for codes longer than that.
  struct TDecodeTable {
    int32_t TableBits = 0;
    int32_t Symbols = 0;
    bool Empty = true;
    // Entry: symbol << 5 | length; 0 when the code is longer than TableBits.
    std::vector<uint32_t> Direct;
    uint16_t Count[17] = {};
    std::vector<uint16_t> Sorted;  // symbols by code
  };
  // Raises ELZXException when the lengths over-fill the code space, or leave it part
  // empty while some length is not 0. All lengths 0 make an empty table.
  static void BuildTable(TDecodeTable& Table, const uint8_t* Lengths, int32_t Symbols, int32_t TableBits);

 private:
  struct TBits;

  // The symbol at the head of the bits, or -1 for an empty table.
  static int32_t DecodeSymbol(TDecodeTable& T, TBits& Bits);

  bool StartBlock(TBits& Bits);
  bool ReadLengths(TBits& Bits, uint8_t* Lengths, int32_t First, int32_t Last);
  int32_t DecodeRun(TBits& Bits, int32_t Run);
  int32_t CopyStored(TBits& Bits, int32_t Run);
  void TranslateE8(uint8_t* Data, int32_t Length);

  int32_t FWindowBits;
  uint32_t FWindowSize = 0;
  std::vector<uint8_t> FWindow;
  uint32_t FWindowPos = 0;
  int32_t FPositionSlots = 0;
  int32_t FMainElements = 0;
  uint32_t FR0 = 1, FR1 = 1, FR2 = 1;
  bool FHeaderRead = false;
  int32_t FTranslationSize = 0;
  int32_t FTranslationPos = 0;
  bool FTranslationStarted = false;
  int32_t FBlockRemaining = 0;
  int32_t FBlockType = 0;
  int32_t FBlockLength = 0;
  int32_t FFrames = 0;

  uint8_t FPretreeLengths[20] = {};
  uint8_t FMainLengths[656] = {};
  uint8_t FLengthLengths[250] = {};
  uint8_t FAlignedLengths[8] = {};
  TDecodeTable FPretree, FMainTree, FLengthTree, FAlignedTree;
};

}  // namespace vyk
