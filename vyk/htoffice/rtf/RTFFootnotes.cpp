#include "vyk/htoffice/rtf/RTFFootnotes.h"

#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace vyk {

void TRTFFootnoteDestination::Close() {
  TRTFDestination::Close();
  TRTFProcessor& p = *Processor;
  // Only the footnote's own group: a skipped footnote inside it closes at a deeper depth.
  if (!Open || p.FDestName != u"footnote" || p.FDestDepth != Depth) return;
  p.EndPara();
  // Paragraphs are kept apart by line breaks, as the Word reader's footnotes are; in
  // plain text the footnote follows its reference after a blank.
  String text;
  for (int32_t i = 0; i < Paras.Count(); ++i) {
    const TRTFPara* para = Paras.Para(i);
    if (para->IsRowDef || para->Text.empty() || para->Text == u"&nbsp;") continue;
    if (!text.empty()) text += p.TextMode() ? u" " : u"<br>";
    text += para->Text;
  }
  Paras.Clear();
  if (p.TextMode())
    Html = text.empty() ? String() : u" " + text;
  else
    Html = text.empty() ? String() : u"<span style=\"float:footnote\">" + text + u"</span>";
  Open = false;
  Closed = true;
}

void TRTFProcessor::DoFootnote() {
  // Only as the group's first word: elsewhere it would take the enclosing group.
  if (FDestName != FTokenizer->FToken.Text) return;
  TRTFFootnoteDestination& note = *FFootnoteDest;
  if (note.Open) {
    DoSkipDestination();
    return;
  }
  FlushText();
  note.SavedPara = CurrentPara();
  note.SavedRowPara = FRowPara;
  note.SavedInRowDef = FInRowDef;
  note.SavedCellIndex = FCellIndex;
  note.SavedPnLevel = FPnLevel;
  note.SavedParaReset = FParaReset;
  note.SavedItap = FItap;
  FPara = nullptr;
  FRowPara = nullptr;
  FInRowDef = false;
  FCellIndex = 0;
  FPnLevel = -1;
  FParaReset = false;
  FItap = 0;
  // A reference in a table cell does not make the footnote's paragraphs cells.
  FState->InTable = false;
  FState->CellEnd = false;
  FState->RowEnd = false;
  note.Paras.Clear();
  note.Html.clear();
  note.Depth = FDestDepth;
  note.Open = true;
  note.Closed = false;
  FDest = &note;
}

void TRTFProcessor::RestoreFootnoteContext() {
  TRTFFootnoteDestination& note = *FFootnoteDest;
  note.Closed = false;
  FPara = note.SavedPara;
  FRowPara = note.SavedRowPara;
  FInRowDef = note.SavedInRowDef;
  FCellIndex = note.SavedCellIndex;
  FPnLevel = note.SavedPnLevel;
  FParaReset = note.SavedParaReset;
  FItap = note.SavedItap;
  if (FPara && !note.Html.empty()) FPara->Text += note.Html;
  note.Html.clear();
  note.SavedPara = nullptr;
  note.SavedRowPara = nullptr;
}

}  // namespace vyk
