#include "vyk/htoffice/pdf/PDFHtmlWriter.h"

#include <malloc.h>

#include <algorithm>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFWebFonts.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// The number of a class name the indexer made ("f<n>"), or -1 for any other name.
int64_t GeneratedNumber(std::u16string_view Name) {
  if (Name.size() < 2 || Name.size() > 11 || Name[0] != u'f') return -1;
  int64_t n = 0;
  for (const char16_t c : Name.substr(1)) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

// The classes the indexer made since its counter stood at From, in the order WriteCSS
// gives them. The reader's classes are all generated names; any other is counted as
// made before the first page.
void WriteClassesSince(const TStyleIndexer& Indexer, int32_t From, TFastString& CSS) {
  if (Indexer.Counter <= From) return;
  int32_t cursor = 0;
  while (const TObject* obj = Indexer.Items.Next(cursor)) {
    const auto& item = *static_cast<const TCSSStyleIndexerItem*>(obj);
    const int64_t number = GeneratedNumber(item.Name);
    if (number < From && !(From == 0 && number < 0)) continue;
    CSS.AddChar(u'.').Add(item.Name).AddChar(u'{').Add(item.Style).Add(u"}\r\n");
  }
}

void RaiseTooLarge(int32_t) { RaiseHtmlTooLarge(); }

// Every chunk of Text to Out.
void WriteChunks(const TFastString& Text, TUtf8StreamWriter& Out) {
  for (const TTextChunk<char16_t>* c = Text.FirstChunk(); c; c = c->Next)
    if (c->Used > 0) Out.Write(std::u16string_view(c->Buffer, static_cast<size_t>(c->Used)));
}

}  // namespace

// --- TUtf8StreamWriter

TUtf8StreamWriter::TUtf8StreamWriter(platform::TStream& AStream) : FStream(AStream) { FBuffer.reserve(kBufferSize); }

void TUtf8StreamWriter::Write(std::u16string_view Text) {
  if (Text.empty()) return;
  if (FPending) {
    const char16_t pair[2] = {FPending, Text.front()};
    FPending = 0;
    if (IsLowSurrogate(Text.front())) {
      FBuffer += platform::StringToUtf8(std::u16string_view(pair, 2));
      Text.remove_prefix(1);
    } else {
      FBuffer += platform::StringToUtf8(std::u16string_view(&kReplacement, 1));
    }
  }
  if (!Text.empty() && IsHighSurrogate(Text.back())) {
    FPending = Text.back();
    Text.remove_suffix(1);
  }
  // Long pieces go in slices, so that the buffer stays near its size.
  constexpr size_t kSlice = kBufferSize / 4;
  while (!Text.empty()) {
    size_t n = std::min(Text.size(), kSlice);
    // A slice never ends between the two halves of a pair.
    if (n < Text.size() && IsHighSurrogate(Text[n - 1])) --n;
    // Drained first when the slice's UTF-8 (three bytes a unit at most) might not fit:
    // the buffer never outgrows the room reserved for it.
    if (FBuffer.size() + 3 * n > kBufferSize) Drain();
    FBuffer += platform::StringToUtf8(Text.substr(0, n));
    Text.remove_prefix(n);
    if (FBuffer.size() >= kBufferSize) Drain();
  }
}

void TUtf8StreamWriter::WriteRaw(std::string_view Bytes) {
  if (FBuffer.size() + Bytes.size() > kBufferSize) Drain();
  if (Bytes.size() > kBufferSize) {
    FStream.WriteBuffer(Bytes.data(), Bytes.size());
    FWritten += static_cast<int64_t>(Bytes.size());
    return;
  }
  FBuffer.append(Bytes);
  if (FBuffer.size() >= kBufferSize) Drain();
}

void TUtf8StreamWriter::Drain() {
  if (FBuffer.empty()) return;
  FStream.WriteBuffer(FBuffer.data(), FBuffer.size());
  FWritten += static_cast<int64_t>(FBuffer.size());
  FBuffer.clear();
}

void TUtf8StreamWriter::Flush() {
  if (FPending) {
    FPending = 0;
    FBuffer += platform::StringToUtf8(std::u16string_view(&kReplacement, 1));
  }
  Drain();
}

// --- the document page by page

void TPDFDocument::RequirePages() const {
  // Deliberately a failure rather than an empty result: both roads, to HTML and to PDF,
  // say the same of a file without a page.
  if (FPages.empty()) throw EHtOfficeFileCorrupted(kPdfNoPageMessage);
}

void TPDFDocument::SaveStyledHTML(platform::TStream& Stream) {
  // Pages do not rebuild the whole style sheet as they go (WritePageHTML).
  StylePageLimit = PageCount() - 1;
  FHtmlLimit = EarlyStopLimit();
  struct TClearLimit {
    int64_t& Limit;
    ~TClearLimit() { Limit = 0; }
  } clear{FHtmlLimit};
  const bool webFonts = EmbedFonts && !TextMode;
  TUtf8StreamWriter out(Stream);
  TFastString css(16384);
  TPDFHtmlBuffer page(16384);
  // A huge page's markup waits in a temporary file while its fonts are built.
  page.SpillPast(kPdfPageSpillBytes);
  WriteFixedStyles(css);
  int32_t classes = 0;
  // The pages' characters, as Html would count them: the limits are those of GetStyledHTML.
  int64_t length = 0;
  const int64_t ceiling = Html.LengthLimit();
  // A page's font rules, in 8 bits: they come between the rules left in css (the fixed
  // ones, before the first page) and the page's classes.
  TWebFontRules fontRules;
  TFastString classRules(16384);
  const auto writeStyles = [&] {
    if (css.TotalLength() == 0 && fontRules.empty() && classRules.TotalLength() == 0) return;
    out.Write(u"<style>");
    WriteChunks(css, out);
    for (std::string& rule : fontRules) {
      out.WriteRaw(rule);
      std::string().swap(rule);
    }
    WriteChunks(classRules, out);
    out.Write(u"</style>");
    // Only the fixed rules were in it.
    css.Clear();
    fontRules.clear();
    classRules.ClearandLeaveSpace();
  };
  try {
    for (const std::unique_ptr<TPDFPage>& p : FPages) {
      // The ceiling Html has over the whole document, on what is left of it.
      page.SetLengthLimit(std::max<int64_t>(0, ceiling - length), RaiseTooLarge);
      p->WritePageHTML(page);
      length += page.TotalLength();
      // The page's kept buffer is written without a look at the ceiling.
      if (length > ceiling) RaiseHtmlTooLarge();
      CheckHtmlLimit(length);
      if (webFonts) BuildNewWebFonts(*this, fontRules);
      WriteClassesSince(*FStyleIndexer, classes, classRules);
      classes = FStyleIndexer->Counter;
      writeStyles();
      page.TakeChunks([&](const char* Bytes, int32_t Count) {
        out.WriteRaw(std::string_view(Bytes, static_cast<size_t>(Count)));
      });
      // What the page freed goes back to the system: the next page's drawing would
      // otherwise land beside it, and the process keep every page's high-water mark.
      malloc_trim(0);
    }
  } catch (...) {
    // The pages done before the failure go out whole.
    out.Flush();
    throw;
  }
  // A document without pages still gets the fixed rules, as GetStyledHTML gives them.
  writeStyles();
  out.Flush();
}

// --- the file road

bool IsPdfReaderClass(const THtClassInfo* Class) { return Class == &TPDFDocument::ClassInfo; }

void PdfFileToHTMLStream(const String& FileName, platform::TStream& Stream, const THtPasswordEvent& OnPassword) {
  const std::unique_ptr<THtOfficeDocument> created = TPDFDocument::ClassInfo.Create();
  auto& doc = static_cast<TPDFDocument&>(*created);
  doc.OnPassword = OnPassword;
  doc.LoadFromFile(FileName);
  doc.RequirePages();
  doc.SaveStyledHTML(Stream);
}

}  // namespace vyk
