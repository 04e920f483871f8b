#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/Exception.h"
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

// Every code is at most 13 bits long: the next 13 bits index a table of the code they
// start with (its length 0 when they start none), made once from the tree, so that a
// code is read with one look-up instead of a walk bit by bit.
constexpr int32_t kLookupBits = 13;

}  // namespace

struct TLookupEntry {
  int16_t Value = 0;
  uint8_t Length = 0;
};

namespace {

struct TCodeSet {
  THuffmanTreeBranch Tree;
  std::vector<TLookupEntry> Lookup = std::vector<TLookupEntry>(size_t{1} << kLookupBits);
  explicit TCodeSet(const TCCITTCode* Table) : Tree(Table, kCCITTTableSize) {
    for (int32_t i = 0; i < kCCITTTableSize; ++i) {
      const std::string_view code = Table[i].Code;
      uint32_t prefix = 0;
      for (const char ch : code) prefix = prefix << 1 | (ch == '1' ? 1u : 0u);
      const int32_t free = kLookupBits - static_cast<int32_t>(code.size());
      for (uint32_t rest = 0; rest < (1u << free); ++rest) {
        TLookupEntry& entry = Lookup[prefix << free | rest];
        entry.Value = static_cast<int16_t>(Table[i].Value);
        entry.Length = static_cast<uint8_t>(code.size());
      }
    }
  }
};

const TCodeSet& WhiteCodes() {
  static const TCodeSet codes(kCCITTWhiteCodes);
  return codes;
}

const TCodeSet& BlackCodes() {
  static const TCodeSet codes(kCCITTBlackCodes);
  return codes;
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
  try {
    FK = Clamped(dict->GetInt("K", 0));
    FEndOfLine = dict->GetBool("EndOfLine", false);
    FEncodedByteAlign = dict->GetBool("EncodedByteAlign", false);
    FEndOfBlock = dict->GetBool("EndOfBlock", true);
    if (dict->HasKey("BlackIs1")) FBlackIs1 = dict->GetBool("BlackIs1", false);
    FColumns = Clamped(dict->GetInt("Columns", 1728));
    FRows = Clamped(dict->GetInt("Rows", 0));
    FDamageRowsBeforeError = Clamped(dict->GetInt("DamageRowsBeforeError", 0));
  } catch (const platform::EConvertError&) {
    // A parameter that is no number is damage of the image, not a fault of the program.
    Fail();
  }
}

TPDFCCITTFaxDecoder::~TPDFCCITTFaxDecoder() = default;

void TPDFCCITTFaxDecoder::Fail() { throw EHtOfficeFileCorrupted("Incorrect CCITT image in PDF"); }

int32_t TPDFCCITTFaxDecoder::ReadBit() {
  if (FBitPos >= FBitEnd) return 0;
  const int32_t bit = FData[FBitPos >> 3] >> (7 - (FBitPos & 7)) & 1;
  ++FBitPos;
  return bit;
}

uint32_t TPDFCCITTFaxDecoder::PeekBitsNearEnd(int32_t Count) const {
  const size_t at = FBitPos >> 3;
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) word = word << 8 | (at + i < FSize ? FData[at + i] : 0u);
  word <<= FBitPos & 7;
  return word >> (32 - Count);
}

bool TPDFCCITTFaxDecoder::Finished() const {
  return FRows == 0 ? AtEnd() : static_cast<int64_t>(FOutput.size()) >= FExpectedSize;
}

int32_t TPDFCCITTFaxDecoder::ReadCode(const THuffmanTreeBranch& Tree) {
  const TLookupEntry entry = (&Tree == FWhiteTree ? FWhiteLookup : FBlackLookup)[PeekBits(kLookupBits)];
  if (entry.Length == 0) return WalkCode(Tree);
  SkipBits(entry.Length);
  return entry.Value;
}

int32_t TPDFCCITTFaxDecoder::WalkCode(const THuffmanTreeBranch& Tree) {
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

inline void TPDFCCITTFaxDecoder::FillRun(int32_t From, int32_t To, bool Black) {
  if (From == 0 && To == 0) return;
  if (From >= To || To > FColumns || From < 0) Fail();
  // Only the changing elements are kept here: EmitRow paints the row from them.
  if (Black != FRunBlack) {
    FCurChanges[FCurCount++] = From;
    FRunBlack = Black;
  }
}

void TPDFCCITTFaxDecoder::StartRow() {
  FCurCount = 0;
  FRunBlack = false;
}

void TPDFCCITTFaxDecoder::EmitRow() {
  const size_t at = FOutput.size();
  const size_t n = static_cast<size_t>(FBytesPerRow);
  if (static_cast<int64_t>(at + n) * 8 > kPdfMaxFaxPixels + 8 * int64_t{FBytesPerRow}) Fail();
  // The row white, then each black run flipped: runs never overlap.
  const uint8_t white = FBlackIs1 ? 0x00 : 0xFF;
  FOutput.insert(FOutput.end(), n, white);
  uint8_t* line = FOutput.data() + at;
  const size_t count = FCurCount;
  const int32_t* changes = FCurChanges.data();
  for (size_t j = 0; j < count; j += 2) {
    const int32_t from = changes[j];
    const int32_t to = j + 1 < count ? changes[j + 1] : FColumns;
    if (from >= to) continue;
    const int32_t first = from >> 3, last = (to - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFFu >> (from & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFFu << (7 - ((to - 1) & 7)));
    if (first == last) {
      line[first] ^= static_cast<uint8_t>(head & tail);
      continue;
    }
    line[first] ^= head;
    if (last - first > 1) std::memset(line + first + 1, static_cast<uint8_t>(~white), static_cast<size_t>(last - first - 1));
    line[last] ^= tail;
  }
  // The bits past the last column read as black, as rows were always padded.
  if ((FColumns & 7) != 0) line[n - 1] ^= static_cast<uint8_t>(0xFFu >> (FColumns & 7));
  if (FEncodedByteAlign && (FBitPos & 7) != 0) FBitPos = std::min((FBitPos | 7) + 1, FBitEnd);
}

void TPDFCCITTFaxDecoder::NextRow() {
  FBlack = false;
  FA0 = 0;
  std::swap(FRefChanges, FCurChanges);
  FRefChanges[FCurCount] = FColumns;
  FRefChanges[FCurCount + 1] = FColumns;
  FRefCount = FCurCount + 2;
  FRefIndex = 0;
  StartRow();
  // The first black pixel of the reference row and the white one after it.
  FB1 = FRefChanges[0];
  FB2 = FRefChanges[1];
}

bool TPDFCCITTFaxDecoder::DecodeRow1D() {
  StartRow();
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

// The state the loop changes is held in locals, written back before any call that
// reads it and read again after: the compiler keeps them in registers.
int32_t TPDFCCITTFaxDecoder::DecodeRows2D() {
  int32_t rows = 0;
  const uint8_t* const data = FData;
  const size_t size = FSize, bitEnd = FBitEnd;
  const int32_t columns = FColumns;
  const TLookupEntry* const whiteCodes = FWhiteLookup;
  const TLookupEntry* const blackCodes = FBlackLookup;
  size_t pos = FBitPos;
  int32_t a0 = FA0, b1 = FB1, b2 = FB2;
  bool black = FBlack, runBlack = FRunBlack;
  size_t refIndex = FRefIndex, refLast = FRefCount - 2, curCount = FCurCount;
  const int32_t* ref = FRefChanges.data();
  int32_t* cur = FCurChanges.data();
  const auto save = [&] {
    FBitPos = pos;
    FA0 = a0;
    FB1 = b1;
    FB2 = b2;
    FBlack = black;
    FRunBlack = runBlack;
    FRefIndex = refIndex;
    FCurCount = curCount;
  };
  const auto load = [&] {
    pos = FBitPos;
    a0 = FA0;
    b1 = FB1;
    b2 = FB2;
    black = FBlack;
    runBlack = FRunBlack;
    refIndex = FRefIndex;
    refLast = FRefCount - 2;
    curCount = FCurCount;
    ref = FRefChanges.data();
    cur = FCurChanges.data();
  };
  const auto peek = [&](int32_t Count) -> uint32_t {
    const size_t at = pos >> 3;
    uint32_t word = 0;
    if (at + 4 <= size) {
      std::memcpy(&word, data + at, 4);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    } else {
      for (size_t i = 0; i < 4; ++i) word = word << 8 | (at + i < size ? data[at + i] : 0u);
    }
    return (word << (pos & 7)) >> (32 - Count);
  };
  const auto skip = [&](int32_t Count) { pos = std::min(pos + static_cast<size_t>(Count), bitEnd); };
  const auto readBit = [&]() -> int32_t {
    if (pos >= bitEnd) return 0;
    const int32_t bit = data[pos >> 3] >> (7 - (pos & 7)) & 1;
    ++pos;
    return bit;
  };
  const auto readCode = [&](bool Black) -> int32_t {
    const TLookupEntry entry = (Black ? blackCodes : whiteCodes)[peek(kLookupBits)];
    if (entry.Length != 0) {
      skip(entry.Length);
      return entry.Value;
    }
    FBitPos = pos;
    const int32_t value = WalkCode(Black ? *FBlackTree : *FWhiteTree);
    pos = FBitPos;
    return value;
  };
  // As ReadRun: make-up codes summed, the terminating code added.
  const auto readRun = [&](bool Black) -> int32_t {
    int32_t last = readCode(Black);
    if (last < 64) return last;
    int64_t sum = last;
    while (last == 2560) {
      last = readCode(Black);
      if (last < 0) return -1;
      sum += last;
      if (sum > columns) Fail();
    }
    if (last >= 64) {
      last = readCode(Black);
      if (last < 0) return -1;
      sum += last;
    }
    return Clamped(sum);
  };
  // As FillRun.
  const auto fill = [&](int32_t From, int32_t To, bool Black) {
    if (From == 0 && To == 0) return;
    if (From >= To || To > columns || From < 0) Fail();
    if (Black != runBlack) {
      cur[curCount++] = From;
      runBlack = Black;
    }
  };
  for (;;) {
    int32_t zeros = 0;
    bool ended = false;
    // The mode codes of T.4, Table 4, up to seven bits: by their leading zeros.
    const uint32_t bits = peek(7);
    int32_t direction = -1;
    if (bits >= 2) {
      zeros = __builtin_clz(bits) - 25;
      // The bit after the 1 of VR n and VL n: 1 right, 0 left.
      if (zeros == 1 || zeros == 4 || zeros == 5) {
        direction = static_cast<int32_t>(bits >> (5 - zeros) & 1);
        skip(zeros + 2);
      } else {
        skip(zeros + 1);
      }
    } else {
      for (;;) {
        if (pos >= bitEnd) {
          ended = true;
          break;
        }
        if (readBit()) break;
        ++zeros;
      }
    }
    if (ended || zeros >= 7) {
      save();
      if (a0 == 0) return rows;
      Fail();
    }
    const bool current = black;
    int32_t shift = 0;
    switch (zeros) {
      case 0:
        shift = 0;
        break;
      case 1:
        shift = (direction < 0 ? readBit() : direction) ? 1 : -1;
        break;
      case 2: {
        const int32_t r1 = readRun(current);
        const int32_t r2 = readRun(!current);
        if (r1 < 0 || r2 < 0) Fail();
        const int32_t a1 = a0 + r1;
        if (r1 > 0) fill(a0, a1, current);
        if (r2 > 0) fill(a1, a1 + r2, !current);
        a0 = a1 + r2;
        break;
      }
      case 3:
        fill(a0, b2, current);
        a0 = b2;
        break;
      case 4:
        shift = (direction < 0 ? readBit() : direction) ? 2 : -2;
        break;
      case 5:
        shift = (direction < 0 ? readBit() : direction) ? 3 : -3;
        break;
      default:
        // The extension codes (uncompressed mode) are not read.
        Fail();
    }
    if (zeros == 0 || zeros == 1 || zeros == 4 || zeros == 5) {
      const int32_t a1 = b1 + shift;
      fill(a0, a1, current);
      a0 = a1;
      black = !black;
    }
    if (a0 == columns) {
      save();
      EmitRow();
      ++rows;
      if (AtEnd() && Finished()) return rows;
      NextRow();
      load();
    } else {
      // b1: the first changing element after a0 of the colour opposite the current one;
      // as a0 only moves right within a row, the search goes on from where it stopped.
      size_t j = refIndex;
      while (j < refLast && ref[j] <= a0) ++j;
      refIndex = j;
      // Element j changes to black when j is even: white runs look for black ones.
      if (j < refLast && (j % 2 == 0) == black) ++j;
      b1 = ref[j];
      b2 = ref[j + 1];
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
  FData = Data.data();
  FSize = Data.size();
  FBitPos = 0;
  FBitEnd = FSize * 8;
  FA0 = 0;
  FBlack = false;
  FB1 = FB2 = FColumns;
  // The row above the first has no changing elements.
  // A row has fewer changing elements than columns: both lists are made once.
  FRefChanges.assign(static_cast<size_t>(FColumns) + 2, FColumns);
  FCurChanges.assign(static_cast<size_t>(FColumns) + 2, 0);
  FRefCount = 2;
  FRefIndex = 0;
  StartRow();
  FWhiteTree = &WhiteCodes().Tree;
  FBlackTree = &BlackCodes().Tree;
  FWhiteLookup = WhiteCodes().Lookup.data();
  FBlackLookup = BlackCodes().Lookup.data();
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
