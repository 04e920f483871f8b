/*
 * Keeps and restores the reader's formatting state by plain pointers: Push stores the caller's
 * object itself and leaves a copy in its place, and Pop deletes that copy and hands the stored
 * object back.
 */
#include "vyk/htoffice/rtf/RTFState.h"

#include <algorithm>

#include "vyk/htoffice/word/ListNumberFormats.h"

namespace vyk {

void CopyRtfBorder(const TRTFBorder& Source, TRTFBorder& Dest) {
  Dest.Widths = Source.Widths;
  Dest.Colors = Source.Colors;
  Dest.Styles = Source.Styles;
}

void ClearRtfBorderWidths(TRTFBorder& Border) { Border.Widths = {}; }

void TRTFState::Assign(const TRTFState& Other) {
  ParaStyle.Assign(Other.ParaStyle);
  CharStyle.Assign(Other.CharStyle);
  CodePage = Other.CodePage;
  FontCodePage = Other.FontCodePage;
  SymbolFont = Other.SymbolFont;
  Deleted = Other.Deleted;
  InTable = Other.InTable;
  ListOverride = Other.ListOverride;
  ListLevel = Other.ListLevel;
  Dest = Other.Dest;
  UcSkip = Other.UcSkip;
  RowEnd = Other.RowEnd;
  CellEnd = Other.CellEnd;
  LineSpacing = Other.LineSpacing;
  LineMultiple = Other.LineMultiple;
  Border = TRTFBorder();
  LastRow = false;
  ParaReset = false;
  NextStyle = 0;
}

// The list does not own its items, so states still kept are freed here; the current one stays with
// the caller.
TRTFStack::~TRTFStack() {
  for (TObject* item : FItems.List()) delete item;
}

void TRTFStack::Push(TRTFState*& State) {
  FItems.Add(State);
  auto* copy = new TRTFState();
  copy->Assign(*State);
  State = copy;
}

void TRTFStack::Pop(TRTFState*& State) {
  if (!Count()) return;
  delete State;
  State = static_cast<TRTFState*>(FItems.ExtractAt(Count() - 1));
}

TRTFPara::~TRTFPara() { delete State; }

// An unset value is -1, so a set one wins: ListStart -1 with PnFormat 23 passes 23.
String TRTFPara::ListStyleType() const { return ListNfcToCss(std::max(ListStart, PnFormat)); }

}  // namespace vyk
