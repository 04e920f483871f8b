// What the print service (CUPS, over IPP) says about its queues: their names, and a
// queue's media, paper sources and whether it takes sizes of the user's own, read from
// its printer attributes (RFC 8011 "media-supported", "media-source-supported",
// "media-default", PWG 5100.7 custom size ranges).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct _ipp_s;

namespace platform::print {

struct TPrintJob;

struct TPrinterCapabilities {
  // PWG media names, custom ranges left out, in the order the queue lists them.
  std::vector<std::string> Media;
  bool CustomSizes = false;
  std::vector<std::string> Sources;
  std::string DefaultMedia;
  std::string DefaultSource;
};

TPrinterCapabilities CapabilitiesFromAttributes(const _ipp_s* Attributes);

// The queues CUPS knows, its default first; empty without a print service.
std::vector<std::string> PrinterNames();
// The queue's capabilities, asked of its printer; none when it cannot be reached.
std::optional<TPrinterCapabilities> QueryCapabilities(const std::string& Printer);
// Creates the job on its queue and sends the document; the job number, 0 on failure.
int32_t SendJobThroughCups(const TPrintJob& Job);

}  // namespace platform::print
