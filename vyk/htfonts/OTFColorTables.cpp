#include "vyk/htfonts/OTFColorTables.h"

namespace vyk {

void TOTFCPALTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(Stream, ALength, ATag);
  TOTFReader r(Data.data(), Data.size(), Tag);
  Header = {r.U16(), r.U16(), r.U16(), r.U16(), r.U32()};
  if (Header.numColorRecords > 0) ReadWords(r, colorRecordIndices, Header.numPalettes);
  else r.Skip(2 * size_t{Header.numPalettes});
  if (Header.version >= 1) {
    paletteTypesArrayOffset = r.U32();
    paletteLabelsArrayOffset = r.U32();
    paletteEntryLabelsArrayOffset = r.U32();
  }
  TOTFReader colors = r.Sub(Header.colorRecordsArrayOffset, size_t{Header.numColorRecords} * 4, "the colour records");
  ColorRecords.resize(Header.numColorRecords);
  for (TOTFColorRecord& c : ColorRecords) c = {colors.U8(), colors.U8(), colors.U8(), colors.U8()};
}

void TOTFCOLRTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(Stream, ALength, ATag);
  TOTFReader r(Data.data(), Data.size(), Tag);
  version = r.U16();
  numBaseGlyphRecords = r.U16();
  baseGlyphRecordsOffset = r.U32();
  layerRecordsOffset = r.U32();
  numLayerRecords = r.U16();
  if (version >= 1) {
    baseGlyphListOffset = r.U32();
    layerListOffset = r.U32();
    clipListOffset = r.U32();
    varIndexMapOffset = r.U32();
    itemVariationStoreOffset = r.U32();
  }
  if (numBaseGlyphRecords) {
    TOTFReader b = r.Sub(baseGlyphRecordsOffset, size_t{numBaseGlyphRecords} * 6, "the base glyph records");
    BaseGlyphRecords.resize(numBaseGlyphRecords);
    for (auto& g : BaseGlyphRecords) g = {b.U16(), b.U16(), b.U16()};
    FirstBaseGlyph = BaseGlyphRecords.front().glyphID;
  }
  if (numLayerRecords) {
    TOTFReader l = r.Sub(layerRecordsOffset, size_t{numLayerRecords} * 4, "the layer records");
    LayerRecords.resize(numLayerRecords);
    for (auto& g : LayerRecords) g = {l.U16(), l.U16()};
  }
  if (version == 0) return;
  // Both lists start with a 32-bit big-endian count; an absent list stays empty.
  if (baseGlyphListOffset) {
    TOTFReader list = r.Sub(baseGlyphListOffset, r.Size() - std::min<size_t>(baseGlyphListOffset, r.Size()), "the base glyph list");
    const uint32_t count = list.U32();
    list.Require(size_t{count} * 6, "the base glyph paint records");
    BaseGlyphPaintRecords.resize(count);
    for (auto& p : BaseGlyphPaintRecords) {
      p.glyphID = list.U16();
      p.paintOffset = list.U32();
    }
    if (count) FirstBaseGlyphPaint = BaseGlyphPaintRecords.front().glyphID;
  }
  if (layerListOffset) {
    TOTFReader list = r.Sub(layerListOffset, r.Size() - std::min<size_t>(layerListOffset, r.Size()), "the layer list");
    const uint32_t count = list.U32();
    list.Require(size_t{count} * 4, "the layer paint offsets");
    LayerPaintOffsets.resize(count);
    for (auto& o : LayerPaintOffsets) o = list.U32();
  }
}

}  // namespace vyk
