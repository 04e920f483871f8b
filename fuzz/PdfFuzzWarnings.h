// The PDF fuzz entries run without warning output: a guard that silences the document
// and page warning sinks and restores what was there when it ends.
#pragma once

#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace fuzz {

inline void PdfFuzzDropWarning(const platform::String&) {}

class TPdfFuzzWarningsOff {
 public:
  TPdfFuzzWarningsOff() {
    vyk::PdfWarningSink = PdfFuzzDropWarning;
    vyk::PdfPageWarningSink = PdfFuzzDropWarning;
  }
  ~TPdfFuzzWarningsOff() {
    vyk::PdfWarningSink = FSink;
    vyk::PdfPageWarningSink = FPageSink;
  }
  TPdfFuzzWarningsOff(const TPdfFuzzWarningsOff&) = delete;
  TPdfFuzzWarningsOff& operator=(const TPdfFuzzWarningsOff&) = delete;

 private:
  const vyk::TPdfWarningProc FSink = vyk::PdfWarningSink;
  const vyk::TPdfWarningProc FPageSink = vyk::PdfPageWarningSink;
};

}  // namespace fuzz
