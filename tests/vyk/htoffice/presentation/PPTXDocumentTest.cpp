// The presentation structure: parts read in presentation order and chained, the slide
// size, the part limit, the table of contents, the relationship errors, the media, and
// targets that would leave the package's folders.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "tests/vyk/htoffice/presentation/PptxTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/Errors.h"

namespace tests::office {
namespace {

using vyk::TPPTXDocument;


// These tests build small presentation packages as zip bytes in memory, load them through
// TPPTXDocument and check the structure that comes out. TDeck holds what a test may vary,
// DeckBytes turns it into a package with slides, two layouts, a master, a theme and media, and
// Open loads the bytes. Replaced swaps one entry of a finished package where TDeck has no setting
// for the change. Titles, attributes and list extras go into the XML as they stand, so callers
// escape text and start attributes with a space. The last test checks the unit and path helpers
// without a document.
std::string TitledSlide(const std::string& Title, const std::string& Attrs = "") {
  std::string tree = "<p:cSld><p:spTree><p:nvGrpSpPr/>";
  // An empty title leaves the whole shape out, so the slide has no title to list. With a title,
  // the second paragraph "two" shows how paragraphs are joined: "S5" is listed as "S5 two".
  if (!Title.empty())
    tree += "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"T\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"ctrTitle\"/></p:nvPr>"
            "</p:nvSpPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>" +
            Title + "</a:t></a:r></a:p><a:p><a:r><a:t>two</a:t></a:r></a:p></p:txBody></p:sp>";
  return "<p:sld" + kPptxNs + Attrs + ">" + tree + "</p:spTree></p:cSld></p:sld>";
}

// Defaults give a complete, loadable deck, so a test sets just the fields it is about.
struct TDeck {
  int Slides = 3;
  // The layout of slide i (1-based file names); all on layout 1 by default.
  std::vector<int> LayoutOf;
  // At 9525 EMU to the pixel this is 1280 x 720. An empty string leaves the element out
  // altogether.
  std::string SlideSize = "<p:sldSz cx=\"12192000\" cy=\"6858000\"/>";
  std::string PresentationAttrs;
  // Goes after the generated slide entries, so a broken entry here is met when the good ones have
  // been listed. It adds no relationship of its own.
  std::string SlideListExtra;
  std::string MasterListExtra;
  std::vector<TZipTestEntry> Extra;
};

std::vector<uint8_t> DeckBytes(const TDeck& D) {
  std::vector<TZipTestEntry> e;
  std::string slideList, presRels = PptxRel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml");
  for (int i = 1; i <= D.Slides; ++i) {
    const std::string n = std::to_string(i);
    // Slide ids start at 256, the lowest value the format allows. The r:id must match the
    // relationship added on the next line, since that is how an entry leads to its part.
    slideList += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + n + "\"/>";
    presRels += PptxRel("rId" + n, "slide", "slides/slide" + n + ".xml");
    // Slides past the end of LayoutOf fall back to layout 1. Values must be 1 or 2, because no
    // other layout part is written below.
    const int layout = i - 1 < int(D.LayoutOf.size()) ? D.LayoutOf[size_t(i - 1)] : 1;
    // Slide 1 carries an escaped ampersand, slide 2 has no title, and later slides are "S3", "S4"
    // and so on. The contents tests rely on these three cases.
    e.push_back({"ppt/slides/slide" + n + ".xml", TitledSlide(i == 1 ? "Q&amp;A" : i == 2 ? "" : "S" + n)});
    e.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels",
                 PptxRels(PptxRel("rId1", "slideLayout",
                                  "../slideLayouts/slideLayout" + std::to_string(layout) + ".xml"))});
  }
  presRels += PptxRel("rIdT", "theme", "theme/theme1.xml");
  e.push_back({"ppt/presentation.xml", "<p:presentation" + kPptxNs + D.PresentationAttrs +
                                           "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdM\"/>" +
                                           D.MasterListExtra + "</p:sldMasterIdLst><p:sldIdLst>" + slideList +
                                           D.SlideListExtra + "</p:sldIdLst>" + D.SlideSize + "</p:presentation>"});
  e.push_back({"ppt/_rels/presentation.xml.rels", PptxRels(presRels)});
  e.push_back({"ppt/slideMasters/slideMaster1.xml",
               "<p:sldMaster" + kPptxNs +
                   "><p:cSld><p:spTree/></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\"/></p:sldMaster>"});
  for (int l = 1; l <= 2; ++l) {
    const std::string n = std::to_string(l);
    e.push_back({"ppt/slideLayouts/slideLayout" + n + ".xml", "<p:sldLayout" + kPptxNs + "><p:cSld/></p:sldLayout>"});
    e.push_back({"ppt/slideLayouts/_rels/slideLayout" + n + ".xml.rels",
                 PptxRels(PptxRel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
  }
  // The theme defines dk1 alone. The master maps tx1 to dk1, so a tx1 colour resolves to 112233.
  e.push_back({"ppt/theme/theme1.xml",
               "<a:theme" + kPptxNs + "><a:themeElements><a:clrScheme><a:dk1><a:srgbClr val=\"112233\"/></a:dk1>"
               "</a:clrScheme></a:themeElements></a:theme>"});
  // No relationship points to this part, yet the loaded document has it as StylesXml, so its path
  // must stay as it is.
  e.push_back({"ppt/tableStyles.xml", "<a:tblStyleLst" + kPptxNs + " def=\"x\"/>"});
  e.push_back({"ppt/media/image1.png", "PNGDATA"});
  e.push_back({"ppt/media/image2.emf", "EMFDATA"});
  // Extra entries are appended, not matched by name. To change an entry that DeckBytes already
  // writes, use Replaced.
  e.insert(e.end(), D.Extra.begin(), D.Extra.end());
  return AsBytes(ZipArchiveBytes(e));
}

// The part limit is set before the load because it is the load that stops at it. The default of
// INT32_MAX leaves these decks unlimited.
std::unique_ptr<TPPTXDocument> Open(const std::vector<uint8_t>& Bytes, int32_t MaxParts = INT32_MAX) {
  auto doc = std::make_unique<TPPTXDocument>();
  doc->SetTextMode(true);
  doc->MaxParts = MaxParts;
  doc->LoadFromBytes(Bytes);
  return doc;
}

std::string A(const platform::String& S) { return platform::StringToUtf8(S); }

TEST(PPTXDocument, PartsInOrderAndChained) {
  TDeck deck;
  deck.Slides = 3;
  deck.LayoutOf = {1, 2, 1};
  const auto doc = Open(DeckBytes(deck));
  ASSERT_EQ(doc->GetPartCount(), 3);
  ASSERT_EQ(doc->Masters.size(), 1u);
  // Two slides on one layout share it: two layouts for three slides.
  ASSERT_EQ(doc->Layouts.size(), 2u);
  // These compare pointers: slides 1 and 3 must hang on the same layout object, not on two equal
  // copies.
  EXPECT_EQ(doc->GetSlide(0)->Parent, doc->GetSlide(2)->Parent);
  EXPECT_EQ(A(doc->GetSlide(0)->Parent->FileName), "slideLayout1.xml");
  EXPECT_EQ(A(doc->GetSlide(1)->Parent->FileName), "slideLayout2.xml");
  EXPECT_EQ(doc->GetSlide(1)->Parent->Parent, doc->Masters[0].get());
  EXPECT_EQ(A(doc->GetSlide(2)->FileName), "slide3.xml");
  EXPECT_EQ(A(doc->GetSlide(2)->Relations->Folder), "ppt/slides/");
  EXPECT_EQ(doc->GetPart(1), doc->GetSlide(1));
  EXPECT_EQ(doc->GetSlide(1)->GetDocument(), doc.get());
  // Valid indexes are 0 to 2 here. One past the end and a negative index both raise the list
  // error.
  EXPECT_THROW(doc->GetPart(3), vyk::EListError);
  EXPECT_THROW(doc->GetPart(-1), vyk::EListError);
  // The theme and the table styles are the document's; colours go through the master's map.
  EXPECT_EQ(A(doc->StylesXml->Tag()), "a:tblStyleLst");
  // Traced through the deck: tx1 is mapped to dk1 by the master, and dk1 is 112233 in the theme.
  const auto fill = vyk::THtXMLNode::Create(u"<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>");
  EXPECT_EQ(A(doc->GetSlide(0)->NodeColor(fill.get(), {}, false, false)), "#112233");
  EXPECT_EQ(doc->FirstSlideNumber, 1);
}

TEST(PPTXDocument, SlideSizes) {
  const struct {
    std::string Size;
    int W, H;
  } cases[] = {
      {"<p:sldSz cx=\"12192000\" cy=\"6858000\"/>", 1280, 720},
      {"<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>", 960, 720},
      {"", 1024, 768},
      // Not a number: the default (the load goes on); past DrawingML's range: bounded.
      {"<p:sldSz cx=\"wide\" cy=\"6858000\"/>", 1024, 768},
      {"<p:sldSz cy=\"6858000\"/>", 1024, 768},
      {"<p:sldSz cx=\"2000000000\" cy=\"1\"/>", 5376, 96},
  };
  // An unreadable or missing width drops the height too: "wide" with 6858000 gives 768, not 720.
  // In the last case both values are bounded, the width down to 5376 pixels (51206400 EMU) and the
  // height up to 96 (914400 EMU).
  for (const auto& c : cases) {
    TDeck deck;
    deck.SlideSize = c.Size;
    const auto doc = Open(DeckBytes(deck));
    EXPECT_EQ(doc->SlideWidth, c.W) << c.Size;
    EXPECT_EQ(doc->SlideHeight, c.H) << c.Size;
  }
}

TEST(PPTXDocument, TableOfContents) {
  TDeck deck;
  deck.Slides = 5;
  // A first number of 0 must not shift the contents, whose titles still count from 1.
  deck.PresentationAttrs = " firstSlideNum=\"0\"";
  const auto doc = Open(DeckBytes(deck));
  EXPECT_EQ(doc->FirstSlideNumber, 0);
  ASSERT_EQ(doc->TOC.size(), 5u);
  // The title keeps the ampersand in its escaped form.
  EXPECT_EQ(A(doc->TOC[0].Title), "1. Q&amp;A two");
  // A slide without a title still gets an entry, with its number and nothing after the space.
  EXPECT_EQ(A(doc->TOC[1].Title), "2. ");
  EXPECT_EQ(A(doc->TOC[4].Title), "5. S5 two");
  EXPECT_EQ(doc->TOC[4].Level, 1);
  // Links use the zero-based index while titles count from one, so the fifth slide is "5." and
  // "slide4".
  EXPECT_EQ(A(doc->TOC[4].Link), "slide4");
  EXPECT_EQ(doc->GetSlide(4)->Index, 4);
  EXPECT_FALSE(doc->Truncated);
  // The part limit stops the slides and their entries.
  const auto limited = Open(DeckBytes(deck), 2);
  EXPECT_EQ(limited->GetPartCount(), 2);
  EXPECT_EQ(limited->TOC.size(), 2u);
  EXPECT_TRUE(limited->Truncated);
}

// The entries of Bytes with Name's data replaced, as a new package.
std::vector<uint8_t> Replaced(const std::vector<uint8_t>& Bytes, const std::string& Name, const std::string& Data) {
  // The map writes the entries back in name order, so a package that went through here also has a
  // different entry order. A name that is not there yet is added.
  std::map<std::string, std::string> entries = EntriesOf(Bytes);
  entries[Name] = Data;
  std::vector<TZipTestEntry> list;
  for (const auto& [name, data] : entries) list.push_back({name, data});
  return AsBytes(ZipArchiveBytes(list));
}

TEST(PPTXDocument, HiddenSlideIsReadAndNumbered) {
  TDeck deck;
  deck.Slides = 2;
  const auto doc = Open(Replaced(DeckBytes(deck), "ppt/slides/slide1.xml", TitledSlide("Hidden", " show=\"0\"")));
  ASSERT_EQ(doc->GetPartCount(), 2);
  // The attribute stays readable on the slide's XML, so a hidden slide can still be told apart
  // after the load.
  EXPECT_EQ(A(doc->GetSlide(0)->Xml->GetAttribute(u"show")), "0");
  // The hidden slide uses up number 1, and the next one stays number 2.
  EXPECT_EQ(A(doc->TOC[0].Title), "1. Hidden two");
  EXPECT_EQ(A(doc->TOC[1].Title), "2. ");
}

TEST(PPTXDocument, MissingRelationsFailTheLoad) {
  TDeck slide;
  slide.SlideListExtra = "<p:sldId id=\"300\" r:id=\"rId99\"/>";
  try {
    // The returned document is dropped, as the load is expected to throw. If it returns, FAIL ends
    // the test, and an exception of another type is not caught here and fails it too.
    Open(DeckBytes(slide));
    FAIL();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_EQ(std::string(e.what()), "Relation for slide rId99 not found");
  }
  TDeck master;
  master.MasterListExtra = "<p:sldMasterId id=\"2147483649\" r:id=\"rIdX\"/>";
  try {
    Open(DeckBytes(master));
    FAIL();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_EQ(std::string(e.what()), "Relation for master slide rIdX not found");
  }
  // Input that is no package is the reader's error too.
  EXPECT_THROW(Open(AsBytes("PK\x03\x04 but nothing more")), vyk::EHtOfficeFileCorrupted);
}

TEST(PPTXDocument, WithoutListsNoSlides) {
  // The root element has no children and the package has no relationships, yet the load succeeds
  // with no slides.
  const auto doc = Open(AsBytes(ZipArchiveBytes({{"ppt/presentation.xml", "<p:presentation" + kPptxNs + "/>"}})));
  EXPECT_EQ(doc->GetPartCount(), 0);
  // The size stays 0 here, unlike a deck that has its lists but no size element, which gets 1024 x
  // 768.
  EXPECT_EQ(doc->SlideWidth, 0);
  EXPECT_EQ(doc->SlideHeight, 0);
  EXPECT_EQ(doc->GetHTML(), u"");
  // No slide size: the landscape sheet, slides kept whole.
  EXPECT_NE(A(doc->GetStyles()).find("page-break-inside:avoid;page-break-before:always;"), std::string::npos);
  EXPECT_TRUE(A(doc->GetStyles()).ends_with("@page {size: landscape}"));
  // A readable package without a presentation part loads as an empty document. Input that is not a
  // package throws instead.
  const auto empty = Open(AsBytes(ZipArchiveBytes({{"other.xml", "<x/>"}})));
  EXPECT_EQ(empty->GetPartCount(), 0);
}

TEST(PPTXDocument, HtmlOnceAndStyles) {
  const auto doc = Open(DeckBytes(TDeck{}));
  // Asking twice must give the same text, so a second call may not add to the first result.
  EXPECT_EQ(doc->GetHTML(), doc->GetHTML());
  // The default deck has a size, so the page rule names 1280 x 720 pixels instead of the landscape
  // sheet.
  EXPECT_EQ(A(doc->GetStyles()),
            ".slide {background:white;color: black; page-break-before:always;} .slide svg "
            "{fill:none;stroke:none;} .slide span {white-space:pre-wrap;}@media screen {.slide {margin: 10px 10px; } "
            "}@page {size: 1280px 720px; margin: 0}");
}

TEST(PPTXDocument, Media) {
  TDeck deck;
  // Both names exist in the package, so the refused targets below have entries close to them and
  // do not come back empty merely because nothing was stored.
  deck.Extra = {{"ppt/secret.png", "SECRET"}, {"ppt/../escape.png", "ESCAPE"}};
  const auto doc = Open(DeckBytes(deck));
  EXPECT_EQ(doc->GetImage(u"image1.png"), AsBytes("PNGDATA"));
  EXPECT_TRUE(doc->GetImage(u"none.png").empty());
  const struct {
    const char16_t* Target;
    bool Embed;
    const char* Kind;
    const char* Bytes;
  } cases[] = {
      {u"../media/image1.png", true, "PNG", "PNGDATA"},
      {u"../media/image1.png", false, "PNG", ""},
      {u"../media/image2.emf", false, "EMF", "EMFDATA"},
      {u"../media/IMAGE2.EMF", true, "EMF", ""},
      {u"../media/pic.WMF", true, "WMF", ""},
      {u"media/image1.png", true, "PNG", "PNGDATA"},
      {u"../media/photo.jpeg", true, "PNG", ""},
      // Nothing outside the package's folders, nothing from its root.
      {u"../../escape.png", true, "PNG", ""},
      {u"../media/../secret.png", true, "PNG", ""},
      {u"/ppt/media/image1.png", true, "PNG", ""},
  };
  // The kind is set even when no bytes come back. With embedding off the PNG is withheld but the
  // EMF is still read. Entry names are matched by case, so IMAGE2.EMF finds nothing though its
  // kind is EMF.
  for (const auto& c : cases) {
    // Set anew on one loaded document, so the switch has to be read at each call and not at load
    // time.
    doc->EmbedImages = c.Embed;
    // Starts with one byte so that an empty result proves ReadMedia clears what it was given.
    vyk::THtBytes bytes{'x'};
    platform::String kind;
    doc->ReadMedia(c.Target, bytes, kind);
    EXPECT_EQ(A(kind), c.Kind) << A(c.Target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.Bytes) << A(c.Target);
  }
}

TEST(PPTXDocument, OutsideRelationshipsAreNotRead) {
  TDeck deck;
  deck.Slides = 1;
  deck.SlideListExtra = "<p:sldId id=\"300\" r:id=\"rIdE\"/>";
  // An outside target is no presentation relationship.
  const std::vector<uint8_t> bytes = DeckBytes(deck);
  // The map is a temporary, so the text is copied out of it in this same statement.
  std::string rels = EntriesOf(bytes)["ppt/_rels/presentation.xml.rels"];
  rels.insert(rels.find("</Relationships>"),
              PptxRel("rIdE", "slide", "http://example.invalid/slide9.xml", " TargetMode=\"External\""));
  try {
    Open(Replaced(bytes, "ppt/_rels/presentation.xml.rels", rels));
    FAIL();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    // The external relationship is present, yet the message is the same as for an id that does not
    // exist.
    EXPECT_EQ(std::string(e.what()), "Relation for slide rIdE not found");
  }
}

}  // namespace
}  // namespace tests::office

namespace tests::office {
namespace {

// One pixel is 9525 EMU, so half a pixel is 4762.5 and a whole number of EMU never falls exactly
// on it: 4762 goes to 0 and 4763 to 1. Negative values round by size as well, with -14288 being
// just past -1.5 and giving -2.
TEST(OfficeUnits, EmuAndPackagePaths) {
  EXPECT_EQ(vyk::EmuToPx(12192000), 1280);
  EXPECT_EQ(vyk::EmuToPx(9524), 1);
  EXPECT_EQ(vyk::EmuToPx(4762), 0);
  EXPECT_EQ(vyk::EmuToPx(4763), 1);
  EXPECT_EQ(vyk::EmuToPx(-14288), -2);
  EXPECT_FLOAT_EQ(vyk::EmuToPxF(4762.5), 0.5f);
  // The name is what follows the last slash: the whole path when there is none, and empty when the
  // path ends in one.
  EXPECT_EQ(vyk::ZipPathFileName(u"../slideLayouts/slideLayout1.xml"), u"slideLayout1.xml");
  EXPECT_EQ(vyk::ZipPathFileName(u"slide1.xml"), u"slide1.xml");
  EXPECT_EQ(vyk::ZipPathFileName(u"media/"), u"");
}

}  // namespace
}  // namespace tests::office
