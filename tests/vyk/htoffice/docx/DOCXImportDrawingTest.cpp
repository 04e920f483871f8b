// Pictures of the HTML import: an img's bytes as an inline or floating drawing, SVG as
// EMF, a picture fitted to its cell, a group of positioned boxes as one EMF at the page
// origin, the page's content box, and an svg that names outside files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/graphics/EmfReadBack.h"
#include "tests/vyk/htoffice/docx/DocxImportSupport.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htoffice/docx/DOCXImportHTML.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

// The laid-out document's first drawing and its container.
struct TFirstDrawing {
  explicit TFirstDrawing(const TImported& I) {
    Drawing = static_cast<vyk::THtXMLNode*>(
        vyk::DocxFindBelow(I.Body(), [](vyk::THtNode* N) { return N->Tag() == u"w:drawing"; }));
    if (Drawing) Box = Drawing->NodebyName(Drawing->NodebyName(u"wp:anchor") ? u"wp:anchor" : u"wp:inline");
  }
  std::string Attr(std::u16string_view Path, std::u16string_view Name) const {
    const vyk::THtXMLNode* n = Box ? Box->NodebyName(Path) : nullptr;
    return n ? platform::StringToUtf8(n->GetAttribute(Name)) : "(none)";
  }
  std::string Name() const { return Attr(u"wp:docPr", u"name"); }
  // The extent in pixels.
  std::string Size() const {
    const vyk::THtXMLNode* e = Box ? Box->NodebyName(u"wp:extent") : nullptr;
    if (!e) return "(none)";
    return std::to_string(std::stoll(platform::StringToUtf8(e->GetAttribute(u"cx"))) / 9525) + "x" +
           std::to_string(std::stoll(platform::StringToUtf8(e->GetAttribute(u"cy"))) / 9525);
  }
  vyk::THtXMLNode* Drawing = nullptr;
  vyk::THtXMLNode* Box = nullptr;
};

std::string Img(const std::string& Style, uint32_t W = 4, uint32_t H = 2) {
  return "<img src=\"" + PngDataUrl(W, H) + "\" style=\"" + Style + "\">";
}

TEST(DOCXImportDrawing, APngLaidOutAt100By50) {
  TImported imported("<html><body><p>" + Img("width:100px;height:50px") + "</p></body></html>");
  EXPECT_EQ(imported.Dump(), "p(r(inline[imagerId1.png]))") << imported.Xml();
  TFirstDrawing d(imported);
  EXPECT_EQ(d.Size(), "100x50");
  const vyk::THtFileCatalogItem* item = imported.Docx->CatalogItem(u"word/media/imagerId1.png");
  ASSERT_NE(item, nullptr);
  const std::vector<uint8_t> png = GreyPng(4, 2);
  EXPECT_EQ(item->Data, vyk::THtBytes(png.begin(), png.end()));
}

TEST(DOCXImportDrawing, AnImportedPictureRendersBackWithItsBytes) {
  TImported imported("<html><body><p>" + Img("width:100px;height:50px") + "</p></body></html>");
  imported.Docx->EmbedImages = true;
  vyk::TFastString html;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(html);
  const std::vector<uint8_t> png = GreyPng(4, 2);
  const std::string written = platform::StringToUtf8(html.AsString());
  EXPECT_NE(written.find(platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(png.begin(), png.end())))),
            std::string::npos)
      << written;
  // The package's own entries come first; an added part answers where it has none.
  EXPECT_EQ(imported.Docx->GetImage(u"word/media/imagerId1.png"), vyk::THtBytes(png.begin(), png.end()));
  EXPECT_TRUE(imported.Docx->GetImage(u"word/media/none.png").empty());
}

TEST(DOCXImportDrawing, FloatsAreAnchoredAndWrapOnTheOtherSide) {
  for (const auto& [side, wrap] : {std::pair{"left", "right"}, {"right", "left"}}) {
    TImported imported("<html><body><p>" + Img(std::string("width:100px;height:50px;float:") + side) +
                       "text</p></body></html>");
    TFirstDrawing d(imported);
    ASSERT_NE(d.Drawing, nullptr) << side;
    EXPECT_EQ(d.Box->Tag(), u"wp:anchor") << side;
    EXPECT_EQ(d.Attr(u"wp:wrapSquare", u"wrapText"), wrap) << side;
  }
}

TEST(DOCXImportDrawing, AHalfWidthPictureInACellIsFittedToHalfTheCell) {
  // A 400 by 200 picture of width 50% laid out at 80 by 40 pixels in a cell whose
  // content is 300 wide grows to half the cell; outside tables it keeps its size.
  const std::string img = "<img id=\"i\" src=\"" + PngDataUrl(400, 200) + "\" style=\"width:50%\">";
  TImported inCell("<html><body><table style=\"border-spacing:0\"><tr><td style=\"width:300px;padding:0\">" + img +
                   "</td></tr></table></body></html>");
  TImported outside("<html><body><p>" + img + "</p></body></html>");
  for (const auto& [imported, size] : {std::pair{&inCell, "150x75"}, {&outside, "80x40"}}) {
    vyk::TElement* e = imported->Layout.ById(u"i");
    ASSERT_NE(e, nullptr);
    int32_t w = 80, h = 40;
    imported->Docx->FitImportedPicture(e, 400, 200, w, h);
    EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), size);
  }
  // A picture laid out narrower than its share is not made smaller.
  int32_t w = 200, h = 100;
  inCell.Docx->FitImportedPicture(inCell.Layout.ById(u"i"), 400, 200, w, h);
  EXPECT_EQ(w, 200);
}

TEST(DOCXImportDrawing, SvgPicturesAndDrawingsBecomeEmf) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" "
      "fill=\"red\"/></svg>";
  TImported picture("<html><body><p><img src=\"data:image/svg+xml;base64," +
                    platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(svg.begin(), svg.end()))) +
                    "\"></p></body></html>");
  TFirstDrawing d(picture);
  EXPECT_EQ(d.Name(), "imagerId1.emf") << picture.Xml();
  const vyk::THtFileCatalogItem* item = picture.Docx->CatalogItem(u"word/media/imagerId1.emf");
  ASSERT_NE(item, nullptr);
  // An enhanced metafile: EMR_HEADER, then " EMF" at offset 40.
  ASSERT_GT(item->Data.size(), 44u);
  EXPECT_EQ(item->Data[0], 1);
  EXPECT_EQ(std::string(item->Data.begin() + 40, item->Data.begin() + 44), " EMF");
  TImported inline_("<html><body><p>" + svg + "</p></body></html>");
  EXPECT_EQ(inline_.Dump(), "p(r(inline[imagerId1.emf]))") << inline_.Xml();
}

// The picture holds the svg's shapes, and an empty svg draws nothing: no ground of the
// page under it.
TEST(DOCXImportDrawing, TheEmfHoldsTheDrawing) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" "
      "fill=\"red\"/></svg>";
  TImported inline_("<html><body><p>" + svg + "</p></body></html>");
  TImported empty("<html><body><p><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"></svg></p>"
                  "</body></html>");
  const vyk::THtFileCatalogItem* drawn = inline_.Docx->CatalogItem(u"word/media/imagerId1.emf");
  const vyk::THtFileCatalogItem* blank = empty.Docx->CatalogItem(u"word/media/imagerId1.emf");
  ASSERT_TRUE(drawn && blank);
  EXPECT_NE(drawn->Data, blank->Data);
  const emf::TReadBack r = emf::ReadBack(std::vector<uint8_t>(drawn->Data.begin(), drawn->Data.end()));
  EXPECT_EQ(r.Error, "");
  EXPECT_TRUE(emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #ff0000")) << r.Dump;
  const emf::TReadBack none = emf::ReadBack(std::vector<uint8_t>(blank->Data.begin(), blank->Data.end()));
  EXPECT_EQ(none.Dump.find("U_EMR_CREATEBRUSHINDIRECT"), std::string::npos) << none.Dump;
}

TEST(DOCXImportDrawing, PositionedBoxesBecomeOnePictureAtThePageOrigin) {
  TImported imported(
      "<html><body style=\"margin:0\"><p>first</p>"
      "<div style=\"position:absolute;left:10px;top:10px;width:100px;height:50px;background:red\"></div>\n"
      "<div style=\"position:absolute;left:50px;top:100px;width:100px;height:100px;background:blue\"></div>"
      "</body></html>");
  EXPECT_EQ(imported.Dump(), "p(r('first')) p(r(anchor[imagerId1.emf]))") << imported.Xml();
  TFirstDrawing d(imported);
  EXPECT_EQ(d.Size(), "150x200");
  // Both boxes are drawn, and nothing else: no white ground over the page's text.
  const vyk::THtFileCatalogItem* item = imported.Docx->CatalogItem(u"word/media/imagerId1.emf");
  ASSERT_NE(item, nullptr);
  const emf::TReadBack r = emf::ReadBack(std::vector<uint8_t>(item->Data.begin(), item->Data.end()));
  EXPECT_TRUE(emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #ff0000")) << r.Dump;
  EXPECT_TRUE(emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #ff")) << r.Dump;
  EXPECT_FALSE(emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #ffffff")) << r.Dump;
  EXPECT_EQ(d.Attr(u"wp:positionH", u"relativeFrom"), "page");
  EXPECT_EQ(d.Attr(u"wp:positionV", u"relativeFrom"), "page");
  EXPECT_EQ(platform::StringToUtf8(d.Box->GetAttribute(u"relativeHeight")), "2");
  EXPECT_EQ(platform::StringToUtf8(d.Box->GetAttribute(u"allowOverlap")), "1");
}

TEST(DOCXImportDrawing, APositionedGroupTakesTheCurrentParagraphWhenItIsEmpty) {
  // The group's boxes as the only content of a paragraph: the picture goes in it.
  TImported imported("<html><body style=\"margin:0\"><p>first</p><p><span style=\"position:absolute;left:0;top:0;"
                     "width:30px;height:30px;display:block;background:red\"></span></p></body></html>");
  EXPECT_EQ(imported.Dump(), "p(r('first')) p(r(anchor[imagerId1.emf]))") << imported.Xml();
  EXPECT_EQ(imported.Body()->Count(), 3) << imported.Xml();
}

TEST(DOCXImportDrawing, APositionedPictureSitsAtThePageOrigin) {
  TImported imported("<html><body><p>x</p><div>" + Img("position:absolute;left:300px;top:200px;width:40px;height:20px") +
                     "</div></body></html>");
  TFirstDrawing d(imported);
  ASSERT_NE(d.Drawing, nullptr) << imported.Xml();
  EXPECT_EQ(d.Name(), "imagerId1.png");
  EXPECT_EQ(d.Attr(u"wp:positionH/wp:posOffset", u""), "");
  EXPECT_EQ(platform::StringToUtf8(d.Box->NodebyName(u"wp:positionH/wp:posOffset")->GetValue()), "0");
  EXPECT_EQ(platform::StringToUtf8(d.Box->GetAttribute(u"relativeHeight")), "2");
  EXPECT_EQ(platform::StringToUtf8(d.Box->GetAttribute(u"allowOverlap")), "1");
  EXPECT_EQ(d.Size(), "40x20");
}

TEST(DOCXImportDrawing, ThePagesContentBox) {
  // 793 pixels less 2 x 1440 twips (96 pixels each): 601; a picture without a laid-out
  // size is fitted to it.
  TImported imported("<html><body></body></html>");
  vyk::THtXMLNode* sect = imported.Body()->GetCreateNode(u"w:sectPr");
  sect->GetCreateNode(u"w:pgSz")->SetAttr(u"w:w", u"11895");
  vyk::THtXMLNode* margins = sect->GetCreateNode(u"w:pgMar");
  for (std::u16string_view side : {u"w:left", u"w:right", u"w:top", u"w:bottom"}) margins->SetAttr(side, u"1440");
  TImported big("<html><body><p><img id=\"i\" src=\"" + PngDataUrl(2000, 100) + "\"></p></body></html>");
  auto* element = big.Layout.ById(u"i");
  ASSERT_NE(element, nullptr);
  int32_t w = 0, h = 0;
  imported.Docx->FitImportedPicture(element, 2000, 100, w, h);
  EXPECT_EQ(w, 601);
  EXPECT_EQ(h, 30);
  // Margins that leave less than 100 pixels: the page box is unknown, the natural size
  // stays.
  margins->SetAttr(u"w:left", u"5500");
  margins->SetAttr(u"w:right", u"5500");
  w = h = 0;
  imported.Docx->FitImportedPicture(element, 2000, 100, w, h);
  EXPECT_EQ(w, 2000);
}

TEST(DOCXImportDrawing, AnSvgFetchesNoOutsideFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("docx-import-svg-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "secret.png";
  {
    const std::vector<uint8_t> png = GreyPng(8, 8);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  // The EMF made of an svg element holding Images.
  const auto emf = [](const std::string& Images) {
    TImported imported("<html><body><p><svg xmlns=\"http://www.w3.org/2000/svg\" "
                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\">" +
                       Images + "<rect width=\"5\" height=\"5\" fill=\"red\"/></svg></p></body></html>");
    const vyk::THtFileCatalogItem* item = imported.Docx->CatalogItem(u"word/media/imagerId1.emf");
    return item ? item->Data : vyk::THtBytes();
  };
  const vyk::THtBytes plain = emf("");
  ASSERT_FALSE(plain.empty());
  // A picture the svg holds itself is drawn.
  EXPECT_NE(emf("<image href=\"" + PngDataUrl(8, 8) + "\" width=\"20\" height=\"20\"/>"), plain);
  // A local file by path and by file address, and an address on the network: the
  // converter's document has no folder to read from and fetches nothing, so the
  // picture is the one without them.
  for (const std::string& href : {file.string(), "file://" + file.string(), std::string("http://127.0.0.1:9/x.png")}) {
    const vyk::THtBytes bytes = emf("<image xlink:href=\"" + href + "\" width=\"20\" height=\"20\"/><image href=\"" +
                                    href + "\" width=\"20\" height=\"20\"/>");
    EXPECT_EQ(bytes, plain) << href;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tests::office
