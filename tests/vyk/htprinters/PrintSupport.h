// Helpers of the printing tests: a printer of known papers and bins, a sink that keeps
// the jobs instead of sending them, and the text of a job's pages.
#pragma once

#include <string>
#include <vector>

#include "platform/print/CupsPrinters.h"
#include "platform/print/PrintJob.h"

namespace tests {

platform::print::TPrinterCapabilities PrinterCapabilities(std::vector<const char*> Media,
                                                          std::vector<const char*> Sources);

// The current printer becomes one of A4, Letter and A5, sizes of the user's own, and
// two bins.
void UseOfficePrinter();

// Jobs are kept here instead of being sent, for as long as the sink lives.
struct TJobSink {
  std::vector<platform::print::TPrintJob> Jobs;
  TJobSink();
  ~TJobSink();
};

// The text of every page of a job's document (pdfinfo and pdftotext), one string a
// page, line ends removed.
std::vector<std::string> PageTexts(const platform::print::TPrintJob& Job);

}  // namespace tests
