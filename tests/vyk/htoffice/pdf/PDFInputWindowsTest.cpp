// A PDF file the reader opened itself is let go once its cross-reference data, catalog
// and page tree are read: later objects are read from it in windows, and streams read
// their raw bytes again from it. The HTML must be what the bytes held whole give, on
// objects that cross the windows' ends and on the corpus, and a file cut short after
// it was opened must not bring the reader down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFHtmlWriter.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

int64_t FixedClock() { return 3'000'000'000; }

class PDFInputWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    TOTFFontHeaderTable::SetClock(FixedClock);
    FDir = fs::temp_directory_path() / ("pdf-windows-" + std::to_string(getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    TOTFFontHeaderTable::SetClock(nullptr);
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }
  fs::path Write(std::string_view Name, std::span<const uint8_t> Data) const {
    const fs::path file = FDir / Name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
    return file;
  }
  fs::path FDir;
};

std::string Streamed(TPDFDocument& Document) {
  platform::TMemoryStream stream;
  Document.SaveStyledHTML(stream);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// The file's HTML and warnings, read from the file and from its bytes, agree; the file's
// reader no longer holds the bytes. Files the reader refuses are refused both ways.
void ExpectSameFromFileAndBytes(const fs::path& File, const THtBytes& Data) {
  TPDFDocument fromFile, fromBytes;
  std::string refusedFile, refusedBytes;
  try {
    fromFile.LoadFromFile(platform::Utf8ToString(File.string()));
  } catch (const platform::Exception& e) {
    refusedFile = e.what();
  }
  try {
    fromBytes.LoadFromBytes(Data);
  } catch (const platform::Exception& e) {
    refusedBytes = e.what();
  }
  ASSERT_EQ(refusedFile, refusedBytes);
  if (!refusedFile.empty()) return;
  EXPECT_EQ(fromFile.FTokenizer, nullptr);
  EXPECT_NE(fromBytes.FTokenizer, nullptr);
  std::string a, b, failedA, failedB;
  try {
    a = Streamed(fromFile);
  } catch (const platform::Exception& e) {
    failedA = e.what();
  }
  try {
    b = Streamed(fromBytes);
  } catch (const platform::Exception& e) {
    failedB = e.what();
  }
  EXPECT_EQ(failedA, failedB);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
}

// Objects that end past the first window, or that a window would cut: a content
// stream of 20 kB whose Length is an object read after it, a dictionary with a long
// literal string, a stream whose Length is too short (found by its endstream), one with
// a Length past the end of the file, a name cut by a window, and a form used twice (its
// bytes let go after the first page and read again from the file for the second).
std::string WindowCuttingFile() {
  std::string content = "BT /F1 12 Tf 10 700 Td ";
  for (int i = 0; content.size() < 20000; ++i) content += "(line " + std::to_string(i) + ") Tj 0 -1 Td ";
  content += "ET /Fm1 Do";
  const std::string form = "0 0 1 rg 10 10 50 50 re f";
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources 7 0 R >>");
  b.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R /Resources 7 0 R >>");
  b.Obj(5, "<< /Length 6 0 R >>\nstream\n" + content + "\nendstream");
  b.Obj(6, std::to_string(content.size()));
  b.Obj(7, "<< /Font << /F1 8 0 R >> /XObject << /Fm1 10 0 R >> >>");
  b.Obj(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Note (" + std::string(9000, 'n') + ") >>");
  b.Obj(9, "<< /Length 12 >>\nstream\nBT /F1 10 Tf 20 20 Td (short length) Tj ET /Fm1 Do\nendstream");
  b.Obj(10, "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length " + std::to_string(form.size()) +
                " /" + std::string(5000, 'N') + " 1 >>\nstream\n" + form + "\nendstream");
  b.Obj(11, "<< /Length 999999999 >>\nstream\nabc\nendstream");
  return b.Finish();
}

TEST_F(PDFInputWindows, ObjectsThatCrossTheWindowsReadAsFromTheWholeBytes) {
  const THtBytes data = Bytes(WindowCuttingFile());
  ExpectSameFromFileAndBytes(Write("cut.pdf", data), data);
  // And the file's pages drew what their streams hold.
  TPDFDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((FDir / "cut.pdf").string()));
  const std::string html = Streamed(doc);
  EXPECT_NE(html.find("line 0"), std::string::npos);
  EXPECT_NE(html.find("line 700"), std::string::npos);
  EXPECT_NE(html.find("short length"), std::string::npos);
  EXPECT_NE(html.find("fill=\"#0000ff\""), std::string::npos);
}

TEST_F(PDFInputWindows, EveryCorpusFileReadsFromItsFileAsFromItsBytes) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  for (const fs::path& file : files) {
    // The manuals are long and whole: the corpus's damaged files are the cases.
    if (file.string().rfind("/usr/share/doc", 0) == 0) continue;
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    ExpectSameFromFileAndBytes(file, *data);
  }
}

// A picture is let go once its page is drawn and made again on a later page that draws
// it: both pages show the same element, as the bytes held whole give.
TEST_F(PDFInputWindows, APictureDrawnOnTwoPagesIsMadeAgainForTheSecond) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  const std::string resources = " /Resources << /XObject << /Im 10 0 R >> >>";
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R" + resources + " >>");
  b.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 7 0 R >>");
  b.Obj(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R" + resources + " >>");
  b.Stream(6, "", "q 20 0 0 10 5 30 cm /Im Do Q");
  b.Stream(7, "", "0 0 10 10 re f");
  b.Stream(10, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
           std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x80\x80\x80", 12));
  const std::string text = b.Finish();
  const fs::path file = Write("twice.pdf", Bytes(text));
  ExpectSameFromFileAndBytes(file, Bytes(text));
  TPDFDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(file.string()));
  const std::string html = Streamed(doc);
  std::vector<std::string> images;
  for (size_t at = html.find("<image"); at != std::string::npos; at = html.find("<image", at + 1))
    images.push_back(html.substr(at, html.find("/>", at) - at));
  ASSERT_EQ(images.size(), 2u) << html;
  EXPECT_EQ(images[0], images[1]);
  EXPECT_NE(images[0].find("data:image/bitmap;base64,"), std::string::npos);
  auto* indirect = PdfCast<TPDFIndirectObject>(doc.GetObjectByNumber(10));
  auto* stream = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr;
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->FImage, nullptr);
}

TEST_F(PDFInputWindows, AFileCutShortAfterItWasOpenedStillConverts) {
  const std::string text = WindowCuttingFile();
  const fs::path file = Write("shrinks.pdf", Bytes(text));
  for (const size_t keep : {size_t{0}, size_t{100}, text.size() / 3, text.size() / 2}) {
    SCOPED_TRACE(keep);
    TPDFDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(file.string()));
    ASSERT_EQ(doc.PageCount(), 2);
    fs::resize_file(file, keep);
    std::string html;
    try {
      html = Streamed(doc);
    } catch (const platform::Exception&) {
      // The reader's own error is a fair answer; a crash or another exception is not.
    }
    if (!html.empty()) {
      EXPECT_NE(html.find("part pdfpage"), std::string::npos);
    }
    Write("shrinks.pdf", Bytes(text));
  }
}

}  // namespace
}  // namespace tests::pdf
