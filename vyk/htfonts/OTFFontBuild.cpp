// Building TrueType fonts from CFF and Type 1 programs: every charstring becomes a glyf
// outline, and the tables a TrueType font needs are made from the program's values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/StandardEncodingNames.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"
#include "vyk/htfonts/OTFLocaTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"

namespace vyk {

namespace {

// Units per em the head table allows.
constexpr int32_t kMinUnitsPerEm = 16;
constexpr int32_t kMaxUnitsPerEm = 16384;

String Widened(const std::string& Latin1) { return String(Latin1.begin(), Latin1.end()); }

int32_t RoundHalfEven(double V) {
  const double r = std::nearbyint(V);
  if (!(r > -2147483648.0)) return std::isnan(r) ? 0 : INT32_MIN;
  return r >= 2147483647.0 ? INT32_MAX : int32_t(r);
}

uint16_t ClampU16(int64_t V) { return uint16_t(std::clamp<int64_t>(V, 0, 0xFFFF)); }
int16_t ClampI16(int64_t V) { return int16_t(std::clamp<int64_t>(V, -32768, 32767)); }

}  // namespace

void TOTFFont::BuildCMapFromSource(const TCFFFont& Source) {
  // Unlike emptying a cmap the font file brought (an OpenType font with CFF outlines),
  // that cmap stays when the program comes without a code map.
  if (Source.CodeMap.empty() && cmap && cmap->GetCount() > 0) return;
  if (!cmap) cmap = NewTable<TOTFCMAPTable>();
  BuildCMapFromRanges(*cmap, Source.CodeMap, SIZE_MAX, true);
}

void TOTFFont::BuildFromType1(const TCFFFont& Source, int32_t) {
  FontName = Widened(Source.FontName);
  EnsureGlyphTables();
  // For a subset: the glyphs built, the only ones whose metrics are worked out.
  std::vector<uint16_t> metricsOf;
  bool subset = false;

  if (!glyf) {
    OS2 = NewTable<TOTFOS2Table>();
    OS2->version = 4;
    OS2->usWeightClass = 400;
    OS2->usWidthClass = 5;
    OS2->usMaxContext = 1;
    OS2->usDefaultChar = 32;
    OS2->usBreakChar = 32;
    OS2->panose[0] = 2;
    OS2->panose[2] = 10;
    OS2->panose[3] = 3;
    glyf = NewTable<TOTFGlyphTable>();
    head = NewTable<TOTFFontHeaderTable>();
    head->majorVersion = 1;
    head->minorVersion = 0;
    head->magicNumber = 0x5F0F3CF5;
    head->flags = 11;
    head->lowestRecPPEM = 8;
    head->fontDirectionHint = 2;
    hhea = NewTable<TOTFHHeaderTable>();
    hhea->majorVersion = 1;
    hhea->minorVersion = 0;
    hhea->caretSlopeRise = 1;
    hmtx = NewTable<TOTFHMetricsTable>();
    loca = NewTable<TOTFLocaTable>();
    loca->IsShort = true;
    maxp = NewTable<TOTFMaxProfileTable>();
    maxp->version = 0x00010000;
    maxp->maxZones = 2;
    maxp->maxStorage = 1;
    maxp->maxFunctionDefs = 1;
    maxp->maxStackElements = 64;
    maxp->maxCompositePoints = 256;
    maxp->maxCompositeContours = 64;
    maxp->maxComponentDepth = 3;
    name = NewTable<TOTFNameTable>();
    post = NewTable<TOTFPostScriptTable>();
    post->version = 0x00030000;
    SetTrueType(true);

    if (Source.CharStrings.size() > 0xFFFF)
      throw EHtFontException("Font program holds " + std::to_string(Source.CharStrings.size()) + " glyphs, past 65535");
    const size_t count = Source.CharStrings.size();
    int64_t stepsLeft = CharStringFontBudget(count);
    auto run = [&](TOTFGlyph& Glyph, size_t Gid) {
      Glyph.RunCharString(Source.CharStrings[Gid], &Source.GlobalSubrs, Source.LocalSubrsFor(int32_t(Gid)),
                          Source.IsType2, Source, &stepsLeft);
    };
    // For a subset: the glyphs asked for, then the components of the composites among
    // them, until no glyph is missing; glyf holds them, unread, until the subset takes
    // them (the others stay empty).
    std::map<uint16_t, TOTFGlyph> built;
    auto& glyphs = glyf->Glyphs;
    if (!FBuildOnly) {
      glyphs.assign(count, TOTFGlyph{});
      for (size_t gid = 0; gid < count; ++gid) run(glyphs[gid], gid);
    } else {
      subset = true;
      std::vector<uint16_t> work;
      for (size_t gid = 0; gid < count && gid < FBuildOnly->size(); ++gid)
        if ((*FBuildOnly)[gid]) work.push_back(uint16_t(gid));
      while (!work.empty()) {
        const uint16_t gid = work.back();
        work.pop_back();
        const auto [it, added] = built.try_emplace(gid);
        if (!added) continue;
        run(it->second, gid);
        if (it->second.numberOfContours < 0)
          for (uint16_t c : it->second.ComponentGlyphs())
            if (c < count && !built.count(c)) work.push_back(c);
      }
    }
    maxp->numGlyphs = uint16_t(count);

    // Composites of base and accent: a base without contours leaves nothing, an accent
    // without contours leaves the base alone. Components name glyph records; one past
    // the charstrings has no outline.
    static const TOTFGlyph kNone{};
    auto glyphAt = [&](uint16_t Gid) -> const TOTFGlyph& {
      if (!FBuildOnly) return Gid < glyphs.size() ? glyphs[Gid] : kNone;
      const auto it = built.find(Gid);
      return it == built.end() ? kNone : it->second;
    };
    auto mend = [&](TOTFGlyph& g) {
      if (g.numberOfContours >= 0 || g.Data.size() < 16) return;
      const uint16_t base = uint16_t((g.Data[2] << 8) | g.Data[3]);
      const uint16_t accent = uint16_t((g.Data[10] << 8) | g.Data[11]);
      const TOTFGlyph& b = glyphAt(base);
      const TOTFGlyph& a = glyphAt(accent);
      if (b.numberOfContours < 1) {
        g.Data.clear();
        g.numberOfContours = 0;
        g.Empty = true;
        return;
      }
      g.xMin = b.xMin, g.yMin = b.yMin, g.xMax = b.xMax, g.yMax = b.yMax;
      if (a.numberOfContours < 1) {
        g.Data.resize(8);
        g.Data[1] = 0x03;
      } else {
        const int16_t dx = int16_t((g.Data[12] << 8) | g.Data[13]), dy = int16_t((g.Data[14] << 8) | g.Data[15]);
        g.xMin = std::min<int16_t>(g.xMin, ClampI16(a.xMin + dx)), g.yMin = std::min<int16_t>(g.yMin, ClampI16(a.yMin + dy));
        g.xMax = std::max<int16_t>(g.xMax, ClampI16(a.xMax + dx)), g.yMax = std::max<int16_t>(g.yMax, ClampI16(a.yMax + dy));
      }
      g.LeftSideBearing = g.xMin;
    };
    if (!FBuildOnly) {
      for (TOTFGlyph& g : glyphs) mend(g);
    } else {
      for (auto& [gid, g] : built) {
        mend(g);
        metricsOf.push_back(gid);
      }
      glyf->SetPendingGlyphs(count, std::move(built));
    }
  }

  BuildCMapFromSource(Source);

  const float scale = Source.FontMatrix[0];
  int32_t units = 1000;
  if (scale != 0 && std::isfinite(scale))
    units = std::clamp(RoundHalfEven(1.0 / double(scale)), kMinUnitsPerEm, kMaxUnitsPerEm);
  if (head) head->unitsPerEm = uint16_t(units);
  if (hhea) {
    hhea->ascender = ClampI16(Source.Ascent);
    hhea->descender = ClampI16(-std::llabs(int64_t{Source.Descent}));
  }

  if (OS2) {
    const int16_t average = ClampI16(RoundHalfEven(double(Source.AverageWidth()) * units / 1000));
    OS2->xAvgCharWidth = OS2->ySubscriptXSize = OS2->ySuperscriptXSize = average;
    if (Source.GlyphCount() > 1) {
      OS2->usFirstCharIndex = Source.IsCID ? 1 : 32;
      OS2->usLastCharIndex = ClampU16(std::max<int64_t>(cmap ? cmap->LastCode() : 0, 8249));
    }
    OS2->sTypoAscender = ClampI16(Source.Ascent);
    OS2->sTypoDescender = ClampI16(-std::llabs(int64_t{Source.Descent}));
    OS2->usWinAscent = ClampU16(Source.Ascent);
    OS2->usWinDescent = 200;
    OS2->ulUnicodeRange1 = 0x80000001;
    OS2->ulCodePageRange1 = IsTrueType() ? 1 : 0x80000000;
    OS2->sxHeight = ClampI16(Source.XHeight);
    OS2->sCapHeight = ClampI16(Source.CapHeight);
    if (Source.CapHeight == 0 && cmap && glyf) {
      const uint16_t h = cmap->CharToGlyph(u'H');
      if (h != 0 && h < glyf->GetCount()) OS2->sCapHeight = glyf->HeldGlyph(h).yMax;
    }
  }

  if (name) {
    std::string copyright = Source.Copyright, family = Source.FamilyName, weight = Source.Weight;
    std::string full = Source.FullName, version = Source.Version;
    if (copyright.empty()) copyright = Source.Notice;
    if (copyright.empty()) copyright = "Copyright(c)";
    if (family.empty()) family = full;
    if (weight.empty()) weight = "Regular";
    if (full.empty()) full = family;
    if (version.empty()) version = "4.6";
    const std::string texts[7] = {copyright, family, weight, "Ostrevane", full, version, Source.FontName};
    name->ClearNames();
    for (uint16_t id = 0; id < 7; ++id) name->AddName(1, 0, 0, id, OTFSingleByteName(Widened(texts[id])));
    for (uint16_t id = 0; id < 7; ++id) name->AddName(3, 1, 0x409, id, OTFTwoByteName(Widened(texts[id])));
  }

  if (hmtx && glyf) {
    hmtx->Metrics.assign(glyf->GetCount(), TOTFHMetricsRec{});
    hmtx->LeftSideBearings.clear();
    auto metrics = [&](size_t gid) {
      const TOTFGlyph& g = glyf->HeldGlyph(gid);
      int64_t advance;
      if (gid < Source.Widths.size() && Source.Widths[gid] != 0) {
        advance = RoundHalfEven(double(Source.Widths[gid]) * units / 1000);
      } else if (Source.IsType2) {
        // Unlike counting the charstring's width only beside a non-zero nominalWidthX,
        // a Type 2 width is relative to nominalWidthX and a glyph without one takes
        // defaultWidthX, from the Private DICT that serves the glyph.
        const TCFFWidths w = Source.WidthsFor(int32_t(gid));
        advance = g.Advance != kOTFNoAdvance ? int64_t{g.Advance} + w.NominalWidthX : w.DefaultWidthX;
      } else if (g.Advance != kOTFNoAdvance) {
        advance = g.Advance;  // hsbw's width
      } else {
        advance = int64_t{g.xMax} + g.LeftSideBearing - g.xMin;
      }
      hmtx->Metrics[gid] = {ClampU16(advance), ClampI16(g.LeftSideBearing)};
    };
    if (subset) {
      for (uint16_t gid : metricsOf)
        if (gid < glyf->GetCount()) metrics(gid);
    } else {
      for (size_t gid = 0; gid < glyf->GetCount(); ++gid) metrics(gid);
    }
  }

  if (post) {
    post->underlinePosition = ClampI16(Source.UnderlinePosition);
    post->underlineThickness = ClampI16(Source.UnderlineThickness);
    post->italicAngle = int32_t(uint32_t(Source.ItalicAngle) << 16);
  }
}

}  // namespace vyk
