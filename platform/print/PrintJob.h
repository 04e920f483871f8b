// A print job as it goes to the print service: the queue, the title, the IPP job
// options and the document (PDF). Jobs go through CUPS, or to a sink a caller
// installs (a test that checks what would be sent).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::print {

struct TPrintJob {
  std::string Printer;
  std::string Title;
  std::vector<std::pair<std::string, std::string>> Options;
  std::string Format = "application/pdf";
  std::vector<uint8_t> Document;

  // The value of an option, empty when the job has none.
  std::string Option(const std::string& Name) const;
};

// The job's number at the service; 0 when it was not taken.
using TJobSink = std::function<int32_t(const TPrintJob&)>;

// Jobs go to Sink from now on; an empty sink sends them to CUPS again.
void SetJobSink(TJobSink Sink);
int32_t SubmitJob(const TPrintJob& Job);

}  // namespace platform::print
