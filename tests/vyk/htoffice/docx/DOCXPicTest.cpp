// DrawingML pictures (pic:pic): the img placed and sized from the picture's transform,
// its crop through a clipping box, flips and rotations, outline, the source embedded
// or addressed, and metafiles as inline svg.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXPicNode;

// Begins with a space because Load inserts it directly behind the root element's tag name, ahead
// of whatever attributes DocumentPart wrote there.
const std::string kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"";

// A PNG of one pixel.
const std::string kPng = std::string(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae" "B`\x82",
    69);

// Pixels at 96 to the inch: an inch is 914400 EMU, so a pixel is 9525 and Emu(100) gives 952500.
std::string Emu(int Px) { return std::to_string(Px * 9525); }

// A picture of W by H pixels of relationship Id; XfrmAttributes go on its a:xfrm,
// BlipFill after its a:blip, SpPr after the transform.
std::string Pic(int W, int H, const std::string& XfrmAttributes = "", const std::string& BlipFill = "",
                const std::string& SpPr = "", const std::string& Id = "rIdPic") {
  // The default Id is the one relationship that Load writes. Passing another Id gives a picture
  // whose relationship does not exist.
  return "<pic:pic><pic:blipFill><a:blip r:embed=\"" + Id + "\"/>" + BlipFill +
         "</pic:blipFill><pic:spPr><a:xfrm" + XfrmAttributes + "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(W) +
         "\" cy=\"" + Emu(H) + "\"/></a:xfrm>" + SpPr + "</pic:spPr></pic:pic>";
}

// W and H are the extent of the drawing, set apart from the size in the picture's own transform. A
// test that passes a larger Pic and leaves these at their defaults has two different sizes in
// play.
std::string Inline(const std::string& Graphic, int W = 100, int H = 50) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + Emu(W) + "\" cy=\"" + Emu(H) +
         "\"/><a:graphic><a:graphicData>" + Graphic + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Values are thousandths of a percent, so 25000 cuts 25% off that side. The parameters run left,
// right, top, bottom, unlike the attributes, so that a horizontal crop needs just two arguments.
std::string SrcRect(int L, int R, int T = 0, int B = 0) {
  return "<a:srcRect l=\"" + std::to_string(L) + "\" t=\"" + std::to_string(T) + "\" r=\"" + std::to_string(R) +
         "\" b=\"" + std::to_string(B) + "\"/>";
}

// Node points into the tree that Doc owns, so it is valid only while Doc lives. Moving the struct
// is fine, since the document itself stays where it is on the heap. Node is null when no picture
// was found, which is why the tests assert on it before using it.
struct TLoadedPic {
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  TDOCXPicNode* Node = nullptr;
  std::string Html;
};

// Target goes into the relationships XML as it stands, so special characters in it must already be
// written as entities. A CompatibilityMode of 0 means that no settings part is written at all.
struct TPicOptions {
  bool Embed = true;
  int CompatibilityMode = 0;
  std::string Target = "media/image1.png";
  std::string Bytes = kPng;
};

TLoadedPic Load(const std::string& Body, const TPicOptions& Options = {}) {
  std::string main = DocumentPart(Body);
  // 11 is the length of "<w:document", so the namespaces land among the root element's attributes.
  main.insert(main.find("<w:document") + 11, kNs);
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
      " Target=\"" + Options.Target + "\"/></Relationships>";
  // The relationship holds the target as XML text, while the package entry needs the plain name:
  // "media/a&quot;b&lt;.png" is stored as word/media/a"b<.png. Without this step the parsed target
  // and the entry name would differ.
  std::string entry = "word/" + Options.Target;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lt;", "<"}})
    for (size_t at = entry.find(from); at != std::string::npos; at = entry.find(from)) entry.replace(at, from.size(), to);
  std::vector<TZipTestEntry> parts = {{"word/_rels/document.xml.rels", rels}, {entry, Options.Bytes}};
  if (Options.CompatibilityMode)
    parts.push_back({"word/settings.xml", "<w:settings" + kWNs + "><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                                          "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"" +
                                              std::to_string(Options.CompatibilityMode) + "\"/></w:compat></w:settings>"});
  TLoadedPic p;
  p.Doc = std::make_unique<vyk::TDOCXDocument>();
  p.Doc->EmbedImages = Options.Embed;
  p.Doc->ImageUrlPrefix = u"host:";
  p.Doc->LoadFromBytes(DocxBytes(main, parts));
  // The whole document is rendered before the node is handed out, so a test that calls PicHtml
  // renders the picture a second time, after its parents have been through a rendering.
  p.Html = platform::StringToUtf8(p.Doc->GetHTML());
  // Each body in these tests holds a single picture, so it does not matter in which order the
  // search walks the tree.
  p.Node = dynamic_cast<TDOCXPicNode*>(vyk::DocxFindBelow(
      p.Doc->DocumentXml.get(), [](vyk::THtNode* N) { return dynamic_cast<TDOCXPicNode*>(N) != nullptr; }));
  return p;
}

// Renders the picture alone, without the box its drawing puts around it. Tests that care about
// that box look in TLoadedPic::Html instead.
std::string PicHtml(TLoadedPic& P) {
  vyk::TFastString out;
  P.Node->AsHTML(out);
  return platform::StringToUtf8(out.AsString());
}

// Starts with the quote that closes the style attribute, so an expected string is built by
// appending this to a style left open. The media type is image/bitmap even though the bytes are a
// PNG.
std::string PngSrc() {
  return "\" loading=\"lazy\" src=\"data:image/bitmap;base64," +
         platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(kPng.begin(), kPng.end()))) + "\"/>";
}

TEST(DOCXPic, ThePictureTagHasItsClassAndPrefix) {
  vyk::TDOCXNode node;
  EXPECT_EQ(node.GetElementClass(u"pic:pic", nullptr), &TDOCXPicNode::ClassInfo);
  TDOCXPicNode pic;
  EXPECT_EQ(platform::StringToUtf8(pic.ElementPrefix()), "pic:");
}

TEST(DOCXPic, APlainPictureIsAnImgOfItsSize) {
  TLoadedPic p = Load(Inline(Pic(100, 50)));
  ASSERT_NE(p.Node, nullptr);
  EXPECT_EQ(platform::StringToUtf8(p.Node->EmbedId()), "rIdPic");
  EXPECT_EQ(PicHtml(p),
            "<img alt=\"\" style=\"position: relative;left: 0px; top: 0px; width: 100px; height:50px;" + PngSrc());
  // Inside its drawing's box.
  EXPECT_NE(p.Html.find("display:inline-block;width:100px;height:50px;\"><img alt=\"\""), std::string::npos) << p.Html;
}

TEST(DOCXPic, ACropEnlargesThePictureInsideAClippingBox) {
  const std::string box = "<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;";
  // The full picture is the visible size divided by what the crop leaves, and it is shifted back
  // by the cut on the left or top. Half cut from the top of 50 px gives 50 / 0.5 = 100 px high and
  // a top of -50. A left crop of -100% gives 100 / 2 = 50 px wide and a left of +50. Cuts of 60%
  // and 40% leave nothing to divide by, hence the uncropped axis.
  const struct {
    std::string Rect;
    std::string Html;
  } kCases[] = {
      // s = 200: a quarter of it (50 px) on each side.
      {SrcRect(25000, 25000),
       box + "width:100px;height:50px;\"><img alt=\"\" style=\"position: relative;left: -50px; top: 0px; width: "
             "200px; height:50px;"},
      {SrcRect(0, 0, 50000, 0),
       box + "width:100px;height:50px;\"><img alt=\"\" style=\"position: relative;left: 0px; top: -50px; width: "
             "100px; height:100px;"},
      // Cuts that take the whole axis or more leave that axis uncropped; the other
      // axis still is.
      {SrcRect(60000, 40000, 25000, 25000),
       box + "width:100px;height:50px;\"><img alt=\"\" style=\"position: relative;left: 0px; top: -25px; width: "
             "100px; height:100px;"},
      {SrcRect(70000, 50000),
       box + "width:100px;height:50px;\"><img alt=\"\" style=\"position: relative;left: 0px; top: 0px; width: "
             "100px; height:50px;"},
      // A negative crop (a margin around the source) shrinks it.
      {SrcRect(-100000, 0),
       box + "width:100px;height:50px;\"><img alt=\"\" style=\"position: relative;left: 50px; top: 0px; width: "
             "50px; height:50px;"},
  };
  for (const auto& c : kCases) {
    TLoadedPic p = Load(Inline(Pic(100, 50, "", c.Rect)));
    ASSERT_NE(p.Node, nullptr);
    const std::string html = PicHtml(p);
    // Exact equality also shows that the clipping box holds nothing but the img.
    EXPECT_EQ(html, c.Html + PngSrc() + "</div>") << c.Rect;
  }
  // Four different values, so that a mix-up of sides would show. The result is in percent: 12500
  // on the right becomes 12.5.
  TLoadedPic p = Load(Inline(Pic(100, 50, "", SrcRect(25000, 12500, 1000, 0))));
  const vyk::TPictureCrop crop = p.Node->CropPercent();
  EXPECT_FLOAT_EQ(crop.Left, 25);
  EXPECT_FLOAT_EQ(crop.Right, 12.5f);
  EXPECT_FLOAT_EQ(crop.Top, 1);
  EXPECT_FLOAT_EQ(crop.Bottom, 0);
}

TEST(DOCXPic, FlipsAndRotations) {
  // Angles are in 60000ths of a degree: 1800000 is 30 and 5400000 is 90. A flip alone leaves the
  // img relative, while a rotation makes it absolute. CSS applies the rightmost function first, so
  // with rotate before scale the picture is mirrored and then turned.
  const struct {
    std::string Xfrm;
    std::string Transform;
    const char* Position;
  } kCases[] = {
      {" flipH=\"1\"", "transform: scale(-1, 1);", "relative"},
      {" flipV=\"1\"", "transform: scale(1, -1);", "relative"},
      {" flipH=\"1\" flipV=\"1\"", "transform: scale(-1, -1);", "relative"},
      {" rot=\"1800000\" flipV=\"1\"", "transform: rotate(30deg) scale(1, -1);", "absolute"},
      // Below compatibility mode 14 the picture turns about its centre.
      {" rot=\"5400000\"", "transform: rotate(90deg);transform-origin: 50% 50%;", "absolute"},
  };
  for (const auto& c : kCases) {
    TLoadedPic p = Load(Inline(Pic(100, 50, c.Xfrm)));
    ASSERT_NE(p.Node, nullptr);
    EXPECT_EQ(PicHtml(p), "<img alt=\"\" style=\"position: " + std::string(c.Position) +
                              ";left: 0px; top: 0px; width: 100px; height:50px;" + c.Transform + PngSrc())
        << c.Xfrm;
  }
}

TEST(DOCXPic, AQuarterTurnInModernDocumentsTurnsTheBoxTheDrawingSet) {
  // Mode 15: the inline drawing sets mode 2, and the picture turns about its corner.
  TLoadedPic p = Load(Inline(Pic(100, 50, " rot=\"5400000\""), 100, 50), {.CompatibilityMode = 15});
  ASSERT_NE(p.Node, nullptr);
  EXPECT_EQ(p.Node->PictureRotationBox(), 2);
  // The box has the turned size, 50 by 100. The transform moves the picture's centre (50, 25) to
  // the origin, turns it, and moves it on to the box's centre (25, 50). The picture's top left
  // corner goes to (-50, -25), then (25, -50), then (50, 0), the top right corner of the box.
  EXPECT_NE(p.Html.find("height:100px;width:50px;\"><img alt=\"\" style=\"position: absolute;left: 0px; top: 0px; "
                        "width: 100px; height:50px;transform-origin: 0 0; transform: translate(25px, 50px) "
                        "rotate(90deg) translate(-50px, -25px);"),
            std::string::npos)
      << p.Html;
  // Cropped as well: the clipping box turns and the img does not again.
  TLoadedPic cropped =
      Load(Inline(Pic(100, 50, " rot=\"5400000\"", SrcRect(25000, 25000)), 100, 50), {.CompatibilityMode = 15});
  ASSERT_NE(cropped.Node, nullptr);
  // The quote straight after the img's height is part of the check: it shows that the img carries
  // no transform of its own.
  EXPECT_NE(cropped.Html.find("<div style=\"position:absolute;overflow:hidden;width:100px;height:50px;transform-origin: "
                              "0 0; transform: translate(25px, 50px) rotate(90deg) translate(-50px, -25px);\"><img "
                              "alt=\"\" style=\"position: absolute;left: -50px; top: 0px; width: 200px; height:50px;\""),
            std::string::npos)
      << cropped.Html;
  // In a group the group's mode holds (1 from mode 14 on); with no drawing or group, 0.
  TLoadedPic grouped = Load(Inline("<wpg:wgp>" + Pic(100, 50, " rot=\"5400000\"") + "</wpg:wgp>"),
                            {.CompatibilityMode = 15});
  ASSERT_NE(grouped.Node, nullptr);
  EXPECT_EQ(grouped.Node->PictureRotationBox(), 1);
  // A node made on its own has no parents to take a mode from.
  EXPECT_EQ(TDOCXPicNode().PictureRotationBox(), 0);
}

TEST(DOCXPic, AGroupPictureOfABandIsPlacedAbsolutely) {
  const std::string group = Inline("<wpg:wgp>" + Pic(100, 50) + "</wpg:wgp>");
  // Story is true only when all three hold: the picture is in a group, the group is in a header or
  // footer, and no table cell lies between. Each false case drops one of these.
  const struct {
    std::string Body;
    bool Story;
  } kCases[] = {
      {group, false},
      {"<w:hdr>" + group + "</w:hdr>", true},
      {"<w:ftr>" + group + "</w:ftr>", true},
      {"<w:hdr><w:tbl><w:tr><w:tc>" + group + "</w:tc></w:tr></w:tbl></w:hdr>", false},
      {"<w:hdr>" + Inline(Pic(100, 50)) + "</w:hdr>", false},
  };
  for (const auto& c : kCases) {
    TLoadedPic p = Load(c.Body);
    ASSERT_NE(p.Node, nullptr) << c.Body;
    EXPECT_EQ(p.Node->StoryGroupPic(), c.Story) << c.Body;
    EXPECT_TRUE(PicHtml(p).starts_with(c.Story ? "<img alt=\"\" style=\"position: absolute;"
                                               : "<img alt=\"\" style=\"position: relative;"))
        << PicHtml(p);
  }
}

TEST(DOCXPic, AnOutlineIsABorder) {
  TLoadedPic p = Load(Inline(Pic(100, 50, "", "", "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                                                  "</a:solidFill></a:ln>")));
  ASSERT_NE(p.Node, nullptr);
  // 12700 EMU is one point, and 12700 / 9525 = 1.33 px, written with one decimal. The colour comes
  // out in lower case.
  EXPECT_NE(PicHtml(p).find("height:50px;border: solid #ff0000 1.3px;\" loading=\"lazy\""), std::string::npos)
      << PicHtml(p);
}

TEST(DOCXPic, WithoutEmbeddingTheSourceIsTheHostsAddressEscaped) {
  TLoadedPic p = Load(Inline(Pic(100, 50)), {.Embed = false});
  ASSERT_NE(p.Node, nullptr);
  EXPECT_TRUE(PicHtml(p).ends_with("height:50px;\" loading=\"lazy\" src=\"host:word/media/image1.png\"/>"))
      << PicHtml(p);
  // The name is decoded when the relationship is read, so it must be escaped again on its way into
  // the src attribute, or its quote would end the attribute early.
  TLoadedPic odd = Load(Inline(Pic(100, 50)), {.Embed = false, .Target = "media/a&quot;b&lt;.png"});
  ASSERT_NE(odd.Node, nullptr);
  EXPECT_TRUE(PicHtml(odd).ends_with("src=\"host:word/media/a&quot;b&lt;.png\"/>")) << PicHtml(odd);
  // Every picture of the host's is one it can give.
  EXPECT_FALSE(odd.Doc->GetImage(u"word/media/a\"b<.png").empty());
  // A relationship that names nothing: an empty address, and an empty data address.
  TLoadedPic none = Load(Inline(Pic(100, 50, "", "", "", "rIdNone")), {.Embed = false});
  // With no part name to add, only the prefix is left, and the img is still written.
  EXPECT_TRUE(PicHtml(none).ends_with("src=\"host:\"/>")) << PicHtml(none);
  TLoadedPic noneEmbedded = Load(Inline(Pic(100, 50, "", "", "", "rIdNone")));
  EXPECT_TRUE(PicHtml(noneEmbedded).ends_with("src=\"data:image/bitmap;base64,\"/>")) << PicHtml(noneEmbedded);
}

TEST(DOCXPic, AMetafileIsInlineSvgOfThePicturesSize) {
  const tests::metafile::TFixture emf = tests::metafile::ShapesEmf();
  // The second name checks that the letter case of the extension makes no difference.
  for (const char* target : {"media/image1.emf", "media/IMAGE1.EmF"}) {
    // The picture is 200 by 150 inside a drawing of 100 by 50, so the numbers looked for below
    // cannot come from the drawing's extent.
    TLoadedPic p = Load(Inline(Pic(200, 150)), {.Target = target, .Bytes = std::string(emf.Bytes.begin(), emf.Bytes.end())});
    ASSERT_NE(p.Node, nullptr);
    const std::string html = PicHtml(p);
    EXPECT_TRUE(html.starts_with("<svg")) << html.substr(0, 200);
    // Only the start of the markup is searched, so that a coordinate deeper in the drawing cannot
    // pass for the size.
    EXPECT_NE(html.substr(0, 300).find("200"), std::string::npos) << html.substr(0, 300);
    EXPECT_NE(html.substr(0, 300).find("150"), std::string::npos) << html.substr(0, 300);
    EXPECT_EQ(html.find("<img"), std::string::npos);
  }
}

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// The picture fixture (scripts/generate/docx_fixtures.py; its page was looked at beside
// LibreOffice's, whose PDF holds as many pictures of the same pixel size).
TEST(DOCXPicFixture, EveryPictureOfTheFixtureIsAnImg) {
  // No option is set here, so this also pins that pictures are embedded by default.
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "pictures.docx").string()));
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  // The same count for the tags and for the data addresses means that no picture fell back to a
  // host address.
  EXPECT_EQ(Count(html, "<img alt=\"\""), 7u);
  EXPECT_EQ(Count(html, "loading=\"lazy\" src=\"data:image/bitmap;base64,"), 7u);
  EXPECT_EQ(Count(html, "overflow:hidden;width:160px;height:80px;\"><img"), 2u);
  // A quarter cut from each side of a 160 px box: 160 / 0.5 = 320 px wide, moved left by 80. The
  // next check is the top half cut from 80 px: 160 px high, moved up by 80.
  EXPECT_NE(html.find("left: -80px; top: 0px; width: 320px; height:80px;"), std::string::npos);
  EXPECT_NE(html.find("left: 0px; top: -80px; width: 160px; height:160px;"), std::string::npos);
  EXPECT_NE(html.find("transform: scale(-1, 1);"), std::string::npos);
  EXPECT_NE(html.find("transform: rotate(30deg);"), std::string::npos);
  EXPECT_NE(html.find("border: solid #c00000 4px;"), std::string::npos);
  EXPECT_NE(html.find("<div style=\"float:left;position:relative;left:0px;top:0px;width:160px;height:80px;"),
            std::string::npos);
}

// The corpus's picture documents: an img element for each raster picture (metafiles are
// svg; the drawing document's sixteenth picture, a VML one, is a background), as many
// as LibreOffice's PDFs hold; with embedding off every address is one the host can fetch.
TEST(DOCXPicCorpus, PictureDocumentsGiveTheirPicturesAndAddressesThatResolve) {
  namespace fs = std::filesystem;
  const struct {
    const char* Name;
    size_t Images;
  } kDocuments[] = {
      {"docx_inline_images.docx", 2}, {"docx_golden_image.docx", 4}, {"document_drawing.docx", 15},
      {"document_VariousPictures.docx", 2},
  };
  for (const auto& d : kDocuments) {
    const fs::path file = CorpusDir() / "docx" / d.Name;
    // The skip leaves the whole test, so one missing file also ends the check of the documents
    // after it.
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
    for (bool embed : {true, false}) {
      vyk::TDOCXDocument doc;
      doc.EmbedImages = embed;
      doc.ImageUrlPrefix = u"host:";
      doc.LoadFromFile(platform::Utf8ToString(file.string()));
      const std::string html = platform::StringToUtf8(doc.GetHTML());
      // The count must be the same with embedding on and off, since the option changes the address
      // and not the elements.
      EXPECT_EQ(Count(html, "<img alt=\"\""), d.Images) << d.Name;
      // Data addresses name no part, so there is nothing to fetch back.
      if (embed) continue;
      for (size_t at = html.find("<img alt=\"\""); at != std::string::npos; at = html.find("<img alt=\"\"", at + 1)) {
        const size_t src = html.find(" src=\"host:", at);
        ASSERT_NE(src, std::string::npos) << d.Name;
        // 11 is the length of the text searched for above, including its leading space. The name
        // runs from there to the closing quote.
        std::string name = html.substr(src + 11, html.find('"', src + 11) - src - 11);
        // Going on from one past the ampersand just written keeps a name from being decoded twice:
        // "&amp;amp;" becomes "&amp;" and stays so.
        for (size_t amp = name.find("&amp;"); amp != std::string::npos; amp = name.find("&amp;", amp + 1))
          name.replace(amp, 5, "&");
        EXPECT_FALSE(doc.GetImage(platform::Utf8ToString(name)).empty()) << d.Name << ": " << name;
      }
    }
  }
}

}  // namespace
}  // namespace tests::office
