// Floating shapes of Word text: the placement helpers (CSS px lengths, wrap distances,
// the cell-start clamp, the context of the anchor's box, the float side and offset), the
// anchor line height, and WriteFloatingShape behind, in front of and floated beside the
// text; anchors or shape ids that name nothing write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFloatPlacement.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TOfficeArtShape;
using vyk::TWordDocument;

// A tree parsed from Html; Find gives the element with that id.
struct TTree {
  std::unique_ptr<vyk::THtmlNode> Root;
  explicit TTree(const String& Html) : Root(vyk::THtmlNode::Create(String())) { Root->Parse(Html, true); }
  vyk::THtmlNode* Find(const String& Id) const { return Walk(Root.get(), Id); }
  static vyk::THtmlNode* Walk(vyk::THtmlNode* N, const String& Id) {
    if (N->GetAttribute(u"id") == Id) return N;
    for (int32_t i = 0; i < N->Count(); ++i)
      if (vyk::THtmlNode* f = Walk(N->GetNode(i), Id)) return f;
    return nullptr;
  }
};

std::unique_ptr<TOfficeArtShape> MakeShape(uint32_t Id, std::vector<vyk::TOfficeArtProperty> Props = {}) {
  auto shape = std::make_unique<TOfficeArtShape>(nullptr, vyk::TOfficeArtOwnerKind::okWord);
  shape->ShapeId = Id;
  shape->ShapeType = 1;
  shape->Text = u"box";
  shape->Properties = std::move(Props);
  return shape;
}

vyk::TOfficeArtProperty Prop(uint16_t Id, int32_t Value) {
  vyk::TOfficeArtProperty p;
  p.Id = Id;
  p.Value = Value;
  return p;
}

TEST(WordFloatPlacement, CssPxLengths) {
  const std::pair<std::u16string, int32_t> good[] = {
      {u"12px", 12}, {u" -7PX ", -7}, {u"+3.75px", 3}, {u"0.5px", 0}, {u"-12.9Px", -12}, {u"99999999999px", INT32_MAX}};
  for (const auto& [text, value] : good) {
    int32_t v = -1;
    EXPECT_TRUE(vyk::ParseCssPx(text, v)) << Utf8(text);
    EXPECT_EQ(v, value) << Utf8(text);
  }
  for (const std::u16string text : {u"px", u"5", u"5pt", u"-px", u".5px", u"1e2px", u"5 px", u"--5px", u"5.5.5px", u"a5px"}) {
    int32_t v = -1;
    EXPECT_FALSE(vyk::ParseCssPx(text, v)) << Utf8(text);
    EXPECT_EQ(v, 0) << Utf8(text);
  }
}

TEST(WordFloatPlacement, WrapDistancesAndFloatCss) {
  // Missing distances: 114300 EMU (12 px) at the sides, none above and below.
  const vyk::TRect d = vyk::ShapeWrapDistances(nullptr);
  EXPECT_EQ(d.Left, 12);
  EXPECT_EQ(d.Top, 0);
  EXPECT_EQ(d.Right, 12);
  EXPECT_EQ(d.Bottom, 0);
  const auto shape = MakeShape(1, {Prop(900, 95250), Prop(902, -5), Prop(903, 190500), Prop(901, 2000000000)});
  const vyk::TRect s = vyk::ShapeWrapDistances(shape.get());
  EXPECT_EQ(s.Left, 10);
  EXPECT_EQ(s.Right, 0);
  EXPECT_EQ(s.Bottom, 20);
  EXPECT_EQ(s.Top, 1000);
  struct TCase {
    int32_t X, WrapSide, Top, Height, Kind, Offset;
    std::string Css;
  };
  const TCase cases[] = {
      {200, 0, 0, 50, 0, 10, "float: left;margin: 0px 12px 0px 10px;"},
      {201, 0, 0, 50, 0, 10, "float: right;margin: 0px 10px 0px 12px;"},
      {500, 3, 0, 50, 1, 40, "float: left;margin: 0px 12px 0px 40px;clear: both;"},
      {20, 1, 0, 50, 2, 33, "float: right;margin: 0px 33px 0px 12px;clear: left;"},
      // A float lowered below its own height gets more room below.
      {20, 2, 60, 50, 0, 10, "float: left;margin: 0px 12px 20px 10px;clear: right;"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Utf8(vyk::FloatCss(c.X, c.WrapSide, nullptr, c.Top, c.Height, c.Kind, c.Offset)), c.Css) << c.Css;
  EXPECT_EQ(Utf8(TWordDocument::FloatBottomMarginCss(30, 50, shape.get())), "margin-bottom:50px;");
  EXPECT_EQ(Utf8(TWordDocument::FloatBottomMarginCss(0, 50, nullptr)), "");
  EXPECT_EQ(Utf8(TWordDocument::FloatBottomMarginCss(60, 50, nullptr)), "");
}

TEST(WordFloatPlacement, CellStartIndentsAndContext) {
  const TTree t(
      u"<table><tr><td id=\"cell\"><div id=\"first\"><span id=\"in\"></span></div><p id=\"second\"></p></td></tr></table>"
      u"<div id=\"body\" style=\"margin-left:20px;padding-left:5.5px;margin-right:3px\"><ul><li id=\"item\"></li>"
      u"<li id=\"own\" style=\"margin-left:7px\"></li></ul>"
      u"<div style=\"direction:rtl\"><span id=\"rtl\"></span></div><div style=\"float:left\"><b id=\"floated\"></b></div></div>"
      u"<div class=\"pageheader\" style=\"padding-left:113px;padding-right:57px\"><p id=\"header\"></p></div>");
  EXPECT_TRUE(vyk::IsAtCellStart(t.Find(u"in")));
  EXPECT_FALSE(vyk::IsAtCellStart(t.Find(u"second")));
  EXPECT_FALSE(vyk::IsAtCellStart(t.Find(u"item")));
  vyk::TRect r{0, -30, 10, 20};
  vyk::ClampCellFloatTop(r, t.Find(u"in"), false);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Bottom, 50);
  for (const auto& [id, header] : {std::pair{u"second", false}, std::pair{u"in", true}}) {
    vyk::TRect kept{0, -30, 10, 20};
    vyk::ClampCellFloatTop(kept, t.Find(id), header);
    EXPECT_EQ(kept.Top, -30);
    EXPECT_EQ(kept.Bottom, 20);
  }
  const vyk::TWordAncestorIndent inCell = vyk::AncestorIndentPx(t.Find(u"in"));
  EXPECT_TRUE(inCell.InCell);
  EXPECT_EQ(inCell.Sum, 0);
  EXPECT_EQ(vyk::AncestorIndentPx(t.Find(u"item")).Sum, 20 + 5 + 40);
  EXPECT_EQ(vyk::AncestorIndentPx(t.Find(u"own")).Sum, 20 + 5 + 7);
  EXPECT_FALSE(vyk::AncestorIndentPx(t.Find(u"own")).InCell);

  EXPECT_EQ(vyk::FloatContext(t.Find(u"in")).Kind, 1);
  const vyk::TWordFloatContext item = vyk::FloatContext(t.Find(u"item"));
  EXPECT_EQ(item.Kind, 0);
  EXPECT_EQ(item.Left, 65);
  EXPECT_EQ(item.Right, 3);
  EXPECT_FALSE(item.Rtl);
  EXPECT_TRUE(vyk::FloatContext(t.Find(u"rtl")).Rtl);
  EXPECT_EQ(vyk::FloatContext(t.Find(u"floated")).Kind, 3);
  const vyk::TWordFloatContext header = vyk::FloatContext(t.Find(u"header"));
  EXPECT_EQ(header.Kind, 2);
  EXPECT_EQ(header.PadLeft, 113);
  EXPECT_EQ(header.PadRight, 57);

  EXPECT_FALSE(vyk::HasAlignedHPosition(nullptr));
  EXPECT_TRUE(vyk::HasAlignedHPosition(MakeShape(1, {Prop(911, 2)}).get()));
  EXPECT_FALSE(vyk::HasAlignedHPosition(MakeShape(1, {Prop(911, 0)}).get()));
  EXPECT_FALSE(vyk::HasAlignedHPosition(MakeShape(1, {Prop(911, 6)}).get()));
}

// A document of one Letter section (96 px margins) writing into a div of the body.
class TShapeDocument : public TWordDocument {
 public:
  using TWordDocument::WriteFloatingShape;
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;

  explicit TShapeDocument(const String& Body = u"<div id=\"at\"></div>") {
    FFib[0] = 0xEC;
    FFib[1] = 0xA5;
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\">" + Body + u"</div>", true);
    FBodyNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FNode = TTree::Walk(FRoot.get(), u"at");
    vyk::TWordSection& s = FSections.emplace_back();
    s.PageWidthPx = 816;
    s.PageHeightPx = 1056;
    s.LeftPx = s.RightPx = s.TopPx = s.BottomPx = 96;
    FShapes = std::make_unique<vyk::TOfficeArtShapes>(true);
  }
  TOfficeArtShape* AddShape(uint32_t Id, std::vector<vyk::TOfficeArtProperty> Props = {}) {
    FShapes->Add(MakeShape(Id, std::move(Props)).release());
    return FShapes->GetShape(FShapes->Count() - 1);
  }
  // An anchor at CP 5 of the shape, wrapping and rectangle given in px.
  void Anchor(uint32_t Id, uint8_t Wrap, int32_t X, int32_t Y, int32_t W, int32_t H, bool Below = false) {
    vyk::TWordFloatPic& f = FFloatPics.emplace_back();
    f.Cp = 5;
    f.ShapeId = Id;
    f.WrapType = Wrap;
    f.XaLeft = 15 * X;
    f.YaTop = 15 * Y;
    f.XaRight = 15 * (X + W);
    f.YaBottom = 15 * (Y + H);
    f.BelowText = Below ? 1 : 0;
    f.HorzRelation = 2;
  }
  std::string Html() const { return Utf8(FNode->InnerHTML()); }
};

TEST(WordFloatingShapes, FloatsBesideTheTextTakeTheirSideAndOffset) {
  struct TCase {
    int32_t X;
    std::string Start;
  };
  // Left of 200 px the float stands off the column's left edge by x; right of it by what
  // the column leaves on the right (624 px less x and the width).
  const TCase cases[] = {
      {200, "<div float-atx=\"1\" style=\"float: left;margin: 0px 12px 0px 200px;margin-bottom:10px;\"><div shape-id=\"7\""},
      {201, "<div float-atx=\"1\" style=\"float: right;margin: 0px 323px 0px 12px;margin-bottom:10px;\"><div shape-id=\"7\""},
  };
  for (const TCase& c : cases) {
    TShapeDocument doc;
    doc.AddShape(7);
    doc.Anchor(7, 2, c.X, 10, 100, 50);
    doc.WriteFloatingShape(5, true, nullptr);
    const std::string html = doc.Html();
    EXPECT_EQ(html.rfind(c.Start, 0), 0u) << html;
    // The shape stands at the float's left, lowered by its top; the text below keeps off it.
    EXPECT_NE(html.find("position: relative; border: solid black 1px; left: 0px; top: 10px; width: 100px; height: 50px;"),
              std::string::npos)
        << html;
    EXPECT_FALSE(doc.FHasBackShapes);
  }
  // In a table cell the float is not placed: the side comes from x alone.
  TShapeDocument cell(u"<table><tr><td><div id=\"at\"></div></td></tr></table>");
  cell.AddShape(7);
  cell.Anchor(7, 0, 300, -20, 100, 50);
  cell.WriteFloatingShape(5, true, nullptr);
  const std::string html = cell.Html();
  EXPECT_EQ(html.rfind("<div style=\"float: right;margin: 0px 10px 0px 12px;\">", 0), 0u) << html;
  // Its negative top at the start of the cell becomes 0, the height kept.
  EXPECT_NE(html.find("top: 0px; width: 100px; height: 50px;"), std::string::npos) << html;
  // Right-to-left text with an aligned shape: not placed either.
  TShapeDocument rtl(u"<div style=\"direction:rtl\"><p id=\"at\"></p></div>");
  rtl.AddShape(7, {Prop(911, 3)});
  rtl.Anchor(7, 2, 50, 0, 100, 50);
  rtl.WriteFloatingShape(5, true, nullptr);
  EXPECT_EQ(rtl.Html().rfind("<div style=\"float: left;margin: 0px 12px 0px 10px;\">", 0), 0u) << rtl.Html();
}

TEST(WordFloatingShapes, BehindInFrontAndInline) {
  // A shape marked behind the document (group booleans 0x20 | 0x200000).
  TShapeDocument behind;
  behind.AddShape(7, {Prop(0x03BF, 0x200020)});
  behind.Anchor(7, 2, 40, 10, 100, 50);
  behind.WriteFloatingShape(5, true, nullptr);
  EXPECT_EQ(behind.Html().rfind("<span style=\"position:relative\"><div shape-id=\"7\"", 0), 0u) << behind.Html();
  EXPECT_NE(behind.Html().find("position: absolute;z-index:-100; border: solid black 1px; left: 40px; top: 10px;"),
            std::string::npos)
      << behind.Html();
  EXPECT_TRUE(behind.FHasBackShapes);
  // Below the text without wrapping is behind too; in a header it sets no stacking context.
  TShapeDocument below;
  below.FInHeaderFooter = true;
  below.FHfSection = 0;
  below.AddShape(7);
  below.Anchor(7, 3, 40, 10, 100, 50, true);
  below.WriteFloatingShape(5, true, nullptr);
  EXPECT_NE(below.Html().find("z-index:-100;"), std::string::npos) << below.Html();
  EXPECT_FALSE(below.FHasBackShapes);
  // Wrap none in front of the text; inside a SHAPE field it is an inline block.
  TShapeDocument front;
  front.AddShape(7);
  front.Anchor(7, 3, 40, 10, 100, 50);
  front.WriteFloatingShape(5, true, nullptr);
  EXPECT_EQ(front.Html().rfind("<span style=\"position:relative\"><div shape-id=\"7\"", 0), 0u) << front.Html();
  EXPECT_EQ(front.Html().find("z-index"), std::string::npos);
  TShapeDocument field;
  field.AddShape(7);
  field.Anchor(7, 3, 40, 10, 100, 50);
  field.WriteFloatingShape(5, false, nullptr);
  EXPECT_EQ(field.Html().rfind("<div style=\"position:relative; display: inline-block;\"><div shape-id=\"7\"", 0), 0u)
      << field.Html();
  // Top and bottom alone in a paragraph at the start of a cell keeps the anchor's line below it.
  TShapeDocument topBottom(u"<table><tr><td><div id=\"at\"></div></td></tr></table>");
  topBottom.FAnchorOnlyPara = true;
  topBottom.AddShape(7);
  topBottom.Anchor(7, 1, 0, 4, 100, 50);
  topBottom.WriteFloatingShape(5, true, nullptr);
  EXPECT_EQ(topBottom.Html().rfind("<div style=\"position:relative; display: inline-block; margin-bottom: 22.4px;\">", 0), 0u)
      << topBottom.Html();
}

TEST(WordFloatingShapes, HeaderStoriesOfObjectsPlaceTheirShapesOnThePage) {
  TShapeDocument doc;
  doc.FInHeaderFooter = true;
  doc.FStoryObjectsOnly = true;
  doc.FHfSection = 0;
  doc.FHfHeaderDist = 48;
  doc.FHfTopMargin = 96;
  doc.FHfBodyLimit = 900;
  doc.FHfLeftMargin = 96;
  doc.FHfTextRight = 720;
  doc.FMarginsPx[0] = 96;
  doc.AddShape(7);
  // Top and bottom wrap from 0 to 100 px below the header distance: the body starts below
  // it; the shape stands right of the first section's left margin.
  doc.Anchor(7, 1, 40, 0, 100, 100);
  doc.WriteFloatingShape(5, true, nullptr);
  EXPECT_EQ(doc.FHfPushBottom, 148);
  EXPECT_NE(doc.Html().find("position: absolute; border: solid black 1px; left: 136px; top: 0px;"), std::string::npos)
      << doc.Html();
  EXPECT_FALSE(doc.FHasBackShapes);
  // A shape that ends above the top margin pushes nothing.
  TShapeDocument above;
  above.FInHeaderFooter = above.FStoryObjectsOnly = true;
  above.FHfHeaderDist = 48;
  above.FHfTopMargin = 96;
  above.FHfBodyLimit = 900;
  above.FHfTextRight = 720;
  above.AddShape(7);
  above.Anchor(7, 1, 40, 0, 100, 30);
  above.WriteFloatingShape(5, true, nullptr);
  EXPECT_EQ(above.FHfPushBottom, 0);
}

TEST(WordFloatingShapes, TextBoxPlacementModes) {
  TShapeDocument doc;
  vyk::TWordTextBox box;
  const auto page = MakeShape(1, {Prop(TOfficeArtShape::kPosRelV, 1), Prop(TOfficeArtShape::kPosV, 0)});
  const auto para = MakeShape(2);
  struct TCase {
    uint8_t Wrap, Vert;
    bool Behind, PageShape;
    int32_t Mode;
  };
  const TCase cases[] = {{3, 0, false, false, 2}, {3, 2, false, false, 1}, {3, 1, false, false, 0},
                         {1, 0, true, false, 2},  {2, 2, false, false, 3}, {0, 2, false, false, 3},
                         {2, 0, false, false, 0}, {1, 2, false, false, 0}, {3, 0, false, true, 0}};
  for (const TCase& c : cases) {
    box.WrapType = c.Wrap;
    box.VertRelation = c.Vert;
    EXPECT_EQ(doc.TextBoxPlacementMode(box, c.PageShape ? page.get() : para.get(), c.Behind), c.Mode)
        << int(c.Wrap) << " " << int(c.Vert);
  }
  doc.FInHeaderFooter = true;
  box.WrapType = 3;
  box.VertRelation = 0;
  EXPECT_EQ(doc.TextBoxPlacementMode(box, nullptr, false), 0);
  EXPECT_TRUE(TWordDocument::IsBehindText(nullptr, 3, true));
  EXPECT_FALSE(TWordDocument::IsBehindText(nullptr, 2, true));
  EXPECT_TRUE(TWordDocument::IsBehindText(MakeShape(1, {Prop(0x03BF, 0x200020)}).get(), 2, false));
}

TEST(WordFloatingShapes, AnchorsAndShapeIdsThatNameNothingWriteNothing) {
  TShapeDocument doc;
  doc.AddShape(7);
  doc.Anchor(8, 2, 40, 10, 100, 50);
  doc.WriteFloatingShape(5, true, nullptr);
  doc.WriteFloatingShape(6, true, nullptr);
  EXPECT_EQ(doc.Html(), "");
  doc.FShapes.reset();
  doc.Anchor(7, 2, 40, 10, 100, 50);
  EXPECT_NO_THROW(doc.WriteFloatingShape(5, true, nullptr));
  EXPECT_EQ(doc.Html(), "");
  // Huge rectangles stay numbers.
  TShapeDocument huge;
  huge.AddShape(7);
  vyk::TWordFloatPic& f = huge.FFloatPics.emplace_back();
  f.Cp = 5;
  f.ShapeId = 7;
  f.WrapType = 2;
  f.XaLeft = INT32_MIN;
  f.XaRight = INT32_MAX;
  f.YaTop = INT32_MIN;
  f.YaBottom = INT32_MAX;
  EXPECT_NO_THROW(huge.WriteFloatingShape(5, true, nullptr));
}

TEST(WordFloatingShapes, AnchorLineHeight) {
  TShapeDocument doc;
  EXPECT_FLOAT_EQ(doc.AnchorLineHeight(nullptr), 18.4f);
  const auto line = [](uint16_t DyaLine, uint16_t Mult) {
    vyk::TWordPropertyList p;
    p.Props.push_back({0x6412, {static_cast<uint8_t>(DyaLine), static_cast<uint8_t>(DyaLine >> 8), static_cast<uint8_t>(Mult), 0}});
    return p;
  };
  struct TCase {
    uint16_t DyaLine, Mult;
    float Px;
  };
  const TCase cases[] = {{480, 1, 36.8f}, {40000, 1, 18.4f}, {240, 2, 18.4f}, {65536 - 300, 0, 20.0f},
                         {0, 0, 18.4f},   {150, 0, 18.4f},   {600, 0, 40.0f}};
  for (const TCase& c : cases) {
    const vyk::TWordPropertyList props = line(c.DyaLine, c.Mult);
    doc.FParaProps = &props;
    EXPECT_FLOAT_EQ(doc.AnchorLineHeight(nullptr), c.Px) << c.DyaLine << " " << c.Mult;
  }
  doc.FParaProps = nullptr;
  // A run of 20 half-points is 13.33 px; its line 1.15 times that.
  vyk::TWordPropertyList run;
  run.Props.push_back({0x4A43, {20, 0}});
  EXPECT_NEAR(doc.AnchorLineHeight(&run), 10.0 * 4 / 3 * 1.15, 0.01);
}

// The corpus files beside LibreOffice 24.2's PDFs (pdfimages -list, pages looked at):
// FloatingPictures.doc places its four floating pictures as LibreOffice does, the
// "Square" one floated with the text around it, "Behind text" under the text and "In
// front of text" over it; its "Tight" picture carries the behind-document flag and is
// drawn behind the text, where LibreOffice wraps the text around it. 19 pictures against
// LibreOffice's 20: the missing one is the embedded sheet's preview, drawn here as vector
// graphics. The booking form's text boxes show their Word text with its formatting.
TEST(WordFloatingShapes, CorpusFloatingPicturesAndTextBoxes) {
  const std::filesystem::path dir = CorpusDir() / "doc";
  if (!std::filesystem::exists(dir / "document_FloatingPictures.doc")) GTEST_SKIP() << "no corpus";
  TWordDocument pictures;
  pictures.LoadFromFile(platform::Utf8ToString((dir / "document_FloatingPictures.doc").string()));
  const std::string html = Utf8(pictures.GetHTML());
  ASSERT_EQ(pictures.FFloatPics.size(), 4u);
  for (const char* id : {"1028", "1029", "1030", "1031"})
    EXPECT_NE(html.find("shape-id=\"" + std::string(id) + "\""), std::string::npos) << id;
  EXPECT_NE(html.find("<div float-atx=\"1\" style=\"float: right;"), std::string::npos);
  size_t behind = 0;
  for (size_t at = html.find("z-index:-100;"); at != std::string::npos; at = html.find("z-index:-100;", at + 1)) ++behind;
  EXPECT_EQ(behind, 2u);
  // The shapes behind the text give the part a stacking context of its own.
  EXPECT_TRUE(pictures.FHasBackShapes);
  EXPECT_NE(Utf8(pictures.GetStyles()).find("z-index: 0; isolation: isolate"), std::string::npos);

  TWordDocument form;
  form.LoadFromFile(platform::Utf8ToString(
      (dir / "document_ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc").string()));
  const std::string formHtml = Utf8(form.GetHTML());
  EXPECT_EQ(form.FTextBoxes.size(), 7u);
  EXPECT_NE(formHtml.find("<span style=\"color:#44b649;font-family:'TradeGothic', Arial, sans-serif;font-size:14pt;\">"
                          "kitchener-waterloo</span>"),
            std::string::npos);
}

}  // namespace
}  // namespace tests::word
