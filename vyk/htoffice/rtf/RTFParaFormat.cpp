// The paragraph words of the RTF processor (indents, spacing, alignment, tab stops,
// page breaks, line spacing), the style sheet, and the character and text words that
// raise, lower, underline or strike text.
#include <algorithm>
#include <string>

#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/rtf/RTFCharFormat.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htoffice/rtf/RTFSections.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

String Num(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

// Twips as whole pixels.
String TwipsPx(int64_t Twips) { return Num(TwipsToPx(ClampTwips(Twips))) + u"px"; }

// The largest size a font may have, in points.
constexpr double kMaxFontPoints = 1638;

// A paragraph without font metrics is laid out at this multiple of its size.
constexpr double kDefaultLineFactor = 1.15;

}  // namespace

// --- paragraph properties ---

void TRTFProcessor::DoPard() {
  TRTFState& s = *FState;
  s.ParaStyle.Clear();
  s.LineSpacing = 0;
  s.LineMultiple = 0;
  if (!FInRowDef) s.InTable = false;
  FInRowDef = false;
  s.ListLevel = 0;
  s.ListOverride = 0;
  ClearRtfBorderWidths(s.Border);
  SetCodePage(FAnsiCodePage);
  FParaReset = true;
  FPnLevel = -1;
}

void TRTFProcessor::DoPlain() {
  FlushText();
  SetCodePage(FAnsiCodePage);
  // The font goes with the character formatting, and so does its code page: text after
  // \plain decodes in the document's code page, as its family is the default one.
  FState->FontCodePage = 0;
  FTokenizer->SetFontCodePage(0);
  FState->CharStyle.Clear();
}

void TRTFProcessor::DoLi() { FState->ParaStyle.SetValue(u"margin-left", TwipsPx(FTokenizer->FToken.Param)); }
void TRTFProcessor::DoSb() { FState->ParaStyle.SetValue(u"margin-top", TwipsPx(FTokenizer->FToken.Param)); }
void TRTFProcessor::DoSa() { FState->ParaStyle.SetValue(u"margin-bottom", TwipsPx(FTokenizer->FToken.Param)); }
void TRTFProcessor::DoQc() { FState->ParaStyle.SetValue(u"text-align", u"center"); }
void TRTFProcessor::DoQj() { FState->ParaStyle.SetValue(u"text-align", u"justify"); }
void TRTFProcessor::DoQl() { FState->ParaStyle.SetValue(u"text-align", u"left"); }
void TRTFProcessor::DoQr() { FState->ParaStyle.SetValue(u"text-align", u"right"); }
void TRTFProcessor::DoPage() {
  TCSSStyleSet& style = FState->ParaStyle;
  if (FDest == FHTMLDest.get()) {
    style.SetValue(u"page-break-after", u"always");
    return;
  }
  // A page break has no place in a table cell, a header, a footer or a note: it is
  // dropped there, as LibreOffice does.
  if (FDest != FMainDest.get() || FState->InTable) return;
  const TRTFParaList& paras = FMainDest->Paras;
  const int32_t done = paras.Count() - (FPara ? 1 : 0);
  // At the top of the document or right after another break (one that stands alone or
  // ends the paragraph before) the page is meant to stay blank: it keeps an empty
  // paragraph, which an empty page would otherwise lose.
  const TRTFPara* before = done > 0 ? paras.Para(done - 1) : nullptr;
  const bool blankPage = !before || before->Raw ||
                         (before->State && before->State->ParaStyle.GetValue(u"page-break-after") == u"always");
  if (!blankPage && FText.TotalLength() == 0 && (!FPara || FPara->Text.empty())) {
    // Before the paragraph's first text the break stands alone: an empty paragraph
    // ending with it would leave an empty line at the foot of the page before.
    if (FTextMode) return;
    if (!FPara) NewPara();
    FPara->Raw = true;
    FPara->Text = String(kPageBreakDiv);
    FPara = nullptr;
    return;
  }
  // The break stands where the word does: the paragraph so far ends with it, and the
  // text after it goes on on the next page in a paragraph of the same properties.
  const String kept = style.GetValue(u"page-break-after");
  if (!FPara) NewPara();
  style.SetValue(u"page-break-after", u"always");
  EndPara();
  TCSSStyleSet& next = FState->ParaStyle;
  if (int32_t at = 0; kept.empty() && next.Find(u"page-break-after", at))
    next.Delete(at);
  else
    next.SetValue(u"page-break-after", kept);
}

void TRTFProcessor::DoTx() {
  const String stop = TwipsPx(FTokenizer->FToken.Param);
  const String stops = FState->ParaStyle.GetValue(u"tab-stops");
  // Stops are whole words: 48px is not inside 148px.
  const String padded = stops + u" ";
  if (padded.find(u" " + stop + u" ") != String::npos) return;
  FState->ParaStyle.SetValue(u"tab-stops", stops + u" " + stop);
}

void TRTFProcessor::DoSl() {
  FState->LineSpacing = ClampTwips(FTokenizer->FToken.Param);
  ApplyLineHeight();
}

void TRTFProcessor::DoSlMult() {
  FState->LineMultiple = ClampTwips(FTokenizer->FToken.Param);
  int32_t at = 0;
  if (FState->ParaStyle.Find(u"line-height", at)) ApplyLineHeight();
}

// --- text words ---

void TRTFProcessor::DoLine() {
  FlushText();
  // In plain text a line end, so that the lines' words stay apart.
  if (FTextMode)
    FDest->AddText(u"\r\n");
  else
    FDest->AddHTML(u"<br>");
}

void TRTFProcessor::DoTab() {
  FlushText();
  // Deliberately a bare tab in plain text, which takes no markup.
  if (FTextMode)
    CurrentPara()->Text += u"\t";
  else
    CurrentPara()->Text += u"<span style=\"font-family: Arial\">\t</span>";
}

void TRTFProcessor::DoStrike() {
  SetCharProp(u"text-decoration", FTokenizer->FToken.Param != 0 ? u"line-through" : u"");
}
void TRTFProcessor::DoUl() { SetCharProp(u"text-decoration", u"underline"); }
void TRTFProcessor::DoUlNone() { SetCharProp(u"text-decoration", u""); }

void TRTFProcessor::DoUp() {
  int64_t n = FTokenizer->FToken.Param;
  // Without a parameter the format's default of 6 half-points.
  if (n == -1) n = 6;
  n = std::clamp<int64_t>(n, -400000, 400000);
  FlushText();
  FState->CharStyle.SetValue(u"position", u"relative");
  FState->CharStyle.SetValue(u"top", HtFormatFloat(u"0.#", -static_cast<double>(n) / 2) + u"pt;");
}

void TRTFProcessor::SetVerticalAlign(std::u16string_view Align) {
  TCSSStyleSet& style = FState->CharStyle;
  if (style.GetValue(u"vertical-align") == Align) return;
  FlushText();
  FSavedVAlign = style.GetValue(u"vertical-align");
  FSavedFontSize = style.GetValue(u"font-size");
  style.SetValue(u"vertical-align", Align);
  style.SetValue(u"font-size", u".83em");
}

void TRTFProcessor::DoSub() { SetVerticalAlign(u"sub"); }
void TRTFProcessor::DoSuper() { SetVerticalAlign(u"super"); }

void TRTFProcessor::DoNoSuperSub() {
  FlushText();
  FState->CharStyle.SetValue(u"font-size", FSavedFontSize);
  FState->CharStyle.SetValue(u"vertical-align", FSavedVAlign);
}

// --- the style sheet ---

void TRTFProcessor::ReadStyleSheet() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  tk.Next();
  while (true) {
    if (tk.FEof) return;
    if (t.Kind == rtkGroupOpen) {
      ReadStyleEntry();
    } else if (t.Kind == rtkGroupClose) {
      tk.Next();
      break;
    } else {
      tk.Next();
    }
  }
  PopGroup();
  PopDestName();
  FText.Clear();
}

bool TRTFProcessor::RunsInStyleEntry(THandler Handler) {
  using P = TRTFProcessor;
  static const THandler kGroupWords[] = {
      &P::ReadStyleSheet, &P::DoFontTable, &P::DoColorTable, &P::ReadListTable, &P::ReadListOverrideTable,
      &P::DoSkipDestination, &P::DoInfo, &P::DoHtmlTag, &P::DoPn, &P::DoBackground, &P::DoPar, &P::DoCell,
      &P::DoRow, &P::DoSect, &P::DoHeader, &P::DoFooter, &P::DoIntbl, &P::DoTrowd, &P::DoLine, &P::DoTab,
      &P::ReadFieldInstruction, &P::SkipFieldResult, &P::DoPicture, &P::DoObjattph, &P::BeginRtfShape,
      &P::ReadShapeSp, &P::DoFootnote,
  };
  return std::find(std::begin(kGroupWords), std::end(kGroupWords), Handler) == std::end(kGroupWords);
}

void TRTFProcessor::ReadStyleEntry() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  String key;
  TRTFState& s = *FState;
  s.ParaStyle.Clear();
  s.CharStyle.Clear();
  s.LineSpacing = 0;
  s.LineMultiple = 0;
  tk.Next();
  int32_t next = -1;
  while (!tk.FEof) {
    if (t.Kind == rtkGroupOpen) {
      tk.Next();
      SkipGroup();
      continue;
    }
    if (t.Kind == rtkGroupClose) {
      tk.Next();
      break;
    }
    if (t.Kind == rtkControlWord) {
      if (t.Text == u"s" || t.Text == u"cs" || t.Text == u"ts")
        key = String(t.Text) + Num(t.Param);
      else if (t.Text == u"snext")
        next = Param32();
      else if (t.Text == u"sqformat")
        ;
      else if (const THandler handler = Lookup(); handler && RunsInStyleEntry(handler))
        (this->*handler)();
      if (t.Kind == rtkControlWord && t.Text == u"bin" && t.Param > 0) tk.SkipBinary();
    }
    tk.Next();
  }
  if (!key.empty() && FStyles.size() < static_cast<size_t>(kRTFMaxStyles) && !FStyles.contains(key)) {
    auto style = std::make_unique<TRTFState>();
    style->Assign(*FState);
    // Assign leaves the border out; the style's paragraph part includes it.
    CopyRtfBorder(FState->Border, style->Border);
    style->NextStyle = next;
    FStyles.emplace(std::move(key), std::move(style));
  }
  FText.Clear();
}

void TRTFProcessor::ApplyStyle() {
  const auto found = FStyles.find(u"s" + Num(FTokenizer->FToken.Param));
  if (found == FStyles.end()) return;
  const TRTFState& style = *found->second;
  FState->ParaStyle.Assign(style.ParaStyle);
  FState->LineSpacing = style.LineSpacing;
  FState->LineMultiple = style.LineMultiple;
  CopyRtfBorder(style.Border, FState->Border);
}

// --- line heights ---

String TRTFProcessor::DefaultFontName() const {
  if (FDefaultFont >= FFonts.Count()) return {};
  const TRTFFont* font = FFonts.Font(FDefaultFont);
  return font ? font->Name : String();
}

double TRTFProcessor::NaturalLineHeight(const String& Family, double Size) {
  if (Family.empty()) return Size * kDefaultLineFactor;
  if (!FFontMetrics) FFontMetrics = std::make_unique<TWordLeadFontCache>();
  TWordLeadFontHolder m = FontHolder(*FFontMetrics, Family);
  if (!m.Ok) return Size * kDefaultLineFactor;
  // A Windows cell over two ems is taken for a broken one: the typographic values
  // stand in, when they look sound.
  if (static_cast<int64_t>(m.UnitsPerEm) * 2 < static_cast<int64_t>(m.WinAscent) + m.WinDescent) {
    m.WinAscent = m.Ascender;
    m.WinDescent = m.Descender;
    m.ExtLeading = m.LineGap;
    const int64_t cell = static_cast<int64_t>(m.WinAscent) + m.WinDescent;
    if (cell <= 0 || static_cast<int64_t>(m.UnitsPerEm) * 2 < cell + m.ExtLeading) return Size * kDefaultLineFactor;
  }
  return LeadLineHeightPt(m, Size);
}

void TRTFProcessor::ApplyLineHeight() {
  const int32_t kind = LineRuleKind(FState->LineSpacing, FState->LineMultiple);
  if (kind == 0) {
    FState->ParaStyle.SetValue(u"line-height", u"normal");
    return;
  }
  FState->ParaStyle.SetValue(
      u"line-height", PointsCss(LineHeightPoints(kind, FState->LineSpacing, NaturalLineHeight(DefaultFontName(), 11))));
}

double TRTFProcessor::ParagraphLineHeight() {
  if (FTextMode) return 0;
  const int32_t kind = LineRuleKind(FState->LineSpacing, FState->LineMultiple);
  if (kind != 2 && kind != 3) return 0;
  const String sizeText = FState->CharStyle.GetValue(u"font-size");
  double size = 11;
  if (!sizeText.empty() && (!ParseCssPoints(sizeText, size) || size > kMaxFontPoints)) return 0;
  String family = FirstFontFamily(FState->CharStyle.GetValue(u"font-family"));
  if (family.empty()) family = DefaultFontName();
  return LineHeightPoints(kind, FState->LineSpacing, NaturalLineHeight(family, size));
}

void TRTFProcessor::ApplyParagraphLineHeight() {
  if (!FPara) return;
  double x = FPara->LineHeight;
  FPara->LineHeight = 0;
  const int32_t kind = LineRuleKind(FState->LineSpacing, FState->LineMultiple);
  if (kind != 2 && kind != 3) return;
  if (x == 0) x = ParagraphLineHeight();
  if (x > 0) FState->ParaStyle.SetValue(u"line-height", PointsCss(x));
}

}  // namespace vyk
