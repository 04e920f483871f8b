// The document: page sizes and pages, XObjects by name and equal bitmaps stored once,
// links and bookmarks, outlines, optional content, file identifiers and saving in one
// pass or page by page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfXref.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

std::string ErrorOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "<nothing raised>";
}

// --- sizes and pages ---

TEST(PdfDocument, PagesAreA4PortraitUntilTheSizeChanges) {
  TPdfDocument doc;
  EXPECT_EQ(doc.DefaultPaperSize(), psA4);
  EXPECT_EQ(doc.DefaultPageWidth(), 595u);
  EXPECT_EQ(doc.DefaultPageHeight(), 842u);
  EXPECT_FALSE(doc.DefaultPageLandscape());
  doc.SetDefaultPageLandscape(true);
  EXPECT_EQ(doc.DefaultPageWidth(), 842u);
  EXPECT_EQ(doc.DefaultPageHeight(), 595u);
  doc.SetDefaultPageLandscape(true);
  EXPECT_EQ(doc.DefaultPageWidth(), 842u);
  EXPECT_EQ(doc.AddPage()->PageWidth(), 842);
  doc.SetDefaultPageLandscape(false);
  EXPECT_EQ(doc.DefaultPageWidth(), 595u);
  doc.SetDefaultPageHeight(500);
  EXPECT_EQ(doc.DefaultPaperSize(), psUserDefined);
  doc.SetDefaultPaperSize(psLetter);
  EXPECT_EQ(doc.DefaultPageWidth(), 612u);
  EXPECT_EQ(doc.DefaultPageHeight(), 792u);
  doc.SetDefaultPaperSize(psUserDefined);
  EXPECT_EQ(doc.DefaultPageHeight(), 792u);
  doc.SetDefaultPaperSize(psA0);
  EXPECT_EQ(doc.DefaultPageWidth(), 2382u);
  EXPECT_EQ(doc.DefaultPageHeight(), 3369u);
}

TEST(PdfDocument, AddPageMakesAPageWithResourcesAndContentOnTheTree) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  EXPECT_EQ(doc.CurrentPage(), page);
  EXPECT_EQ(doc.Canvas()->Contents(), page->ValueByName("Contents"));
  EXPECT_EQ(ValueText(*page),
            "<</MediaBox[0 0 595 842]/Type/Page/Parent 3 0 R/Resources<</Font<<>>/XObject<<>>"
            "/ProcSet[/PDF/Text/ImageC]>>/Contents 5 0 R>>");
  TPdfPage* second = doc.AddPage();
  EXPECT_EQ(ValueText(*doc.CurrentPages()), "<</Type/Pages/Kids[4 0 R 6 0 R]/Count 2>>");
  EXPECT_EQ(doc.RawPages(), (std::vector<TPdfPage*>{page, second}));
  EXPECT_EQ(doc.CurrentPage(), second);
  doc.Root()->Data()->RemoveItem("Pages");
  doc.NewDoc();
  EXPECT_TRUE(doc.RawPages().empty());
  EXPECT_EQ(doc.CurrentPage(), nullptr);
  EXPECT_EQ(doc.Canvas()->Contents(), nullptr);
}

TEST(PdfDocument, SavingNeedsAPageAndOneSaveAtATime) {
  TPdfDocument doc;
  platform::TMemoryStream stream;
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStream(stream); }), "TPdfDocument.Document is null");
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStreamDirectPageFlush(); }), "SaveToStreamDirectPageFlush");
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStreamDirectEnd(); }), "SaveToStreamDirectEnd");
  doc.AddPage();
  doc.SaveToStreamDirectBegin(stream, kFixedDate);
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStreamDirectBegin(stream, kFixedDate); }), "SaveToStreamDirectBegin called twice");
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStream(stream); }), "SaveToStreamDirectBegin called twice");
  doc.SaveToStreamDirectEnd();
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStreamDirectEnd(); }), "SaveToStreamDirectEnd");
  // Written objects have let their data go: a second file could only be damaged.
  platform::TMemoryStream second;
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStream(second); }), "SaveToStreamDirectBegin: the document was written already");
  EXPECT_TRUE(second.Bytes().empty());
  doc.NewDoc();
  doc.AddPage();
  doc.SaveToStream(second);
  EXPECT_FALSE(second.Bytes().empty());
}

TEST(PdfDocument, OptionalContentNeedsVersionOneFiveAndStartsANewDocument) {
  TPdfDocument doc;
  doc.SetFileFormat(pdf14);
  doc.AddPage();
  doc.SetUseOptionalContent(true);
  EXPECT_EQ(doc.FileFormat(), pdf15);
  EXPECT_TRUE(doc.RawPages().empty());
  EXPECT_EQ(ObjectText(*doc.Root()->Data()->ValueByName("OCProperties")),
            "<</D<</BaseState/ON/OFF[]/Order[]/ListMode/AllPages/RBGroups[]>>/OCGs[]>>");
  doc.SetGeneratePDF15File(false);
  EXPECT_EQ(doc.FileFormat(), pdf14);
  EXPECT_FALSE(doc.GeneratePDF15File());
  doc.SetGeneratePDF15File(true);
  EXPECT_EQ(doc.FileFormat(), pdf15);
  doc.SetFileFormat(pdf16);
  doc.SetGeneratePDF15File(false);
  EXPECT_EQ(doc.FileFormat(), pdf16);
  EXPECT_TRUE(doc.GeneratePDF15File());
}

// --- XObjects ---

std::unique_ptr<TPdfImage> SmallImage(TPdfDocument& Doc) {
  return std::make_unique<TPdfImage>(&Doc, TPdfBitmap(1, 1, pf24bit), false);
}

TEST(PdfDocument, XObjectsAreRegisteredOnceUnderAName) {
  TPdfDocument doc;
  EXPECT_EQ(ErrorOf([&] { doc.RegisterXObject(nullptr, "A"); }), "RegisterXObject: no AObject");
  TPdfStream notXObject(&doc);
  auto plain = std::make_unique<TPdfXObject>(&doc);
  EXPECT_EQ(ErrorOf([&] { doc.RegisterXObject(plain.get(), "A"); }), "RegisterXObject: no XObject");
  EXPECT_EQ(plain->ObjectType(), otDirectObject);  // still the caller's

  EXPECT_EQ(doc.AddXObject("Im0", SmallImage(doc)), 0);
  auto second = SmallImage(doc);
  EXPECT_EQ(ErrorOf([&] { doc.RegisterXObject(second.get(), "Im0"); }), "RegisterXObject: dup name Im0");
  EXPECT_EQ(second->ObjectType(), otDirectObject);
  EXPECT_EQ(doc.RegisterXObject(second.get(), "Im1"), 1);
  TPdfImage* registered = static_cast<TPdfImage*>(second.release());
  // One that has its name keeps it.
  EXPECT_EQ(doc.RegisterXObject(registered, "Other"), -1);
  EXPECT_EQ(doc.GetXObject("Im1"), registered);
  EXPECT_EQ(doc.GetXObject("Other"), nullptr);
  EXPECT_EQ(doc.GetXObjectIndex("Im1"), 1);
  EXPECT_EQ(doc.GetXObjectIndex("None"), -1);
  EXPECT_EQ(ObjectText(*registered->Attributes()->ValueByName("Name")), "/Im1");

  EXPECT_EQ(ErrorOf([&] { doc.AddXObject("Im0", SmallImage(doc)); }), "AddXObject: dup name Im0");
  EXPECT_EQ(ErrorOf([&] { doc.AddXObject("X", nullptr); }), "AddXObject: invalid TPdfImage X");
  auto untyped = std::make_unique<TPdfXObject>(&doc);
  untyped->Attributes()->AddItem("Type", std::string_view("XObject"));
  EXPECT_EQ(ErrorOf([&] { doc.AddXObject("X", std::move(untyped)); }), "AddXObject: invalid TPdfImage X");
}

// A bitmap of Width x 1 pixels of 15 bits, every pixel white but the last, Last.
TPdfBitmap FifteenBitRow(int32_t Width, uint32_t Last) {
  TPdfBitmap bitmap(Width, 1, pf15bit);
  for (int32_t x = 0; x < Width; ++x) bitmap.SetPixel(x, 0, x == Width - 1 ? Last : 0xFFFFFF);
  return bitmap;
}

TEST(PdfDocument, EqualBitmapsAreStoredOnce) {
  TPdfDocument doc;
  doc.AddPage();
  TPdfBitmap red(4, 3, pf24bit), blue(4, 3, pf24bit), wide(6, 2, pf24bit);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      red.SetPixel(x, y, 0x0000FF);
      blue.SetPixel(x, y, 0xFF0000);
    }
  EXPECT_EQ(doc.CreateOrGetImage(nullptr), "");
  EXPECT_EQ(doc.CreateOrGetImage(&red), "TarnelImg0");
  EXPECT_EQ(doc.CreateOrGetImage(&blue), "TarnelImg1");
  TPdfBitmap redAgain = red;
  EXPECT_EQ(doc.CreateOrGetImage(&redAgain), "TarnelImg0");
  // The same bytes in another shape are another picture.
  EXPECT_EQ(doc.CreateOrGetImage(&wide), "TarnelImg2");
  TPdfBitmap indexed(4, 3, pf8bit);
  EXPECT_EQ(doc.CreateOrGetImage(&indexed), "TarnelImg3");
  std::vector<TPdfPaletteEntry> palette(256);
  palette[0] = {1, 2, 3, 0};
  indexed.SetPalette(palette);
  EXPECT_EQ(doc.CreateOrGetImage(&indexed), "TarnelImg4");
  // The last pixel of a long row of 15 bits counts as much as the first.
  const TPdfBitmap a = FifteenBitRow(64, 0xFFFFFF), b = FifteenBitRow(64, 0);
  EXPECT_EQ(doc.CreateOrGetImage(&a), "TarnelImg5");
  EXPECT_EQ(doc.CreateOrGetImage(&b), "TarnelImg6");

  doc.SetForceNoBitmapReuse(true);
  EXPECT_EQ(doc.CreateOrGetImage(&red), "TarnelImg7");
  EXPECT_EQ(doc.CreateOrGetImage(&red), "TarnelImg8");
  EXPECT_EQ(doc.GetXObjectImageName({}, 4, 3), "");
}

TEST(PdfDocument, ImagesAreDrawnWhereAskedAndCanGoInAsJpeg) {
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  TPdfBitmap bitmap(8, 8, pf24bit);
  const TPdfBox at{10, 20, 80, 60}, clip{15, 25, 20, 20};
  doc.CreateOrGetImage(&bitmap, &at);
  doc.CreateOrGetImage(&bitmap, &at, &clip);
  EXPECT_EQ(doc.Canvas()->Contents()->Writer().ToPDFString(),
            "q\n80.000000 0.000000 0.000000 60.000000 10.000000 20.000000 cm\n/TarnelImg0 Do\nQ\n"
            "q\n15 25 20 20 re\nW\nn\n80.000000 0.000000 0.000000 60.000000 10.000000 20.000000 cm\n"
            "/TarnelImg0 Do\nQ\n");
  doc.SetForceJPEGCompression(75);
  TPdfBitmap other(8, 8, pf32bit);
  const std::string name = doc.CreateOrGetImage(&other);
  EXPECT_EQ(name, "TarnelImg1");
  const std::string text = ValueText(*doc.GetXObject(name), &doc);
  EXPECT_NE(text.find("/ColorSpace/DeviceRGB"), std::string::npos) << text;
  EXPECT_NE(text.find("/Filter/DCTDecode>>\nstream\n\xFF\xD8"), std::string::npos) << text.substr(0, 200);
}

// --- links, bookmarks and outlines ---

TEST(PdfDocument, AnnotationsCarryTheirBorderOnlyWhenItIsNotTheDefault) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  TPdfDictionary* plain = doc.CreateAnnotation(asTextNotes, {10, 20, 30.5f, 40});
  TPdfDictionary* dashed = doc.CreateAnnotation(asLink, {0, 0, 1, 1}, abDashed, 1);
  TPdfDictionary* wide = doc.CreateAnnotation(asLink, {0, 0, 1, 1}, abSolid, 3);
  EXPECT_EQ(ValueText(*plain), "<</Type/Annot/Subtype/Text/F 4/Rect[10 20 30.5 40]>>");
  EXPECT_EQ(ObjectText(*dashed->ValueByName("BS")), "<</S/D>>");
  EXPECT_EQ(ObjectText(*wide->ValueByName("BS")), "<</W 3>>");
  EXPECT_EQ(page->PdfArrayByName("Annots")->ItemCount(), 3);
  EXPECT_TRUE(plain->SaveAtTheEnd());
  TPdfDictionary* web = doc.CreateHyperLink({0, 0, 5, 5}, u"https://example.org/a b");
  EXPECT_EQ(ObjectText(*web->ValueByName("A")), "10 0 R");
  EXPECT_EQ(ValueText(*web->PdfDictionaryByName("A")), "<</S/URI/URI(https://example.org/a b)>>");
}

TEST(PdfDocument, LinksMadeBeforeTheirBookmarkGetItsDestination) {
  TPdfDocument doc;
  TPdfPage* first = doc.AddPage();
  TPdfDictionary* early = doc.CreateLink({0, 0, 10, 10}, "target");
  TPdfDictionary* other = doc.CreateLink({0, 0, 10, 10}, "elsewhere");
  TPdfDictionary* twice = doc.CreateLink({0, 0, 10, 10}, "target");
  EXPECT_EQ(early->ValueByName("Dest"), nullptr);
  doc.AddPage();
  doc.CreateBookMark(700.5, "target");
  const std::string dest = "[" + std::to_string(doc.CurrentPage()->ObjectNumber()) + " 0 R/XYZ 0 700 0]";
  EXPECT_EQ(ObjectText(*early->ValueByName("Dest")), dest);
  EXPECT_EQ(ObjectText(*twice->ValueByName("Dest")), dest);
  EXPECT_EQ(other->ValueByName("Dest"), nullptr);
  // A link made after its bookmark gets the destination at once.
  doc.Canvas()->SetPage(first);
  TPdfDictionary* late = doc.CreateLink({0, 0, 10, 10}, "target");
  EXPECT_EQ(ObjectText(*late->ValueByName("Dest")), dest);
  EXPECT_EQ(doc.BookMark("target")->Top(), 700);
  // The link still waiting gets its own bookmark's destination.
  doc.CreateBookMark(20, "elsewhere");
  EXPECT_EQ(ObjectText(*other->ValueByName("Dest")), "[" + std::to_string(first->ObjectNumber()) + " 0 R/XYZ 0 20 0]");

  // A name taken keeps its first destination.
  EXPECT_FALSE(doc.AddBookMark(10, "target"));
  EXPECT_FALSE(doc.AddBookMark(10, ""));
  EXPECT_EQ(doc.BookMark("target")->Top(), 700);
  EXPECT_TRUE(doc.AddBookMark(30.4, "third"));
  EXPECT_EQ(doc.BookMark("third")->Top(), 30);
  EXPECT_EQ(ErrorOf([&] { doc.CreateBookMark(10, "target"); }), "Duplicated or void bookmark name \"target\"");
  EXPECT_EQ(ErrorOf([&] { doc.CreateBookMark(10, ""); }), "Duplicated or void bookmark name \"\"");
  TPdfDocument empty;
  EXPECT_EQ(ErrorOf([&] { empty.CreateBookMark(10, "x"); }), "TPdfDocument.Document is null");
  EXPECT_EQ(ErrorOf([&] { empty.AddBookMark(10, "x"); }), "TPdfDocument.Document is null");
}

TEST(PdfDocument, OutlinesNestByLevel) {
  TPdfDocument off;
  off.AddPage();
  EXPECT_EQ(off.CreateOutline(u"x", 1, 0), nullptr);

  TPdfDocument doc(true);
  doc.AddPage();
  TPdfOutlineEntry* chapter = doc.CreateOutline(u"Chapter", 1, 800.9f);
  TPdfOutlineEntry* section = doc.CreateOutline(u"Section", 2, 700);
  TPdfOutlineEntry* deeper = doc.CreateOutline(u"Deeper", 4, 650);
  TPdfOutlineEntry* sibling = doc.CreateOutline(u"Section 2", 2, 600);
  TPdfOutlineEntry* next = doc.CreateOutline(u"Chapter 2", 1, -1);
  EXPECT_EQ(chapter->Parent(), doc.OutlineRoot());
  EXPECT_EQ(section->Parent(), chapter);
  EXPECT_EQ(deeper->Parent(), section);
  EXPECT_EQ(sibling->Parent(), chapter);
  EXPECT_EQ(next->Parent(), doc.OutlineRoot());
  EXPECT_EQ(chapter->Dest()->Top(), 800);
  EXPECT_EQ(next->Dest(), nullptr);
  EXPECT_EQ(sibling->Title(), u"Section 2");
  EXPECT_EQ(deeper->Level(), 4);
}

// --- optional content ---

TEST(PdfDocument, OptionalContentGroupsFormTheirOrderTree) {
  TPdfDocument off;
  EXPECT_EQ(off.CreateOptionalContentGroup(nullptr, u"x", true), nullptr);

  TPdfDocument doc;
  doc.SetUseOptionalContent(true);
  TPdfOptionalContentGroup* a = doc.CreateOptionalContentGroup(nullptr, u"A", true);
  TPdfOptionalContentGroup* b = doc.CreateOptionalContentGroup(nullptr, u"B", false);
  TPdfOptionalContentGroup* a1 = doc.CreateOptionalContentGroup(a, u"A1", true);
  TPdfOptionalContentGroup* a2 = doc.CreateOptionalContentGroup(a, u"A2", false);
  TPdfOptionalContentGroup* a11 = doc.CreateOptionalContentGroup(a1, u"A11", true);
  TPdfOptionalContentGroup* missing = nullptr;
  TPdfOptionalContentGroup* groups[] = {a1, missing, a2};
  doc.CreateOptionalContentRadioGroup(groups);
  TPdfOptionalContentGroup* none[] = {missing};
  doc.CreateOptionalContentRadioGroup(none);
  auto n = [](TPdfObject* G) { return std::to_string(G->ObjectNumber()) + " 0 R"; };
  EXPECT_EQ(ObjectText(*doc.Root()->Data()->ValueByName("OCProperties")),
            "<</D<</BaseState/ON/OFF[" + n(b) + " " + n(a2) + "]/Order[" + n(a) + "[" + n(a1) + "[" + n(a11) + "] " +
                n(a2) + "] " + n(b) + "]/ListMode/AllPages/RBGroups[[" + n(a1) + " " + n(a2) + "]]>>/OCGs[" + n(a) +
                " " + n(b) + " " + n(a1) + " " + n(a2) + " " + n(a11) + "]>>");
  EXPECT_EQ(ValueText(*a11), "<</Type/OCG/Name(A11)>>");
}

// --- file identifier and saving ---

TEST(PdfDocument, EncryptedFilesCarryARandomFileIdentifier) {
  TPdfDocument plain;
  EXPECT_EQ(plain.Trailer()->Attributes()->ValueByName("ID"), nullptr);
  auto one = NewXorDocument();
  auto two = NewXorDocument();
  const std::string ids = ObjectText(*one->Trailer()->Attributes()->ValueByName("ID"));
  ASSERT_EQ(ids.size(), 2 + 34 + 1 + 34);
  EXPECT_EQ(ids.substr(1, 34), ids.substr(36, 34));
  EXPECT_NE(one->FileID(), two->FileID());
  EXPECT_NE(one->FileID(), (std::array<uint8_t, 16>{}));
}

TEST(PdfDocument, PdfAStartsAnIdentifiedDocumentAndRefusesEncryption) {
  TPdfDocument doc;
  doc.AddPage();
  doc.SetPDFA1(true);
  EXPECT_EQ(doc.PDFA(), pdfa1B);
  EXPECT_TRUE(doc.PDFA1());
  EXPECT_TRUE(doc.RawPages().empty());
  EXPECT_EQ(doc.FileFormat(), pdf14);
  ASSERT_NE(doc.Trailer()->Attributes()->ValueByName("ID"), nullptr);
  EXPECT_NE(doc.FileID(), (std::array<uint8_t, 16>{}));
  doc.SetPDFA1(false);
  EXPECT_EQ(doc.PDFA(), pdfaNone);
  // The version is only raised, never lowered.
  doc.SetFileFormat(pdf15);
  doc.SetPDFA(pdfa2B);
  EXPECT_EQ(doc.FileFormat(), pdf15);
  EXPECT_TRUE(TPdfDocument(false, 0, true).PDFA1());

  auto encrypted = NewXorDocument();
  TPdfPage* page = encrypted->AddPage();
  EXPECT_EQ(ErrorOf([&] { encrypted->SetPDFA1(true); }), "PDF/A not allowed when encryption is enabled");
  // Refused, the document keeps what it had.
  EXPECT_EQ(encrypted->PDFA(), pdfaNone);
  EXPECT_EQ(encrypted->CurrentPage(), page);
  EXPECT_EQ(ErrorOf([&] { TPdfDocument(false, 0, true, std::make_unique<TXorEncryption>()); }),
            "PDF/A not allowed when encryption is enabled");
}

// Offsets of "N 0 obj" in File, in the order they come.
std::vector<int32_t> ObjectOrder(const std::string& File) {
  std::vector<int32_t> order;
  for (size_t at = File.find(" 0 obj\n"); at != std::string::npos; at = File.find(" 0 obj\n", at + 1)) {
    size_t start = File.rfind('\n', at);
    order.push_back(std::stoi(File.substr(start + 1, at - start - 1)));
  }
  return order;
}

TEST(PdfDocument, PagesFlushedEarlyAreWrittenBeforeTheRest) {
  ::tests::TempDir dir;
  TPdfDocument doc;
  doc.SetFileFormat(pdf14);
  platform::TMemoryStream stream;
  doc.SaveToStreamDirectBegin(stream, kFixedDate);
  for (int i = 0; i < 3; ++i) {
    doc.AddPage();
    doc.Canvas()->Rectangle(10 * i, 10, 50, 50);
    doc.Canvas()->Fill();
    doc.SaveToStreamDirectPageFlush();
  }
  const size_t flushed = stream.Bytes().size();
  doc.SaveToStreamDirectEnd();
  const std::string file(stream.Bytes().begin(), stream.Bytes().end());
  // Each content stream went out with its page's flush; page dictionaries and the
  // page tree, catalog and information come last.
  EXPECT_EQ(ObjectOrder(file), (std::vector<int32_t>{5, 7, 9, 1, 2, 3, 4, 6, 8}));
  EXPECT_GT(flushed, file.find("9 0 obj"));
  EXPECT_EQ(StreamData(file, 9), "20 10 50 50 re\nf\n");
  const auto path = dir / "flushed.pdf";
  ::tests::WriteFileText(path, file);
  EXPECT_EQ(QpdfProblems(path), "");
  EXPECT_EQ(PdfInfoField(path, "Pages"), "3");

  // The current page itself can go out at once.
  TPdfDocument now;
  platform::TMemoryStream other;
  now.SaveToStreamDirectBegin(other, kFixedDate);
  now.AddPage();
  now.SaveToStreamDirectPageFlush(true);
  EXPECT_NE(std::string(other.Bytes().begin(), other.Bytes().end()).find("4 0 obj\n<</MediaBox"), std::string::npos);
  now.SaveToStreamDirectEnd();
}

TEST(PdfDocument, SaveToFileAnswersWhetherTheFileWasWritten) {
  ::tests::TempDir dir;
  TPdfDocument doc;
  EXPECT_FALSE(doc.SaveToFile(dir / "nopage.pdf"));
  doc.AddPage();
  EXPECT_FALSE(doc.SaveToFile(dir / "missing" / "folder.pdf"));
  EXPECT_TRUE(doc.SaveToFile(dir / "page.pdf"));
  EXPECT_EQ(QpdfProblems(dir / "page.pdf"), "");
  // A disk that takes nothing: the small file goes out in one write, at the end.
  TPdfDocument full;
  full.AddPage();
  EXPECT_FALSE(full.SaveToFile("/dev/full"));
}

}  // namespace
}  // namespace tarnel::tests
