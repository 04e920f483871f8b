// Presentation pictures: the crop box of a source rectangle, the clipping div and its
// fallback to pixel crops, opacity, linked and embedded sources, pictures left out
// without images while metafiles still draw, outside targets never read, colour change
// and duotone recolouring.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/DataUriPicture.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "tests/vyk/htoffice/presentation/PptxDeck.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXPicture.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {
namespace {

using vyk::TPPTXSlide;

// A 2 x 1 PNG picture without alpha: a white pixel, then a black one.
std::string WhiteBlackPng() {
  vyk::THtBitmapData bitmap(2, 1, 24);
  bitmap.SetPixel(0, 0, 0xFFFFFF);
  bitmap.SetPixel(1, 0, 0x000000);
  vyk::THtBytes png;
  EXPECT_TRUE(vyk::THtDocumentConverter::ImageConverter()->EncodePNG(bitmap, png));
  return std::string(png.begin(), png.end());
}

std::string Pic(const std::string& BlipChildren, const std::string& AfterBlip, const std::string& Embed = "rIdP") {
  return "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip "
         "r:embed=\"" +
         Embed + "\">" + BlipChildren + "</a:blip>" + AfterBlip +
         "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
         "cx=\"1905000\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:pic>";
}

TPptxDeck PictureDeck(const std::string& Shapes, const std::string& Target = "../media/image1.png") {
  TPptxDeck deck;
  deck.Shapes = Shapes;
  deck.SlideRels = PptxRel("rIdP", "image", Target);
  deck.Extra.push_back({"ppt/media/image1.png", WhiteBlackPng()});
  deck.Extra.push_back({"ppt/media/image2.emf", [] {
                          const auto bytes = tests::metafile::ShapesEmf().Bytes;
                          return std::string(bytes.begin(), bytes.end());
                        }()});
  return deck;
}

// The picture of the slide's first p:pic drawn 200 x 100.
std::string PictureOf(const TPptxDeck& Deck, int W = 200, int H = 100) {
  const auto doc = Deck.Open();
  TPPTXSlide* slide = doc->GetSlide(0);
  const vyk::THtXMLNode* blip = slide->NodebyName(u"p:cSld/p:spTree/p:pic/p:blipFill/a:blip");
  EXPECT_NE(blip, nullptr);
  return platform::StringToUtf8(slide->PictureHtml(blip, slide->Relations.get(), W, H, {}));
}

TEST(PPTXSlidePicture, CropBoxes) {
  struct TCase {
    vyk::TPictureCrop Crop;
    double W, H;
    bool Ok;
    double Left, Top, FullW, FullH;
  };
  const TCase cases[] = {
      {{25, 0, 25, 0}, 200, 100, true, -100, 0, 400, 100},
      {{10, 20, 30, 30}, 60, 50, true, -10, -20, 100, 100},
      {{50, 0, 50, 0}, 200, 100, false, 0, 0, 0, 0},  // nothing visible
      {{0, 0, 0, 0}, 0, 100, false, 0, 0, 0, 0},      // no size
      {{99.99f, 0, 0, 0}, 200, 100, false, 0, 0, 0, 0},
      {{50, 0, 0, 0}, 900000, 100, false, 0, 0, 0, 0},  // a box past a million pixels
  };
  for (const TCase& c : cases) {
    double l = 1, t = 1, w = 1, h = 1;
    EXPECT_EQ(vyk::SrcRectCropBox(c.Crop, c.W, c.H, l, t, w, h), c.Ok) << c.Crop.Left;
    EXPECT_NEAR(l, c.Left, 1e-3);
    EXPECT_NEAR(t, c.Top, 1e-3);
    EXPECT_NEAR(w, c.FullW, 1e-3);
    EXPECT_NEAR(h, c.FullH, 1e-3);
  }
}

TEST(PPTXSlidePicture, SourceRectanglesReadWholeThousandths) {
  const auto node = vyk::THtXMLNode::Create(u"<x><a:srcRect l=\"25000\" t=\"x\" r=\"1.5\" b=\"-2000\"/></x>");
  vyk::TPictureCrop crop;
  ASSERT_TRUE(vyk::ReadSrcRect(node.get(), crop));
  EXPECT_FLOAT_EQ(crop.Left, 25);
  EXPECT_FLOAT_EQ(crop.Top, 0);
  EXPECT_FLOAT_EQ(crop.Right, 0);
  EXPECT_FLOAT_EQ(crop.Bottom, -2);
  EXPECT_FALSE(vyk::ReadSrcRect(vyk::THtXMLNode::Create(u"<x><a:srcRect/></x>").get(), crop));
  EXPECT_FALSE(vyk::ReadSrcRect(vyk::THtXMLNode::Create(u"<x/>").get(), crop));
}

TEST(PPTXSlidePicture, ACroppedPictureSitsInAClippingDiv) {
  const std::string html = PictureOf(PictureDeck(Pic("", "<a:srcRect l=\"25000\" r=\"25000\"/>")));
  EXPECT_TRUE(html.starts_with("<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;"
                               "width:200px;height:100px;\"><img alt=\"\" style=\"position:relative;left:-100px;"
                               "top:0px;width:400px;height:100px;\" src=\"data:image/PNG;base64,"))
      << html;
  EXPECT_TRUE(html.ends_with("\"/></div>")) << html;
  // Nothing visible: the crops in pixels place the picture.
  const std::string none = PictureOf(PictureDeck(Pic("", "<a:srcRect l=\"50000\" r=\"50000\"/>")));
  EXPECT_TRUE(Contains(none, "<img alt=\"\" style=\"position:relative;left:-100px;top:0px;width:400px;height:100px;\""))
      << none;
}

TEST(PPTXSlidePicture, AnEmptySourceRectangleIsNoCrop) {
  const std::string html = PictureOf(PictureDeck(Pic("", "<a:srcRect/>")));
  const std::string png = WhiteBlackPng();
  EXPECT_EQ(html, "<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; width:200px;height:100px;\" "
                  "src=\"data:image/PNG;base64," +
                      platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(png.begin(), png.end()))) + "\"/>");
}

TEST(PPTXSlidePicture, AlphaModFixGivesTheOpacity) {
  const std::string html = PictureOf(PictureDeck(Pic("<a:alphaModFix amt=\"50000\"/>", "")));
  EXPECT_TRUE(Contains(html, "height:100px;opacity:0.5;\" src=\"data:image/PNG")) << html;
}

TEST(PPTXSlidePicture, WithoutImagesOnlyMetafilesDraw) {
  TPptxDeck deck = PictureDeck(Pic("", ""));
  deck.Images = false;
  EXPECT_EQ(PictureOf(deck), "");
  TPptxDeck emf = PictureDeck(Pic("", ""), "../media/image2.emf");
  emf.Images = false;
  const std::string svg = PictureOf(emf);
  EXPECT_TRUE(svg.starts_with("<svg")) << svg.substr(0, 200);
  EXPECT_TRUE(Contains(svg, "position: absolute;")) << svg.substr(0, 200);
}

TEST(PPTXSlidePicture, LinkedPicturesNameOnlyTheFile) {
  TPptxDeck deck = PictureDeck(Pic("", ""), "../media/a\\b/x&quot;y.png");
  deck.Embed = false;
  deck.ImagePrefix = "img/";
  EXPECT_EQ(PictureOf(deck), "<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; "
                             "width:200px;height:100px;\" loading=\"lazy\" src=\"img/x&quot;y.png\"/>");
}

// By name, a picture of the media folder keeps its bare file name, which GetImage finds
// there; one stored elsewhere in the package (which that name would not find) is served
// as stored under its path. Paths a link could climb with keep the bare name.
TEST(PPTXSlidePicture, LinkedPicturesOutsideTheMediaFolderAreServedByTheirPath) {
  TPptxDeck deck = PictureDeck(Pic("", ""), "../images/pic.png");
  deck.Extra.push_back({"ppt/images/pic.png", WhiteBlackPng()});
  deck.Extra.push_back({"ppt/media/pic.png", "not this one"});
  deck.Embed = false;
  deck.ImagePrefix = "img/";
  const auto doc = deck.Open();
  TPPTXSlide* slide = doc->GetSlide(0);
  const vyk::THtXMLNode* blip = slide->NodebyName(u"p:cSld/p:spTree/p:pic/p:blipFill/a:blip");
  ASSERT_NE(blip, nullptr);
  const std::string html = platform::StringToUtf8(slide->PictureHtml(blip, slide->Relations.get(), 200, 100, {}));
  EXPECT_TRUE(Contains(html, "loading=\"lazy\" src=\"img/images/pic.png~stored\"")) << html;
  const vyk::THtBytes stored = doc->GetImage(u"images/pic.png~stored");
  const std::string png = WhiteBlackPng();
  EXPECT_EQ(std::string(stored.begin(), stored.end()), png);
  EXPECT_EQ(doc->GetImage(u"pic.png"), vyk::THtBytes(std::string_view("not this one").begin(),
                                                     std::string_view("not this one").end()));
  // The media folder's own pictures, and targets with a backslash or a climbing
  // segment, keep the file name alone.
  for (const char* target : {"../media/image1.png", "../images/..\\..\\pic.png", "../images/./pic.png"}) {
    TPptxDeck plain = PictureDeck(Pic("", ""), target);
    plain.Embed = false;
    plain.ImagePrefix = "img/";
    const std::string linked = PictureOf(plain);
    const std::string file = std::string(target).substr(std::string(target).find_last_of("/\\") + 1);
    EXPECT_TRUE(Contains(linked, "src=\"img/" + file + "\"")) << target << " " << linked;
  }
}

TEST(PPTXSlidePicture, MissingAndOutsidePicturesWriteNothing) {
  EXPECT_EQ(PictureOf(PictureDeck(Pic("", "", "rIdNone"))), "");
  TPptxDeck outside = PictureDeck(Pic("", ""));
  outside.SlideRels = PptxRel("rIdP", "image", "file:///etc/passwd", " TargetMode=\"External\"");
  EXPECT_EQ(PictureOf(outside), "");
  // r:link alone is never followed.
  TPptxDeck linked = PictureDeck(
      "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip "
      "r:link=\"rIdP\"/></p:blipFill><p:spPr/></p:pic>");
  EXPECT_EQ(PictureOf(linked), "");
}

TEST(PPTXSlidePicture, ColourChangeMakesTheColourTransparent) {
  const std::string plain = PictureOf(PictureDeck(Pic("", "")));
  const std::string changed = PictureOf(PictureDeck(
      Pic("<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
          "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>",
          "")));
  ASSERT_TRUE(Contains(changed, "src=\"data:image/PNG;base64,")) << changed;
  EXPECT_NE(plain, changed);
  // An opaque target colour changes nothing.
  EXPECT_EQ(PictureOf(PictureDeck(Pic("<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo>"
                                      "<a:srgbClr val=\"FFFFFF\"/></a:clrTo></a:clrChange>",
                                      ""))),
            plain);
}

// The colour is handed to the converter red first: of a red and a blue pixel only the
// one of the clrFrom colour goes, for a red, a blue and a black clrFrom alike.
TEST(PPTXSlidePicture, ColourChangeMakesOnlyThatColourTransparent) {
  vyk::THtBitmapData bitmap(3, 1, 24);
  bitmap.SetPixel(0, 0, 0xFF0000);
  bitmap.SetPixel(1, 0, 0x0000FF);
  bitmap.SetPixel(2, 0, 0x000000);
  vyk::THtBytes png;
  ASSERT_TRUE(vyk::THtDocumentConverter::ImageConverter()->EncodePNG(bitmap, png));
  struct TCase {
    const char* From;
    int Gone;
  };
  for (const TCase& c : {TCase{"FF0000", 0}, TCase{"0000FF", 1}, TCase{"000000", 2}}) {
    TPptxDeck deck = PictureDeck(Pic(std::string("<a:clrChange><a:clrFrom><a:srgbClr val=\"") + c.From +
                                         "\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\"><a:alpha val=\"0\"/>"
                                         "</a:srgbClr></a:clrTo></a:clrChange>",
                                     ""));
    deck.Extra[0].Data = std::string(png.begin(), png.end());
    const std::string html = PictureOf(deck);
    const std::unique_ptr<vyk::THtBitmapData> pixels = FirstDataUriPng(html);
    ASSERT_TRUE(pixels) << html;
    const uint32_t opaque[3] = {0xFFFF0000u, 0xFF0000FFu, 0xFF000000u};
    for (int x = 0; x < 3; ++x) {
      if (x == c.Gone)
        EXPECT_EQ(pixels->GetPixel(x, 0) >> 24, 0u) << c.From << " " << x;
      else
        EXPECT_EQ(pixels->GetPixel(x, 0), opaque[x]) << c.From << " " << x;
    }
  }
}

// A picture's base64 text is made once per document; a colour-changed picture is never
// taken for it, nor the other way round.
TEST(PPTXSlidePicture, RepeatedPictureKeepsItsOwnBytesBesideAColourChangedOne) {
  const std::string change =
      "<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
      "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>";
  const std::string plainAlone = PictureOf(PictureDeck(Pic("", "")));
  const std::string changedAlone = PictureOf(PictureDeck(Pic(change, "")));
  const auto doc = PictureDeck(Pic("", "") + Pic(change, "") + Pic("", "")).Open();
  TPPTXSlide* slide = doc->GetSlide(0);
  std::vector<std::string> html;
  const vyk::THtXMLNode* tree = slide->NodebyName(u"p:cSld/p:spTree");
  ASSERT_NE(tree, nullptr);
  for (int32_t i = 0; i < tree->Count(); ++i) {
    const auto* pic = static_cast<const vyk::THtXMLNode*>(tree->ChildNodes(i));
    if (pic->Tag() != u"p:pic") continue;
    const vyk::THtXMLNode* blip = pic->NodebyName(u"p:blipFill/a:blip");
    ASSERT_NE(blip, nullptr);
    html.push_back(platform::StringToUtf8(slide->PictureHtml(blip, slide->Relations.get(), 200, 100, {})));
  }
  ASSERT_EQ(html.size(), 3u);
  EXPECT_EQ(html[0], plainAlone);
  EXPECT_EQ(html[1], changedAlone);
  EXPECT_EQ(html[2], plainAlone);
  EXPECT_NE(html[0], html[1]);
}

// Linked, a picture with a colour change or a duotone is a variant named by its path
// and the effect; the document serves it, changed once, and the plain file beside it.
TEST(PPTXSlidePicture, LinkedEffectsAreVariantsTheDocumentServes) {
  const std::string change =
      "<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
      "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>";
  const std::string duotone = "<a:duotone><a:srgbClr val=\"FF0000\"/><a:srgbClr val=\"0000FF\"/></a:duotone>";
  const std::string embeddedChange = PictureOf(PictureDeck(Pic(change, "")));
  const auto doc = PictureDeck(Pic(change, "") + Pic(change, "") + Pic("", "") + Pic(duotone, "")).Open();
  doc->EmbedImages = false;
  doc->ImageUrlPrefix = u"pics/";
  TPPTXSlide* slide = doc->GetSlide(0);
  std::vector<std::string> html;
  std::vector<const vyk::THtXMLNode*> blips;
  const vyk::THtXMLNode* tree = slide->NodebyName(u"p:cSld/p:spTree");
  ASSERT_NE(tree, nullptr);
  for (int32_t i = 0; i < tree->Count(); ++i) {
    const auto* pic = static_cast<const vyk::THtXMLNode*>(tree->ChildNodes(i));
    if (pic->Tag() != u"p:pic") continue;
    blips.push_back(pic->NodebyName(u"p:blipFill/a:blip"));
    html.push_back(platform::StringToUtf8(slide->PictureHtml(blips.back(), slide->Relations.get(), 200, 100, {})));
  }
  ASSERT_EQ(html.size(), 4u);
  EXPECT_TRUE(Contains(html[0], "src=\"pics/media/image1.png~transparent-ffffff\"")) << html[0];
  EXPECT_EQ(html[1], html[0]);
  EXPECT_TRUE(Contains(html[2], "src=\"pics/image1.png\"")) << html[2];
  const std::string background =
      platform::StringToUtf8(slide->DuotonePictureHtml(blips[3], slide->Relations.get(), {}));
  EXPECT_EQ(background,
            "<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; width:960px;height:720px;\" "
            "src=\"pics/media/image1.png~duotone-ff0000-0000ff\"/>");
  EXPECT_EQ(doc->PictureVariants.Count(), 2u);
  const auto converter = vyk::THtDocumentConverter::ImageConverter();
  // The colour change: the white pixel goes, the black one stays; the bytes are those
  // the embedded picture carries.
  const vyk::THtBytes changed = doc->GetImage(u"media/image1.png~transparent-ffffff");
  std::unique_ptr<vyk::THtBitmapData> pixels;
  ASSERT_TRUE(converter->DecodePNG(changed, pixels));
  EXPECT_EQ(pixels->GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(pixels->GetPixel(1, 0), 0xFF000000u);
  const std::unique_ptr<vyk::THtBitmapData> embedded = FirstDataUriPng(embeddedChange);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->GetPixel(0, 0) >> 24, 0u);
  // The duotone: white becomes the second colour, black the first.
  ASSERT_TRUE(converter->DecodePNG(doc->GetImage(u"media/image1.png~duotone-ff0000-0000ff"), pixels));
  EXPECT_EQ(pixels->GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixels->GetPixel(1, 0) & 0xFFFFFF, 0xFF0000u);
  // The plain file is served as stored; a name never written is nothing.
  EXPECT_EQ(doc->GetImage(u"image1.png"), doc->MediaBytes(u"../media/image1.png"));
  EXPECT_TRUE(doc->GetImage(u"media/image1.png~transparent-000000").empty());
  // Embedded, the variant is the same picture inline.
  doc->EmbedImages = true;
  const std::string inline0 =
      platform::StringToUtf8(slide->PictureHtml(blips[0], slide->Relations.get(), 200, 100, {}));
  EXPECT_TRUE(Contains(inline0, "src=\"data:image/PNG;base64," +
                                    platform::StringToUtf8(vyk::HtBase64Encode(changed)) + "\""))
      << inline0;
}

TEST(PPTXSlidePicture, ConverterTransparentColoursAreStoredRedFirst) {
  EXPECT_EQ(vyk::ConverterTransparentColor(0xFFFF0000u), 0xFF0000FFu);
  EXPECT_EQ(vyk::ConverterTransparentColor(0xFF123456u), 0xFF563412u);
  // Opaque black stays other than 0, the converter's "no colour".
  EXPECT_EQ(vyk::ConverterTransparentColor(0xFF000000u), 0xFF000000u);
  EXPECT_EQ(vyk::ConverterTransparentColor(0x000000FFu), 0x00FF0000u);
}

TEST(PPTXSlidePicture, DuotoneChannels) {
  EXPECT_EQ(vyk::DuotoneChannel(0xFF102030, 0xFFF0E0D0, 0, 0), 0x30);
  EXPECT_EQ(vyk::DuotoneChannel(0xFF102030, 0xFFF0E0D0, 255, 16), 0xF0);
  EXPECT_EQ(vyk::DuotoneChannel(0xFF000000, 0xFFFFFFFF, 128, 8), 128);
}

TEST(PPTXSlidePicture, DuotoneTurnsWhiteIntoTheSecondColourAndBlackIntoTheFirst) {
  const auto doc = PictureDeck(Pic("<a:duotone><a:srgbClr val=\"FF0000\"/><a:prstClr val=\"black\"/>"
                                   "<a:srgbClr val=\"0000FF\"/></a:duotone>",
                                   ""))
                       .Open();
  TPPTXSlide* slide = doc->GetSlide(0);
  const vyk::THtXMLNode* blip = slide->NodebyName(u"p:cSld/p:spTree/p:pic/p:blipFill/a:blip");
  const std::string html = platform::StringToUtf8(slide->DuotonePictureHtml(blip, slide->Relations.get(), {}));
  const std::string head = "<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; width:960px;"
                           "height:720px;\" src=\"data:image/PNG;base64,";
  ASSERT_TRUE(html.starts_with(head)) << html;
  const std::string base64 = html.substr(head.size(), html.size() - head.size() - 3);
  const vyk::THtBytes png = vyk::HtBase64Decode(platform::Utf8ToString(base64));
  std::unique_ptr<vyk::THtBitmapData> pixels;
  ASSERT_TRUE(vyk::THtDocumentConverter::ImageConverter()->DecodePNG(png, pixels));
  // The colours are the first two colour children: red, then black.
  EXPECT_EQ(pixels->GetPixel(0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(pixels->GetPixel(1, 0) & 0xFFFFFF, 0xFF0000u);
  // Without a second colour, or without embedding, there is no duotone.
  const auto single = PictureDeck(Pic("<a:duotone><a:srgbClr val=\"FF0000\"/></a:duotone>", "")).Open();
  EXPECT_EQ(single->GetSlide(0)->DuotonePictureHtml(
                single->GetSlide(0)->NodebyName(u"p:cSld/p:spTree/p:pic/p:blipFill/a:blip"),
                single->GetSlide(0)->Relations.get(), {}),
            u"");
}

TEST(PPTXSlidePicture, ADuotoneThemeBackgroundIsMadeOnceForItsPart) {
  TPptxDeck deck;
  deck.Extra.push_back({"ppt/media/image3.png", WhiteBlackPng()});
  const auto doc = deck.Open();
  // The master's background refers to a theme background style with a duotone picture.
  doc->ThemeXml = vyk::THtXMLNode::Create(platform::Utf8ToString(
      "<a:theme" + kPptxNs + "><a:themeElements><a:fmtScheme><a:bgFillStyleLst><a:blipFill><a:blip r:embed=\"rId1\">"
      "<a:duotone><a:schemeClr val=\"phClr\"/><a:srgbClr val=\"FFFFFF\"/></a:duotone></a:blip></a:blipFill>"
      "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>"));
  doc->ThemeRels = vyk::THtXMLNode::Create<vyk::TOORelations>(platform::Utf8ToString(
      PptxRels(PptxRel("rId1", "image", "../media/image3.png"))));
  doc->ThemeRels->Folder = u"ppt/theme/";
  TPPTXSlide* master = doc->Masters[0].get();
  master->Xml = vyk::THtXMLNode::Create(platform::Utf8ToString(
      "<p:sldMaster" + kPptxNs + "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:srgbClr val=\"FF0000\"/></p:bgRef>"
      "</p:bg></p:cSld></p:sldMaster>"));
  const std::string first = platform::StringToUtf8(master->BackgroundHtml());
  EXPECT_TRUE(first.starts_with("<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; "
                                "width:960px;height:720px;\" src=\"data:image/PNG;base64,"))
      << first;
  EXPECT_TRUE(master->DuotoneBackgroundMade);
  EXPECT_EQ(platform::StringToUtf8(master->DuotoneBackground), first);
  EXPECT_EQ(platform::StringToUtf8(master->BackgroundHtml()), first);
}

}  // namespace
}  // namespace tests::office

namespace tests::office {
namespace {

// A 32 x 16 PNG; with PixelsPerMetre, a pHYs chunk stating that resolution.
std::string TilePng(uint32_t PixelsPerMetre) {
  vyk::THtBitmapData bitmap(32, 16, 24);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 32; ++x) bitmap.SetPixel(x, y, x < 16 ? 0xFF0000 : 0x0000FF);
  vyk::THtBytes png;
  EXPECT_TRUE(vyk::THtDocumentConverter::ImageConverter()->EncodePNG(bitmap, png));
  std::string bytes(png.begin(), png.end());
  if (PixelsPerMetre == 0) return bytes;
  std::string chunk("\0\0\0\x09pHYs", 8);
  for (int i = 0; i < 2; ++i)
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((PixelsPerMetre >> shift) & 0xFF);
  chunk += '\x01';
  chunk += std::string(4, '\0');  // the checksum, which no reader of the size looks at
  return bytes.insert(33, chunk);
}

// A tiled picture fill repeats the picture at its own size, at the resolution its header
// states, from the tile's place: stretched over the box, a texture came out as one
// blurred picture. Drawn under the text, it no longer hides it.
TEST(PPTXSlidePicture, ATiledFillRepeatsThePictureAtItsOwnSize) {
  const auto deck = [](uint32_t Ppm, const std::string& Tile) {
    TPptxDeck d;
    d.Shapes = "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Band\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
               "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"3810000\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
               "<a:blipFill><a:blip r:embed=\"rIdP\"/>" + Tile + "</a:blipFill></p:spPr><p:txBody><a:bodyPr/><a:p>"
               "<a:r><a:t>Over the tiles</a:t></a:r></a:p></p:txBody></p:sp>";
    d.SlideRels = PptxRel("rIdP", "image", "../media/image1.png");
    d.Extra.push_back({"ppt/media/image1.png", TilePng(Ppm)});
    return d;
  };
  const std::string plain = SlideHtmlOf(deck(0, "<a:tile tx=\"0\" ty=\"0\" sx=\"100000\" sy=\"100000\" algn=\"tl\"/>"));
  EXPECT_TRUE(Contains(plain, "background-repeat:repeat;background-size:32px 16px;background-position:0px 0px;"))
      << plain;
  EXPECT_TRUE(Contains(plain, "width:400px;height:100px;overflow:hidden;")) << plain;
  EXPECT_LT(plain.find("background-image:url("), plain.find("Over the tiles")) << plain;
  // 1890 pixels a metre are 48 a inch: each picture pixel is two.
  const std::string low = SlideHtmlOf(deck(1890, "<a:tile sx=\"50000\" sy=\"100000\" algn=\"ctr\"/>"));
  EXPECT_TRUE(Contains(low, "background-size:32px 32px;background-position:184px 34px;")) << low;
  // A stretched fill stays one picture over the box.
  const std::string stretched = SlideHtmlOf(deck(0, "<a:stretch><a:fillRect/></a:stretch>"));
  EXPECT_FALSE(Contains(stretched, "background-repeat")) << stretched;
  EXPECT_TRUE(Contains(stretched, "<img")) << stretched;
}

}  // namespace
}  // namespace tests::office
