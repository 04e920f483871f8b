#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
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

// Every code is at most 13 bits long. The first 9 of the next 13 bits index a table of
// the code they start with (its length 0 when they start none), made once from the code
// tables: a code is read with one look-up instead of a walk bit by bit. The few longer
// codes are found in a second table by the other 4 bits, which keeps both small enough
// to stay in the processor's first cache.
constexpr int32_t kLookupBits = 13;
constexpr int32_t kFirstBits = 9;
constexpr int32_t kSecondBits = kLookupBits - kFirstBits;
// The length of a first-table entry whose Value is where its second table starts.
constexpr uint8_t kSecondTable = 0xFF;

}  // namespace

struct TLookupEntry {
  int16_t Value = 0;
  uint8_t Length = 0;
};

struct TCodeSet {
  THuffmanTreeBranch Tree;
  // The first table, then the second tables of 2^kSecondBits entries each.
  std::vector<TLookupEntry> Lookup;
  explicit TCodeSet(const TCCITTCode* Table) : Tree(Table, kCCITTTableSize) {
    std::vector<TLookupEntry> full(size_t{1} << kLookupBits);
    for (int32_t i = 0; i < kCCITTTableSize; ++i) {
      const std::string_view code = Table[i].Code;
      uint32_t prefix = 0;
      for (const char ch : code) prefix = prefix << 1 | (ch == '1' ? 1u : 0u);
      const int32_t free = kLookupBits - static_cast<int32_t>(code.size());
      for (uint32_t rest = 0; rest < (1u << free); ++rest) {
        TLookupEntry& entry = full[prefix << free | rest];
        entry.Value = static_cast<int16_t>(Table[i].Value);
        entry.Length = static_cast<uint8_t>(code.size());
      }
    }
    constexpr size_t first = size_t{1} << kFirstBits, second = size_t{1} << kSecondBits;
    Lookup.resize(first);
    for (size_t p = 0; p < first; ++p) {
      const TLookupEntry* block = full.data() + p * second;
      const bool same = std::all_of(block, block + second, [&](const TLookupEntry& E) {
        return E.Length == block[0].Length && E.Value == block[0].Value;
      });
      if (same) {
        // A code of at most kFirstBits bits, or none, in the whole block.
        Lookup[p] = block[0];
        continue;
      }
      Lookup[p] = {static_cast<int16_t>(Lookup.size()), kSecondTable};
      Lookup.insert(Lookup.end(), block, block + second);
    }
  }
};

namespace {

// The code the next kLookupBits bits start with, in a TCodeSet's Lookup.
[[gnu::always_inline]] inline TLookupEntry FindCode(const TLookupEntry* Lookup, uint32_t Bits) {
  const TLookupEntry entry = Lookup[Bits >> kSecondBits];
  if (entry.Length != kSecondTable) [[likely]]
    return entry;
  return Lookup[static_cast<size_t>(entry.Value) + (Bits & ((1u << kSecondBits) - 1))];
}

}  // namespace

namespace {

// Two runs of alternate colours, both of terminating codes, by the next kPairBits bits
// when both codes lie in them: bits 0-5 the first run, 6-11 the second, 12-15 the
// length of the two codes (0 where the bits start no such pair). Dithered and noisy
// rows are mostly such pairs: one look-up reads two runs.
constexpr int32_t kPairBits = 12;
constexpr size_t kPairCount = size_t{1} << kPairBits;

// The pairs of runs of Shortest to 63 pixels, the first of First's table, into a table
// of kPairCount.
void AddRunPairs(uint16_t* Pairs, const TCCITTCode* First, const TCCITTCode* Second, int32_t Shortest) {
  const auto bitsOf = [](std::string_view Code) {
    uint32_t bits = 0;
    for (const char ch : Code) bits = bits << 1 | (ch == '1' ? 1u : 0u);
    return bits;
  };
  for (int32_t i = 0; i < kCCITTTableSize; ++i) {
    if (First[i].Value < Shortest || First[i].Value > 63) continue;
    const std::string_view firstCode = First[i].Code;
    for (int32_t k = 0; k < kCCITTTableSize; ++k) {
      if (Second[k].Value < Shortest || Second[k].Value > 63) continue;
      const std::string_view secondCode = Second[k].Code;
      const auto length = static_cast<int32_t>(firstCode.size() + secondCode.size());
      if (length > kPairBits) continue;
      const uint32_t prefix = (bitsOf(firstCode) << secondCode.size() | bitsOf(secondCode)) << (kPairBits - length);
      const auto entry = static_cast<uint16_t>(First[i].Value | Second[k].Value << 6 | length << 12);
      for (uint32_t rest = 0; rest < (1u << (kPairBits - length)); ++rest) Pairs[prefix | rest] = entry;
    }
  }
}

struct TCodeSets {
  TCodeSet White{kCCITTWhiteCodes};
  TCodeSet Black{kCCITTBlackCodes};
  // A short black run and the white one after it, in one-dimensional rows (where only
  // the first run of a row may be empty).
  std::array<uint16_t, kPairCount> BlackWhitePairs{};
  // The two runs of horizontal mode, empty ones included: white then black, then a
  // table of black then white.
  std::array<uint16_t, 2 * kPairCount> HorizontalPairs{};
  TCodeSets() {
    AddRunPairs(BlackWhitePairs.data(), kCCITTBlackCodes, kCCITTWhiteCodes, 1);
    AddRunPairs(HorizontalPairs.data(), kCCITTWhiteCodes, kCCITTBlackCodes, 0);
    AddRunPairs(HorizontalPairs.data() + kPairCount, kCCITTBlackCodes, kCCITTWhiteCodes, 0);
  }
};

// Both made at once: a decode asks once.
const TCodeSets& CodeSets() {
  static const TCodeSets sets;
  return sets;
}

// The change lists of this thread's last decode, kept for the next one (most fax images
// of a document have one width): a decode of a few rows then allocates only its output.
// Lists for rows wider than this are not kept.
constexpr size_t kKeptChangeStore = 2 * (size_t{16384} + 3);
thread_local std::unique_ptr<int32_t[]> tKeptChanges;
thread_local size_t tKeptChangesSize = 0;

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

TPDFCCITTFaxDecoder::~TPDFCCITTFaxDecoder() {
  if (FChangeStore && FChangeStoreSize <= kKeptChangeStore && FChangeStoreSize > tKeptChangesSize) {
    tKeptChanges = std::move(FChangeStore);
    tKeptChangesSize = FChangeStoreSize;
  }
}

void TPDFCCITTFaxDecoder::Fail() { throw EHtOfficeFileCorrupted("Incorrect CCITT image in PDF"); }

[[gnu::always_inline]] inline int32_t TPDFCCITTFaxDecoder::ReadBit() {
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
  return FRows == 0 ? AtEnd() : static_cast<int64_t>(FOutputSize) >= FExpectedSize;
}

void TPDFCCITTFaxDecoder::GrowOutput(size_t Need) {
  // The bound of EmitRow keeps Need below 8 M bytes and a row.
  const size_t most = static_cast<size_t>(kPdfMaxFaxPixels / 8) + static_cast<size_t>(FBytesPerRow);
  const size_t size = std::max(Need, std::min(std::max<size_t>(2 * FOutput.size(), 4096), most));
  FOutput.resize(size);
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

void TPDFCCITTFaxDecoder::StartRow() {
  FCurCount = 0;
  FRunBlack = false;
}

void TPDFCCITTFaxDecoder::EmitRow() {
  const size_t at = FOutputSize;
  const size_t n = static_cast<size_t>(FBytesPerRow);
  if (static_cast<int64_t>(at + n) * 8 > kPdfMaxFaxPixels + 8 * int64_t{FBytesPerRow}) Fail();
  if (at + n > FOutput.size()) GrowOutput(at + n);
  FOutputSize = at + n;
  uint8_t* const line = FOutput.data() + at;
  const uint8_t white = FBlackIs1 ? 0x00 : 0xFF;
  const size_t count = FCurCount;
  const int32_t* changes = FCurChanges;
  if (count * 4 <= n && FRefIsRowAbove && at >= n && count + 2 == FRefCount &&
      std::equal(changes, changes + count, FRefChanges)) {
    // The same long runs as the row above (a blank row, or a 2-D row of V0 codes): the
    // same bytes, copied. Rows of short runs paint faster than they compare.
    std::memcpy(line, line - n, n);
  } else if (count * 4 <= n) {
    // Long runs: white bytes up to each black run, the bytes inside it black, and the
    // bytes a run starts or ends in made in a register (runs never overlap, so one byte
    // may end a run and start the next); the bits past the last column black, as rows
    // were always padded. Each byte is written once: a byte read back just after a wide
    // store of the same bytes would wait for that store.
    const uint8_t black = static_cast<uint8_t>(~white);
    size_t p = 0;          // the first byte not yet written
    uint32_t pending = 0;  // the black bits of byte p so far
    const auto flushTo = [&](size_t First) {
      if (First == p) return;
      line[p] = static_cast<uint8_t>(white ^ pending);
      if (First > p + 1) std::memset(line + p + 1, white, First - p - 1);
      p = First;
      pending = 0;
    };
    for (size_t j = 0; j < count; j += 2) {
      const int32_t from = changes[j];
      const int32_t to = j + 1 < count ? changes[j + 1] : FColumns;
      if (from >= to) continue;
      const auto first = static_cast<size_t>(from >> 3), last = static_cast<size_t>((to - 1) >> 3);
      const uint32_t head = 0xFFu >> (from & 7);
      const uint32_t tail = 0xFFu << (7 - ((to - 1) & 7)) & 0xFFu;
      flushTo(first);
      if (first == last) {
        pending |= head & tail;
        continue;
      }
      line[p] = static_cast<uint8_t>(white ^ (pending | head));
      if (last - first > 1) std::memset(line + first + 1, black, last - first - 1);
      p = last;
      pending = tail;
    }
    if ((FColumns & 7) != 0) {
      flushTo(n - 1);
      pending |= 0xFFu >> (FColumns & 7);
    }
    flushTo(n);
  } else {
    // Short runs: each changing element toggles one bit, and a running parity over the
    // bits, most significant first, gives the black pixels, with no branch per run; every
    // byte of the row is written. The padding is black here too: a row ending white
    // changes at the last column.
    // The changes are in order: each word gathers its own in a register. The black
    // padding is one more change, and a change past every word ends the list (the list
    // has room for both: a row has fewer changes than columns).
    int32_t* const toggles = FCurChanges;
    size_t last = count;
    if (count % 2 == 0 && (FColumns & 7) != 0) toggles[last++] = FColumns;
    toggles[last] = INT32_MAX;
    const uint64_t invert = FBlackIs1 ? 0 : ~uint64_t{0};
    uint64_t carry = 0;  // all ones while a black run goes on from the word before
    const int32_t* next = toggles;
    for (size_t done = 0; done < n; done += 8) {
      const auto end = static_cast<int32_t>((done + 8) * 8);
      uint64_t x = 0;
      for (; *next < end; ++next) x ^= uint64_t{1} << (~static_cast<uint32_t>(*next) & 63);
      x ^= x >> 1;
      x ^= x >> 2;
      x ^= x >> 4;
      x ^= x >> 8;
      x ^= x >> 16;
      x ^= x >> 32;
      x ^= carry;
      carry = (x & 1) ? ~uint64_t{0} : 0;
      uint64_t out = x ^ invert;
      if constexpr (std::endian::native == std::endian::little) out = __builtin_bswap64(out);
      std::memcpy(line + done, &out, std::min<size_t>(8, n - done));
    }
  }
  if (FEncodedByteAlign && (FBitPos & 7) != 0) FBitPos = std::min((FBitPos | 7) + 1, FBitEnd);
}

[[gnu::always_inline]] inline void TPDFCCITTFaxDecoder::NextRow() {
  FBlack = false;
  FA0 = 0;
  std::swap(FRefChanges, FCurChanges);
  FRefIsRowAbove = true;
  FRefChanges[FCurCount] = FColumns;
  FRefChanges[FCurCount + 1] = FColumns;
  FRefChanges[FCurCount + 2] = FColumns;
  FRefCount = FCurCount + 2;
  StartRow();
  // b1 and b2: the first black pixel of the reference row and the white one after it.
  FBIndex = 0;
}

// The bits of the data, most significant first, through a 64-bit window: Need leaves
// at least 32 of the next bits in it, zero bits past the end of the data.
struct TFaxBits {
  const uint8_t* Data;
  size_t Size;
  size_t Next = 0;  // the next byte to enter the window
  uint64_t Window = 0;
  int32_t Count = 0;  // bits of the window not yet taken

  TFaxBits(const uint8_t* AData, size_t ASize, size_t BitPos) : Data(AData), Size(ASize) { Seek(BitPos); }
  void Seek(size_t BitPos) {
    Next = BitPos >> 3;
    Window = 0;
    Count = 0;
    Refill();
    Take(static_cast<int32_t>(BitPos & 7));
  }
  // Past the end of the data while zero bits beyond it are taken.
  size_t Pos() const { return Next * 8 - static_cast<size_t>(Count); }
  [[gnu::always_inline]] void Need() {
    if (Count < 32) Refill();
  }
  // Whole bytes are added behind the bits left; the bits of a byte only partly added
  // are its own, so adding it again later changes nothing.
  void Refill() {
    if (Next + 8 <= Size) {
      uint64_t word;
      std::memcpy(&word, Data + Next, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      Window |= word >> Count;
      Next += static_cast<size_t>(63 - Count) >> 3;
      Count |= 56;
      return;
    }
    while (Count <= 56) {
      Window |= uint64_t{Next < Size ? Data[Next] : uint8_t{0}} << (56 - Count);
      ++Next;
      Count += 8;
    }
  }
  uint32_t Peek(int32_t N) const { return static_cast<uint32_t>(Window >> (64 - N)); }
  void Take(int32_t N) {
    Window <<= N;
    Count -= N;
  }
};

namespace {

// The mode codes of T.4, Table 4, by the next seven bits: one look-up, whatever the mode.
// Each entry holds the code's length (bits 0-3), its kind (bits 4-5) and for a vertical
// mode a1 - b1 (bits 8-15, signed), in one integer so that it stays in a register.
constexpr uint32_t kVertical = 0, kHorizontal = 1, kPass = 2, kOtherMode = 3;

constexpr uint16_t ModeEntry(uint32_t Kind, uint32_t Length, int32_t Shift) {
  return static_cast<uint16_t>(Length | Kind << 4 | (static_cast<uint32_t>(Shift) & 0xFF) << 8);
}

constexpr std::array<uint16_t, 128> MakeModes() {
  std::array<uint16_t, 128> modes{};
  modes.fill(ModeEntry(kOtherMode, 0, 0));
  for (uint32_t code = 2; code < 128; ++code) {
    int32_t zeros = 0;
    while ((code & (0x40u >> zeros)) == 0) ++zeros;
    uint16_t& entry = modes[code];
    if (zeros == 2) {
      entry = ModeEntry(kHorizontal, 3, 0);
    } else if (zeros == 3) {
      entry = ModeEntry(kPass, 4, 0);
    } else if (zeros == 0) {
      entry = ModeEntry(kVertical, 1, 0);
    } else if (zeros == 1 || zeros == 4 || zeros == 5) {
      // The bit after the 1 of VR n and VL n: 1 right, 0 left.
      const int32_t size = zeros == 1 ? 1 : zeros - 2;
      const bool right = (code >> (5 - zeros) & 1) != 0;
      entry = ModeEntry(kVertical, static_cast<uint32_t>(zeros + 2), right ? size : -size);
    }
  }
  return modes;
}
constexpr std::array<uint16_t, 128> kModes = MakeModes();

}  // namespace

[[gnu::always_inline]] inline int32_t TPDFCCITTFaxDecoder::ReadCode(TFaxBits& Bits, bool Black) {
  Bits.Need();
  const TLookupEntry entry = FindCode(Black ? FBlackLookup : FWhiteLookup, Bits.Peek(kLookupBits));
  if (entry.Length != 0) {
    Bits.Take(entry.Length);
    return entry.Value;
  }
  if (Bits.Peek(kLookupBits) <= 1) {
    // Twelve zero bits or more (end-of-line codes after fill bits): no code has more than
    // eleven, so the tree walk would fail there and resynchronise past the next 1 bit,
    // or at the end. The same, a word at a time.
    for (;;) {
      if (Bits.Pos() >= FBitEnd) return -1;
      Bits.Need();
      const uint32_t word = Bits.Peek(32);
      if (word != 0) {
        Bits.Take(__builtin_clz(word) + 1);
        return -1;
      }
      Bits.Take(32);
    }
  }
  FBitPos = std::min(Bits.Pos(), FBitEnd);
  const int32_t value = WalkCode(Black ? *FBlackTree : *FWhiteTree);
  Bits.Seek(FBitPos);
  return value;
}

// A run: make-up codes summed, the terminating code added.
[[gnu::always_inline]] inline int32_t TPDFCCITTFaxDecoder::ReadRun(TFaxBits& Bits, bool Black) {
  int32_t last = ReadCode(Bits, Black);
  if (last < 64) return last;
  int64_t sum = last;
  while (last == 2560) {
    last = ReadCode(Bits, Black);
    if (last < 0) return -1;
    sum += last;
    if (sum > FColumns) Fail();
  }
  if (last >= 64) {
    last = ReadCode(Bits, Black);
    if (last < 0) return -1;
    sum += last;
  }
  return Clamped(sum);
}

int32_t TPDFCCITTFaxDecoder::ReadRunApart(TFaxBits& Bits, bool Black) { return ReadRun(Bits, Black); }

// One run of a one-dimensional row, as the row loop reads it: an end-of-line code
// before the run is passed over; -1 when a second one follows (the end of the data, six
// of them in a row).
int32_t TPDFCCITTFaxDecoder::ReadRunOrEnd(TFaxBits& Bits, bool Black) {
  int32_t r = ReadRun(Bits, Black);
  if (r >= 0) return r;
  r = ReadRun(Bits, Black);
  if (r >= 0) return r;
  for (int32_t i = 0; i < 4; ++i)
    if (ReadRun(Bits, false) > 0) Fail();
  return -1;
}

namespace {

// The common cases of a run, read in the row loops: a terminating code, a make-up code
// and its terminating code, with SkipEndOfLine either after one end-of-line code (as
// ReadRunOrEnd reads them; without, as ReadRun). -1 (with Bits as they were) for
// anything else.
template <bool SkipEndOfLine>
[[gnu::always_inline]] inline int32_t QuickRun(TFaxBits& Bits, const TLookupEntry* Lookup) {
  const TFaxBits start = Bits;
  Bits.Need();
  TLookupEntry code = FindCode(Lookup, Bits.Peek(kLookupBits));
  if (SkipEndOfLine && code.Value == -1 && code.Length != 0) {
    Bits.Take(code.Length);
    Bits.Need();
    code = FindCode(Lookup, Bits.Peek(kLookupBits));
  }
  if (code.Length != 0 && code.Value >= 0) {
    Bits.Take(code.Length);
    if (code.Value < 64) return code.Value;
    int32_t sum = code.Value;
    if constexpr (SkipEndOfLine) {
      // Make-up codes of 2560 (rows wider than that), in the one-dimensional rows only:
      // the two-dimensional loop is faster without.
      while (code.Value == 2560 && sum <= kPdfMaxFaxColumns) {
        Bits.Need();
        code = FindCode(Lookup, Bits.Peek(kLookupBits));
        if (code.Length == 0 || code.Value < 0) {
          Bits = start;
          return -1;
        }
        Bits.Take(code.Length);
        sum += code.Value;
      }
      if (code.Value < 64) return sum;
    }
    if (code.Value < 2560) {
      Bits.Need();
      const TLookupEntry rest = FindCode(Lookup, Bits.Peek(kLookupBits));
      if (rest.Length != 0 && rest.Value >= 0 && rest.Value < 64) {
        Bits.Take(rest.Length);
        return sum + rest.Value;
      }
    }
  }
  Bits = start;
  return -1;
}

}  // namespace

// The window and the row's state stay in locals (the window is handed to the slow
// paths as a copy, so that it is never in memory): the compiler keeps them in registers.
bool TPDFCCITTFaxDecoder::DecodeRow1D(bool AllRows) {
  StartRow();
  const int32_t columns = FColumns;
  int32_t* const cur = FCurChanges;
  const uint16_t* const pairs = FBlackWhitePairs;
  const TLookupEntry* const whiteLookup = FWhiteLookup;
  const TLookupEntry* const blackLookup = FBlackLookup;
  size_t curCount = 0;
  bool runBlack = false;
  int32_t a0 = FA0;
  TFaxBits bits(FData, FSize, FBitPos);
  // One run of the colour; false at the end of the data, with the state written back.
  // The colours alternate, so that each call has its own table and tests.
  const auto run = [&](bool Black) __attribute__((always_inline)) -> bool {
    int32_t r = QuickRun<true>(bits, Black ? blackLookup : whiteLookup);
    if (r < 0) {
      TFaxBits slow = bits;
      r = ReadRunOrEnd(slow, Black);
      bits = slow;
      if (r < 0) {
        FBitPos = std::min(bits.Pos(), FBitEnd);
        FA0 = a0;
        FBlack = Black;
        FCurCount = curCount;
        FRunBlack = runBlack;
        return false;
      }
    }
    // a0 is never past the row's end.
    if (static_cast<uint32_t>(r) > static_cast<uint32_t>(columns - a0)) Fail();
    // An empty run only at the start of the row; only the changing elements are kept:
    // EmitRow paints the row from them.
    if (r == 0) {
      if (a0 != 0) Fail();
    } else if (Black != runBlack) {
      cur[curCount++] = a0;
      runBlack = Black;
    }
    a0 += r;
    return true;
  };
  if (FBlack && a0 < columns && !run(true)) return false;
  for (;;) {
    while (a0 < columns) {
      const int32_t white = a0;
      if (!run(false)) return false;
      // After a short white run: black and white runs read two at a time while they are
      // short and inside the row; anything else (a long run, a code that does not fit,
      // the row's end inside the pair) goes through run(), which reads the same bits. A
      // long white run seldom has short ones after it: the look-up is not tried.
      if (a0 - white < 64) {
        while (a0 < columns) {
          bits.Need();
          const uint32_t pair = pairs[bits.Peek(kPairBits)];
          const int32_t a1 = a0 + static_cast<int32_t>(pair & 63);
          const int32_t a2 = a1 + static_cast<int32_t>(pair >> 6 & 63);
          if (pair == 0 || a2 > columns) break;
          bits.Take(static_cast<int32_t>(pair >> 12));
          cur[curCount] = a0;
          cur[curCount + 1] = a1;
          curCount += 2;
          a0 = a2;
        }
      }
      if (a0 < columns && !run(true)) return false;
    }
    FBitPos = std::min(bits.Pos(), FBitEnd);
    FCurCount = curCount;
    FRunBlack = runBlack;
    EmitRow();
    FA0 = 0;
    FBlack = false;
    if (Finished()) return false;
    if (!AllRows) return true;
    // The next row goes on in the same bit window (EmitRow may have moved to a byte).
    if (FBitPos != std::min(bits.Pos(), FBitEnd)) bits.Seek(FBitPos);
    StartRow();
    a0 = 0;
    curCount = 0;
    runBlack = false;
  }
}

// The state the loop changes is held in locals, written back before any call that
// reads it and read again after: the compiler keeps them in registers.
int32_t TPDFCCITTFaxDecoder::DecodeRows2D() {
  int32_t rows = 0;
  const size_t bitEnd = FBitEnd;
  const int32_t columns = FColumns;
  TFaxBits bits(FData, FSize, FBitPos);
  int32_t a0 = FA0;
  bool black = FBlack, runBlack = FRunBlack;
  // b1 is ref[b], b2 ref[b + 1]; changes are appended at curEnd.
  size_t b = FBIndex;
  const int32_t* ref = FRefChanges;
  int32_t* curEnd = FCurChanges + FCurCount;
  const auto save = [&] {
    FBitPos = std::min(bits.Pos(), bitEnd);
    FA0 = a0;
    FBIndex = b;
    FBlack = black;
    FRunBlack = runBlack;
    FCurCount = static_cast<size_t>(curEnd - FCurChanges);
  };
  const TLookupEntry* const whiteLookup = FWhiteLookup;
  const TLookupEntry* const blackLookup = FBlackLookup;
  const uint16_t* const horizontalPairs = FHorizontalPairs;
  // A run of horizontal mode; the rare codes are read apart, from a copy of the window.
  const auto readRun = [&](bool Black) __attribute__((always_inline)) {
    int32_t r = QuickRun<false>(bits, Black ? blackLookup : whiteLookup);
    if (r < 0) {
      TFaxBits slow = bits;
      r = ReadRunApart(slow, Black);
      bits = slow;
    }
    return r;
  };
  // As in DecodeRow1D, with the bounds of the run.
  const auto fill = [&](int32_t From, int32_t To, bool Black) __attribute__((always_inline)) {
    if (From == 0 && To == 0) return;
    if (From >= To || To > columns || From < 0) Fail();
    if (Black != runBlack) {
      *curEnd++ = From;
      runBlack = Black;
    }
  };
  for (;;) {
    bits.Need();
    const uint32_t mode = kModes[bits.Peek(7)];
    const uint32_t kind = mode >> 4 & 3;
    if (kind == kOtherMode) {
      // Six zero bits or more: an extension code, an end-of-line code or the end. The
      // zeros and the 1 after them are taken a word at a time.
      int32_t zeros = 0;
      bool ended = false;
      for (;;) {
        if (bits.Pos() >= bitEnd) {
          ended = true;
          break;
        }
        bits.Need();
        const uint32_t word = bits.Peek(32);
        if (word != 0) {
          zeros += __builtin_clz(word);
          bits.Take(__builtin_clz(word) + 1);
          break;
        }
        zeros += 32;
        bits.Take(32);
      }
      if (ended || zeros >= 7) {
        save();
        if (a0 == 0) return rows;
        Fail();
      }
      // The extension codes (uncompressed mode) are not read.
      Fail();
    }
    bits.Take(static_cast<int32_t>(mode & 15));
    const bool current = black;
    // Where the search for the next b1 starts: the first element of its colour that can
    // lie past the new a0.
    size_t from = b;
    if (kind == kVertical) {
      const int32_t shift = static_cast<int8_t>(mode >> 8);
      const int32_t a1 = ref[b] + shift;
      fill(a0, a1, current);
      a0 = a1;
      black = !black;
      // The colour changes: the element after b1, or left of a vertical shift left the
      // one before it (element 1 when b1 is the first).
      from = shift >= 0 ? b + 1 : b > 0 ? b - 1 : 1;
    } else if (kind == kHorizontal) {
      // Both runs in one look-up when they are short; the window still holds 25 bits.
      const uint32_t pair = horizontalPairs[(current ? kPairCount : 0) + bits.Peek(kPairBits)];
      int32_t r1, r2;
      if (pair >> 12 != 0) [[likely]] {
        bits.Take(static_cast<int32_t>(pair >> 12));
        r1 = static_cast<int32_t>(pair & 63);
        r2 = static_cast<int32_t>(pair >> 6 & 63);
      } else {
        r1 = readRun(current);
        r2 = readRun(!current);
        if (r1 < 0 || r2 < 0) Fail();
      }
      const int32_t a1 = a0 + r1;
      if (r1 > 0) fill(a0, a1, current);
      if (r2 > 0) fill(a1, a1 + r2, !current);
      a0 = a1 + r2;
    } else {
      const int32_t b2 = ref[b + 1];
      fill(a0, b2, current);
      a0 = b2;
      from = b + 2;
    }
    if (a0 == columns) {
      save();
      EmitRow();
      ++rows;
      if (AtEnd() && Finished()) return rows;
      NextRow();
      if (FBitPos != std::min(bits.Pos(), bitEnd)) bits.Seek(FBitPos);
      a0 = FA0;
      b = FBIndex;
      black = FBlack;
      runBlack = FRunBlack;
      ref = FRefChanges;
      curEnd = FCurChanges + FCurCount;
    } else {
      // b1: the first changing element after a0 of the colour opposite the current one
      // (element j changes to black when j is even: white runs look for black ones). The
      // elements of that colour before from are not past a0, as a0 only moves right; the
      // search steps over those that are not either, two at a time, as T.4's pointer
      // does. The list ends in FColumns three times, past any a0 here: it stops there.
      while (ref[from] <= a0) from += 2;
      b = from;
    }
  }
}

void TPDFCCITTFaxDecoder::SkipEOL() {
  // The zero bits up to the next 1 and that 1, up to 24 at a time; bits past the end
  // are not counted.
  int64_t bits = 0;
  while (!AtEnd()) {
    const uint32_t word = PeekBits(24);
    const int32_t take = word != 0 ? __builtin_clz(word) - 7 : 24;
    bits += std::min<int64_t>(take, static_cast<int64_t>(FBitEnd - FBitPos));
    SkipBits(take);
    if (word != 0) break;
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
  THtBytes rows;
  Decode(Data, rows);
  Data = std::move(rows);
}

void TPDFCCITTFaxDecoder::Decode(std::span<const uint8_t> Input, THtBytes& Output) {
  if (FColumns < 1 || FColumns > kPdfMaxFaxColumns || FRows < 0 ||
      int64_t{FColumns} * FRows > kPdfMaxFaxPixels)
    Fail();
  FBytesPerRow = (FColumns + 7) / 8;
  FExpectedSize = int64_t{FBytesPerRow} * FRows;
  FData = Input.data();
  FSize = Input.size();
  FBitPos = 0;
  FBitEnd = FSize * 8;
  FA0 = 0;
  FBlack = false;
  FBIndex = 0;
  // The row above the first has no changing elements.
  // A row has fewer changing elements than columns: both lists are made once, or taken
  // from the decode before.
  const size_t listSize = static_cast<size_t>(FColumns) + 3;
  if (FChangeStoreSize < 2 * listSize) {
    if (tKeptChangesSize >= 2 * listSize) {
      FChangeStore = std::move(tKeptChanges);
      FChangeStoreSize = std::exchange(tKeptChangesSize, 0);
    } else {
      FChangeStore = std::make_unique_for_overwrite<int32_t[]>(2 * listSize);
      FChangeStoreSize = 2 * listSize;
    }
  }
  FRefChanges = FChangeStore.get();
  FCurChanges = FRefChanges + listSize;
  FRefChanges[0] = FRefChanges[1] = FRefChanges[2] = FColumns;
  FRefCount = 2;
  FRefIsRowAbove = false;
  StartRow();
  const TCodeSets& sets = CodeSets();
  FWhiteTree = &sets.White.Tree;
  FBlackTree = &sets.Black.Tree;
  FWhiteLookup = sets.White.Lookup.data();
  FBlackLookup = sets.Black.Lookup.data();
  FBlackWhitePairs = sets.BlackWhitePairs.data();
  FHorizontalPairs = sets.HorizontalPairs.data();
  // The output is sized once, in the caller's storage, and each row painted in place
  // (every byte of it): storage reused from an earlier decode is not written first.
  // Every row takes at least one bit of the data, so a Rows far beyond the data makes
  // no large picture.
  FOutput = std::move(Output);
  FOutputSize = 0;
  if (FExpectedSize > 0) {
    const int64_t rowsOfData = 8 * static_cast<int64_t>(std::min<size_t>(FSize, size_t{1} << 28)) + 2;
    const auto size = static_cast<size_t>(std::min(FExpectedSize, rowsOfData * FBytesPerRow));
    if (FOutput.size() < size) FOutput.resize(size);
  }
  if (FK < 0) {
    DecodeRows2D();
  } else if (FK == 0) {
    DecodeRow1D(true);
  } else {
    DecodeMixed();
  }
  FOutput.resize(FOutputSize);
  Output = std::move(FOutput);
  FOutput = THtBytes();
}

}  // namespace vyk
