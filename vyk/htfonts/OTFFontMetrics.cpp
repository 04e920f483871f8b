// TOTFFont: metrics at a text size, and text laid out as glyphs with the font's
// substitution, kerning and positioning tables.
#include <string_view>

#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"
#include "vyk/htfonts/OTFLayoutTables.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/UnicodeTables.h"

namespace vyk {

uint32_t TOTFFont::UnitsPerEm() const { return head && head->unitsPerEm ? head->unitsPerEm : 2048; }

// Deliberately 0 for a font with neither OS/2 nor hhea: it gives no vertical metrics.
float TOTFFont::Ascent(float Size) const {
  const float scale = Size / static_cast<float>(UnitsPerEm());
  if (OS2 && (OS2->UseTypoMetrics() || !hhea)) return OS2->sTypoAscender * scale;
  return hhea ? hhea->ascender * scale : 0;
}

float TOTFFont::Descent(float Size) const {
  const float scale = Size / static_cast<float>(UnitsPerEm());
  if (OS2 && (OS2->UseTypoMetrics() || !hhea)) return -OS2->sTypoDescender * scale;
  return hhea ? -hhea->descender * scale : 0;
}

bool TOTFFont::Layout(std::u16string_view Text, float Size, THtLayout& ALayout) {
  ALayout.Reset(this, Size);
  if (!cmap || cmap->GetCount() == 0) return false;
  cmap->MapText(Text, 1, static_cast<int32_t>(Text.size()), ALayout);
  bool all = true;
  for (THtLayoutGlyph& g : ALayout.Glyphs) {
    g.Font = this;
    if (g.Code > 1420 && g.Code < 0xFFFF && !ALayout.RightToLeft() && UnicodeScripts[ScriptOfChar[g.Code]].RightToLeft)
      ALayout.Flags |= kLayoutRightToLeft;
    if (g.Glyph == 0) all = false;
  }
  return all;
}

void TOTFFont::ApplyFeatures(THtLayout& ALayout) {
  if (GSUB && (ALayout.Flags & kLayoutSubstitution)) GSUB->Apply(ALayout);
  const float s = ALayout.Size;
  const size_t ownMetrics = hmtx ? hmtx->Metrics.size() : 0;
  for (THtLayoutGlyph& g : ALayout.Glyphs) {
    const TOTFFont* font = g.Font ? g.Font : this;
    const size_t fontMetrics = font->hmtx ? font->hmtx->Metrics.size() : 0;
    if (font == this && g.Glyph < ownMetrics)
      g.Advance = s / static_cast<float>(UnitsPerEm()) * hmtx->Metrics[g.Glyph].advanceWidth;
    else if (g.Glyph < fontMetrics)
      g.Advance = font->hmtx->Metrics[g.Glyph].advanceWidth * s / static_cast<float>(font->UnitsPerEm());
    else
      g.Advance = ownMetrics ? s / static_cast<float>(UnitsPerEm()) * hmtx->Metrics.back().advanceWidth : 0;
  }
  // Deliberately not both: a font whose GPOS kerns holds the same pairs in its kern
  // table for older readers, and applying both kerns every pair twice.
  const bool gposKerns = GPOS && (ALayout.Flags & kLayoutPositioning) && GPOS->HasFeature(OTFTag("kern"));
  if (kern && (ALayout.Flags & kLayoutKerning) && !gposKerns) kern->Apply(ALayout);
  if (GPOS && (ALayout.Flags & kLayoutPositioning)) GPOS->Apply(ALayout);
}

void TOTFFont::ApplyFallback(THtLayout& ALayout, TFindFontFunc FindFont, void* UserData) {
  if (!FindFont) return;
  const float s = ALayout.Size;
  for (THtLayoutGlyph& g : ALayout.Glyphs) {
    if (g.Glyph != 0) continue;
    TOTFFont* other = FindFont(g.Code, ALayout.Flags, UserData);
    if (!other || !other->cmap) continue;
    g.Font = other;
    g.Glyph = other->cmap->CharToGlyph(g.Code);
    const float own = OS2 ? OS2->usWinAscent / static_cast<float>(UnitsPerEm()) : 0;
    const float theirs = other->OS2 ? other->OS2->usWinAscent / static_cast<float>(other->UnitsPerEm()) : 0;
    g.YOffset += s * (own - theirs);
  }
}

}  // namespace vyk
