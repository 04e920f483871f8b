// Alternative-format chunks (ECMA-376 Part 1, 17.17.2.1 w:altChunk): a part of another
// format (HTML, RTF, another document) that a document brings in whole, for the host to
// convert. The host installs AltChunkConverter; this system sets none, so without a host
// a chunk writes nothing.
//
// The DOCX reader's count of chunks being converted on this thread is raised for the
// time of each conversion with TDocxAltChunkScope; readers of those formats read it to
// know they are not a document of their own.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

int32_t DocxAltChunkDepth();

// Raises the count for its lifetime; lowered on every way out.
class TDocxAltChunkScope {
 public:
  TDocxAltChunkScope();
  ~TDocxAltChunkScope();
  TDocxAltChunkScope(const TDocxAltChunkScope&) = delete;
  TDocxAltChunkScope& operator=(const TDocxAltChunkScope&) = delete;
};

// Converts the chunk part PartName holding Data to HTML; true when Html is to be used.
// PartName is empty and Data empty when the chunk's part was not found, is outside the
// package or does not read.
using TAltChunkConverter = std::function<bool(const String& PartName, const THtBytes& Data, String& Html)>;

// Process-wide, unset; a host sets it before it converts and leaves it while
// conversions run.
extern TAltChunkConverter AltChunkConverter;

// Chunks inside chunks are read this deep; a deeper one writes nothing.
constexpr int32_t kDocxMaxAltChunkDepth = 4;

// A converter for AltChunkConverter: a chunk of HTML (.htm, .html, .xhtml), RTF, plain
// text or WordprocessingML (.docx) by its part's extension, else by its first bytes, read
// by the system's reader of that format; what goes in is the body of the reader's HTML,
// without its style sheets and scripts (the document's own styles stand) and, for a
// document, without its sections' page bands. False for any other format, an empty or
// a too deeply nested chunk, and a reader that fails.
bool DocxReadersAltChunkConverter(const String& PartName, const THtBytes& Data, String& Html);
// Installs it, where a host has not installed one of its own.
void InstallDocxAltChunkConverter();

}  // namespace vyk
