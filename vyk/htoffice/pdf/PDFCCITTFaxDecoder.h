// TPDFCCITTFaxDecoder: expands data of the CCITTFaxDecode filter (ITU-T T.4 Group 3,
// one- and two-dimensional, and T.6 Group 4) into rows of 1-bit pixels, a bit 1 white
// and 0 black (inverted with BlackIs1), each row padded with 0 bits to whole bytes. The
// run-length codes are held in two prefix trees built from the tables of T.4.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class TPDFObject;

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
  bool AtEnd() const { return FPos >= FSize; }
  bool Finished() const;
  int32_t ReadCode(const THuffmanTreeBranch& Tree);
  int32_t ReadRun(const THuffmanTreeBranch& Tree);
  void FillRun(int32_t From, int32_t To, bool Black);
  int32_t FindChange(int32_t Position, int32_t Bit) const;
  void EmitRow();
  void NextRow();
  bool DecodeRow1D();
  int32_t DecodeRows2D();
  void DecodeMixed();
  void SkipEOL();
  [[noreturn]] static void Fail();

  bool FBlack = false;
  THtBytes FRefLine, FCurLine;
  const uint8_t* FData = nullptr;
  size_t FPos = 0;
  size_t FSize = 0;
  int32_t FBit = 7;
  int64_t FExpectedSize = 0;
  int32_t FBytesPerRow = 0;
  int32_t FA0 = 0, FA1 = 0, FB1 = 0, FB2 = 0;
  std::unique_ptr<THuffmanTreeBranch> FWhiteTree, FBlackTree;
  THtBytes FOutput;
};

}  // namespace vyk
