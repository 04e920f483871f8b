// TPdfCanvas's text: choosing and selecting fonts, the text-state operators (written
// only when a value changes), text objects with synthetic bold, 8-bit and Unicode text
// and glyph runs, routing a character to the font that has a glyph for it, and text
// measurement. The string operands themselves are the writer's (PdfWriteText.cpp).
#include <cmath>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "platform/text/Coverage.h"
#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"
#include "tarnel/WriterSupport.h"

namespace tarnel {

namespace {

// Requested names, their TrueType equivalents and the upper-case prefixes of the
// three standard families.
constexpr std::string_view kStandardNames[3] = {"Times", "Helvetica", "Courier"};
constexpr std::string_view kTrueTypeNames[3] = {"Times New Roman", "Arial", "Courier New"};
constexpr std::string_view kUpperPrefixes[3] = {"TIMES", "HELVETICA", "COURIER"};

std::string AsciiUpper(std::string_view Text) {
  std::string out(Text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool SameText(std::string_view a, std::string_view b) { return AsciiUpper(a) == AsciiUpper(b); }

TPdfFontTrueType* TrueTypeOf(TPdfFont* Font) { return Font ? Font->AsTrueType() : nullptr; }

bool IsInvisibleChar(char16_t c) {
  return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// ---- Fonts ----------------------------------------------------------------------------

void TPdfCanvas::SetFontAndSize(std::string_view fontshortcut, float size) {
  if (TPdfWrite* W = Out()) W->Add('/').Add(fontshortcut).Add(' ').AddWithSpace(double{size}).Add(std::string_view("Tf\n"));
}

void TPdfCanvas::SetPDFFont(TPdfFont* AFont, float ASize) {
  if (!AFont || !FPage) return;
  if (FPage->Font() == AFont && FPage->FontSize() == ASize) return;
  FPage->SetFontSize(ASize);
  AFont->SetContentUsed(true);
  if (FPageFontList && !FPageFontList->ValueByName(AFont->ShortCut()))
    FPageFontList->AddItem(AFont->ShortCut(), AFont->Data());
  SetFontAndSize(AFont->ShortCut(), ASize);
  FPage->SetFont(AFont);
  if (fFakeBoldWrap) ApplyFakeBold();
}

TPdfFont* TPdfCanvas::SetFont(std::string_view AName, float ASize, uint8_t AStyle, int32_t ACharSet,
                              int32_t AForceTTF, bool AIsFixedWidth) {
  if (!FDoc) return nullptr;
  int32_t index = AForceTTF;
  if (AForceTTF < 0) {
    if (FDoc->CharSet() == 0 && FDoc->StandardFontsReplace())
      for (int family = 0; family < 3; ++family) {
        if (!SameText(AName, kStandardNames[family]) && !SameText(AName, kTrueTypeNames[family])) continue;
        const int32_t style = AStyle & (pfsBold | pfsItalic);
        const std::string_view name = StandardFontName(family, style);
        TPdfFont* font = FDoc->GetRegisteredNotTrueTypeFont(name);
        if (!font)
          font = FDoc->RegisterFont(
              std::make_unique<TPdfFontType1>(FDoc->Xref(), name, StandardFontMetrics(family, style)));
        SetPDFFont(font, ASize);
        return font;
      }
    if (!FPreviousRasterFontName.empty() && FPreviousRasterFontName == AName) {
      index = FPreviousRasterFontIndex;
    } else {
      index = FDoc->GetTrueTypeFontIndex(AName);
      if (index < 0) {
        if (AIsFixedWidth) index = FDoc->GetTrueTypeFontIndex("Courier New");
        const std::string upper = AsciiUpper(AName);
        for (int family = 0; family < 3 && index < 0; ++family)
          if (upper.starts_with(kUpperPrefixes[family])) index = FDoc->GetTrueTypeFontIndex(kTrueTypeNames[family]);
        if (index < 0) {
          const std::string fallBack = FDoc->FontFallBackName();
          if (!fallBack.empty()) index = FDoc->GetTrueTypeFontIndex(fallBack);
        }
        if (index < 0) index = FDoc->GetTrueTypeFontIndex("Arial");
        if (index < 0) return nullptr;
        FPreviousRasterFontName = AName;
        FPreviousRasterFontIndex = index;
      }
    }
  }
  if (index < 0 || static_cast<size_t>(index) >= FDoc->TrueTypeFonts().size()) return nullptr;
  const auto charSet = static_cast<uint8_t>(ACharSet < 0 ? FDoc->CharSet() : ACharSet);
  TPdfFontTrueType* font = FDoc->GetRegisteredTrueTypeFont(index, AStyle, charSet);
  if (!font) {
    TPdfLogFont lf;
    lf.FaceName = platform::Utf8ToString(FDoc->TrueTypeFonts()[static_cast<size_t>(index)]);
    lf.Weight = (AStyle & pfsBold) ? 700 : 400;
    lf.Italic = AStyle & pfsItalic;
    lf.Underline = AStyle & pfsUnderline;
    lf.StrikeOut = AStyle & pfsStrikeOut;
    lf.CharSet = charSet;
    font = TPdfFontTrueType::Create(FDoc, index, AStyle, lf);
    if (!font) return nullptr;
  }
  if (AForceTTF < 0) SetPDFFont(font, ASize);
  return font;
}

TPdfFont* TPdfCanvas::SetFont(const TPdfLogFont& ALogFont, uint8_t PitchAndFamily, float ASize) {
  if (!FDoc) return nullptr;
  if (TPdfFontTrueType* font = FDoc->GetRegisteredTrueTypeFontByLogFont(ALogFont)) {
    SetPDFFont(font, ASize);
    return font;
  }
  uint8_t style = 0;
  if (ALogFont.Italic) style |= pfsItalic;
  if (ALogFont.Underline) style |= pfsUnderline;
  if (ALogFont.StrikeOut) style |= pfsStrikeOut;
  if (ALogFont.Weight >= 600) style |= pfsBold;
  return SetFont(platform::StringToUtf8(ALogFont.FaceName), ASize, style, ALogFont.CharSet, -1,
                 !(PitchAndFamily & 1));
}

// ---- Text state -----------------------------------------------------------------------

void TPdfCanvas::SetCharSpace(float charSpace) {
  if (!FPage || FPage->CharSpace() == charSpace) return;
  FPage->SetCharSpace(charSpace);
  if (TPdfWrite* W = Out()) W->AddWithSpace(double{charSpace}).Add(std::string_view("Tc\n"));
}

void TPdfCanvas::SetWordSpace(float wordSpace) {
  if (!FPage || FPage->WordSpace() == wordSpace) return;
  FPage->SetWordSpace(wordSpace);
  if (TPdfWrite* W = Out()) W->AddWithSpace(double{wordSpace}).Add(std::string_view("Tw\n"));
}

void TPdfCanvas::SetLeading(float leading) {
  if (!FPage || FPage->Leading() == leading) return;
  FPage->SetLeading(leading);
  if (TPdfWrite* W = Out()) W->AddWithSpace(double{leading}).Add(std::string_view("TL\n"));
}

void TPdfCanvas::SetHorizontalScaling(float hScaling) {
  if (!FPage || FPage->HorizontalScaling() == hScaling) return;
  FPage->SetHorizontalScaling(hScaling);
  if (TPdfWrite* W = Out()) W->Add(double{hScaling}).Add(std::string_view(" Tz\n"));
}

void TPdfCanvas::SetTextRenderingMode(TTextRenderingMode mode) {
  if (TPdfWrite* W = Out()) W->Add(static_cast<int32_t>(mode)).Add(std::string_view(" Tr\n"));
  if (FPage) FPage->FakeBoldGS().TextRender = mode;
  if (fFakeBoldWrap) {
    fFakeBoldOn = false;
    ApplyFakeBold();
  }
}

void TPdfCanvas::SetTextRise(int16_t rise) {
  if (TPdfWrite* W = Out()) W->Add(int32_t{rise}).Add(std::string_view(" Ts\n"));
}

void TPdfCanvas::MoveTextPoint(float tx, float ty) {
  if (TPdfWrite* W = Out()) W->AddWithSpace(double{tx}).AddWithSpace(double{ty}).Add(std::string_view("Td\n"));
}

void TPdfCanvas::MoveToNextLine() { Operator("T*\n"); }

void TPdfCanvas::SetTextMatrix(float a, float b, float c, float d, float x, float y) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (float v : {a, b, c, d, x, y}) W->AddWithSpace(double{v});
  W->Add(std::string_view("Tm\n"));
  fTextMatrixScale = static_cast<float>(std::sqrt(std::fabs(double{a} * d - double{b} * c)));
  if (fFakeBoldWrap) ApplyFakeBold();
}

// ---- Text objects and synthetic bold --------------------------------------------------

bool TPdfCanvas::NeedFakeBold(std::u16string_view Text) {
  if (!FContents || !FPage) return false;
  TPdfFontTrueType* font = TrueTypeOf(FPage->Font());
  if (!font || !(font->WinAnsiFont()->Style() & pfsBold)) return false;
  if (font->FakeBoldNeeded()) return true;
  if (!FDoc->HasFontFallBack() || Text.empty()) return false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    // ASCII (bar the zero) is WinAnsi: no call for it.
    if (c >= 1 && c < 0x80) continue;
    uint8_t code;
    if (WinAnsiCode(c, code) || IsInvisibleChar(c)) continue;
    uint32_t cp = c;
    if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      cp = 0x10000 + ((c - 0xD800u) << 10) + (Text[i + 1] - 0xDC00u);
      ++i;
    }
    TPdfGlyphRouteResult route;
    if (RouteCodePoint(cp, font->WinAnsiFont(), rmProbe, route) && route.Font && route.Font->FakeBoldNeeded())
      return true;
  }
  return false;
}

void TPdfCanvas::ApplyFakeBold() {
  TPdfWrite* W = Out();
  if (!fFakeBoldWrap || !W || !FPage || W->RunFont()) return;
  TPdfFontTrueType* font = TrueTypeOf(FPage->Font());
  const TPdfFakeBoldGState& gs = FPage->FakeBoldGS();
  const bool wanted = gs.TextRender == trFill && font && font->FakeBoldNeeded();
  const float width = FPage->FontSize() * fTextMatrixScale / 30;
  if (wanted && width > 0) {
    if (fFakeBoldOn) {
      if (width != fFakeBoldWidth) W->AddWithSpace(double{width}, 3).Add(std::string_view("w\n"));
    } else {
      if (gs.FillKind == 1) {
        W->AddColorStr(gs.FillRGB).Add(std::string_view("RG "));
      } else if (gs.FillKind == 2) {
        for (int32_t ink : gs.FillCMYK) W->AddWithSpace(ink / 100.0);
        W->Add(std::string_view("K "));
      } else {
        W->Add(std::string_view("0 G "));
      }
      W->Add(std::string_view("1 j [] 0 d ")).AddWithSpace(double{width}, 3).Add(std::string_view("w 2 Tr\n"));
      fFakeBoldOn = true;
    }
    fFakeBoldWidth = width;
  } else if (fFakeBoldOn) {
    W->Add(std::string_view("0 Tr\n"));
    fFakeBoldOn = false;
  }
}

void TPdfCanvas::OpenTextObject(std::u16string_view Text) {
  fFakeBoldWrap = false;
  fFakeBoldOn = false;
  TPdfWrite* W = Out();
  if (W) W->ResetRunFont();
  fTextMatrixScale = 1;
  if (NeedFakeBold(Text)) {
    Operator("q\n");
    fFakeBoldSaved = FPage->TextState();
    fFakeBoldWrap = true;
  }
  Operator("BT\n");
  if (fFakeBoldWrap) ApplyFakeBold();
}

void TPdfCanvas::CloseTextObject() {
  Operator("ET\n");
  if (!fFakeBoldWrap) return;
  Operator("Q\n");
  const TPdfTextState now = FPage->TextState();
  FPage->SetTextState(fFakeBoldSaved);
  fFakeBoldWrap = false;
  fFakeBoldOn = false;
  SetPDFFont(now.Font, now.FontSize);
  SetCharSpace(now.CharSpace);
  SetWordSpace(now.WordSpace);
  SetHorizontalScaling(now.HorizontalScaling);
  SetLeading(now.Leading);
  const TPdfFakeBoldGState& saved = fFakeBoldSaved.FakeBoldGS;
  const TPdfFakeBoldGState& fill = now.FakeBoldGS;
  const bool fillDiffers = fill.FillKind != saved.FillKind ||
                           (fill.FillKind == 1 && fill.FillRGB != saved.FillRGB) ||
                           (fill.FillKind == 2 && fill.FillCMYK != saved.FillCMYK);
  if (fillDiffers && fill.FillKind == 1) SetRGBFillColor(fill.FillRGB);
  if (fillDiffers && fill.FillKind == 2)
    SetCMYKFillColor(fill.FillCMYK[0], fill.FillCMYK[1], fill.FillCMYK[2], fill.FillCMYK[3]);
  if (fill.TextRender != saved.TextRender) SetTextRenderingMode(fill.TextRender);
}

void TPdfCanvas::BeginText(std::u16string_view AText) {
  if (FDoc) FDoc->CJKCensusFeed(AText);
  OpenTextObject(AText);
}

void TPdfCanvas::EndText() { CloseTextObject(); }

void TPdfCanvas::ReopenText(std::u16string_view AText) {
  CloseTextObject();
  OpenTextObject(AText);
}

void TPdfCanvas::TextOut(float X, float Y, std::string_view Text) {
  OpenTextObject({});
  MoveTextPoint(X, Y);
  ShowText(Text, false);
  CloseTextObject();
}

void TPdfCanvas::TextOutW(float X, float Y, std::u16string_view Text) {
  BeginText(Text);
  MoveTextPoint(X, Y);
  // BeginText fed the census this text.
  const auto census = FDoc ? TPdfWrite::TCensus::AlreadyFed : TPdfWrite::TCensus::Feed;
  if (TPdfWrite* W = Out()) W->AddUnicodeHexText(Text, false, *this, census);
  CloseTextObject();
}

namespace {

// The shift before character I, none where the list ends.
float ShiftAt(std::span<const float> Shifts, size_t I) { return I < Shifts.size() ? Shifts[I] : 0; }

// Left-to-right characters that take one glyph each, without shaping: no marks, no
// surrogates, no controls and nothing of the scripts that join or reorder.
bool IsPlainGlyphChar(char16_t C) { return C >= 0x20 && C < 0x0590 && !(C >= 0x0300 && C < 0x0370) && C != 0x7F; }

}  // namespace

void TPdfCanvas::TextOutSpaced(float X, float Y, std::u16string_view Text, std::span<const float> Shifts) {
  bool shifted = false;
  for (size_t i = 1; i < Text.size() && !shifted; ++i) shifted = ShiftAt(Shifts, i) != 0;
  TPdfWrite* W = Out();
  if (!shifted || !W || !FPage || RightToLeftText()) {
    TextOutW(X, Y, Text);
    return;
  }
  BeginText(Text);
  MoveTextPoint(X, Y);
  const auto census = FDoc ? TPdfWrite::TCensus::AlreadyFed : TPdfWrite::TCensus::Feed;
  TPdfFontTrueType* font = TrueTypeOf(FPage->Font());
  const float size = FPage->FontSize();
  std::vector<uint16_t> glyphs;
  if (font && !font->IsSymbolFont() && size > 0) {
    const platform::text::TFontFace& face = font->WinAnsiFont()->Face();
    glyphs.reserve(Text.size());
    for (char16_t c : Text) {
      const uint32_t glyph = IsPlainGlyphChar(c) ? face.GlyphIndex(c) : 0;
      if (glyph == 0 || glyph > 0xFFFF) {
        glyphs.clear();
        break;
      }
      glyphs.push_back(static_cast<uint16_t>(glyph));
    }
  }
  if (!glyphs.empty()) {
    // The glyph's own width as the font's widths round it, and the shift before the next.
    const platform::text::TFontFace& face = font->WinAnsiFont()->Face();
    std::vector<int32_t> advances(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
      advances[i] = static_cast<int32_t>(std::lround(face.GlyphAdvance(glyphs[i], 1000)) +
                                         std::lround(double{ShiftAt(Shifts, i + 1)} * 1000 / size));
    ShowGlyphPlaced(glyphs, advances);
    CloseTextObject();
    return;
  }
  // Run by run: each run starts where the text before it ends, moved by the shifts so far.
  float at = 0, lineStart = 0;
  size_t start = 0;
  for (size_t i = 1; i <= Text.size(); ++i) {
    if (i < Text.size() && ShiftAt(Shifts, i) == 0) continue;
    const std::u16string_view run = Text.substr(start, i - start);
    if (at != lineStart) MoveTextPoint(at - lineStart, 0);
    lineStart = at;
    W->AddUnicodeHexText(run, false, *this, census);
    at += UnicodeTextWidth(run) + ShiftAt(Shifts, i);
    start = i;
  }
  CloseTextObject();
}

// ---- Showing text ---------------------------------------------------------------------

void TPdfCanvas::ShowText(std::string_view Text, bool NextLine) {
  TPdfWrite* W = Out();
  if (!W || Text.empty() || !FPage) return;
  const std::string_view op = NextLine ? " '\n" : " Tj\n";
  bool plain = FDoc->CharSet() == 0;
  if (!plain) {
    plain = true;
    for (char c : Text)
      if (static_cast<uint8_t>(c) >= 128) plain = false;
  }
  TPdfFontTrueType* trueType = TrueTypeOf(FPage->Font());
  if (plain) {
    if (trueType && trueType->Unicode()) SetPDFFont(trueType->WinAnsiFont(), FPage->FontSize());
    W->Add('(').AddEscapeText(Text).Add(')').Add(op);
    for (char c : Text) {
      if (c == 0) break;
      TPdfFont::AddUsedWinAnsiChar(FPage->Font(), static_cast<uint8_t>(c));
    }
    return;
  }
  if (trueType) {
    W->AddToUnicodeHexText(Text, NextLine, *this);
    return;
  }
  W->Add('<').AddHex(Text).Add('>').Add(op);
}

void TPdfCanvas::ShowText(std::u16string_view Text, bool NextLine) {
  if (TPdfWrite* W = Out()) W->AddUnicodeHexText(Text, NextLine, *this);
}

void TPdfCanvas::ShowGlyph(std::span<const uint16_t> Glyphs) { ShowGlyphPlaced(Glyphs, {}); }

void TPdfCanvas::ShowGlyphPlaced(std::span<const uint16_t> Glyphs, std::span<const int32_t> Advances) {
  TPdfWrite* W = Out();
  if (!W || !FPage) return;
  if (TPdfFontTrueType* font = TrueTypeOf(FPage->Font())) font->RecordGlyphsLogicalText(Glyphs);
  W->AddGlyphs(Glyphs, *this, nullptr, Advances.size() >= Glyphs.size() ? Advances.data() : nullptr, nullptr);
}

// ---- Routing --------------------------------------------------------------------------

TPdfFontTrueType* TPdfCanvas::FallBackFont(int32_t Index, uint8_t Style) {
  return TrueTypeOf(SetFont({}, FPage ? FPage->FontSize() : 0, Style, -1, Index));
}

bool TPdfCanvas::RouteBmpChar(char16_t Ch, TPdfFontTrueType* MainFont, TPdfRouteMode Mode,
                              TPdfGlyphRouteResult& Result) {
  auto ask = [&](TPdfFontTrueType* Font) {
    Result.Font = Font;
    Result.Glyph = 0;
    Result.Width = 0;
    if (Mode == rmUse) {
      const TUsedWide& used = Font->UsedWide(Font->FindOrAddUsedWideChar(Ch));
      Result.Glyph = used.Glyph;
      Result.Width = used.Width;
      return used.Glyph != 0;
    }
    if (Mode == rmMeasure) {
      Result.Width = Font->GetWideCharWidth(Ch);
      Result.Glyph = Font->GetGlyphOfChar(Ch);
      return !Font->IsCharMissing(Ch, uint16_t(Result.Width));
    }
    Result.Glyph = Font->GetGlyphOfChar(Ch);
    return Result.Glyph != 0;
  };
  Result.Route = grMain;
  if (ask(MainFont)) return true;
  if (!FDoc->HasFontFallBack()) return false;
  const TPdfGlyphRouteResult mainAnswer = Result;
  const std::vector<int32_t> indices = FDoc->ScriptFallBackIndices(Ch);
  for (int32_t index : indices) {
    TPdfFontTrueType* font = FallBackFont(index, MainFont->Style());
    if (!font) continue;
    Result.Route = grFallBack;
    if (ask(font->WinAnsiFont())) return true;
  }
  // A styled face often lacks a script its family's upright face holds (an italic
  // without Arabic): the family's, then the list's, upright faces draw it.
  const uint8_t style = MainFont->Style();
  uint8_t tried = style;
  for (const uint8_t lesser : {uint8_t(style & ~pfsItalic), uint8_t(style & ~(pfsItalic | pfsBold))}) {
    if (lesser == tried) continue;
    tried = lesser;
    std::vector<int32_t> upright{MainFont->TrueTypeFontsIndex() - 1};
    upright.insert(upright.end(), indices.begin(), indices.end());
    for (int32_t index : upright) {
      TPdfFontTrueType* font = index >= 0 ? FallBackFont(index, lesser) : nullptr;
      if (!font || font->WinAnsiFont() == MainFont->WinAnsiFont()) continue;
      Result.Route = grFallBack;
      if (ask(font->WinAnsiFont())) return true;
    }
  }
  Result = mainAnswer;
  return false;
}

TPdfFontTrueType* TPdfCanvas::ContextFallBackFace(uint32_t Context, uint32_t CodePoint, TPdfFontTrueType* MainFont) {
  if (!FDoc || !MainFont || !FDoc->HasFontFallBack() || CodePoint >= 0x10000) return nullptr;
  TPdfFontTrueType* main = MainFont->WinAnsiFont();
  const std::vector<int32_t> indices = FDoc->ScriptFallBackIndices(Context);
  for (int32_t index : indices) {
    TPdfFontTrueType* font = FallBackFont(index, main->Style());
    if (!font || font->WinAnsiFont() == main) continue;
    if (font->WinAnsiFont()->Face().HasChar(CodePoint)) return font->WinAnsiFont();
  }
  return nullptr;
}

TPdfFontTrueType* TPdfCanvas::EmojiFallBackFace(std::u16string_view Cluster, TPdfFontTrueType* MainFont) {
  if (!FDoc || !MainFont || !FDoc->HasFontFallBack() || !FDoc->EmojiFallBackName().empty() ||
      !platform::text::IsEmojiCluster(Cluster))
    return nullptr;
  return InstalledFallBackFace(Cluster, MainFont);
}

TPdfFontTrueType* TPdfCanvas::InstalledFallBackFace(std::u16string_view Cluster, TPdfFontTrueType* MainFont) {
  if (!FDoc || !MainFont || !FDoc->HasFontFallBack() || Cluster.empty()) return nullptr;
  TPdfFontTrueType* main = MainFont->WinAnsiFont();
  platform::text::TFaceRequest request;
  request.Weight = main->Style() & pfsBold ? 700 : 400;
  request.Italic = (main->Style() & pfsItalic) != 0;
  const auto face = platform::text::FallbackFaceFor(Cluster, nullptr, request);
  if (!face) return nullptr;
  const int32_t index = FDoc->GetTrueTypeFontIndex(face->FamilyName());
  TPdfFontTrueType* font = index >= 0 ? FallBackFont(index, main->Style()) : nullptr;
  if (!font || font->WinAnsiFont() == main) return nullptr;
  return font->WinAnsiFont();
}

TPdfFontTrueType* TPdfCanvas::EmojiPresentationFace(std::u16string_view Cluster, TPdfFontTrueType* MainFont) {
  if (!FDoc || !MainFont || !FDoc->HasFontFallBack() || MainFont->WinAnsiFont()->Face().Color() ||
      !platform::text::IsEmojiCluster(Cluster))
    return nullptr;
  TPdfFontTrueType* main = MainFont->WinAnsiFont();
  const std::string named = FDoc->EmojiFallBackName();
  if (named.empty()) return EmojiFallBackFace(Cluster, main);
  TPdfFontTrueType* font = FallBackFont(FDoc->GetTrueTypeFontIndex(named), main->Style());
  return font && font->WinAnsiFont() != main ? font->WinAnsiFont() : nullptr;
}

bool TPdfCanvas::RouteAstralChar(uint32_t CodePoint, TPdfFontTrueType* MainFont, TPdfRouteMode Mode,
                                 TPdfGlyphRouteResult& Result) {
  auto ask = [&](TPdfFontTrueType* Font) {
    Result.Font = Font;
    Result.Glyph = 0;
    Result.Width = 0;
    if (Mode == rmProbe) {
      Result.Glyph = Font->GetAstralGlyph(CodePoint);
      return Result.Glyph != 0;
    }
    const int32_t index = Font->FindOrAddUsedAstral(CodePoint);
    if (index < 0) return false;
    uint16_t glyph, width;
    Font->UsedAstral(index, glyph, width);
    Result.Glyph = glyph;
    Result.Width = width;
    return true;
  };
  if (FDoc->IsMathAlnumFallBack(CodePoint)) {
    Result.Route = grAstralMain;
    if (ask(MainFont)) return true;
    const std::vector<int32_t> indices = FDoc->MathAlnumFallBackIndices();
    for (int32_t index : indices)
      if (TPdfFontTrueType* font = FallBackFont(index, MainFont->Style())) {
        Result.Route = grAstralCarrier;
        if (ask(font->WinAnsiFont())) return true;
      }
    Result.Font = MainFont;
    return false;
  }
  const std::string emoji = FDoc->EmojiFallBackName();
  if (emoji.empty()) return false;
  TPdfFontTrueType* font = FallBackFont(FDoc->GetTrueTypeFontIndex(emoji), MainFont->Style());
  if (!font) return false;
  Result.Route = grEmoji;
  if (Mode == rmProbe) {
    Result.Font = font->WinAnsiFont();
    return true;
  }
  return ask(font->WinAnsiFont());
}

bool TPdfCanvas::RouteCodePoint(uint32_t CodePoint, TPdfFontTrueType* MainFont, TPdfRouteMode Mode,
                                TPdfGlyphRouteResult& Result) {
  Result = {};
  Result.Font = MainFont;
  if (!MainFont || !FDoc) return false;
  char16_t bmp = static_cast<char16_t>(CodePoint);
  if (CodePoint >= 0x10000) {
    if (RouteAstralChar(CodePoint, MainFont, Mode, Result)) {
      Result.OutputGlyph = Result.Glyph;
      Result.Found = true;
      return true;
    }
    Result = {};
    Result.Font = MainFont;
    bmp = static_cast<char16_t>(0xD800 + ((CodePoint - 0x10000) >> 10));
  }
  Result.Found = RouteBmpChar(bmp, MainFont, Mode, Result);
  Result.OutputGlyph = Result.Glyph;
  if (Mode == rmUse && Result.Found) Result.OutputGlyph = Result.Font->GetCidOf(bmp, Result.Glyph);
  return Result.Found;
}

// ---- Measuring ------------------------------------------------------------------------

float TPdfCanvas::TextWidth(std::string_view Text) const { return FPage ? FPage->TextWidth(Text) : 0; }

int32_t TPdfCanvas::MeasureText(std::string_view Text, float Width) const {
  return FPage ? FPage->MeasureText(Text, Width) : 0;
}

float TPdfCanvas::UnicodeTextWidth(std::u16string_view Text) {
  if (FDoc) FDoc->CJKCensusFeed(Text);
  if (!FPage || !FPage->Font()) return 0;
  int64_t sum = 0;
  if (TPdfFontTrueType* font = TrueTypeOf(FPage->Font())) {
    TPdfFontTrueType* main = font->WinAnsiFont();
    for (size_t i = 0; i < Text.size(); ++i) {
      const char16_t c = Text[i];
      if (IsInvisibleChar(c)) continue;
      TPdfGlyphRouteResult route;
      if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
        const uint32_t cp = 0x10000 + ((c - 0xD800u) << 10) + (Text[i + 1] - 0xDC00u);
        ++i;
        sum += RouteCodePoint(cp, main, rmMeasure, route) ? route.Width : route.Font->WinAnsiFont()->DefaultWidth();
        continue;
      }
      sum += RouteCodePoint(c, main, rmMeasure, route) ? route.Width : 600;
    }
  } else {
    const std::string bytes = platform::StringToAnsi(Text);
    for (size_t i = 0; i < bytes.size(); ++i)
      sum += FPage->Font()->GetAnsiCharWidth(bytes, static_cast<int32_t>(i) + 1);
  }
  return static_cast<float>(sum) * FPage->FontSize() / 1000;
}

void TPdfCanvas::TextRect(const TPdfRect& ARect, std::string_view Text, TPdfAlignment Alignment, bool Clipping) {
  if (!FPage) return;
  float offset = 0;
  const float room = (ARect.Right - ARect.Left) - TextWidth(Text);
  if (Alignment == paRightJustify) offset = std::nearbyint(room);
  else if (Alignment == paCenter) offset = std::nearbyint(room / 2);
  if (Clipping) {
    GSave();
    MoveTo(ARect.Left, ARect.Top);
    LineTo(ARect.Left, ARect.Bottom);
    LineTo(ARect.Right, ARect.Bottom);
    LineTo(ARect.Right, ARect.Top);
    Closepath();
    Clip();
    NewPath();
  }
  BeginText();
  MoveTextPoint(ARect.Left + offset, ARect.Top - FPage->FontSize() * 0.85f);
  ShowText(Text, false);
  EndText();
  if (Clipping) GRestore();
}

void TPdfCanvas::MultilineTextRect(const TPdfRect& ARect, std::string_view Text, bool WordWrap) {
  if (!FPage) return;
  const float fontSize = FPage->FontSize();
  float top = ARect.Top - fontSize * 0.85f;
  BeginText();
  MoveTextPoint(ARect.Left, top);
  std::string line;
  float width = 0;
  bool stopped = false;
  auto flush = [&] {
    const int32_t fits = MeasureText(line, ARect.Right - ARect.Left);
    ShowText(std::string_view(line).substr(0, static_cast<size_t>(std::max(fits - 1, 0))), false);
    MoveToNextLine();
    line.clear();
    width = 0;
    top -= FPage->Leading();
    stopped = ARect.Bottom + fontSize > top;
  };
  size_t index = 0;
  while (index < Text.size() && !stopped) {
    const std::string word = GetNextWord(Text, index);
    float wordWidth = TextWidth(word);
    if (!word.empty() && word.back() == ' ') wordWidth += FPage->WordSpace();
    if (WordWrap && !line.empty() && ARect.Left + width + wordWidth > ARect.Right) {
      flush();
      if (stopped) break;
    }
    line += word;
    width += wordWidth;
    if (line.ends_with("\r\n")) {
      line.resize(line.size() - 2);
      flush();
    }
  }
  if (!stopped && !line.empty()) ShowText(line, false);
  EndText();
}

std::string TPdfCanvas::GetNextWord(std::string_view S, size_t& Index) {
  // Japanese text breaks around double-byte characters too.
  static const bool japanese = LocaleAnsiCodePage(kUserDefaultLocale) == 932;
  const size_t start = Index;
  size_t i = Index;
  while (i < S.size()) {
    const auto b = static_cast<uint8_t>(S[i]);
    if (b == ' ') {
      ++i;
      break;
    }
    if (b == '\r' && i + 1 < S.size() && S[i + 1] == '\n') {
      i += 2;
      break;
    }
    if (japanese && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < S.size()) {
      if (i > start) break;
      i += 2;
      // The ideographic comma and full stop stay with the character before them.
      while (i + 1 < S.size() && static_cast<uint8_t>(S[i]) == 0x81 &&
             (static_cast<uint8_t>(S[i + 1]) == 0x41 || static_cast<uint8_t>(S[i + 1]) == 0x42))
        i += 2;
      break;
    }
    ++i;
  }
  Index = i;
  return std::string(S.substr(start, i - start));
}

}  // namespace tarnel
