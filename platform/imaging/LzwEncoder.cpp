// LZW as GIF89a (appendix F) and TIFF 6.0 (section 13) store it: a clear code of
// 2^n for n-bit symbols, end of information one above, codes of n + 1 bits growing
// to 12, and a clear code when the table is full.
//
// Page images are mostly long runs of one symbol (paper). Plain LZW looks up every
// symbol of a run, each lookup extending the match by one. Here the codes of runs
// are kept apart: the strings "ss", "sss", ... that the table holds for a symbol s
// always form an unbroken series (a run gets its entry only once the run one
// shorter has one), so a match inside a run jumps straight to the longest run the
// table knows, with the same codes as symbol-by-symbol matching.
#include "platform/imaging/LzwEncoder.h"

#include <cstring>

namespace platform::imaging::detail {

namespace {

constexpr uint32_t kMaxCodes = 4096;  // 12-bit codes
constexpr uint32_t kSlots = 8192;     // hash slots: twice the table, short probe chains

int BitLength(uint32_t v) { return 32 - __builtin_clz(v); }

}  // namespace

struct TLzwEncoder::Table {
  // Entries other than runs, by (prefix code << 8 | symbol); a slot is in use when
  // its stamp is the current one, so that clearing the table costs nothing.
  uint32_t keys[kSlots];
  uint16_t codes[kSlots];
  uint16_t stamps[kSlots] = {};
  uint16_t stamp = 0;
  // runs[s][k]: the code of symbol s repeated k + 2 times.
  std::vector<uint16_t> runs[256];
};

TLzwEncoder::TLzwEncoder(TLzwDialect dialect, int symbolBits)
    : FDialect(dialect),
      FSymbolBits(symbolBits),
      FClear(1u << symbolBits),
      // GIF leaves code 4095 unused as common writers do; TIFF clears after entry 4093.
      FFull(dialect == TLzwDialect::Gif ? kMaxCodes - 1 : kMaxCodes - 2),
      FTable(std::make_unique<Table>()) {}

void TLzwEncoder::Start(std::vector<uint8_t>& out) {
  FOut = &out;
  FPrefix = -1;
  FRunSymbol = -1;
  FBits = 0;
  FBitCount = 0;
  Reset();
  Emit(FClear, FSymbolBits + 1);
}

TLzwEncoder::~TLzwEncoder() = default;

// The width the decoder reads the next code with. A GIF decoder widens its codes
// when its table reaches 2^n entries, a TIFF decoder one entry earlier; the
// decoder's table is one entry behind the encoder's.
int TLzwEncoder::WidthFor(uint32_t nextCode) const {
  const int width = BitLength(FDialect == TLzwDialect::Gif ? nextCode - 1 : nextCode);
  return width < FSymbolBits + 1 ? FSymbolBits + 1 : width > 12 ? 12 : width;
}

void TLzwEncoder::Emit(uint32_t code, int width) {
  if (FDialect == TLzwDialect::Gif) {
    FBits |= uint64_t{code} << FBitCount;
    FBitCount += width;
    while (FBitCount >= 8) {
      FOut->push_back(static_cast<uint8_t>(FBits));
      FBits >>= 8;
      FBitCount -= 8;
    }
  } else {
    FBits = (FBits << width) | code;
    FBitCount += width;
    while (FBitCount >= 8) {
      FBitCount -= 8;
      FOut->push_back(static_cast<uint8_t>(FBits >> FBitCount));
    }
    FBits &= (uint64_t{1} << FBitCount) - 1;
  }
}

void TLzwEncoder::Reset() {
  Table& t = *FTable;
  if (++t.stamp == 0) {
    std::memset(t.stamps, 0, sizeof t.stamps);
    t.stamp = 1;
  }
  for (std::vector<uint16_t>& r : t.runs) r.clear();
  FNextCode = FClear + 2;
}

void TLzwEncoder::StartRun(uint8_t symbol) {
  FPrefix = symbol;
  FRunSymbol = symbol;
  FRunLength = 1;
}

void TLzwEncoder::Add(const uint8_t* symbols, size_t count) {
  Table& t = *FTable;
  size_t i = 0;
  if (FPrefix < 0 && count > 0) StartRun(symbols[i++]);
  while (i < count) {
    const uint8_t s = symbols[i];
    uint32_t slot = 0;
    bool isRun = false;
    if (FRunSymbol == s) {
      std::vector<uint16_t>& runs = t.runs[s];
      const uint32_t known = static_cast<uint32_t>(runs.size()) + 1;  // the longest run with a code
      if (FRunLength < known) {
        size_t j = i;
        const size_t last = i + (known - FRunLength);
        while (j < count && j < last && symbols[j] == s) ++j;
        FRunLength += static_cast<uint32_t>(j - i);
        FPrefix = runs[FRunLength - 2];
        i = j;
        continue;
      }
      isRun = true;
    } else {
      const uint32_t key = (static_cast<uint32_t>(FPrefix) << 8) | s;
      slot = (key * 2654435761u) >> 19;
      while (t.stamps[slot] == t.stamp && t.keys[slot] != key) slot = (slot + 1) & (kSlots - 1);
      if (t.stamps[slot] == t.stamp) {
        FPrefix = t.codes[slot];
        FRunSymbol = -1;
        ++i;
        continue;
      }
      t.keys[slot] = key;
    }
    // Not in the table: write the match and enter it followed by this symbol.
    Emit(static_cast<uint32_t>(FPrefix), WidthFor(FNextCode));
    const auto code = static_cast<uint16_t>(FNextCode++);
    if (isRun) {
      t.runs[s].push_back(code);
    } else {
      t.stamps[slot] = t.stamp;
      t.codes[slot] = code;
    }
    if (FNextCode == FFull) {
      Emit(FClear, WidthFor(FNextCode));
      Reset();
    }
    StartRun(s);
    ++i;
  }
}

void TLzwEncoder::Finish() {
  if (FPrefix >= 0) Emit(static_cast<uint32_t>(FPrefix), WidthFor(FNextCode));
  // The decoder has entered the last code by now: one entry more than when a code
  // is followed by an entry of ours.
  Emit(FClear + 1, WidthFor(FNextCode + 1));
  if (FBitCount > 0) {
    FOut->push_back(static_cast<uint8_t>(FDialect == TLzwDialect::Gif ? FBits : FBits << (8 - FBitCount)));
    FBits = 0;
    FBitCount = 0;
  }
  FPrefix = -1;
  FRunSymbol = -1;
  FOut = nullptr;
}

}  // namespace platform::imaging::detail
