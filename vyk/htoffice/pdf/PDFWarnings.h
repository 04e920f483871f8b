// The PDF reader's warnings: it skips damaged optional parts and says so in English to
// one of two process-wide sinks (document and page warnings), which nothing in the
// system installs; the test that keeps fatal exceptions from being swallowed; and two
// byte readers over a stream.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class IPDFDocument;
class TPDFPage;

using TPdfWarningProc = void (*)(const String& Text);

// Document warnings; none by default.
extern TPdfWarningProc PdfWarningSink;
// Page warnings ("page %d: %s"); none by default.
extern TPdfWarningProc PdfPageWarningSink;

// Out of memory (std::bad_alloc), a freed pointer (EInvalidPointer) and the readers'
// too large, encrypted and protected inputs: a guard never swallows these. Stack
// overflow has no exception here: the readers bound their depth instead.
bool IsFatalException(const std::exception& E);
// The class name of the exception as warnings print it, without its namespace
// ("EHtOfficeFileCorrupted").
std::string ExceptionClassName(const std::exception& E);
// "<class>: <message>", the way notices name a failure.
std::string DescribeException(const std::exception& E);

// Each runs the sink under a guard: a non-fatal exception of the system's class is
// dropped, everything else passes on.
// Warnings given so far on the calling thread.
uint64_t PdfWarningsGiven();
void ReportWarning(const String& Text);
void ReportWarning(std::string_view Utf8Text);
void ReportPageWarning(const IPDFDocument* Document, const TPDFPage* Page, std::string_view Utf8Text);
// The page's 1-based place in the document's page list; 0 when either is missing or
// the page is not in the list.
int32_t PageNumberOf(const IPDFDocument* Document, const TPDFPage* Page);

// One byte as 0..255; deliberately 0 at the end of the stream, so that a reader past
// the end sees zero padding.
int32_t ReadByteValue(platform::TStream& Stream);
// Count bytes as values in stream order; never longer than what the stream still
// holds, so that a count read from a file makes no allocation of its own.
std::vector<int32_t> ReadByteValues(platform::TStream& Stream, int64_t Count);

}  // namespace vyk
