/*
 * Checks how the PDF reader's warnings reach their callbacks, which exceptions may escape from
 * them, and how exceptions are named, along with the helpers that read bytes from a stream. The
 * sinks are process-wide pointers, so a test that sets one has to put it back to null before it
 * ends, either through a guard object or by hand. Document warnings and page warnings travel
 * through separate sinks, and a page warning gets its page number in front before it is handed on.
 */
#include "vyk/htoffice/pdf/PDFWarnings.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/HtZip.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// Global because the sink is a plain function with no context argument; it outlives each test, so
// the guard below empties it first.
std::vector<std::string> PageLines;
void KeepPageWarning(const platform::String& Text) { PageLines.push_back(platform::StringToUtf8(Text)); }

class TPageSink {
 public:
  TPageSink() {
    PageLines.clear();
    PdfPageWarningSink = KeepPageWarning;
  }
  // Runs even when an ASSERT leaves the test early, so the sink does not leak into the next test.
  ~TPageSink() { PdfPageWarningSink = nullptr; }
};

// Stand-ins for pages: only their addresses count.
const TPDFPage* Page(int Index) {
  // Four elements give four distinct addresses, so Index must stay within 0 to 3 and the result
  // must not be dereferenced.
  static const char kPages[4] = {};
  return reinterpret_cast<const TPDFPage*>(&kPages[Index]);
}

TEST(PDFWarnings, PageWarningsNameThePageByItsPlace) {
  TPageSink sink;
  TTestPDFDocument doc;
  doc.Pages = {Page(0), Page(1), Page(2)};
  ReportPageWarning(&doc, Page(2), "/Annots is a TPDFNameObject, not an array: the annotations of the page are skipped");
  // Page(3) is not in doc.Pages, so it is reported as page 0; a null document or a null page gives
  // the same number.
  ReportPageWarning(&doc, Page(3), "lost");
  ReportPageWarning(nullptr, Page(0), "no document");
  ReportPageWarning(&doc, nullptr, "no page");
  EXPECT_EQ(PageLines, (std::vector<std::string>{
                           "page 3: /Annots is a TPDFNameObject, not an array: the annotations of the page are skipped",
                           "page 0: lost", "page 0: no document", "page 0: no page"}));
  // Numbers count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(PageNumberOf(&doc, Page(0)), 1);
  EXPECT_EQ(PageNumberOf(&doc, Page(3)), 0);
  // Page warnings do not reach the document sink.
  TWarningLog log;
  ReportPageWarning(&doc, Page(1), "x");
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(PageLines.back(), "page 2: x");
}

TEST(PDFWarnings, WithoutSinksWarningsAreDropped) {
  // Holds only if earlier tests in the same process cleared both sinks.
  ASSERT_EQ(PdfWarningSink, nullptr);
  ASSERT_EQ(PdfPageWarningSink, nullptr);
  ReportWarning(std::string_view("nobody hears this"));
  ReportPageWarning(nullptr, nullptr, "nor this");
  TWarningLog log;
  ReportWarning(u"in UTF-16 \u00E9");
  ReportWarning(std::string_view("in UTF-8 \xC3\xA9"));
  // Both overloads deliver the same text: U+00E9 arrives as the bytes C3 A9 whether it was passed
  // in UTF-16 or UTF-8.
  EXPECT_EQ(log.Text(), "in UTF-16 \xC3\xA9\nin UTF-8 \xC3\xA9\n");
}

template <class E>
void Raise(const platform::String&) {
  throw E(std::string_view("sink failed"));
}

TEST(PDFWarnings, AFailingSinkStopsOnlyItsWarningUnlessTheFailureIsFatal) {
  PdfWarningSink = Raise<EHtOfficeFileCorrupted>;
  EXPECT_NO_THROW(ReportWarning(std::string_view("x")));
  PdfWarningSink = Raise<platform::Exception>;
  EXPECT_NO_THROW(ObjectStreamNotice(3, "x"));
  PdfWarningSink = Raise<EHtOfficeFileEncrypted>;
  EXPECT_THROW(ReportWarning(std::string_view("x")), EHtOfficeFileEncrypted);
  EXPECT_THROW(ObjectStreamNotice(3, "x"), EHtOfficeFileEncrypted);
  // This one gets out although IsFatalException answers false for std::runtime_error, so being
  // non-fatal is not enough for an exception to be swallowed.
  PdfWarningSink = [](const platform::String&) { throw std::runtime_error("not the system's class"); };
  EXPECT_THROW(ReportWarning(std::string_view("x")), std::runtime_error);
  // The checks above are EXPECTs, which carry on after a failure, so this reset is still reached.
  PdfWarningSink = nullptr;
  PdfPageWarningSink = Raise<EHtOfficeTooLarge>;
  EXPECT_THROW(ReportPageWarning(nullptr, nullptr, "x"), EHtOfficeTooLarge);
  PdfPageWarningSink = Raise<EZDecompressionError>;
  EXPECT_NO_THROW(ReportPageWarning(nullptr, nullptr, "x"));
  PdfPageWarningSink = nullptr;
}

TEST(PDFWarnings, FatalExceptions) {
  EXPECT_TRUE(IsFatalException(std::bad_alloc()));
  EXPECT_TRUE(IsFatalException(EInvalidPointer(std::string_view("p"))));
  EXPECT_TRUE(IsFatalException(EHtOfficeTooLarge(std::string_view("p"))));
  EXPECT_TRUE(IsFatalException(EHtOfficeFileEncrypted(std::string_view("p"))));
  EXPECT_TRUE(IsFatalException(EHtOfficeFileProtected(std::string_view("p"))));
  EXPECT_FALSE(IsFatalException(EHtOfficeFileCorrupted(std::string_view("p"))));
  EXPECT_FALSE(IsFatalException(EHtOfficeFileNoContent(std::string_view("p"))));
  EXPECT_FALSE(IsFatalException(EHtOfficeException(std::string_view("p"))));
  EXPECT_FALSE(IsFatalException(platform::EConvertError(std::string_view("p"))));
  EXPECT_FALSE(IsFatalException(std::runtime_error("p")));
}

TEST(PDFWarnings, ExceptionsAreNamedByTheirClass) {
  EXPECT_EQ(ExceptionClassName(EHtOfficeFileCorrupted(std::string_view("m"))), "EHtOfficeFileCorrupted");
  EXPECT_EQ(ExceptionClassName(platform::EConvertError(std::string_view("m"))), "EConvertError");
  EXPECT_EQ(ExceptionClassName(platform::Exception(std::string_view("m"))), "Exception");
  EXPECT_EQ(DescribeException(EZDecompressionError(std::string_view("bad data"))), "EZDecompressionError: bad data");
  // Through a reference to the base, the class of the object counts.
  const platform::Exception& base = EHtOfficeFileProtected(std::string_view("no"));
  // Binding the temporary to a const reference keeps it alive until the end of the test.
  EXPECT_EQ(DescribeException(base), "EHtOfficeFileProtected: no");
}

TEST(PDFWarnings, ByteReaders) {
  platform::TMemoryStream stream(std::vector<uint8_t>{0x00, 0x7F, 0xFF, 0x10});
  EXPECT_EQ(ReadByteValue(stream), 0);
  EXPECT_EQ(ReadByteValue(stream), 0x7F);
  EXPECT_EQ(ReadByteValues(stream, 2), (std::vector<int32_t>{0xFF, 0x10}));
  // All four bytes are consumed by now: reading at the end gives 0, the same value as a real zero
  // byte.
  EXPECT_EQ(ReadByteValue(stream), 0);
  stream.Seek(1, platform::SeekOrigin::Beginning);
  // Never more than the stream holds, however many are asked for.
  EXPECT_EQ(ReadByteValues(stream, int64_t{1} << 40), (std::vector<int32_t>{0x7F, 0xFF, 0x10}));
  EXPECT_TRUE(ReadByteValues(stream, -5).empty());
  platform::TMemoryStream large(std::vector<uint8_t>(10000, 7));
  const std::vector<int32_t> all = ReadByteValues(large, 10000);
  EXPECT_EQ(all.size(), 10000u);
  // The last value shows that the tail was really read, not just sized.
  EXPECT_EQ(all.back(), 7);
}

}  // namespace
}  // namespace tests::pdf
