// RTF footnotes: a \footnote group collects its paragraphs apart from the text around
// it; when it closes they go, as one footnote span, into the paragraph that holds the
// reference, which is where the pager numbers it and puts its text at the page foot.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htoffice/rtf/RTFDestination.h"

namespace vyk {

class TRTFFootnoteDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void Close() override;

  // A footnote is being read; one inside it goes unread.
  bool Open = false;
  bool Closed = false;
  // The name depth of the footnote's group.
  int32_t Depth = 0;
  // The reference's paragraph and the table and list context around it.
  TRTFPara* SavedPara = nullptr;
  TRTFPara* SavedRowPara = nullptr;
  bool SavedInRowDef = false;
  int32_t SavedCellIndex = 0;
  int32_t SavedPnLevel = -1;
  bool SavedParaReset = false;
  int32_t SavedItap = 0;
  // The footnote span, or in plain text the footnote's text, for the restore step.
  String Html;
};

}  // namespace vyk
