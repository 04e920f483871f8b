// Faces without outlines: a colour emoji face of bitmap strikes (CBDT) has no glyf or
// CFF table, and a TrueType font program without outlines is refused by PDF readers
// (ISO 32000-1, 9.9: FontFile2 holds a TrueType program, whose glyphs are its
// outlines). Such a face is embedded as an installed face with outlines for the same
// characters: the codes stay the laid-out ones, with their widths, and reach the
// stand-in's glyphs through the CID-to-glyph map (the composite face) or the program's
// Unicode map (the WinAnsi face).
#include <algorithm>
#include <string>

#include "platform/rtl/String.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontBitmap.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

// Families asked for a stand-in at most: the fallback list of a face runs long.
constexpr size_t kMaxStandInFamilies = 64;

// The first code point of a glyph's text; 0 for none.
char32_t FirstCodePoint(const std::u16string& Text) {
  if (Text.empty()) return 0;
  const char16_t a = Text[0];
  if (a >= 0xD800 && a <= 0xDBFF && Text.size() > 1 && Text[1] >= 0xDC00 && Text[1] <= 0xDFFF)
    return 0x10000 + ((char32_t(a) - 0xD800) << 10) + (char32_t(Text[1]) - 0xDC00);
  return a;
}

std::string Hex4(uint32_t V) {
  static const char* digits = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, V >>= 4) out[size_t(i)] = digits[V & 15];
  return out;
}

}  // namespace

bool TPdfFontTrueType::FaceLacksOutlines() const {
  const platform::text::TFontFace& face = Face();
  return face.TableData("glyf").empty() && face.TableData("CFF ").empty() && face.TableData("CFF2").empty();
}

uint16_t TPdfFontTrueType::StandInGlyph(uint16_t Glyph) const {
  const TPdfFontTrueType* c = fWinAnsiFont;
  if (!c->fStandIn) return Glyph;
  return Glyph < c->fStandInGlyph.size() ? c->fStandInGlyph[Glyph] : 0;
}

void TPdfFontTrueType::ChooseOutlineStandIn() {
  TPdfFontTrueType* c = fWinAnsiFont;
  // Each used glyph with its character.
  std::vector<std::pair<uint16_t, char32_t>> used;
  for (size_t i = 0; i < c->fUsedWide.size(); ++i) used.emplace_back(c->fUsedWide[i].Glyph, c->fUsedWideChar[i]);
  for (const TAstral& a : c->fUsedAstral) used.emplace_back(a.Glyph, a.CodePoint);
  for (const TShaped& s : c->fUsedShaped)
    if (const char32_t cp = FirstCodePoint(c->GlyphLogicalText(s.Glyph))) used.emplace_back(s.Glyph, cp);
  for (const TCidAlias& a : c->fCidAlias) used.emplace_back(a.Glyph, a.Code);
  std::vector<char32_t> chars;
  for (const auto& [glyph, cp] : used) chars.push_back(cp);
  for (int32_t code = 32; code < 256; ++code)
    if (c->fWinAnsiUsed.test(static_cast<size_t>(code))) chars.push_back(WinAnsiToUnicode(static_cast<uint8_t>(code)));
  // The families fontconfig falls back to from the face's, in its order: the first with
  // outlines that holds the most of the characters.
  platform::text::TFaceRequest request;
  request.Weight = fStyle & pfsBold ? 700 : 400;
  request.Italic = (fStyle & pfsItalic) != 0;
  const std::vector<std::u16string> links =
      platform::text::FontLinks(platform::Utf8ToString(Face().FamilyName()), request);
  std::optional<platform::text::TFaceLocation> best;
  size_t bestCount = 0;
  for (size_t i = 0; i < links.size() && i < kMaxStandInFamilies; ++i) {
    const std::optional<platform::text::TFaceLocation> at = platform::text::FindFace(links[i], request);
    if (!at || at->Color || !at->Coverage) continue;
    const size_t count = size_t(std::count_if(chars.begin(), chars.end(), [&](char32_t cp) { return at->Coverage->Has(cp); }));
    if (!best || count > bestCount) {
      best = at;
      bestCount = count;
      if (count == chars.size()) break;
    }
  }
  if (!best) return;
  std::shared_ptr<const platform::text::TFontFace> face = platform::text::TFontFace::OpenInstalled(*best);
  if (!face || (face->TableData("glyf").empty() && face->TableData("CFF ").empty())) return;
  c->fStandIn = std::move(face);
  c->fStandInGlyph.assign(size_t(std::max(c->fNumGlyphs, 1)), 0);
  for (const auto& [glyph, cp] : used) {
    if (glyph >= c->fStandInGlyph.size()) c->fStandInGlyph.resize(size_t{glyph} + 1, 0);
    c->fStandInGlyph[glyph] = static_cast<uint16_t>(std::min<uint32_t>(c->fStandIn->GlyphIndex(cp), 0xFFFF));
  }
}

bool TPdfFontTrueType::DrawsBitmaps() const {
  const TPdfFontTrueType* c = fWinAnsiFont;
  if (c->fDrawsBitmaps == 0) {
    const platform::text::TFontFace& face = Face();
    // An sbix picture's size is its PNG's own, unbounded: only an installed face's are
    // decoded. CBDT metrics are bytes.
    const bool bitmaps = !face.TableData("CBDT").empty() || (face.Installed() && !face.TableData("sbix").empty());
    c->fDrawsBitmaps = bitmaps && FaceLacksOutlines() ? 2 : 1;
  }
  return c->fDrawsBitmaps == 2;
}

TPdfFontBitmap* TPdfFontTrueType::BitmapFontOf(uint16_t Glyph, uint8_t& Code, uint16_t& Width) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c != this) return c->BitmapFontOf(Glyph, Code, Width);
  // One face under several families (the colour face as itself and as the stand-in of
  // a family a document names) or styles: its first font draws the glyphs of them all,
  // each picture once, and learns the text the others' glyphs stand for.
  if (!fBitmapOwner) {
    fBitmapOwner = this;
    for (const auto& font : fDoc->FontList())
      if (TPdfFontTrueType* t = font->AsTrueType(); t && t->fWinAnsiFont == t && &t->Face() == &Face()) {
        fBitmapOwner = t;
        break;
      }
  }
  if (fBitmapOwner != this) {
    if (fBitmapOwner->GlyphLogicalTextIndex(Glyph) < 0 && !fBitmapOwner->fBitmapGlyphText.contains(Glyph))
      if (const std::u16string text = TextOfGlyph(Glyph); !text.empty()) {
        fBitmapOwner->AddGlyphLogicalText(Glyph, text);
        fBitmapOwner->AddBitmapGlyphText(Glyph, text);
      }
    return fBitmapOwner->BitmapFontOf(Glyph, Code, Width);
  }
  Width = GlyphWidth(Glyph);
  if (const auto known = fBitmapCodes.find(Glyph); known != fBitmapCodes.end()) {
    Code = static_cast<uint8_t>(known->second & 0xFF);
    return fBitmapFonts[known->second >> 8];
  }
  if (fBitmapFonts.empty() || fBitmapFonts.back()->Full())
    fBitmapFonts.push_back(static_cast<TPdfFontBitmap*>(fDoc->RegisterFont(std::make_unique<TPdfFontBitmap>(fDoc, this))));
  Code = fBitmapFonts.back()->AddGlyph(Glyph, Width);
  fBitmapCodes.emplace(Glyph, static_cast<uint32_t>((fBitmapFonts.size() - 1) << 8 | Code));
  return fBitmapFonts.back();
}

void TPdfFontTrueType::AddBitmapGlyphText(uint16_t Glyph, std::u16string_view Text) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (Text.size() > 8) c->fBitmapGlyphText.try_emplace(Glyph, Text);
}

std::u16string TPdfFontTrueType::TextOfGlyph(uint16_t Glyph) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (const auto known = c->fBitmapGlyphText.find(Glyph); known != c->fBitmapGlyphText.end()) return known->second;
  if (std::u16string text = GlyphLogicalText(Glyph); !text.empty()) return text;
  for (const TAstral& a : c->fUsedAstral)
    if (a.Glyph == Glyph) {
      const uint32_t v = a.CodePoint - 0x10000;
      return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    }
  for (size_t i = 0; i < c->fUsedWide.size(); ++i)
    if (c->fUsedWide[i].Glyph == Glyph) return std::u16string(1, c->fUsedWideChar[i]);
  for (const TMapEntry& e : c->CreateUnicodeFont()->fCharMap)
    if (e.Used.Glyph == Glyph) return std::u16string(1, static_cast<char16_t>(e.Code));
  return {};
}

std::string ByteCodesToUnicode(std::string_view Name, const std::vector<std::pair<uint8_t, std::u16string>>& Codes) {
  std::string text = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<<\n/Registry (" +
                     std::string(Name) + ")\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName/" + std::string(Name) +
                     " def\n/CMapType 2 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  // At most 100 entries a block.
  for (size_t from = 0; from < Codes.size(); from += 99) {
    const size_t to = std::min(Codes.size(), from + 99);
    text += std::to_string(to - from) + " beginbfchar\n";
    for (size_t i = from; i < to; ++i) {
      text += "<" + Hex4(Codes[i].first).substr(2) + "> <";
      for (const char16_t unit : Codes[i].second) text += Hex4(unit);
      text += ">\n";
    }
    text += "endbfchar\n";
  }
  text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  return text;
}

void TPdfFontTrueType::AddWinAnsiToUnicode() {
  std::vector<std::pair<uint8_t, std::u16string>> codes;
  for (int32_t code = 32; code < 256; ++code) {
    if (!fWinAnsiUsed.test(static_cast<size_t>(code))) continue;
    if (const char16_t ch = WinAnsiToUnicode(static_cast<uint8_t>(code)))
      codes.emplace_back(static_cast<uint8_t>(code), std::u16string(1, ch));
  }
  TPdfStream* toUnicode = fDoc->Xref()->Add(std::make_unique<TPdfStream>(fDoc));
  toUnicode->Writer().Add(ByteCodesToUnicode(ShortCut(), codes));
  FData->AddItem("ToUnicode", toUnicode);
}

}  // namespace tarnel
