// The subtables of cmap: the base class, and the formats kept as small lookups (0, 6, 10)
// or carried through unchanged (8, 14 and formats without a class).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vyk/htfonts/forward.h"

namespace platform {
class TStream;
}

namespace vyk {

// Turns a source code into the code a built subtable maps (a font's code map).
using TCMAPCodeDecoder = std::function<uint32_t(uint32_t)>;

class TCMAPFormatTable {
 public:
  TCMAPFormatTable() = default;
  virtual ~TCMAPFormatTable() = default;
  TCMAPFormatTable(const TCMAPFormatTable&) = delete;
  TCMAPFormatTable& operator=(const TCMAPFormatTable&) = delete;

  // Stream stands at the subtable's format field and runs to the end of the cmap table.
  virtual void LoadFromStream(TOTFReader& Stream);
  virtual void SaveToStream(platform::TStream& Stream);
  // The highest code mapped; 0 when the format does not say.
  virtual uint32_t LastCode() const;
  // Fills this subtable from another one, codes passed through Map when it is set.
  virtual void BuildFrom(const TCMAPFormatTable& Source, const TCMAPCodeDecoder& Map);
  // Moves every mapped glyph id up by one.
  virtual void ShiftGlyphs();
  // 0 when not mapped.
  virtual uint16_t CharToGlyph(uint32_t Code) const;
  // A code mapped to Glyph, 0 when none.
  virtual uint32_t GlyphToChar(uint16_t Glyph) const;
  // Maps First..Last to Glyph, Glyph + 1, ...
  virtual void AddRange(uint32_t First, uint32_t Last, int32_t Glyph);
  virtual void Sort();
  // The length the subtable would be written with, before it is cut to its length
  // field; formats with a 32-bit length answer 0.
  virtual uint32_t SavedLength16();

  uint16_t PlatformID = 0;
  uint16_t EncodingID = 3;
  uint16_t Format = 0;
};

// A new subtable for a format: 0, 4, 6, 8, 10, 12 (also 13) and 14 have their classes,
// any other is kept as raw bytes.
std::unique_ptr<TCMAPFormatTable> CreateCMAPFormatTable(uint16_t Format);

class TCMAPFormat0Table : public TCMAPFormatTable {
 public:
  TCMAPFormat0Table() { Format = 0; }
  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;
  uint16_t CharToGlyph(uint32_t Code) const override;
  uint32_t GlyphToChar(uint16_t Glyph) const override;
  void AddRange(uint32_t First, uint32_t Last, int32_t Glyph) override;

  uint16_t length = 262;
  uint16_t language = 0;
  uint8_t glyphIdArray[256] = {};
};

class TCMAPFormat6Table : public TCMAPFormatTable {
 public:
  TCMAPFormat6Table() { Format = 6; }
  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;
  uint32_t LastCode() const override;
  uint16_t CharToGlyph(uint32_t Code) const override;
  uint32_t SavedLength16() override { return 10 + 2 * static_cast<uint32_t>(glyphIdArray.size()); }

  uint16_t length = 0;
  uint16_t language = 0;
  uint16_t firstCode = 0;
  uint16_t entryCount = 0;
  std::vector<uint16_t> glyphIdArray;
};

struct TCMAPSequentialMapGroup {
  uint32_t startCharCode;
  uint32_t endCharCode;
  uint32_t startGlyphID;
};

// Read and written, never looked up.
class TCMAPFormat8Table : public TCMAPFormatTable {
 public:
  TCMAPFormat8Table() { Format = 8; }
  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;

  uint16_t reserved = 0;
  uint32_t length = 0;
  uint32_t language = 0;
  uint8_t is32[8192] = {};
  std::vector<TCMAPSequentialMapGroup> Groups;
};

class TCMAPFormat10Table : public TCMAPFormatTable {
 public:
  TCMAPFormat10Table() { Format = 10; }
  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;
  uint16_t CharToGlyph(uint32_t Code) const override;

  uint16_t reserved = 0;
  uint32_t length = 0;
  uint32_t language = 0;
  uint32_t startCharCode = 0;
  uint32_t numChars = 0;
  std::vector<uint16_t> glyphs;
};

// Unicode variation sequences, carried in file byte order and never interpreted.
class TCMAPFormat14Table : public TCMAPFormatTable {
 public:
  TCMAPFormat14Table() { Format = 14; }
  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;

  uint32_t length = 0;
  uint32_t numVarSelectorRecords = 0;
  std::vector<uint8_t> Records;  // 11 bytes per record
  std::vector<uint8_t> Rest;     // the default and non-default UVS tables
};

// Any other format: the format number and the bytes its 16-bit length covers.
class TCMAPFormatUnknownTable : public TCMAPFormatTable {
 public:
  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;
  uint32_t SavedLength16() override { return 4 + static_cast<uint32_t>(Data.size()); }

  std::vector<uint8_t> Data;  // after the first four bytes
};

}  // namespace vyk
