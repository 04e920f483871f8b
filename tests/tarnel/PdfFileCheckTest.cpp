// Every kind of file the document writes passes qpdf's check in each version: links,
// bookmarks and outlines, optional content, pictures of every kind, pages saved one by
// one, pages of several sizes and PDF/A. The files are also counted by pdfinfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// A filled square and a stroked ellipse, so that no page is empty.
void DrawShapes(TPdfCanvas& C, float At) {
  // Fill and stroke colours are separate states, so the CMYK colour set later applies to the
  // ellipse's outline only.
  C.SetRGBFillColor(0x2040C0);
  C.Rectangle(At, At, 50, 50);
  C.Fill();
  C.SetCMYKStrokeColor(0, 100, 100, 0);
  C.SetLineWidth(2.5);
  C.Ellipse(At + 60, At, 80, 40);
  C.Stroke();
}

// Drawn and saved in one pass.
void SaveWhole(TPdfDocument& Doc, platform::TStream& Out) { Doc.SaveToStream(Out, kFixedDate); }

// Links point both forward and back, and the outline goes down a level and up again.
void LinksBookmarksOutlines(TPdfDocument& Doc, platform::TStream& Out) {
  Doc.AddPage();
  DrawShapes(*Doc.Canvas(), 20);
  Doc.CreateOutline(u"Chapter", 1, 800);
  // The bookmark "later" is made on the second page, so this link's target is still unknown here.
  Doc.CreateLink({10, 10, 60, 30}, "later");
  // No bookmark of this name is ever created; the file must still pass the check.
  Doc.CreateLink({10, 40, 60, 60}, "never made", abDashed, 2);
  // The space, the ampersand and the parentheses test how the address is written as a PDF string.
  Doc.CreateHyperLink({10, 70, 60, 90}, u"https://example.org/?q=a b&c=(d)");
  Doc.CreateAnnotation(asTextNotes, {100, 100, 120, 120}, abUnderline, 0);
  Doc.AddPage();
  DrawShapes(*Doc.Canvas(), 40);
  Doc.CreateBookMark(500, "later");
  Doc.CreateOutline(u"Section \u00E9\u4E2D", 2, 500);
  Doc.CreateOutline(u"Chapter 2", 1, 300);
  Doc.CreateLink({10, 10, 60, 30}, "later");
  SaveWhole(Doc, Out);
}

void OptionalContent(TPdfDocument& Doc, platform::TStream& Out) {
  // Comes before the groups and the page, because changing this setting starts a new document.
  Doc.SetUseOptionalContent(true);
  TPdfOptionalContentGroup* shown = Doc.CreateOptionalContentGroup(nullptr, u"Shown", true);
  TPdfOptionalContentGroup* hidden = Doc.CreateOptionalContentGroup(shown, u"Hidden", false);
  TPdfOptionalContentGroup* choice[] = {shown, hidden};
  Doc.CreateOptionalContentRadioGroup(choice);
  // Taken before the first page and used after it, so it counts on AddPage keeping the same canvas
  // object.
  TPdfCanvas& C = *Doc.Canvas();
  Doc.AddPage();
  C.BeginMarkedContent(shown);
  DrawShapes(C, 20);
  // Opened inside the first group's content, so the two End calls below close the inner one first.
  C.BeginMarkedContent(hidden);
  DrawShapes(C, 120);
  C.EndMarkedContent();
  C.EndMarkedContent();
  // A null group still needs its matching End.
  C.BeginMarkedContent(nullptr);
  C.EndMarkedContent();
  SaveWhole(Doc, Out);
}

// Formats up to pf8bit hold palette indexes, here (x + y) % 3; the others hold colour values. At 7
// by 5 the largest is 6 * 40 + 4 * 7000 = 28240, which fits in 15 bits.
TPdfBitmap Bitmap(TPdfPixelFormat Format, int Width, int Height) {
  TPdfBitmap b(Width, Height, Format);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) b.SetPixel(x, y, Format <= pf8bit ? uint32_t((x + y) % 3) : uint32_t(x * 40 + y * 7000));
  if (Format <= pf8bit) {
    // This is a copy, so the changed entry reaches the bitmap only through SetPalette.
    std::vector<TPdfPaletteEntry> palette = b.Palette();
    palette[1] = {255, 0, 0, 0};
    b.SetPalette(palette);
  }
  return b;
}

void Pictures(TPdfDocument& Doc, platform::TStream& Out) {
  TPdfCanvas& C = *Doc.Canvas();
  Doc.AddPage();
  float x = 10;
  // Each format gets its own picture, 35 wide in steps of 45, which leaves a gap of 10.
  for (TPdfPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    const TPdfBitmap b = Bitmap(format, 7, 5);
    const TPdfBox at{x, 700, 35, 25}, clip{x + 5, 705, 20, 10};
    // Only the 24-bit picture is clipped; a null clip draws the whole picture.
    Doc.CreateOrGetImage(&b, &at, format == pf24bit ? &clip : nullptr);
    x += 45;
  }
  TPdfBitmap keyed = Bitmap(pf24bit, 6, 6);
  keyed.SetTransparentColor(0x0000FF);
  const TPdfBox keyedAt{10, 600, 40, 40};
  Doc.CreateOrGetImage(&keyed, &keyedAt);
  int n = 0;
  // One, three and four components are the grey, RGB and CMYK forms of JPEG.
  for (int components : {1, 3, 4}) {
    const std::string name = "Jpeg" + std::to_string(components);
    Doc.AddXObject(name, TPdfImage::CreateJpegDirect(&Doc,
                                                     JpegBytes(components, 16, 8,
                                                               [&](int Y, uint8_t* Row) {
                                                                 // Values wrap at 256: in the last row with four
                                                                 // components, 63 * 9 + 7 * 20 = 707 is stored as
                                                                 // 195.
                                                                 for (int i = 0; i < 16 * components; ++i)
                                                                   Row[i] = uint8_t(i * 9 + Y * 20);
                                                               }),
                                                     false));
    // The object must be registered under this name first. The pictures stand at 10, 70 and 130.
    C.DrawXObject(10 + 60 * float(n++), 500, 48, 24, name);
  }
  Doc.AddPage();
  // The same picture on a second page, and once more as JPEG data of its own.
  const TPdfBitmap again = Bitmap(pf24bit, 7, 5);
  const TPdfBox at{10, 10, 70, 50};
  Doc.CreateOrGetImage(&again, &at);
  // Set after the repeated picture, so it affects only the one created below.
  Doc.SetForceJPEGCompression(60);
  const TPdfBitmap jpeg = Bitmap(pf32bit, 9, 9);
  Doc.CreateOrGetImage(&jpeg, &at);
  SaveWhole(Doc, Out);
}

// Begin takes the stream, each flush writes out a page, and End completes the file, so the calls
// must keep this order.
void PageByPage(TPdfDocument& Doc, platform::TStream& Out) {
  Doc.SaveToStreamDirectBegin(Out, kFixedDate);
  for (int i = 0; i < 4; ++i) {
    Doc.AddPage();
    DrawShapes(*Doc.Canvas(), 10 + 20 * float(i));
    // Every page makes a new bitmap with the same pixels, so the same picture recurs after earlier
    // pages have gone out.
    const TPdfBitmap b = Bitmap(pf24bit, 4, 4);
    const TPdfBox at{200, 200, 40, 40};
    Doc.CreateOrGetImage(&b, &at);
    // Made before its page is flushed, while that page is still the current one.
    if (i == 1) Doc.CreateBookMark(400, "second");
    // The last page goes out whole at once, the others leave their dictionary for the end.
    Doc.SaveToStreamDirectPageFlush(i == 3);
  }
  Doc.SaveToStreamDirectEnd();
}

void Sizes(TPdfDocument& Doc, platform::TStream& Out) {
  // The other writers leave the compression method alone, so this one covers uncompressed streams.
  Doc.SetCompressionMethod(cmNone);
  for (TPDFPaperSize size : {psA5, psLetter, psLegal, psA3}) {
    // The defaults are set before AddPage, which applies them to the new page.
    Doc.SetDefaultPaperSize(size);
    // Passing false for the other sizes also undoes the landscape setting left by Letter.
    Doc.SetDefaultPageLandscape(size == psLetter);
    TPdfPage* page = Doc.AddPage();
    // Turns a page that already exists, where Letter gets its orientation from the default.
    if (size == psA3) page->SetPageLandscape(true);
    DrawShapes(*Doc.Canvas(), 30);
  }
  SaveWhole(Doc, Out);
}

void PdfA(TPdfDocument& Doc, platform::TStream& Out) {
  Doc.SetPDFA1(true);
  Doc.AddPage();
  DrawShapes(*Doc.Canvas(), 30);
  SaveWhole(Doc, Out);
}

// Write must also finish the file, through SaveWhole or the End call. Pages must equal the number
// of AddPage calls it makes, since pdfinfo's count is compared with it.
struct TFileCase {
  const char* Name;
  void (*Write)(TPdfDocument& Doc, platform::TStream& Out);
  int Pages;
};

constexpr TFileCase kFileCases[] = {
    {"LinksBookmarksOutlines", LinksBookmarksOutlines, 2},
    {"OptionalContent", OptionalContent, 1},
    {"Pictures", Pictures, 2},
    {"PageByPage", PageByPage, 4},
    {"Sizes", Sizes, 4},
    {"PdfA", PdfA, 1},
};

// The six writers times four versions make 24 tests.
class PdfFileCheck : public ::testing::TestWithParam<std::tuple<TFileCase, TPdfFileFormat>> {};

TEST_P(PdfFileCheck, QpdfFindsNothingWrong) {
  if (platform::process::FindProgram("qpdf").empty() || platform::process::FindProgram("pdfinfo").empty())
    GTEST_SKIP() << "qpdf or pdfinfo is not installed (scripts/setup.sh installs them)";
  const auto& [c, format] = GetParam();
  ::tests::TempDir dir;
  const std::filesystem::path path = dir / "file.pdf";
  {
    TPdfDocument doc(true);
    doc.SetFileFormat(format);
    platform::TMemoryStream stream;
    c.Write(doc, stream);
    // A feature may raise the version that was asked for, but must not lower it.
    EXPECT_GE(doc.FileFormat(), format);
    ::tests::WriteFileText(path, std::string(stream.Bytes().begin(), stream.Bytes().end()));
  }
  EXPECT_EQ(QpdfProblems(path), "");
  EXPECT_EQ(PdfInfoField(path, "Pages"), std::to_string(c.Pages));
}

std::string FileCaseName(const ::testing::TestParamInfo<PdfFileCheck::ParamType>& Info) {
  static constexpr const char* kVersions[] = {"13", "14", "15", "16"};
  // The enum value is the index into kVersions, so pdf13 to pdf16 must be 0 to 3 in this order.
  // Sizes with pdf15 becomes "SizesPdf15"; test names must be unique and hold no punctuation.
  return std::string(std::get<0>(Info.param).Name) + "Pdf" + kVersions[std::get<1>(Info.param)];
}

INSTANTIATE_TEST_SUITE_P(Table, PdfFileCheck,
                         ::testing::Combine(::testing::ValuesIn(kFileCases),
                                            ::testing::Values(pdf13, pdf14, pdf15, pdf16)),
                         FileCaseName);

}  // namespace
}  // namespace tarnel::tests
