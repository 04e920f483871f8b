// The text element's box pass: its font, the widths of its runs, and the runs turned
// into the line blocks of its container's flow, white space collapsing as the
// white-space property says (CSS Text 3, section 4: white space processing).
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmldraw/text/TextPaint.h"

namespace vyk {

TTextLayoutSeams& TextLayoutSeams() {
  static TTextLayoutSeams seams;
  return seams;
}

THtCanvasClass THtDocument::GetCanvasClass() const {
  if (CanvasClass) return CanvasClass;
  return HtDefaultCanvasClass ? HtDefaultCanvasClass : &THtCanvas::ClassInfo;
}

THtFontCollection* THtDocument::GetFontCollection() const {
  return FontCollection ? FontCollection : GetCanvasClass()->SharedFontCollection();
}

THtCanvasClass TTextElement::MeasuringClass() const {
  if (Document) return Document->GetCanvasClass();
  return HtDefaultCanvasClass ? HtDefaultCanvasClass : &THtCanvas::ClassInfo;
}

namespace {

// A tab is this wide per character in a container with tab stops, until the line
// builder moves it to its stop.
constexpr float kTabCellWidth = 24;
// Runs measured between two looks at the layout time budget.
constexpr int32_t kBudgetCheckEvery = 64;

bool Collapses(TWhiteSpace Ws) { return Ws == wsNormal || Ws == wsNowrap || Ws == wsPreLine; }
bool Preserves(TWhiteSpace Ws) { return Ws == wsPre || Ws == wsPreWrap; }

bool IsBlankText(const String& S) {
  return std::all_of(S.begin(), S.end(), [](char16_t C) { return C <= u' '; });
}

bool IsHangul(char16_t C) { return (C >= 0xAC00 && C <= 0xD7A3) || (C >= 0x3130 && C <= 0x318F); }

float SurfaceScale(THtDocument* Doc) { return Doc ? Doc->ScaleFactor() : 1; }

float FontScale(THtDocument* Doc) {
  const TTextLayoutSeams& seams = TextLayoutSeams();
  return Doc && seams.FontScale ? seams.FontScale(Doc) : 1;
}

bool HasZeroSize(const THtFont* Font) { return !Font || Font->Size() == 0; }

// Compared as bytes: comparing character by character costs more than the rest of a
// font check that keeps its font.
bool SameText(const String& A, const String& B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
}

// Runs longer than this are measured every time: long runs seldom come again.
constexpr int32_t kMaxKeptRunLength = 48;
// The widths kept at most; the lot is forgotten when it is full.
constexpr size_t kMaxKeptWidths = 1 << 16;

// East Asian characters that stand alone: kana, CJK symbols and ideographs, Hangul
// syllables and the full- and half-width forms, without their combining marks (tone
// and voicing marks).
bool IsEastAsianAlone(char16_t C) {
  if (C >= 0x3000 && C <= 0x9FFF) return !(C >= 0x302A && C <= 0x302F) && C != 0x3099 && C != 0x309A;
  return (C >= 0xAC00 && C <= 0xD7A3) || (C >= 0xF900 && C <= 0xFAFF) || (C >= 0xFF00 && C <= 0xFFEF);
}

// Whether a run's width is its own: Latin letters and signs without combining marks,
// and East Asian characters, which no canvas shapes or joins with the characters
// around them.
bool MeasuresAlone(std::u16string_view Run) {
  return std::all_of(Run.begin(), Run.end(),
                     [](char16_t C) { return (C >= u' ' && C < 0x0300) || IsEastAsianAlone(C); });
}

// The run's characters when its width may be kept: short, wholly inside the text, and
// measured alone; else nothing.
std::u16string_view KeepableRun(const String& Text, int32_t Start, int32_t Count) {
  if (Start < 1 || Count < 1 || Count > kMaxKeptRunLength || Start - 1 > int64_t(Text.size()) - Count) return {};
  const std::u16string_view run = std::u16string_view(Text).substr(size_t(Start - 1), size_t(Count));
  return MeasuresAlone(run) ? run : std::u16string_view();
}

bool SameTextStyle(const THtTextStyle& A, const THtTextStyle& B) {
  return A.WordSpacing == B.WordSpacing && A.LetterSpacing == B.LetterSpacing && A.Opacity == B.Opacity &&
         A.Overflow == B.Overflow && A.Shadow == B.Shadow && A.RTL == B.RTL && A.EditorMode == B.EditorMode &&
         A.Color == B.Color && A.ShadowColor == B.ShadowColor && A.DecorationColor == B.DecorationColor &&
         A.DecorationStyle == B.DecorationStyle && A.ShadowX == B.ShadowX && A.ShadowY == B.ShadowY &&
         A.ShadowBlur == B.ShadowBlur && A.WritingMode == B.WritingMode && A.UnicodeBidi == B.UnicodeBidi &&
         A.FontFeatures == B.FontFeatures;
}

// The widths of one measuring set-up: the canvas class, the font in its current state,
// the text style and the scale.
struct TRunWidthSetup {
  THtCanvasClass Meter = nullptr;
  THtFont* Font = nullptr;
  uint32_t FontStyle = 0;
  float FontHeight = 0;
  float FontSize = 0;
  float FontScale = 0;
  THtFontStretch Stretch = fsStretchNormal;
  std::vector<String> FontFeatureSettings;
  THtTextStyle TextStyle;
  float Scale = 0;
  struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>{}(S); }
  };
  std::unordered_map<std::u16string, float, TTextHash, std::equal_to<>> Widths;

  bool Matches(THtCanvasClass AMeter, const THtFont* AFont, const THtTextStyle& AStyle, float AScale) const {
    return Meter == AMeter && Font == AFont && FontStyle == AFont->Style().Bits() &&
           FontHeight == AFont->Height() && FontSize == AFont->Size() && FontScale == AFont->Scale() &&
           Stretch == AFont->Stretch && Scale == AScale && FontFeatureSettings == AFont->FontFeatureSettings &&
           SameTextStyle(TextStyle, AStyle);
  }
};

struct TRunWidths {
  std::vector<std::unique_ptr<TRunWidthSetup>> Setups;
  size_t Kept = 0;

  TRunWidthSetup& For(THtCanvasClass Meter, THtFont* Font, const THtTextStyle& Style, float Scale) {
    // Neighbouring text mostly shares its set-up: the last one found is looked at first.
    for (size_t i = Setups.size(); i-- > 0;)
      if (Setups[i]->Matches(Meter, Font, Style, Scale)) {
        if (i + 1 != Setups.size()) std::swap(Setups[i], Setups.back());
        return *Setups.back();
      }
    auto setup = std::make_unique<TRunWidthSetup>();
    setup->Meter = Meter;
    setup->Font = Font;
    setup->FontStyle = Font->Style().Bits();
    setup->FontHeight = Font->Height();
    setup->FontSize = Font->Size();
    setup->FontScale = Font->Scale();
    setup->Stretch = Font->Stretch;
    setup->FontFeatureSettings = Font->FontFeatureSettings;
    setup->TextStyle = Style;
    setup->Scale = Scale;
    Setups.push_back(std::move(setup));
    return *Setups.back();
  }
};

constinit thread_local TRunWidths* tRunWidths = nullptr;

}  // namespace

TRunWidthScope::TRunWidthScope() {
  if (tRunWidths) return;
  tRunWidths = new TRunWidths();
  FOpened = true;
}

TRunWidthScope::~TRunWidthScope() {
  if (!FOpened) return;
  delete tRunWidths;
  tRunWidths = nullptr;
}

bool TTextElement::ApplyFont(float COpacity, bool ApplyColor) {
  THtCanvasClass meter = MeasuringClass();
  const float scale = SurfaceScale(Document);
  // The widths hold the letter spacing they were measured with: a style for another
  // medium may set another one without changing the font.
  const bool remeasure =
      Runs && Runs->Count() > 0 &&
      ((Runs->FontScale != scale && !meter->GetFlags().Contains(hcfCacheTextWidth)) ||
       ElementRareData().MeasuredLetterSpacing != TextStyle->LetterSpacing);
  bool lookedUp = false;
  THtFont* before = Font;
  TBaseElementStyle* s = BaseStyle();
  if (s && (HasTextFlag(tfFontChanged) || !Font || HasTextFlag(tfRelativeFont))) {
    SetTextFlagBit(tfFontChanged, false);
    const float size = s->IntFontSize * FontScale(Document);
    // A family of the document's own fonts is looked up by the name its faces were
    // registered under, as element styles do.
    const String family = Document ? Document->CustomFontFaceName(s->FontFamily(), s->TextStyle()) : s->FontFamily();
    const String& locale = Document ? Document->FontLocale : kNoText;
    THtFontStyles fontStyle = Font ? Font->Style() : THtFontStyles();
    fontStyle.Exclude(hfsUnderline);
    fontStyle.Exclude(hfsStrikeOut);
    const bool keep = Font && Font->Height() == size && fontStyle == s->FontStyle() && SameText(Font->Name(), family) &&
                      (!Font->ClassType()->LocaleSensitive() || Font->Locale() == locale);
    THtFontCollection* fonts =
        keep ? nullptr : Document ? Document->GetFontCollection() : meter->SharedFontCollection();
    if (fonts) {
      Font = fonts->GetFontForLocale(family, size, s->TextStyle(), locale);
      if (Font) Font->SetScale(scale);
      TMeasure declared;
      s->DeclaredFontSize(declared);
      const TMeasureUnit unit = declared.FMUnit;
      SetTextFlagBit(tfRelativeFont, unit == muPercent || unit == muVW || unit == muVH);
      lookedUp = true;
    }
  }
  if (Font != before || remeasure) MeasureRuns();
  if (ApplyColor) {
    TextStyle.Set(&THtTextStyle::Opacity, COpacity);
    RefreshTextColors(this);
    if (Font && s) Font->ApplyStyle(s->TextStyle());
    if (s) TextStyle.Set(&THtTextStyle::DecorationStyle, s->TextDecorationStyle());
  }
  return lookedUp;
}

void TTextElement::MeasureRuns() {
  if (HasElementRareData()) EnsureElementRareData().RunKerning.clear();
  if (!Runs || Runs->Count() == 0) return;
  // Noted first: runs left unmeasured by the layout budget are prepared again anyway.
  if (TextStyle->LetterSpacing != 0 || HasElementRareData())
    EnsureElementRareData().MeasuredLetterSpacing = TextStyle->LetterSpacing;
  THtCanvasClass meter = MeasuringClass();
  const float scale = Document && Document->Paged ? float(Document->PrintDPI) / 96 : SurfaceScale(Document);
  // Running bands give the page count, not known yet, the room of its digits.
  int32_t countDigits = 0;
  if (Document && Document->PageCountDigits >= 1 && Text().find(HtPageCountMarker) != String::npos &&
      IsInRunningElement(this))
    countDigits = std::max(Document->PageCountDigits, NumPagesDigits(this));
  const TTextLayoutSeams& seams = TextLayoutSeams();
  const bool budget = Document && seams.HasLayoutBudget && seams.LayoutBudgetSpent && seams.HasLayoutBudget(Document);
  const bool zero = HasZeroSize(Font);
  TRunWidthSetup* kept = tRunWidths && !zero ? &tRunWidths->For(meter, Font, TextStyle, scale) : nullptr;
  auto keptWidth = [&](std::u16string_view Run, int32_t Start, int32_t Count) {
    if (auto hit = kept->Widths.find(Run); hit != kept->Widths.end()) return hit->second;
    if (++tRunWidths->Kept > kMaxKeptWidths) {
      for (auto& setup : tRunWidths->Setups) setup->Widths.clear();
      tRunWidths->Kept = 1;
    }
    const float w = meter->MeasureString(Text(), Font, TextStyle, scale, Start, Count);
    kept->Widths.emplace(std::u16string(Run), w);
    return w;
  };
  const std::span<TObject* const> runs = Runs->List();
  for (int32_t i = 0; i < int32_t(runs.size()); ++i) {
    if (budget && i % kBudgetCheckEvery == kBudgetCheckEvery - 1 && seams.LayoutBudgetSpent(Document)) {
      // Measured again on a later pass.
      SetTextFlagBit(tfTextPrepared, false);
      return;
    }
    THtTextRun* run = static_cast<THtTextRun*>(runs[size_t(i)]);
    if (run->Flags.Contains(trfSpace)) continue;
    if (zero) {
      run->LogicalWidth = 0;
      continue;
    }
    String filled;
    if (countDigits > 0 && run->Count >= int32_t(HtPageCountMarker.size()) &&
        FillPageCountMarker(countDigits, Text(), run->Start, run->Count, filled))
      run->LogicalWidth = meter->MeasureString(filled, Font, TextStyle, scale, 1, int32_t(filled.size()));
    else if (const std::u16string_view own = KeepableRun(Text(), run->Start, run->Count); kept && !own.empty())
      run->LogicalWidth = keptWidth(own, run->Start, run->Count);
    else
      run->LogicalWidth = meter->MeasureString(Text(), Font, TextStyle, scale, run->Start, run->Count);
  }
  if (!zero)
    KernRuns();
  else if (HasElementRareData())
    EnsureElementRareData().RunKerning.clear();
  Runs->FontScale = SurfaceScale(Document);
}

void TTextElement::KernRuns() {
  if (!Runs || !Font) return;
  THtCanvasClass meter = MeasuringClass();
  const bool collapse = !Preserves(GetWhiteSpace());
  for (int32_t i = 0; i + 1 < Runs->Count(); ++i) {
    const float x = KernBetweenRuns(meter, Font, Text(), Runs.get(), i, collapse);
    if (x == 0) continue;
    THtTextRun* run = Runs->GetRun(i);
    if (run->Flags.Contains(trfSpace)) {
      std::vector<float>& kerning = EnsureElementRareData().RunKerning;
      if (kerning.empty()) kerning.assign(size_t(Runs->Count()), 0);
      kerning[size_t(i)] = x;
    } else {
      run->LogicalWidth += x;
    }
  }
}

void TTextElement::MeasureSpaceRuns() {
  FirstRunIndex = 0;
  if (!Runs || Runs->Count() == 0) {
    LastRunIndex = -1;
    return;
  }
  LastRunIndex = Runs->Count() - 1;
  const float sp = (Font ? Font->SpaceWidth : 0) + TextStyle->LetterSpacing + TextStyle->WordSpacing;
  const TBaseElementStyle* cs = Container ? Container->BaseStyle() : nullptr;
  const bool tabCells = cs && cs->PropertySet.Contains(cspTabStops);
  const TWhiteSpace ws = GetWhiteSpace();
  // Read straight from the list: every index below lies inside it.
  const std::span<TObject* const> runs = Runs->List();
  const auto runAt = [&](int32_t i) { return static_cast<THtTextRun*>(runs[size_t(i)]); };
  const auto blank = [&](int32_t i) { return runAt(i)->Flags.Contains(trfBlank); };
  if (Collapses(ws)) {
    if (HasTextFlag(tfLeftIsBlock))
      while (FirstRunIndex <= LastRunIndex && blank(FirstRunIndex)) ++FirstRunIndex;
    if (HasTextFlag(tfRightIsBlock))
      while (LastRunIndex >= FirstRunIndex && blank(LastRunIndex)) --LastRunIndex;
  }
  const bool zero = HasZeroSize(Font);
  const std::vector<float>& runKerning = RunKerning();
  const auto kerning = [&](int32_t i) { return size_t(i) < runKerning.size() ? runKerning[size_t(i)] : 0.0f; };
  for (int32_t i = FirstRunIndex; i <= LastRunIndex; ++i) {
    THtTextRun* run = runAt(i);
    if (!run->Flags.Contains(trfSpace)) continue;
    // Hidden only by an earlier pass, perhaps under another white-space value.
    run->Flags.Exclude(trfHidden);
    const bool tabCell = tabCells && run->Flags.Contains(trfTab);
    if (!run->Flags.Contains(trfBlank) || Preserves(ws)) {
      run->LogicalWidth = (zero      ? 0
                           : tabCell ? kTabCellWidth * float(run->Count)
                                     : sp * float(run->Count)) +
                          kerning(i);
      continue;
    }
    run->LogicalWidth = (zero ? 0 : tabCell ? kTabCellWidth * float(run->Count) : sp) + kerning(i);
    if (tabCell) continue;
    // The white space that follows folds into this run; under pre-line every newline
    // stays a forced break of its own (CSS Text 3, 4.1.1), so two make an empty line.
    int32_t j = i + 1;
    for (; j < int32_t(runs.size()) && blank(j); ++j) {
      THtTextRun* next = runAt(j);
      if (tabCells && next->Flags.Contains(trfTab)) break;
      if (ws == wsPreLine && next->Flags.Contains(trfLineBreak)) break;
      next->LogicalWidth = 0;
      next->Flags.Include(trfHidden);
    }
    i = std::max(i, std::min(j, LastRunIndex + 1) - 1);
  }
}

void TTextElement::AddRunBlocks(TFlow* Flow) {
  int32_t kept = 0;
  if (LastRunIndex >= FirstRunIndex && Runs && Flow) {
    const TWhiteSpace ws = GetWhiteSpace();
    TBaseElementStyle* s = BaseStyle();
    const bool isBr = HasFlag(efLineBreak);
    const bool isWbr = FTag == u"wbr";
    const TBaseElementStyle* cs = Container ? Container->BaseStyle() : nullptr;
    const bool tabCells = cs && cs->PropertySet.Contains(cspTabStops);
    // Looked up only once a lone Hangul syllable could break: it matters for nothing else.
    int8_t keepAll = -1;
    const auto keepsAll = [&] {
      if (keepAll < 0) keepAll = s && s->WordBreak() == wbKeepAll;
      return keepAll == 1;
    };
    const TVAlign valign = s && s->Display() == dsInline ? s->VerticalAlign() : vaBaseLine;
    const TFlow::TTextTraits traits = Flow->TextTraitsOf(this);
    const float lineHeight = Font ? Font->LineHeight : 0;
    const float ascent = Font ? Font->Ascent : 0;
    const std::span<TObject* const> runs = Runs->List();
    const int32_t last = std::min(LastRunIndex, Runs->Count() - 1);
    // A block for each run at most: the list grows once.
    const int32_t most = last - std::max(FirstRunIndex, 0) + 1;
    if (LineBlocks.Capacity() < most) LineBlocks.SetCapacity(most);
    // The last block of the chain that is no marker, carried along: an added text block
    // becomes it, a hidden one leaves it.
    const THtLineBlock* realLast = Flow->LastRealBlock();
    for (int32_t i = std::max(FirstRunIndex, 0); i <= last; ++i) {
      const THtTextRun* run = static_cast<const THtTextRun*>(runs[size_t(i)]);
      THtTextRunFlags flags = run->Flags;
      if (flags.Contains(trfHidden)) {
        if (!(flags.Contains(trfLineBreak) && Preserves(ws))) continue;
        flags.Exclude(trfHidden);
      }
      THtLineBlock* b = kept < LineBlocks.Count() ? static_cast<THtLineBlock*>(LineBlocks.List()[size_t(kept)])
                                                  : LineBlocks.CreateBlock(this);
      b->LogicalWidth = run->LogicalWidth;
      b->HangMark = false;
      b->TabTwin = false;
      b->Start = run->Start;
      b->Bidi = run->Bidi;
      b->ResetIsolation();
      b->LogicalHeight = lineHeight;
      b->Ascent = ascent;
      b->VAlign = valign;
      const bool blank = flags.Contains(trfBlank);
      switch (ws) {
        case wsNowrap:
          if (isBr) {
            b->Flags = {trfText, trfLineBreak};
            b->LogicalWidth = 1;
          } else {
            b->Flags = flags;
            for (THtTextRunFlag f : {trfBreakBefore, trfBreakAfter, trfLineBreak}) b->Flags.Exclude(f);
            b->Flags.Include(trfText);
          }
          b->Count = blank ? 1 : run->Count;
          if (blank) b->Flags.Include(trfCollapsible);
          break;
        case wsPre:
          b->Count = run->Count;
          b->Flags = flags;
          b->Flags.Exclude(trfBreakBefore);
          b->Flags.Exclude(trfBreakAfter);
          b->Flags.Include(trfText);
          if (b->Flags.Contains(trfLineBreak)) b->LogicalWidth = 0;
          break;
        default:  // normal, pre-line, pre-wrap
          b->Flags = flags;
          b->Flags.Include(trfText);
          if (isBr) {
            b->Flags.Include(trfLineBreak);
            b->LogicalWidth = 1;
          } else if (ws == wsNormal) {
            b->Flags.Exclude(trfLineBreak);
          }
          if (blank && ws != wsPreWrap) {
            if (tabCells && flags.Contains(trfTab)) {
              b->Count = run->Count;
            } else {
              b->Count = 1;
              b->Flags.Exclude(trfTab);
            }
            // A newline kept under pre-line is a forced break, not white space that collapses.
            const bool keptBreak = ws == wsPreLine && flags.Contains(trfLineBreak);
            if (keptBreak) b->LogicalWidth = 1;  // as a br element's
            if ((!isBr || (tabCells && flags.Contains(trfTab))) && !keptBreak) b->Flags.Include(trfCollapsible);
          } else {
            b->Count = run->Count;
          }
          // Korean under keep-all breaks between words only, not between syllables.
          if (run->Count == 1 && !flags.Contains(trfSpace) &&
              (b->Flags.Contains(trfBreakBefore) || b->Flags.Contains(trfBreakAfter)) && run->Start >= 1 &&
              size_t(run->Start) <= Text().size() && IsHangul(Text()[size_t(run->Start) - 1]) && keepsAll()) {
            b->Flags.Exclude(trfBreakBefore);
            b->Flags.Exclude(trfBreakAfter);
          }
          if (ws == wsPreWrap && b->Flags.Contains(trfLineBreak)) b->LogicalWidth = 1;
          break;
      }
      if (isWbr) {
        b->LogicalWidth = 0;
        b->Flags.Include(trfBreakAfter);
      }
      bool added;
      if (TFlow::TakesTextPath(b)) {
        added = Flow->AddTextBlock(b, traits, realLast);
        if (added) realLast = b;
      } else {
        added = Flow->AddBlock(b, &traits);
        realLast = Flow->LastRealBlock();
      }
      if (added) {
        ++kept;
      } else {
        // Reused for the next run; out of any chain an earlier pass left it in.
        b->RemoveFromFlow();
      }
    }
  }
  // Deliberately also when no run is shown: blocks of an earlier pass must not stay.
  while (LineBlocks.Count() > kept) LineBlocks.Delete(LineBlocks.Count() - 1);
  // The list grew in steps; the next pass mostly makes as many blocks again.
  if (LineBlocks.Capacity() > kept) LineBlocks.SetCapacity(kept);
}

bool TTextElement::RefitRunBlocks() {
  if (LineBlocks.Count() == 0) return false;
  if (!HasTextFlag(tfTextPrepared)) PrepareTextContent();
  if (!Runs) return false;
  ApplyFont(1, false);
  MeasureSpaceRuns();
  std::vector<const THtTextRun*> shown;
  const std::span<TObject* const> runs = Runs->List();
  for (int32_t i = std::max(FirstRunIndex, 0); i <= std::min(LastRunIndex, Runs->Count() - 1); ++i) {
    const auto* run = static_cast<const THtTextRun*>(runs[size_t(i)]);
    if (!run->Flags.Contains(trfHidden)) shown.push_back(run);
  }
  if (shown.size() != size_t(LineBlocks.Count())) return false;
  for (size_t i = 0; i < shown.size(); ++i) {
    THtLineBlock* b = LineBlocks.GetBlock(int32_t(i));
    b->Start = shown[i]->Start;
    b->LogicalWidth = shown[i]->LogicalWidth;
    if (!shown[i]->Flags.Contains(trfBlank)) b->Count = shown[i]->Count;
  }
  return true;
}

void TTextElement::CalcBoxes(TFlow* Flow) {
  AskTemplate();
  Empty = FContent.empty();
  if (Empty || !Flow) {
    if (Empty) LineBlocks.Clear();
    return;
  }
  if (!HasTextFlag(tfTextPrepared)) PrepareTextContent();
  Empty = Text().empty();
  const TWhiteSpace ws = GetWhiteSpace();
  const bool blankText = IsBlankText(Text());
  if (HasTextFlag(tfNearBlock)) SetTextFlagBit(tfSpaceElement, ws == wsNormal && blankText);
  TransformText();
  if ((ws == wsNormal || ws == wsNowrap) && HasTextFlag(tfNearBlock) && blankText) {
    Empty = !HasFlag(efLineBreak);
    LineBlocks.Clear();
    return;
  }
  ApplyFont(1, false);
  MeasureSpaceRuns();
  AddRunBlocks(Flow);
  Empty = LineBlocks.Count() == 0;
}

}  // namespace vyk
