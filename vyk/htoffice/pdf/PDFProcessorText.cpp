// The text half of the content processor: the text state and positioning operators,
// the showing operators, Type 3 glyph procedures, and the gathering of shown text into
// the output's run, which becomes one SVG text element per line, style and scale.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

THtMatrixData ScaleMatrix(float X, float Y) {
  THtMatrixData m;
  m.Init(X, 0, 0, Y, 0, 0);
  return m;
}

bool IsCombining(char16_t C) {
  const int8_t type = u_charType(C);
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool IsLetterOrDigit(char16_t C) { return u_isalnum(C) != 0; }

bool SameSize(double A, double B) { return A == B || std::fabs(A - B) <= 1e-12 * std::max(std::fabs(A), std::fabs(B)); }

// The glyph name a Type 3 font's encoding gives a code.
const String* GlyphName(const THtCMap& Map, uint32_t Code) {
  const THtCMapRec* r = Map.Find(Code);
  if (!r || r->Name.empty()) return nullptr;
  return &r->Name.str();
}

}  // namespace

bool TPDFProcessor::TextMode() const { return Document && Document->TextMode; }

void TPDFProcessor::Tc() { State->CharSpacing = Number(1); }

void TPDFProcessor::Tw() { State->WordSpacing = Number(1); }

void TPDFProcessor::Tz() { State->SetHorizScale(Number(1)); }

void TPDFProcessor::TL() { State->SetLeading(Number(1)); }

void TPDFProcessor::Ts() { State->TextRise = Number(1); }

void TPDFProcessor::Tr() {
  const double value = Number(1);
  const int32_t mode = static_cast<int32_t>(std::clamp(value, -1e6, 1e6));
  if (mode != State->RenderMode) StyleChanged = true;
  State->RenderMode = mode;
}

void TPDFProcessor::Tf() {
  if (!Fonts) return;
  const TPDFToken& name = Operand(2);
  if (name.Kind == tkName && name.Name != FontResourceName) {
    FontResourceName = name.Name;
    auto* dict = PdfCast<TPDFDictionary>(Fonts->GetObject(name.Name));
    if (dict && Document && (!State->Font || State->Font->FontDict != dict)) {
      TPDFFont* font = State->Font;
      try {
        font = LoadPDFFont(*Document, *dict, Page);
      } catch (const platform::Exception& e) {
        if (IsFatalException(e)) throw;
        // Deliberately the font stays as it was: its text is still shown.
        if (Output)
          Output->WarnOnce("font " + name.Name, "the font /" + name.Name + " cannot be loaded (" +
                                                    DescribeException(e) + "): the previous font is used");
      }
      if (font != State->Font) StyleChanged = true;
      State->Font = font;
    }
  }
  const double size = Number(1);
  if (!SameSize(size, State->FontSize)) StyleChanged = true;
  State->FontSize = size;
}

void TPDFProcessor::MoveLine(double X, double Y) {
  THtMatrixData& lm = State->TextLineMatrix;
  // A line matrix of the identity's kind is the identity, also when no BT set it (the
  // text mode skips BT).
  if (lm.Flags == mfIdentity) lm = HtIdentityMatrix();
  const double a = lm.Data[0], b = lm.Data[1], c = lm.Data[2], d = lm.Data[3];
  lm.Data[4] = static_cast<float>(lm.Data[4] + X * a + Y * c);
  lm.Data[5] = static_cast<float>(lm.Data[5] + X * b + Y * d);
  if (lm.Flags == mfIdentity) lm.Flags = mfTranslation;
  State->TextMatrix->Matrix = lm;
}

void TPDFProcessor::Td() { MoveLine(Number(2), Number(1)); }

void TPDFProcessor::TD() {
  const double ty = Number(1);
  MoveLine(Number(2), ty);
  State->Leading = ty;
}

void TPDFProcessor::Tm() {
  THtMatrixData m;
  m.Init(static_cast<float>(Number(6)), static_cast<float>(Number(5)), static_cast<float>(Number(4)),
         static_cast<float>(Number(3)), static_cast<float>(Number(2)), static_cast<float>(Number(1)));
  const THtMatrixData& old = State->TextMatrix->Matrix;
  for (int i = 0; i < 4; ++i)
    if (m.Data[i] != old.Data[i]) StyleChanged = true;
  State->TextMatrix->Matrix = m;
  State->TextLineMatrix = m;
}

void TPDFProcessor::TStar() { MoveLine(0, State->Leading); }

void TPDFProcessor::Tj() { ShowOperands(OperandCount()); }

void TPDFProcessor::Quote() {
  TStar();
  ShowOperands(OperandCount());
}

void TPDFProcessor::DoubleQuote() {
  const int32_t count = OperandCount();
  if (count < 3) return;
  State->WordSpacing = Number(3);
  State->CharSpacing = Number(2);
  TStar();
  ShowOperands(1);
}

void TPDFProcessor::d0() { Type3Advance = static_cast<float>(Number(2)); }

// The text matrix's scale is applied where the text moves on (ShowType3Text), as for d0.
void TPDFProcessor::d1() { Type3Advance = static_cast<float>(std::max(Number(6), 0.0)); }

// The last Count operands in order: strings decode into the line, numbers adjust the
// advance after the character decoded last.
void TPDFProcessor::ShowOperands(int32_t Count) {
  TPDFLine& line = *Line;
  line.Clear();
  TPDFFont* font = State->Font;
  if (!font || !Output) return;
  for (int32_t i = Count; i >= 1; --i) {
    const TPDFToken& token = Operand(i);
    if (token.Kind == tkString || token.Kind == tkHexString) {
      font->DecodeText(token.Bytes, line);
    } else if (token.Kind == tkNumber) {
      int32_t& adjust = line.Adjust[static_cast<size_t>(line.Count)];
      adjust = static_cast<int32_t>(std::clamp(adjust + std::trunc(Number(i)), -1e9, 1e9));
      if (line.AdjustAt.empty() || line.AdjustAt.back().first != line.Count)
        line.AdjustAt.emplace_back(line.Count, line.CodeCount);
    }
  }
  if (ActualTextDepth > 0) {
    ShowActualText();
    return;
  }
  if (font->FontKind == fkType3) {
    const THtMatrixData saved = State->TextMatrix->Matrix;
    ShowType3Text();
    if (TextMode()) return;
    const THtMatrixData after = State->TextMatrix->Matrix;
    State->TextMatrix->Matrix = saved;
    const int32_t mode = State->RenderMode;
    State->RenderMode = 3;
    if (mode != 3) StyleChanged = true;
    ShowText();
    State->RenderMode = mode;
    if (mode != 3) StyleChanged = true;
    State->TextMatrix->Matrix = after;
    return;
  }
  if (TextMode())
    ShowPlainText();
  else
    ShowText();
}

String TPDFProcessor::BuildTextClass(double Unit) {
  const TPDFFont& font = *State->Font;
  const String& family = font.FamilyName.empty() ? font.FontName : font.FamilyName;
  String css = u"font-size:" + HtFloatToStr(std::fabs(State->FontSize * Unit), 2) + u"px;font-family:'" +
               CssEscapeFontFamily(family, false) + u"';fill:" +
               (State->RenderMode == 3 ? String(u"transparent") : HtColorToHTML(State->FillColorWithAlpha()));
  if (font.Style.Contains(hfsBold)) css += u";font-weight:bold";
  // A bold faked by striking the text several times, slightly apart.
  if (Output && Output->StrikeSpread > 0 && State->RenderMode != 3)
    css += u";stroke:" + HtColorToHTML(State->FillColorWithAlpha()) + u";stroke-width:" +
           HtFloatToStr(Output->StrikeSpread, 2) + u"px";
  if (font.Style.Contains(hfsItalic)) css += u";font-style:italic";
  return Document ? Document->FStyleIndexer->AddStyle(css, String()) : css;
}

bool TPDFProcessor::TextSpace(THtMatrixData& M, double& Unit) const {
  M = State->CTM;
  M.Multiply(State->TextMatrix->Matrix);
  if (State->HorizScale != 0 && State->HorizScale != 1)
    M.Multiply(ScaleMatrix(static_cast<float>(State->HorizScale), 1));
  const bool flipped =
      M.Flags == mfRotation || M.Data[0] < 0 || std::fabs(std::fabs(M.Data[0]) - std::fabs(M.Data[3])) > 0.1;
  Unit = 1;
  if (flipped)
    M.Multiply(ScaleMatrix(1, -1));
  else
    Unit = std::fabs(M.Data[0]) + std::fabs(M.Data[1]);
  return flipped;
}

bool TPDFProcessor::RunGap(const THtMatrixData& M, bool& SameRun, double& Gap) const {
  const TPDFOutput& out = *Output;
  SameRun = out.RunCount > 0 && M.SameScaleRotate(&out.RunMatrix);
  Gap = 0;
  if (!SameRun) return true;
  const double gx = M.Data[4] - out.RunEnd.X, gy = M.Data[5] - out.RunEnd.Y;
  const double a = M.Data[0], b = M.Data[1];
  if (a == 0 && b == 0) return false;
  if (std::hypot(gx, gy) > 64) {
    SameRun = false;
  } else if (b == 0) {
    SameRun = std::fabs(gy) <= 0.5;
    Gap = gx / a;
  } else if (a == 0) {
    SameRun = std::fabs(gx) <= 0.5;
    Gap = gy / b;
  } else {
    SameRun = std::fabs(gx / a - gy / b) <= 0.5;
    Gap = gx / a;
  }
  if (!SameRun) Gap = 0;
  return true;
}

void TPDFProcessor::AdvanceTextMatrix(double Advance) {
  THtMatrixData& tm = State->TextMatrix->Matrix;
  tm.Data[4] = static_cast<float>(tm.Data[4] + Advance * State->HorizScale * tm.Data[0]);
  tm.Data[5] = static_cast<float>(tm.Data[5] + Advance * State->HorizScale * tm.Data[1]);
  if (tm.Flags == mfIdentity) tm.Flags = mfTranslation;
  Output->TextPos = {tm.Data[4], tm.Data[5]};
}

// The run's geometry in text space of the current matrix M: upright runs move along
// the device x axis in pixels, others are written with their transform.
void TPDFProcessor::ShowText() {
  TPDFOutput& out = *Output;
  TPDFLine& line = *Line;
  TPDFFont& font = *State->Font;
  const bool combining = AfterActualText && line.Count > 0 && IsCombining(line.Text[0]);
  AfterActualText = false;

  THtMatrixData m;
  double unit = 1;
  const bool flipped = TextSpace(m, unit);
  if (out.HTMLMode && Overstrikes(m, unit)) {
    AdvanceTextMatrix(LineAdvance(State->FontSize / 1000));
    return;
  }
  bool sameRun = false;
  double gap = 0;
  if (!RunGap(m, sameRun, gap)) return;

  String newClass;
  if (StyleChanged || flipped != out.RunFlipped) {
    newClass = BuildTextClass(unit);
    StyleChanged = newClass != out.RunClass;
  }
  const bool unicodeKind = font.DecodeMode == dmEncodingMap || font.DecodeMode == dmToUnicode;
  const double s = State->FontSize / 1000;
  double advance = 0;

  if (PrependRightToLeft(m, flipped)) return;

  const bool singleBlank = sameRun && StyleChanged && line.Count == 1 && line.Text[0] == u' ' && out.RunCount > 0 &&
                           font.SpaceWidth != 0 && out.RunFont && font.SpaceWidth == out.RunFont->SpaceWidth;
  if (singleBlank && out.RunCount < kPdfMaxRunChars) {
    // The blank joins the run in its own style: one element instead of three.
    out.RunDx[static_cast<size_t>(out.RunCount) - 1] += gap * unit;
    out.RunAdvance += gap;
    AppendLine(m, unit, s, advance);
  } else {
    if (sameRun && !font.Widths.empty() && out.RunCount > 0 && gap != 0 && !StyleChanged &&
        out.RunAdvance > -gap) {
      out.RunDx[static_cast<size_t>(out.RunCount) - 1] += gap * unit;
      out.RunAdvance += gap;
      if (unicodeKind && gap * unit >= out.RunFontSize / 6 && !combining) {
        // The HTML places the next word where it starts; plain text reads the gap.
        if (out.HTMLMode && !flipped)
          out.AddRunBreak(m.Data[4]);
        else
          out.AddRunChar(0x200B, 0);
      }
      gap = 0;
    }
    if (!(sameRun && !StyleChanged && gap == 0)) {
      // The word before a gap ends with a blank in the HTML (it ends the element, so its
      // width moves nothing), with a zero-width space in plain text.
      if (unicodeKind && out.RunCount > 0 && gap * unit >= out.RunFontSize / 6 &&
          IsLetterOrDigit(out.RunText[static_cast<size_t>(out.RunCount) - 1]) && !combining)
        out.AddRunChar(out.HTMLMode && !out.RunFlipped ? u' ' : char16_t(0x200B), 0);
      out.FlushText();
      out.RunStartOffset = 0;
      out.RunFontSize = std::fabs(State->FontSize * (std::fabs(m.Data[2]) + std::fabs(m.Data[3])));
      out.RunAdvance = 0;
      out.RunMatrix = m;
      out.RunFlipped = flipped;
      if (out.ClipDepth > 0 && out.PendingClipIsRect) {
        out.TextClipOn = true;
        out.TextClipRect = out.PendingClipRect;
      } else {
        out.TextClipOn = false;
      }
      if (StyleChanged) {
        out.RunClass = newClass;
        out.RunFont = &font;
      }
    }
    AppendLine(m, unit, s, advance);
  }
  AdvanceTextMatrix(advance);
}

double TPDFProcessor::LineAdvance(double S) const {
  const TPDFLine& line = *Line;
  double advance = -line.Adjust[0] * S;
  for (int32_t i = 1; i <= line.Count; ++i) {
    const double word = line.Text[static_cast<size_t>(i) - 1] == u' ' ? State->WordSpacing : 0;
    advance += word - line.Adjust[static_cast<size_t>(i)] * S + State->CharSpacing;
  }
  return advance + State->Font->TextWidth(line, static_cast<float>(std::fabs(State->FontSize)));
}

bool TPDFProcessor::Overstrikes(const THtMatrixData& M, double Unit) {
  TPDFOutput& out = *Output;
  const TPDFLine& line = *Line;
  const std::u16string_view text(line.Text.data(), static_cast<size_t>(line.Count));
  const TPointF start{M.Data[4], M.Data[5]};
  const double size = std::fabs(State->FontSize * (std::fabs(M.Data[2]) + std::fabs(M.Data[3])));
  const uint32_t color = State->FillColorWithAlpha();
  // A tenth of an em apart at most: the next glyph of a word starts a whole advance on.
  const bool style = out.StrikeFont == State->Font && out.StrikeSize == size && out.StrikeColor == color &&
                     out.StrikeMode == State->RenderMode;
  const double distance = std::hypot(start.X - out.StrikeStart.X, start.Y - out.StrikeStart.Y);
  if (style && !text.empty() && text == std::u16string_view(out.StrikeText) && distance <= size / 10) {
    if (distance > out.StrikeSpread) {
      out.StrikeSpread = distance;
      StyleChanged = true;
      // The struck text alone in its run: the run takes the outline from its start.
      if (out.RunCount == line.Count && std::u16string_view(out.RunText.data(), static_cast<size_t>(out.RunCount)) == text)
        out.RunClass = BuildTextClass(Unit);
    }
    return true;
  }
  if (!style && out.StrikeSpread != 0) {
    out.StrikeSpread = 0;
    StyleChanged = true;
  }
  out.StrikeText.assign(text);
  out.StrikeStart = start;
  out.StrikeFont = State->Font;
  out.StrikeSize = size;
  out.StrikeColor = color;
  out.StrikeMode = State->RenderMode;
  return false;
}

// Line's characters into the run with their spacing; Advance becomes the text's
// advance in text space units. A full run goes on in a new one where its last
// character ended.
void TPDFProcessor::AppendLine(const THtMatrixData& M, double Unit, double S, double& Advance) {
  TPDFOutput& out = *Output;
  TPDFLine& line = *Line;
  TPDFFont& font = *State->Font;
  const bool plain = !out.HTMLMode;
  const bool breaks = !plain && !out.RunFlipped && (font.DecodeMode == dmEncodingMap || font.DecodeMode == dmToUnicode);
  const double wordGap = out.RunFontSize / 6;
  if (out.RunCount > 0) {
    out.RunDx[static_cast<size_t>(out.RunCount) - 1] -= line.Adjust[0] * S * Unit;
    if (breaks && -line.Adjust[0] * S * Unit >= wordGap && line.Count > 0 && line.Text[0] != u' ' &&
        out.RunText[static_cast<size_t>(out.RunCount) - 1] != u' ')
      out.AddRunBreak(M.TransformPoint(TPointF{static_cast<float>(-line.Adjust[0] * S), 0}).X);
  } else {
    out.RunStartOffset -= line.Adjust[0] * S;
  }
  Advance = -line.Adjust[0] * S;
  const double size = std::fabs(State->FontSize);
  // Widths of the codes before character i, for a run restarted inside the text.
  auto widthBefore = [&](int32_t Chars) {
    TPDFLine part;
    part.Codes.assign(line.Codes.begin(), line.Codes.begin() + std::min(Chars, line.CodeCount));
    part.CodeCount = static_cast<int32_t>(part.Codes.size());
    return static_cast<double>(font.TextWidth(part, static_cast<float>(size)));
  };
  // The widths of the codes before each TJ number, summed as the loop goes: a word that
  // starts after one is placed by them.
  int32_t codesSummed = 0;
  double widthSummed = 0;
  size_t mark = 0;
  auto codesBefore = [&](int32_t Chars) {
    while (mark < line.AdjustAt.size() && line.AdjustAt[mark].first < Chars) ++mark;
    return mark < line.AdjustAt.size() && line.AdjustAt[mark].first == Chars ? line.AdjustAt[mark].second : -1;
  };
  auto widthOfCodes = [&](int32_t Codes) {
    for (const int32_t n = std::min(Codes, line.CodeCount); codesSummed < n; ++codesSummed)
      widthSummed += font.CodeWidth(line.Codes[static_cast<size_t>(codesSummed)]);
    return widthSummed * size / 1000.0;
  };
  for (int32_t i = 1; i <= line.Count; ++i) {
    char16_t ch = line.Text[static_cast<size_t>(i) - 1];
    if (!plain && ch == u'\t') ch = 0x2005;
    if (!plain && ch == 0x00AD) ch = u'-';
    const double word = ch == u' ' ? State->WordSpacing : 0;
    const double adjust = line.Adjust[static_cast<size_t>(i)] * S;
    const double dx = word * Unit - adjust * Unit + State->CharSpacing * Unit;
    if (!out.AddRunChar(ch, dx)) {
      const double along = Advance + widthBefore(i - 1);
      out.RestartRun(M.TransformPoint(TPointF{static_cast<float>(along), 0}));
      // The new run's advance is what follows its start.
      out.RunAdvance = -along;
      out.AddRunChar(ch, dx);
    }
    Advance += word - adjust + State->CharSpacing;
    // A move apart inside the text (a TJ number) between two characters that are not
    // blanks starts a word.
    if (breaks && i < line.Count && -adjust * Unit >= wordGap && ch != u' ' && line.Text[static_cast<size_t>(i)] != u' ')
      if (const int32_t codes = codesBefore(i); codes >= 0)
        out.AddRunBreak(M.TransformPoint(TPointF{static_cast<float>(Advance + widthOfCodes(codes)), 0}).X);
  }
  Advance += font.TextWidth(line, static_cast<float>(size));
  out.RunAdvance += Advance;
  out.RunEnd = M.TransformPoint(TPointF{static_cast<float>(Advance), 0});
}

// Producers that place right-to-left text glyph by glyph show it in reading order,
// each piece to the left of the one before: joined only forwards, every glyph was an
// element of its own, and the page read its line backwards. A piece in the run's style
// on its baseline, upright, without shifts of its own, whose end meets the run's start
// (as closely as the run's dx list would place it), joins the run before its
// characters, which stay in drawing order: FlushText writes a right-to-left run without
// shifts in reading order, from its new start.
bool TPDFProcessor::PrependRightToLeft(const THtMatrixData& M, bool Flipped) {
  TPDFOutput& out = *Output;
  const TPDFLine& line = *Line;
  if (out.RunCount == 0 || line.Count == 0 || StyleChanged || Flipped || out.RunFlipped) return false;
  if (M.Data[1] != 0 || M.Data[2] != 0 || M.Data[0] <= 0 || !M.SameScaleRotate(&out.RunMatrix)) return false;
  if (State->CharSpacing != 0 || line.Adjust[0] != 0) return false;
  std::u16string_view text(line.Text.data(), static_cast<size_t>(line.Count));
  for (int32_t i = 1; i <= line.Count; ++i)
    if (line.Adjust[static_cast<size_t>(i)] != 0 || (State->WordSpacing != 0 && text[static_cast<size_t>(i) - 1] == u' '))
      return false;
  const TPDFRunDirection piece = RunDirection(text);
  const TPDFRunDirection run = RunDirection(std::u16string_view(out.RunText.data(), static_cast<size_t>(out.RunCount)));
  if (piece == TPDFRunDirection::Other || run == TPDFRunDirection::Other ||
      (piece != TPDFRunDirection::RightToLeft && run != TPDFRunDirection::RightToLeft))
    return false;
  if (!out.RunWithoutShifts()) return false;
  int32_t digits = 0;
  double threshold = 0;
  out.RunPrecision(digits, threshold);
  const double startX = out.RunMatrix.Data[4] + out.RunStartOffset * out.RunMatrix.Data[0];
  if (std::fabs(M.Data[5] - out.RunMatrix.Data[5]) > threshold) return false;
  const double advance = State->Font->TextWidth(line, static_cast<float>(std::fabs(State->FontSize)));
  if (std::fabs(M.Data[4] + advance * M.Data[0] - startX) > threshold) return false;
  String chars(text);
  if (out.HTMLMode)
    for (char16_t& c : chars) {
      if (c == u'\t') c = 0x2005;
      if (c == 0x00AD) c = u'-';
    }
  if (!out.PrependRunChars(chars)) return false;
  out.RunMatrix.Data[4] = M.Data[4];
  out.RunMatrix.Data[5] = M.Data[5];
  out.RunStartOffset = 0;
  out.RunAdvance += advance;
  AdvanceTextMatrix(advance);
  return true;
}

void TPDFProcessor::ShowType3Text() {
  TPDFFont& font = *State->Font;
  if (!font.EncodingMap || !font.CharProcs || TextMode() || !Output) return;
  if (Type3Depth >= kPdfMaxType3Depth) {
    Output->WarnOnce("type 3 depth", "its Type 3 glyphs show Type 3 text more than " +
                                         std::to_string(kPdfMaxType3Depth) +
                                         " levels deep: the deeper glyphs are not drawn");
    return;
  }
  TPDFLine codes = *Line;
  // The TJ numbers by the code they come before (ISO 32000-1, 9.4.4).
  std::vector<double> adjustBefore(static_cast<size_t>(codes.CodeCount) + 1, 0.0);
  for (const auto& [chars, before] : codes.AdjustAt)
    if (before >= 0 && before <= codes.CodeCount && chars >= 0 && chars < static_cast<int32_t>(codes.Adjust.size()))
      adjustBefore[static_cast<size_t>(before)] += codes.Adjust[static_cast<size_t>(chars)];
  const double size = State->FontSize, scale = State->HorizScale;
  // Unlike the design this replaces, which moved on by each glyph's own width alone, the
  // text moves as ISO 32000-1, 9.4.4 says: tx = ((w0 - Tj / 1000) x Tfs + Tc + Tw) x Th,
  // along the text matrix.
  const auto advance = [&](double Tx) {
    THtMatrixData& tm = State->TextMatrix->Matrix;
    tm.Data[4] = static_cast<float>(tm.Data[4] + Tx * tm.Data[0]);
    tm.Data[5] = static_cast<float>(tm.Data[5] + Tx * tm.Data[1]);
    if (tm.Flags == mfIdentity) tm.Flags = mfTranslation;
  };
  if (adjustBefore[0] != 0) advance(-adjustBefore[0] / 1000 * size * scale);
  for (int32_t k = 0; k < codes.CodeCount; ++k) {
    const uint16_t code = codes.Codes[static_cast<size_t>(k)];
    const double spacing =
        (State->CharSpacing + (code == 32 ? State->WordSpacing : 0) - adjustBefore[static_cast<size_t>(k) + 1] / 1000 * size) *
        scale;
    const String* name = GlyphName(*font.EncodingMap, code);
    auto* proc = name ? PdfCast<TPDFStreamObject>(font.CharProcs->GetObject(platform::StringToUtf8(*name))) : nullptr;
    if (!proc) {
      // A glyph that is not there still takes its width.
      advance(font.CodeWidth(code) * font.FontMatrix.Data[0] * size * scale + spacing);
      continue;
    }
    if (++Output->Type3Glyphs > kPdfMaxType3Glyphs) {
      Output->WarnOnce("type 3 glyphs", "it draws more than " + std::to_string(kPdfMaxType3Glyphs) +
                                            " Type 3 glyphs: the further ones are not drawn");
      return;
    }
    const THtBytes& bytes = proc->GetDecodedBytes();
    TPDFProcessor glyph(bytes, Page, Resources, Output);
    glyph.Type3Depth = Type3Depth + 1;
    q();
    const THtMatrixData& tm = State->TextMatrix->Matrix;
    THtMatrixData& ctm = State->CTM;
    ctm.Translate(0, -tm.Data[3]);
    ctm.Multiply(tm);
    ctm.Multiply(ScaleMatrix(static_cast<float>(State->FontSize), static_cast<float>(State->FontSize)));
    ctm.Multiply(font.FontMatrix);
    glyph.State->Assign(*State);
    glyph.Execute(ctm);
    Q();
    advance(glyph.Type3Advance * font.FontMatrix.Data[0] * size * scale + spacing);
  }
}

}  // namespace vyk
