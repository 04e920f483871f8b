// The document's text mode: a loop over the content that acts only on the text
// operators and writes the page as plain text, with blanks at word gaps, line breaks
// where the text moves to another line, and hyphenated line ends joined.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"

namespace vyk {

void TPDFProcessor::ShowPlainText() {
  TPDFOutput& out = *Output;
  TPDFFont& font = *State->Font;
  THtMatrixData m;
  double unit = 1;
  const bool flipped = TextSpace(m, unit);
  bool sameRun = false;
  double gap = 0;
  if (!RunGap(m, sameRun, gap)) return;
  StyleChanged = StyleChanged && &font != out.RunFont;
  if (PrependRightToLeft(m, flipped)) return;
  if (sameRun && !StyleChanged && !font.Widths.empty() && out.RunCount > 0 && gap != 0 && out.RunAdvance > -gap) {
    out.RunDx[static_cast<size_t>(out.RunCount) - 1] += gap * unit;
    out.RunAdvance += gap;
    gap = 0;
  }
  if (!sameRun || out.RunCount == 0 || gap != 0) {
    // Text drawn far back on the line of the run before it (a label set at the right
    // edge, then the line's text) is another word: without a blank the two run together.
    const bool movedBack = out.RunCount > 0 && std::fabs(m.Data[5] - out.RunEnd.Y) <= 1 &&
                           out.RunEnd.X - m.Data[4] > std::max(out.RunFontSize, 1.0);
    // A right-to-left word drawn back to the left of one before it goes before the line:
    // the line stays in drawing order, which EndPlainLine turns into reading order.
    const bool beforeLine =
        movedBack && !flipped &&
        RunDirection(std::u16string_view(out.RunText.data(), static_cast<size_t>(out.RunCount))) ==
            TPDFRunDirection::RightToLeft &&
        RunDirection(std::u16string_view(Line->Text.data(), static_cast<size_t>(Line->Count))) ==
            TPDFRunDirection::RightToLeft;
    out.FlushPlainText();
    out.RunBeforeLine = beforeLine;
    // Deliberately no blank without a gap: the first run of a page has no size yet.
    out.RunGapSpace = (gap != 0 && std::fabs(gap * unit) >= out.RunFontSize / 6) || movedBack;
    out.RunStartOffset = 0;
    out.RunFontSize = std::fabs(State->FontSize * (std::fabs(m.Data[2]) + std::fabs(m.Data[3])));
    out.RunAdvance = 0;
    out.RunMatrix = m;
  }
  if (StyleChanged) out.RunFont = &font;
  double advance = 0;
  AppendLine(m, unit, State->FontSize / 1000, advance);
  AdvanceTextMatrix(advance);
}

// A line break, unless the text so far ends with a hyphen: the word goes on.
void TPDFProcessor::PlainLineBreak() {
  TFastString& body = Output->TextBuffer;
  const char16_t last = body.TotalLength() > 0 ? body.LastChar() : 0;
  if (last != u'-' && last != 0x00AD) Output->EndPlainLine(true);
}

void TPDFProcessor::PlainLineTest() {
  const THtMatrixData& tm = State->TextMatrix->Matrix;
  const TPDFOutput& out = *Output;
  const double u = std::fabs(tm.Data[0]) + std::fabs(tm.Data[1]);
  const double x = tm.Data[4], y = tm.Data[5];
  bool newLine = true;
  if (std::fabs(y - out.RunEnd.Y) <= 1)
    newLine = x - State->FontSize * u / 4 - State->CharSpacing * u > out.RunEnd.X;
  if (!newLine) return;
  Output->FlushPlainText();
  PlainLineBreak();
}

// Keywords outside the list are passed over with their operands, silently: the text
// mode draws nothing they could change.
void TPDFProcessor::ExecuteText() {
  if (!Output) return;
  static const uint32_t kq = PdfOperatorId("q"), kQ = PdfOperatorId("Q"), kTc = PdfOperatorId("Tc"),
                        kTw = PdfOperatorId("Tw"), kTL = PdfOperatorId("TL"), kTf = PdfOperatorId("Tf"),
                        kTj = PdfOperatorId("Tj"), kTJ = PdfOperatorId("TJ"), kQuote = PdfOperatorId("'"),
                        kDouble = PdfOperatorId("\""), kTStar = PdfOperatorId("T*"), kTd = PdfOperatorId("Td"),
                        kTD = PdfOperatorId("TD"), kTm = PdfOperatorId("Tm"), kBI = PdfOperatorId("BI"),
                        kDo = PdfOperatorId("Do");
  while (!Tokenizer->FEof) {
    const TPDFToken& token = Tokenizer->Current();
    if (token.Kind != tkKeyword) {
      Tokenizer->NextToken();
      continue;
    }
    const TCommandRec* command = FindPdfCommand(token.Packed);
    const uint32_t id = token.Packed;
    if (command && OperandCount() >= command->Operands) {
      const TPDFCommandHandler handler = command->Handler;
      if (id == kq) {
        if (static_cast<int32_t>(StateStack->Count()) >= kPdfMaxSavedStates) {
          ++ExcessSaves;
        } else {
          // Only what the text needs goes on: the rest of the state draws nothing here.
          auto fresh = std::make_unique<TPDFState>(Document);
          fresh->Font = State->Font;
          fresh->FontSize = State->FontSize;
          fresh->CharSpacing = State->CharSpacing;
          fresh->WordSpacing = State->WordSpacing;
          fresh->TextMatrix->Matrix = State->TextMatrix->Matrix;
          StateStack->Push(std::move(State));
          State = std::move(fresh);
        }
      } else if (id == kQ) {
        Q();
      } else if (id == kTc || id == kTw || id == kTL || id == kTf || id == kTj || id == kTJ) {
        (this->*handler)();
      } else if (id == kQuote || (id == kDouble && OperandCount() >= 3)) {
        Output->FlushPlainText();
        PlainLineBreak();
        (this->*handler)();
      } else if (id == kTStar) {
        Output->FlushPlainText();
        if (State->Leading != 0) PlainLineBreak();
        TStar();
      } else if (id == kTd || id == kTD || id == kTm) {
        (this->*handler)();
        PlainLineTest();
      } else if (id == kBI) {
        SkipInlineImage();
      } else if (id == kDo) {
        // Only forms: the text mode draws no image.
        Do();
      }
    }
    Tokenizer->ResetHistory();
    Tokenizer->NextToken();
  }
  Output->FlushPlainText();
  // A form's text goes on in the line of the content that draws it.
  if (FormPath.empty()) Output->EndPlainLine(false);
}

}  // namespace vyk
