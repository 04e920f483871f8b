// THtFormatQualifier: names the format of a stream from its first 512 bytes (and, for
// compound files and zip packages, from the names inside), so that a stream or a file
// without a trustworthy extension finds its converter. Stateless: one instance serves
// every thread. It never raises, and leaves the stream where it found it.
#pragma once

#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

class THtFormatQualifier : public IHtDocumentFormatQualifier {
 public:
  static constexpr size_t kProbeBytes = 512;

  // "DOC", "XLS", "PPT", "MSG", "RTF", "XLSX", "PPTX", "DOCX", "EPUB", "SXC", "PDF",
  // "HTML", "TXT", "EML", or empty.
  String GetFormat(platform::TStream& ADocument) override;
};

}  // namespace vyk
