/*
 * Counts each warning on its thread, then hands its text to the process-wide sink for documents or
 * pages, if one is set. The sink runs under a guard that drops ordinary failures of the system's
 * exception class but rethrows those the fatal test picks out. Apart from that, two stream readers
 * turn bytes into integers and tolerate a short stream.
 */
#include "vyk/htoffice/pdf/PDFWarnings.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFObject.h"

namespace vyk {

TPdfWarningProc PdfWarningSink = nullptr;
TPdfWarningProc PdfPageWarningSink = nullptr;

bool IsFatalException(const std::exception& E) {
  // The casts match derived classes too, so std::bad_array_new_length counts as fatal through
  // std::bad_alloc.
  return dynamic_cast<const std::bad_alloc*>(&E) || dynamic_cast<const EInvalidPointer*>(&E) ||
         dynamic_cast<const EHtOfficeTooLarge*>(&E) || dynamic_cast<const EHtOfficeFileEncrypted*>(&E) ||
         dynamic_cast<const EHtOfficeFileProtected*>(&E);
}

std::string ExceptionClassName(const std::exception& E) {
  const char* mangled = typeid(E).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so the holder releases it with free, not
  // delete.
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                        &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // The class's own name, as the warnings print it; a template's arguments never
  // reach here (the system's exceptions are plain classes).
  const size_t colon = name.rfind("::");
  // For "platform::Exception" the last "::" is at 8, so ten characters go and "Exception" stays.
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

std::string DescribeException(const std::exception& E) { return ExceptionClassName(E) + ": " + E.what(); }

namespace {

thread_local uint64_t tWarningsGiven = 0;

// Only a non-fatal exception of the system's own class is swallowed.
template <class F>
void Guarded(F&& Action) {
  try {
    Action();
  } catch (const platform::Exception& e) {
    if (IsFatalException(e)) throw;
  }
}

}  // namespace

uint64_t PdfWarningsGiven() { return tWarningsGiven; }

void ReportWarning(const String& Text) {
  // Counted before the guard, so a warning counts even with no sink or a failing one.
  ++tWarningsGiven;
  Guarded([&] {
    if (const TPdfWarningProc sink = PdfWarningSink) sink(Text);
  });
}

void ReportWarning(std::string_view Utf8Text) {
  ++tWarningsGiven;
  Guarded([&] {
    if (const TPdfWarningProc sink = PdfWarningSink) sink(platform::Utf8ToString(Utf8Text));
  });
}

void ReportPageWarning(const IPDFDocument* Document, const TPDFPage* Page, std::string_view Utf8Text) {
  ++tWarningsGiven;
  Guarded([&] {
    // The page search and the text conversion cost time only when a sink is set.
    if (const TPdfWarningProc sink = PdfPageWarningSink)
      sink(platform::Utf8ToString("page " + std::to_string(PageNumberOf(Document, Page)) + ": " +
                                  std::string(Utf8Text)));
  });
}

int32_t PageNumberOf(const IPDFDocument* Document, const TPDFPage* Page) {
  if (!Document || !Page) return 0;
  const int32_t count = Document->PageCount();
  for (int32_t i = 0; i < count; ++i)
    if (Document->PageAt(i) == Page) return i + 1;
  return 0;
}

int32_t ReadByteValue(platform::TStream& Stream) {
  uint8_t b = 0;
  return Stream.Read(&b, 1) == 1 ? b : 0;
}

std::vector<int32_t> ReadByteValues(platform::TStream& Stream, int64_t Count) {
  std::vector<int32_t> values;
  uint8_t chunk[4096];
  // A zero or negative Count reads nothing; 10000 is read as 4096, 4096 and 1808.
  while (Count > 0) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(Count, sizeof chunk));
    const size_t got = Stream.Read(chunk, want);
    values.insert(values.end(), chunk, chunk + got);
    Count -= static_cast<int64_t>(got);
    // Without this stop, an exhausted stream would leave Count unchanged and the loop endless.
    if (got < want) break;
  }
  return values;
}

}  // namespace vyk
