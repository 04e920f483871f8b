// The HTML-to-PDF driver: right-to-left sources and their canvas, trailing pages without
// visible content, the size a result needs, the graphics-object quota guard, the
// start-up (entry point, exporter, font trimming) and whole conversions checked with
// qpdf, pdfinfo and pdftotext, and pictures beside a document checked with pdfimages and
// pdftoppm.
#include "tarnel/xVyk.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "base/xFileUtil.h"
#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasDX/MetaCanvasDX.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/DecodeGP.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htoffice/pdf/PDFExport.h"

namespace tarnel::tests {
namespace {

using namespace vyk;
using ::tests::TempDir;

String U16(const std::filesystem::path& Path) { return platform::Utf8ToString(Path.string()); }

std::vector<uint8_t> Bytes(std::string_view Text) { return {Text.begin(), Text.end()}; }

// --- right-to-left sources

struct TRtlCase {
  const char* Name;
  std::vector<uint8_t> Bytes;
  bool Rtl;
};

std::vector<uint8_t> Utf16(std::u16string_view Text, bool Little, bool Mark) {
  std::vector<uint8_t> out;
  if (Mark) out = Little ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
  for (char16_t c : Text) {
    const uint8_t lo = uint8_t(c), hi = uint8_t(c >> 8);
    out.insert(out.end(), Little ? std::initializer_list<uint8_t>{lo, hi} : std::initializer_list<uint8_t>{hi, lo});
  }
  return out;
}

TEST(VykDriver, RightToLeftTextNeedsTwoRightToLeftCharactersInARow) {
  const std::vector<TRtlCase> cases = {
      {"empty", {}, false},
      {"two Hebrew letters", Bytes("<p>\xD7\xA9\xD7\x9C</p>"), true},
      {"one Arabic letter between Latin", Bytes("a\xD8\xA8" "c"), false},
      {"Arabic letters apart", Bytes("\xD8\xA8 \xD8\xA8"), false},
      {"Arabic presentation forms", Bytes("\xEF\xBB\xB1\xEF\xBB\xB2"), true},
      {"Syriac then Thaana", Bytes("\xDC\x90\xDE\x80"), true},
      {"Latin-1 letters", Bytes("\xC3\xA9\xC3\xA8"), false},
      {"four-byte lead between", Bytes("\xD7\xA9\xF0\x9F\x98\x80\xD7\xA9"), false},
      {"stray continuation between", Bytes("\xD7\xA9\x80\xD7\xA9"), false},
      {"truncated at the end", Bytes("\xD7\xA9\xD7"), false},
      {"UTF-16LE with its mark", Utf16(u"x\u05E9\u05DC", true, true), true},
      {"UTF-16BE with its mark", Utf16(u"\u0627\u0644", false, true), true},
      {"UTF-16LE without a mark reads as UTF-8", Utf16(u"\u05E9\u05DC", true, false), false},
      {"UTF-16 surrogates never match", Utf16(u"\U00010900\U00010901", true, true), false},
      {"UTF-16 odd last byte", {0xFF, 0xFE, 0xE9, 0x05, 0xE9}, false},
  };
  for (const TRtlCase& c : cases) EXPECT_EQ(SourceBytesHaveRtlText(c.Bytes), c.Rtl) << c.Name;
}

TEST(VykDriver, RightToLeftTextIsFoundWhereverLongAsciiRunsEnd) {
  // ASCII is skipped a word at a time: the letters stand at every offset from it.
  for (size_t n = 0; n < 20; ++n) {
    const std::string ascii(n, 'x');
    EXPECT_TRUE(SourceBytesHaveRtlText(Bytes(ascii + "\xD7\xA9\xD7\x9C" + ascii))) << n;
    EXPECT_TRUE(SourceBytesHaveRtlText(Bytes(ascii + "\xD7\xA9\xD7\x9C"))) << n;
    EXPECT_EQ(SourceBytesHaveRtlText(Bytes("\xD7\xA9" + ascii + "\xD7\x9C")), n == 0) << n;
    EXPECT_FALSE(SourceBytesHaveRtlText(Bytes(ascii + "\xD7\xA9" + ascii + "a" + "\xD7\x9C"))) << n;
    EXPECT_FALSE(SourceBytesHaveRtlText(Bytes(ascii + "\xC3\xA9" + ascii))) << n;
  }
}

TEST(VykDriver, RightToLeftBlocksEndWhereTheyShould) {
  const std::pair<uint32_t, bool> cases[] = {
      {0x058F, false}, {0x0590, true},  {0x08FF, true},  {0x0900, false}, {0xFB1C, false}, {0xFB1D, true},
      {0xFDFF, true},  {0xFE00, false}, {0xFE6F, false}, {0xFE70, true},  {0xFEFF, true},  {0xFF00, false},
  };
  for (auto [code, rtl] : cases) EXPECT_EQ(IsRtlCodePoint(code), rtl) << std::hex << code;
}

TEST(VykDriver, RightToLeftSourcesGetTheSecondFamilysCanvas) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "empty.html", "");
  ::tests::WriteFileText(dir / "hebrew.html", "<p>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D</p>");
  ::tests::WriteFileText(dir / "mixed.html", "<p>a\xD8\xA8" "c</p>");
  EXPECT_EQ(RecordingCanvasFor(U16(dir / "empty.html")), &THtMetaCanvasGDI::ClassInfo);
  EXPECT_EQ(RecordingCanvasFor(U16(dir / "hebrew.html")), &THtMetaCanvasDX::ClassInfo);
  EXPECT_EQ(RecordingCanvasFor(U16(dir / "mixed.html")), &THtMetaCanvasGDI::ClassInfo);
  EXPECT_EQ(RecordingCanvasFor(U16(dir / "missing.html")), &THtMetaCanvasGDI::ClassInfo);
  // A long file is read to its last bytes.
  ::tests::WriteFileText(dir / "long.html", std::string(300000, 'a') + "\xD7\xA9\xD7\x9C");
  EXPECT_EQ(RecordingCanvasFor(U16(dir / "long.html")), &THtMetaCanvasDX::ClassInfo);
  ::tests::WriteFileText(dir / "long.html", std::string(300000, 'a') + "\xD7\xA9");
  EXPECT_EQ(RecordingCanvasFor(U16(dir / "long.html")), &THtMetaCanvasGDI::ClassInfo);
}

// --- trailing pages without visible content

// A PNG of one pixel: colour type 6 (RGBA) with the given pixel, or 2 (RGB).
std::vector<uint8_t> OnePixelPng(uint8_t ColourType, std::vector<uint8_t> Pixel) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&out](const char* Type, const std::vector<uint8_t>& Data) {
    const uint32_t n = uint32_t(Data.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    std::vector<uint8_t> body(Type, Type + 4);
    body.insert(body.end(), Data.begin(), Data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  };
  chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, ColourType, 0, 0, 0});
  std::vector<uint8_t> raw = {0};  // filter: none
  raw.insert(raw.end(), Pixel.begin(), Pixel.end());
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// The 1 x 1 GIF whose only colour is the transparent one.
const std::vector<uint8_t> kClearGif = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80,
                                        0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4,
                                        1,    0,    0,    0,    0,    0x2C, 0,    0,    0,    0,    1,
                                        0,    1,    0,    0,    2,    2,    0x44, 1,    0,    0x3B};

// A document on a recording canvas with pages whose records the test adds.
class PagedDocument {
 public:
  explicit PagedDocument(int32_t Pages) : FDoc(&THtMetaCanvasGDI::ClassInfo, false) {
    FDoc.Surface->BeginPaging(210, 297, 96, coDefault);  // makes the first page
    for (int32_t i = 1; i < Pages; ++i) FDoc.Surface->NewPage(coDefault);
  }
  THtMetaList& Page(int32_t Index) { return *static_cast<THtPageMeta*>(FDoc.Surface->GetPage(Index))->Meta; }
  std::string Disabled() {
    std::string marks;
    for (int32_t i = 0; i < FDoc.Surface->PageCount(); ++i) marks += FDoc.Surface->GetPage(i)->Disabled ? 'x' : '.';
    return marks;
  }
  THtDocument* Doc() { return &FDoc; }

 private:
  THtDocument FDoc;
};

THtMetaImageRec* ImageRecord(const std::vector<uint8_t>& Data) {
  auto* rec = new THtMetaImageRec(nullptr, {}, TRectF{0, 0, 10, 10}, 1);
  rec->ImageData.assign(Data.begin(), Data.end());
  return rec;
}

TEST(VykDriver, TrailingPagesWithoutVisibleContentAreDisabled) {
  const THtTextStyle style;
  THtBrush background(0xFFFFFFFF), red(0xFFFF0000);
  THtPen pen(0xFF000000, 1);
  const std::vector<uint8_t> clearPng = OnePixelPng(6, {0x20, 0x40, 0x60, 0});
  ASSERT_GT(clearPng.size(), 28u);
  struct TCase {
    const char* Name;
    std::function<void(THtMetaList&)> Last;
    std::string Disabled;
  };
  const std::vector<TCase> cases = {
      {"nothing", [](THtMetaList&) {}, ".x"},
      {"a page background", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 794, 1123, &background, nullptr)); },
       ".x"},
      {"lines and a link",
       [&](THtMetaList& L) {
         L.Add(new THtMetaLineRec(&pen, 0, 0, 100, 0));
         L.Add(new THtMetaLinkRec(TRectF{0, 0, 10, 10}, u"#top", false));
       },
       ".x"},
      {"blank text", [&](THtMetaList& L) { L.Add(new THtMetaTextRec(u" \u00A0\t", TRectF{0, 0, 9, 9}, nullptr, style)); },
       ".x"},
      {"a 1x1 transparent PNG", [&](THtMetaList& L) { L.Add(ImageRecord(clearPng)); }, ".x"},
      {"a 1x1 transparent GIF", [&](THtMetaList& L) { L.Add(ImageRecord(kClearGif)); }, ".x"},
      {"a 1x1 opaque PNG", [&](THtMetaList& L) { L.Add(ImageRecord(OnePixelPng(6, {0x20, 0x40, 0x60, 0xFF}))); }, ".."},
      {"a 1x1 PNG without alpha", [&](THtMetaList& L) { L.Add(ImageRecord(OnePixelPng(2, {0, 0, 0}))); }, ".."},
      {"a picture of 28 bytes", [&](THtMetaList& L) { L.Add(ImageRecord({clearPng.begin(), clearPng.begin() + 28})); },
       ".."},
      {"a stroked rectangle", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(5, 5, 50, 50, nullptr, &pen)); }, ".."},
      // A box of colour the page before did not fill: the rest of a table row that page
      // cut. Before, a page of it alone was taken for blank and the rest was lost.
      {"a box of colour", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 300, 144, &red, nullptr)); }, ".."},
      {"a white box", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 300, 144, &background, nullptr)); }, ".x"},
      {"an ellipse", [&](THtMetaList& L) { L.Add(new THtMetaEllipseRec(5, 5, 50, 50, &background, nullptr)); }, ".."},
      {"words", [&](THtMetaList& L) { L.Add(new THtMetaTextRec(u" end ", TRectF{0, 0, 9, 9}, nullptr, style)); }, ".."},
  };
  for (const TCase& c : cases) {
    PagedDocument doc(2);
    doc.Page(0).Add(new THtMetaTextRec(u"Chapter", TRectF{0, 0, 90, 20}, nullptr, style));
    c.Last(doc.Page(1));
    DisableTrailingBlankPages(doc.Doc());
    EXPECT_EQ(doc.Disabled(), c.Disabled) << c.Name;
  }
}

// A box of colour that every page fills alike is a page background (or a band's): the
// last page holding only it shows nothing. The same colour in a box of another size (the
// rest of a cut row, below its first part) is the document's.
TEST(VykDriver, BoxesOfColourThePageBeforeFilledAlikeAreNoContent) {
  const THtTextStyle style;
  THtBrush tint(0xFFEEEEFF), red(0xFFFF0000);
  for (const bool rest : {false, true}) {
    PagedDocument doc(2);
    for (int32_t p = 0; p < 2; ++p) doc.Page(p).Add(new THtMetaRectRec(70, 70, 654, 983, &tint, nullptr));
    doc.Page(0).Add(new THtMetaTextRec(u"Chapter", TRectF{0, 0, 90, 20}, nullptr, style));
    doc.Page(0).Add(new THtMetaRectRec(70, 797, 300, 256, &red, nullptr));
    if (rest) doc.Page(1).Add(new THtMetaRectRec(70, 70, 300, 144, &red, nullptr));
    DisableTrailingBlankPages(doc.Doc());
    EXPECT_EQ(doc.Disabled(), rest ? ".." : ".x");
  }
}

TEST(VykDriver, OnlyTheTrailingRunIsDisabledAndABlankDocumentKeepsItsPages) {
  const THtTextStyle style;
  PagedDocument doc(4);
  doc.Page(1).Add(new THtMetaTextRec(u"middle", TRectF{0, 0, 90, 20}, nullptr, style));
  DisableTrailingBlankPages(doc.Doc());
  EXPECT_EQ(doc.Disabled(), "..xx");
  PagedDocument blank(3);
  DisableTrailingBlankPages(blank.Doc());
  EXPECT_EQ(blank.Disabled(), "...");
  DisableTrailingBlankPages(nullptr);
}

// --- the result

// Delivered is a written file whose pages draw something, whatever its size.
TEST(VykDriver, AResultIsAFileWhosePagesDrawSomething) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "small.pdf", std::string(600, 'x'));
  ::tests::WriteFileText(dir / "empty.pdf", std::string());
  EXPECT_TRUE(PdfResultDelivered(U16(dir / "small.pdf"), true));
  EXPECT_FALSE(PdfResultDelivered(U16(dir / "small.pdf"), false));
  EXPECT_FALSE(PdfResultDelivered(U16(dir / "empty.pdf"), true));
  EXPECT_FALSE(PdfResultDelivered(U16(dir / "missing.pdf"), true));
}

// What counts as drawing: visible content, and also a box of colour or gradient alone;
// a white or transparent fill is the paper, and a disabled page is not exported.
TEST(VykDriver, APageDrawsAnythingButPaper) {
  THtBrush white(0xFFFFFFFF), clearRed(0x00FF0000), red(0xFFFF0000);
  THtBrush gradient(TRectF{0, 0, 10, 10}, 0, 0, 90, TRectF{0, 0, 10, 10});
  gradient.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  const THtTextStyle style;
  struct TCase {
    const char* Name;
    std::function<void(THtMetaList&)> Records;
    bool Draws;
  };
  const std::vector<TCase> cases = {
      {"nothing", [](THtMetaList&) {}, false},
      {"white paper", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 794, 1123, &white, nullptr)); }, false},
      {"a transparent box", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 20, 20, &clearRed, nullptr)); },
       false},
      {"an empty red box", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 0, 20, &red, nullptr)); }, false},
      {"a red box", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 20, 20, &red, nullptr)); }, true},
      {"a gradient box", [&](THtMetaList& L) { L.Add(new THtMetaRectRec(0, 0, 20, 20, &gradient, nullptr)); }, true},
      {"words", [&](THtMetaList& L) { L.Add(new THtMetaTextRec(u"end", TRectF{0, 0, 9, 9}, nullptr, style)); }, true},
  };
  for (const TCase& c : cases) {
    PagedDocument doc(1);
    c.Records(doc.Page(0));
    EXPECT_EQ(PageDrawsAnything(doc.Doc()->Surface->GetPage(0)), c.Draws) << c.Name;
    EXPECT_EQ(DocumentDrawsAnything(doc.Doc()), c.Draws) << c.Name;
    doc.Doc()->Surface->GetPage(0)->Disabled = true;
    EXPECT_FALSE(DocumentDrawsAnything(doc.Doc())) << c.Name;
  }
  EXPECT_FALSE(DocumentDrawsAnything(nullptr));
}

std::vector<std::pair<String, String>> gNotices;
void KeepNotice(std::u16string_view Text, std::u16string_view Target) { gNotices.emplace_back(Text, Target); }

TEST(VykDriver, UnreadTiffPicturesBringOneNotice) {
  gNotices.clear();
  const conversion::TNoticeSink old = conversion::SetNoticeSink(KeepNotice);
  TakeOversizeImageCount();
  EXPECT_EQ(NoteUnreadTiffPictures(u"a.pdf"), 0);
  CountUnreadTiff();
  CountUnreadTiff();
  EXPECT_EQ(NoteUnreadTiffPictures(u"b.pdf"), 2);
  conversion::SetNoticeSink(old);
  TakeOversizeImageCount();
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0].second, u"b.pdf");
  EXPECT_EQ(gNotices[0].first,
            u"Some pictures of this document are stored in the TIFF format in a variant that could not be read, and "
            u"are left out of the result.");
}

// --- the graphics-object quota

using ::tests::RegistryFolder;

constexpr std::u16string_view kWindowsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

TEST(VykDriver, TheQuotaIsADwordFrom256To65536) {
  const RegistryFolder folder;
  EXPECT_EQ(GdiHandleQuota(), 10000);
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"dword:000000ff", 10000}, {u"dword:00000100", 256},  {u"dword:00010000", 65536},
      {u"dword:00010001", 10000}, {u"dword:00002710", 10000}, {u"dword:00004e20", 20000},
      {u"20000", 10000},          {u"dword:4e20", 10000},     {u"dword:0000zz20", 10000},
  };
  for (auto [value, quota] : cases) {
    platform::registry::WriteString(kWindowsKey, u"GDIProcessHandleQuota", value);
    EXPECT_EQ(GdiHandleQuota(), quota) << platform::StringToUtf8(value);
  }
}

// The count source answers a fixed number while it lives.
class FixedObjectCount {
 public:
  explicit FixedObjectCount(int32_t Count) : FOld(GdiObjectCountSource) {
    gCount = Count;
    GdiObjectCountSource = [] { return gCount; };
  }
  ~FixedObjectCount() { GdiObjectCountSource = FOld; }

 private:
  static inline int32_t gCount = 0;
  TGdiObjectCountSource FOld;
};

TEST(VykDriver, NineTenthsOfTheQuotaCountAsReached) {
  const RegistryFolder folder;
  int32_t count = -1, quota = -1;
  {
    const FixedObjectCount objects(9000);
    EXPECT_TRUE(GdiQuotaReached(count, quota));
    EXPECT_EQ(count, 9000);
    EXPECT_EQ(quota, 10000);
  }
  {
    const FixedObjectCount objects(8999);
    EXPECT_FALSE(GdiQuotaReached(count, quota));
  }
  // 999 div 10 x 9 = 891.
  platform::registry::WriteString(kWindowsKey, u"GDIProcessHandleQuota", u"dword:000003e7");
  {
    const FixedObjectCount objects(891);
    EXPECT_TRUE(GdiQuotaReached(count, quota));
    EXPECT_EQ(quota, 999);
  }
  {
    const FixedObjectCount objects(890);
    EXPECT_FALSE(GdiQuotaReached(count, quota));
  }
  EXPECT_EQ(GdiQuotaNote(9000, 10000, "EOutOfResources", u"Out of system resources", u"/tmp/out/report.pdf"),
            u"xVyk.ConvertHTMLToPDF: GDI object quota reached (9000 of 10000) - EOutOfResources: Out of system "
            u"resources: report.pdf");
}

TEST(VykDriver, AFailureAtTheQuotaBecomesThePlaceholderResult) {
  const RegistryFolder folder;
  const TempDir dir;
  const String missing = U16(dir / "missing.html");
  {
    // Below the quota the failure passes on; the entry answers false.
    const FixedObjectCount objects(0);
    EXPECT_THROW(ConvertHTMLToPDF(missing, U16(dir / "a.pdf"), false, false, nullptr), platform::Exception);
    EXPECT_FALSE(HtmlToPdfEntry(missing, U16(dir / "a.pdf")));
  }
  const FixedObjectCount objects(9500);
  // At the quota it is swallowed; the placeholder writes nothing here, so nothing was delivered...
  EXPECT_FALSE(ConvertHTMLToPDF(missing, U16(dir / "b.pdf"), false, false, nullptr));
  // ...unless the destination holds something.
  ::tests::WriteFileText(dir / "c.pdf", "x");
  EXPECT_TRUE(ConvertHTMLToPDF(missing, U16(dir / "c.pdf"), false, false, nullptr));
}

// --- start-up

TEST(VykDriver, StartUpPublishesTheEntryAndReplacesOnlyTheLibraryExporter) {
  EXPECT_EQ(conversion::HtmlToPdfProc, &HtmlToPdfEntry);
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &TxHtTarnelExportCJK::ClassInfo);
  const THtPagedExporterClass others[] = {&THtTarnelExport::ClassInfo, &TxHtTarnelExportCJK::ClassInfo,
                                          &THtPagedExporter::ClassInfo};
  const THtPagedExporterClass after[] = {&TxHtTarnelExportCJK::ClassInfo, &TxHtTarnelExportCJK::ClassInfo,
                                         &THtPagedExporter::ClassInfo};
  for (size_t i = 0; i < std::size(others); ++i) {
    THtPagedExporter::RegisterExporter(u"PDF", others[i]);
    InstallCJKExporter();
    EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), after[i]) << i;
  }
  THtPagedExporter::RegisterExporter(u"PDF", &TxHtTarnelExportCJK::ClassInfo);
}

// Without the engine's exporter, the office readers' own "PDF" exporter stays: the
// driver replaces exactly the engine's.
TEST(VykDriver, TheLibrarysOwnExporterStaysWithoutTheEngines) {
  THtPagedExporter::RegisterExporter(u"PDF", &THtPDFExport::ClassInfo);
  InstallCJKExporter();
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &THtPDFExport::ClassInfo);
  THtPagedExporter::RegisterExporter(u"PDF", &THtTarnelExport::ClassInfo);
  InstallCJKExporter();
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &TxHtTarnelExportCJK::ClassInfo);
}

TEST(VykDriver, FontTrimmingFollowsTheEnvironment) {
  THtFontCollection* gdi = THtCanvasGDI::ClassInfo.SharedFontCollection();
  THtFontCollection* gp = THtCanvasGP::ClassInfo.SharedFontCollection();
  const int32_t kept = gdi->MaxCachedFonts;
  struct TCase {
    const char* NoTrim;
    const char* Max;
    int32_t Limit;
  };
  const TCase cases[] = {
      {nullptr, nullptr, 256}, {nullptr, "40", 40},  {nullptr, "many", 256}, {nullptr, "0", 0},
      {"1", "40", -7},         {"0", "40", 40},      {"yes", "40", 40},      {nullptr, "12x", 256},
  };
  for (const TCase& c : cases) {
    const ::tests::ScopedEnv noTrim("ZV_NO_VYKFONTTRIM", c.NoTrim);
    const ::tests::ScopedEnv max("ZV_VYKFONTTRIM_MAX", c.Max);
    gdi->MaxCachedFonts = gp->MaxCachedFonts = -7;  // left alone shows as -7
    ApplyFontTrimLimit();
    EXPECT_EQ(gdi->MaxCachedFonts, c.Limit) << (c.NoTrim ? c.NoTrim : "-") << " " << (c.Max ? c.Max : "-");
    EXPECT_EQ(gp->MaxCachedFonts, c.Limit);
  }
  gdi->MaxCachedFonts = gp->MaxCachedFonts = kept;
}

// --- the time budget

// The budget's clock stands at Now while it lives.
class FixedClock {
 public:
  FixedClock() : FOld(VykTickSource) { VykTickSource = [] { return Now; }; }
  ~FixedClock() { VykTickSource = FOld; }
  static inline int64_t Now = 0;

 private:
  TVykTickSource FOld;
};

TEST(VykDriver, TheBudgetStopsPagingAQuarterBeforeItsDeadline) {
  const FixedClock clock;
  FixedClock::Now = 1000;
  TVykPdfBudget budget(10000);
  EXPECT_EQ(budget.FDeadline, 11000);
  EXPECT_EQ(budget.Rendered, -1);
  THtDocument doc(&THtMetaCanvasGDI::ClassInfo, false);
  FixedClock::Now = 3000;
  budget.ArmLayout(&doc);
  EXPECT_EQ(doc.LayoutBudgetMS, 8000u);
  ASSERT_TRUE(doc.OnNewPage);
  // Page 0 at 3000: the stop lies max(1500, 8000 div 4) before the deadline.
  EXPECT_TRUE(doc.OnNewPage(&doc, 0));
  EXPECT_EQ(budget.FPagingStop, 9000);
  FixedClock::Now = 8999;
  EXPECT_TRUE(budget.DocNewPage(&doc, 5));
  FixedClock::Now = 9000;
  EXPECT_FALSE(budget.DocNewPage(&doc, 6));
  EXPECT_TRUE(budget.PagingCut);
  EXPECT_FALSE(budget.LayoutGaveUp);
  EXPECT_TRUE(budget.Report(u"x.pdf", true));
  // Late in the budget the stop keeps 1500 ms back.
  FixedClock::Now = 10500;
  EXPECT_TRUE(budget.DocNewPage(&doc, 0));
  EXPECT_EQ(budget.FPagingStop, 9500);
  // A layout that timed out gives up on page 0.
  doc.LayoutTimedOut = true;
  EXPECT_FALSE(budget.LayoutAlive(&doc));
  EXPECT_FALSE(budget.DocNewPage(&doc, 0));
  EXPECT_TRUE(budget.LayoutGaveUp);
  EXPECT_FALSE(budget.Report(u"x.pdf", true));
}

TEST(VykDriver, RasterModeKeepsFiveSecondsForItsFirstPages) {
  const FixedClock clock;
  FixedClock::Now = 0;
  TVykPdfBudget budget(6000);
  budget.RasterMode = true;
  budget.FHardDeadline = 10000;
  EXPECT_TRUE(budget.DocNewPage(nullptr, 0));
  EXPECT_EQ(budget.FPagingStop, 4500);
  FixedClock::Now = 5000;
  EXPECT_TRUE(budget.DocNewPage(nullptr, 1));
  EXPECT_TRUE(budget.DocNewPage(nullptr, 2));
  EXPECT_FALSE(budget.DocNewPage(nullptr, 3));
  FixedClock::Now = 5001;
  EXPECT_FALSE(budget.DocNewPage(nullptr, 1));
  // Too little left for page 0.
  TVykPdfBudget late(6000);
  late.RasterMode = true;
  late.FHardDeadline = 10000;
  EXPECT_FALSE(late.DocNewPage(nullptr, 0));
  EXPECT_TRUE(late.LayoutGaveUp);
  EXPECT_TRUE(late.PagingCut);
  // This system sets no time limit.
  EXPECT_EQ(CreatePdfBudget(false), nullptr);
  EXPECT_EQ(CreatePdfBudget(true), nullptr);
}

TEST(VykDriver, ARasterExportUnderABudgetKeepsAtMost77Pages) {
  const FixedClock clock;
  FixedClock::Now = 0;
  THtPen pen(0xFF000000, 1);
  PagedDocument doc(80);
  for (int32_t i = 0; i < 80; ++i) doc.Page(i).Add(new THtMetaRectRec(5, 5, 50, 50, nullptr, &pen));
  TVykPdfBudget budget(60000);
  budget.RasterMode = true;
  const TempDir dir;
  ExportMetaPagesToPDF(doc.Doc(), U16(dir / "out.pdf"), &budget);
  EXPECT_EQ(budget.LaidOut, 80);
  EXPECT_EQ(budget.Rendered, 77);
  EXPECT_EQ(doc.Disabled(), std::string(77, '.') + "xxx");
  EXPECT_EQ(PagedExportBudgetMS, 0u);
  EXPECT_EQ(PdfInfoField(dir / "out.pdf", "Pages"), "77");
  EXPECT_EQ(QpdfProblems(dir / "out.pdf"), "");
}

TEST(VykDriver, TheDocumentGoesOnceItsPagesAreReplayed) {
  // Fonts are subset and the file is written without the laid-out document: it is freed
  // after its pages reached the exporter, with and without a budget, and every page and
  // word of it is in the PDF all the same.
  const FixedClock clock;
  FixedClock::Now = 0;
  const TempDir dir;
  ::tests::WriteFileText(dir / "in.html",
                         "<html><body><p>first page</p><img src='pixel.png' width=40 height=30>"
                         "<div style='page-break-before:always'><p>second page</p></div></body></html>");
  const std::vector<uint8_t> png = OnePixelPng(2, {0x20, 0x40, 0x60});
  ::tests::WriteFileText(dir / "pixel.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  for (const bool budgeted : {false, true}) {
    SCOPED_TRACE(budgeted ? "with a budget" : "without a budget");
    auto doc = std::make_unique<THtDocument>(&THtMetaCanvasGDI::ClassInfo, false);
    doc->LoadfromFile(U16(dir / "in.html"));
    doc->CalcSize(794, 0);
    doc->GeneratePagesForPrint(0, 0, false, 0);
    TVykPdfBudget budget(60000);
    const std::filesystem::path out = dir / (budgeted ? "budget.pdf" : "plain.pdf");
    ExportMetaPagesToPDF(doc, U16(out), budgeted ? &budget : nullptr);
    EXPECT_EQ(doc, nullptr);
    if (budgeted) {
      EXPECT_EQ(budget.Rendered, 2);
    }
    EXPECT_EQ(QpdfProblems(out), "");
    EXPECT_EQ(PdfInfoField(out, "Pages"), "2");
    const std::string text = RunTool("pdftotext '" + out.string() + "' -");
    EXPECT_NE(text.find("first page"), std::string::npos) << text;
    EXPECT_NE(text.find("second page"), std::string::npos) << text;
    EXPECT_NE(RunTool("pdfimages -list '" + out.string() + "'").find("image"), std::string::npos);
  }
}

// A page set with links to anchors on other pages and out of the document, one picture
// on two pages and others on each page, a tiled background, a font of the document's
// own, CJK text and a frame whose document brings a picture of its own: what the
// recorded pages borrow from the document and from the frame's.
void WriteRecordedPagesFixture(const std::filesystem::path& Dir) {
  ::tests::WriteFileText(
      Dir / "page.html",
      "<html><head><style>@font-face { font-family: Ink; src: url(ink.ttf) format('truetype') }"
      ".ink { font-family: Ink } div.bg { background: url(tile.png); width: 200px; height: 60px }</style></head>"
      "<body><h1 id='top'>Recorded pages</h1>"
      "<p><a href='#later'>to the third page</a> and <a href='http://example.com/'>a site</a></p>"
      "<img src='red.png' width='40' height='30'><p class='ink'>ink words</p>"
      "<p>&#28450;&#23383;&#12392;&#12363;&#12394;</p>"
      "<div style='page-break-before:always'><div class='bg'></div><img src='red.png' width='20' height='20'>"
      "<iframe src='frame.html'></iframe></div>"
      "<div style='page-break-before:always'><h2 id='later'>Third page</h2><img src='blue.png' width='30' "
      "height='30'><p><a href='#top'>back to the top</a></p></div></body></html>");
  ::tests::WriteFileText(Dir / "frame.html",
                         "<html><body><p>framed words</p><img src='green.png' width='50' height='20'></body></html>");
  const auto picture = [&Dir](const char* Name, std::vector<uint8_t> Rgb) {
    const std::vector<uint8_t> png = OnePixelPng(2, std::move(Rgb));
    ::tests::WriteFileText(Dir / Name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  };
  picture("red.png", {0xFF, 0, 0});
  picture("blue.png", {0, 0, 0xFF});
  picture("green.png", {0, 0x80, 0});
  picture("tile.png", {0x80, 0x80, 0});
  std::filesystem::copy_file(::tests::DataDir() / "fonts" / "TessivoGlyphInk.ttf", Dir / "ink.ttf");
}

// The file as qpdf writes it with fixed identifiers, its dates and subset tags masked.
std::string ComparablePdf(const std::filesystem::path& File) {
  const std::string text = RunTool("qpdf --qdf --object-streams=disable --static-id '" + File.string() + "' -");
  static const std::regex kVarying("D:[0-9]{14}[^)]*|[A-Z]{6}\\+");
  return std::regex_replace(text, kVarying, "");
}

size_t CountOf(std::string_view Text, std::string_view Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string_view::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// The exporter of the driver, noting when an export starts whether the document a test
// holds is still there.
class TWatchingExporter : public TxHtTarnelExportCJK {
  HT_PAGED_EXPORTER_CLASS(TWatchingExporter)

 public:
  static inline const std::unique_ptr<THtDocument>* Watched = nullptr;
  static inline int DocumentThere = -1;
  void BeginDocument() override {
    DocumentThere = Watched && *Watched ? 1 : 0;
    TxHtTarnelExportCJK::BeginDocument();
  }
};
HT_PAGED_EXPORTER_CLASS_IMPL(TWatchingExporter, TxHtTarnelExportCJK);

// The export of a document the driver owns starts once the document is gone; the one
// of a document it is lent keeps it whole (every page with all its records) and can run
// again. The three files are the same, with the links, the destinations, each picture
// once and the document's text in its fonts.
TEST(VykDriver, TheTreeGoesBeforeThePagesAreReplayedAndThePdfStaysTheSame) {
  const TempDir dir;
  WriteRecordedPagesFixture(dir.Path());
  THtPagedExporter::RegisterExporter(u"PDF", &TWatchingExporter::ClassInfo);
  struct TRestore {
    ~TRestore() {
      THtPagedExporter::RegisterExporter(u"PDF", &TxHtTarnelExportCJK::ClassInfo);
      TWatchingExporter::Watched = nullptr;
    }
  } restore;
  const auto laidOut = [&dir] {
    auto doc = std::make_unique<THtDocument>(&THtMetaCanvasGDI::ClassInfo, false);
    doc->LoadfromFile(U16(dir / "page.html"));
    doc->CalcSize(794, 0);
    doc->GeneratePagesForPrint(0, 0, false, 0);
    return doc;
  };
  const auto recordCounts = [](THtDocument& Doc) {
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < Doc.Surface->PageCount(); ++i)
      counts.push_back(static_cast<THtPageMeta*>(Doc.Surface->GetPage(i))->Meta->Count());
    return counts;
  };

  auto lent = laidOut();
  TWatchingExporter::Watched = &lent;
  const std::vector<int32_t> before = recordCounts(*lent);
  ASSERT_EQ(before.size(), 3u);
  ExportMetaPagesToPDF(lent.get(), U16(dir / "lent.pdf"), nullptr);
  EXPECT_EQ(TWatchingExporter::DocumentThere, 1);
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(recordCounts(*lent), before);
  ExportMetaPagesToPDF(lent.get(), U16(dir / "again.pdf"), nullptr);

  for (const bool budgeted : {false, true}) {
    SCOPED_TRACE(budgeted ? "with a budget" : "without a budget");
    const FixedClock clock;
    FixedClock::Now = 0;
    TVykPdfBudget budget(60000);
    auto owned = laidOut();
    TWatchingExporter::Watched = &owned;
    const std::filesystem::path out = dir / (budgeted ? "budget.pdf" : "owned.pdf");
    ExportMetaPagesToPDF(owned, U16(out), budgeted ? &budget : nullptr);
    EXPECT_EQ(TWatchingExporter::DocumentThere, 0);
    EXPECT_EQ(owned, nullptr);
    if (budgeted) {
      EXPECT_EQ(budget.Rendered, 3);
    }
    EXPECT_EQ(QpdfProblems(out), "");
    EXPECT_EQ(ComparablePdf(out), ComparablePdf(dir / "lent.pdf"));
  }
  EXPECT_EQ(ComparablePdf(dir / "again.pdf"), ComparablePdf(dir / "lent.pdf"));

  const std::string pdf = ComparablePdf(dir / "owned.pdf");
  EXPECT_EQ(PdfInfoField(dir / "owned.pdf", "Pages"), "3");
  // Links to both anchors (destinations) and out of the document.
  EXPECT_GE(CountOf(pdf, "/Subtype /Link"), 3u) << pdf;
  EXPECT_GE(CountOf(pdf, "/Dest ["), 2u) << pdf;
  EXPECT_GE(CountOf(pdf, "/URI (http://example.com/)"), 1u) << pdf;
  // The red picture is one object on the first two pages.
  std::istringstream list(RunTool("pdfimages -list '" + (dir / "owned.pdf").string() + "'"));
  std::vector<std::string> images;
  for (std::string row; std::getline(list, row);) {
    std::istringstream fields(row);
    std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
    if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object &&
        type == "image")
      images.push_back(page + ": " + width + "x" + height + " object " + object);
  }
  ASSERT_EQ(images.size(), 5u);
  EXPECT_EQ(images[0].substr(images[0].find("object")), images[2].substr(images[2].find("object")));
  const std::string text = RunTool("pdftotext '" + (dir / "owned.pdf").string() + "' -");
  for (const char* words : {"Recorded pages", "ink words", "\xE6\xBC\xA2\xE5\xAD\x97", "framed words", "Third page"})
    EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
  EXPECT_GE(PdfFontList(dir / "owned.pdf").size(), 2u);
}

// Each line a link covers gets one link area over the link's words on that line, in a
// table cell as in a narrow box it wraps in; the words around it stay outside.
TEST(VykDriver, LinkAreasCoverTheLinksWordsLineByLine) {
  const TempDir dir;
  const std::filesystem::path src = dir.Path() / "links.html", out = dir.Path() / "links.pdf";
  ::tests::WriteFileText(src,
            "<html><body><table border=1><tr><td>cell one</td><td>see <a href=\"https://example.org/x\">the "
            "example link here</a> now</td></tr></table>\n<div style=\"width:120px;margin-left:200px\">A long "
            "<a href=\"#end\">link that wraps over several lines of this narrow box</a> done.</div>\n"
            "<p id=\"end\">End</p></body></html>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(src), U16(out)));

  struct TBox {
    double Left, Top, Right, Bottom;
  };
  const std::string bbox = RunTool("pdftotext -bbox '" + out.string() + "' -");
  std::smatch m;
  static const std::regex kPage("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
  ASSERT_TRUE(std::regex_search(bbox, m, kPage)) << bbox;
  const double height = std::stod(m[2]);
  std::vector<std::pair<TBox, std::string>> words;
  static const std::regex kWord(
      "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), kWord); it != std::sregex_iterator(); ++it)
    words.push_back({{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])}, (*it)[5]});

  // Link rectangles in page space, turned to the top-down space of the word boxes.
  const std::string pdf = ComparablePdf(out);
  static const std::regex kRect("/Rect \\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s*\\]");
  std::vector<std::string> covered;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), kRect); it != std::sregex_iterator(); ++it) {
    const TBox r{std::stod((*it)[1]), height - std::stod((*it)[4]), std::stod((*it)[3]), height - std::stod((*it)[2])};
    std::string line;
    for (const auto& [w, text] : words) {
      const double cx = (w.Left + w.Right) / 2, cy = (w.Top + w.Bottom) / 2;
      if (cx > r.Left && cx < r.Right && cy > r.Top && cy < r.Bottom) line += (line.empty() ? "" : " ") + text;
    }
    covered.push_back(line);
  }
  EXPECT_EQ(covered, (std::vector<std::string>{"the example link here", "link that", "wraps over several",
                                                "lines of this", "narrow box"}))
      << bbox;
}

// A named target records where its element lies on the page: nested in padded boxes,
// in a table cell, as an inline anchor, on a later page, the destination of a link to it
// is the page and height of the target's first words.
TEST(VykDriver, LinkTargetsLandOnTheirElementsWords) {
  const TempDir dir;
  const std::filesystem::path src = dir.Path() / "targets.html", out = dir.Path() / "targets.pdf";
  ::tests::WriteFileText(
      src,
      "<html><body><p><a href=\"#t1\">one</a> <a href=\"#t2\">two</a> <a href=\"#t3\">three</a> <a "
      "href=\"#t4\">four</a> <a href=\"#t5\">five</a></p>\n"
      "<div style=\"margin:40px;padding:30px;border:1px solid\"><h2 id=\"t1\">Alpha heading</h2></div>\n"
      "<table border=1 style=\"margin-left:100px\"><tr><td>cell</td><td style=\"padding:50px\"><p>before</p>"
      "<span id=\"t2\">Bravo span</span></td></tr></table>\n"
      "<p>Some text before <a name=\"t3\">Charlie anchor</a> and after.</p>\n"
      "<div style=\"position:relative;top:20px;left:30px;padding:20px\"><div style=\"padding:25px\">"
      "<p id=\"t4\">Delta para</p></div></div>\n"
      "<div style=\"page-break-before:always;padding-top:150px\"><p style=\"width:200px\">words words words "
      "<span id=\"t5\">Echo wrapping span that goes over several lines of this narrow box</span> end.</p></div>"
      "</body></html>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(src), U16(out)));

  // Where each target's first word is: page number and top, in top-down points.
  const std::string bbox = RunTool("pdftotext -bbox '" + out.string() + "' -");
  std::map<std::string, std::pair<int, double>> wordAt;
  double height = 0;
  int page = 0;
  static const std::regex kItem(
      "<page width=\"[0-9.]+\" height=\"([0-9.]+)\"|yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), kItem); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      height = std::stod((*it)[1]);
      ++page;
    } else {
      wordAt.emplace((*it)[3], std::make_pair(page, std::stod((*it)[2])));
    }
  }
  ASSERT_EQ(page, 2) << bbox;

  // The destinations of the five links, in document order, as page number and top.
  const std::string pdf = ComparablePdf(out);
  std::map<std::string, int> pageOfObject;
  static const std::regex kPage("%% Page ([0-9]+)\n%%[^\n]*\n([0-9]+) 0 obj");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), kPage); it != std::sregex_iterator(); ++it)
    pageOfObject[(*it)[2]] = std::stoi((*it)[1]);
  static const std::regex kDest("/Dest \\[\\s*([0-9]+) 0 R\\s*/XYZ\\s*[-0-9.]+\\s+([-0-9.]+)");
  std::vector<std::pair<int, double>> dests;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), kDest); it != std::sregex_iterator(); ++it)
    dests.push_back({pageOfObject[(*it)[1]], height - std::stod((*it)[2])});
  ASSERT_EQ(dests.size(), 5u) << pdf;
  const char* firstWords[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
  for (size_t i = 0; i < dests.size(); ++i) {
    const auto& [wordPage, wordTop] = wordAt.at(firstWords[i]);
    EXPECT_EQ(dests[i].first, wordPage) << firstWords[i];
    EXPECT_NEAR(dests[i].second, wordTop, 2.0) << firstWords[i];
  }
}

// --- whole conversions

std::string PageSize(const std::filesystem::path& File) { return PdfInfoField(File, "Page size"); }

TEST(VykDriver, AnHtmlFileConvertsThroughThePublishedEntry) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "in.html",
                         "<!DOCTYPE html><html><body><h1>Field notes</h1><p>The river rose <i>two metres</i> "
                         "overnight.</p><ul><li>north bank</li><li>south bank</li></ul></body></html>");
  const std::filesystem::path out = dir / "out.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "in.html"), U16(out)));
  EXPECT_EQ(QpdfProblems(out), "");
  EXPECT_EQ(PdfInfoField(out, "Pages"), "1");
  EXPECT_EQ(PageSize(out), "596 x 842 pts (A4)");
  const std::string text = RunTool("pdftotext '" + out.string() + "' -");
  for (const char* words : {"Field notes", "The river rose two metres overnight.", "north bank", "south bank"})
    EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
  // Landscape turns the sheet.
  ASSERT_TRUE(ConvertHTMLToPDF(U16(dir / "in.html"), U16(dir / "wide.pdf"), false, true, nullptr));
  EXPECT_EQ(PageSize(dir / "wide.pdf"), "842 x 596 pts (A4)");
}

TEST(VykDriver, ABlankLastPageIsNotExported) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "in.html",
                         "<html><body style='background:#eef'><p>first page</p>"
                         "<div style='page-break-before:always'><p>second page</p></div>"
                         "<div style='page-break-before:always; border-top:0'></div></body></html>");
  {
    // Paged, the document has a third page holding only its background.
    THtDocument doc(&THtMetaCanvasGDI::ClassInfo, false);
    doc.LoadfromFile(U16(dir / "in.html"));
    doc.CalcSize(794, 0);
    doc.GeneratePagesForPrint(0, 0, false, 0);
    ASSERT_EQ(doc.Surface->PageCount(), 3);
    EXPECT_FALSE(PageHasVisibleContent(doc.Surface->GetPage(2)));
  }
  const std::filesystem::path out = dir / "out.pdf";
  ASSERT_TRUE(HtmlToPdfEntry(U16(dir / "in.html"), U16(out)));
  EXPECT_EQ(QpdfProblems(out), "");
  EXPECT_EQ(PdfInfoField(out, "Pages"), "2");
  const std::string text = RunTool("pdftotext '" + out.string() + "' -");
  EXPECT_NE(text.find("second page"), std::string::npos) << text;
}

// Two bands of a wide sheet, one table each, the second starting a page: the first of
// Rows rows of 27 px and then LastRow, the second holding SecondRow. Converted through
// the driver into Dir; every row of the first prints. Answers the PDF and its text.
std::pair<std::filesystem::path, std::string> ConvertBands(const TempDir& Dir, int Rows, const std::string& LastRow,
                                                           const std::string& SecondRow) {
  std::string rows;
  for (int i = 0; i < Rows; ++i) rows += "<tr style='height:27px'><td>row" + std::to_string(i) + "</td></tr>";
  ::tests::WriteFileText(Dir / "in.html",
                         "<html><body><table style='border-collapse:collapse; table-layout:fixed; width:300px'>" +
                             rows + LastRow +
                             "</table><table style='border-collapse:collapse; table-layout:fixed; width:200px; "
                             "page-break-before:always'>" +
                             SecondRow + "</table></body></html>");
  const std::filesystem::path out = Dir / "out.pdf";
  EXPECT_TRUE(HtmlToPdfEntry(U16(Dir / "in.html"), U16(out)));
  EXPECT_EQ(QpdfProblems(out), "");
  const std::string text = RunTool("pdftotext '" + out.string() + "' -");
  for (int i = 0; i < Rows; ++i) EXPECT_NE(text.find("row" + std::to_string(i) + "\n"), std::string::npos) << i;
  return {out, text};
}

// The first band longer than a page, its last row cut at the page foot, and a later band
// that shows nothing: the page holding the rest of the last row (its background) is
// kept; before, that page was taken for blank with the band's and the rest was lost.
TEST(VykDriver, TheLastRowOfABandGoesOnBeforeTheNextBandsPage) {
  const TempDir dir;
  const auto [out, text] =
      ConvertBands(dir, 36, "<tr style='height:200px'><td style='background:#fcc; vertical-align:top'>last</td></tr>",
                   "<tr style='height:27px'><td></td></tr>");
  EXPECT_EQ(PdfInfoField(out, "Pages"), "2");
  EXPECT_NE(text.find("last"), std::string::npos);
  // The rest of the last row fills the top of the second page with its colour.
  RunTool("pdftoppm -r 24 -f 2 -l 2 '" + out.string() + "' '" + (dir / "page").string() + "'");
  const std::string ppm = ::tests::ReadFileText(dir / "page-2.ppm");
  int width = 0, height = 0, depth = 0, read = 0;
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &read), 3);
  int tinted = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(ppm.data() + read + 1 + (size_t(y) * width + x) * 3);
      tinted += p[0] > 240 && p[1] > 190 && p[1] < 220 && p[2] > 190 && p[2] < 220;
    }
  EXPECT_GT(tinted, 50);
}

// A text-less last row higher than the page, and a later band with text: every row of
// both prints. Before, the first page holding only that row's box ended the paging,
// and the later band was lost.
TEST(VykDriver, ATextlessRowHigherThanThePageEndsNoPaging) {
  const TempDir dir;
  const auto [out, text] = ConvertBands(dir, 30, "<tr style='height:2500px'><td></td></tr>", "<tr><td>band2</td></tr>");
  EXPECT_NE(text.find("band2"), std::string::npos) << text;
  // 810 px of rows and 2500 of the last row: its pages, then the band's own.
  EXPECT_EQ(PdfInfoField(out, "Pages"), "5");
}

// The words of a PDF with their boxes, as pdftotext -bbox lists them.
std::string WordBoxes(const std::filesystem::path& Pdf) {
  std::istringstream rows(RunTool("pdftotext -bbox '" + Pdf.string() + "' -"));
  std::string words;
  for (std::string row; std::getline(rows, row);)
    if (row.find("<word ") != std::string::npos) words += row + "\n";
  return words;
}

// The document is laid out for the screen before it is paged for print: the text keeps
// what it measured, the boxes their sizes and margins, until the print passes replace
// them. Rules only for print must page as the same rules for every medium, and rules
// only for the screen as no rules at all.
TEST(VykDriver, RulesForOneMediumPageAsThatMediumSays) {
  struct TCase {
    const char* Name;
    const char* Rules;
  };
  const TCase cases[] = {
      {"font", ".t { font: 24px 'Liberation Serif' } h1 { font-size: 12px }"},
      {"widths", ".w { width: 200px } .ib { padding: 0 30px }"},
      {"margins", ".n { margin: 0 40px } .w { margin-left: 100px } .ib { margin: 0 20px }"},
      {"letter spacing", ".n { letter-spacing: 2px } .t { letter-spacing: -0.5px }"},
      {"word spacing", ".n { word-spacing: 6px }"},
  };
  const std::string base =
      "body { font: 16px 'Liberation Sans'; margin: 0 } .w { width: 500px } "
      ".ib { display: inline-block; border: 1px solid #999 }";
  const std::string body =
      "<h1>Heading</h1><p class=t>The quick brown fox jumps over the lazy dog and keeps running across the "
      "wide field until the evening comes, then it rests under a tree near the river bank.</p><div class=w>"
      "<span class=n>alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu</span> "
      "<span class=ib>boxed words here</span></div>";
  const TempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto paged = [&](const std::string& Name, const std::string& Style) {
      ::tests::WriteFileText(dir / (Name + ".html"),
                             "<!DOCTYPE html><html><head><style>" + base + " " + Style + "</style></head><body>" +
                                 body + "</body></html>");
      const std::filesystem::path out = dir / (Name + ".pdf");
      EXPECT_TRUE(HtmlToPdfEntry(U16(dir / (Name + ".html")), U16(out)));
      return WordBoxes(out);
    };
    const std::string rules = c.Rules;
    const std::string everyMedium = paged("every", rules), none = paged("none", "");
    ASSERT_NE(everyMedium, none) << "the rules change nothing";
    EXPECT_EQ(paged("print", "@media print { " + rules + " }"), everyMedium);
    EXPECT_EQ(paged("screen", "@media screen { " + rules + " }"), none);
  }
}

// The document is printed: a sheet linked for print applies as a sheet for every medium
// does, one linked for the screen as no sheet at all.
TEST(VykDriver, SheetsLinkedForPrintApplyAndForTheScreenDoNot) {
  const TempDir dir;
  const std::string rules = "body { font: 24px 'Liberation Serif'; margin: 0 } p { width: 300px }";
  const std::string body = "<p>The quick brown fox jumps over the lazy dog and keeps running across the field.</p>";
  ::tests::WriteFileText(dir / "sheet.css", rules);
  const auto paged = [&](const std::string& Name, const std::string& Head) {
    ::tests::WriteFileText(dir / (Name + ".html"), "<!DOCTYPE html><html><head>" + Head + "</head><body>" + body +
                                                       "</body></html>");
    const std::filesystem::path out = dir / (Name + ".pdf");
    EXPECT_TRUE(HtmlToPdfEntry(U16(dir / (Name + ".html")), U16(out)));
    return WordBoxes(out);
  };
  const std::string styled = paged("every", "<link rel=stylesheet href=sheet.css>"), none = paged("none", "");
  ASSERT_NE(styled, none);
  EXPECT_EQ(paged("print", "<link rel=stylesheet media=print href=sheet.css>"), styled);
  EXPECT_EQ(paged("all", "<link rel=stylesheet media=ALL href=sheet.css>"), styled);
  EXPECT_EQ(paged("screen", "<link rel=stylesheet media=screen href=sheet.css>"), none);
}

// --- pictures

// A page rendered at 96 pixels per inch, one pixel a CSS pixel.
constexpr int kPageWidthPx = 794, kPageHeightPx = 1123;

struct TPixelBox {
  int Left = kPageWidthPx, Top = kPageHeightPx, Right = -1, Bottom = -1;
  bool Empty() const { return Right < Left; }
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

// The box around the pixels of rows From..To that Match accepts.
TPixelBox PixelsWhere(const std::vector<uint8_t>& Pixels, int From, int To,
                      const std::function<bool(uint8_t R, uint8_t G, uint8_t B)>& Match) {
  TPixelBox box;
  for (int y = std::max(From, 0); y <= std::min(To, kPageHeightPx - 1); ++y)
    for (int x = 0; x < kPageWidthPx; ++x) {
      const uint8_t* p = &Pixels[(size_t(y) * kPageWidthPx + x) * 3];
      if (!Match(p[0], p[1], p[2])) continue;
      box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x), std::max(box.Bottom, y)};
    }
  return box;
}

// The first and last pixel row of each word pdftotext finds on the first page.
std::map<std::string, std::pair<int, int>> WordRows(const std::filesystem::path& Pdf) {
  std::map<std::string, std::pair<int, int>> rows;
  std::istringstream boxes(RunTool("pdftotext -f 1 -l 1 -bbox '" + Pdf.string() + "' -"));
  for (std::string row; std::getline(boxes, row);) {
    double yMin = 0, yMax = 0;
    char word[64] = {};
    if (std::sscanf(row.c_str(), " <word xMin=\"%*f\" yMin=\"%lf\" xMax=\"%*f\" yMax=\"%lf\">%63[^<]", &yMin, &yMax,
                    word) == 3)
      rows[word] = {int(yMin * 96 / 72), int(yMax * 96 / 72 + 1)};
  }
  return rows;
}

// Small results are results: a page of one gradient box and a page of one small vector
// icon (a file under a kilobyte) are delivered, the gradient as a shading whose
// colours run from red at the left to blue at the right; a page that draws nothing is
// not delivered.
TEST(VykDriver, SmallPagesThatDrawSomethingAreDelivered) {
  const TempDir dir;
  struct TCase {
    const char* Name;
    const char* Html;
    bool Delivered;
    bool Small = false;
  };
  const TCase cases[] = {
      {"gradient",
       "<!doctype html><html><body><div style='width:200px;height:100px;"
       "background:linear-gradient(to right,red,blue)'></div></body></html>",
       true},
      {"icon",
       "<!doctype html><html><body><svg width='16' height='16' viewBox='0 0 16 16'>"
       "<path d='M2 2h12v12z' fill='#080'/></svg></body></html>",
       true, true},
      {"nothing", "<!doctype html><html><body><p> </p></body></html>", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ::tests::WriteFileText(dir / "in.html", c.Html);
    const std::filesystem::path out = dir / (std::string(c.Name) + ".pdf");
    EXPECT_EQ(HtmlToPdfEntry(U16(dir / "in.html"), U16(out)), c.Delivered);
    if (!c.Delivered) continue;
    EXPECT_EQ(QpdfProblems(out), "");
    if (c.Small) {
      EXPECT_LE(base::FileSizeByName(U16(out)), 1024) << "no longer a small result";
    }
  }
  const std::string file = RunTool("qpdf --qdf --object-streams=disable '" + (dir / "gradient.pdf").string() + "' -");
  EXPECT_NE(file.find("/ShadingType 2"), std::string::npos);
  RunTool("pdftoppm -r 96 -x 0 -y 0 -W " + std::to_string(kPageWidthPx) + " -H " + std::to_string(kPageHeightPx) +
          " -f 1 -l 1 '" + (dir / "gradient.pdf").string() + "' '" + (dir / "page").string() + "'");
  const std::vector<uint8_t> pixels = ::tests::PpmPixels(dir / "page-1.ppm", kPageWidthPx, kPageHeightPx);
  ASSERT_FALSE(pixels.empty());
  // The page's margin puts the box at (15, 15); its left end, middle and right end.
  const auto at = [&](int X, int Y) { return &pixels[(size_t(Y) * kPageWidthPx + X) * 3]; };
  const uint8_t* left = at(18, 65);
  const uint8_t* middle = at(115, 65);
  const uint8_t* right = at(212, 65);
  EXPECT_TRUE(left[0] > 220 && left[2] < 40) << int(left[0]) << " " << int(left[2]);
  EXPECT_TRUE(middle[0] > 100 && middle[0] < 160 && middle[2] > 100 && middle[2] < 160)
      << int(middle[0]) << " " << int(middle[2]);
  EXPECT_TRUE(right[0] < 40 && right[2] > 220) << int(right[0]) << " " << int(right[2]);
}

// HTML inside an SVG foreignObject reaches the page where the foreign object puts it:
// 20 user units below the picture's top, between the paragraphs around the picture.
TEST(VykDriver, ForeignObjectContentIsDrawn) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "in.html",
                         "<!doctype html><html><head><style>body{margin:0}</style></head><body><p>Before</p>"
                         "<svg width='300' height='120' viewBox='0 0 300 120'><rect width='300' height='120' "
                         "fill='#ddf'/><foreignObject x='10' y='20' width='280' height='60'><div "
                         "style='font-size:20px;color:#c00'>Foreign HTML</div></foreignObject></svg>"
                         "<p>After</p></body></html>");
  const std::filesystem::path out = dir / "out.pdf";
  ASSERT_TRUE(HtmlToPdfEntry(U16(dir / "in.html"), U16(out)));
  const auto words = WordRows(out);
  ASSERT_TRUE(words.contains("Foreign") && words.contains("Before") && words.contains("After"));
  const int top = words.at("Before").second, bottom = words.at("After").first;
  EXPECT_GT(words.at("Foreign").first, top + 15);
  EXPECT_LT(words.at("Foreign").second, bottom - 30);
}

// A page with a PNG and a JPEG beside it, a picture beside its folder and a missing one
// (the pictures made with ImageMagick: red 40 x 30 PNG, blue 32 x 24 JPEG, green PNG
// outside). Named by its full path or, from its folder, by its bare name: both ways the
// two pictures reach the PDF as they are and show where layout put them; the picture
// beside the folder is never read, and the one outside and the missing one leave their
// grey frames without failing the conversion.
TEST(VykDriver, PicturesBesideTheDocumentReachThePdf) {
  const std::filesystem::path folder = ::tests::DataDir() / "tarnel" / "pictures" / "doc";
  const TempDir dir;
  for (const bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "bare name" : "full path");
    const std::filesystem::path out = dir / (bare ? "bare.pdf" : "full.pdf");
    {
      ::tests::KeepCurrentDir keep;
      if (bare) std::filesystem::current_path(folder);
      ASSERT_TRUE(conversion::HtmlToPdfProc(bare ? u"page.html" : U16(folder / "page.html"), U16(out)));
    }
    EXPECT_EQ(QpdfProblems(out), "");
    std::istringstream list(RunTool("pdfimages -list '" + out.string() + "'"));
    std::vector<std::string> images;
    for (std::string row; std::getline(list, row);) {
      std::istringstream fields(row);
      std::string page, num, type, width, height, color, comp, bpc, enc;
      if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc && type == "image")
        images.push_back(width + "x" + height + " " + color + " " + enc);
    }
    EXPECT_EQ(images, (std::vector<std::string>{"40x30 rgb image", "32x24 rgb jpeg"}));

    RunTool("pdftoppm -r 96 -x 0 -y 0 -W " + std::to_string(kPageWidthPx) + " -H " +
            std::to_string(kPageHeightPx) + " -f 1 -l 1 '" + out.string() + "' '" + (dir / "page").string() + "'");
    const std::vector<uint8_t> pixels = ::tests::PpmPixels(dir / "page-1.ppm", kPageWidthPx, kPageHeightPx);
    ASSERT_FALSE(pixels.empty());
    std::filesystem::remove(dir / "page-1.ppm");
    const auto words = WordRows(out);
    for (const char* word : {"before", "middle", "outside", "missing", "after"}) ASSERT_TRUE(words.contains(word)) << word;
    const auto between = [&](const char* Above, const char* Below,
                             const std::function<bool(uint8_t, uint8_t, uint8_t)>& Match) {
      return PixelsWhere(pixels, words.at(Above).second, words.at(Below).first, Match);
    };
    const auto red = [](uint8_t R, uint8_t G, uint8_t B) { return R > 230 && G < 30 && B < 30; };
    const auto blue = [](uint8_t R, uint8_t G, uint8_t B) { return B > 230 && R < 30 && G < 30; };
    const auto green = [](uint8_t R, uint8_t G, uint8_t B) { return G > 200 && R < 60 && B < 60; };
    const auto frame = [](uint8_t R, uint8_t G, uint8_t B) { return R == G && G == B && R >= 0xC0 && R <= 0xEE; };
    // Each picture at the size layout gave it (an edge may cover one more pixel), at the
    // left of the content box, between the lines around it; nothing of it elsewhere.
    const TPixelBox r = between("before", "middle", red), b = between("middle", "outside", blue);
    EXPECT_TRUE(r.Width() == 200 || r.Width() == 201) << r.Width();
    EXPECT_TRUE(r.Height() == 150 || r.Height() == 151) << r.Height();
    EXPECT_TRUE(b.Width() == 32 || b.Width() == 33) << b.Width();
    EXPECT_TRUE(b.Height() == 24 || b.Height() == 25) << b.Height();
    EXPECT_EQ(r.Left, 15);
    EXPECT_EQ(b.Left, 15);
    EXPECT_EQ(PixelsWhere(pixels, 0, kPageHeightPx, red).Height(), r.Height());
    EXPECT_EQ(PixelsWhere(pixels, 0, kPageHeightPx, blue).Height(), b.Height());
    EXPECT_TRUE(PixelsWhere(pixels, 0, kPageHeightPx, green).Empty());
    // The refused and the missing picture: a grey frame of the size they were given.
    const TPixelBox refused = between("outside", "missing", frame), missing = between("missing", "after", frame);
    EXPECT_TRUE(std::abs(refused.Width() - 60) <= 1 && std::abs(refused.Height() - 60) <= 1)
        << refused.Width() << "x" << refused.Height();
    EXPECT_TRUE(std::abs(missing.Width() - 80) <= 1 && std::abs(missing.Height() - 40) <= 1)
        << missing.Width() << "x" << missing.Height();
  }
}

// Some 300 nested blocks, each indented by 1em and a size larger than its parent: the
// indents run far off the sheet and the innermost text's flow is held back one page, then
// restarted. The conversion ends after a few pages with the pager's error, instead of
// paging up to the page cap; the entry answers false and leaves no result.
TEST(VykDriver, ADeeplyNestedDocumentEndsWithAClearError) {
  const std::filesystem::path src = ::tests::DataDir() / "fuzz" / "cascade" / "deep-nesting.html";
  const TempDir dir;
  const std::filesystem::path out = dir / "out.pdf";
  try {
    ConvertHTMLToPDF(U16(src), U16(out), false, false, nullptr);
    FAIL() << "the conversion raised nothing";
  } catch (const platform::Exception& e) {
    const std::string message = platform::StringToUtf8(e.Message());
    int page = 0;
    ASSERT_EQ(std::sscanf(message.c_str(), "Paging made no progress on 3 pages in a row (stopped after page %d)", &page),
              1)
        << message;
    EXPECT_LE(page, 10) << message;
  }
  EXPECT_FALSE(HtmlToPdfEntry(U16(src), U16(out)));
  EXPECT_LE(base::FileSizeByName(U16(out)), 0);
}

// Documents in four scripts: the right canvas, an embedded face for the script, the
// text back from pdftotext in logical order (compatibility forms folded), and every word
// drawn inside the page's content box, where layout measured it.
TEST(VykDriver, DocumentsInFourScriptsConvert) {
  struct TCase {
    const char* File;
    THtCanvasClass Canvas;
    const char* Face;
    std::vector<const char*> Lines;
  };
  const std::vector<TCase> cases = {
      {"hebrew.html", &THtMetaCanvasDX::ClassInfo, "TimesNewRoman",
       {"\xD7\x9E\xD7\x93\xD7\xA8\xD7\x99\xD7\x9A \xD7\x9C\xD7\x9E\xD7\xA9\xD7\xAA\xD7\x9E\xD7\xA9",
        "\xD7\x94\xD7\x9E\xD7\x93\xD7\xA8\xD7\x99\xD7\x9A \xD7\x9E\xD7\xA1\xD7\x91\xD7\x99\xD7\xA8 "
        "\xD7\x9B\xD7\x99\xD7\xA6\xD7\x93 \xD7\x9C\xD7\x94\xD7\x9E\xD7\x99\xD7\xA8 "
        "\xD7\x9E\xD7\xA1\xD7\x9E\xD7\x9B\xD7\x99\xD7\x9D."}},
      {"chinese.html", &THtMetaCanvasGDI::ClassInfo, "MicrosoftYaHei",
       {"\xE7\x94\xA8\xE6\x88\xB7\xE6\x89\x8B\xE5\x86\x8C",
        "\xE6\x9C\xAC\xE6\x89\x8B\xE5\x86\x8C\xE8\xAF\xB4\xE6\x98\x8E\xE5\xA6\x82\xE4\xBD\x95"
        "\xE8\xBD\xAC\xE6\x8D\xA2\xE6\x96\x87\xE6\xA1\xA3\xE3\x80\x82"}},
      {"japanese.html", &THtMetaCanvasGDI::ClassInfo, "MSGothic",
       {"\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC\xE3\x82\xAC\xE3\x82\xA4\xE3\x83\x89",
        "\xE3\x81\x93\xE3\x81\xAE\xE3\x82\xAC\xE3\x82\xA4\xE3\x83\x89\xE3\x81\xA7\xE3\x81\xAF"
        "\xE6\x96\x87\xE6\x9B\xB8\xE3\x81\xAE\xE5\xA4\x89\xE6\x8F\x9B"}},
      {"arabic.html", &THtMetaCanvasDX::ClassInfo, "Tahoma",
       {"\xD8\xAF\xD9\x84\xD9\x8A\xD9\x84 \xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD9\x85",
        "\xD8\xA7\xD9\x84\xD8\xAE\xD8\xB7\xD9\x88\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xA3\xD9\x88\xD9\x84\xD9\x89: "
        "\xD8\xA7\xD9\x81\xD8\xAA\xD8\xAD \xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81 "
        "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB5\xD8\xAF\xD8\xB1."}},
  };
  // A4 in points, less the page's 15 px margins; 2 points of slack, as layout puts the
  // Arabic lines 2 px past the right edge of their box.
  constexpr double kLeft = 15 * 0.75 - 2, kRight = 596 - 15 * 0.75 + 2;
  const TempDir dir;
  for (const TCase& c : cases) {
    const std::filesystem::path src = ::tests::DataDir() / "tarnel" / "scripts" / c.File;
    const std::filesystem::path out = dir / (std::string(c.File) + ".pdf");
    EXPECT_EQ(RecordingCanvasFor(U16(src)), c.Canvas) << c.File;
    ASSERT_TRUE(HtmlToPdfEntry(U16(src), U16(out))) << c.File;
    EXPECT_EQ(QpdfProblems(out), "") << c.File;
    const std::vector<std::string> fonts = PdfFontList(out);
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), std::string(c.Face) + " emb"), fonts.end())
        << c.File << ": " << ::testing::PrintToString(fonts);
    const std::string text = RunTool("pdftotext '" + out.string() + "' -");
    const std::string folded = ::tests::FoldedText(text);
    for (const char* line : c.Lines)
      EXPECT_NE(folded.find(::tests::FoldedText(line)), std::string::npos) << c.File << ":\n" << text;
    std::istringstream boxes(RunTool("pdftotext -bbox '" + out.string() + "' -"));
    for (std::string row; std::getline(boxes, row);) {
      double xMin = 0, xMax = 0;
      if (std::sscanf(row.c_str(), " <word xMin=\"%lf\" yMin=\"%*f\" xMax=\"%lf\"", &xMin, &xMax) != 2) continue;
      EXPECT_TRUE(xMin >= kLeft && xMax <= kRight) << c.File << ": " << row;
    }
  }
}

}  // namespace
}  // namespace tarnel::tests
