// The PDF reader's HTML written as it is made: a document's pages go to a stream in
// UTF-8 one by one (TPDFDocument::SaveStyledHTML), so that a long document is never
// held whole, and the conversion entry's file road for PDF input goes through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

class THtClassInfo;

// UTF-16 pieces to a stream as UTF-8, through a buffer. A surrogate pair cut between
// two pieces is written as one character; a lone surrogate becomes U+FFFD, as
// platform::StringToUtf8 writes it.
class TUtf8StreamWriter {
 public:
  explicit TUtf8StreamWriter(platform::TStream& AStream);
  // Flush is not called here: a writer left by an exception drops what it holds.
  ~TUtf8StreamWriter() = default;
  TUtf8StreamWriter(const TUtf8StreamWriter&) = delete;
  TUtf8StreamWriter& operator=(const TUtf8StreamWriter&) = delete;

  void Write(std::u16string_view Text);
  // Bytes as they are.
  void WriteRaw(std::string_view Bytes);
  // A held high surrogate as U+FFFD, then the buffer to the stream.
  void Flush();
  // The bytes given to the stream and held, so far.
  int64_t BytesWritten() const { return FWritten + static_cast<int64_t>(FBuffer.size()); }

 private:
  // Small: the file stream under it buffers in its turn, and this buffer is part of
  // every conversion's peak.
  static constexpr size_t kBufferSize = 16384;
  void Drain();

  platform::TStream& FStream;
  std::string FBuffer;
  // The high surrogate that ended the last piece, or 0.
  char16_t FPending = 0;
  int64_t FWritten = 0;
};

// Class is the PDF reader's document class.
bool IsPdfReaderClass(const THtClassInfo* Class);
// The reader's error for a file without a page, which both file roads (to HTML and to
// PDF) give.
inline constexpr std::string_view kPdfNoPageMessage = "The PDF has no page that can be read";

// The PDF file's styled HTML to Stream in UTF-8, page by page (SaveStyledHTML), the
// reader made as the converter registry's FiletoHTML makes it.
void PdfFileToHTMLStream(const platform::String& FileName, platform::TStream& Stream,
                         const THtPasswordEvent& OnPassword);

}  // namespace vyk
