#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"

#include <algorithm>
#include <cstring>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"

namespace vyk {

namespace {

TPDFDictionary* ParmsDictionary(TPDFObject* Parms) {
  if (auto* array = PdfCast<TPDFArray>(Parms)) {
    for (size_t i = 0; i < array->Count(); ++i)
      if (auto* dict = PdfCast<TPDFDictionary>(array->Items(i))) return dict;
    return nullptr;
  }
  return PdfCast<TPDFDictionary>(Parms);
}

int32_t Clamped(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

}  // namespace

// --- the code trees ---

THuffmanTreeBranch::THuffmanTreeBranch(const TCCITTCode* Table, int32_t Count) : THuffmanTreeBranch() {
  for (int32_t i = 0; i < Count; ++i) Add(Table[i].Code, Table[i].Value);
}

void THuffmanTreeBranch::Add(std::string_view Code, int32_t Value) {
  if (Code.empty()) return;
  THuffmanTreeBranch* node = this;
  for (size_t i = 0; i + 1 < Code.size(); ++i) {
    std::unique_ptr<THuffmanTreeNode>& child = Code[i] == '1' ? node->Right : node->Left;
    if (!child || child->Leaf) child = std::make_unique<THuffmanTreeBranch>();
    node = static_cast<THuffmanTreeBranch*>(child.get());
  }
  (Code.back() == '1' ? node->Right : node->Left) = std::make_unique<THuffmanTreeLeaf>(Value);
}

// --- the decoder ---

TPDFCCITTFaxDecoder::TPDFCCITTFaxDecoder(TPDFObject* DecodeParms) {
  TPDFDictionary* dict = ParmsDictionary(DecodeParms);
  if (!dict) return;
  FK = Clamped(dict->GetInt("K", 0));
  FEndOfLine = dict->GetBool("EndOfLine", false);
  FEncodedByteAlign = dict->GetBool("EncodedByteAlign", false);
  FEndOfBlock = dict->GetBool("EndOfBlock", true);
  if (dict->HasKey("BlackIs1")) FBlackIs1 = dict->GetBool("BlackIs1", false);
  FColumns = Clamped(dict->GetInt("Columns", 1728));
  FRows = Clamped(dict->GetInt("Rows", 0));
  FDamageRowsBeforeError = Clamped(dict->GetInt("DamageRowsBeforeError", 0));
}

TPDFCCITTFaxDecoder::~TPDFCCITTFaxDecoder() = default;

void TPDFCCITTFaxDecoder::Fail() { throw EHtOfficeFileCorrupted("Incorrect CCITT image in PDF"); }

int32_t TPDFCCITTFaxDecoder::ReadBit() {
  if (FPos >= FSize) return 0;
  const int32_t bit = FData[FPos] >> FBit & 1;
  if (FBit == 0) {
    FBit = 7;
    ++FPos;
  } else {
    --FBit;
  }
  return bit;
}

bool TPDFCCITTFaxDecoder::Finished() const {
  return FRows == 0 ? AtEnd() : static_cast<int64_t>(FOutput.size()) >= FExpectedSize;
}

int32_t TPDFCCITTFaxDecoder::ReadCode(const THuffmanTreeBranch& Tree) {
  const THuffmanTreeBranch* node = &Tree;
  for (;;) {
    const int32_t bit = ReadBit();
    const THuffmanTreeNode* child = bit ? node->Right.get() : node->Left.get();
    if (!child) {
      if (bit == 0) {
        // A run of zero bits: resynchronise at the next 1 bit.
        int32_t zeros = 0;
        while (zeros < 10 && ReadBit() == 0) ++zeros;
        if (zeros == 10)
          while (!AtEnd() && ReadBit() == 0) {
          }
      }
      return -1;
    }
    if (child->Leaf) return static_cast<const THuffmanTreeLeaf*>(child)->Value;
    node = static_cast<const THuffmanTreeBranch*>(child);
  }
}

int32_t TPDFCCITTFaxDecoder::ReadRun(const THuffmanTreeBranch& Tree) {
  int32_t last = ReadCode(Tree);
  if (last < 64) return last;
  int64_t sum = last;
  while (last == 2560) {
    last = ReadCode(Tree);
    if (last < 0) return -1;
    sum += last;
    if (sum > FColumns) Fail();
  }
  if (last >= 64) {
    last = ReadCode(Tree);
    if (last < 0) return -1;
    sum += last;
  }
  return Clamped(sum);
}

void TPDFCCITTFaxDecoder::FillRun(int32_t From, int32_t To, bool Black) {
  if (From == 0 && To == 0) return;
  if (From >= To || To > FColumns || From < 0) Fail();
  uint8_t* line = FCurLine.data();
  int32_t x = From;
  // The head up to a whole byte, the whole bytes, the tail.
  while (x < To && (x & 7) != 0) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    line[x >> 3] = Black ? static_cast<uint8_t>(line[x >> 3] & ~mask) : static_cast<uint8_t>(line[x >> 3] | mask);
    ++x;
  }
  if (To - x >= 8) {
    const int32_t bytes = (To - x) >> 3;
    std::memset(line + (x >> 3), Black ? 0x00 : 0xFF, static_cast<size_t>(bytes));
    x += bytes << 3;
  }
  while (x < To) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    line[x >> 3] = Black ? static_cast<uint8_t>(line[x >> 3] & ~mask) : static_cast<uint8_t>(line[x >> 3] | mask);
    ++x;
  }
}

int32_t TPDFCCITTFaxDecoder::FindChange(int32_t Position, int32_t Bit) const {
  const uint8_t* line = FRefLine.data();
  const uint8_t other = Bit ? 0x00 : 0xFF;
  int32_t x = std::max(Position, 0);
  while (x < FColumns) {
    if ((x & 7) == 0 && line[x >> 3] == other) {
      x += 8;
      continue;
    }
    if ((line[x >> 3] >> (7 - (x & 7)) & 1) == Bit) return x;
    ++x;
  }
  return FColumns;
}

void TPDFCCITTFaxDecoder::EmitRow() {
  const size_t at = FOutput.size();
  if (static_cast<int64_t>(at + FCurLine.size()) * 8 > kPdfMaxFaxPixels + 8 * int64_t{FBytesPerRow}) Fail();
  FOutput.insert(FOutput.end(), FCurLine.begin(), FCurLine.end());
  if (FBlackIs1)
    for (size_t i = at; i < FOutput.size(); ++i) FOutput[i] = static_cast<uint8_t>(~FOutput[i]);
  if (FEncodedByteAlign && FBit != 7 && FPos < FSize) {
    FBit = 7;
    ++FPos;
  }
}

void TPDFCCITTFaxDecoder::NextRow() {
  FBlack = false;
  FA0 = 0;
  std::swap(FRefLine, FCurLine);
  FB1 = FindChange(0, 0);
  FB2 = FB1 == FColumns ? FB1 : FindChange(FB1, 1);
}

bool TPDFCCITTFaxDecoder::DecodeRow1D() {
  while (FA0 < FColumns) {
    int32_t r = ReadRun(FBlack ? *FBlackTree : *FWhiteTree);
    if (r < 0) {
      r = ReadRun(FBlack ? *FBlackTree : *FWhiteTree);
      if (r < 0) {
        // The end of the data: six end-of-line codes in a row.
        for (int32_t i = 0; i < 4; ++i)
          if (ReadRun(*FWhiteTree) > 0) Fail();
        return false;
      }
    }
    if (int64_t{FA0} + r > FColumns) Fail();
    FillRun(FA0, FA0 + r, FBlack);
    FA0 += r;
    FBlack = !FBlack;
  }
  EmitRow();
  FA0 = 0;
  FBlack = false;
  return !Finished();
}

int32_t TPDFCCITTFaxDecoder::DecodeRows2D() {
  int32_t rows = 0;
  for (;;) {
    int32_t zeros = 0;
    bool ended = false;
    for (;;) {
      if (AtEnd()) {
        ended = true;
        break;
      }
      if (ReadBit()) break;
      ++zeros;
    }
    if (ended || zeros >= 7) {
      if (FA0 == 0) return rows;
      Fail();
    }
    const bool current = FBlack;
    int32_t shift = 0;
    switch (zeros) {
      case 0:
        shift = 0;
        break;
      case 1:
        shift = ReadBit() ? 1 : -1;
        break;
      case 2: {
        const int32_t r1 = ReadRun(current ? *FBlackTree : *FWhiteTree);
        const int32_t r2 = ReadRun(current ? *FWhiteTree : *FBlackTree);
        if (r1 < 0 || r2 < 0) Fail();
        FA1 = FA0 + r1;
        if (r1 > 0) FillRun(FA0, FA1, current);
        if (r2 > 0) FillRun(FA1, FA1 + r2, !current);
        FA0 = FA1 + r2;
        break;
      }
      case 3:
        FillRun(FA0, FB2, current);
        FA0 = FB2;
        break;
      case 4:
        shift = ReadBit() ? 2 : -2;
        break;
      case 5:
        shift = ReadBit() ? 3 : -3;
        break;
      default:
        // The extension codes (uncompressed mode) are not read.
        Fail();
    }
    if (zeros == 0 || zeros == 1 || zeros == 4 || zeros == 5) {
      FA1 = FB1 + shift;
      FillRun(FA0, FA1, current);
      FA0 = FA1;
      FBlack = !FBlack;
    }
    if (FA0 == FColumns) {
      EmitRow();
      ++rows;
      if (AtEnd() && Finished()) return rows;
      NextRow();
    } else {
      const int32_t currentBit = FBlack ? 0 : 1;
      FB1 = FindChange(FindChange(FA0, currentBit), 1 - currentBit);
      FB2 = FB1 == FColumns ? FColumns : FindChange(FB1, currentBit);
    }
  }
}

void TPDFCCITTFaxDecoder::SkipEOL() {
  int32_t bits = 0;
  while (!AtEnd()) {
    ++bits;
    if (ReadBit()) break;
  }
  if (bits < 12) Fail();
  NextRow();
}

// Unlike the design this replaces, K is taken as what T.4 makes it, the most rows of a
// run of two-dimensional ones: a one-dimensional row may come sooner, and the picture
// may end inside a run, so that such valid streams are not refused as damaged. Longer
// runs are tolerated, as real files have them.
void TPDFCCITTFaxDecoder::DecodeMixed() {
  SkipEOL();
  if (ReadBit() != 1) Fail();
  if (!DecodeRow1D()) return;
  SkipEOL();
  int32_t n = FK - 1;
  while (!Finished()) {
    if (ReadBit() == 1) {
      if (!DecodeRow1D()) return;
      SkipEOL();
      n = FK - 1;
    } else {
      const int32_t rows = DecodeRows2D();
      n = std::max(0, n - rows);
      if (rows == 0 && AtEnd()) return;
    }
  }
}

void TPDFCCITTFaxDecoder::Decode(THtBytes& Data) {
  if (FColumns < 1 || FColumns > kPdfMaxFaxColumns || FRows < 0 ||
      int64_t{FColumns} * FRows > kPdfMaxFaxPixels)
    Fail();
  FBytesPerRow = (FColumns + 7) / 8;
  FExpectedSize = int64_t{FBytesPerRow} * FRows;
  FRefLine.assign(static_cast<size_t>(FBytesPerRow), 0);
  FCurLine.assign(static_cast<size_t>(FBytesPerRow), 0);
  FData = Data.data();
  FPos = 0;
  FSize = Data.size();
  FBit = 7;
  FA0 = 0;
  FBlack = false;
  FB1 = FB2 = FColumns;
  FWhiteTree = std::make_unique<THuffmanTreeBranch>(kCCITTWhiteCodes, kCCITTTableSize);
  FBlackTree = std::make_unique<THuffmanTreeBranch>(kCCITTBlackCodes, kCCITTTableSize);
  FOutput.clear();
  if (FExpectedSize > 0) FOutput.reserve(static_cast<size_t>(std::min<int64_t>(FExpectedSize, int64_t{1} << 24)));
  if (FK < 0) {
    DecodeRows2D();
  } else if (FK == 0) {
    while (DecodeRow1D()) {
    }
  } else {
    DecodeMixed();
  }
  Data = std::move(FOutput);
  FOutput = THtBytes();
}

}  // namespace vyk
