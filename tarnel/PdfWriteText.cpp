// The writer's text on pages. Three roads: runs of WinAnsi characters as literal
// strings of the page's TrueType font; other characters routed one by one to the font
// that has a glyph for them and written as glyph identifiers of its Identity-H face;
// and, with shaping on, complex and right-to-left text itemised by script and bidi
// level (ICU), shaped by HarfBuzz and written as glyph runs, with marked-content spans
// whose ActualText gives text extraction the characters where glyphs and characters
// do not correspond one to one (ISO 32000-1, 14.9.4).
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/text/DisplayOrder.h"
#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontBitmap.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/ScriptFontLadder.h"
#include "tarnel/ShapedWords.h"
#include "vyk/htutils/UnitScan.h"

namespace tarnel {

namespace {

constexpr std::string_view kShowOperators[2] = {" Tj\n", " '\n"};
constexpr std::string_view kSpanOpen = "/Span<</ActualText<FEFF";
constexpr std::string_view kSpanClose = ">>> BDC\n";
constexpr int32_t kMaxClusterChars = 32;
// 1 for the ASCII bytes a literal string escapes with a backslash.
constexpr auto kLiteralEscapes = [] {
  std::array<uint8_t, 128> escapes{};
  escapes['('] = escapes[')'] = escapes['\\'] = 1;
  return escapes;
}();
constexpr int32_t kMaxWordChars = 256;

bool IsIgnorableChar(char16_t u) {
  return (u >= 0x200B && u <= 0x200D) || u == 0x2060 || (u >= 0xFE00 && u <= 0xFE0F) || u == 0xFEFF;
}

// Characters a shaper draws as nothing.
bool IsDefaultIgnorable(char16_t u) {
  return u == 0x00AD || u == 0x034F || (u >= 0x180B && u <= 0x180E) || (u >= 0x200B && u <= 0x200F) ||
         (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2064) || (u >= 0xFE00 && u <= 0xFE0F) ||
         u == 0xFEFF;
}

bool IsComplexScript(TZvScript s) {
  switch (s) {
    case zvScHebrew: case zvScArabic: case zvScSyriac: case zvScThaana: case zvScAfrican: case zvScIndic:
    case zvScThai: case zvScLao: case zvScTibetan: case zvScMyanmar: case zvScKhmer: case zvScMongolian:
    case zvScTaiLe: case zvScNewTaiLue: case zvScJavanese: case zvScPhagsPa:
      return true;
    default:
      return false;
  }
}

bool IsPlainFallBackChar(char16_t u) {
  if ((u >= 0x0300 && u <= 0x036F) || (u >= 0x0483 && u <= 0x0489) || (u >= 0x1100 && u <= 0x11FF) ||
      (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF) || (u >= 0x20D0 && u <= 0x20FF) ||
      (u >= 0xA960 && u <= 0xA97F) || (u >= 0xD7B0 && u <= 0xD7FF) || (u >= 0xFE20 && u <= 0xFE2F))
    return false;
  switch (ScriptClassOf(u)) {
    case zvScOther: case zvScLatin: case zvScHangul: case zvScKana: case zvScBopomofo: case zvScHan:
    case zvScSymbol:
      return true;
    default:
      return false;
  }
}

bool IsSpaceChar(char16_t c) {
  return c <= 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A character that can neither open a right-to-left level in left-to-right text nor
// make its item complex: no strong right-to-left or Arabic number class, no explicit
// embedding, override or isolate, no complex script, no surrogate.
bool StaysLeftToRightAndSimple(char16_t c) {
  if (c < 0x0590) return true;  // below the Hebrew block
  if (IsHigh(c) || IsLow(c) || IsComplexScript(ScriptClassOf(c))) return false;
  switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT: case U_EUROPEAN_NUMBER: case U_EUROPEAN_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_TERMINATOR: case U_COMMON_NUMBER_SEPARATOR: case U_BLOCK_SEPARATOR:
    case U_SEGMENT_SEPARATOR: case U_WHITE_SPACE_NEUTRAL: case U_OTHER_NEUTRAL: case U_BOUNDARY_NEUTRAL:
    case U_DIR_NON_SPACING_MARK:
      return true;
    default:
      return false;
  }
}

// Characters the simple-text road leaves out: the invisible ones of the routed road, the
// soft hyphen and the bidi controls.
bool IsDroppedInSimpleText(char16_t u) {
  return IsIgnorableChar(u) || u == 0x00AD || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
         (u >= 0x2066 && u <= 0x2069);
}

// Text of left-to-right characters of simple scripts only.
bool IsSimpleRun(std::u16string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char16_t c) { return StaysLeftToRightAndSimple(c); });
}

uint32_t CodePointAt(std::u16string_view Text, int32_t At, int32_t End) {
  const char16_t u = Text[size_t(At)];
  if (IsHigh(u) && At + 1 < End && IsLow(Text[size_t(At) + 1]))
    return 0x10000 + ((u - 0xD800u) << 10) + (Text[size_t(At) + 1] - 0xDC00u);
  return u;
}

bool IsRegionalIndicator(uint32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// A character with the marks, joiners and variation selectors that follow it; an emoji
// with its skin-tone modifier, its tag characters (a subdivision flag), the pictographs
// joined to it and, a regional indicator, the one that makes the flag with it: one
// picture of the colour face.
int32_t ClusterEnd(std::u16string_view Text, int32_t At, int32_t End) {
  const uint32_t base = CodePointAt(Text, At, End);
  int32_t i = At + (base >= 0x10000 ? 2 : 1);
  const bool pictograph = u_hasBinaryProperty(static_cast<UChar32>(base), UCHAR_EXTENDED_PICTOGRAPHIC);
  bool pairOpen = IsRegionalIndicator(base), joined = false;
  uint32_t last = base;
  while (i < End) {
    const uint32_t cp = CodePointAt(Text, i, End);
    const int8_t type = u_charType(static_cast<UChar32>(cp));
    const bool joins =
        type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK || cp == 0x200C ||
        cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
        (cp >= 0x1F3FB && cp <= 0x1F3FF && u_hasBinaryProperty(static_cast<UChar32>(last), UCHAR_EMOJI_MODIFIER_BASE)) ||
        (pictograph && cp >= 0xE0020 && cp <= 0xE007F) || (pairOpen && IsRegionalIndicator(cp)) ||
        (joined && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EXTENDED_PICTOGRAPHIC));
    if (!joins) break;
    pairOpen = false;
    joined = cp == 0x200D;
    last = cp;
    i += cp >= 0x10000 ? 2 : 1;
  }
  return i;
}

// The first code point of the cluster the face has no glyph for (invisible characters
// aside); 0 when it has them all.
uint32_t FirstMissing(TPdfFontTrueType& Face, std::u16string_view Text, int32_t At, int32_t End) {
  const platform::text::TFontFace& face = Face.Face();
  for (int32_t i = At; i < End;) {
    const uint32_t cp = CodePointAt(Text, i, End);
    i += cp >= 0x10000 ? 2 : 1;
    if (cp < 0x10000 && (IsHigh(char16_t(cp)) || IsLow(char16_t(cp)))) return cp;
    if (cp < 0x10000 && IsDefaultIgnorable(char16_t(cp))) continue;
    if (!face.HasChar(cp)) return cp;
  }
  return 0;
}

bool FaceHasCluster(TPdfFontTrueType& Face, std::u16string_view Text, int32_t At, int32_t End) {
  return FirstMissing(Face, Text, At, End) == 0;
}

TPdfFontTrueType* PageTrueTypeFont(TPdfCanvas& Canvas) {
  TPdfPage* page = Canvas.CurrentPage();
  TPdfFont* font = page ? page->Font() : nullptr;
  return font ? font->AsTrueType() : nullptr;
}

// The writer's face of colour bitmaps, set for a scope.
class TBitmapFaceScope {
 public:
  TBitmapFaceScope(TPdfFontTrueType*& Slot, TPdfFontTrueType* Face) : FSlot(Slot) { FSlot = Face; }
  ~TBitmapFaceScope() { FSlot = nullptr; }
  TBitmapFaceScope(const TBitmapFaceScope&) = delete;
  TBitmapFaceScope& operator=(const TBitmapFaceScope&) = delete;

 private:
  TPdfFontTrueType*& FSlot;
};

float PageFontSize(TPdfCanvas& Canvas) { return Canvas.CurrentPage() ? Canvas.CurrentPage()->FontSize() : 0; }

}  // namespace

// One shaped item as the writer takes it: its characters, for each the index of its
// cluster's glyph (the first glyph left to right, the last one right to left), and the
// glyphs in display order with their attributes and, when placed, advances and offsets.
struct TPdfWrite::TShapedRun {
  std::u16string_view Chars;
  std::vector<int32_t> Clusters;
  std::vector<uint16_t> Glyphs;
  std::vector<uint16_t> Attrs;
  std::vector<int32_t> Advances;
  std::vector<TPdfGlyphOffset> Offsets;
  bool RTL = false;
  bool Placed = false;
  // Words in ActualText spans (Indic text, whose glyphs the characters do not follow).
  bool WordSpans = false;
  // The clusters: first character, count, glyph, glyph range.
  std::vector<int32_t> cs, cnt, cg, first, last, visible;
  bool Reversed = false;

  int32_t G() const { return static_cast<int32_t>(Glyphs.size()); }
  int32_t K() const { return static_cast<int32_t>(cs.size()); }
  bool Visible(int32_t g) const { return !(Attrs[size_t(g)] & kPdfGlyphInvisible); }
  bool ValidRange(int32_t k) const { return first[size_t(k)] >= 0 && last[size_t(k)] < G() && last[size_t(k)] >= first[size_t(k)]; }
  bool PlainChars(int32_t k) const {
    if (cnt[size_t(k)] < 1 || cnt[size_t(k)] > kMaxClusterChars) return false;
    for (int32_t i = 0; i < cnt[size_t(k)]; ++i)
      if (Chars[size_t(cs[size_t(k)] + i)] < 0x20) return false;
    return true;
  }
  // Every glyph belongs to exactly one cluster, in this order of clusters.
  bool Covers(bool Backward) const {
    int32_t x = 0;
    for (int32_t i = 0; i < K(); ++i) {
      const size_t k = size_t(Backward ? K() - 1 - i : i);
      if (first[k] != x || last[k] < first[k] - 1) return false;
      x = last[k] + 1;
    }
    return x == G();
  }
};

bool TPdfWrite::UniActualTextEnabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("ZV_NO_UNIACTUALTEXT");
    return !(value && std::strcmp(value, "1") == 0);
  }();
  return enabled;
}

TPdfWrite& TPdfWrite::AddToUnicodeHexText(std::string_view Text, bool NextLine, TPdfCanvas& Canvas) {
  return AddUnicodeHexText(ToUnicodeBuffer(Text), NextLine, Canvas);
}

TPdfWrite& TPdfWrite::AddUnicodeHexText(std::u16string_view Text, bool NextLine, TPdfCanvas& Canvas,
                                         TCensus Census) {
  if (Text.data() == nullptr) return *this;
  const size_t fed = Text.size();
  if (const size_t zero = vyk::HtFindUnit(Text, u'\0'); zero < Text.size()) Text = Text.substr(0, zero);
  TPdfDocument* doc = Canvas.Doc();
  // Text cut at a zero is other text than the one fed.
  if (Census == TCensus::Feed || Text.size() != fed) doc->CJKCensusFeed(Text);
  TPdfFontTrueType* font = PageTrueTypeFont(Canvas);
  if (doc->UseUniscribe() && font && AddShapedText(Text, font, NextLine, Canvas)) return *this;
  if (doc->UseUniscribe() && doc->ShapeSimpleText() && font && !font->IsSymbolFont() && !Text.empty()) {
    if (NextLine) Canvas.MoveToNextLine();
    AddFacePieces(Text, 0, static_cast<int32_t>(Text.size()), false, font, Canvas);
    return *this;
  }
  AddFallBackText(Text, font, NextLine, Canvas);
  return *this;
}

// ---- Shaping --------------------------------------------------------------------------

bool TPdfWrite::AddShapedText(std::u16string_view Text, TPdfFontTrueType* Font, bool NextLine, TPdfCanvas& Canvas) {
  if (Text.empty()) return false;
  // Left-to-right text of such characters resolves to level 0 throughout and makes no
  // complex item, which is what the bidi pass below would find at many times the cost.
  if (!Canvas.RightToLeftText() &&
      std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c < 0x0590 || StaysLeftToRightAndSimple(c); }))
    return false;
  std::vector<uint8_t> levels;
  if (!platform::text::BidiLevels(Text, Canvas.RightToLeftText(), levels) || levels.size() != Text.size())
    return false;
  // Items: runs of one bidi level and one script; common characters (spaces,
  // punctuation, marks) go with the script around them.
  std::vector<TZvScript> scripts(Text.size());
  TZvScript current = zvScOther;
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t cp = Text[i];
    if (IsHigh(Text[i]) && i + 1 < Text.size() && IsLow(Text[i + 1]))
      cp = 0x10000 + ((Text[i] - 0xD800u) << 10) + (Text[i + 1] - 0xDC00u);
    const TZvScript s = IsLow(Text[i]) ? current : ScriptClassOf(cp);
    if (s != zvScOther && !platform::text::IsNonSpacingMark(cp)) current = s;
    scripts[i] = current;
  }
  // Leading common characters take the script that follows them.
  for (size_t i = Text.size(); i-- > 0;)
    if (scripts[i] == zvScOther && i + 1 < Text.size() && levels[i] == levels[i + 1]) scripts[i] = scripts[i + 1];
  struct TItem {
    int32_t Start, Length;
    uint8_t Level;
    bool Complex;
  };
  std::vector<TItem> items;
  bool complex = false, rtl = false;
  for (size_t i = 0; i < Text.size();) {
    size_t j = i + 1;
    while (j < Text.size() && levels[j] == levels[i] && scripts[j] == scripts[i]) ++j;
    const bool itemComplex = IsComplexScript(scripts[i]);
    items.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j - i), levels[i], itemComplex});
    complex |= itemComplex;
    rtl |= (levels[i] & 1) != 0;
    i = j;
  }
  if (!complex && !rtl) return false;
  std::vector<uint8_t> itemLevels;
  for (const TItem& item : items) itemLevels.push_back(item.Level);
  const std::vector<int32_t> order = platform::text::VisualOrder(itemLevels);
  if (order.size() != items.size()) return false;
  if (NextLine) Canvas.MoveToNextLine();
  for (int32_t index : order) {
    const TItem& item = items[size_t(index)];
    ShapeItem(Text, item.Start, item.Length, item.Level & 1, item.Complex, Font, Canvas);
  }
  return true;
}

void TPdfWrite::ShapeItem(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL, bool /*Complex*/,
                          TPdfFontTrueType* Font, TPdfCanvas& Canvas) {
  if (Length <= 0) return;
  if (!RTL && !Canvas.Doc()->ShapeSimpleText() && PreferFallBackOutput(Text, Start, Length, Font, Canvas)) {
    AddFallBackText(Text.substr(size_t(Start), size_t(Length)), Font, false, Canvas);
    return;
  }
  AddFacePieces(Text, Start, Length, RTL, Font, Canvas);
}

// A left-to-right item the face lacks a glyph of, made only of characters the routed
// road draws alike (no marks that would land apart from their letters).
bool TPdfWrite::PreferFallBackOutput(std::u16string_view Text, int32_t Start, int32_t Length,
                                     TPdfFontTrueType* Font, TPdfCanvas& Canvas) {
  const int32_t end = Start + Length;
  if (FaceHasCluster(*Font->WinAnsiFont(), Text, Start, end)) return false;
  for (int32_t i = Start; i < end; ++i) {
    const char16_t c = Text[size_t(i)];
    if (IsHigh(c) || IsLow(c)) {
      const int32_t h = IsHigh(c) ? i : i - 1;
      if (h < Start || h + 1 >= end || !IsHigh(Text[size_t(h)]) || !IsLow(Text[size_t(h) + 1])) return false;
      const uint32_t cp = CodePointAt(Text, h, end);
      if (!Canvas.Doc()->AstralFallBackAvailable(cp, ScriptClassOf(cp) == zvScEmoji)) return false;
    } else if (!IsPlainFallBackChar(c)) {
      return false;
    }
  }
  return true;
}

// Deliberately per cluster rather than per item: a face that lacks a few characters
// (a Hebrew face without the comma, a Latin paragraph in a Hebrew-only face, a stand-in
// without the script of the family it stands for) draws what it has, and only the
// clusters it lacks come from the face the fallback list gives them. Runs of clusters
// of one face are shaped together, so that their letters still join.
void TPdfWrite::AddFacePieces(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL,
                              TPdfFontTrueType* Font, TPdfCanvas& Canvas) {
  if (Length <= 0 || !Font) return;
  TPdfFontTrueType* const pageFont = PageTrueTypeFont(Canvas);
  TPdfFontTrueType* const main = Font->WinAnsiFont();
  // Most text is printable ASCII the face has: one piece, without a look at each cluster.
  {
    const platform::text::TFontFace& face = main->Face();
    bool plain = true;
    for (int32_t i = Start; i < Start + Length && plain; ++i) {
      const char16_t c = Text[size_t(i)];
      plain = c >= 0x20 && c < 0x7F && face.HasChar(c);
    }
    if (plain) {
      AddShapedPiece(Text, Start, Length, RTL, main, Canvas);
      return;
    }
  }
  const bool complex = !IsSimpleRun(Text.substr(size_t(Start), size_t(Length)));
  struct TPiece {
    int32_t Start, Length;
    TPdfFontTrueType* Face;  // none: routed character by character, or dropped
    bool Dropped;
  };
  std::vector<TPiece> pieces;
  const int32_t end = Start + Length;
  TPdfFontTrueType* lastOther = nullptr;
  // The first character of a script of its own: the script the run's common
  // characters belong to.
  uint32_t context = 0;
  for (int32_t i = Start; i < end && !context; ++i)
    if (ScriptClassOf(Text[size_t(i)]) != zvScOther && !IsHigh(Text[size_t(i)]) && !IsLow(Text[size_t(i)]))
      context = Text[size_t(i)];
  for (int32_t i = Start; i < end;) {
    const int32_t next = ClusterEnd(Text, i, end);
    const char16_t first = Text[size_t(i)];
    TPdfFontTrueType* face = main;
    bool dropped = false;
    // The first character of the cluster the main face lacks, 0 when it holds them all.
    const uint32_t missing = FirstMissing(*main, Text, i, next);
    const bool held = missing == 0;
    if (!complex && IsDroppedInSimpleText(first)) {
      // A soft hyphen shows only where layout broke the line (it then drew a hyphen
      // of its own), and the bidi controls never show.
      face = nullptr;
      dropped = true;
    } else if (IsDefaultIgnorable(first) && !pieces.empty() && !pieces.back().Dropped) {
      face = pieces.back().Face;
    } else if (TPdfFontTrueType* const shown =
                   held ? Canvas.EmojiPresentationFace(Text.substr(size_t(i), size_t(next - i)), main) : nullptr) {
      // An emoji in emoji presentation draws in the colour face layout measured it in,
      // also where the main face has a plain glyph for it.
      face = shown;
    } else if (!held) {
      // Without the document's emoji family an emoji draws in the colour face layout
      // measured it in, in the Basic Multilingual Plane too (a coffee cup, a check mark
      // in a box, a heart with the emoji selector).
      TPdfFontTrueType* const emoji = Canvas.EmojiFallBackFace(Text.substr(size_t(i), size_t(next - i)), main);
      if (missing >= 0x10000 || emoji) {
        // Astral: the routed road knows the math faces and the document's emoji family.
        face = emoji;
      } else if (lastOther && FaceHasCluster(*lastOther, Text, i, next)) {
        face = lastOther;
      } else {
        TPdfFontTrueType* other = nullptr;
        if (context && ScriptClassOf(missing) == zvScOther) other = Canvas.ContextFallBackFace(context, missing, main);
        TPdfGlyphRouteResult route;
        if (!other && Canvas.RouteCodePoint(missing, main, rmProbe, route) && route.Font &&
            route.Font->WinAnsiFont() != main)
          other = route.Font->WinAnsiFont();
        // No face of the lists: the one layout measured the cluster in, where one holds it.
        if (!other) other = Canvas.InstalledFallBackFace(Text.substr(size_t(i), size_t(next - i)), main);
        if (other && !FaceHasCluster(*other, Text, i, next)) other = nullptr;
        if (other) face = lastOther = other;
      }
    }
    if (!pieces.empty() && pieces.back().Face == face && pieces.back().Dropped == dropped)
      pieces.back().Length = next - pieces.back().Start;
    else
      pieces.push_back({i, next - i, face, dropped});
    i = next;
  }
  const float size = PageFontSize(Canvas);
  bool other = false;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const TPiece& piece = pieces[RTL ? pieces.size() - 1 - k : k];
    if (piece.Dropped) continue;
    if (!piece.Face) {
      AddFallBackText(Text.substr(size_t(piece.Start), size_t(piece.Length)), main, false, Canvas);
      continue;
    }
    other |= piece.Face != main;
    AddShapedPiece(Text, piece.Start, piece.Length, RTL, piece.Face, Canvas);
  }
  // The page keeps its font where a fallback face drew some of the text.
  if (other && pageFont && PageTrueTypeFont(Canvas) != pageFont) Canvas.SetPDFFont(pageFont, size);
}

void TPdfWrite::AddShapedPiece(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL,
                               TPdfFontTrueType* Face, TPdfCanvas& Canvas) {
  const std::u16string_view chars = Text.substr(size_t(Start), size_t(Length));
  const bool shapeSimple = Canvas.Doc()->ShapeSimpleText();
  const float size = PageFontSize(Canvas);
  const bool bitmaps = Face->DrawsBitmaps();
  if (!RTL && shapeSimple && !bitmaps && !Face->IsSymbolFont() && IsSimpleRun(chars) &&
      AddWinAnsiWords(chars, Face, Canvas))
    return;
  platform::text::TGlyphPlacement placement;
  Face->Face().ShapeRun(Text, Start, Length, RTL, {}, placement);
  const auto count = static_cast<int32_t>(placement.Count());
  if (count == 0) return;
  TShapedRun run;
  run.Chars = chars;
  run.RTL = RTL;
  // The shaper's glyphs come in logical order; the run keeps them in display order.
  for (int32_t v = 0; v < count; ++v) {
    const size_t g = size_t(RTL ? count - 1 - v : v);
    run.Glyphs.push_back(static_cast<uint16_t>(placement.Glyphs[g]));
    run.Advances.push_back(placement.Advances[g]);
    run.Offsets.push_back({placement.OffsetsX[g], placement.OffsetsY[g]});
    const int32_t cluster = placement.Clusters[g] - Start;
    const char16_t c = cluster >= 0 && cluster < Length ? chars[size_t(cluster)] : 0;
    run.Attrs.push_back(IsDefaultIgnorable(c) && placement.Advances[g] == 0 ? kPdfGlyphInvisible : 0);
  }
  // Each character's cluster glyph.
  std::vector<int32_t> clusterOf(static_cast<size_t>(count));
  for (int32_t v = 0; v < count; ++v)
    clusterOf[size_t(v)] = placement.Clusters[size_t(RTL ? count - 1 - v : v)] - Start;
  run.Clusters.assign(size_t(Length), -1);
  for (int32_t i = 0; i < Length; ++i) {
    int32_t best = -1, glyph = -1;
    for (int32_t v = 0; v < count; ++v) {
      const int32_t c = clusterOf[size_t(v)];
      if (c > i || c < best) continue;
      if (c > best || (RTL ? v > glyph : v < glyph)) {
        best = c;
        glyph = v;
      }
    }
    run.Clusters[size_t(i)] = std::max(glyph, 0);
  }
  bool indic = false;
  for (char16_t c : chars) indic |= ScriptClassOf(c) == zvScIndic;
  // Placed: drawn at the shaper's advances and offsets (marks where the font attaches
  // them, kerning). Without the document's simple-text shaping only left-to-right Indic
  // runs are, as the desktop's shaper places only those.
  run.Placed = shapeSimple || (indic && !RTL);
  run.WordSpans = indic && !RTL;
  if (!run.Placed) {
    run.Advances.clear();
    run.Offsets.clear();
  }
  // A face of colour bitmaps selects its Type 3 fonts glyph by glyph.
  TPdfFont* const before = Canvas.CurrentPage() ? Canvas.CurrentPage()->Font() : nullptr;
  {
    const TBitmapFaceScope scope(fBitmapFace, bitmaps ? Face : nullptr);
    if (!bitmaps) Canvas.SetPDFFont(Face->CreateUnicodeFont(), size);
    if (Canvas.Doc()->GlyphLogicalToUnicode())
      AddShapedGlyphs(run, Face, Canvas);
    else
      AddGlyphs(run.Glyphs, Canvas, run.Attrs.data(), run.Placed ? run.Advances.data() : nullptr,
                run.Placed ? run.Offsets.data() : nullptr);
  }
  // Text after the piece finds the page's font, not a Type 3 font it knows nothing of.
  if (bitmaps && before) Canvas.SetPDFFont(before, size);
}

namespace {

// A word whose glyphs are its characters' own, one each in order: the shaper's kerning
// as the deltas of its characters. False when the word is not such a word (a ligature,
// a mark placed or composed, a character outside WinAnsi).
bool WinAnsiWordDeltas(std::u16string_view Word, TPdfFontTrueType* Face, TShapedWord& Out) {
  platform::text::TGlyphPlacement placement;
  Face->Face().ShapeRun(Word, 0, static_cast<int32_t>(Word.size()), false, {}, placement);
  const size_t n = Word.size();
  if (placement.Count() != n) return false;
  const platform::text::TFontFace& face = Face->Face();
  Out.Deltas.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t code;
    if (!WinAnsiCode(Word[i], code) || code < 32 || placement.Clusters[i] != static_cast<int32_t>(i) ||
        placement.OffsetsX[i] != 0 || placement.OffsetsY[i] != 0 || placement.Glyphs[i] != face.GlyphIndex(Word[i]))
      return false;
    Out.Deltas[i] = static_cast<int16_t>(std::clamp<int32_t>(Face->GetWideCharWidth(Word[i]) - placement.Advances[i],
                                                             INT16_MIN, INT16_MAX));
  }
  return true;
}

// What the pair's kerning takes off the first character's advance, in 1/1000 em.
int16_t PairDelta(char16_t A, char16_t B, TPdfFontTrueType* Face, TShapedWords& Words) {
  if (const int16_t* known = Words.FindPair(A, B)) return *known;
  const char16_t pair[2] = {A, B};
  platform::text::TGlyphPlacement together, alone;
  Face->Face().ShapeRun(std::u16string_view(pair, 2), 0, 2, false, {}, together);
  Face->Face().ShapeRun(std::u16string_view(pair, 1), 0, 1, false, {}, alone);
  int16_t delta = 0;
  if (together.Count() == 2 && alone.Count() == 1)
    delta = static_cast<int16_t>(std::clamp<int32_t>(alone.Advances[0] - together.Advances[0], INT16_MIN, INT16_MAX));
  Words.AddPair(A, B, delta);
  return delta;
}

}  // namespace

// Simple left-to-right text whose words are all WinAnsi strings, written as one string
// with the kerning as adjustments between its characters ("[(AV) 74 (A)] TJ"): text
// extraction reads it as it reads any string. Deliberately word by word, as layout
// measures a line (its words, and the kerning where two meet): each word is shaped once
// for the face, however often it comes. False, with nothing written, when a word is no
// such string.
thread_local constinit int64_t PdfWinAnsiWordSteps = 0;

bool TPdfWrite::AddWinAnsiWords(std::u16string_view Chars, TPdfFontTrueType* Face, TPdfCanvas& Canvas) {
  TShapedWords& words = Face->ShapedWords();
  // Each character's delta, its word's and, at a word's end, the pair's where it meets
  // the next.
  std::vector<int16_t> deltas(Chars.size(), 0);
  for (size_t i = 0; i < Chars.size();) {
    // The word is cut at its longest before it is looked for: a run of one word read to
    // its end from every cut, the square of its length.
    const size_t limit = std::min(Chars.size(), i + TShapedWords::kMaxWordLength);
    size_t j = i;
    while (j < limit && Chars[j] != u' ') ++j;
    while (j < limit && Chars[j] == u' ') ++j;
    PdfWinAnsiWordSteps += int64_t(j - i);
    const std::u16string_view word = Chars.substr(i, j - i);
    const TShapedWord* known = words.Find(word);
    if (!known) {
      TShapedWord& kept = words.Add(word);
      kept.Literal = WinAnsiWordDeltas(word, Face, kept);
      known = &kept;
    }
    if (!known->Literal) return false;
    std::copy(known->Deltas.begin(), known->Deltas.end(), deltas.begin() + std::ptrdiff_t(i));
    if (j < Chars.size())
      deltas[j - 1] = static_cast<int16_t>(deltas[j - 1] + PairDelta(Chars[j - 1], Chars[j], Face, words));
    i = j;
  }
  TPdfPage* page = Canvas.CurrentPage();
  if (page && page->Font() != Face) Canvas.SetPDFFont(Face, page->FontSize());
  std::string body = "(";
  body.reserve(Chars.size() + 16);
  bool adjusted = false;
  int64_t pending = 0;
  char number[24];
  for (size_t i = 0; i < Chars.size(); ++i) {
    uint8_t code;
    WinAnsiCode(Chars[i], code);
    if (std::llabs(pending) > 1) {
      const auto written = std::to_chars(number, number + sizeof number, pending);
      body += ')';
      body.append(number, written.ptr);
      body += '(';
      pending = 0;
      adjusted = true;
    }
    if (code == '(' || code == ')' || code == '\\') body += '\\';
    body += static_cast<char>(code == 160 ? ' ' : code);
    TPdfFont::AddUsedWinAnsiChar(Face, code);
    pending += deltas[i];
  }
  body += ')';
  if (std::llabs(pending) > 1) {
    const auto written = std::to_chars(number, number + sizeof number, pending);
    body.append(number, written.ptr);
    adjusted = true;
  }
  if (adjusted) Add('[');
  Add(std::string_view(body));
  Add(adjusted ? std::string_view("] TJ\n") : kShowOperators[0]);
  return true;
}

void TPdfWrite::AddGlyphSlice(const TShapedRun& Run, int32_t From, int32_t To, TPdfCanvas& Canvas) {
  if (To <= From) return;
  const std::span<const uint16_t> glyphs(Run.Glyphs.data() + From, size_t(To - From));
  AddGlyphs(glyphs, Canvas, Run.Attrs.data() + From, Run.Placed ? Run.Advances.data() + From : nullptr,
            Run.Placed ? Run.Offsets.data() + From : nullptr);
}

void TPdfWrite::AddActualTextSpan(const TShapedRun& Run, int32_t FirstChar, int32_t CharCount, bool Reversed,
                                  int32_t FirstGlyph, int32_t LastGlyph, TPdfCanvas& Canvas, uint16_t Zwsp) {
  Add(kSpanOpen);
  for (int32_t i = 0; i < CharCount; ++i)
    AddHex4(Run.Chars[size_t(Reversed ? FirstChar + CharCount - 1 - i : FirstChar + i)]);
  Add(kSpanClose);
  AddGlyphSlice(Run, FirstGlyph, LastGlyph + 1, Canvas);
  if (Zwsp) Add('<').AddHex4(Zwsp).Add(std::string_view("> Tj\n"));
  Add(std::string_view("EMC\n"));
}

void TPdfWrite::AddShapedGlyphs(TShapedRun& run, TPdfFontTrueType* Font, TPdfCanvas& Canvas) {
  const int32_t n = static_cast<int32_t>(run.Chars.size()), g = run.G();
  if (n <= 0 || g <= 0) return;
  for (int32_t i = 0; i < n;) {
    int32_t j = i + 1;
    while (j < n && run.Clusters[size_t(j)] == run.Clusters[size_t(i)]) ++j;
    run.cs.push_back(i);
    run.cnt.push_back(j - i);
    run.cg.push_back(run.Clusters[size_t(i)]);
    i = j;
  }
  const int32_t K = run.K();
  run.Reversed = K > 1 && run.cg[1] < run.cg[0];
  run.first.assign(size_t(K), 0);
  run.last.assign(size_t(K), 0);
  run.visible.assign(size_t(K), 0);
  for (int32_t k = 0; k < K; ++k) {
    if (K == 1) {
      run.first[0] = 0;
      run.last[0] = g - 1;
    } else if (run.Reversed) {
      run.last[size_t(k)] = run.cg[size_t(k)];
      run.first[size_t(k)] = k == K - 1 ? 0 : run.cg[size_t(k) + 1] + 1;
    } else {
      run.first[size_t(k)] = run.cg[size_t(k)];
      run.last[size_t(k)] = k == K - 1 ? g - 1 : run.cg[size_t(k) + 1] - 1;
    }
  }
  const bool enabled = UniActualTextEnabled();
  bool multi = false, anyNeed = false;
  std::vector<bool> need(size_t(K), false);
  for (int32_t k = 0; k < K; ++k) {
    if (!run.ValidRange(k)) continue;
    int32_t v = 0, only = -1;
    for (int32_t x = run.first[size_t(k)]; x <= run.last[size_t(k)]; ++x)
      if (run.Visible(x)) {
        ++v;
        only = x;
      }
    run.visible[size_t(k)] = v;
    if (v == 1) {
      std::u16string text(run.Chars.substr(size_t(run.cs[size_t(k)]), size_t(run.cnt[size_t(k)])));
      // A right-to-left ligature's text is kept reversed, as its glyph is shown; a run of
      // one cluster (a lone lam-alef) has no cluster order to tell it by.
      if ((run.Reversed || (K == 1 && run.RTL)) && text.size() >= 2 && text.size() <= 8)
        std::reverse(text.begin(), text.end());
      Font->AddGlyphLogicalText(run.Glyphs[size_t(only)], text);
      // An emoji sequence of one picture (a family, a person at work) runs longer.
      if (text.size() > 8 && text.size() <= size_t(kMaxClusterChars) && Font->DrawsBitmaps())
        Font->AddBitmapGlyphText(run.Glyphs[size_t(only)], text);
    } else if (v > 1) {
      multi = true;
      // Unlike spans only where a glyph has no character of its own, every cluster of
      // several glyphs: a mark raised over its letter would read as a line of its own.
      if (run.Reversed || run.RTL) {
        need[size_t(k)] = true;
        anyNeed = true;
      }
      ClaimClusterText(run, k, Font);
    }
  }
  if (anyNeed && enabled && run.Covers(true)) {
    // Deliberately a span a word (between spaces) rather than a cluster: extraction
    // leaves no gaps inside a word whose clusters come in spans of their own.
    auto isSpace = [&](int32_t k) {
      for (int32_t i = 0; i < run.cnt[size_t(k)]; ++i)
        if (IsSpaceChar(run.Chars[size_t(run.cs[size_t(k)] + i)])) return true;
      return false;
    };
    int32_t emitted = 0;
    for (int32_t b = K - 1; b >= 0;) {
      if (isSpace(b)) {
        --b;
        continue;
      }
      int32_t a = b, chars = run.cnt[size_t(b)];
      bool wanted = need[size_t(b)], plain = run.PlainChars(b);
      while (a > 0 && !isSpace(a - 1) && chars < kMaxWordChars) {
        --a;
        chars += run.cnt[size_t(a)];
        wanted |= need[size_t(a)];
        plain &= run.PlainChars(a);
      }
      const int32_t firstGlyph = run.first[size_t(b)], lastGlyph = run.last[size_t(a)];
      if (wanted && plain && lastGlyph >= firstGlyph) {
        AddGlyphSlice(run, emitted, firstGlyph, Canvas);
        AddActualTextSpan(run, run.cs[size_t(a)], run.cs[size_t(b)] + run.cnt[size_t(b)] - run.cs[size_t(a)], true,
                          firstGlyph, lastGlyph, Canvas);
        emitted = lastGlyph + 1;
      }
      b = a - 1;
    }
    AddGlyphSlice(run, emitted, g, Canvas);
    return;
  }
  const bool forward = !run.Reversed && !run.RTL && enabled && run.Covers(false);
  multi = multi && forward;
  if (run.WordSpans && run.Placed && forward) {
    AddWordSpans(run, Font, Canvas);
    return;
  }
  if (multi) {
    int32_t emitted = 0;
    for (int32_t k = 0; k < K; ++k) {
      if (run.visible[size_t(k)] < 2 || !run.PlainChars(k)) continue;
      AddGlyphSlice(run, emitted, run.first[size_t(k)], Canvas);
      AddActualTextSpan(run, run.cs[size_t(k)], run.cnt[size_t(k)], false, run.first[size_t(k)], run.last[size_t(k)],
                        Canvas);
      emitted = run.last[size_t(k)] + 1;
    }
    AddGlyphSlice(run, emitted, g, Canvas);
    return;
  }
  AddGlyphSlice(run, 0, g, Canvas);
}

// Glyphs of a many-glyph cluster claim the characters that map to them; the first glyph
// that claims none takes what is left (given last first in a right-to-left run, as
// extraction reads those glyphs from the left).
void TPdfWrite::ClaimClusterText(const TShapedRun& Run, int32_t k, TPdfFontTrueType* Font) {
  if (Run.visible[size_t(k)] <= 1 || Run.cnt[size_t(k)] < 1 || Run.cnt[size_t(k)] > kMaxClusterChars) return;
  const int32_t n = std::min(Run.cnt[size_t(k)], kMaxClusterChars);
  std::vector<bool> claimed(size_t(n), false);
  int32_t remainder = -1;
  for (int32_t x = Run.first[size_t(k)]; x <= Run.last[size_t(k)]; ++x) {
    if (!Run.Visible(x)) continue;
    bool claims = false;
    for (int32_t i = 0; i < n; ++i)
      if (!claimed[size_t(i)] && Font->GetGlyphOfChar(Run.Chars[size_t(Run.cs[size_t(k)] + i)]) == Run.Glyphs[size_t(x)]) {
        claimed[size_t(i)] = true;
        claims = true;
        break;
      }
    if (!claims && remainder < 0) remainder = x;
  }
  std::u16string rest;
  for (int32_t i = 0; i < n; ++i)
    if (!claimed[size_t(i)]) rest += Run.Chars[size_t(Run.cs[size_t(k)] + i)];
  if ((Run.RTL || Run.Reversed) && rest.size() >= 2) std::reverse(rest.begin(), rest.end());
  if (remainder >= 0 && !rest.empty()) Font->AddGlyphLogicalText(Run.Glyphs[size_t(remainder)], rest);
}

void TPdfWrite::AddWordSpans(const TShapedRun& Run, TPdfFontTrueType* Font, TPdfCanvas& Canvas) {
  const int32_t K = Run.K();
  const uint16_t zwsp = Font->GetZwspGlyph();
  auto isSpace = [&](int32_t k) {
    for (int32_t i = 0; i < Run.cnt[size_t(k)]; ++i)
      if (IsSpaceChar(Run.Chars[size_t(Run.cs[size_t(k)] + i)])) return true;
    return false;
  };
  int32_t emitted = 0, a = 0;
  while (a < K) {
    if (isSpace(a)) {
      ++a;
      continue;
    }
    int32_t b = a, chars = Run.cnt[size_t(a)];
    while (b + 1 < K && !isSpace(b + 1) && chars < kMaxWordChars) chars += Run.cnt[size_t(++b)];
    const int32_t firstGlyph = Run.first[size_t(a)];
    int32_t lastGlyph = Run.last[size_t(b)];
    if (lastGlyph < firstGlyph) {
      a = b + 1;
      continue;
    }
    if (b + 1 < K && Run.cnt[size_t(b) + 1] == 1 && Run.Chars[size_t(Run.cs[size_t(b) + 1])] == u' ' &&
        Run.last[size_t(b) + 1] >= Run.first[size_t(b) + 1]) {
      ++b;
      lastGlyph = Run.last[size_t(b)];
    }
    AddGlyphSlice(Run, emitted, firstGlyph, Canvas);
    const int32_t firstChar = Run.cs[size_t(a)];
    AddActualTextSpan(Run, firstChar, Run.cs[size_t(b)] + Run.cnt[size_t(b)] - firstChar, false, firstGlyph,
                      lastGlyph, Canvas, zwsp);
    emitted = lastGlyph + 1;
    a = b + 1;
  }
  AddGlyphSlice(Run, emitted, Run.G(), Canvas);
}

TPdfWrite& TPdfWrite::AddGlyphs(std::span<const uint16_t> Glyphs, TPdfCanvas& Canvas, const uint16_t* Attrs,
                                const int32_t* Advances, const TPdfGlyphOffset* Offsets) {
  TPdfFontTrueType* font = fBitmapFace ? fBitmapFace : PageTrueTypeFont(Canvas);
  if (Glyphs.empty() || !font) return *this;
  // A face of colour bitmaps draws through Type 3 fonts of one-byte codes; the others
  // through their Unicode face, whose codes are two bytes.
  TPdfFontTrueType* const bitmaps = font->DrawsBitmaps() ? font->WinAnsiFont() : nullptr;
  TPdfFontTrueType* const unicode = bitmaps ? nullptr : font->CreateUnicodeFont();
  const float size = PageFontSize(Canvas);
  struct TCode {
    TPdfFont* Font;
    uint16_t Code, Width;
  };
  auto codeOf = [&](size_t i) {
    TCode c{unicode, 0, 0};
    if (bitmaps) {
      uint8_t code = 0;
      c.Font = bitmaps->BitmapFontOf(Glyphs[i], code, c.Width);
      c.Code = code;
    } else {
      c.Code = unicode->RegisterGlyph(Glyphs[i], c.Width);
    }
    return c;
  };
  auto addCode = [&](uint16_t Code) {
    if (!bitmaps) {
      AddHex4(Code);
      return;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char digits[2] = {kDigits[Code >> 4 & 15], kDigits[Code & 15]};
    Add(digits, 2);
  };
  TPdfFont* selected = nullptr;
  auto select = [&](TPdfFont* Font) {
    if (Font == selected) return;
    Canvas.SetPDFFont(Font, size);
    selected = Font;
  };
  if (unicode) select(unicode);
  auto visible = [&](size_t i) { return !Attrs || !(Attrs[i] & kPdfGlyphInvisible); };
  auto plain = [&] {
    bool open = false;
    for (size_t i = 0; i < Glyphs.size(); ++i) {
      if (!visible(i)) continue;
      const TCode c = codeOf(i);
      if (open && c.Font != selected) {
        Add(std::string_view("> Tj\n"));
        open = false;
      }
      select(c.Font);
      if (!open) Add('<');
      open = true;
      addCode(c.Code);
    }
    if (open) Add(std::string_view("> Tj\n"));
  };
  if (!Advances) {
    plain();
    return *this;
  }
  {
    int64_t sum = 0;
    bool needed = false;
    for (size_t i = 0; i < Glyphs.size() && !needed; ++i) {
      if (visible(i)) {
        const TCode c = codeOf(i);
        const TPdfGlyphOffset o = Offsets ? Offsets[i] : TPdfGlyphOffset{};
        if (o.dv != 0 || std::llabs(sum - o.du) > 1) needed = true;
        sum += c.Width;
      }
      sum -= Advances[i];
    }
    if (!needed && std::llabs(sum) <= 1) {
      plain();
      return *this;
    }
  }
  int64_t pending = 0, rise = 0;
  bool array = false, hex = false;
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    if (!visible(i)) {
      pending -= Advances[i];
      continue;
    }
    const TCode c = codeOf(i);
    const TPdfGlyphOffset o = Offsets ? Offsets[i] : TPdfGlyphOffset{};
    int64_t adjust = pending - o.du;
    // A new rise, or another Type 3 font, ends the array.
    if (o.dv != rise || c.Font != selected) {
      if (hex) Add('>');
      hex = false;
      if (array) {
        if (pending != o.du) {
          Add(static_cast<int64_t>(adjust));
          adjust = 0;
        }
        Add(std::string_view("] TJ\n"));
        array = false;
      }
      select(c.Font);
      if (o.dv != rise) {
        AddWithSpace(o.dv * double{size} / 1000, 3).Add(std::string_view("Ts\n"));
        rise = o.dv;
      }
    }
    if (!array) Add('[');
    array = true;
    if (std::llabs(adjust) > 1) {
      if (hex) Add('>');
      hex = false;
      Add(static_cast<int64_t>(adjust));
      adjust = 0;
    }
    if (!hex) Add('<');
    hex = true;
    addCode(c.Code);
    pending = o.du + c.Width + adjust - Advances[i];
  }
  if (hex) Add('>');
  if (std::llabs(pending) > 1) {
    if (!array) Add('[');
    array = true;
    Add(static_cast<int64_t>(pending));
  }
  if (array) Add(std::string_view("] TJ\n"));
  if (rise != 0) Add(std::string_view("0 Ts\n"));
  return *this;
}

// ---- The fallback road ----------------------------------------------------------------

void TPdfWrite::AddFallBackText(std::u16string_view Text, TPdfFontTrueType* Font, bool NextLine, TPdfCanvas& Canvas) {
  const bool symbol = Font && Font->IsSymbolFont();
  TPdfFontTrueType* main = Font ? Font->WinAnsiFont() : nullptr;
  TPdfPage* page = Canvas.CurrentPage();
  size_t i = 0;
  // A WinAnsi character the face has no glyph for goes the routed road, to a face that
  // has one; a soft hyphen shows only where layout broke the line, in a hyphen of its own.
  auto code = [&](size_t at, uint8_t& c) {
    if (Text[at] == 0x00AD) return false;
    if (WinAnsiCode(Text[at], c)) return !main || symbol || main->WinAnsiCodeDrawn(c);
    if (main) return false;
    c = '?';
    return true;
  };
  // The printable ASCII codes the face draws, as two masks.
  uint64_t drawnLow = ~uint64_t{0}, drawnHigh = ~uint64_t{0};
  if (main && !symbol) {
    drawnLow = drawnHigh = 0;
    for (int k = 0; k < 128; ++k)
      if (main->WinAnsiCodeDrawn(uint8_t(k))) (k < 64 ? drawnLow : drawnHigh) |= uint64_t{1} << (k & 63);
  }
  while (i < Text.size()) {
    uint8_t c;
    if (code(i, c) && !symbol) {
      if (main && page && page->Font() != main) Canvas.SetPDFFont(main, page->FontSize());
      TPdfFont* used = main ? main : (page ? page->Font() : nullptr);
      Add('(');
      // Room for a chunk at a time, its bytes stored through a local pointer: a store
      // through the writer's own could change that pointer, so it is read again each time.
      constexpr size_t kChunk = 64;
      bool more = true;
      while (more && i < Text.size()) {
        const size_t end = std::min(Text.size(), i + kChunk);
        Room(2 * (end - i));
        uint8_t* out = B;
        // The ASCII codes used (0 to 63, 64 to 127), marked in the font once a chunk.
        uint64_t low = 0, high = 0;
        for (; i < end; ++i) {
          const char16_t u = Text[i];
          // Printable ASCII is its own code.
          if (u >= 0x20 && u < 0x7F && (((u < 64 ? drawnLow : drawnHigh) >> (u & 63)) & 1)) {
            const auto b = static_cast<uint8_t>(u);
            // The backslash is stored always and kept only before a byte that needs it.
            *out = '\\';
            out += kLiteralEscapes[b];
            *out++ = b;
            const uint64_t bit = uint64_t{1} << (b & 63);
            low |= b < 64 ? bit : 0;
            high |= b < 64 ? 0 : bit;
            continue;
          }
          if (!code(i, c)) {
            more = false;
            break;
          }
          if (c == '(' || c == ')' || c == '\\') *out++ = '\\';
          *out++ = c == 160 ? ' ' : c;
          TPdfFont::AddUsedWinAnsiChar(used, c);
        }
        TPdfFont::AddUsedAsciiChars(used, low, high);
        B = out;
      }
      Add(')').Add(kShowOperators[NextLine ? 1 : 0]);
      NextLine = false;
      continue;
    }
    do {
      const char16_t u = Text[i];
      uint32_t cp = u;
      size_t step = 1;
      if (IsHigh(u) && i + 1 < Text.size() && IsLow(Text[i + 1])) {
        cp = 0x10000 + ((u - 0xD800u) << 10) + (Text[i + 1] - 0xDC00u);
        step = 2;
      }
      if (!IsIgnorableChar(u) && u != 0x00AD) AddRoutedCodePoint(cp, Canvas, main, NextLine);
      i += step;
    } while (!symbol && i < Text.size() && !code(i, c));
    CloseFontRun(Canvas, &NextLine);
  }
  FinishFontRuns(Canvas, main);
}

void TPdfWrite::AddRoutedCodePoint(uint32_t CodePoint, TPdfCanvas& Canvas, TPdfFontTrueType* Font, bool& NextLine) {
  if (!Font) return;
  if (Font->WinAnsiFont() != Font) throw platform::Exception(std::string_view("Assertion failure"));
  TPdfGlyphRouteResult route;
  Canvas.RouteCodePoint(CodePoint, Font, rmUse, route);
  TPdfDocument* doc = Canvas.Doc();
  if (doc->PDFA() != pdfaNone && !route.Found && !doc->HasFontFallBack())
    throw platform::Exception(std::string_view(
        "PDFA expects font fallback to be enabled, and the required font is not available on this system"));
  if (route.Found && route.Font && route.Font->DrawsBitmaps()) {
    // A colour bitmap glyph, in a Type 3 font of its own.
    CloseFontRun(Canvas, &NextLine);
    if (NextLine) Canvas.MoveToNextLine();
    NextLine = false;
    const uint16_t glyph = route.Glyph;
    const TBitmapFaceScope scope(fBitmapFace, route.Font);
    AddGlyphs(std::span<const uint16_t>(&glyph, 1), Canvas, nullptr, nullptr, nullptr);
    return;
  }
  StartFontRun(Canvas, route.Font ? route.Font : Font, route.Route, NextLine);
  AddHex4(route.OutputGlyph);
}

void TPdfWrite::StartFontRun(TPdfCanvas& Canvas, TPdfFontTrueType* Font, uint8_t Route, bool& NextLine) {
  TPdfFontTrueType* unicode = Font->CreateUnicodeFont();
  if (fRunFont && fRunFont != unicode) CloseFontRun(Canvas, &NextLine);
  Canvas.SetPDFFont(unicode, PageFontSize(Canvas));
  if (!fRunFont) Add('<');
  fRunFont = unicode;
  fRunRoute = Route;
}

void TPdfWrite::CloseFontRun(TPdfCanvas& Canvas, bool* NextLine) {
  if (!fRunFont) return;
  const int op = NextLine && *NextLine ? 1 : 0;
  if (NextLine) *NextLine = false;
  fRunFont = nullptr;
  Add('>').Add(kShowOperators[op]);
  if (Canvas.FakeBoldWrap()) Canvas.ApplyFakeBold();
}

void TPdfWrite::FinishFontRuns(TPdfCanvas& Canvas, TPdfFontTrueType* Font) {
  CloseFontRun(Canvas, nullptr);
  TPdfPage* page = Canvas.CurrentPage();
  if (Font && page && page->Font() != Font) Canvas.SetPDFFont(Font, page->FontSize());
}

}  // namespace tarnel
