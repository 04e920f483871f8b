// Embedded objects, charts, comment ranges and contents entries: the object's picture
// (SVG of a metafile, else an img), the ActiveX controls left out, the style a picture
// keeps, charts through the framework, tooltips over comment ranges, and the entries
// of TOC paragraphs.
#include "vyk/htoffice/docx/DOCXObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

// The leading blank lets the string go straight after an element name, as Object() does with
// w:object.
const std::string kVNs = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// An enhanced metafile of a header, one rectangle and the end record.
std::string EmfBytes() {
  // Each value is written low byte first, as metafiles need whatever the host's byte order:
  // 0x464D4520 becomes 20 45 4D 46, which reads " EMF". The records are plain runs of such words,
  // so a record's size field must equal four times its number of words.
  std::string out;
  const auto u32 = [&out](uint32_t V) {
    for (int i = 0; i < 4; ++i) out.push_back(char(V >> (8 * i) & 0xFF));
  };
  // EMR_HEADER: bounds and frame, signature, version, size, records, handles, the
  // device in pixels and in millimetres.
  u32(1), u32(88);
  u32(0), u32(0), u32(99), u32(49);
  // The frame is in hundredths of a millimetre and has to agree with the bounds and the device
  // size below: 100 pixels * 271 mm / 1024 pixels is about 26.46 mm, hence 2646.
  u32(0), u32(0), u32(2646), u32(1323);
  // The total size is the sum of the three records, 88 + 24 + 20 = 132 bytes. Adding a record
  // means changing both this sum and the count of 3.
  u32(0x464D4520), u32(0x10000), u32(88 + 24 + 20), u32(3), u32(1);
  u32(0), u32(0), u32(0);
  u32(1024), u32(768), u32(271), u32(203);
  // EMR_RECTANGLE.
  u32(43), u32(24), u32(10), u32(10), u32(90), u32(40);
  // EMR_EOF.
  u32(14), u32(20), u32(0), u32(16), u32(20);
  return out;
}

// Targets are relative to the word folder, so media/image1.emf names the part
// word/media/image1.emf. The ids rIdZ and rIdQ are used by tests as unknown ones and must stay out
// of this list.
const std::string kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdE\" Type=\"image\" Target=\"media/image1.emf\"/>"
    "<Relationship Id=\"rIdP\" Type=\"image\" Target=\"media/image2.png\"/>"
    "<Relationship Id=\"rIdA\" Type=\"control\" Target=\"activeX/activeX1.xml\"/>"
    "<Relationship Id=\"rIdB\" Type=\"control\" Target=\"activeX/activeX2.xml\"/>"
    "<Relationship Id=\"rIdC\" Type=\"control\" Target=\"activeX/broken.xml\"/>"
    "<Relationship Id=\"rIdG\" Type=\"chart\" Target=\"charts/chart1.xml\"/>"
    "</Relationships>";

// The arguments are pasted into the XML unescaped, so a quote inside Style has to be passed as an
// entity. An empty Style still writes an empty style attribute, and Control lands beside the
// shape, inside the same w:object.
std::string Object(const std::string& ImageId, const std::string& Style = "position:absolute;width:50pt",
                   const std::string& Control = "") {
  return "<w:p><w:r><w:object" + kVNs + "><v:shape id=\"_x0000_i1025\" style=\"" + Style +
         "\"><v:imagedata r:id=\"" + ImageId + "\" o:title=\"\"/></v:shape>" + Control +
         "</w:object></w:r></w:p>";
}

// Every document gets the same relationships and parts; just the body and the way pictures are
// delivered vary. The PNG part is plain text because the tests compare its bytes or its address
// and never need a decodable picture.
std::unique_ptr<vyk::TDOCXDocument> Document(const std::string& Body, bool EmbedImages = true) {
  auto doc = std::make_unique<vyk::TDOCXDocument>();
  doc->EmbedImages = EmbedImages;
  doc->ImageUrlPrefix = u"pics/";
  doc->LoadFromBytes(DocxBytes(
      DocumentPart(Body),
      {{"word/_rels/document.xml.rels", kRels},
       {"word/media/image1.emf", EmfBytes()},
       {"word/media/image2.png", "PNGDATA"},
       {"word/activeX/activeX1.xml",
        "<ax:ocx xmlns:ax=\"http://schemas.microsoft.com/office/2006/activeX\" "
        "ax:classid=\"{5512d11c-5cc6-11cf-8d67-00aa00bdce1d}\" ax:persistence=\"persistPropertyBag\"/>"},
       {"word/activeX/activeX2.xml",
        "<ax:ocx xmlns:ax=\"http://schemas.microsoft.com/office/2006/activeX\" "
        "ax:classid=\"{8BD21D40-EC42-11CE-9E0D-00AA006002F3}\"/>"},
       {"word/activeX/broken.xml", "<ax:ocx ax:classid=\"{5512D11C"},
       {"word/charts/chart1.xml", "<c:chartSpace xmlns:c=\"c\"><c:chart/></c:chartSpace>"}}));
  return doc;
}

// The temporary document lives until the end of the full expression, so its HTML is converted
// before it is destroyed. Tests that look at the document afterwards must call Document() and keep
// the pointer.
std::string Html(const std::string& Body, bool EmbedImages = true) {
  return platform::StringToUtf8(Document(Body, EmbedImages)->GetHTML());
}

// The expected address carries the type image/bitmap even for a PNG; the metafile test expects the
// same prefix.
std::string PngData() { return "data:image/bitmap;base64," + platform::StringToUtf8(vyk::HtBase64EncodeStr(u"PNGDATA")); }

TEST(DOCXObject, ActiveXControlsOfTheExcludedClassAreNotDrawn) {
  struct TCase {
    const char* Control;
    bool Drawn;
  };
  // The picture is the same in every row, so the control alone decides the outcome. The first
  // row's class id is stored in lower case in its part and must still be recognised.
  for (const TCase& c : {TCase{"<w:control r:id=\"rIdA\" w:name=\"x\"/>", false},
                         {"<w:control r:id=\"rIdB\"/>", true},
                         // A part that does not parse, and a missing relationship, count as not excluded.
                         {"<w:control r:id=\"rIdC\"/>", true},
                         {"<w:control r:id=\"rIdZ\"/>", true},
                         {"", true}}) {
    // With an empty style the img has no style attribute, which lets the whole tag be compared as
    // one string.
    const std::string html = Html(Object("rIdP", "", c.Control));
    EXPECT_EQ(html.find("<img alt=\"\" src=\"" + PngData() + "\">") != std::string::npos, c.Drawn)
        << c.Control << " " << html;
  }
}

// Nothing here registers a converter, so the test relies on one being registered already. The next
// test, which removes it, therefore has to put it back.
TEST(DOCXObject, AMetafileBecomesSvgWithAnImageConverter) {
  const std::string html = Html(Object("rIdE"));
  const size_t svg = html.find("<svg");
  // A fatal check is needed because the position is used below as an offset, and substr would
  // throw for npos.
  ASSERT_NE(svg, std::string::npos) << html;
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // The shape's style goes to the SVG element as it is.
  EXPECT_NE(html.find("position:absolute;width:50pt", svg), std::string::npos) << html.substr(svg, 300);
}

TEST(DOCXObject, WithoutAnImageConverterTheMetafileIsAnImg) {
  const std::string emf = EmfBytes();
  const std::string expectedData =
      "data:image/bitmap;base64," +
      platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(emf.begin(), emf.end())));
  for (bool embed : {true, false}) {
    auto doc = Document(Object("rIdE"), embed);
    // The object's node is looked up so that the picture writer can be called directly, limiting
    // the converter's absence to that single call.
    const vyk::THtNode* object = vyk::DocxFindBelow(doc->DocumentXml.get(), [](vyk::THtNode* N) {
      return N->Tag() == u"w:object";
    });
    ASSERT_NE(object, nullptr);
    // The converter is shared by the whole process. This copy keeps it alive while it is
    // unregistered, and the result is checked after it is registered again, so a failed
    // expectation cannot leave later tests without it.
    const std::shared_ptr<vyk::IHtImageConverter> saved = vyk::THtDocumentConverter::ImageConverter();
    vyk::THtDocumentConverter::UnRegisterImageConverter();
    vyk::TFastString out;
    vyk::ObjectPictureHTML(doc.get(), static_cast<const vyk::THtXMLNode*>(object), out);
    vyk::THtDocumentConverter::RegisterImageConverter(saved);
    EXPECT_EQ(platform::StringToUtf8(out.AsString()),
              embed ? "<img alt=\"\" style=\"position:static;width:50pt\" src=\"" + expectedData + "\">"
                    : std::string("<img alt=\"\" style=\"position:static;width:50pt\" loading=\"lazy\" "
                                  "src=\"pics/word/media/image1.emf\">"));
  }
}

TEST(DOCXObject, ThePictureKeepsOnlySafeDeclarations) {
  struct TCase {
    const char* Style;
    const char* Kept;
  };
  // Row by row: absolute positioning turns static while its neighbours stay; blanks around names
  // and values and empty declarations go; paired double quotes become single ones, while a name
  // with a blank or a lone quote drops its declaration; a url( value goes but the declarations
  // around it stay; an odd double quote, a less-than sign, braces, a backslash or a missing colon
  // each drop their own declaration.
  for (const TCase& c : {
           TCase{"position:absolute;margin-left:0;width:10pt", "position:static;margin-left:0;width:10pt"},
           {" width : 10pt ; ;height:5pt", "width:10pt;height:5pt"},
           {"font-family:&quot;Arial&quot;;x-y:1;bad name:2;z:a'b", "font-family:'Arial';x-y:1"},
           {"width:1pt;background:url(file:///etc/passwd);height:2pt", "width:1pt;height:2pt"},
           {"width:1pt;font-family:a&quot;b;x:a&lt;b;y:{z};w:a\\b;noColon", "width:1pt"},
           {"", nullptr},
       }) {
    const std::string html = Html(Object("rIdP", c.Style));
    // A null Kept means the style attribute is left out altogether. It has to be tested first,
    // since appending a null pointer to a string is undefined.
    const std::string expected = c.Kept ? std::string("<img alt=\"\" style=\"") + c.Kept + "\" src=\"" : "<img alt=\"\" src=\"";
    EXPECT_NE(html.find(expected), std::string::npos) << c.Style << " " << html;
  }
  // The value is escaped for its attribute.
  EXPECT_NE(Html(Object("rIdP", "font-family:&apos;a&amp;b&apos;")).find("style=\"font-family:'a&amp;b'\""),
            std::string::npos);
  // A blank after the bracket does not hide the url: of the three declarations the middle one is
  // dropped.
  EXPECT_EQ(vyk::DocxSafeShapeStyle(u"a:1;b:url( x);c:2"), u"a:1;c:2");
}

TEST(DOCXObject, PicturesByAddressAndMissingOnes) {
  // Not embedding: a bitmap has no bytes read, only its address.
  const std::string byAddress = Html(Object("rIdP", ""), false);
  EXPECT_NE(byAddress.find("<img alt=\"\" loading=\"lazy\" src=\"pics/word/media/image2.png\">"), std::string::npos)
      << byAddress;
  // An unknown id: an empty payload; no id: nothing.
  EXPECT_NE(Html(Object("rIdQ", "")).find("<img alt=\"\" src=\"data:image/bitmap;base64,\">"), std::string::npos);
  // An empty id differs from an unknown one: it yields no img at all, not one with an empty
  // payload.
  EXPECT_EQ(Html(Object("", "")).find("<img"), std::string::npos);
}

TEST(DOCXObject, ChartsWriteNothingAndLeaveTheirCatalogueEntry) {
  const std::string chart =
      "<w:p><w:r><w:drawing><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "r:id=\"rIdG\"/></w:drawing></w:r></w:p>";
  // The document is kept in a variable because the catalogue is read after the HTML has been made.
  auto doc = Document(Para("a") + chart + Para("b"));
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_EQ(html.find("chart"), std::string::npos) << html;
  const vyk::THtFileCatalogItem* item = doc->CatalogItem(u"word/charts/chart1.xml");
  ASSERT_NE(item, nullptr);
  // The chart part is listed in the catalogue, but it has no parsed tree attached even after the
  // HTML was written.
  EXPECT_EQ(item->Root, nullptr);
}

std::string CommentsPart(const std::string& Comments) {
  return "<w:comments" + kWNs + ">" + Comments + "</w:comments>";
}

// Text goes into the XML as it is, so callers pass entities for special characters.
std::string Comment(const char* Id, const std::string& Text) {
  return std::string("<w:comment w:id=\"") + Id + "\" w:author=\"a\"><w:p><w:r><w:t>" + Text +
         "</w:t></w:r></w:p></w:comment>";
}

TEST(DOCXComments, RangesShowTheirCommentAndTheFirstEndCloses) {
  // The ranges overlap: 1 opens, 2 opens inside it, 1 ends, then 2 ends. Id 9 has a range but no
  // comment in the comments part.
  const std::string body =
      "<w:p><w:commentRangeStart w:id=\"1\"/><w:r><w:t>one</w:t></w:r><w:commentRangeStart w:id=\"2\"/>"
      "<w:r><w:t>both</w:t></w:r><w:commentRangeEnd w:id=\"1\"/><w:r><w:t>second</w:t></w:r>"
      "<w:commentRangeEnd w:id=\"2\"/><w:r><w:t>after</w:t></w:r><w:commentRangeStart w:id=\"9\"/>"
      "<w:r><w:t>unknown</w:t></w:r><w:commentRangeEnd w:id=\"9\"/></w:p>";
  const std::string html = platform::StringToUtf8(
      LoadDocx(DocxBytes(DocumentPart(body),
                         {{"word/comments.xml", CommentsPart(Comment("1", "First &amp; &quot;note&quot;") +
                                                             Comment("2", "Second"))}}),
               false)
          ->GetHTML());
  // The entities are decoded when the part is parsed and must be escaped again for the title
  // attribute.
  EXPECT_NE(html.find("<abbr title=\"First &amp; &quot;note&quot;\">one</abbr>"), std::string::npos) << html;
  // The second start replaces the open comment; the first end closes it.
  EXPECT_NE(html.find("<abbr title=\"Second\">both</abbr>second"), std::string::npos) << html;
  // The end of range 2 finds nothing open and writes nothing, and the range without a comment gets
  // no abbr, so the three texts run together.
  EXPECT_NE(html.find("</abbr>secondafterunknown"), std::string::npos) << html;
}

TEST(DOCXTocEntries, TocParagraphsFillTheContentsList) {
  // Five paragraphs give three entries: TOC2, TOCA and the lower-case toc1 count, while TOC10 and
  // the plain paragraph do not.
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr><w:hyperlink w:anchor=\"_Toc123\" w:history=\"1\">"
      "<w:r><w:t>Introduction</w:t></w:r><w:r><w:rPr><w:webHidden/></w:rPr><w:tab/></w:r>"
      "<w:r><w:rPr><w:webHidden/></w:rPr><w:t>3</w:t></w:r></w:hyperlink></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"TOCA\"/></w:pPr><w:r><w:t>A &amp; </w:t></w:r><w:r><w:t>B</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"toc1\"/></w:pPr><w:hyperlink w:anchor=\"_Toc9\"><w:r><w:t>Part</w:t></w:r>"
      "<w:r><w:t>&lt;one&gt;</w:t></w:r></w:hyperlink></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"TOC10\"/></w:pPr><w:r><w:t>not an entry</w:t></w:r></w:p>" +
      Para("plain");
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body)), false);
  // The size check is fatal because the entries are indexed below.
  ASSERT_EQ(doc->TOC.size(), 3u);
  EXPECT_EQ(doc->TOC[0].Level, 2);
  EXPECT_EQ(doc->TOC[0].Link, u"_Toc123");
  // The tab and the page number 3 sit in webHidden runs and stay out of the title.
  EXPECT_EQ(doc->TOC[0].Title, u"Introduction");
  // A letter in place of the digit gives level 0, and without a hyperlink the link stays empty.
  EXPECT_EQ(doc->TOC[1].Level, 0);
  EXPECT_EQ(doc->TOC[1].Link, u"");
  EXPECT_EQ(doc->TOC[1].Title, u"A &amp; B");
  // Inside a link too the text is encoded; the runs are joined by a blank.
  EXPECT_EQ(doc->TOC[2].Level, 1);
  EXPECT_EQ(doc->TOC[2].Link, u"_Toc9");
  // Neither run contains a blank, so the one between them comes from the joining.
  EXPECT_EQ(doc->TOC[2].Title, u"Part &lt;one&gt;");
}

}  // namespace
}  // namespace tests::office
