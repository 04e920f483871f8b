// The library's own PDF writing: the export document's skeleton, pages, fonts,
// pictures, links and shadings, and the exporter over recorded pages. Files are
// checked with qpdf, pdffonts and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htpdf/PDFTestFonts.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFExport.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htpdf/PDFAnnotation.h"
#include "vyk/htpdf/PDFCanvas.h"
#include "vyk/htpdf/PDFFontCollection.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htpdf/PDFWriter.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in a
// test body. The caller's semicolon ends the streamed message.
#define REQUIRE_TOOL(name)                          \
  if (platform::process::FindProgram(name).empty()) \
  GTEST_SKIP() << name << " is not installed (scripts/setup.sh installs it)"

// The single quotes let the shell take a path with spaces as one word; the path itself must hold
// no single quote.
std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }
// Folding stderr into stdout puts a tool's warnings and errors in the text that the tests search
// and print.
std::string RunTool(const std::string& Command) { return ::tests::CommandOutput(Command + " 2>&1"); }

// Renders the whole document in memory. The string is built from a byte range, so NUL bytes in
// image data survive and find works past them.
std::string Written(TPDFDocument& Document) {
  platform::TMemoryStream stream;
  Document.WritePDF(stream);
  const std::vector<uint8_t> bytes = stream.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The file saved and checked by qpdf; answers its path.
fs::path Checked(const ::tests::TempDir& Dir, const std::string& Name, const std::string& Pdf) {
  const fs::path path = Dir.Path() / Name;
  ::tests::WriteFileText(path, Pdf);
  // Without qpdf only this check is passed over; the caller's own comparisons on the PDF text
  // still count.
  if (!platform::process::FindProgram("qpdf").empty()) {
    const std::string check = RunTool("qpdf --check " + Quoted(path));
    // EXPECT and not ASSERT, because an ASSERT can only return from a void function and this one
    // has to answer the path.
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << Name << "\n" << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << Name << "\n" << check;
  }
  return path;
}

// An export document whose fonts come from the pinned files.
std::unique_ptr<TPDFDocument> PinnedDocument() {
  // Both settings are in place before a caller asks for a font or writes, so every document made
  // here uses the same font source and the same list of fonts left out of the file.
  std::unique_ptr<TPDFDocument> d = TPDFDocument::CreateForExport();
  d->FFontCollection->FontFileSource = PinnedFontFile;
  d->FNotEmbeddedFonts = kPdfExportNotEmbeddedFonts;
  return d;
}

// Width and Height are canvas pixels, while AddPage takes millimetres. A caller that wants both to
// match passes 800 here and 800 * 25.4 / 96 there. The scene stays open until the caller's
// EndScene, which the tests call before writing.
void BeginPage(THtPDFCanvas& Canvas, int32_t Width, int32_t Height) {
  THtCanvasScene scene;
  scene.Init(TRect{0, 0, Width, Height}, nullptr);
  scene.Scale = 1;
  Canvas.BeginScene(scene);
}

// Draws one line in a box 20 high whose top is Y, so calls 40 apart do not overlap. The font has
// to come from D's own collection, the one that PinnedDocument gave its file source.
void Write(TPDFDocument& D, THtPDFCanvas& Canvas, const char16_t* Family, THtFontStyles Style, const String& Text,
           float Y) {
  THtTextStyle style;
  style.Color = 0xFF000000;
  THtFont* font = D.FFontCollection->GetFont(Family, 16, Style);
  Canvas.DrawString(Text, TRectF{20, Y, 500, Y + 20}, font, style, 1, -1);
}

TEST(PDFExportDocument, NoPagesGiveAnEmptyPageTree) {
  std::unique_ptr<TPDFDocument> d = TPDFDocument::CreateForExport();
  const std::string pdf = Written(*d);
  // The expected strings follow the writer's spacing to the letter, so a change of blanks between
  // tokens fails here even if the PDF means the same.
  EXPECT_NE(pdf.find("/Type /Pages /Kids []/Count 0 >>"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("/Type /Catalog /Pages 2 0 R"), std::string::npos) << pdf;
  ::tests::TempDir dir;
  Checked(dir, "empty.pdf", pdf);
}

TEST(PDFExportDocument, MediaBoxInWholePoints) {
  struct TCase {
    int32_t Width, Height;
    const char* Box;
  };
  // At 96 pixels to the inch a pixel is 0.75 point. 800 x 1000 gives 600 x 750 exactly; 794 x 1123
  // gives 595.5 x 842.25 and is written as 595 x 842; 1 x 1 gives 0.75 and is written as 1, so the
  // smallest page still has an area.
  const TCase cases[] = {{800, 1000, "[0 0 600 750 ]"}, {794, 1123, "[0 0 595 842 ]"}, {1, 1, "[0 0 1 1 ]"}};
  for (const TCase& c : cases) {
    THtPDFExport exporter;
    // With no recording to play, RenderPage still has to add a page of the given size, which is
    // all this test looks at.
    exporter.RenderPage(nullptr, c.Width, c.Height);
    const std::string pdf = Written(*exporter.Document);
    EXPECT_NE(pdf.find("/MediaBox " + std::string(c.Box)), std::string::npos) << c.Width << "x" << c.Height << pdf;
  }
  // The exporter's millimetres, single precision.
  const auto w = static_cast<float>(800 * 25.4 / 96), h = static_cast<float>(1000 * 25.4 / 96);
  // 800 pixels are 211.6667 mm and 1000 are 264.5833 mm; each lies about 0.0033 from the rounded
  // figure, inside the tolerance of 0.005.
  EXPECT_NEAR(w, 211.67f, 0.005f);
  EXPECT_NEAR(h, 264.58f, 0.005f);
}

TEST(PDFExportDocument, BaseFontNamesAndEmbedding) {
  REQUIRE_TOOL("pdffonts");
  std::unique_ptr<TPDFDocument> d = PinnedDocument();
  THtPDFCanvas& canvas = *d->AddPage(800 * 25.4f / 96, 1000 * 25.4f / 96)->Canvas;
  BeginPage(canvas, 800, 1000);
  THtFontStyles boldItalic;
  boldItalic.Include(hfsBold);
  boldItalic.Include(hfsItalic);
  Write(*d, canvas, u"Courier New", boldItalic, u"Courier words", 40);
  Write(*d, canvas, u"Segoe Script", {}, u"Script words", 80);
  Write(*d, canvas, u"Times New Roman", {}, u"Serif words", 120);
  Write(*d, canvas, u"DejaVu Sans", {}, u"Embedded words", 160);
  // Asked for and never drawn: no font in the file.
  d->FFontCollection->GetFont(u"Unused Face", 10, {});
  canvas.EndScene();
  const std::string pdf = Written(*d);
  // Courier New is written as Courier with its style after a comma, and Times New Roman as Times;
  // the other two names only lose their spaces.
  for (const char* name : {"/BaseFont /Courier,BoldItalic", "/BaseFont /SegoeScript", "/BaseFont /Times",
                           "/BaseFont /DejaVuSans", "/Encoding /Identity-H", "/CIDtoGIDMap /Identity"})
    EXPECT_NE(pdf.find(name), std::string::npos) << name;
  // Searched without the space, because that is how a family name would appear in the file.
  EXPECT_EQ(pdf.find("UnusedFace"), std::string::npos);
  ::tests::TempDir dir;
  const fs::path path = Checked(dir, "fonts.pdf", pdf);
  // name, embedded: Courier New and Times New Roman are on the list.
  const std::string fonts = RunTool("pdffonts " + Quoted(path));
  // Cuts out the table line from the font's name to the line end. The blank after Name keeps a
  // longer name with the same beginning from matching. A missing font gives an empty string, which
  // fails the checks below.
  const auto row = [&](const std::string& Name) {
    const size_t at = fonts.find(Name + " ");
    return at == std::string::npos ? std::string() : fonts.substr(at, fonts.find('\n', at) - at);
  };
  EXPECT_NE(row("Courier,BoldItalic").find(" no "), std::string::npos) << fonts;
  EXPECT_NE(row("Times").find(" no "), std::string::npos) << fonts;
  EXPECT_NE(row("SegoeScript").find(" yes "), std::string::npos) << fonts;
  EXPECT_NE(row("DejaVuSans").find(" yes "), std::string::npos) << fonts;
  // Every font has its ToUnicode map: the words come back.
  const std::string text = RunTool("pdftotext " + Quoted(path) + " -");
  for (const char* words : {"Courier words", "Script words", "Serif words", "Embedded words"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

THtBytes EncodedPNG(int32_t Width, int32_t Height, bool Alpha) {
  THtBitmapData bitmap(Width, Height, Alpha ? 32 : 24);
  // With Alpha the opacity grows by column: 0, 40, 80, 120, 160 for a width of 5. The product has
  // to fit in a byte, so such a picture may be at most 7 wide. Without it every pixel is opaque.
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) bitmap.SetPixel(x, y, (Alpha ? uint32_t(x * 40) << 24 : 0xFF000000u) | 0x3366CC);
  THtBytes png;
  TPDFTestImageConverter().EncodePNG(bitmap, png);
  return png;
}

// A 2 x 2 Windows bitmap, 24 bits, rows bottom-up padded to four bytes.
THtBytes BitmapFile() {
  // Each row is two pixels of three bytes and two bytes of padding, eight in all, so the pixels
  // take 16 bytes after 54 of headers and the file is 70 long.
  THtBytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                // the pixels
                0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  return b;
}

// Answers the text of the first object whose dictionary holds Marker, up to its stream. A missing
// marker gives an empty string, in which any search for absence would pass, so the callers pair
// each such check with one for something present.
std::string ImageDictionaryOf(const std::string& Pdf, const std::string& Marker) {
  const size_t at = Pdf.find(Marker);
  if (at == std::string::npos) return {};
  // Searching backwards from the marker finds the nearest object start, not that of an earlier
  // object.
  const size_t start = Pdf.rfind("obj ", at);
  return Pdf.substr(start, Pdf.find("stream", at) - start);
}

TEST(PDFExportDocument, PicturesCarryTheirData) {
  // Declared before the document, the scope outlives it and covers both the decoding of the
  // pictures and the writing of the file.
  TPDFTestImageConverter::TScope converter;
  std::unique_ptr<TPDFDocument> d = PinnedDocument();
  THtPDFCanvas& canvas = *d->AddPage(100, 100)->Canvas;
  BeginPage(canvas, 400, 400);
  const THtBytes alphaPng = EncodedPNG(5, 3, true);
  const THtBytes plainPng = EncodedPNG(4, 4, false);
  const THtBytes bmp = BitmapFile();
  const THtBytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  float y = 0;
  // Each image is freed at the end of its turn, long before the file is written, so whatever the
  // output needs must be held by the document by then.
  for (const THtBytes* bytes : {&alphaPng, &plainPng, &bmp, &junk}) {
    std::unique_ptr<THtImage> image(THtImagePDF::ClassInfo.CreateFromData(*bytes));
    // The layout size is set to 10 x 10 on purpose: the widths and heights expected below come
    // from the picture data instead.
    image->Width = 10;
    image->Height = 10;
    canvas.DrawImage(image.get(), TRectF{0, y, 50, y + 50}, 1);
    y += 60;
  }
  canvas.EndScene();
  // The undecodable bytes count as a picture too, hence four.
  ASSERT_EQ(d->FImages->Count(), 4);
  const std::string pdf = Written(*d);
  // PNG with alpha: JPEG with a soft mask of its size.
  const std::string im0 = ImageDictionaryOf(pdf, "/Width 5 /Height 3 /ColorSpace /DeviceRGB");
  EXPECT_NE(im0.find("/Filter /DCTDecode"), std::string::npos) << im0;
  EXPECT_NE(im0.find("/SMask "), std::string::npos) << im0;
  // The mask is one uncompressed grey byte for each pixel, 5 * 3 = 15. Its DeviceGray is also what
  // keeps it apart from the colour image of the same size.
  EXPECT_NE(pdf.find("/Subtype /Image /Width 5 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 15 "), std::string::npos)
      << pdf.substr(0, 3000);
  // Opaque PNG: JPEG without a mask.
  const std::string im1 = ImageDictionaryOf(pdf, "/Width 4 /Height 4 /ColorSpace /DeviceRGB");
  EXPECT_NE(im1.find("/Filter /DCTDecode"), std::string::npos) << im1;
  EXPECT_EQ(im1.find("/SMask "), std::string::npos) << im1;
  // The bitmap: its pixels, twelve bytes of RGB.
  const std::string im2 = ImageDictionaryOf(pdf, "/Width 2 /Height 2 /ColorSpace /DeviceRGB");
  // 2 * 2 pixels of three bytes make 12: the row padding of the bitmap file is gone.
  EXPECT_NE(im2.find("/Length 12 "), std::string::npos) << im2;
  EXPECT_EQ(im2.find("/Filter"), std::string::npos) << im2;
  // Top row first: blue, white, then red, green.
  const std::string rgb("\x00\x00\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\xFF\x00", 12);
  // The pixels must follow the stream keyword and its line break directly. The row order is turned
  // round from the bitmap file, and the bytes from blue first to red first.
  EXPECT_NE(pdf.find("/Length 12 >>\r\nstream\r\n" + rgb), std::string::npos);
  // Bytes that decode as nothing: one transparent pixel, never an image without data.
  const std::string im3 = ImageDictionaryOf(pdf, "/Width 1 /Height 1 /ColorSpace /DeviceRGB");
  // One pixel of three colour bytes; the mask checked next is what carries the transparency.
  EXPECT_NE(im3.find("/Length 3 "), std::string::npos) << im3;
  EXPECT_NE(im3.find("/SMask "), std::string::npos) << im3;
  // The blank after the number keeps /Im1 from matching a name such as /Im10.
  for (int i = 0; i < 4; ++i) EXPECT_NE(pdf.find("/Im" + std::to_string(i) + " "), std::string::npos) << i;
  ::tests::TempDir dir;
  Checked(dir, "pictures.pdf", pdf);
}

TEST(PDFExportDocument, ResourcesThatNameFontKeepThem) {
  std::unique_ptr<TPDFDocument> d = PinnedDocument();
  TPDFPage* page = d->AddPage(100, 100);
  auto resources = std::make_unique<TPDFDictionary>(d.get());
  auto own = std::make_unique<TPDFDictionary>(d.get());
  // The inner dictionary is filled before it is moved into resources, and resources before it goes
  // to the page, since each pointer is null after its move.
  own->SetName("Mine", "Kept");
  resources->SetObject("Font", std::move(own));
  page->PageDict->SetObject("Resources", std::move(resources));
  BeginPage(*page->Canvas, 100, 100);
  page->Canvas->EndScene();
  const std::string pdf = Written(*d);
  // The page's own Font entry has to survive as it was, while ProcSet, which the test did not set,
  // is added beside it.
  EXPECT_NE(pdf.find("/Resources <</Font <</Mine /Kept >>"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("/ProcSet [/PDF /Text /ImageC ]"), std::string::npos) << pdf;
}

TEST(PDFExportDocument, LinksAreURIAnnotationsOfSafeAddressesOnly) {
  REQUIRE_TOOL("pdfinfo");
  std::unique_ptr<TPDFDocument> d = PinnedDocument();
  THtPDFCanvas& canvas = *d->AddPage(800 * 25.4f / 96, 1000 * 25.4f / 96)->Canvas;
  BeginPage(canvas, 800, 1000);
  canvas.DrawLink(TRectF{10, 20, 110, 40}, u"https://example.org/a?b=1&c=(2)", false);
  canvas.EndScene();
  // What a canvas of another making might hold: never written as actions.
  canvas.Annotations.Add(new THtPDFAnnotaion(TRectF{0, 0, 5, 5}, u"javascript:alert(1)"));
  // These go into the list directly, after EndScene, so no check inside DrawLink can be what keeps
  // them out of the file.
  canvas.Annotations.Add(new THtPDFAnnotaion(TRectF{0, 0, 5, 5}, u"file:///etc/passwd"));
  const std::string pdf = Written(*d);
  // The page is 1000 pixels or 750 points high, and PDF counts from the bottom. The box 10, 20,
  // 110, 40 becomes x 7.5 to 82.5 and y 750 - 30 = 720 to 750 - 15 = 735. Parentheses in the
  // address get a backslash, as they delimit the PDF string.
  EXPECT_NE(pdf.find("/Type /Annot /Subtype /Link /Rect [7.5 720 82.5 735 ]/Border [0 0 1 ]/A <</Type /Action /S "
                     "/URI /URI (https://example.org/a?b=1&c=\\(2\\))"),
            std::string::npos)
      << pdf;
  EXPECT_EQ(pdf.find("javascript"), std::string::npos);
  EXPECT_EQ(pdf.find("passwd"), std::string::npos);
  ::tests::TempDir dir;
  const fs::path path = Checked(dir, "links.pdf", pdf);
  // The reader undoes the backslashes, so the address comes back as it was given to DrawLink.
  const std::string urls = RunTool("pdfinfo -url " + Quoted(path));
  EXPECT_NE(urls.find("https://example.org/a?b=1&c=(2)"), std::string::npos) << urls;
}

TEST(PDFExportDocument, ShadingsInRGBAndThroughTheColourConversion) {
  struct TCase {
    const char* Name;
    bool Convert;
    const char* Expected;
  };
  const TCase cases[] = {
      {"rgb", false,
       "/B0 <</ShadingType 2 /Extend [true true ]/Coords [0 25 100 25 ]/ColorSpace /DeviceRGB /Function "
       "<</FunctionType 2 /N 1 /Domain [0 1 ]/C0 [1 0 0 ]/C1 [0 0 1 ]>>"},
      {"cmyk", true,
       "/B0 <</ShadingType 2 /Extend [true true ]/Coords [0 25 100 25 ]/ColorSpace /DeviceCMYK /Function "
       "<</FunctionType 2 /N 1 /Domain [0 1 ]/C0 [0 1 1 0 ]/C1 [1 1 0 0 ]>>"},
  };
  for (const TCase& c : cases) {
    // Each case has a new document, so the shading is named B0 in both.
    std::unique_ptr<TPDFDocument> d = PinnedDocument();
    THtPDFCanvas& canvas = *d->AddPage(100, 100)->Canvas;
    BeginPage(canvas, 200, 200);
    if (c.Convert)
      canvas.SetColorConversion([](uint32_t Color, String& Out) {
        // Opaque red becomes 0 1 1 0 and the other stop, blue, 1 1 0 0. Four numbers instead of
        // three go with DeviceCMYK in the expected shading.
        Out = Color == 0xFFFF0000 ? u"0 1 1 0" : u"1 1 0 0";
        return true;
      });
    // The gradient runs from left to right across a box of 100 x 50, so the expected axis goes
    // from x 0 to 100 at y 25, half the height.
    THtBrush gradient(TRectF{0, 0, 100, 0}, 0, 0, 90, TRectF{0, 0, 100, 50});
    // Two stops at 0 and 1 need just one function of exponent 1, with the first colour as C0 and
    // the second as C1.
    gradient.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
    canvas.FillRectangle(&gradient, 0, 0, 100, 50);
    canvas.EndScene();
    const std::string pdf = Written(*d);
    EXPECT_NE(pdf.find(c.Expected), std::string::npos) << c.Name << "\n" << pdf;
    EXPECT_NE(pdf.find("/Shading "), std::string::npos) << c.Name;
    ::tests::TempDir dir;
    Checked(dir, std::string(c.Name) + ".pdf", pdf);
  }
}

TEST(PDFExportDocument, NamesAreEscaped) {
  struct TCase {
    const char* Name;
    const char* Written;
  };
  // Escaping works on bytes: a special character or a byte beyond ASCII becomes # and two hex
  // digits, so a two-byte UTF-8 letter gives two escapes. The # itself must be escaped too, or a
  // reader would take it for the start of one. A blank ends each name.
  const TCase cases[] = {{"Plain-Name_1", "/Plain-Name_1 "},
                         {"A B", "/A#20B "},
                         {"50%#(x)", "/50#25#23#28x#29 "},
                         {"\xC3\xA9/", "/#C3#A9#2F "}};
  for (const TCase& c : cases) {
    platform::TMemoryStream stream;
    THtPDFWriter writer(stream);
    TPDFNameObject(nullptr, c.Name).WriteTo(writer);
    const std::vector<uint8_t> bytes = stream.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.Written) << c.Name;
  }
}

TEST(PDFExportDocument, ToUnicodeOfALigatureGivesItsText) {
  THtCMap map;
  // The first record maps glyph 3 to a single character; the second maps glyph 7 to a text and
  // leaves its character code 0.
  map.AddRec(3, 3, 0x20);
  map.AddRec(7, 7, 0, u"fi");
  map.Sort();
  platform::TMemoryStream stream;
  THtPDFWriter writer(stream);
  WriteToUnicodeCMap(map, writer);
  const std::vector<uint8_t> bytes = stream.Bytes();
  const std::string text(bytes.begin(), bytes.end());
  // Both records share one block with a count of 2. The ligature's value is its letters' UTF-16
  // units in a row: 0066 for f and 0069 for i.
  EXPECT_NE(text.find("2 beginbfchar <0003><0020><0007><00660069>endbfchar "), std::string::npos) << text;
}

// The output side of the font: its three dictionaries from the font file's tables, the
// widths of a glyph range and the ToUnicode map of the glyphs used.
TEST(PDFExportDocument, OutputFontFromTheFontFile) {
  std::unique_ptr<TPDFDocument> d = TPDFDocument::CreateForExport();
  TOTFFont file;
  file.LoadFromBytes(ReadFontFile(kLatinFont));
  // The last argument is the object number that the descendant font's CIDSystemInfo refers to,
  // seen below as 99 0 R.
  std::unique_ptr<TPDFFont> font = TPDFFont::CreateForOutput(*d, file, u"arial", 99);
  platform::TMemoryStream stream;
  THtPDFWriter writer(stream);
  const uint16_t a = file.cmap->CharToGlyph(u'A'), b = file.cmap->CharToGlyph(u'B');
  // The widths have to be set before the dictionaries are written, as they end up in the
  // descendant's /W: first glyph 36, then the widths of A and B, 667 each.
  font->WriteWidths(a, b, file);
  font->FontDict->WriteTo(writer);
  // The array is written as the reference 4 0 R, yet its item can be had here as the dictionary
  // itself.
  auto* descendant = PdfCast<TPDFDictionary>(PdfCast<TPDFArray>(font->FontDict->GetObject("DescendantFonts"))->Items(0));
  ASSERT_NE(descendant, nullptr);
  descendant->WriteTo(writer);
  font->FontDescriptor->WriteTo(writer);
  const std::vector<uint8_t> bytes = stream.Bytes();
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text,
            "<</Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [4 0 R ]>>\r\n"
            "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDtoGIDMap /Identity /CIDSystemInfo 99 0 R "
            "/FontDescriptor 5 0 R /W [36 [667 667 ]]>>\r\n"
            "<</Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [-544 -303 1302 980 ]/ItalicAngle 0 "
            "/Ascent 905 /Descent -212 /Leading 33 /StemV 100 /CapHeight 688 /AvgWidth 580 /MissingWidth 580 "
            "/MaxWidth 1338 >>\r\n");
  // The segment of a used glyph maps whole; one without a used glyph does not.
  ASSERT_NE(file.glyf, nullptr);
  file.glyf->MarkUsed(a);
  font->WriteToUnicode(u'A', u'A', file);
  ASSERT_NE(font->ToUnicodeMap, nullptr);
  EXPECT_EQ(font->ToUnicodeMap->Decode(a), uint32_t{u'A'});
  // z was not marked as used; it is mapped because it shares a segment with A.
  EXPECT_EQ(font->ToUnicodeMap->Decode(file.cmap->CharToGlyph(u'z')), uint32_t{u'z'});
  // The euro sign lies outside that segment, and Decode answers 0 for a glyph without a mapping.
  EXPECT_EQ(font->ToUnicodeMap->Decode(file.cmap->CharToGlyph(u'\u20AC')), 0u);
  // Drawn glyphs with their texts: a ligature glyph beyond the cmap maps to its letters.
  std::map<uint16_t, String> drawn = {{a, u"A"}, {900, u"fi"}};
  font->WriteToUnicode(u'A', u'A', file, &drawn);
  EXPECT_EQ(font->ToUnicodeMap->Decode(a), uint32_t{u'A'});
  // Find gives the whole record, which is needed here because Decode answers a single number and
  // cannot carry two letters.
  const THtCMapRec* ligature = font->ToUnicodeMap->Find(900);
  ASSERT_NE(ligature, nullptr);
  EXPECT_EQ(ligature->Ligature, u"fi");
}

// --- the exporter ---

class PDFExporter : public ::testing::Test {
 protected:
  // The budget and its start are shared by the whole program. Clearing them in the destructor also
  // works when an ASSERT leaves a test early, so a spent budget does not reach the next test.
  ~PDFExporter() override {
    PagedExportBudgetMS = 0;
    PagedExportStartTick = 0;
  }
};

// A recorded page: a rectangle and a line of text.
// Fonts is what the recording drew with; the records point into it.
std::unique_ptr<THtMetaCanvas> RecordedPage(THtFontCollection& Fonts, const String& Text) {
  auto canvas = std::make_unique<THtMetaCanvas>();
  THtCanvasScene scene;
  scene.Init(TRect{0, 0, 800, 1000}, nullptr);
  scene.Scale = 1;
  canvas->BeginScene(scene);
  // The brush and the text style are locals and gone before the recording is played, unlike the
  // font, which stays in Fonts.
  THtBrush blue(0xFF2040C0);
  canvas->FillRectangle(&blue, 40, 40, 200, 100);
  THtTextStyle style;
  style.Color = 0xFF000000;
  THtFont* font = Fonts.GetFont(u"DejaVu Sans", 18, {});
  canvas->DrawString(Text, TRectF{40, 200, 700, 230}, font, style, 1, -1);
  canvas->EndScene();
  return canvas;
}

TEST_F(PDFExporter, PagesAreDrawnEvenWhenTheBudgetIsSpent) {
  // The layout canvas's fonts, as a real recording has them.
  THtFontCollection fonts(&THtCanvasGP::ClassInfo, false);
  // Declared after fonts, the recording is destroyed before them, as its records require.
  std::unique_ptr<THtMetaCanvas> recorded = RecordedPage(fonts, u"Budget words");
  THtPDFExport exporter;
  exporter.Document->FFontCollection->FontFileSource = PinnedFontFile;
  exporter.BeginDocument();
  EXPECT_TRUE(exporter.RenderPage(recorded->Meta(), 800, 1000));
  // Moves the start 100000 ms into the past against a budget of 1 ms, so time is up at once
  // without waiting. The first page was rendered before this.
  PagedExportStartTick = HtExportTickCount() - 100000;
  PagedExportBudgetMS = 1;
  // False reports that the time is spent, not that the page was left out: the page count and the
  // text found below show that it was drawn.
  EXPECT_FALSE(exporter.RenderPage(recorded->Meta(), 800, 1000));
  EXPECT_TRUE(exporter.OutOfTime());
  exporter.EndDocument();
  ASSERT_EQ(exporter.Document->PageCount(), 2);
  // Pages counts from 0, so this is the second page, the one rendered after the budget ran out.
  EXPECT_EQ(exporter.CurrentPage, exporter.Document->Pages(1));
  platform::TMemoryStream stream;
  exporter.SavetoStream(stream);
  const std::vector<uint8_t> bytes = stream.Bytes();
  const std::string pdf(bytes.begin(), bytes.end());
  EXPECT_NE(pdf.find("/Count 2 "), std::string::npos);
  ::tests::TempDir dir;
  const fs::path path = Checked(dir, "budget.pdf", pdf);
  if (!platform::process::FindProgram("pdftotext").empty()) {
    const std::string text = RunTool("pdftotext " + Quoted(path) + " -");
    size_t count = 0;
    // Starting one character past each hit keeps the search moving; one hit from each page makes
    // two.
    for (size_t at = text.find("Budget words"); at != std::string::npos; at = text.find("Budget words", at + 1))
      ++count;
    EXPECT_EQ(count, 2u) << text;
  }
}

TEST_F(PDFExporter, RegisteredForPDFByTheOfficeStartUp) {
  // The registry outlives this test, so the exporter found here is put back at the end. If there
  // was none, the PDF exporter stays registered.
  const THtPagedExporterClass before = THtPagedExporter::FindExporter(u"PDF");
  RegisterPDFExport();
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &THtPDFExport::ClassInfo);
  EXPECT_EQ(THtPDFExport::ClassInfo.FileFormat(), u"PDF");
  // Create hands over a plain pointer, which the unique_ptr takes and frees; the cast then proves
  // the class of the object made.
  std::unique_ptr<THtPagedExporter> made(THtPDFExport::ClassInfo.Create());
  EXPECT_NE(dynamic_cast<THtPDFExport*>(made.get()), nullptr);
  if (before) THtPagedExporter::RegisterExporter(u"PDF", before);
}

}  // namespace
}  // namespace vyk::tests
