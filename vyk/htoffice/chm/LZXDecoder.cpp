/*
 * Turns compressed LZX frames back into bytes. Decompress drives it: after a Reset it reads the
 * stream header once, then alternates StartBlock, which reads a block's header and rebuilds its
 * code tables, with CopyStored or DecodeRun, which write into the sliding window. The finished
 * frame is copied from the window to the caller. Bit buffers last for one call, while the window
 * position, block remainder, code lengths and repeated offsets carry over, so frames must be
 * decoded in stream order.
 */
#include "vyk/htoffice/chm/LZXDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <tuple>

namespace vyk {

namespace {

constexpr int32_t kPositionSlotsMax = 50;
constexpr int32_t kPretreeSymbols = 20;
constexpr int32_t kLengthSymbols = 249;
constexpr int32_t kAlignedSymbols = 8;
constexpr int32_t kMainTableBits = 12;
constexpr int32_t kLengthTableBits = 12;
constexpr int32_t kPretreeTableBits = 6;
constexpr int32_t kAlignedTableBits = 7;
constexpr int32_t kMaxCodeLength = 16;
// E8 translation stops after this many frames from a reset.
constexpr int32_t kTranslationFrames = 32768;
// Frames this short are never translated (their last 10 bytes are left alone anyway).
constexpr int32_t kTranslationMinFrame = 7;

enum : int32_t { kVerbatimBlock = 1, kAlignedBlock = 2, kStoredBlock = 3 };

// The cabinet format's position slots: slot i has ExtraBits[i] footer bits on top of its
// base; the bits grow by one every second slot from slot 4 and stop at 17.
struct TSlotTables {
  std::array<uint8_t, kPositionSlotsMax> ExtraBits{};
  std::array<uint32_t, kPositionSlotsMax> Base{};
};

constexpr TSlotTables MakeSlotTables() {
  TSlotTables t;
  for (int32_t i = 0; i < kPositionSlotsMax; ++i) t.ExtraBits[i] = static_cast<uint8_t>(std::min(17, i < 4 ? 0 : i / 2 - 1));
  for (int32_t i = 1; i < kPositionSlotsMax; ++i) t.Base[i] = t.Base[i - 1] + (1u << t.ExtraBits[i - 1]);
  return t;
}
constexpr TSlotTables kSlots = MakeSlotTables();
static_assert(kSlots.Base[36] == 262144 && kSlots.ExtraBits[36] == 17 && kSlots.Base[49] == 1966080);

uint32_t ReadLE32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}

}  // namespace

// 16-bit little-endian words fed into a 32-bit buffer from its high end. Past the input
// it feeds zero words; Overrun says when those were used.
struct TLZXDecoder::TBits {
  const uint8_t* In;
  int32_t Length;
  int32_t Pos = 0;
  uint32_t Buffer = 0;
  int32_t Left = 0;

  // Loads whole words below the bits already held; the OR works because the buffer is zero there.
  // N must not exceed 17: with more, a word could be wanted while Left is above 16, and the shift
  // would go negative.
  void Ensure(int32_t N) {
    while (Left < N) {
      uint32_t word = 0;
      if (Pos < Length) word = In[Pos];
      if (Pos + 1 < Length) word |= uint32_t{In[Pos + 1]} << 8;
      Pos += 2;
      Buffer |= word << (16 - Left);
      Left += 16;
    }
  }
  uint32_t Peek(int32_t N) const { return Buffer >> (32 - N); }
  void Remove(int32_t N) {
    Buffer = N >= 32 ? 0 : Buffer << N;
    Left -= N;
  }
  uint32_t Read(int32_t N) {
    // Zero-bit reads do happen (slot 3, and slots 8 and 9 of an aligned block), and Peek(0) would
    // shift a 32-bit value by 32, which is undefined.
    if (N == 0) return 0;
    Ensure(N);
    const uint32_t v = Peek(N);
    Remove(N);
    return v;
  }
  void Restart() {
    Buffer = 0;
    Left = 0;
  }
  // More than the one zero word of slack, or bits of it taken.
  bool Overrun() const { return Pos > Length + 2 || (Pos > Length && Left < 16); }
};

TLZXDecoder::TLZXDecoder(int32_t AWindowBits) : FWindowBits(AWindowBits) {
  if (AWindowBits >= kMinWindowBits && AWindowBits <= kMaxWindowBits) {
    FWindowSize = uint32_t{1} << AWindowBits;
    try {
      FWindow.assign(FWindowSize, 0);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(std::string_view("Cannot initialize LZX"));
    }
    // A main symbol above 255 packs a position slot and a 3-bit length header, hence 8 symbols a
    // slot. A 2^16 window has 32 slots and so 512 main symbols; 2^21 has 50 slots and 656, the
    // size of FMainLengths.
    FPositionSlots = AWindowBits == 20 ? 42 : AWindowBits == 21 ? 50 : 2 * AWindowBits;
    FMainElements = 256 + 8 * FPositionSlots;
  }
  // Sized once, so that decoding allocates nothing.
  for (auto [table, bits, symbols] : {std::tuple{&FPretree, kPretreeTableBits, kPretreeSymbols},
                                      std::tuple{&FMainTree, kMainTableBits, 656},
                                      std::tuple{&FLengthTree, kLengthTableBits, kLengthSymbols},
                                      std::tuple{&FAlignedTree, kAlignedTableBits, kAlignedSymbols}}) {
    table->Direct.reserve(size_t{1} << bits);
    table->Sorted.reserve(symbols);
  }
  Reset();
}

void TLZXDecoder::Reset() {
  FR0 = FR1 = FR2 = 1;
  FHeaderRead = false;
  FFrames = 0;
  FBlockRemaining = 0;
  FBlockType = 0;
  FBlockLength = 0;
  FTranslationPos = 0;
  FTranslationStarted = false;
  FWindowPos = 0;
  std::memset(FMainLengths, 0, sizeof FMainLengths);
  std::memset(FLengthLengths, 0, sizeof FLengthLengths);
}

// Canonical codes, shorter codes first and symbols in order within a length, read from
// the most significant bit.
void TLZXDecoder::BuildTable(TDecodeTable& Table, const uint8_t* Lengths, int32_t Symbols, int32_t TableBits) {
  Table.TableBits = TableBits;
  Table.Symbols = Symbols;
  std::fill(std::begin(Table.Count), std::end(Table.Count), 0);
  int32_t used = 0;
  for (int32_t i = 0; i < Symbols; ++i) {
    if (Lengths[i] > kMaxCodeLength) throw ELZXException(std::string_view("Invalid LZX Data"));
    if (Lengths[i]) {
      ++Table.Count[Lengths[i]];
      ++used;
    }
  }
  Table.Direct.assign(size_t{1} << TableBits, 0);
  Table.Sorted.clear();
  Table.Empty = used == 0;
  if (Table.Empty) return;
  // left counts the codes still unassigned at each length. Lengths 1, 2, 2 give 1, then 0, a full
  // code; a single symbol of length 1 leaves 1, which doubles to 32768 by length 16 and is
  // refused.
  int64_t left = 1;
  for (int32_t len = 1; len <= kMaxCodeLength; ++len) {
    left = (left << 1) - Table.Count[len];
    if (left < 0) throw ELZXException(std::string_view("Invalid LZX Data"));
  }
  if (left > 0) throw ELZXException(std::string_view("Invalid LZX Data"));

  uint16_t offsets[kMaxCodeLength + 2] = {};
  for (int32_t len = 1; len <= kMaxCodeLength; ++len) offsets[len + 1] = offsets[len] + Table.Count[len];
  Table.Sorted.resize(used);
  for (int32_t i = 0; i < Symbols; ++i)
    if (Lengths[i]) Table.Sorted[offsets[Lengths[i]]++] = static_cast<uint16_t>(i);

  uint32_t next[kMaxCodeLength + 1] = {};
  uint32_t code = 0;
  for (int32_t len = 1; len <= kMaxCodeLength; ++len) {
    code = (code + Table.Count[len - 1]) << 1;
    next[len] = code;
  }
  for (int32_t i = 0; i < Symbols; ++i) {
    const int32_t len = Lengths[i];
    if (len == 0 || len > TableBits) continue;
    // A short code owns every index that begins with its bits. Lengths 1, 2, 2 give the binary
    // codes 0, 10 and 11; with TableBits 6, code 10 fills entries 32 to 47, so one lookup finds it
    // whatever bits follow.
    const uint32_t c = next[len]++;
    const uint32_t from = c << (TableBits - len), span = uint32_t{1} << (TableBits - len);
    for (uint32_t k = 0; k < span; ++k) Table.Direct[from + k] = static_cast<uint32_t>(i) << 5 | static_cast<uint32_t>(len);
  }
}

int32_t TLZXDecoder::DecodeSymbol(TDecodeTable& T, TBits& Bits) {
  if (T.Empty) return -1;
  // Sixteen bits are loaded even for a short code, so near the end of the input a zero word may be
  // pulled in; Overrun accepts that as long as none of its bits are consumed.
  Bits.Ensure(kMaxCodeLength);
  if (const uint32_t e = T.Direct[Bits.Peek(T.TableBits)]) {
    Bits.Remove(static_cast<int32_t>(e & 31));
    return static_cast<int32_t>(e >> 5);
  }
  // Longer than the direct table: walk the canonical counts a bit at a time.
  const uint32_t head = Bits.Peek(kMaxCodeLength);
  // first is the lowest code of the current length, index its symbol's place in Sorted. For
  // lengths 1, 2, 2 and bits 11, length 1 does not match and leaves index 1 and first 2; at length
  // 2, code 3 gives Sorted[1 + 3 - 2], the third symbol.
  int32_t code = 0, first = 0, index = 0;
  for (int32_t len = 1; len <= kMaxCodeLength; ++len) {
    code |= static_cast<int32_t>((head >> (kMaxCodeLength - len)) & 1);
    const int32_t count = T.Count[len];
    if (code - count < first) {
      Bits.Remove(len);
      return T.Sorted[index + code - first];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

// The pretree of the list, then the list as deltas against the lengths the trees had.
bool TLZXDecoder::ReadLengths(TBits& Bits, uint8_t* Lengths, int32_t First, int32_t Last) {
  for (uint8_t& len : FPretreeLengths) len = static_cast<uint8_t>(Bits.Read(4));
  BuildTable(FPretree, FPretreeLengths, kPretreeSymbols, kPretreeTableBits);
  for (int32_t x = First; x < Last;) {
    int32_t z = DecodeSymbol(FPretree, Bits);
    if (z < 0 || Bits.Overrun()) return false;
    if (z == 17 || z == 18) {
      // Deliberately bounded at the list's end: a run may not spill into the next list.
      int32_t run = z == 17 ? static_cast<int32_t>(Bits.Read(4)) + 4 : static_cast<int32_t>(Bits.Read(5)) + 20;
      while (run-- > 0 && x < Last) Lengths[x++] = 0;
    } else if (z == 19) {
      int32_t run = static_cast<int32_t>(Bits.Read(1)) + 4;
      z = DecodeSymbol(FPretree, Bits);
      if (z < 0 || z > 16) return false;
      const uint8_t value = static_cast<uint8_t>((Lengths[x] + 17 - z) % 17);
      while (run-- > 0 && x < Last) Lengths[x++] = value;
    } else {
      // The delta is subtracted modulo 17, which keeps lengths in 0 to 16: an old length of 5
      // becomes 2 with symbol 3, and 15 with symbol 7.
      Lengths[x] = static_cast<uint8_t>((Lengths[x] + 17 - z) % 17);
      ++x;
    }
  }
  return !Bits.Overrun();
}

// False means a data error, while bad code lengths leave by exception from BuildTable. A block of
// length 0 is accepted: Decompress comes straight back for the next header.
bool TLZXDecoder::StartBlock(TBits& Bits) {
  FBlockType = static_cast<int32_t>(Bits.Read(3));
  const uint32_t high = Bits.Read(16);
  FBlockLength = static_cast<int32_t>(high << 8 | Bits.Read(8));
  FBlockRemaining = FBlockLength;
  switch (FBlockType) {
    case kAlignedBlock:
      for (uint8_t& len : FAlignedLengths) len = static_cast<uint8_t>(Bits.Read(3));
      BuildTable(FAlignedTree, FAlignedLengths, kAlignedSymbols, kAlignedTableBits);
      [[fallthrough]];
    case kVerbatimBlock:
      // The main lengths arrive as two lists, each behind a pretree of its own: literals first,
      // then match symbols. They are updated in place because the next block's lists are deltas
      // against them.
      if (!ReadLengths(Bits, FMainLengths, 0, 256) || !ReadLengths(Bits, FMainLengths, 256, FMainElements)) return false;
      BuildTable(FMainTree, FMainLengths, FMainElements, kMainTableBits);
      // Once a literal 0xE8 has had a code, translation stays on until Reset, even if later blocks
      // give it none.
      if (FMainLengths[0xE8] != 0) FTranslationStarted = true;
      if (!ReadLengths(Bits, FLengthLengths, 0, kLengthSymbols)) return false;
      BuildTable(FLengthTree, FLengthLengths, kLengthSymbols, kLengthTableBits);
      break;
    case kStoredBlock: {
      FTranslationStarted = true;
      // To the next 16-bit word: 1 to 16 bits of padding.
      Bits.Ensure(16);
      // Left is 16 to 31 here. At exactly 16 the buffered word is all padding and is dropped;
      // above 16, say 20, the 4 older bits are padding and the other 16 are a whole word of the
      // block's bytes, so the position goes back by 2.
      if (Bits.Left > 16) Bits.Pos -= 2;
      Bits.Restart();
      if (Bits.Pos < 0 || Bits.Pos + 12 > Bits.Length) return false;
      FR0 = ReadLE32(Bits.In + Bits.Pos);
      FR1 = ReadLE32(Bits.In + Bits.Pos + 4);
      FR2 = ReadLE32(Bits.In + Bits.Pos + 8);
      Bits.Pos += 12;
      break;
    }
    default:
      return false;
  }
  return !Bits.Overrun();
}

int32_t TLZXDecoder::CopyStored(TBits& Bits, int32_t Run) {
  if (Bits.Pos < 0 || Bits.Pos > Bits.Length || Bits.Length - Bits.Pos < Run) return -1;
  std::memcpy(FWindow.data() + FWindowPos, Bits.In + Bits.Pos, static_cast<size_t>(Run));
  Bits.Pos += Run;
  FWindowPos += static_cast<uint32_t>(Run);
  // An odd-length stored block is padded to a word; the bit stream starts after it.
  if (Run == FBlockRemaining && (FBlockLength & 1)) ++Bits.Pos;
  return Run;
}

int32_t TLZXDecoder::DecodeRun(TBits& Bits, int32_t Run) {
  uint8_t* window = FWindow.data();
  uint32_t pos = FWindowPos;
  int32_t produced = 0;
  while (produced < Run) {
    int32_t e = DecodeSymbol(FMainTree, Bits);
    if (e < 0) return -1;
    if (e < 256) {
      window[pos++] = static_cast<uint8_t>(e);
      ++produced;
    } else {
      e -= 256;
      // Headers 0 to 6 mean lengths 2 to 8; header 7 adds a length-tree symbol, giving 9 to 257.
      int32_t length = e & 7;
      if (length == 7) {
        const int32_t footer = DecodeSymbol(FLengthTree, Bits);
        if (footer < 0) return -1;
        length += footer;
      }
      length += 2;
      const int32_t slot = e >> 3;
      uint32_t offset;
      if (slot == 0) {
        offset = FR0;
      } else if (slot == 1) {
        offset = FR1;
        FR1 = FR0;
        FR0 = offset;
      } else if (slot == 2) {
        // FR0 and FR2 change places and FR1 stays as it is: a swap, not a move to the front.
        offset = FR2;
        FR2 = FR0;
        FR0 = offset;
      } else {
        const int32_t extra = kSlots.ExtraBits[slot];
        if (FBlockType == kAlignedBlock && extra >= 3) {
          // The low 3 bits of the offset come from the aligned tree, those above them are plain.
          // Slot 8 has base 16 and 3 extra bits, so no plain bits are read and the offset is 14
          // plus the tree symbol.
          const uint32_t verbatim = Bits.Read(extra - 3) << 3;
          const int32_t aligned = DecodeSymbol(FAlignedTree, Bits);
          if (aligned < 0) return -1;
          offset = kSlots.Base[slot] - 2 + verbatim + static_cast<uint32_t>(aligned);
        } else {
          offset = kSlots.Base[slot] - 2 + Bits.Read(extra);
        }
        FR2 = FR1;
        FR1 = FR0;
        FR0 = offset;
      }
      if (length > FBlockRemaining - produced || pos + static_cast<uint32_t>(length) > FWindowSize ||
          offset > FWindowSize)
        return -1;
      // An offset beyond pos reaches back round the window's end: with a 32768-byte window, pos 10
      // and offset 30 start the copy at 32748.
      uint32_t from = pos >= offset ? pos - offset : pos + FWindowSize - offset;
      if (from + static_cast<uint32_t>(length) <= pos) {
        std::memcpy(window + pos, window + from, static_cast<size_t>(length));
      } else {
        // Overlapping or wrapping at the window's start: byte by byte, in order.
        for (int32_t k = 0; k < length; ++k) {
          window[pos + k] = window[from];
          if (++from == FWindowSize) from = 0;
        }
      }
      pos += static_cast<uint32_t>(length);
      produced += length;
    }
    if (Bits.Overrun()) return -1;
  }
  FWindowPos = pos;
  return produced;
}

// Turns absolute call targets back into relative ones. At position 1000 a value of 5000, if below
// FTranslationSize, becomes 4000; a negative value no lower than -position has FTranslationSize
// added. Other values stay, but their 4 bytes are skipped as well, so an 0xE8 inside an operand
// starts no translation.
void TLZXDecoder::TranslateE8(uint8_t* Data, int32_t Length) {
  int64_t position = FTranslationPos;
  for (int32_t i = 0; i < Length - 10;) {
    if (Data[i] != 0xE8) {
      ++i;
      ++position;
      continue;
    }
    const int32_t value = static_cast<int32_t>(ReadLE32(Data + i + 1));
    if (value >= -position && value < FTranslationSize) {
      const int64_t relative = value >= 0 ? value - position : int64_t{value} + FTranslationSize;
      const uint32_t r = static_cast<uint32_t>(relative);
      for (int32_t k = 0; k < 4; ++k) Data[i + 1 + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    i += 5;
    position += 5;
  }
}

int32_t TLZXDecoder::Decompress(const uint8_t* Input, uint8_t* Output, int32_t InputLength, int32_t OutputLength) {
  if (FWindowSize == 0 || InputLength < 0 || OutputLength < 0 || (InputLength > 0 && !Input) ||
      (OutputLength > 0 && !Output))
    return kDataError;
  if (FWindowPos == FWindowSize) FWindowPos = 0;
  // A frame lies inside the window; one that would pass its end is not a stream's.
  if (static_cast<uint64_t>(FWindowPos) + static_cast<uint64_t>(OutputLength) > FWindowSize) return kDataError;
  TBits bits{Input, InputLength};
  if (!FHeaderRead) {
    FHeaderRead = true;
    FTranslationSize = 0;
    if (bits.Read(1)) {
      const uint32_t high = bits.Read(16);
      FTranslationSize = static_cast<int32_t>(high << 16 | bits.Read(16));
    }
  }
  const uint32_t frameStart = FWindowPos;
  int32_t todo = OutputLength;
  while (todo > 0) {
    if (FBlockRemaining == 0) {
      if (FBlockType == kStoredBlock) bits.Restart();
      if (!StartBlock(bits)) return kDataError;
      continue;
    }
    const int32_t run = std::min(FBlockRemaining, todo);
    // The last match may run past the frame's end (inside its block and the window):
    // encoders that pad the last frame of a section do so; the frame is its first bytes.
    const int32_t done = FBlockType == kStoredBlock ? CopyStored(bits, run) : DecodeRun(bits, run);
    if (done < 0) return kDataError;
    FBlockRemaining -= done;
    todo -= done;
    if (bits.Overrun()) return kDataError;
  }
  // Translation works on the caller's copy. The window must keep the untranslated bytes, since
  // later matches copy from them.
  if (OutputLength > 0) std::memcpy(Output, FWindow.data() + frameStart, static_cast<size_t>(OutputLength));
  if (FTranslationSize != 0 && FFrames < kTranslationFrames) {
    if (OutputLength >= kTranslationMinFrame && FTranslationStarted) TranslateE8(Output, OutputLength);
    // The position advances even for a frame that was not translated, because targets are reckoned
    // from the place in the whole stream.
    FTranslationPos += OutputLength;
  }
  ++FFrames;
  return kOK;
}

}  // namespace vyk
