// The output side of TPDFFont: the font dictionaries, widths and ToUnicode map of a
// face the library's own exporter embeds (ISO 32000-1, 9.7.4 and 9.10.3).
#include <algorithm>
#include <cstdlib>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"

namespace vyk {

namespace {

// Value x Numerator / Denominator rounded half away from zero.
int64_t MulDiv(int64_t Value, int64_t Numerator, int64_t Denominator) {
  // A zero denominator gives 0, so metrics scaled by an em of 0 units come out as 0 instead of
  // dividing by zero.
  if (Denominator == 0) return 0;
  const int64_t product = Value * Numerator;
  const int64_t q = product / Denominator, r = product % Denominator;
  // Integer division drops the fraction, so the quotient moves one step away from zero once the
  // remainder reaches half. With an em of 2048, -434 gives -434000 / 2048 = -211, remainder -1872;
  // twice 1872 exceeds 2048, so the result is -212.
  if (2 * std::llabs(r) >= std::llabs(Denominator)) return q + ((product < 0) != (Denominator < 0) ? -1 : 1);
  return q;
}

TPDFDictionary* NewDictionary(TPDFDocument& Document) {
  return Document.RegisterObject(std::make_unique<TPDFDictionary>(&Document));
}

}  // namespace

// Builds three linked dictionaries: the Type0 font, its descendant CIDFont and the font
// descriptor. Metrics are scaled from the face's own em to 1000 units, and tables the face lacks
// are skipped or get fixed defaults. Widths and the text map are not filled in here; WriteWidths
// and WriteToUnicode add them to the returned font.
std::unique_ptr<TPDFFont> TPDFFont::CreateForOutput(TPDFDocument& Document, const TOTFFont& Font, const String& Name,
                                                    int32_t CIDSystemInfo) {
  const String name = AnsiLowerCase(Name) == u"arial" ? String(u"Arial") : Name;
  const std::string baseFont = platform::StringToUtf8(name);
  auto font = std::make_unique<TPDFType0Font>(&Document, nullptr, fkType0);
  font->BaseFont = name;
  font->FontName = SanitizeFontName(name);

  TPDFDictionary* type0 = NewDictionary(Document);
  TPDFDictionary* descendant = NewDictionary(Document);
  TPDFDictionary* descriptor = NewDictionary(Document);
  type0->SetName("Type", "Font");
  type0->SetName("Subtype", "Type0");
  type0->SetName("BaseFont", baseFont);
  // With Identity-H each two-byte code in the page content is itself the CID, which is why the
  // widths and the ToUnicode records below are keyed by glyph number and not by character.
  type0->SetName("Encoding", "Identity-H");
  auto descendants = std::make_unique<TPDFArray>(&Document);
  descendants->AddRef(descendant);
  type0->SetObject("DescendantFonts", std::move(descendants));

  descendant->SetName("Type", "Font");
  descendant->SetName("Subtype", "CIDFontType2");
  descendant->SetName("BaseFont", baseFont);
  // Deliberately spelled with a lower-case "t", as the files this writer's readers
  // were made with hold it; readers take the identity mapping either way.
  descendant->SetName("CIDtoGIDMap", "Identity");
  // CIDSystemInfo is an object number; it is written as a reference of generation 0, and the
  // object it names is not created here.
  descendant->Add("CIDSystemInfo", std::make_unique<TPDFObjectRef>(&Document, static_cast<uint32_t>(CIDSystemInfo), 0));
  descendant->SetRef("FontDescriptor", descriptor);

  const int64_t upem = Font.UnitsPerEm();
  const auto units = [&](int64_t v) { return MulDiv(v, 1000, upem); };
  descriptor->SetName("Type", "FontDescriptor");
  descriptor->SetName("FontName", baseFont);
  descriptor->SetInt("Flags", 32);
  if (Font.head)
    descriptor->AddArray("FontBBox", {units(Font.head->xMin), units(Font.head->yMin), units(Font.head->xMax),
                                      units(Font.head->yMax)});
  else
    descriptor->AddArray("FontBBox", {int64_t{0}, int64_t{0}, int64_t{1000}, int64_t{1000}});
  // The angle is a 16.16 fixed-point number and the integer division drops its fraction: -819200,
  // which is -12.5 degrees, is written as -12.
  descriptor->SetInt("ItalicAngle", Font.post ? static_cast<int32_t>(Font.post->italicAngle) / 65536 : 0);
  if (Font.hhea) {
    descriptor->SetInt("Ascent", units(Font.hhea->ascender));
    descriptor->SetInt("Descent", units(Font.hhea->descender));
    descriptor->SetInt("Leading", units(Font.hhea->lineGap));
  }
  descriptor->SetInt("StemV", 100);
  if (Font.OS2) {
    descriptor->SetInt("CapHeight", units(Font.OS2->sCapHeight));
    descriptor->SetInt("AvgWidth", units(Font.OS2->xAvgCharWidth));
    descriptor->SetInt("MissingWidth", units(Font.OS2->xAvgCharWidth));
  } else {
    // The format requires CapHeight of a font with Latin text.
    descriptor->SetInt("CapHeight", Font.hhea ? units(Font.hhea->ascender) : 700);
  }
  if (Font.hhea) descriptor->SetInt("MaxWidth", units(Font.hhea->advanceWidthMax));

  font->FontDict = type0;
  font->FontDescriptor = descriptor;
  font->Descendant = descendant;
  return font;
}

// Writes W in its "first [w1 w2 ...]" form, one width per glyph from First to Last, both included.
// For 36 to 38 that is 36 followed by an array of three widths. The descendant is found again
// through FontDict, so a font without that structure, or a negative or reversed range, is left
// unchanged.
void TPDFFont::WriteWidths(int32_t First, int32_t Last, const TOTFFont& Font) {
  auto* descendants = FontDict ? PdfCast<TPDFArray>(FontDict->GetObject("DescendantFonts")) : nullptr;
  auto* descendant = descendants ? PdfCast<TPDFDictionary>(descendants->Items(0)) : nullptr;
  if (!descendant || First < 0 || Last < First) return;
  const int64_t upem = Font.UnitsPerEm();
  auto w = std::make_unique<TPDFArray>(Document);
  w->AddNumber(First);
  auto widths = std::make_unique<TPDFArray>(Document);
  for (int32_t g = First; g <= Last; ++g)
    widths->AddNumber(static_cast<double>(MulDiv(Font.GetAdvance(static_cast<uint32_t>(g)), 1000, upem)));
  w->Add(std::move(widths));
  descendant->SetObject("W", std::move(w));
}

// Builds the glyph-to-text map in two passes: first from the cmap segments, then from the texts in
// Drawn for glyphs the first pass left out. First and Last are compared with character codes here,
// whereas WriteWidths takes glyph numbers.
void TPDFFont::WriteToUnicode(int32_t First, int32_t Last, const TOTFFont& Font,
                              const std::map<uint16_t, String>* Drawn) {
  auto map = std::make_unique<THtCMap>();
  // Glyph 0 stands for a missing character and has no text of its own. Drawn, when given, decides
  // alone which glyphs count; otherwise the usage marks of the face do.
  const auto used = [&](uint32_t g) {
    if (g == 0 || g > 0xFFFF) return false;
    if (Drawn) return Drawn->contains(static_cast<uint16_t>(g));
    return Font.glyf ? Font.glyf->IsUsed(g) : Font.IsGlyphUsed(g);
  };
  std::vector<bool> mapped;
  const auto mark = [&](uint32_t g) {
    if (g >= mapped.size()) mapped.resize(g + 1);
    mapped[g] = true;
  };
  const TCMAPFormat4Table* f4 = Font.cmap ? Font.cmap->Format4Table : nullptr;
  // Format 4 keeps its segments in ascending order of end code, so the scan can skip to the first
  // one reaching First and stop at the first one starting after Last. Segments are not clipped:
  // one that overlaps the range is handled in full.
  if (f4 && First <= Last) {
    const size_t n = f4->SegCount();
    size_t from = 0;
    while (from < n && f4->endCode[from] < static_cast<uint32_t>(std::max(First, 0))) ++from;
    for (size_t i = from; i < n && f4->startCode[i] <= static_cast<uint32_t>(Last); ++i) {
      const uint32_t start = f4->startCode[i], end = f4->endCode[i];
      if (end < start) continue;
      if (f4->idRangeOffset[i] == 0) {
        // The delta is added modulo 65536. A segment starting at 65 with delta -29 gives 65 +
        // 65507 = 65572, which wraps to glyph 36; if it ends at 90, glyphs 36 to 61 become one
        // record starting at character 65.
        const uint32_t g0 = (start + static_cast<uint32_t>(static_cast<uint16_t>(f4->idDelta[i]))) & 0xFFFF;
        // A segment whose glyphs wrap past 0xFFFF is no single range: its codes go one by one.
        const bool whole = g0 + (end - start) <= 0xFFFF;
        bool any = false;
        for (uint32_t c = start; c <= end && !any; ++c) any = used((c + f4->idDelta[i]) & 0xFFFF);
        if (!any) continue;
        // One used glyph is enough to map the whole segment, unused neighbours included, which
        // keeps the map to one record. A segment starting at glyph 0 takes the loop below, where
        // used() leaves that glyph out.
        if (whole && g0 != 0) {
          map->AddRec(g0, g0 + (end - start), static_cast<int32_t>(start));
          for (uint32_t g = g0; g <= g0 + (end - start); ++g) mark(g);
          continue;
        }
        for (uint32_t c = start; c <= end; ++c) {
          const uint32_t g = (c + f4->idDelta[i]) & 0xFFFF;
          if (used(g)) {
            map->AddRec(g, g, static_cast<int32_t>(c));
            mark(g);
          }
        }
      } else {
        for (uint32_t c = start; c <= end; ++c) {
          const uint32_t g = f4->RangeGlyph(i, c);
          if (used(g)) {
            map->AddRec(g, g, static_cast<int32_t>(c));
            mark(g);
          }
        }
      }
    }
  }
  // Deliberately beyond the cmap: ligatures and contextual forms have no entry there,
  // and a text copied from the page would lose them.
  if (Drawn)
    for (const auto& [g, text] : *Drawn) {
      // Glyphs the cmap pass has mapped keep that mapping. A single UTF-16 unit fits the numeric
      // field; longer text, such as the letters of a ligature or a surrogate pair, is passed as a
      // string.
      if (g == 0 || text.empty() || (g < mapped.size() && mapped[g])) continue;
      if (text.size() == 1)
        map->AddRec(g, g, static_cast<int32_t>(text[0]));
      else
        map->AddRec(g, g, 0, text);
    }
  // Records were added in character order, and those from Drawn after them, so they are sorted
  // before the font gets the map.
  map->Sort();
  SetToUnicodeMap(map.release(), false);
}

}  // namespace vyk
