// TOTFFont: metrics at a text size, and text laid out as glyphs with the font's
// substitution, kerning and positioning tables.
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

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

namespace {

// Unicode's canonical forms as far as the face has glyphs for them, as shapers take
// them (https://www.unicode.org/reports/tr15/): a character the face lacks goes in as
// the parts it decomposes into when the face has them all; a letter and the combining
// marks after it that compose, unblocked, into a character the face has become that
// character (e with U+0301 becomes é).
void NormalizeGlyphs(TOTFFont& Font, THtLayout& Layout) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || !nfc || !Font.cmap) return;
  std::vector<THtLayoutGlyph>& g = Layout.Glyphs;
  bool marks = false;
  for (size_t i = 0; i < g.size(); ++i) {
    const UChar32 c = static_cast<UChar32>(g[i].Code);
    marks |= u_getCombiningClass(c) != 0;
    if (g[i].Glyph != 0 || c < 0xC0) continue;
    icu::UnicodeString parts;
    if (!nfc->getDecomposition(c, parts) || parts.length() < 2) continue;
    std::vector<THtLayoutGlyph> made;
    for (int32_t k = 0; k < parts.length(); k = parts.moveIndex32(k, 1)) {
      THtLayoutGlyph part = g[i];
      part.Code = static_cast<uint32_t>(parts.char32At(k));
      part.Glyph = Font.cmap->CharToGlyph(part.Code);
      if (part.Glyph == 0) {
        made.clear();
        break;
      }
      made.push_back(part);
    }
    if (made.size() < 2) continue;
    marks = true;
    g[i] = made[0];
    g.insert(g.begin() + static_cast<std::ptrdiff_t>(i) + 1, made.begin() + 1, made.end());
    i += made.size() - 1;
  }
  if (!marks) return;
  size_t starter = SIZE_MAX;
  int blocking = -1;  // combining class of the last mark left since the starter
  for (size_t i = 0; i < g.size();) {
    const UChar32 c = static_cast<UChar32>(g[i].Code);
    const int cc = u_getCombiningClass(c);
    if (cc == 0) {
      starter = i++;
      blocking = -1;
      continue;
    }
    if (starter != SIZE_MAX && blocking < cc) {
      const UChar32 base = static_cast<UChar32>(g[starter].Code);
      const int8_t type = u_charType(base);
      // A vowel sign is no letter to compose with (a split vowel sign stays split).
      const bool mark = type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
      const UChar32 both = mark ? -1 : nfc->composePair(base, c);
      const uint16_t glyph = both >= 0 ? Font.cmap->CharToGlyph(static_cast<uint32_t>(both)) : 0;
      if (glyph != 0) {
        g[starter].Code = static_cast<uint32_t>(both);
        g[starter].Glyph = glyph;
        g[starter].Cluster = std::min(g[starter].Cluster, g[i].Cluster);
        g.erase(g.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    blocking = cc;
    ++i;
  }
}

// Characters shown as nothing (joiners, the soft hyphen, bidi controls) once shaping
// has used them: the face's space with no advance, as shapers give them.
void HideDefaultIgnorables(TOTFFont& Font, THtLayout& Layout) {
  uint16_t space = 0;
  bool looked = false;
  for (THtLayoutGlyph& g : Layout.Glyphs) {
    if (!u_hasBinaryProperty(static_cast<UChar32>(g.Code), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
    if (!looked && Font.cmap) space = Font.cmap->CharToGlyph(u' ');
    looked = true;
    if (g.Font != &Font) continue;
    g.Glyph = space;
    g.Advance = 0;
    g.XOffset = g.YOffset = 0;
  }
}

}  // namespace

bool TOTFFont::Layout(std::u16string_view Text, float Size, THtLayout& ALayout) {
  ALayout.Reset(this, Size);
  if (!cmap || cmap->GetCount() == 0) return false;
  cmap->MapText(Text, 1, static_cast<int32_t>(Text.size()), ALayout);
  NormalizeGlyphs(*this, ALayout);
  bool all = true;
  for (THtLayoutGlyph& g : ALayout.Glyphs) {
    g.Font = this;
    if (g.Code > 1420 && g.Code < 0xFFFF && !ALayout.RightToLeft() && UnicodeScripts[ScriptOf(g.Code)].RightToLeft)
      ALayout.Flags |= kLayoutRightToLeft;
    // A default ignorable has no glyph to lack.
    if (g.Glyph == 0 && !u_hasBinaryProperty(static_cast<UChar32>(g.Code), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
      all = false;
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
  HideDefaultIgnorables(*this, ALayout);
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
