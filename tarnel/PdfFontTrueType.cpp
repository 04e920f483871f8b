/*
 * Gives a PDF document its TrueType fonts, each as a one-byte WinAnsi font and, once a character
 * or glyph needs it, a linked Type0 font with two-byte Identity-H codes. The WinAnsi object holds
 * what the pair shares: used characters, astral and shaped glyphs, alias CIDs, the descriptor and
 * the embedded program; methods called on either object reach it through fWinAnsiFont. While pages
 * are drawn, the lookups record what is used and return widths in thousandths of an em. At save,
 * PrepareForSaving turns these records into widths, a subset program, a CID-to-glyph map and
 * ToUnicode text. The WinAnsi object has to be prepared first, because the Type0 one copies its
 * final name and reads its subset.
 */
#include "tarnel/PdfFontTrueType.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "platform/rtl/CodePage.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "platform/text/TextDevice.h"
#include "tarnel/FontPackage.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"
#include "tarnel/SfntBytes.h"
#include "tarnel/ShapedWords.h"

namespace tarnel {

namespace {

// Windows-1252 both ways; the unassigned bytes have no character.
struct TWinAnsi {
  std::array<char16_t, 256> ToUnicode{};
  // The highest character of the code page: most text past it (CJK) is asked about.
  char16_t Highest = 0;
  TWinAnsi() {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
    const std::u16string text = platform::AnsiToString(bytes);
    for (size_t i = 0; i < 256 && i < text.size(); ++i) ToUnicode[i] = text[i];
    // Whatever the conversion gives for these five bytes is cleared, which keeps them out of
    // Highest and ByUnicode: no character can then be encoded as one of them.
    for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) ToUnicode[b] = 0;
    Highest = *std::max_element(ToUnicode.begin(), ToUnicode.end());
    // Each character with its first byte, by character: asked for every character
    // outside the bytes that stand for themselves, a search rather than a walk.
    for (size_t i = 0; i < 256; ++i)
      if (ToUnicode[i] != 0) ByUnicode[Codes++] = {ToUnicode[i], static_cast<uint8_t>(i)};
    // Stable, so that if two bytes gave the same character the lower byte would stay first, and
    // Code's lower_bound would return that one.
    std::stable_sort(ByUnicode.begin(), ByUnicode.begin() + Codes,
                     [](const TEntry& A, const TEntry& B) { return A.Unicode < B.Unicode; });
  }
  // Finds the byte of a character by binary search and leaves Out untouched on failure. Zero is
  // refused at once because it marks a byte without a character.
  bool Code(char16_t c, uint8_t& Out) const {
    if (c == 0 || c > Highest) return false;
    const auto end = ByUnicode.begin() + Codes;
    const auto at = std::lower_bound(ByUnicode.begin(), end, c,
                                     [](const TEntry& E, char16_t U) { return E.Unicode < U; });
    if (at == end || at->Unicode != c) return false;
    Out = at->Code;
    return true;
  }

 private:
  struct TEntry {
    char16_t Unicode;
    uint8_t Code;
  };
  // Only the first Codes entries are filled, in ascending order of character; a search must stop
  // there and not run into the zeroed rest.
  std::array<TEntry, 256> ByUnicode{};
  size_t Codes = 0;
};

const TWinAnsi& WinAnsi() {
  static const TWinAnsi table;
  return table;
}

// Writes the low 16 bits as four digits, from the last digit back: 0x41 gives "0041". Higher bits
// are dropped, so callers split larger code points into surrogates first.
std::string Hex4(uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 15];
  return out;
}

}  // namespace

// Returns 0 for a byte the code page leaves unassigned.
char16_t WinAnsiToUnicode(uint8_t Code) { return WinAnsi().ToUnicode[Code]; }

// Encodes one character without touching the table when its byte equals its code, which holds for
// 1 to 0x7F and 0xA0 to 0xFF. Others are looked up: U+20AC, the euro sign, gives 0x80. Code is set
// only when the result is true.
bool WinAnsiCode(char16_t Ch, uint8_t& Code) {
  if ((Ch >= 1 && Ch < 0x80) || (Ch >= 0xA0 && Ch <= 0xFF)) {
    Code = static_cast<uint8_t>(Ch);
    return true;
  }
  // U+0152 is the lowest code page character outside the two ranges above, so what lies between,
  // such as U+0100, needs no search.
  if (Ch < 0x152) return false;
  return WinAnsi().Code(Ch, Code);
}

namespace {

std::string HexText(std::u16string_view Text) {
  std::string out;
  for (char16_t unit : Text) out += Hex4(unit);
  return out;
}

// Converts font units to thousandths of an em, rounded to nearest: 1491 units of 2048 give 728. An
// em of zero or less would make the division meaningless, so the value is then returned as it is.
int32_t Scaled(int32_t Units, int32_t UnitsPerEm) {
  return UnitsPerEm > 0 ? static_cast<int32_t>(std::lround(Units * 1000.0 / UnitsPerEm)) : Units;
}

}  // namespace

// Builds the WinAnsi font for an entry of the document's TrueType list, with a face chosen by the
// text platform. Returns null for a bad index or when no face is found. The document owns the
// result through RegisterFont; callers get a plain pointer and must not delete it.
TPdfFontTrueType* TPdfFontTrueType::Create(TPdfDocument* ADoc, int32_t AFontIndex, TPdfFontStyles AStyle,
                                           const TPdfLogFont& ALogFont) {
  if (!ADoc || AFontIndex < 0 || static_cast<size_t>(AFontIndex) >= ADoc->TrueTypeFonts().size()) return nullptr;
  platform::text::TLogFont lf;
  lf.FaceName = ALogFont.FaceName.empty() ? platform::Utf8ToString(ADoc->TrueTypeFonts()[static_cast<size_t>(AFontIndex)])
                                          : ALogFont.FaceName;
  lf.Height = -1000;
  // The bold style raises the weight to at least 700 but never lowers a heavier one: 400 becomes
  // 700, 900 stays 900.
  lf.Weight = (AStyle & pfsBold) ? std::max(ALogFont.Weight, 700) : ALogFont.Weight;
  lf.Italic = ALogFont.Italic || (AStyle & pfsItalic);
  auto device = platform::text::TDeviceFont::Create(lf);
  if (!device || !device->Face()) return nullptr;
  std::unique_ptr<TPdfFontTrueType> font(new TPdfFontTrueType(ADoc, AFontIndex, AStyle, ALogFont, device, nullptr));
  return static_cast<TPdfFontTrueType*>(ADoc->RegisterFont(std::move(font)));
}

// Does the same for a face the caller already holds, so no matching takes place and the weight is
// passed on as given. The device font shares ownership of the face.
TPdfFontTrueType* TPdfFontTrueType::CreateFromFace(TPdfDocument* ADoc, int32_t AFontIndex, TPdfFontStyles AStyle,
                                                   const TPdfLogFont& ALogFont,
                                                   std::shared_ptr<const platform::text::TFontFace> AFace) {
  if (!ADoc || !AFace || AFontIndex < 0 || static_cast<size_t>(AFontIndex) >= ADoc->TrueTypeFonts().size())
    return nullptr;
  platform::text::TLogFont lf;
  lf.FaceName = platform::Utf8ToString(ADoc->TrueTypeFonts()[static_cast<size_t>(AFontIndex)]);
  lf.Weight = ALogFont.Weight;
  lf.Italic = ALogFont.Italic;
  auto device = std::make_shared<platform::text::TDeviceFont>(lf, std::move(AFace), lf.FaceName);
  std::unique_ptr<TPdfFontTrueType> font(new TPdfFontTrueType(ADoc, AFontIndex, AStyle, ALogFont, device, nullptr));
  return static_cast<TPdfFontTrueType*>(ADoc->RegisterFont(std::move(font)));
}

// Builds either half of the pair. With AWinAnsiFont null it makes the WinAnsi font and the
// descriptor; otherwise it makes the Type0 font, which takes its name and metrics from the given
// font and leaves descendant, widths and ToUnicode to PrepareUnicodeFace.
TPdfFontTrueType::TPdfFontTrueType(TPdfDocument* ADoc, int32_t AFontIndex, TPdfFontStyles AStyle,
                                   const TPdfLogFont& ALogFont, std::shared_ptr<platform::text::TDeviceFont> AFont,
                                   TPdfFontTrueType* AWinAnsiFont)
    : TPdfFontWinAnsi(ADoc->Xref(), AWinAnsiFont ? AWinAnsiFont->Name() : std::string()),
      fStyle(AStyle),
      fDoc(ADoc),
      fLogFont(ALogFont),
      fHGDI(std::move(AFont)) {
  // Kept one higher than the list index; uses of it as an index, in CreateUnicodeFont and
  // Embedded, subtract 1 again.
  fTrueTypeFontsIndex = AFontIndex + 1;
  // Widths and the used characters are known only when the pages are done.
  FData->SetSaveAtTheEnd(true);
  const platform::text::TFontFace& face = Face();
  const platform::text::TFaceMetrics& m = face.Metrics();
  if (AWinAnsiFont) {
    // This link has to be set before ReadCharacterMap, which stores the symbol flag through it.
    // The same goes for fFixedWidth, which decides there whether characters mapped to glyph 0 get
    // a width.
    fWinAnsiFont = AWinAnsiFont;
    fUnicodeFont = this;
    fUnicode = true;
    FData->AddItem("Type", std::string_view("Font"));
    FData->AddItem("BaseFont", std::string_view(fName));
    FData->AddItem("Subtype", std::string_view("Type0"));
    FData->AddItem("Encoding", std::string_view("Identity-H"));
    fFixedWidth = AWinAnsiFont->fFixedWidth;
    fDefaultWidth = AWinAnsiFont->fDefaultWidth;
    fAscent = AWinAnsiFont->fAscent;
    fDescent = AWinAnsiFont->fDescent;
    ReadCharacterMap();
    return;
  }
  fWinAnsiFont = this;
  fName = ADoc->TrueTypeFontPdfName(AFontIndex, AStyle & pfsBold, AStyle & pfsItalic, face.TableData("name"));
  FData->AddItem("Type", std::string_view("Font"));
  FData->AddItem("BaseFont", std::string_view(fName));
  FData->AddItem("Subtype", std::string_view("TrueType"));
  FData->AddItem("Encoding", std::string_view("WinAnsiEncoding"));

  const int32_t upem = m.UnitsPerEm;
  fAscent = Scaled(m.Ascent, upem);
  // The face gives the descent as a distance below the baseline, while a PDF descriptor wants a
  // negative height, hence the sign.
  fDescent = -Scaled(m.Descent, upem);
  const auto post = face.TableData("post");
  // The italic angle is a signed 16.16 fixed-point number at offset 4 of the post table:
  // 0xFFF40000 read as signed and divided by 65536 is -12 degrees.
  if (post.size() >= 8) fItalicAngle = static_cast<int32_t>(std::lround(static_cast<int32_t>(Get32(post, 4)) / 65536.0));
  // The box is four signed 16-bit values from offset 36, in the order xMin, yMin, xMax, yMax,
  // which is also the order of FontBBox. The table must reach byte 44 to hold them; otherwise
  // fBBox keeps its initial values.
  const auto head = face.TableData("head");
  if (head.size() >= 44)
    for (int i = 0; i < 4; ++i) fBBox[i] = Scaled(static_cast<int16_t>(Get16(head, 36 + 2 * size_t(i))), upem);
  ReadWinAnsiWidths();

  TPdfXref* xref = ADoc->Xref();
  fFontDescriptor = xref->Add(std::make_unique<TPdfDictionary>(xref));
  fFontDescriptor->SetSaveAtTheEnd(true);
  fFontDescriptor->AddItem("Type", std::string_view("FontDescriptor"));
  fFontDescriptor->AddItem("FontName", std::string_view(fName));
  fFontDescriptor->AddItem("Ascent", fAscent);
  fFontDescriptor->AddItem("CapHeight", 666);
  fFontDescriptor->AddItem("Descent", fDescent);
  fFontDescriptor->AddItem("ItalicAngle", fItalicAngle);
  fFontDescriptor->AddItem("StemV", 87);
  // In the descriptor flags 4 means symbolic and 32 nonsymbolic; a PDF font has to carry one of
  // the two, not both.
  fFontDescriptor->AddItem("Flags", ALogFont.CharSet == kSymbolCharSet ? 4 : 32);
  fFontDescriptor->Add("FontBBox", std::make_unique<TPdfArray>(xref, std::initializer_list<int32_t>{
                                                                         fBBox[0], fBBox[1], fBBox[2], fBBox[3]}));
  FData->AddItem("FontDescriptor", fFontDescriptor);
}

TPdfFontTrueType::~TPdfFontTrueType() = default;

// Creates the cache at the first request and keeps it in the WinAnsi font, so both halves of the
// pair share one.
TShapedWords& TPdfFontTrueType::ShapedWords() {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (!c->fShapedWords) c->fShapedWords = std::make_unique<TShapedWords>();
  return *c->fShapedWords;
}

const platform::text::TFontFace& TPdfFontTrueType::Face() const { return *fHGDI->Face(); }


uint16_t TPdfFontTrueType::GlyphWidth(uint16_t Glyph) const {
  return static_cast<uint16_t>(std::lround(Face().GlyphAdvance(Glyph, 1000)));
}

// Fills the width table, whose entry 0 belongs to code 32, and notes which codes the face can
// draw. It runs in the constructor because GetWideCharWidth and the default width rely on the
// table from the start.
void TPdfFontTrueType::ReadWinAnsiWidths() {
  const platform::text::TFontFace& face = Face();
  fFixedWidth = face.Metrics().FixedPitch;
  fWinAnsiWidth = std::make_unique<TWidthTable>();
  for (int code = 32; code < 256; ++code) {
    char16_t c = WinAnsi().ToUnicode[static_cast<size_t>(code)];
    // A fixed-pitch face measures the no-break space and the soft hyphen as the
    // characters they show.
    if (fFixedWidth && code == 160) c = u' ';
    if (fFixedWidth && code == 173) c = u'-';
    // A byte without a character arrives here as 0 and gets the width of whatever glyph the face
    // returns for it. It also passes the c < 0x20 test below and so counts as drawn.
    const uint32_t glyph = face.GlyphIndex(c);
    (*fWinAnsiWidth)[static_cast<size_t>(code - 32)] = GlyphWidth(static_cast<uint16_t>(glyph));
    // The space is always there (a face without one still advances by its width), and
    // so are the controls, which no face has a glyph for.
    fWinAnsiDrawn[size_t(code)] = glyph != 0 || c == u' ' || code == 127 || c < 0x20;
  }
  for (int code = 0; code < 32; ++code) fWinAnsiDrawn[size_t(code)] = true;
  // Entry 0 is the space. Its width also stands in for control codes and glyph 0, and becomes DW
  // in the Type0 font.
  fDefaultWidth = (*fWinAnsiWidth)[0];
  // A fixed-pitch symbol font gets the width of the space for every code, whatever the lookups
  // above found.
  if (fFixedWidth && fLogFont.CharSet == kSymbolCharSet) fWinAnsiWidth->fill(fDefaultWidth);
}

// The Unicode map (3,1), or the symbol map (3,0), format 4, with the advance of each
// character's glyph in thousandths of an em.
std::vector<TFormat4Entry> Format4Characters(std::span<const uint8_t> Cmap, size_t Sub) {
  std::vector<TFormat4Entry> out;
  // The format 4 header takes 14 bytes, up to where the end codes begin. A shorter or different
  // subtable yields an empty list, not an error.
  if (Sub + 14 > Cmap.size() || Get16(Cmap, Sub) != 4) return out;
  const size_t segX2 = Get16(Cmap, Sub + 6);
  // Four parallel arrays of segX2 bytes each follow the header, with two padding bytes after the
  // end codes. The check on the last array covers the three before it.
  const size_t ends = Sub + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
  if (ranges + segX2 > Cmap.size()) return out;
  // Segments of a damaged or hostile font can overlap: a character takes its first
  // segment's glyph, so the list never passes 65,536 entries. Each segment walks only
  // the characters still unmapped in it (next[] jumps over mapped runs), so the walk
  // stays linear however the segments overlap.
  std::vector<uint16_t> glyphOf(0x10000);
  std::vector<uint32_t> next(0x10001);
  for (uint32_t c = 0; c <= 0x10000; ++c) next[c] = c;
  // Returns the first character from c on that has no glyph yet, then points the entries it passed
  // straight at it, so later calls skip the run in one step. Index 0x10000 is never mapped and
  // stops the search at the end.
  auto unmapped = [&next](uint32_t c) {
    uint32_t root = c;
    while (next[root] != root) root = next[root];
    while (next[c] != root) c = std::exchange(next[c], root);
    return root;
  };
  size_t count = 0;
  for (size_t s = 0; s < segX2; s += 2) {
    const uint16_t start = Get16(Cmap, starts + s), end = Get16(Cmap, ends + s);
    const uint16_t delta = Get16(Cmap, deltas + s), range = Get16(Cmap, ranges + s);
    for (uint32_t c = unmapped(start); c <= end; c = unmapped(c + 1)) {
      uint16_t glyph;
      // The sum wraps at 16 bits on purpose: character 0x41 with delta 0xFFE2 gives 0x10023, kept
      // as glyph 0x23.
      if (range == 0) {
        glyph = static_cast<uint16_t>(c + delta);
      } else {
        // The range offset counts from its own position in the array, not from the start of the
        // subtable. The third character of a segment with range 8 is therefore read 8 + 4 bytes
        // past that position.
        glyph = Get16(Cmap, ranges + s + range + 2 * size_t(c - start));
        // Glyph 0 means the character has no glyph and must stay 0; adding the delta would turn it
        // into a real glyph.
        if (glyph) glyph = static_cast<uint16_t>(glyph + delta);
      }
      // Marks c as mapped by pointing it past itself. It is done for glyph 0 too, so a later
      // segment cannot give the character another glyph.
      next[c] = c + 1;
      glyphOf[c] = glyph;
      ++count;
    }
  }
  out.reserve(count);
  // Walking by character returns the entries in ascending order even if the segments were not, and
  // the binary searches in fCharMap depend on that.
  for (uint32_t c = 0; c < 0x10000; ++c)
    if (next[c] != c) out.push_back({static_cast<char16_t>(c), glyphOf[c]});
  return out;
}

// Loads the face's character map and glyph widths into fCharMap of the Type0 font. If a needed
// table is missing or too short, the map stays empty and characters looked up in it count as
// having no glyph.
void TPdfFontTrueType::ReadCharacterMap() {
  const platform::text::TFontFace& face = Face();
  const auto cmap = face.TableData("cmap");
  size_t sub = 0;
  bool found = false, symbol = false;
  const uint16_t records = Get16(cmap, 2);
  for (size_t i = 0; i < records; ++i) {
    const size_t rec = 4 + 8 * i;
    if (Get16(cmap, rec) != 3) continue;
    const uint16_t encoding = Get16(cmap, rec + 2);
    // A symbol map is accepted for the time being while the search goes on; a Unicode map ends the
    // search and wins, whichever of the two is listed first.
    if (encoding == 0) {
      symbol = true;
      sub = Get32(cmap, rec + 4);
      found = true;
    } else if (encoding == 1) {
      symbol = false;
      sub = Get32(cmap, rec + 4);
      found = true;
      break;
    }
  }
  // Stored in the WinAnsi font, where FindOrAddUsedWideChar runs and reads it.
  fWinAnsiFont->fIsSymbolFont = symbol;
  if (!found || sub + 14 > cmap.size() || Get16(cmap, sub) != 4) return;
  const auto head = face.TableData("head"), hmtx = face.TableData("hmtx"), hhea = face.TableData("hhea");
  if (head.size() < 54 || hhea.size() < 36 || hmtx.empty()) return;

  const std::vector<TFormat4Entry> entries = Format4Characters(cmap, sub);
  fCharMap.reserve(entries.size());
  // Widths start at 0 and are filled in below; they stay 0 when the em is refused.
  for (const TFormat4Entry& e : entries) fCharMap.push_back({e.Code, {0, e.Glyph}});

  // Widths: a shift for an em that is a power of two, else a division.
  const uint16_t upem = Get16(head, 18);
  // Finds the highest set bit from 14 down to 4, which covers ems from 16 to 16384. An em without
  // such a bit ends the work before any division, so an em of 0 cannot be divided by.
  int bit = -1;
  for (int b = 14; b >= 4; --b)
    if (upem & (1u << b)) {
      bit = b;
      break;
    }
  if (bit < 0) return;
  const bool power = upem == (1u << bit);
  // The fraction is dropped, not rounded: 1366 units of a 2048 em give 1366000 >> 11 = 666,
  // although the exact value is just under 667.
  auto scale = [&](uint32_t w) {
    return static_cast<uint16_t>(power ? (w * 1000) >> bit : w * 1000 / upem);
  };
  // The count of full metrics in hhea is capped by what hmtx can hold at four bytes each. Glyphs
  // from that count on share the last advance, wLast, as monospaced faces often have it.
  const uint32_t hMetrics = std::min<uint32_t>(Get16(hhea, 34), static_cast<uint32_t>(hmtx.size() / 4));
  const uint16_t wLast = scale(Get16(hmtx, hMetrics ? 4 * size_t(hMetrics - 1) : 0));
  for (TMapEntry& e : fCharMap)
    if (e.Used.Glyph != 0 || fFixedWidth) e.Used.Width = e.Used.Glyph < hMetrics ? scale(Get16(hmtx, 4 * size_t{e.Used.Glyph})) : wLast;
}

// Returns the Type0 half and makes it at the first call. It may be called on either half; the new
// font shares the device font and belongs to the document.
TPdfFontTrueType* TPdfFontTrueType::CreateUnicodeFont() {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c->fUnicodeFont) return c->fUnicodeFont;
  std::unique_ptr<TPdfFontTrueType> font(
      new TPdfFontTrueType(fDoc, fTrueTypeFontsIndex - 1, fStyle, fLogFont, fHGDI, c));
  // The pointer is kept before the move, since font is empty afterwards.
  c->fUnicodeFont = font.get();
  fDoc->RegisterFont(std::move(font));
  return c->fUnicodeFont;
}

// Records a character as used and returns its index in fUsedWideChar and fUsedWide, two lists
// sorted by character and kept in step. An insertion shifts what follows: after U+4E8C at index 0,
// adding U+4E00 moves it to 1. An index or reference is therefore good only until the next new
// character.
int32_t TPdfFontTrueType::FindOrAddUsedWideChar(char16_t aWideChar) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c != this) return c->FindOrAddUsedWideChar(aWideChar);
  auto it = std::lower_bound(fUsedWideChar.begin(), fUsedWideChar.end(), aWideChar);
  const auto index = static_cast<size_t>(it - fUsedWideChar.begin());
  if (it != fUsedWideChar.end() && *it == aWideChar) return static_cast<int32_t>(index);
  fUsedWideChar.insert(it, aWideChar);
  TPdfFontTrueType* unicode = CreateUnicodeFont();
  auto find = [&](uint16_t code) -> const TMapEntry* {
    auto e = std::lower_bound(unicode->fCharMap.begin(), unicode->fCharMap.end(), code,
                              [](const TMapEntry& m, uint16_t k) { return m.Code < k; });
    return e != unicode->fCharMap.end() && e->Code == code ? &*e : nullptr;
  };
  // Symbol faces often place their glyphs at U+F000 plus the byte, so a character the map lacks is
  // tried there too: 'A', byte 0x41, is looked up as 0xF041.
  const TMapEntry* entry = find(aWideChar);
  uint8_t code;
  if (!entry && fIsSymbolFont && WinAnsi().Code(aWideChar, code)) entry = find(static_cast<uint16_t>(0xF000 + code));
  // A character without a glyph gets an empty entry all the same; leaving it out would break the
  // match between the two lists.
  fUsedWide.insert(fUsedWide.begin() + static_cast<ptrdiff_t>(index), entry ? entry->Used : TUsedWide{});
  if (entry && entry->Used.Glyph != 0) {
    // emplace keeps an existing entry, so a glyph reached by two characters keeps the width noted
    // first. AddCidAlias reads fUsedWide at this index and must come after the insertion.
    fUsedWideGlyphs.emplace(entry->Used.Glyph, entry->Used.Width);
    AddCidAlias(index);
  }
  return static_cast<int32_t>(index);
}

// Reads the glyph count from maxp once. 0 means not read yet and -1 that the table is too short,
// which callers see as no usable count.
int32_t TPdfFontTrueType::NumGlyphs() {
  if (fNumGlyphs == 0) {
    const auto maxp = Face().TableData("maxp");
    fNumGlyphs = maxp.size() >= 6 ? Get16(maxp, 4) : -1;
  }
  return fNumGlyphs;
}

// The first character of a glyph claims it; a later one, when the font is embedded,
// gets a CID of its own past the glyphs, so that ToUnicode can tell them apart.
void TPdfFontTrueType::AddCidAlias(size_t Index) {
  const uint16_t glyph = fUsedWide[Index].Glyph;
  auto owner = std::lower_bound(fSharedGlyphOwners.begin(), fSharedGlyphOwners.end(), glyph);
  if (owner == fSharedGlyphOwners.end() || *owner != glyph) {
    fSharedGlyphOwners.insert(owner, glyph);
    return;
  }
  // Without embedding there is no CID-to-glyph map to bring an alias back to its glyph, so the
  // character keeps the glyph number as its code.
  if (fDoc->PDFA() == pdfaNone && !fDoc->EmbeddedTTF()) return;
  // Alias CIDs follow the glyph numbers in order of creation: with 1000 glyphs the first is 1000
  // and the next 1001. PrepareUnicodeFace relies on this when it appends them to the map. At the
  // limit no more are made, and later characters share their glyph's CID.
  if (NumGlyphs() <= 0 || fNumGlyphs + static_cast<int32_t>(fCidAlias.size()) >= 0xFFFE) return;
  fCidAlias.push_back(
      {fUsedWideChar[Index], glyph, static_cast<uint16_t>(fNumGlyphs + static_cast<int32_t>(fCidAlias.size()))});
}

// Gives the code to write for a character: its alias if it has one, else the glyph number itself.
uint16_t TPdfFontTrueType::GetCidOf(char16_t aWideChar, uint16_t Glyph) const {
  for (const TCidAlias& alias : fWinAnsiFont->fCidAlias)
    if (alias.Code == aWideChar) return alias.Cid;
  return Glyph;
}

// Returns a width from the WinAnsi table where the character has a byte there. For other
// characters the query itself records them as used, so merely measuring text can add glyphs to the
// subset.
uint16_t TPdfFontTrueType::GetWideCharWidth(char16_t aWideChar) {
  TPdfFontTrueType* c = fWinAnsiFont;
  uint8_t code;
  if (WinAnsi().Code(aWideChar, code)) return code < 32 ? c->fDefaultWidth : (*c->fWinAnsiWidth)[code - 32u];
  return c->fUsedWide[static_cast<size_t>(c->FindOrAddUsedWideChar(aWideChar))].Width;
}

// For a code page character the width passed in decides. For others both width and glyph must be
// 0: in a fixed-pitch face a character mapped to glyph 0 has a width and so is not reported
// missing.
bool TPdfFontTrueType::IsCharMissing(char16_t aWideChar, uint16_t aWidth) {
  uint8_t code;
  if (WinAnsi().Code(aWideChar, code)) return aWidth == 0;
  const TUsedWide& used = UsedWide(FindOrAddUsedWideChar(aWideChar));
  return used.Width == 0 && used.Glyph == 0;
}

// The Arabic presentation forms the face maps to kept glyphs go into the subset's cmap:
// ToUnicode gives every positional glyph its letter, and a reader that must tell the
// glyphs apart by character (a web font made from the program) finds their forms there.
void TPdfFontTrueType::AddPresentationForms(std::vector<uint16_t>& CmapChars) {
  std::vector<uint16_t> glyphs;
  bool arabic = false;
  for (size_t i = 0; i < fUsedWide.size(); ++i) {
    glyphs.push_back(fUsedWide[i].Glyph);
    arabic = arabic || (fUsedWideChar[i] >= 0x0600 && fUsedWideChar[i] <= 0x06FF) ||
             (fUsedWideChar[i] >= 0xFB50 && fUsedWideChar[i] <= 0xFEFC);
  }
  for (const TShaped& s : fUsedShaped) glyphs.push_back(s.Glyph);
  if (!arabic && fUsedShaped.empty()) return;
  // Sorted for the binary search below. The loop tries each form against glyphs already in use, so
  // it adds characters to the cmap but no new glyphs.
  std::sort(glyphs.begin(), glyphs.end());
  for (char16_t form = 0xFB50; form <= 0xFEFC; ++form) {
    const uint16_t glyph = GetGlyphOfChar(form);
    if (glyph != 0 && std::binary_search(glyphs.begin(), glyphs.end(), glyph)) CmapChars.push_back(form);
  }
}

// Looks a character up without recording it as used, though the first call may create the Type0
// font whose map it reads. Returns 0 if the map lacks it.
uint16_t TPdfFontTrueType::GetGlyphOfChar(char16_t aWideChar) {
  TPdfFontTrueType* unicode = fWinAnsiFont->CreateUnicodeFont();
  auto e = std::lower_bound(unicode->fCharMap.begin(), unicode->fCharMap.end(), static_cast<uint16_t>(aWideChar),
                            [](const TMapEntry& m, uint16_t k) { return m.Code < k; });
  return e != unicode->fCharMap.end() && e->Code == aWideChar ? e->Used.Glyph : 0;
}

// The (3,10) format 12 map (OpenType cmap): groups of start, end and start glyph.
uint16_t TPdfFontTrueType::GetAstralGlyph(uint32_t aCodePoint) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (!c->fCmap12Read) {
    // Set before the search, so a face without such a map is searched once and not again for each
    // code point.
    c->fCmap12Read = true;
    const auto cmap = Face().TableData("cmap");
    const uint16_t records = Get16(cmap, 2);
    for (size_t i = 0; i < records; ++i) {
      const size_t rec = 4 + 8 * i;
      const uint32_t offset = Get32(cmap, rec + 4);
      if (Get16(cmap, rec) == 3 && Get16(cmap, rec + 2) == 10 && offset + 16 <= cmap.size() &&
          Get16(cmap, offset) == 12 && Get32(cmap, offset + 4) <= cmap.size() - offset) {
        c->fCmap12.assign(cmap.begin(), cmap.end());
        c->fCmap12Ofs = offset;
        break;
      }
    }
  }
  // Offset 0 serves as "none found": a real subtable cannot start there, because the cmap header
  // does.
  if (!c->fCmap12Ofs) return 0;
  const std::span<const uint8_t> t(c->fCmap12);
  const uint32_t groups = Get32(t, c->fCmap12Ofs + 12);
  // Each group takes 12 bytes after the 16-byte header. Comparing by division avoids the overflow
  // a large count could cause in a product, and keeps the search below inside the copy.
  if (groups > (t.size() - c->fCmap12Ofs - 16) / 12) return 0;
  size_t lo = 0, hi = groups;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2, g = c->fCmap12Ofs + 16 + 12 * mid;
    if (aCodePoint < Get32(t, g)) hi = mid;
    else if (aCodePoint > Get32(t, g + 4)) lo = mid + 1;
    else {
      // Glyphs run on through a group: with start 0x1F600 and start glyph 2000, U+1F603 gives
      // 2003. Glyph numbers are 16 bits wide here, so a larger result counts as no glyph.
      const uint32_t glyph = Get32(t, g + 8) + (aCodePoint - Get32(t, g));
      return glyph > 0xFFFF ? 0 : static_cast<uint16_t>(glyph);
    }
  }
  return 0;
}

// Records a code point past U+FFFF and returns its index, or -1, with nothing recorded, if the
// face has no glyph for it. New entries go at the end, so these indexes stay valid, unlike those
// of FindOrAddUsedWideChar.
int32_t TPdfFontTrueType::FindOrAddUsedAstral(uint32_t aCodePoint) {
  TPdfFontTrueType* c = fWinAnsiFont;
  for (size_t i = 0; i < c->fUsedAstral.size(); ++i)
    if (c->fUsedAstral[i].CodePoint == aCodePoint) return static_cast<int32_t>(i);
  const uint16_t glyph = GetAstralGlyph(aCodePoint);
  if (!glyph) return -1;
  c->fUsedAstral.push_back({aCodePoint, glyph, GlyphWidth(glyph)});
  return static_cast<int32_t>(c->fUsedAstral.size() - 1);
}

// Records a glyph that no character lookup supplied. The hash of indexes spares a walk of the
// list, and appending keeps indexes already given out valid.
int32_t TPdfFontTrueType::FindOrAddUsedShaped(uint16_t Glyph) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (const auto known = c->fUsedShapedIndex.find(Glyph); known != c->fUsedShapedIndex.end())
    return static_cast<int32_t>(known->second);
  c->fUsedShaped.push_back({Glyph, GlyphWidth(Glyph)});
  c->fUsedShapedIndex.emplace(Glyph, static_cast<uint32_t>(c->fUsedShaped.size() - 1));
  return static_cast<int32_t>(c->fUsedShaped.size() - 1);
}

// A glyph a used character has gives that character's width; one a shaped run used
// before its own; else the first character of the map that reaches it becomes used;
// else the glyph is used as shaped. Deliberately through indexes rather than walks of
// the lists and the map, which a run of thousands of ideographs would repeat for each.
uint16_t TPdfFontTrueType::RegisterGlyph(uint16_t Glyph, uint16_t& Width) {
  TPdfFontTrueType* c = fWinAnsiFont;
  Width = c->fDefaultWidth;
  if (Glyph == 0) return 0;
  // Characters come before shaped entries because they carry text for ToUnicode. Glyph 0 has
  // already returned with the default width and is never recorded.
  if (const auto known = c->fUsedWideGlyphs.find(Glyph); known != c->fUsedWideGlyphs.end()) {
    Width = known->second;
    return Glyph;
  }
  if (const auto known = c->fUsedShapedIndex.find(Glyph); known != c->fUsedShapedIndex.end()) {
    Width = c->fUsedShaped[known->second].Width;
    return Glyph;
  }
  if (!c->fGlyphFirstCharBuilt) {
    c->fGlyphFirstCharBuilt = true;
    // Built once, at the first glyph that neither list knows. The map is in ascending order, so
    // the first character seen for a glyph is its lowest.
    for (const TMapEntry& e : c->CreateUnicodeFont()->fCharMap) {
      if (e.Used.Glyph == 0) continue;
      if (e.Used.Glyph >= c->fGlyphFirstChar.size()) c->fGlyphFirstChar.resize(size_t{e.Used.Glyph} + 1, 0);
      // Holds the character plus 1, so that 0 can mean none even if character 0 is mapped: 'A' is
      // stored as 66 and read back as 65.
      uint32_t& first = c->fGlyphFirstChar[e.Used.Glyph];
      if (first == 0) first = uint32_t{e.Code} + 1;
    }
  }
  if (Glyph < c->fGlyphFirstChar.size() && c->fGlyphFirstChar[Glyph] != 0) {
    const auto ch = static_cast<char16_t>(c->fGlyphFirstChar[Glyph] - 1);
    // The recorded character also enters fUsedWideGlyphs, so the next request for this glyph ends
    // at the first test above.
    const TUsedWide& used = c->fUsedWide[static_cast<size_t>(c->FindOrAddUsedWideChar(ch))];
    Width = used.Width;
    return used.Glyph;
  }
  Width = c->fUsedShaped[static_cast<size_t>(c->FindOrAddUsedShaped(Glyph))].Width;
  return Glyph;
}

void TPdfFontTrueType::UsedAstral(int32_t Index, uint16_t& Glyph, uint16_t& Width) const {
  const TAstral& a = fWinAnsiFont->fUsedAstral[static_cast<size_t>(Index)];
  Glyph = a.Glyph;
  Width = a.Width;
}

// Decides whether the font program goes into the file. The order matters: PDF/A and faces that are
// not installed are embedded whatever the options say, and the ignore list counts only when
// embedding is switched on.
bool TPdfFontTrueType::Embedded() const {
  if (fDoc->PDFA() != pdfaNone) return true;
  // A document's own face is on no reader's machine, whatever its name.
  if (!Face().Installed()) return true;
  if (!fDoc->EmbeddedTTF()) return false;
  const TPdfFontTrueType* c = fWinAnsiFont;
  const std::string& family = fDoc->TrueTypeFonts()[static_cast<size_t>(fTrueTypeFontsIndex - 1)];
  // The ignore list names families a reader has. A stand-in drawing one of them is another
  // face under that name, which no reader has: it travels with the document.
  if (fDoc->EmbeddedTTFIgnore().empty() || !fDoc->EmbeddedTTFIgnored(family)) return true;
  // Asked once: fake bold asks this for every character it draws.
  if (c->fDrawnByStandIn == 0)
    c->fDrawnByStandIn = platform::text::FamilyDrawnByStandIn(platform::Utf8ToString(family)) ? 2 : 1;
  // Even a family on the ignore list is embedded once the Type0 font has been used, as its codes
  // are glyph numbers of this very face. The answer can thus turn true while pages are still being
  // drawn and should not be cached.
  return c->fDrawnByStandIn == 2 || (c->fUnicodeFont && c->fUnicodeFont->fContentUsed);
}

// Tells whether bold has to be imitated because the style asks for it and the face is not bold
// itself. The finding about the face is cached as 1 for no and 2 for yes, with 0 for not asked
// yet.
bool TPdfFontTrueType::FakeBoldNeeded() {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c->fFakeBold == 0) {
    bool needed = false;
    if (fStyle & pfsBold) {
      const auto os2 = Face().TableData("OS/2"), head = Face().TableData("head");
      int32_t weight = os2.size() >= 6 ? Get16(os2, 4) : 0;
      // Some fonts store the weight class as 1 to 9 instead of 100 to 900, so 7 is read as 700.
      if (weight >= 1 && weight <= 9) weight *= 100;
      // Bit 0 of macStyle in head marks a bold face and overrules a low weight class. Without a
      // usable head table the weight decides alone, and with neither table no imitation is asked
      // for.
      if (head.size() >= 46) needed = weight < 600 && !(Get16(head, 44) & 1);
      else if (os2.size() >= 6) needed = weight < 600;
    }
    c->fFakeBold = needed ? 2 : 1;
  }
  // Asked anew on each call, outside the cached part, because Embedded can change its answer
  // during drawing.
  return c->fFakeBold == 2 && Embedded();
}

// ---- Completion at save ------------------------------------------------------------------

void TPdfFontTrueType::PrepareForSaving() {
  TPdfFontTrueType* c = fWinAnsiFont;
  // Use of either half prepares both: the Type0 font needs the descriptor and program of a WinAnsi
  // font that may have drawn nothing itself. fPrepared makes a second call harmless.
  if (fPrepared || !(c->fContentUsed || (c->fUnicodeFont && c->fUnicodeFont->fContentUsed))) return;
  fPrepared = true;
  if (fUnicode) {
    ResolveGlyphChoices();
    PrepareUnicodeFace();
  }
  else PrepareWinAnsiFace();
}

// Writes the code range and widths of the codes used, then embeds the program. If only the Type0
// half was used, the range and widths are left out but the program still goes in.
void TPdfFontTrueType::PrepareWinAnsiFace() {
  int32_t first = -1, last = -1;
  for (int32_t code = 32; code < 256; ++code)
    if (fWinAnsiUsed.test(static_cast<size_t>(code))) {
      if (first < 0) first = code;
      last = code;
    }
  if (first >= 0) {
    fFirstChar = first;
    fLastChar = last;
    FData->AddItem("FirstChar", first);
    FData->AddItem("LastChar", last);
    std::string widths = "[";
    // Widths must have one number for each code from FirstChar to LastChar, so unused codes get 0:
    // with 65 and 67 used at 600 each, the array is [600 0 600 ].
    for (int32_t code = first; code <= last; ++code) {
      widths += fWinAnsiUsed.test(static_cast<size_t>(code)) ? std::to_string((*fWinAnsiWidth)[static_cast<size_t>(code - 32)]) : "0";
      widths += ' ';
    }
    widths += ']';
    FData->Add("Widths", std::make_unique<TPdfRawText>(widths));
  }
  if (Embedded()) EmbedFontProgram();
}

// Picks the program to embed, cuts it down to the glyphs both halves use, and attaches it to the
// shared descriptor. It sets fStandIn, fFontFile2, fSubsetGlyphs and the final fName, which
// PrepareUnicodeFace reads.
void TPdfFontTrueType::EmbedFontProgram() {
  // A face without outlines goes in as a stand-in that has them.
  if (FaceLacksOutlines()) ChooseOutlineStandIn();
  const platform::text::TFontFace& face = fStandIn ? *fStandIn : Face();
  // The face's own mapping of its file, not a read copy: a CJK collection is tens of
  // megabytes, of which the subset reads one face's outline tables. A document's own
  // face is embedded from the bytes it came in.
  const std::span<const uint8_t> data = face.SourceBytes();
  // An sfnt file starts with a 12-byte header. With less than that nothing is embedded, and
  // fFontFile2 is not created here.
  if (data.size() < 12) return;
  uint16_t flags = kPackageSubset, faceIndex = 0;
  if (Get32(data, 0) == 0x74746366) {  // "ttcf"
    // fontconfig names the face of the collection exactly.
    flags |= kPackageCollection;
    faceIndex = static_cast<uint16_t>(face.Index());
  }
  TPdfXref* xref = fDoc->Xref();
  fFontFile2 = xref->Add(std::make_unique<TPdfStream>(fDoc));
  fFontFile2->SetSaveAtTheEnd(true);
  std::vector<uint8_t> program;
  bool subset = false;
  if (!fDoc->EmbeddedWholeTTF()) {
    // The program's own Unicode map serves the WinAnsi face alone: the Identity-H face
    // reaches its glyphs through the CID-to-glyph map.
    std::vector<uint16_t> keep, winAnsiChars;
    for (int32_t code = 32; code < 256; ++code)
      if (fWinAnsiUsed.test(static_cast<size_t>(code)) && WinAnsi().ToUnicode[static_cast<size_t>(code)])
        winAnsiChars.push_back(WinAnsi().ToUnicode[static_cast<size_t>(code)]);
    std::vector<uint16_t> chars = winAnsiChars;
    chars.insert(chars.end(), fUsedWideChar.begin(), fUsedWideChar.end());
    if (fStandIn) {
      flags |= kPackageGlyphList;
      // From here keep holds glyph numbers, not characters, as kPackageGlyphList says. Glyph 0,
      // shown for missing characters, is always put in.
      keep.push_back(0);
      for (const uint16_t g : fStandInGlyph) keep.push_back(g);
      for (const uint16_t ch : winAnsiChars)
        keep.push_back(static_cast<uint16_t>(std::min<uint32_t>(fStandIn->GlyphIndex(ch), 0xFFFF)));
    } else if (!fUsedAstral.empty() || !fUsedShaped.empty()) {
      // Astral and shaped glyphs have no 16-bit character to name them by, so a single one of them
      // switches the whole list to glyph numbers, and the WinAnsi characters are translated too.
      flags |= kPackageGlyphList;
      keep.push_back(0);
      for (const TUsedWide& used : fUsedWide) keep.push_back(used.Glyph);
      for (const TAstral& a : fUsedAstral) keep.push_back(a.Glyph);
      for (const TShaped& s : fUsedShaped) keep.push_back(s.Glyph);
      for (int32_t code = 32; code < 256; ++code)
        if (fWinAnsiUsed.test(static_cast<size_t>(code)))
          keep.push_back(GetGlyphOfChar(WinAnsi().ToUnicode[static_cast<size_t>(code)]));
    } else {
      keep = chars;
    }
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    std::vector<uint16_t> cmapChars = winAnsiChars;
    if (!fStandIn) AddPresentationForms(cmapChars);
    if (CreateFontPackage(data, flags, faceIndex, keep, cmapChars, program, fSubsetGlyphs)) {
      StripFontTables(program);
      subset = true;
    }
  }
  // A font that cannot be subset goes in whole.
  const std::span<const uint8_t> bytes = subset ? std::span<const uint8_t>(program) : data;
  if (subset) {
    TPdfName* name = fFontDescriptor->PdfNameByName("FontName");
    // The tag comes from the subset's program (its glyphs) and the face's name: the same
    // text drawn in the same font gets the same tag in every run.
    uint32_t hash = 2166136261u;
    // This is the FNV-1a hash, 32 bits wide: each byte is XORed in before the multiplication, and
    // the product wraps. The name is mixed in before AppendPrefix changes it.
    const auto mix = [&hash](uint8_t Byte) { hash = (hash ^ Byte) * 16777619u; };
    for (const uint8_t b : program) mix(b);
    for (const char c : name->Value()) mix(static_cast<uint8_t>(c));
    const std::string prefixed = name->AppendPrefix(hash);
    // Descriptor, font dictionary and fName must carry the same prefixed name; the Type0 half
    // copies fName later.
    FData->AddItem("BaseFont", std::string_view(prefixed));
    fName = prefixed;
  }
  fFontFile2->Writer().Add(bytes.data(), bytes.size());
  fFontFile2->Attributes()->AddItem("Length1", static_cast<int32_t>(bytes.size()));
  fFontDescriptor->AddItem("FontFile2", fFontFile2);
  // The codes name another face's glyphs: their text is said outright.
  if (fStandIn && fContentUsed) AddWinAnsiToUnicode();
}

// Builds the CMap that turns codes back into text, for copying and searching. First and Last bound
// the code range and must cover the codes written below; used characters, astral code points and
// shaped glyphs follow in separate blocks.
std::string TPdfFontTrueType::ToUnicodeText(int32_t First, int32_t Last) const {
  const TPdfFontTrueType* c = fWinAnsiFont;
  std::string s = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<<\n/Registry (" +
                  fShortCut + "+0)\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName/" + fShortCut +
                  "+0 def\n/CMapType 2 def\n1 begincodespacerange\n<" + Hex4(static_cast<uint32_t>(First)) + "> <" +
                  Hex4(static_cast<uint32_t>(Last)) + ">\nendcodespacerange\n";
  // A bfchar block may hold at most 100 entries, and the loops below stay at 99. Skipped entries
  // lower n, since the count in front must match the lines; an empty block is not written.
  auto block = [&](int n, const std::string& lines) {
    if (n) s += std::to_string(n) + " beginbfchar\n" + lines + "endbfchar\n";
  };
  for (size_t from = 0; from < c->fUsedWide.size(); from += 99) {
    std::string lines;
    int n = 0;
    for (size_t i = from; i < std::min(from + 99, c->fUsedWide.size()); ++i) {
      const TUsedWide& used = c->fUsedWide[i];
      if (used.Empty()) continue;
      const uint16_t cid = GetCidOf(c->fUsedWideChar[i], used.Glyph);
      // An alias CID belongs to a single character and gives exactly that one. A glyph's own CID
      // takes the glyph's logical text if there is any, else the character.
      const std::u16string text = cid == used.Glyph ? GlyphLogicalText(used.Glyph) : std::u16string();
      lines += "<" + Hex4(cid) + "> <" + (text.empty() ? Hex4(c->fUsedWideChar[i]) : HexText(text)) + ">\n";
      ++n;
    }
    block(n, lines);
  }
  for (size_t from = 0; from < c->fUsedAstral.size(); from += 99) {
    std::string lines;
    int n = 0;
    for (size_t i = from; i < std::min(from + 99, c->fUsedAstral.size()); ++i) {
      // Text past U+FFFF is written as a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
      // give D83D and lower ten bits DE00.
      const uint32_t v = c->fUsedAstral[i].CodePoint - 0x10000;
      lines += "<" + Hex4(c->fUsedAstral[i].Glyph) + "> <" + Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF)) + ">\n";
      ++n;
    }
    block(n, lines);
  }
  for (size_t from = 0; from < c->fUsedShaped.size(); from += 99) {
    std::string lines;
    int n = 0;
    for (size_t i = from; i < std::min(from + 99, c->fUsedShaped.size()); ++i) {
      const std::u16string text = GlyphLogicalText(c->fUsedShaped[i].Glyph);
      if (text.empty()) continue;
      lines += "<" + Hex4(c->fUsedShaped[i].Glyph) + "> <" + HexText(text) + ">\n";
      ++n;
    }
    block(n, lines);
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  return s;
}

// Completes the Type0 font with its descendant CID font, widths, glyph map and ToUnicode. It reads
// the lists and embedding results of the WinAnsi half and changes none of them itself.
void TPdfFontTrueType::PrepareUnicodeFace() {
  TPdfFontTrueType* c = fWinAnsiFont;
  TPdfXref* xref = fDoc->Xref();
  auto cid = std::make_unique<TPdfDictionary>(xref);
  cid->AddItem("Type", std::string_view("Font"));
  cid->AddItem("Subtype", std::string_view("CIDFontType2"));
  cid->AddItem("BaseFont", std::string_view(c->fName));
  // The codes written are CIDs: glyph numbers of the whole font, and alias CIDs past
  // them. A subset numbers its glyphs again, so its CIDs need a map to them.
  std::vector<uint16_t> cidToGlyph;
  // The highest code in use sets the length of the map, so it does not run to the end of a large
  // font.
  int32_t lastCid = 0;
  for (size_t i = 0; i < c->fUsedWide.size(); ++i)
    lastCid = std::max<int32_t>(lastCid, GetCidOf(c->fUsedWideChar[i], c->fUsedWide[i].Glyph));
  for (const TAstral& a : c->fUsedAstral) lastCid = std::max<int32_t>(lastCid, a.Glyph);
  for (const TShaped& sh : c->fUsedShaped) lastCid = std::max<int32_t>(lastCid, sh.Glyph);
  if (c->fFontFile2 && c->fStandIn) {
    // The codes are the face's glyphs; the program is the stand-in's (its subset's).
    std::vector<uint16_t> byGlyph(0x10000, 0);
    if (c->fSubsetGlyphs.empty())
      for (uint32_t g = 0; g < byGlyph.size(); ++g) byGlyph[g] = static_cast<uint16_t>(g);
    // Inverts the kept list: with glyphs 0, 36 and 68 kept, old glyph 68 becomes 2. Glyphs not
    // kept stay 0 when there is a subset.
    for (size_t i = c->fSubsetGlyphs.size(); i-- > 0;) byGlyph[c->fSubsetGlyphs[i]] = static_cast<uint16_t>(i);
    cidToGlyph.resize(static_cast<size_t>(lastCid) + 1);
    for (size_t cidValue = 0; cidValue < cidToGlyph.size(); ++cidValue)
      cidToGlyph[cidValue] = byGlyph[StandInGlyph(static_cast<uint16_t>(cidValue))];
    for (const TCidAlias& a : c->fCidAlias)
      if (a.Cid < cidToGlyph.size()) cidToGlyph[a.Cid] = byGlyph[StandInGlyph(a.Glyph)];
  } else if (c->fFontFile2 && !c->fSubsetGlyphs.empty()) {
    auto newGlyph = [&](uint16_t g) -> uint16_t {
      auto it = std::lower_bound(c->fSubsetGlyphs.begin(), c->fSubsetGlyphs.end(), g);
      return it != c->fSubsetGlyphs.end() && *it == g ? static_cast<uint16_t>(it - c->fSubsetGlyphs.begin()) : 0;
    };
    // The kept glyphs (sorted) put at their old numbers, the first of equals last: the
    // same as looking each CID up, without a search for each of a CJK face's glyphs.
    std::vector<uint16_t> byGlyph(0x10000, 0);
    for (size_t i = c->fSubsetGlyphs.size(); i-- > 0;) byGlyph[c->fSubsetGlyphs[i]] = static_cast<uint16_t>(i);
    cidToGlyph.resize(static_cast<size_t>(lastCid) + 1);
    for (size_t cidValue = 0; cidValue < cidToGlyph.size(); ++cidValue) cidToGlyph[cidValue] = byGlyph[cidValue & 0xFFFF];
    for (const TCidAlias& a : c->fCidAlias)
      if (a.Cid < cidToGlyph.size()) cidToGlyph[a.Cid] = newGlyph(a.Glyph);
  } else if (!c->fCidAlias.empty() && c->fFontFile2) {
    // The whole program keeps its numbers, so the map is the identity followed by the aliases.
    // Alias i has CID fNumGlyphs + i, which is just where push_back puts it. The count has been
    // read by then, because AddCidAlias asks for it before making an alias.
    for (int32_t g = 0; g < c->fNumGlyphs; ++g) cidToGlyph.push_back(static_cast<uint16_t>(g));
    for (const TCidAlias& a : c->fCidAlias) cidToGlyph.push_back(a.Glyph);
  }
  if (!cidToGlyph.empty()) {
    std::vector<uint8_t> map;
    map.reserve(2 * cidToGlyph.size());
    // Each entry is two bytes with the high byte first, as CIDToGIDMap requires.
    for (uint16_t g : cidToGlyph) map.push_back(uint8_t(g >> 8)), map.push_back(uint8_t(g));
    TPdfStream* stream = xref->Add(std::make_unique<TPdfStream>(fDoc));
    stream->SetSaveAtTheEnd(true);
    if (stream->Filter() == "FlateDecode" && map.size() > 99) {
      // One PNG row with the Sub filter (ISO 32000-1, 7.4.4.4): rising glyph numbers
      // become runs of equal bytes.
      std::vector<uint8_t> row{1};
      // Each byte has the one two places earlier subtracted, modulo 256, so high bytes meet high
      // bytes. Glyphs 5, 6, 7 are 00 05 00 06 00 07 and become 00 05 00 01 00 01. Colors 2 at 8
      // bits below tells the reader the same distance.
      for (size_t i = 0; i < map.size(); ++i) row.push_back(static_cast<uint8_t>(map[i] - (i >= 2 ? map[i - 2] : 0)));
      auto* parms = stream->Attributes()->Add("DecodeParms", std::make_unique<TPdfDictionary>(xref));
      parms->AddItem("Predictor", 11);
      parms->AddItem("Colors", 2);
      parms->AddItem("BitsPerComponent", 8);
      parms->AddItem("Columns", static_cast<int32_t>(cidToGlyph.size()));
      map = std::move(row);
    }
    stream->Writer().Add(map.data(), map.size());
    cid->AddItem("CIDToGIDMap", stream);
  } else if (fDoc->PDFA() != pdfaNone) {
    // Identity is the default when the key is absent, but PDF/A wants it stated for an embedded
    // font.
    cid->AddItem("CIDToGIDMap", std::string_view("Identity"));
  }
  auto* info = cid->Add("CIDSystemInfo", std::make_unique<TPdfDictionary>(xref));
  info->AddItem("Supplement", 0);
  info->AddItemText("Ordering", "Identity");
  info->AddItemText("Registry", "Adobe");

  int32_t first = -1, last = -1;
  auto widen = [&](int32_t code) {
    if (first < 0 || code < first) first = code;
    if (code > last) last = code;
  };
  for (size_t i = 0; i < c->fUsedWide.size(); ++i)
    if (!c->fUsedWide[i].Empty()) widen(GetCidOf(c->fUsedWideChar[i], c->fUsedWide[i].Glyph));
  for (const TAstral& a : c->fUsedAstral) widen(a.Glyph);
  for (const TShaped& s : c->fUsedShaped) widen(s.Glyph);
  // With nothing to write, the code range becomes 0 to 0 so that -1 never reaches Hex4.
  if (first < 0) first = last = 0;
  fFirstChar = first;
  fLastChar = last;

  cid->AddItem("DW", c->fDefaultWidth);
  std::string w;
  // In a fixed-pitch font DW already covers characters of the default width, so just the others
  // are listed, unless PDF/A is asked for. Each entry has the form code[width], such as 36[667].
  const bool allWidths = fDoc->PDFA() != pdfaNone || !c->fFixedWidth;
  for (size_t i = 0; i < c->fUsedWide.size(); ++i) {
    const TUsedWide& used = c->fUsedWide[i];
    if (used.Empty() || !(allWidths || used.Width != c->fDefaultWidth)) continue;
    w += std::to_string(GetCidOf(c->fUsedWideChar[i], used.Glyph)) + "[" + std::to_string(used.Width) + "]";
  }
  for (const TAstral& a : c->fUsedAstral) w += std::to_string(a.Glyph) + "[" + std::to_string(a.Width) + "]";
  for (const TShaped& s : c->fUsedShaped) w += std::to_string(s.Glyph) + "[" + std::to_string(s.Width) + "]";
  if (!w.empty()) cid->Add("W", std::make_unique<TPdfRawText>("[" + w + "]"));
  cid->AddItem("FontDescriptor", c->fFontDescriptor);
  TPdfDictionary* cidFont = xref->Add(std::move(cid));
  cidFont->SetSaveAtTheEnd(true);
  auto* descendants = FData->Add("DescendantFonts", std::make_unique<TPdfArray>(xref));
  descendants->AddItem(cidFont);
  // Set again because the name given in the constructor may have gained its subset prefix since.
  FData->AddItem("BaseFont", std::string_view(c->fName));

  TPdfStream* toUnicode = xref->Add(std::make_unique<TPdfStream>(fDoc));
  const std::string text = ToUnicodeText(first, last);
  toUnicode->Writer().Add(text);
  FData->AddItem("ToUnicode", toUnicode);
}

}  // namespace tarnel
