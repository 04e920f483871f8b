// Pictures of the HTML import built into the DOCX model: the drawing's container, its
// position and wrapping, the picture markup, media part, content type and
// relationship; and the tests and measures the import applies first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXImportPicture.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using vyk::TDOCXDrawingNode;

// Declares xml alone, so a png default found in the part later was put there by adding a picture.
const std::string kTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";

// The expected texts are UTF-8 literals, while the model's strings are platform::String.
std::string U8(const platform::String& S) { return platform::StringToUtf8(S); }

// A document of one empty drawing, and that drawing.
struct TDrawingDoc {
  // The content types part is handed over as an extra part of the package, because AddPicture's
  // effect on it is checked through FContentTypesPart.
  TDrawingDoc() {
    Doc = LoadDocx(DocxBytes(DocumentPart("<w:p><w:r><w:drawing/></w:r></w:p>"), {{"[Content_Types].xml", kTypes}}),
                   false);
    // The search goes by node class, not by tag, and leaves Drawing null if the loader built no
    // TDOCXDrawingNode. The first test asserts this once before it uses the pointer.
    Drawing = dynamic_cast<TDOCXDrawingNode*>(vyk::DocxFindBelow(
        Doc->DocumentXml.get(), [](vyk::THtNode* N) { return dynamic_cast<TDOCXDrawingNode*>(N) != nullptr; }));
  }
  std::string Xml() { return U8(Drawing->Code()); }
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  // Points into the tree that Doc owns, so it must not be used after the TDrawingDoc is gone.
  TDOCXDrawingNode* Drawing = nullptr;
};

// Too short to be a real PNG. That does not matter here: the expected extents come from the
// rectangles the tests pass, and the bytes are only compared with the stored part.
const vyk::THtBytes kBytes = {0x89, 'P', 'N', 'G', 1, 2, 3};

TEST(DOCXImportPicture, AnInlinePictureWithItsPartAndRelationship) {
  TDrawingDoc d;
  ASSERT_NE(d.Drawing, nullptr);
  // The container comes first: true gives wp:inline and false wp:anchor, and the later calls write
  // into it.
  d.Drawing->EnsureAnchorContainer(true);
  // The rectangle is left, top, right, bottom in pixels. At 96 px to the inch a pixel is 914400 /
  // 96 = 9525 EMU, so 200 x 100 px gives cx 1905000 and cy 952500, both in wp:extent and in the
  // picture's own a:ext.
  vyk::TDOCXPicNode* pic = d.Drawing->AddPicture(u"image7.png", kBytes, {0, 0, 200, 100});
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(U8(pic->Tag()), "pic:pic");
  const std::string id = "rId1";
  // The whole markup is compared, so the order of the children counts as well as their content.
  // Attributes come out sorted by name (distB, distL, distR, distT), whatever order they were set
  // in.
  EXPECT_EQ(d.Xml(),
            "<w:drawing><wp:inline distB=\"0\" distL=\"0\" distR=\"0\" distT=\"0\"><wp:extent cx=\"1905000\" "
            "cy=\"952500\"/><wp:effectExtent b=\"0\" l=\"0\" r=\"0\" t=\"0\"/><wp:docPr id=\"1\" name=\"image7.png\"/>"
            "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/></wp:cNvGraphicFramePr><a:graphic "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
            "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"1\" "
            "name=\"image7.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId1\"/><a:srcRect/>"
            "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
            "cx=\"1905000\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
            "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>");
  // The media part, its relationship and content type.
  const vyk::THtFileCatalogItem* item = d.Doc->CatalogItem(u"word/media/image7.png");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Kind, 1);
  // A media part has no node tree; its content is held in Data alone.
  EXPECT_EQ(item->Root, nullptr);
  EXPECT_EQ(item->Data, kBytes);
  // The target is relative to the word folder that holds the document part, hence media/image7.png
  // for the part word/media/image7.png.
  EXPECT_EQ(U8(d.Doc->DocumentRels->Target(u"rId1")), "media/image7.png");
  EXPECT_NE(U8(d.Doc->DocumentRels->Code()).find("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                                 "relationships/image\""),
            std::string::npos);
  EXPECT_NE(U8(d.Doc->FContentTypesPart->Code()).find("<Default ContentType=\"image/png\" Extension=\"png\"/>"),
            std::string::npos);
  // The picture reads back as one of the drawing's own.
  EXPECT_EQ(U8(pic->EmbedId()), id);
  EXPECT_TRUE(d.Drawing->IsInline());
  // A second picture takes the next id.
  TDrawingDoc other;
  other.Drawing->EnsureAnchorContainer(true);
  other.Drawing->AddPicture(u"a.png", kBytes, {0, 0, 1, 1});
  // Both pictures go into the same drawing. The ids are counted in the document's relationships,
  // so a.png has taken rId1 by now.
  other.Drawing->AddPicture(u"b.png", kBytes, {0, 0, 1, 1});
  EXPECT_EQ(U8(other.Doc->DocumentRels->Target(u"rId2")), "media/b.png");
}

TEST(DOCXImportPicture, AnAnchoredPictureAtTheLeftMarginWrappedOnBothSides) {
  TDrawingDoc d;
  d.Drawing->EnsureAnchorContainer(false);
  // Kind 1 sets both axes at once: aligned left in the left margin, and at offset 0 from the line.
  d.Drawing->SetAnchorPosition(1);
  d.Drawing->SetWrapSide(3);
  EXPECT_FALSE(d.Drawing->IsInline());
  EXPECT_EQ(d.Drawing->HPositionAnchor(), vyk::TShapeHPositionAnchor::haLeftMargin);
  EXPECT_EQ(d.Drawing->VPositionAnchor(), vyk::TShapeVPositionAnchor::vaLine);
  // The size is the difference of the edges: 20.5 - 10.5 = 10 px gives cx 95250, and 7 - 2 = 5 px
  // gives cy 47625. The left and top edges reach only a:off (2 px is 19050); the anchor's position
  // stays as SetAnchorPosition wrote it.
  ASSERT_NE(d.Drawing->AddPicture(u"x.png", kBytes, {10.5f, 2, 20.5f, 7}), nullptr);
  const std::string xml = d.Xml();
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // wrap was set before the picture was added, yet it must stand after wp:extent and
  // wp:effectExtent.
  EXPECT_EQ(xml.rfind("<w:drawing><wp:anchor allowOverlap=\"0\" behindDoc=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
                      "distT=\"0\" layoutInCell=\"1\" locked=\"0\" relativeHeight=\"251658240\" simplePos=\"0\">"
                      "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"leftMargin\"><wp:align>left</wp:align>"
                      "</wp:positionH><wp:positionV relativeFrom=\"line\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
                      "<wp:extent cx=\"95250\" cy=\"47625\"/><wp:effectExtent b=\"0\" l=\"0\" r=\"0\" t=\"0\"/>"
                      "<wp:wrapSquare wrapText=\"bothSides\"/>",
                      0),
            0u)
      << xml;
  // 10.5 px is 100012.5 EMU: to even.
  EXPECT_NE(xml.find("<a:off x=\"100012\" y=\"19050\"/>"), std::string::npos) << xml;
  // These relative sizes belong to the anchored form; the inline markup expected in the test above
  // has none.
  EXPECT_NE(xml.find("<wp14:sizeRelH relativeFrom=\"page\"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>"
                     "<wp14:sizeRelV relativeFrom=\"page\"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV>"),
            std::string::npos)
      << xml;
  // AddPicture must keep a wrap that is already there. With no wrap set and no float side it would
  // write wp:wrapTopAndBottom, as the last loop of the next test shows.
  EXPECT_EQ(xml.find("wrapTopAndBottom"), std::string::npos) << xml;
}

TEST(DOCXImportPicture, PositionsWrapsAndFloatSides) {
  // An empty H means that the kind must write no position at all, on either axis.
  struct TCase {
    int Kind;
    const char* H;
    const char* V;
  };
  for (const TCase& c : {TCase{0, "<wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>",
                               "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"},
                         TCase{2, "<wp:positionH relativeFrom=\"rightMargin\"><wp:align>right</wp:align></wp:positionH>",
                               "<wp:positionV relativeFrom=\"line\"><wp:posOffset>0</wp:posOffset></wp:positionV>"},
                         TCase{3, "", ""}, TCase{-1, "", ""}}) {
    TDrawingDoc d;
    d.Drawing->EnsureAnchorContainer(false);
    d.Drawing->SetAnchorPosition(c.Kind);
    const std::string xml = d.Xml();
    // H and V are searched as one string, so wp:positionV has to follow wp:positionH directly.
    if (*c.H) {
      EXPECT_NE(xml.find(std::string(c.H) + c.V), std::string::npos) << c.Kind << xml;
    } else {
      EXPECT_EQ(xml.find("wp:position"), std::string::npos) << c.Kind << xml;
    }
  }
  // Nothing for an inline drawing.
  TDrawingDoc inlined;
  inlined.Drawing->EnsureAnchorContainer(true);
  // Kind 0 does write positions into an anchor, so the bare result comes from the container being
  // inline. It also shows that EnsureAnchorContainer adds just the empty element; the distances
  // and the extent arrive with AddPicture.
  inlined.Drawing->SetAnchorPosition(0);
  EXPECT_EQ(inlined.Xml(), "<w:drawing><wp:inline/></w:drawing>");
  // Wrap sides; other kinds write nothing.
  for (const auto& [kind, text] : {std::pair{1, "left"}, {2, "right"}, {3, "bothSides"}}) {
    TDrawingDoc d;
    d.Drawing->EnsureAnchorContainer(false);
    d.Drawing->SetWrapSide(kind);
    // An unknown kind after a valid one must neither remove nor change the wrap already written.
    d.Drawing->SetWrapSide(7);
    EXPECT_NE(d.Xml().find(std::string("<wp:wrapSquare wrapText=\"") + text + "\"/>"), std::string::npos) << d.Xml();
  }
  // The float side follows the position: a picture at the left or right margin floats
  // there and gets a square wrap, one at the page's corner neither.
  for (const auto& [kind, side, wrap] : {std::tuple{1, 1, "<wp:wrapSquare/>"}, {2, 2, "<wp:wrapSquare/>"},
                                         {0, 0, "<wp:wrapTopAndBottom/>"}}) {
    TDrawingDoc d;
    d.Drawing->EnsureAnchorContainer(false);
    d.Drawing->SetAnchorPosition(kind);
    EXPECT_EQ(d.Drawing->FloatSide(), side) << kind;
    // SetWrapSide is not called here, so AddPicture chooses the wrap from the float side: 1 or 2
    // gives a wp:wrapSquare without wrapText, 0 gives wp:wrapTopAndBottom.
    d.Drawing->AddPicture(u"y.png", kBytes, {0, 0, 5, 5});
    EXPECT_NE(d.Xml().find(wrap), std::string::npos) << d.Xml();
  }
}

// A picture of Bytes with the detected format Format.
class TBytesImage : public vyk::THtImage {
 public:
  // The format is set directly instead of being detected, so a test can pair a format with bytes
  // that do not match it.
  TBytesImage(vyk::THtBytes Bytes, vyk::THtImageFormat Format) : FStream(std::move(Bytes)) { ImageFormat = Format; }
  // The stream is a member of the image, so the pointer is good only while the image lives.
  platform::TStream* GetStream() override { return &FStream; }

 private:
  platform::TMemoryStream FStream;
};

struct TEnvScope {
  // A null Value clears the variable for the scope. Name keeps the pointer without copying the
  // text, so it must outlive the scope; string literals do.
  explicit TEnvScope(const char* AName, const char* Value) : Name(AName) {
    if (Value)
      ::setenv(Name, Value, 1);
    else
      ::unsetenv(Name);
  }
  // Unsets the variable rather than putting back the value it had before the scope.
  ~TEnvScope() { ::unsetenv(Name); }
  const char* Name;
};

TEST(DOCXImportPicture, ImportableImagesAndTheSwitchesThatImportAll) {
  // Both switches are cleared first, since a value from the environment of the test run would make
  // every image importable.
  TEnvScope magic("ZV_NO_DOCXIMAGEMAGIC", nullptr), net("ZV_NO_NETIMGMARKUP", nullptr);
  // This array and the text below are both 12 bytes long, so only their content can tell them
  // apart.
  const vyk::THtBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  const vyk::THtBytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
  TBytesImage empty({}, vyk::ifNone), detected(text, vyk::ifJPEG), picture(png, vyk::ifNone), none(text, vyk::ifNone);
  EXPECT_TRUE(vyk::ImportableImage(nullptr));
  EXPECT_FALSE(vyk::ImportableImage(&empty));
  // A detected format is enough by itself: these bytes are plain text. Without a format the bytes
  // decide, which is why the next picture passes and the text after it fails.
  EXPECT_TRUE(vyk::ImportableImage(&detected));
  EXPECT_TRUE(vyk::ImportableImage(&picture));
  EXPECT_FALSE(vyk::ImportableImage(&none));
  // Read at every call, and only "1" switches.
  for (const char* name : {"ZV_NO_DOCXIMAGEMAGIC", "ZV_NO_NETIMGMARKUP"}) {
    ::setenv(name, "true", 1);
    EXPECT_FALSE(vyk::ImportableImage(&empty)) << name;
    ::setenv(name, "1", 1);
    // The other switch is unset at this point, so each of the two is enough alone, even for an
    // image without bytes.
    EXPECT_TRUE(vyk::ImportableImage(&empty)) << name;
    EXPECT_TRUE(vyk::ImportableImage(&none)) << name;
    ::unsetenv(name);
    EXPECT_FALSE(vyk::ImportableImage(&none)) << name;
  }
}

TEST(DOCXImportPicture, MetafileExtensions) {
  struct TCase {
    vyk::THtBytes Bytes;
    const char* Extension;
  };
  // The first four bytes decide. The three-byte case matches a wmf start as far as it goes but is
  // too short, so it falls back to emf, as do other bytes and an empty stream.
  for (const TCase& c : {TCase{{0xD7, 0xCD, 0xC6, 0x9A, 0}, "wmf"}, TCase{{0x01, 0x00, 0x09, 0x00, 0}, "wmf"},
                         TCase{{0x02, 0x00, 0x09, 0x00}, "wmf"}, TCase{{0x01, 0x00, 0x09}, "emf"},
                         TCase{{0x01, 0, 0, 0, 0x6C, 0}, "emf"}, TCase{{}, "emf"}}) {
    // The format is the same for every case, so the answer can come only from the bytes.
    TBytesImage image(c.Bytes, vyk::ifMetafile);
    EXPECT_EQ(U8(vyk::MetafileExtension(&image)), c.Extension) << c.Bytes.size();
  }
  EXPECT_EQ(U8(vyk::MetafileExtension(nullptr)), "emf");
}

TEST(DOCXImportPicture, PictureExtents) {
  struct TCase {
    // A 0 in any size or limit means that it is not given.
    int W, H;
    double StyleW, StyleH, NatW, NatH, MaxW, MaxH, AvailW, AvailH;
    bool OneByOne, KeepHeight;
    int OutW, OutH;
  };
  // A missing side follows from the ratio: a height of 60 with a natural 400 x 300 gives 60 * 400
  // / 300 = 80. A limit shrinks both sides: 500 x 100 under a max height of 40 becomes 200 x 40.
  // With KeepHeight, 800 x 100 cut to 400 wide keeps its height of 100 instead of going to 50. In
  // the last case the width would be 0.1 and is raised to 1.
  for (const TCase& c : {
           TCase{0, 0, 200, 0, 400, 300, 0, 0, 0, 0, false, false, 200, 150},    // the style width, in proportion
           TCase{0, 0, 200, 0, 400, 300, 0, 0, 100, 0, false, false, 100, 75},   // capped by the available width
           TCase{0, 0, 0, 0, 400, 300, 0, 0, 0, 0, false, false, 400, 300},      // the natural size
           TCase{0, 60, 0, 0, 400, 300, 0, 0, 0, 0, false, false, 80, 60},       // the height, in proportion
           TCase{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 16, 16},            // nothing at all
           TCase{0, 30, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 30, 30},           // a height without a ratio
           TCase{500, 100, 0, 0, 0, 0, 250, 0, 0, 0, false, false, 250, 50},     // the max width
           TCase{500, 100, 0, 0, 0, 0, 0, 40, 0, 0, false, false, 200, 40},      // the max height
           TCase{0, 100, 0, 0, 800, 100, 0, 0, 400, 0, false, true, 400, 100},   // keep height
           TCase{0, 100, 0, 0, 800, 100, 0, 0, 400, 0, false, false, 400, 50},   // the same without
           TCase{500, 100, 0, 0, 0, 0, 0, 0, 0, 20, false, false, 100, 20},      // the available height
           TCase{500, 100, 0, 0, 0, 0, 0, 0, 0, 0, true, false, 1, 1},           // one by one
           TCase{1, 1000, 0, 0, 0, 0, 0, 0, 0, 100, false, false, 1, 100},       // at least 1
       }) {
    // Passed by reference: they go in as the given size and come back as the result.
    int32_t w = c.W, h = c.H;
    vyk::PictureExtent(w, h, c.StyleW, c.StyleH, c.NatW, c.NatH, c.MaxW, c.MaxH, c.AvailW, c.AvailH, c.OneByOne,
                       c.KeepHeight);
    EXPECT_EQ(w, c.OutW) << c.W << "x" << c.H << " style " << c.StyleW << " natural " << c.NatW;
    EXPECT_EQ(h, c.OutH) << c.W << "x" << c.H << " style " << c.StyleW << " natural " << c.NatW;
  }
}

TEST(DOCXImportPicture, SvgLengths) {
  // -1 marks a text that is no usable pixel length, which keeps it apart from a valid 0. Spaces
  // around the number and px in either case are accepted; other units, signs and exponents are
  // not. The upper bound of 1000000 is itself allowed, while 1000000.5 is refused.
  for (const auto& [text, px] : {std::pair{u"12.5px", 12.5}, {u" 40 ", 40.0}, {u"7PX", 7.0}, {u"1000000", 1000000.0},
                                 {u"12pt", -1.0}, {u"-3", -1.0}, {u"1e3", -1.0}, {u"2000000", -1.0},
                                 {u"1000000.5", -1.0}, {u"", -1.0}, {u"px", -1.0}, {u"50%", -1.0}, {u"0", 0.0}}) {
    EXPECT_DOUBLE_EQ(vyk::SvgLengthPx(text), px) << U8(text);
  }
}

TEST(DOCXImportPicture, SvgIntrinsicSizes) {
  struct TCase {
    const char* Width;
    const char* Height;
    const char* ViewBox;
    int W, H;
  };
  // One given side takes the other from the viewBox: 100 wide with 400 x 200 gives 100 * 200 / 400
  // = 50. Lengths that do not parse count as missing, so 1e3 and 2000000 leave the viewBox size. A
  // viewBox of three numbers is ignored, which leaves 120 with the default height of 150. Commas,
  // tabs and line breaks all separate numbers, and a fifth number has no effect.
  for (const TCase& c : {TCase{"100", nullptr, "0 0 400 200", 100, 50}, TCase{nullptr, "50", "0,0,400,200", 100, 50},
                         TCase{nullptr, nullptr, "0 0 400 200", 400, 200}, TCase{nullptr, nullptr, nullptr, 300, 150},
                         TCase{"120", "80", "0 0 400 200", 120, 80}, TCase{"120", nullptr, "0 0 400", 120, 150},
                         TCase{"1e3", "2000000", "0 0 400 200", 400, 200},
                         TCase{nullptr, nullptr, " 0 ,, 0\t640\n480 9", 640, 480}}) {
    vyk::THtXMLNode svg;
    svg.SetTag(u"svg");
    // A null leaves the attribute out altogether, instead of setting it to an empty text.
    if (c.Width) svg.SetAttr(u"width", platform::Utf8ToString(c.Width));
    if (c.Height) svg.SetAttr(u"height", platform::Utf8ToString(c.Height));
    if (c.ViewBox) svg.SetAttr(u"viewBox", platform::Utf8ToString(c.ViewBox));
    // No case expects -1, so a result that was never written shows up as a failure.
    int32_t w = -1, h = -1;
    vyk::SvgIntrinsicSize(&svg, w, h);
    EXPECT_EQ(w, c.W) << (c.ViewBox ? c.ViewBox : "-");
    EXPECT_EQ(h, c.H) << (c.ViewBox ? c.ViewBox : "-");
  }
  int32_t w = 0, h = 0;
  // Without a node the sizes are still set, to the same default as for an svg with no attributes.
  vyk::SvgIntrinsicSize(nullptr, w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
}

}  // namespace
}  // namespace tests::office
