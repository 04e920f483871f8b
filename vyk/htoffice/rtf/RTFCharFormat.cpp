// The font and colour tables, code pages, character formatting, paragraph
// shading, borders and special characters of the RTF processor.
#include "vyk/htoffice/rtf/RTFCharFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Token parameters are 64-bit; narrowing saturates rather than wraps, so an oversized number
// cannot land on a small font number: 4294967296 becomes 2147483647, not 0.
int32_t Clamp32(int64_t Value) { return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX)); }

bool IsSymbolName(std::u16string_view Name) {
  constexpr std::u16string_view kSymbol = u"symbol";
  if (Name.size() != kSymbol.size()) return false;
  for (size_t i = 0; i < Name.size(); ++i) {
    char16_t c = Name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != kSymbol[i]) return false;
  }
  return true;
}

// Takes out every semicolon, then trims spaces at both ends: " Arial;" gives "Arial". Text of only
// spaces and semicolons gives an empty name.
String FontNameOf(const String& Text) {
  String name;
  for (char16_t c : Text)
    if (c != u';') name += c;
  const size_t first = name.find_first_not_of(u' ');
  if (first == String::npos) return {};
  const size_t last = name.find_last_not_of(u' ');
  return name.substr(first, last - first + 1);
}

}  // namespace

// A height of 0 or 1000 is normal whatever SlMult says. Without a multiple the sign decides: -240
// is exact, 240 at least. With one, 240 is single spacing and so normal, and 360 is a multiple of
// 1.5.
int32_t LineRuleKind(int32_t Sl, int32_t SlMult) {
  if (Sl == 0 || Sl == 1000) return 0;
  if (SlMult == 0) return Sl < 0 ? 1 : 2;
  return std::abs(Sl) == 240 ? 0 : 3;
}

// Sl is in twentieths of a point for kinds 1 and 2 and in 240ths of a line for kind 3. With
// Natural 14, kind 1 makes -240 into 12, kind 2 raises 200 (10 points) to 14, and kind 3 makes 360
// into 21.
double LineHeightPoints(int32_t Kind, int32_t Sl, double Natural) {
  switch (Kind) {
    case 1:
      return std::abs(Sl) / 20.0;
    case 2:
      return std::max(Sl / 20.0, Natural);
    case 3:
      return std::abs(Sl) / 240.0 * Natural;
    default:
      return Natural;
  }
}

String PointsCss(double X) { return HtFloatToStr(std::nearbyint(X * 100) / 100, 2) + u"pt"; }

int32_t ClampTwips(int64_t Value) { return static_cast<int32_t>(std::clamp<int64_t>(Value, -400000, 400000)); }

void TRTFProcessor::FlushTextLineHeight(double X) {
  if (FText.TotalLength() == 0) return;
  if (HiddenRun()) return;
  TRTFPara* para = CurrentPara();
  // 0 means not set yet; after that the paragraph keeps the smallest height of its runs, so runs
  // of 14 and then 12 points leave 12.
  if (para->LineHeight == 0 || para->LineHeight > X) para->LineHeight = X;
  const String run = FText.AsString();
  FText.Clear();
  if (FTextMode) {
    para->Text += run;
    return;
  }
  TCSSStyleSet style;
  style.Assign(FState->CharStyle);
  style.SetValue(u"line-height", PointsCss(X));
  para->Text += u"<span";
  para->Text += style.AsStyleAttr();
  para->Text += u">";
  para->Text += RunHtmlText(run);
  para->Text += u"</span>";
}

// For handlers that read a group to its end themselves: called with the closing brace as the
// current token, it undoes the group's state and destination name, then moves past the brace.
void TRTFProcessor::CloseGroup() {
  PopGroup();
  PopDestName();
  FTokenizer->Next();
}

// --- the font table ---

void TRTFProcessor::DoFontTable() {
  TRTFTokenizer& tk = *FTokenizer;
  // t refers to the tokenizer's current token, so every Next() changes what it shows; the loops
  // below depend on that.
  const TRTFToken& t = tk.FToken;
  tk.Next();
  while (!tk.FEof && t.Kind != rtkGroupOpen && t.Kind != rtkGroupClose && t.Kind != rtkControlWord) tk.Next();
  if (tk.FEof) return;
  if (t.Kind == rtkGroupClose) {
    CloseGroup();
    return;
  }
  if (t.Kind == rtkControlWord) {
    // A table of one entry written without braces of its own.
    ReadFontEntry();
    return;
  }
  while (!tk.FEof) {
    if (t.Kind == rtkGroupOpen) {
      ReadFontEntry();
    } else if (t.Kind == rtkGroupClose) {
      CloseGroup();
      return;
    } else {
      tk.Next();
    }
  }
}

void TRTFProcessor::ReadFontEntry() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  const bool braced = t.Kind == rtkGroupOpen;
  if (braced) tk.Next();
  int64_t number = 0;
  int32_t codePage = 0;
  String name;
  while (!tk.FEof) {
    if (t.Kind == rtkGroupClose) {
      // A bare entry ends at the table's own brace, which stays the current token for whoever
      // reads on after the table.
      if (braced) tk.Next();
      break;
    }
    switch (t.Kind) {
      case rtkGroupOpen:
        // \*\panose, \*\falt and the like.
        tk.Next();
        SkipGroup();
        continue;
      case rtkText:
        name = FontNameOf(t.Text);
        break;
      case rtkControlWord:
        if (t.Text == u"f")
          number = t.Param;
        else if (t.Text == u"fcharset")
          codePage = CharsetToCodePage(t.Param);
        else if (t.Text == u"bin" && t.Param > 0)
          tk.SkipBinary();
        break;
      default:
        break;
    }
    tk.Next();
  }
  FFonts.AddFont(Clamp32(number), new TRTFFont(std::move(name), codePage));
}

// --- the colour table ---

void TRTFProcessor::DoColorTable() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  auto add = [this](int32_t Color) {
    if (FColors.size() < static_cast<size_t>(kRTFMaxColors)) FColors.push_back(Color);
  };
  tk.Next();
  // Every token before the first colour word adds a black entry. The semicolon of an automatic
  // first entry thus takes index 0, and in \colortbl;\red255; the red gets index 1, the number
  // \cf1 asks for.
  while (!tk.FEof && t.Kind != rtkControlWord && t.Kind != rtkGroupClose) {
    add(0);
    tk.Next();
  }
  int32_t red = 0, green = 0, blue = 0;
  while (!tk.FEof) {
    switch (t.Kind) {
      case rtkGroupClose:
        CloseGroup();
        return;
      case rtkGroupOpen:
        tk.Next();
        SkipGroup();
        continue;
      case rtkControlWord: {
        // Kept to one byte, or the shifts below would spill into the neighbouring component: 300
        // becomes 255.
        const auto component = static_cast<int32_t>(std::clamp<int64_t>(t.Param, 0, 255));
        if (t.Text == u"red")
          red = component;
        else if (t.Text == u"green")
          green = component;
        else if (t.Text == u"blue")
          blue = component;
        break;
      }
      case rtkSemicolon:
        add(red << 16 | green << 8 | blue);
        break;
      default:
        break;
    }
    tk.Next();
  }
}

// --- code pages ---

void TRTFProcessor::DoDeff() { FDefaultFont = Clamp32(FTokenizer->FToken.Param); }

void TRTFProcessor::DoLang() { SetCodePage(LangToCodePage(FTokenizer->FToken.Param, FState->CodePage)); }

// --- character formatting ---

void TRTFProcessor::DoItalic() { SetCharProp(u"font-style", FTokenizer->FToken.Param != 0 ? u"italic" : u""); }

// Like the other on/off words here, it switches on for any parameter but 0; a word without a
// number arrives as -1 and so switches on.
void TRTFProcessor::DoCaps() { SetCharProp(u"text-transform", FTokenizer->FToken.Param != 0 ? u"uppercase" : u""); }

void TRTFProcessor::DoHidden() { SetCharProp(u"display", FTokenizer->FToken.Param != 0 ? u"none" : u""); }

void TRTFProcessor::DoSmallCaps() {
  SetCharProp(u"font-variant", FTokenizer->FToken.Param != 0 ? u"small-caps" : u"");
}

void TRTFProcessor::DoEmbo() { SetCharProp(u"text-shadow", FTokenizer->FToken.Param != 0 ? u"-1px -1px white" : u""); }

void TRTFProcessor::DoFontSize() {
  // The parameter counts half-points, so one decimal is exact: 21 gives 10.5pt.
  SetCharProp(u"font-size", HtFloatToStr(static_cast<double>(FTokenizer->FToken.Param) / 2, 1) + u"pt");
}

void TRTFProcessor::DoFont() {
  const TRTFFont* font = FFonts.Font(Clamp32(FTokenizer->FToken.Param));
  if (!font) return;
  // A Symbol font keeps the family and decoding in force, but for its own codes.
  FState->SymbolFont = IsSymbolName(font->Name);
  FTokenizer->SetSymbolFont(FState->SymbolFont);
  if (FState->SymbolFont) return;
  SetCharProp(u"font-family", u"'" + CssEscapeFontFamily(font->Name, false) + u"'");
  FState->FontCodePage = font->CodePage;
  FTokenizer->SetFontCodePage(font->CodePage);
}

void TRTFProcessor::DoColor() {
  // Only the automatic entry 0 means the default colour: a black entry is
  // black.
  const int64_t n = FTokenizer->FToken.Param;
  // With three entries, 1 and 2 set a colour, while 0, 3 and negative numbers clear it.
  if (n > 0 && n < static_cast<int64_t>(FColors.size()))
    SetCharProp(u"color", u"#" + HtColorToHex6(static_cast<uint32_t>(FColors[static_cast<size_t>(n)])));
  else
    SetCharProp(u"color", u"");
}

void TRTFProcessor::DoHighlight() {
  const int64_t n = FTokenizer->FToken.Param;
  if (n > 0 && n < static_cast<int64_t>(FColors.size()))
    SetCharProp(u"background-color", u"#" + HtColorToHex6(static_cast<uint32_t>(FColors[static_cast<size_t>(n)])));
  else
    SetCharProp(u"background-color", u"");
}

void TRTFProcessor::DoLtrch() { SetCharProp(u"direction", u""); }

void TRTFProcessor::DoRtlch() { SetCharProp(u"direction", u"rtl"); }

void TRTFProcessor::DoDn() {
  int64_t n = FTokenizer->FToken.Param;
  // Without a parameter the format's default of 6 half-points.
  if (n == -1) n = 6;
  // CharStyle is changed directly below, so the pending run has to go out first, or text read
  // before \dn would be lowered too.
  FlushText();
  FState->CharStyle.SetValue(u"position", u"relative");
  FState->CharStyle.SetValue(u"top", HtFormatFloat(u"0.#", static_cast<double>(n) / 2) + u"pt;");
}

// --- paragraph shading and indent ---

void TRTFProcessor::DoCbpat() {
  const int64_t n = FTokenizer->FToken.Param;
  // Only 0 clears the shading; unlike in DoColor, an index outside the table leaves it as it was.
  if (n == 0)
    FState->ParaStyle.SetValue(u"background-color", u"");
  else if (n > 0 && n < static_cast<int64_t>(FColors.size()))
    FState->ParaStyle.SetValue(u"background-color",
                               u"#" + HtColorToHex6(static_cast<uint32_t>(FColors[static_cast<size_t>(n)])));
}

void TRTFProcessor::DoFi() {
  // Twips to whole points by integer division, the fraction dropped: 370 gives 18pt, and -360 a
  // hanging indent of -18pt.
  const int64_t points = FTokenizer->FToken.Param / 20;
  FState->ParaStyle.SetValue(u"text-indent", HtFloatToStr(static_cast<double>(points), 0) + u"pt");
}

// --- borders ---

void TRTFProcessor::SetBorder(int32_t Width, std::u16string_view Style) {
  TRTFBorder& border = FState->Border;
  const auto side = static_cast<size_t>(border.Side);
  border.Widths[side] = Width;
  if (!Style.empty()) border.Styles[side] = String(Style);
}

// A side word only selects; the style, width and colour words after it act on that side until
// another is named. So \brdrt\brdrs\brdrw30 makes the top border solid and 2 pixels wide.
void TRTFProcessor::DoBorderTop() { FState->Border.Side = 0; }
void TRTFProcessor::DoBorderRight() { FState->Border.Side = 1; }
void TRTFProcessor::DoBorderBottom() { FState->Border.Side = 2; }
void TRTFProcessor::DoBorderLeft() { FState->Border.Side = 3; }
void TRTFProcessor::DoBorderSingle() { SetBorder(1, u"solid"); }
void TRTFProcessor::DoBorderDotted() { SetBorder(1, u"dotted"); }
void TRTFProcessor::DoBorderDashed() { SetBorder(1, u"dashed"); }
void TRTFProcessor::DoBorderDouble() { SetBorder(2, u"solid"); }
// Two lines and the gap between them need three pixels to show as two.
void TRTFProcessor::DoBorderDoubleLine() { SetBorder(3, u"double"); }
void TRTFProcessor::DoBorderNone() { SetBorder(0, {}); }

void TRTFProcessor::DoBorderWidth() {
  // Whole pixels, rounded up: a hairline still shows.
  const int64_t n = std::clamp<int64_t>(FTokenizer->FToken.Param, -15 * 1000, 15 * 1000);
  // 15 twips make a pixel: 1 gives 1, 15 gives 1 and 20 gives 2. The clamp above limits the result
  // to 1000 pixels, and the -1 of a missing parameter comes out as 0.
  const int64_t px = n > 0 ? (n + 14) / 15 : n / 15;
  SetBorder(static_cast<int32_t>(px), {});
}

void TRTFProcessor::DoBorderColor() {
  const int64_t n = FTokenizer->FToken.Param;
  // Entry 0 counts here, unlike in DoColor; an index outside the table leaves the side's colour as
  // it was.
  if (n < 0 || n >= static_cast<int64_t>(FColors.size())) return;
  // The top byte is set to full alpha, so black is stored as 0xFF000000 and not as 0.
  FState->Border.Colors[static_cast<size_t>(FState->Border.Side)] =
      static_cast<int32_t>(static_cast<uint32_t>(FColors[static_cast<size_t>(n)]) | 0xFF000000u);
}

// --- special characters, in the run's style ---

void TRTFProcessor::DoBullet() { FDest->AddText(u"\u2022"); }
void TRTFProcessor::DoEmDash() { FDest->AddText(u"\u2014"); }
void TRTFProcessor::DoEnDash() { FDest->AddText(u"\u2013"); }
void TRTFProcessor::DoLQuote() { FDest->AddText(u"\u2018"); }
void TRTFProcessor::DoRQuote() { FDest->AddText(u"\u2019"); }
void TRTFProcessor::DoLDblQuote() { FDest->AddText(u"\u201C"); }
void TRTFProcessor::DoRDblQuote() { FDest->AddText(u"\u201D"); }

}  // namespace vyk
