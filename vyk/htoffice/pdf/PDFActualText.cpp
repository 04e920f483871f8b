// Marked content and its replacement text: a span whose properties give ActualText
// shows that text once in place of its glyphs (invisible over Type 3 glyphs), so that
// extraction and search see the words the glyphs stand for.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"

namespace vyk {

// Counted although it carries no text, so that its EMC does not close an ActualText span around
// it.
void TPDFProcessor::BMC() { ++MarkedDepth; }

void TPDFProcessor::BDC() {
  ++MarkedDepth;
  String text;
  // Only the outermost ActualText span counts: a nested one adds to the depth, but its text is
  // ignored because the outer text already stands for its glyphs.
  if (ActualTextDepth != 0 || !ReadActualText(text)) return;
  ActualTextDepth = MarkedDepth;
  ActualText = std::move(text);
  ActualTextShown = false;
}

void TPDFProcessor::EMC() {
  if (MarkedDepth <= 0) return;
  if (MarkedDepth == ActualTextDepth) {
    // Must be set before the text is cleared: it records that the span really put a replacement
    // text in place of glyphs.
    AfterActualText = ActualTextShown && !ActualText.empty();
    ActualTextDepth = 0;
    ActualText.clear();
  }
  --MarkedDepth;
}

// Looks first for an ActualText string in a property list written inline, then for a list named in
// the Properties resources. A blank text counts as none, so the glyphs of such a span show as
// usual.
bool TPDFProcessor::ReadActualText(String& Text) {
  bool found = false;
  const int32_t count = OperandCount();
  int32_t level = 0;
  // Operand 1 is the last one written, so counting down reads in file order and i - 1 is the value
  // after a name. In "/Span << /ActualText (x) >>" the name is operand 3 and its string operand 2;
  // level 1 keeps out names in deeper dictionaries.
  for (int32_t i = count; i >= 2 && !found; --i) {
    const TPDFToken& token = Operand(i);
    if (token.Kind == tkDictStart || token.Kind == tkArrayStart) {
      ++level;
    } else if (token.Kind == tkDictEnd || token.Kind == tkArrayEnd) {
      --level;
    } else if (level == 1 && token.Kind == tkName && token.Name == "ActualText") {
      const TPDFToken& value = Operand(i - 1);
      if (value.Kind == tkString || value.Kind == tkHexString) {
        Text = DecodePdfTextString(value.Bytes);
        found = true;
      }
    }
  }
  if (!found && count == 2 && Operand(1).Kind == tkName && Resources) {
    auto* properties = PdfCast<TPDFDictionary>(Resources->GetObject("Properties"));
    auto* list = properties ? PdfCast<TPDFDictionary>(properties->GetObject(Operand(1).Name)) : nullptr;
    TPDFObject* value = list ? list->GetObject("ActualText") : nullptr;
    // Strings decrypt themselves, hexadecimal ones as literal ones.
    if (value && (value->Kind() == TPDFKind::String || value->Kind() == TPDFKind::HexString)) {
      Text = DecodePdfTextString(value->AsBytes());
      found = true;
    }
  }
  // A lying property list cannot make one span as long as the page.
  if (found && Text.size() > static_cast<size_t>(kPdfMaxActualTextChars)) Text.resize(kPdfMaxActualTextChars);
  return found && !IsBlankText(Text);
}

// The advance of the line as its own glyphs make it. Adjust[0] stands before the first character
// and Adjust[i] after character i, in thousandths of the font size and subtracted: at size 12 an
// adjustment of -250 adds 3.
double TPDFProcessor::TextWidth() const {
  const TPDFLine& line = *Line;
  const double s = State->FontSize / 1000;
  double width = -line.Adjust[0] * s;
  for (int32_t i = 1; i <= line.Count; ++i) {
    const char16_t ch = line.Text[static_cast<size_t>(i) - 1];
    width += (ch == u' ' ? State->WordSpacing : 0) - line.Adjust[static_cast<size_t>(i)] * s + State->CharSpacing;
  }
  return width + State->Font->TextWidth(line, static_cast<float>(std::fabs(State->FontSize)));
}

// Puts Text in the line and folds all adjustments after the first slot into the last one, so that
// adjustments and spacings still add up to what they were. At size 10 with a character spacing of
// 0.5, five characters in place of two add 1.5 of spacing, and 150 more in the last adjustment
// takes it back.
void TPDFProcessor::ReplaceLineText(const String& Text) {
  TPDFLine& line = *Line;
  const double s = State->FontSize / 1000;
  auto spacings = [&](std::u16string_view Chars) {
    double sum = 0;
    for (const char16_t ch : Chars) sum += (ch == u' ' ? State->WordSpacing : 0) + State->CharSpacing;
    return sum;
  };
  double adjustments = 0;
  for (int32_t i = 1; i <= line.Count; ++i) adjustments += line.Adjust[static_cast<size_t>(i)];
  const double shownSpacings = spacings(std::u16string_view(line.Text).substr(0, static_cast<size_t>(line.Count)));
  int32_t length = static_cast<int32_t>(Text.size());
  // An empty text would leave no last character, and the sum below would overwrite Adjust[0].
  if (length == 0) return;
  // Deliberately room first: the replacement may be longer than the glyphs it replaces.
  if (length > line.Count) length = line.Count + line.Grow(length - line.Count);
  const std::u16string_view kept = std::u16string_view(Text).substr(0, static_cast<size_t>(length));
  for (int32_t j = 1; j <= length; ++j) {
    line.Text[static_cast<size_t>(j) - 1] = kept[static_cast<size_t>(j) - 1];
    line.Adjust[static_cast<size_t>(j)] = 0;
  }
  double last = adjustments;
  if (s != 0) last += std::round((spacings(kept) - shownSpacings) / s);
  // The clamp keeps the conversion to a 32-bit integer in range when a tiny font size makes the
  // quotient huge.
  line.Adjust[static_cast<size_t>(length)] = static_cast<int32_t>(std::clamp(last, -1e9, 1e9));
  line.Count = length;
}

// Besides moving the text matrix, records where its origin now lies under the CTM as the end of
// the run.
void TPDFProcessor::AdvanceText(double Advance) {
  AdvanceTextMatrix(Advance);
  THtMatrixData m = State->CTM;
  m.Multiply(State->TextMatrix->Matrix);
  Output->RunEnd = {m.Data[4], m.Data[5]};
}

// Shows the replacement at the first text operator of the span only; later operators just move on
// by the width of their own glyphs. Type 3 glyphs are still drawn each time.
void TPDFProcessor::ShowActualText() {
  TPDFFont& font = *State->Font;
  if (font.FontKind == fkType3) {
    const THtMatrixData saved = State->TextMatrix->Matrix;
    ShowType3Text();
    if (!ActualTextShown && !ActualText.empty() && !TextMode()) {
      const THtMatrixData after = State->TextMatrix->Matrix;
      // The invisible text starts where the glyphs did, and the matrix they left behind is put
      // back afterwards, so its own width moves nothing.
      State->TextMatrix->Matrix = saved;
      const int32_t mode = State->RenderMode;
      State->RenderMode = 3;
      if (mode != 3) StyleChanged = true;
      ReplaceLineText(ActualText);
      ShowText();
      State->RenderMode = mode;
      if (mode != 3) StyleChanged = true;
      State->TextMatrix->Matrix = after;
    }
    ActualTextShown = true;
    return;
  }
  // Measured before ReplaceLineText changes the line: what follows the span must start where the
  // original glyphs end.
  const double width = TextWidth();
  if (ActualTextShown || ActualText.empty()) {
    Output->RunAdvance += width;
  } else {
    const THtMatrixData saved = State->TextMatrix->Matrix;
    ReplaceLineText(ActualText);
    if (TextMode())
      ShowPlainText();
    else
      ShowText();
    State->TextMatrix->Matrix = saved;
  }
  ActualTextShown = true;
  AdvanceText(width);
}

}  // namespace vyk
