// The COLR and CPAL colour tables: kept as their bytes (which the font writer saves
// back unchanged) and read into fields in machine order. Drawing does not use them.
// https://learn.microsoft.com/typography/opentype/spec/colr, .../cpal
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFTable.h"

namespace vyk {

struct TOTFCPALTableHeader {
  uint16_t version = 0;
  uint16_t numPaletteEntries = 0;
  uint16_t numPalettes = 0;
  uint16_t numColorRecords = 0;
  uint32_t colorRecordsArrayOffset = 0;
};

struct TOTFColorRecord {
  uint8_t blue, green, red, alpha;
};

class TOTFCPALTable : public TOTFUnknownTable {
 public:
  explicit TOTFCPALTable(TOTFFont* AFont, uint32_t ATag = OTFTag("CPAL")) : TOTFUnknownTable(AFont, ATag) {}
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  void SwapByteOrder() override {}

  TOTFCPALTableHeader Header;
  std::vector<uint16_t> colorRecordIndices;  // one per palette
  uint32_t paletteTypesArrayOffset = 0;
  uint32_t paletteLabelsArrayOffset = 0;
  uint32_t paletteEntryLabelsArrayOffset = 0;
  std::vector<TOTFColorRecord> ColorRecords;
};

struct TOTFBaseGlyphRecord {
  uint16_t glyphID, firstLayerIndex, numLayers;
};
struct TOTFLayerRecord {
  uint16_t glyphID, paletteIndex;
};
struct TOTFBaseGlyphPaintRecord {
  uint16_t glyphID;
  uint32_t paintOffset;
};

class TOTFCOLRTable : public TOTFUnknownTable {
 public:
  explicit TOTFCOLRTable(TOTFFont* AFont, uint32_t ATag = OTFTag("COLR")) : TOTFUnknownTable(AFont, ATag) {}
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;

  uint16_t FirstBaseGlyph = 0;       // glyph of the first base glyph record; 0 when none
  uint16_t FirstBaseGlyphPaint = 0;  // glyph of the first version 1 paint record; 0 when none
  uint16_t version = 0;
  uint16_t numBaseGlyphRecords = 0;
  uint32_t baseGlyphRecordsOffset = 0;
  uint32_t layerRecordsOffset = 0;
  uint16_t numLayerRecords = 0;
  uint32_t baseGlyphListOffset = 0;
  uint32_t layerListOffset = 0;
  uint32_t clipListOffset = 0;
  uint32_t varIndexMapOffset = 0;
  uint32_t itemVariationStoreOffset = 0;
  std::vector<TOTFBaseGlyphRecord> BaseGlyphRecords;
  std::vector<TOTFLayerRecord> LayerRecords;
  std::vector<TOTFBaseGlyphPaintRecord> BaseGlyphPaintRecords;
  std::vector<uint32_t> LayerPaintOffsets;
};

}  // namespace vyk
