#include "vyk/htoffice/pdf/PDFWebFonts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/CMAPFormatTable.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

namespace {

constexpr uint32_t kTab = 9;
constexpr uint32_t kTabCharacter = 0x2005;
constexpr uint32_t kMaxCharacter = 0x10FFFF;
// Codes of a ToUnicode map followed to their glyphs through a CMap, at most.
constexpr uint64_t kMaxWebFontCodes = uint64_t{1} << 20;

// What one font's web font is made of: characters to glyphs, and the glyphs reached
// (bit i is bit i mod 8 of byte i div 8).
struct TWebFontMap {
  explicit TWebFontMap(uint32_t AGlyphCount, const TOTFGlyphTable* AGlyf)
      : GlyphCount(AGlyphCount), Glyf(AGlyf), Used(AGlyphCount / 8 + 1) {}

  // Sets the glyph's bit and, for a TrueType composite, its components' bits; false
  // when the glyph lies outside the program.
  bool MarkUsed(uint32_t Gid) {
    if (Gid >= GlyphCount || Gid / 8 >= Used.size()) return false;
    std::vector<std::pair<uint32_t, int>> stack{{Gid, 0}};
    while (!stack.empty()) {
      const auto [gid, depth] = stack.back();
      stack.pop_back();
      if (gid >= GlyphCount || (Used[gid / 8] >> (gid % 8) & 1)) continue;
      Used[gid / 8] |= static_cast<uint8_t>(1u << (gid % 8));
      if (!Glyf || gid >= Glyf->Glyphs.size() || depth >= kOTFMaxComponentDepth) continue;
      const TOTFGlyph& g = Glyf->Glyphs[gid];
      if (g.numberOfContours >= 0 || g.Empty) continue;
      for (const uint16_t c : g.ComponentGlyphs()) stack.emplace_back(c, depth + 1);
    }
    return true;
  }

  void Add(uint32_t Character, uint32_t Glyph) {
    if (Character == kTab) Character = kTabCharacter;
    if (Character > kMaxCharacter) return;
    Map.emplace(Character, Glyph);
  }

  // Consecutive characters on consecutive glyphs make one range.
  std::vector<TOTFCodeRange> Ranges() const {
    std::vector<TOTFCodeRange> ranges;
    for (const auto& [character, glyph] : Map) {
      if (!ranges.empty() && ranges.back().Last + 1 == character &&
          ranges.back().Glyph + (ranges.back().Last - ranges.back().First) + 1 == glyph)
        ranges.back().Last = character;
      else
        ranges.push_back({character, character, glyph});
    }
    return ranges;
  }

  uint32_t GlyphCount;
  const TOTFGlyphTable* Glyf;
  std::vector<uint8_t> Used;
  // The first glyph given a character keeps it.
  std::map<uint32_t, uint32_t> Map;
};

bool HasInk(const TOTFFont& Program, uint32_t Gid) {
  const TOTFGlyphTable* glyf = Program.glyf;
  const bool empty = glyf && Gid < glyf->Glyphs.size() && glyf->Glyphs[Gid].Empty;
  return !empty || Program.GetAdvance(Gid) != 0;
}

uint16_t ClampWidth(int32_t Width) { return static_cast<uint16_t>(std::clamp(Width, 0, 0xFFFF)); }

// The value of Code through a record of Map, without ligature records.
bool RecordValue(const THtCMap* Map, uint32_t Code, uint32_t& Value, const THtCMapRec** Rec = nullptr) {
  const THtCMapRec* r = Map ? Map->Find(Code) : nullptr;
  if (Rec) *Rec = r;
  if (!r || !r->Ligature.empty()) return false;
  Value = r->CBase + (Code - r->CStart);
  return true;
}

// A. A CFF or Type 1 program: the characters of the font's codes to the program's glyphs.
void MapCFFProgram(TPDFFont& Font, TCFFFont& Program, TWebFontMap& Out) {
  const size_t glyphs = Program.GlyphCount();
  bool names = false;
  for (const TCFFGlyph& g : Program.Glyphs) names = names || !g.Name.empty();
  const auto width = [&](size_t Gid, int32_t Code) {
    if (Gid < Program.Widths.size()) Program.Widths[Gid] = ClampWidth(Font.GetWidths(Code));
  };
  const uint32_t offset = static_cast<uint32_t>(Font.CodeOffset);
  if (Font.FontKind == fkType1 && (names || Program.Codes.empty())) {
    if (const THtCMap* encoding = Font.EncodingMap) {
      const auto& records = encoding->List();
      for (size_t k = 0; k < records.size(); ++k) {
        const THtCMapRec& r = records[k];
        std::string name;
        for (const char16_t c : r.Name) name += static_cast<char>(c);
        const int64_t glyph = names ? Program.GlyphIndex(name) : static_cast<int64_t>(k);
        if (glyph < 0 || static_cast<size_t>(glyph) >= glyphs) continue;
        if (static_cast<size_t>(glyph) < Program.Widths.size() && Program.Widths[static_cast<size_t>(glyph)] == 0)
          width(static_cast<size_t>(glyph), static_cast<int32_t>(r.CStart));
        uint32_t character = r.CStart;
        if (Font.DecodeMode == dmEncodingMap) {
          character = r.CBase;
        } else if (Font.DecodeMode == dmToUnicode) {
          const THtCMapRec* tu = nullptr;
          uint32_t value = 0;
          if (RecordValue(Font.ToUnicodeMap, r.CStart, value, &tu)) character = value;
          else if (tu) continue;
          if (r.CStart == 160 && character == 32) continue;
          if (static_cast<size_t>(glyph) < Program.Glyphs.size() && !Program.Glyphs[static_cast<size_t>(glyph)].Text.empty())
            continue;
        } else {
          character = (r.CStart + offset) & 0xFFFF;
        }
        Out.Add(character, static_cast<uint32_t>(glyph));
        Out.Used[static_cast<size_t>(glyph) / 8] |= static_cast<uint8_t>(1u << (glyph % 8));
      }
      return;
    }
    for (size_t k = 0; k < glyphs && k < Program.Glyphs.size(); ++k) {
      const TCFFGlyph& g = Program.Glyphs[k];
      const uint32_t code = k < Program.Codes.size() ? Program.Codes[k] : g.Code;
      width(k, static_cast<int32_t>(code));
      uint32_t character = code + offset;
      if (Font.DecodeMode == dmToUnicode) {
        // A code that shows a ligature's text draws that text's own glyphs.
        const THtCMapRec* tu = nullptr;
        character = 0;
        if (!RecordValue(Font.ToUnicodeMap, code, character, &tu) && tu) continue;
      } else if (Font.DecodeMode == dmEncodingMap) {
        character = code;
      }
      if (character == 0 && k != 0) continue;
      if (Font.DecodeMode == dmToUnicode && !g.Text.empty()) continue;
      Out.Add(character, static_cast<uint32_t>(k));
      Out.Used[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    }
    return;
  }
  if (Font.FontKind == fkType1) {
    for (size_t k = 0; k < Program.Codes.size() && k < glyphs; ++k) {
      width(k, Font.DecodeMode == dmToUnicode ? static_cast<int32_t>(k) : Program.Codes[k]);
      Out.Add(Program.Codes[k], static_cast<uint32_t>(k));
      Out.Used[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    }
    return;
  }
  if (Font.FontKind == fkType0 && Font.CIDOutput) {
    // Each CID's glyph from the character the CID is written as, in CID order: the
    // lowest CID keeps a character several share.
    std::vector<std::pair<uint32_t, size_t>> byCID;
    for (size_t k = 1; k < Program.Glyphs.size() && k < glyphs; ++k)
      byCID.emplace_back(Program.IsCID ? Program.Glyphs[k].Code : static_cast<uint32_t>(k), k);
    std::sort(byCID.begin(), byCID.end());
    for (const auto& [cid, k] : byCID) {
      width(k, static_cast<int32_t>(cid));
      const uint32_t character = Font.CIDOutputCharacter(cid);
      if (character == 0) continue;
      Out.Add(character, static_cast<uint32_t>(k));
      Out.Used[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    }
    return;
  }
  if (Font.FontKind == fkType0) {
    const THtCMap* map = Font.DecodeMode == dmEncodingMap ? Font.EncodingMap
                         : Font.DecodeMode == dmToUnicode ? Font.ToUnicodeMap
                                                          : nullptr;
    // Under a CMap whose codes are not CIDs, the ToUnicode map is read by the first code
    // of each CID.
    std::map<uint32_t, uint32_t> codeOfCID;
    const bool byCode = Font.DecodeMode == dmToUnicode && Font.CIDMap && map;
    if (byCode) {
      uint64_t work = 0;
      for (const THtCMapRec& r : map->List())
        for (uint64_t c = r.CStart; c <= r.CEnd && ++work <= kMaxWebFontCodes; ++c)
          if (uint32_t cid = 0; RecordValue(Font.CIDMap, static_cast<uint32_t>(c), cid))
            codeOfCID.emplace(cid, static_cast<uint32_t>(c));
    }
    for (size_t k = 0; k < Program.Glyphs.size() && k < glyphs; ++k) {
      TCFFGlyph& g = Program.Glyphs[k];
      const uint32_t code = Program.IsCID || Font.DecodeMode == dmToUnicode ? g.Code : static_cast<uint32_t>(k);
      if (Program.IsCID) width(k, static_cast<int32_t>(code));
      uint32_t character = (code + offset) & 0xFFFF;
      if (Font.DecodeMode != dmRawCodes) {
        uint32_t lookup = code;
        bool reached = true;
        if (byCode) {
          const auto at = codeOfCID.find(code);
          reached = at != codeOfCID.end();
          if (reached) lookup = at->second;
        }
        const THtCMapRec* r = map && reached ? map->Find(lookup) : nullptr;
        if (r && !r->Ligature.empty()) {
          g.Text = r->Ligature;
          continue;
        }
        if (r) {
          character = r->CBase + (lookup - r->CStart);
          if (!Program.IsCID) width(k, static_cast<int32_t>(r->CStart));
        } else {
          character = code + offset > 65520 ? code : code + offset;
        }
      }
      if (character == 0 && k != 0) continue;
      Out.Add(character, static_cast<uint32_t>(k));
      Out.Used[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    }
    return;
  }
  // Other kinds draw every glyph by its own code: all glyphs stay.
  if (!Program.Glyphs.empty()) {
    for (size_t k = 0; k < Program.Glyphs.size() && k < glyphs; ++k)
      if (Program.Glyphs[k].Text.empty()) width(k, Program.Glyphs[k].Unicode);
  } else {
    for (size_t k = 0; k < glyphs; ++k) width(k, static_cast<int32_t>(k) + Font.FirstChar);
  }
  Out.Used.clear();
}

// B. A TrueType or OpenType program of a composite font.
void MapCompositeProgram(TPDFFont& Font, TOTFFont& Program, TWebFontMap& Out) {
  const uint32_t glyphs = Program.GlyphCount();
  const int64_t offset = Font.CodeOffset;
  const size_t mapEntries = Font.CIDToGIDMap.size() / 2;
  const auto entry = [&](size_t Cid) {
    return static_cast<uint32_t>(Font.CIDToGIDMap[2 * Cid] << 8 | Font.CIDToGIDMap[2 * Cid + 1]);
  };
  if (Font.CIDOutput) {
    // Each CID's glyph (through CIDToGIDMap, whatever the CMap) from the character the
    // CID is written as, in CID order: the lowest CID keeps a character several share.
    for (const auto& [cid, character] : *Font.CIDOutput) {
      const uint32_t glyph = mapEntries == 0 ? cid : cid < mapEntries ? entry(cid) : 0;
      if (glyph == 0 || glyph >= glyphs || !Out.MarkUsed(glyph)) continue;
      Out.Add(character, glyph);
    }
    return;
  }
  if (Font.DecodeMode == dmEncodingMap) {
    if (UsesCIDToGIDMap(Font)) {
      for (size_t cid = 0; cid < std::max<size_t>(mapEntries, glyphs); ++cid) {
        const int32_t glyph = GlyphForCID(Font, static_cast<int64_t>(cid));
        if (glyph <= 0) continue;
        if (Font.HasCID(static_cast<uint32_t>(cid))) Out.MarkUsed(static_cast<uint32_t>(glyph));
        Out.Add(CodeToCharacter(Font, Font.EncodingMap, static_cast<uint32_t>(cid)), static_cast<uint32_t>(glyph));
      }
      return;
    }
    for (uint32_t k = 0; k < glyphs; ++k) {
      if (!HasInk(Program, k)) continue;
      if (Font.HasCID(k)) Out.MarkUsed(k);
      Out.Add(CodeToCharacter(Font, Font.EncodingMap, k), k);
    }
    return;
  }
  if (Font.DecodeMode == dmToUnicode) {
    const auto add = [&](uint32_t Code, uint32_t Glyph) {
      const uint32_t character = CodeToCharacter(Font, Font.ToUnicodeMap, Code);
      if (Out.MarkUsed(Glyph) && Glyph != 0) Out.Add(character, Glyph);
    };
    if (const THtCMap* cids = Font.CIDMap; cids && Font.ToUnicodeMap) {
      // Codes are not CIDs (a predefined or embedded CMap): each code of the ToUnicode
      // map reaches its glyph through its CID, where taking the codes for CIDs mapped
      // the characters to other glyphs and the text drew in a fallback family.
      Out.MarkUsed(0);
      uint64_t work = 0;
      for (const THtCMapRec& r : Font.ToUnicodeMap->List())
        for (uint64_t code = r.CStart; code <= r.CEnd && ++work <= kMaxWebFontCodes; ++code) {
          uint32_t cid = 0;
          if (!RecordValue(cids, static_cast<uint32_t>(code), cid)) continue;
          const uint32_t glyph = mapEntries == 0 ? cid : cid < mapEntries ? entry(cid) : 0;
          add(static_cast<uint32_t>(code), glyph);
        }
      return;
    }
    if (mapEntries > 0) {
      for (size_t cid = 0; cid < mapEntries; ++cid) add(static_cast<uint32_t>(cid), entry(cid));
      return;
    }
    for (uint32_t k = 0; k < glyphs; ++k)
      if (HasInk(Program, k)) add(k, k);
    return;
  }
  if (mapEntries > 0) {
    for (size_t cid = 0; cid < mapEntries; ++cid)
      if (const uint32_t glyph = entry(cid); glyph != 0) Out.Add(static_cast<uint32_t>(int64_t(cid) + offset), glyph);
  } else {
    for (uint32_t k = 0; k < glyphs; ++k)
      if (Font.HasCID(k) && HasInk(Program, k)) Out.Add(static_cast<uint32_t>(int64_t{k} + offset), k);
  }
  Out.Used.clear();
}

// C.1: the subtable a simple TrueType font's codes go through.
const TCMAPFormatTable* SimpleFontSubtable(const TOTFFont& Program, bool& Unicode) {
  Unicode = false;
  const TOTFCMAPTable* cmap = Program.cmap;
  if (!cmap) return nullptr;
  const TCMAPFormatTable* chosen = nullptr;
  for (const auto& t : cmap->Subtables)
    if (t->PlatformID == 3 && t->EncodingID == 1) {
      chosen = t.get();
      break;
    }
  if (!chosen)
    for (const auto& t : cmap->Subtables)
      if (t->PlatformID == 0) {
        chosen = t.get();
        break;
      }
  if (!chosen && cmap->Format6Table) chosen = cmap->Format6Table;
  if (!chosen) {
    for (const auto& t : cmap->Subtables)
      if (t->Format == 4 && (!chosen || t->PlatformID == 3)) chosen = t.get();
  }
  if (const auto* f4 = dynamic_cast<const TCMAPFormat4Table*>(chosen);
      f4 && f4->SegCount() > 0 && f4->endCode[0] > 0xEFFF && cmap->Format0Table)
    chosen = cmap->Format0Table;
  if (!chosen && cmap->Format0Table) chosen = cmap->Format0Table;
  if (chosen) Unicode = chosen->PlatformID == 0 || (chosen->PlatformID == 3 && chosen->EncodingID == 1);
  return chosen;
}

// C. A TrueType program of a simple font.
void MapSimpleProgram(TPDFFont& Font, const TOTFFont& Program, TWebFontMap& Out) {
  bool unicode = false;
  const TCMAPFormatTable* subtable = SimpleFontSubtable(Program, unicode);
  if (!subtable) return;
  const uint32_t glyphs = Program.GlyphCount();
  const uint32_t lastCode = Font.LastChar == 0 ? 0xFFFF : static_cast<uint32_t>(Font.LastChar);
  const THtCMap* source =
      Font.DecodeMode == dmToUnicode && Font.ToUnicodeMap ? Font.ToUnicodeMap : Font.EncodingMap;
  const auto add = [&](uint32_t Character, uint32_t Glyph) {
    if (Glyph != 0 && Glyph < glyphs && Out.MarkUsed(Glyph)) Out.Add(Character, Glyph);
  };
  if (!unicode && Font.EncodingMap) {
    for (const THtCMapRec& r : Font.EncodingMap->List()) {
      if (r.CEnd > lastCode || r.CEnd < r.CStart) continue;
      for (uint64_t code = r.CStart; code <= r.CEnd; ++code) {
        uint32_t character = static_cast<uint32_t>(r.CBase + (code - r.CStart));
        if (Font.DecodeMode == dmToUnicode && Font.ToUnicodeMap) RecordValue(Font.ToUnicodeMap, character, character);
        add(character, subtable->CharToGlyph(static_cast<uint32_t>(code)));
      }
    }
    return;
  }
  // The subtable's own codes; the supplementary planes of a format 12 subtable are not
  // codes a simple font's bytes reach.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const uint16_t glyph = subtable->CharToGlyph(code);
    if (glyph == 0) continue;
    uint32_t character = code;
    if (!unicode && source) RecordValue(source, code, character);
    add(character, glyph);
  }
}

// A glyph without outline, one that does not advance either where the program has one
// (shapers give a mark no advance of its own anyway); 0 for none.
uint32_t BlankGlyph(const TOTFFont& Program) {
  const TOTFGlyphTable* glyf = Program.glyf;
  if (!glyf) return 0;
  uint32_t empty = 0;
  for (uint32_t g = 1; g < glyf->Glyphs.size(); ++g) {
    if (!glyf->Glyphs[g].Empty) continue;
    if (Program.GetAdvance(g) == 0) return g;
    if (empty == 0) empty = g;
  }
  return empty;
}

// Shapers draw Thai and Lao SARA AM as NIKHAHIT and SARA AA (Unicode's decomposition,
// which they always apply), so a font that maps only SARA AM showed two missing-glyph
// boxes for it. SARA AA missing takes SARA AM's glyph, NIKHAHIT missing a glyph that
// draws nothing and does not advance: the pair then draws as the vowel's own glyph.
void AddSaraAmParts(const TOTFFont& Program, TWebFontMap& Out) {
  struct TVowel {
    uint32_t SaraAm, Nikhahit, SaraAa;
  };
  static constexpr TVowel kVowels[] = {{0x0E33, 0x0E4D, 0x0E32}, {0x0EB3, 0x0ECD, 0x0EB2}};
  std::optional<uint32_t> blank;
  for (const TVowel& v : kVowels) {
    const auto am = Out.Map.find(v.SaraAm);
    if (am == Out.Map.end()) continue;
    const uint32_t glyph = am->second;
    if (!Out.Map.contains(v.SaraAa)) Out.Add(v.SaraAa, glyph);
    if (Out.Map.contains(v.Nikhahit)) continue;
    if (!blank) blank = BlankGlyph(Program);
    if (*blank != 0 && (Out.Used.empty() || Out.MarkUsed(*blank))) Out.Add(v.Nikhahit, *blank);
  }
}

TOTFSourceMetrics MetricsOf(const TPDFFont& Font) {
  TOTFSourceMetrics m;
  m.FontName = Font.FontName;
  m.Ascent = Font.Ascent;
  m.Descent = Font.Descent;
  m.UnderlinePosition = Font.UnderlinePosition;
  m.UnderlineThickness = Font.UnderlineThickness;
  m.ItalicAngle = Font.ItalicAngle;
  return m;
}

const String& FamilyOf(const TPDFFont& Font) { return Font.FamilyName.empty() ? Font.FontName : Font.FamilyName; }

// Each rule its own UTF-8 string, so that the page's rules are never copied as they
// gather.
void AddRule(TOTFFont& Program, const TPDFFont& Font, TWebFontRules& CSS) {
  std::string rule;
  Program.AddWOFFFontFace(CssEscapeFontFace(FamilyOf(Font)), rule);
  rule += "\r\n";
  CSS.push_back(std::move(rule));
}

// The common end of B and C: the program completed with the map as its cmap, written,
// and given its own cmap and all its glyphs back.
void WriteSfntRule(TOTFFont& Program, const TPDFFont& Font, const TWebFontMap& Out, TWebFontRules& CSS) {
  const std::vector<TOTFCodeRange> ranges = Out.Ranges();
  std::unique_ptr<TOTFTable> kept;
  if (!ranges.empty() && Program.cmap) kept = Program.ExtractTable(Program.cmap);
  const auto restore = [&] {
    Program.UsedGlyphs.clear();
    if (!kept) return;
    if (Program.cmap) Program.RemoveTable(Program.cmap);
    Program.cmap = static_cast<TOTFCMAPTable*>(Program.AddTable(std::move(kept)));
  };
  try {
    Program.UsedGlyphs = Program.GSUB ? std::vector<uint8_t>{} : Out.Used;
    Program.CompleteTables(MetricsOf(Font), ranges.empty() ? nullptr : &ranges);
    AddRule(Program, Font, CSS);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void WriteCFFRule(TPDFFontStream& Stream, TPDFFont& Font, TWebFontRules& CSS) {
  TCFFFont& cff = *Stream.CFFFont;
  if (!Stream.OTFFont) Stream.OTFFont = std::make_unique<TOTFFont>();
  TOTFFont& otf = *Stream.OTFFont;
  double ascent = Font.Ascent == 0 ? 900 : Font.Ascent, descent = Font.Descent;
  const double scale = cff.FontMatrix[0];
  if (scale > 0) {
    ascent /= 1000 * scale;
    descent /= 1000 * scale;
  }
  cff.Ascent = static_cast<int32_t>(std::lround(std::clamp(ascent, -1e6, 1e6)));
  cff.Descent = static_cast<int32_t>(std::lround(std::clamp(descent, -1e6, 1e6)));
  cff.FontName.clear();
  for (const char16_t c : Font.FontName) cff.FontName += static_cast<char>(c);
  const size_t glyphs = cff.GlyphCount();
  cff.Widths.assign(glyphs, 0);
  TWebFontMap out(static_cast<uint32_t>(glyphs), nullptr);
  MapCFFProgram(Font, cff, out);
  cff.CodeMap = out.Ranges();
  try {
    otf.BuildFromType1(cff, Font.DecodeMode == dmToUnicode ? 1 : 0);
    otf.UsedGlyphs = out.Used;
    AddRule(otf, Font, CSS);
  } catch (...) {
    cff.CodeMap.clear();
    otf.UsedGlyphs.clear();
    throw;
  }
  cff.CodeMap.clear();
  otf.UsedGlyphs.clear();
}

// The rules of the stream's fonts from index From on.
void WriteStreamRules(TPDFFontStream& Stream, size_t From, TWebFontRules& CSS) {
  if (!Stream.Loaded()) return;
  const bool cff = Stream.Kind != fpSfnt;
  for (size_t i = From; i < Stream.FFonts.size(); ++i) {
    TPDFFont* font = Stream.FFonts[i];
    try {
      if (cff) {
        if (Stream.CFFFont) WriteCFFRule(Stream, *font, CSS);
        continue;
      }
      TOTFFont& program = *Stream.OTFFont;
      TWebFontMap out(program.GlyphCount(), program.glyf);
      if (font->FontKind == fkType0)
        MapCompositeProgram(*font, program, out);
      else if (font->FontKind == fkOtherSimple)
        MapSimpleProgram(*font, program, out);
      else
        continue;
      AddSaraAmParts(program, out);
      WriteSfntRule(program, *font, out, CSS);
    } catch (const platform::Exception& e) {
      // A program the font module cannot write: the text draws in a fallback family.
      ReportWarning("The embedded font " + platform::StringToUtf8(font->FontName) +
                    " cannot be written as a web font: " + platform::StringToUtf8(e.Message()));
    }
  }
  if (cff) Stream.OTFFont.reset();
}

}  // namespace

bool UsesCIDToGIDMap(const TPDFFont& Font) { return !Font.CIDToGIDMap.empty() && !Font.HasEncodingCMap; }

int32_t GlyphForCID(const TPDFFont& Font, int64_t CID) {
  if (CID < 0) return -1;
  const TOTFFont* program = Font.FontProgram ? Font.FontProgram->OTFFont.get() : nullptr;
  int64_t glyph = CID;
  if (UsesCIDToGIDMap(Font) && static_cast<uint64_t>(CID) < Font.CIDToGIDMap.size() / 2)
    glyph = Font.CIDToGIDMap[static_cast<size_t>(2 * CID)] << 8 | Font.CIDToGIDMap[static_cast<size_t>(2 * CID + 1)];
  const uint32_t count = program ? program->GlyphCount() : 0;
  if (glyph < 1 || glyph >= count) return -1;
  if (!HasInk(*program, static_cast<uint32_t>(glyph))) return -1;
  return static_cast<int32_t>(glyph);
}

bool HasGlyphForCode(const TPDFFont& Font, int64_t Code) {
  return Code >= 0 && Code <= 2147483647 && UsesCIDToGIDMap(Font) && GlyphForCID(Font, Code) > 0;
}

uint32_t CodeToCharacter(const TPDFFont& Font, const THtCMap* Map, uint32_t Code) {
  uint32_t value = 0;
  if (!RecordValue(Map, Code, value)) value = static_cast<uint32_t>(int64_t{Code} + Font.CodeOffset);
  return value == kTab ? kTabCharacter : value;
}

void AssignLigatureCodes(TPDFFont& Font) {
  THtCMap* map = Font.EncodingMap;
  const TOTFFont* program = Font.FontProgram ? Font.FontProgram->OTFFont.get() : nullptr;
  if (!map || Font.EncodingMapShared || !program || program->GlyphCount() == 0) return;
  auto& records = map->Records();
  if (std::none_of(records.begin(), records.end(),
                   [](const THtCMapRec& r) { return r.CStart == r.CEnd && !r.Ligature.empty(); }))
    return;
  constexpr int64_t kLast = 65519;
  std::vector<bool> taken(kLast + 1);
  for (const THtCMapRec& r : records) {
    if (!r.Ligature.empty() || r.CEnd < r.CStart) continue;
    const int64_t from = std::max<int64_t>(r.CBase, Font.CodeOffset > 0 ? Font.CodeOffset : 0);
    const int64_t to = std::min<int64_t>(int64_t{r.CBase} + (r.CEnd - r.CStart), kLast);
    for (int64_t v = from; v <= to; ++v) taken[static_cast<size_t>(v)] = true;
  }
  for (THtCMapRec& r : records) {
    if (r.CStart != r.CEnd || r.Ligature.empty()) continue;
    const int64_t v = int64_t{r.CStart} + Font.CodeOffset;
    if (v <= 0 || v > kLast || taken[static_cast<size_t>(v)] || GlyphForCID(Font, r.CStart) <= 0) continue;
    r.CBase = static_cast<uint32_t>(v);
    taken[static_cast<size_t>(v)] = true;
  }
}

void BuildWebFonts(TPDFDocument& Document, TFastString& CSS) {
  TWebFontRules rules;
  for (const std::unique_ptr<TPDFFontStream>& stream : Document.FFontPrograms)
    if (stream) WriteStreamRules(*stream, 0, rules);
  for (std::string& rule : rules) {
    CSS.Add(platform::Utf8ToString(rule));
    std::string().swap(rule);
  }
}

void BuildNewWebFonts(TPDFDocument& Document, TWebFontRules& CSS) {
  for (const std::unique_ptr<TPDFFontStream>& stream : Document.FFontPrograms) {
    if (!stream) continue;
    if (stream->WebFontsWritten < stream->FFonts.size()) {
      WriteStreamRules(*stream, stream->WebFontsWritten, CSS);
      stream->WebFontsWritten = stream->FFonts.size();
    }
    // The pages drawn later need none of it: a font that comes to use it again parses
    // it anew.
    stream->Release();
  }
}

}  // namespace vyk
