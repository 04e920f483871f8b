// TPDFCCITTFaxDecoder: expands data of the CCITTFaxDecode filter (ITU-T T.4 Group 3,
// one- and two-dimensional, and T.6 Group 4) into rows of 1-bit pixels, a bit 1 white
// and 0 black (inverted with BlackIs1), each row padded with 0 bits to whole bytes. The
// run-length codes are held in two prefix trees built from the tables of T.4.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class TPDFObject;
struct TFaxBits;
struct TLookupEntry;

// A picture of more pixels than this (Columns x Rows, or the rows the data decode to)
// is refused as damaged: 64 M pixels, as the image reader's own bound.
inline constexpr int64_t kPdfMaxFaxPixels = int64_t{1} << 26;
// Wider rows are refused.
inline constexpr int32_t kPdfMaxFaxColumns = 1 << 20;

// One code of a table: the bits as "0" and "1" characters, and the run length it
// stands for (-1 for the end-of-line code).
struct TCCITTCode {
  const char* Code;
  int32_t Value;
};
inline constexpr int32_t kCCITTTableSize = 105;
extern const TCCITTCode kCCITTWhiteCodes[kCCITTTableSize];
extern const TCCITTCode kCCITTBlackCodes[kCCITTTableSize];

class THuffmanTreeNode {
 public:
  explicit THuffmanTreeNode(bool ALeaf) : Leaf(ALeaf) {}
  virtual ~THuffmanTreeNode() = default;
  THuffmanTreeNode(const THuffmanTreeNode&) = delete;
  THuffmanTreeNode& operator=(const THuffmanTreeNode&) = delete;
  const bool Leaf;
};

class THuffmanTreeLeaf : public THuffmanTreeNode {
 public:
  explicit THuffmanTreeLeaf(int32_t AValue) : THuffmanTreeNode(true), Value(AValue) {}
  const int32_t Value;
};

class THuffmanTreeBranch : public THuffmanTreeNode {
 public:
  THuffmanTreeBranch() : THuffmanTreeNode(false) {}
  // A root holding every code of the table.
  THuffmanTreeBranch(const TCCITTCode* Table, int32_t Count);
  // Branches for all but the last character ("1" right, anything else left), a new
  // leaf for the last one.
  void Add(std::string_view Code, int32_t Value);

  // Bit 0 and bit 1.
  std::unique_ptr<THuffmanTreeNode> Left, Right;
};

class TPDFCCITTFaxDecoder {
 public:
  // DecodeParms: a dictionary, an array (its first dictionary) or null.
  explicit TPDFCCITTFaxDecoder(TPDFObject* DecodeParms);
  ~TPDFCCITTFaxDecoder();
  TPDFCCITTFaxDecoder(const TPDFCCITTFaxDecoder&) = delete;
  TPDFCCITTFaxDecoder& operator=(const TPDFCCITTFaxDecoder&) = delete;

  // Data (the encoded bytes) becomes the decoded rows; a coding error raises
  // EHtOfficeFileCorrupted "Incorrect CCITT image in PDF" and leaves Data as it was.
  void Decode(THtBytes& Data);
  // The decoded rows of Input (which must not lie in Output) in Output, whose storage is
  // reused: a caller decoding many pictures allocates once. After an error Output holds
  // nothing that can be relied on.
  void Decode(std::span<const uint8_t> Input, THtBytes& Output);

  int32_t FK = 0;
  bool FEncodedByteAlign = false;
  bool FBlackIs1 = false;
  int32_t FColumns = 1728;
  int32_t FRows = 0;
  // Read and kept, but they change nothing: end-of-line codes are taken wherever they
  // stand and the end of the data is known by its codes.
  bool FEndOfLine = false;
  bool FEndOfBlock = true;
  int32_t FDamageRowsBeforeError = 0;

 private:
  int32_t ReadBit();
  // The next Count (at most 24) bits without taking them; bits past the end read 0.
  uint32_t PeekBits(int32_t Count) const {
    const size_t at = FBitPos >> 3;
    if (at + 4 > FSize) return PeekBitsNearEnd(Count);
    uint32_t word;
    std::memcpy(&word, FData + at, 4);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return (word << (FBitPos & 7)) >> (32 - Count);
  }
  uint32_t PeekBitsNearEnd(int32_t Count) const;
  // Takes Count bits, never past the end.
  void SkipBits(int32_t Count) {
    FBitPos += static_cast<size_t>(Count);
    if (FBitPos > FBitEnd) FBitPos = FBitEnd;
  }
  bool AtEnd() const { return FBitPos >= FBitEnd; }
  bool Finished() const;
  // One code of the colour's table from the row loops' bit window, -1 for end-of-line.
  int32_t ReadCode(TFaxBits& Bits, bool Black);
  // The tree walk for a code the look-up table does not hold, with its
  // resynchronisation after a code not in the tree.
  int32_t WalkCode(const THuffmanTreeBranch& Tree);
  // A run of the colour: make-up codes and the terminating code summed.
  int32_t ReadRun(TFaxBits& Bits, bool Black);
  // ReadRun, out of the row loops.
  int32_t ReadRunApart(TFaxBits& Bits, bool Black);
  // A run of a one-dimensional row after at most one end-of-line code; -1 at the end
  // of the data.
  int32_t ReadRunOrEnd(TFaxBits& Bits, bool Black);
  // The row being decoded begins, white and with no changing elements yet.
  void StartRow();
  // Room for the output to hold Need bytes, the new ones white.
  void GrowOutput(size_t Need);
  void EmitRow();
  void NextRow();
  // One row, or with AllRows every row to the end; false at the end of the picture.
  bool DecodeRow1D(bool AllRows = false);
  int32_t DecodeRows2D();
  void DecodeMixed();
  void SkipEOL();
  [[noreturn]] static void Fail();

  bool FBlack = false;
  // The changing elements of the reference row (element j changes to black when j is
  // even), then FColumns three times (FRefCount counts two of them): b1 is found from
  // where it was, without scanning the row. The row loops record those of the row being
  // decoded (FCurCount), with the colour of its last run. Both hold FColumns + 3, left
  // unset past what was written.
  int32_t* FRefChanges = nullptr;
  int32_t* FCurChanges = nullptr;
  std::unique_ptr<int32_t[]> FChangeStore;  // both lists
  size_t FChangeStoreSize = 0;
  size_t FRefCount = 0, FCurCount = 0;
  // FRefChanges are those of the row above, painted just before this one (the 1-D
  // rows of K 0 leave the reference row as it was).
  bool FRefIsRowAbove = false;
  bool FRunBlack = false;
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  // The read position in bits, most significant bit of each byte first, and the end.
  size_t FBitPos = 0;
  size_t FBitEnd = 0;
  int64_t FExpectedSize = 0;
  int32_t FBytesPerRow = 0;
  int32_t FA0 = 0;
  // Where b1 is in FRefChanges; b2 follows it.
  size_t FBIndex = 0;
  // Built once for the process from the tables and shared: they never change. Each
  // has look-up tables of its codes by their first bits (PDFCCITTFaxDecoder.cpp).
  const THuffmanTreeBranch* FWhiteTree = nullptr;
  const THuffmanTreeBranch* FBlackTree = nullptr;
  const TLookupEntry* FWhiteLookup = nullptr;
  const TLookupEntry* FBlackLookup = nullptr;
  const uint16_t* FBlackWhitePairs = nullptr;
  // Two tables: white then black, black then white.
  const uint16_t* FHorizontalPairs = nullptr;
  // The rows painted so far are the first FOutputSize bytes; the rest is not yet written.
  THtBytes FOutput;
  size_t FOutputSize = 0;
};

}  // namespace vyk
