// LZW compression as GIF and TIFF store it. Internal to platform/imaging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::imaging::detail {

enum class TLzwDialect {
  Gif,   // codes packed from the lowest bit; the code size grows when the table reaches 2^n
  Tiff,  // codes packed from the highest bit; the code size grows one entry earlier
};

// Compresses symbols fed in pieces into LZW code streams, each with a clear code
// first and the end-of-information code last; one encoder serves many streams.
class TLzwEncoder {
 public:
  // symbolBits: the symbols' size, 2 to 8 (GIF's minimum code size; 8 for TIFF).
  TLzwEncoder(TLzwDialect dialect, int symbolBits);
  ~TLzwEncoder();
  TLzwEncoder(const TLzwEncoder&) = delete;
  TLzwEncoder& operator=(const TLzwEncoder&) = delete;

  // Begins a stream whose bytes are appended to out, which must outlive it.
  void Start(std::vector<uint8_t>& out);
  void Add(const uint8_t* symbols, size_t count);
  // Ends the stream on a whole byte.
  void Finish();

 private:
  struct Table;

  void Emit(uint32_t code, int width);
  int WidthFor(uint32_t nextCode) const;
  void Reset();
  void StartRun(uint8_t symbol);

  TLzwDialect FDialect;
  int FSymbolBits;
  uint32_t FClear;
  uint32_t FFull;  // the table is cleared when the next code reaches this
  std::vector<uint8_t>* FOut = nullptr;
  std::unique_ptr<Table> FTable;
  uint32_t FNextCode = 0;
  int32_t FPrefix = -1;  // the code of the string matched so far
  // When the string matched so far is one symbol repeated: that symbol and its length.
  int FRunSymbol = -1;
  uint32_t FRunLength = 0;
  uint64_t FBits = 0;
  int FBitCount = 0;
};

}  // namespace platform::imaging::detail
