// The DOCX reader's count of alternative-format chunks (an RTF or HTML part that a
// document brings in whole) being converted on this thread. A reader converting such
// a chunk raises it for the time of the conversion with TDocxAltChunkScope; readers
// of those formats read it to know they are not a document of their own.
#pragma once

#include <cstdint>

namespace vyk {

int32_t DocxAltChunkDepth();

// Raises the count for its lifetime; lowered on every way out.
class TDocxAltChunkScope {
 public:
  TDocxAltChunkScope();
  ~TDocxAltChunkScope();
  TDocxAltChunkScope(const TDocxAltChunkScope&) = delete;
  TDocxAltChunkScope& operator=(const TDocxAltChunkScope&) = delete;
};

}  // namespace vyk
