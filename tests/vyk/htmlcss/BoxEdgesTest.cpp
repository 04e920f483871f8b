// Box edges, rectangles, flow tests and columns of styled nodes.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {
namespace {

TStyledHTMLNode* Edges(TComputedDocument& Doc, std::u16string_view Id) {
  TStyledHTMLNode* e = Doc.ById(Id);
  EXPECT_NE(e, nullptr);
  if (e) e->CalcBoxEdges();
  return e;
}

// The width token of a border side is written as "%g" writes the pixels: whole numbers
// as their digits, anything else through the general form.
TEST(BoxEdges, BorderWidthTokenText) {
  const struct {
    std::u16string_view Width;
    const char16_t* Text;
  } cases[] = {{u"0", u"0px"},       {u"3px", u"3px"},         {u"2.5px", u"2.5px"},  {u"999999px", u"999999px"},
               {u"1000000px", u"1e+06px"}, {u"0.1px", u"0.1px"}, {u"1234567px", u"1.23457e+06px"}, {u"thick", u"5px"}};
  for (const auto& k : cases) {
    TComputedDocument doc(u"<div id=a style='border-top: solid; border-top-width: " + String(k.Width) + u"'>x</div>");
    TStyledHTMLNode* a = doc.ById(u"a");
    ASSERT_NE(a, nullptr);
    TMeasure m;
    const TCSSToken t = TBaseElementStyle::BorderSideToken(a->BaseStyle(), 0, 0, m, 0);
    EXPECT_EQ(String(std::u16string_view(t.Name)), k.Text) << StyleU8(String(k.Width));
  }
}

TEST(BoxEdges, BordersMarginsPaddingsInPixels) {
  TComputedDocument doc(
      u"<div id=a style='border-top: 0.00005px solid red; border-left: 2px solid; margin: 0 16px 0 10px;"
      u" padding: 1px 2px 3px 4px'>x</div>"
      u"<div id=b style='margin-left: 10px; margin-top: 0; padding-left: 7px; border-left: 3px solid'>y</div>"
      u"<div id=r style='margin-left: 1em; margin-right: 5px'>r</div>"
      u"<p id=c dir=rtl style='padding-left: 3px; padding-right: 9px'>z</p>"
      u"<table><tr><td id=d style='margin-left: 8px'>w</td></tr></table>");
  TStyledHTMLNode* a = Edges(doc, u"a");
  EXPECT_EQ(a->BorderTop, 0.0f);
  EXPECT_EQ(a->BorderLeft, 2.0f);
  EXPECT_EQ(a->MarginLeft, 10.0f);
  EXPECT_EQ(a->MarginRight, 16.0f);
  EXPECT_EQ(a->PaddingTop, 1.0f);
  EXPECT_EQ(a->PaddingRight(), 2.0f);
  EXPECT_EQ(a->PaddingBottom, 3.0f);
  EXPECT_EQ(a->PaddingLeft(), 4.0f);
  EXPECT_EQ(a->LeftDelta(), 16.0f);
  EXPECT_EQ(a->OuterDeltaX(), 28.0f);
  EXPECT_EQ(a->InnerDeltaX(), 6.0f);
  // Margins that depend on the font or the container are left to layout.
  TStyledHTMLNode* r = doc.ById(u"r");
  r->MarginLeft = r->MarginRight = 1;
  r->CalcBoxEdges();
  EXPECT_EQ(r->MarginLeft, 1.0f);
  EXPECT_EQ(r->MarginRight, 1.0f);
  // Vertical writing exchanges top with left and bottom with right.
  TStyledHTMLNode* b = doc.ById(u"b");
  b->SetFlag(efVertical, true);
  b->CalcBoxEdges();
  EXPECT_EQ(b->MarginTop, 10.0f);
  EXPECT_EQ(b->MarginLeft, 0.0f);
  EXPECT_EQ(b->PaddingTop, 7.0f);
  EXPECT_EQ(b->FPaddingLeft, 0.0f);
  EXPECT_EQ(b->BorderTop, 3.0f);
  EXPECT_EQ(b->BorderLeft, 0.0f);
  // Under rtl the paddings are read mirrored.
  TStyledHTMLNode* c = Edges(doc, u"c");
  EXPECT_EQ(c->PaddingLeft(), 9.0f);
  EXPECT_EQ(c->PaddingRight(), 3.0f);
  // Table cells take no margins here.
  EXPECT_EQ(Edges(doc, u"d")->MarginLeft, 0.0f);
}

// A side whose style is none or hidden is no border, whatever width it would take: a
// cell with "border-left:none" beside a drawn bottom border showed a medium left one.
TEST(BoxEdges, ASideWithoutAStyleHasNoWidth) {
  TComputedDocument doc(
      u"<div id=a style='border-left:none;border-bottom:solid black 1px'>x</div>"
      u"<div id=b style='border:4px solid;border-right:hidden;border-top-style:none'>y</div>"
      u"<div id=c style='border-left:2px dotted;border-left-style:none'>z</div>"
      u"<div id=d style='border-left-style:none;border-left:2px dotted'>w</div>");
  const struct {
    const char16_t* Id;
    float Sides[4];  // top, right, bottom, left
  } cases[] = {{u"a", {0, 0, 1, 0}}, {u"b", {0, 0, 4, 4}}, {u"c", {0, 0, 0, 0}}, {u"d", {0, 0, 0, 2}}};
  for (const auto& k : cases) {
    TStyledHTMLNode* e = Edges(doc, k.Id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->BorderTop, k.Sides[0]) << StyleU8(String(k.Id));
    EXPECT_EQ(e->BorderRight, k.Sides[1]) << StyleU8(String(k.Id));
    EXPECT_EQ(e->BorderBottom, k.Sides[2]) << StyleU8(String(k.Id));
    EXPECT_EQ(e->BorderLeft, k.Sides[3]) << StyleU8(String(k.Id));
  }
}

TEST(BoxEdges, RectanglesFromTheMarginBox) {
  TComputedDocument doc(u"<div id=a style='margin: 10px; padding: 5px; border: 2px solid'>x</div>");
  TStyledHTMLNode* a = Edges(doc, u"a");
  a->MarginTop = a->MarginBottom = 10;  // set by layout
  a->OuterRect = {0, 0, 200, 100};
  a->CalcRects();
  EXPECT_EQ(a->InnerWidth, 200.0f - 20 - 10 - 4);
  EXPECT_EQ(a->InnerHeight, 100.0f - 20 - 10 - 4);
  const TRectF inner = a->InnerRect();
  EXPECT_EQ(inner.Left, 17.0f);
  EXPECT_EQ(inner.Top, 17.0f);
  EXPECT_EQ(inner.Right, 183.0f);
  EXPECT_EQ(inner.Bottom, 83.0f);
  EXPECT_EQ(a->BorderRect().Left, 10.0f);
  EXPECT_EQ(a->PaddingRect().Left, 12.0f);
  a->OffsetRects(5, -5);
  EXPECT_EQ(a->OuterRect.Left, 5.0f);
  EXPECT_EQ(a->OuterRect.Top, -5.0f);
  EXPECT_EQ(a->CalcWidth(), 200.0f);
  EXPECT_EQ(a->MaxHeight(), 1073741824.0f);
  EXPECT_EQ(a->MinHeight(), 0.0f);
}

TEST(BoxEdges, ColumnsAndTheColumnBoxWidth) {
  TComputedDocument doc(
      u"<div id=a style='column-width: 200px; column-gap: 20px'><p id=b>x</p>"
      u"<p id=f style='position: absolute'>y</p></div>"
      u"<div id=c style='column-count: 3; column-gap: 20px'><p id=d>z</p></div><div id=e>w</div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  a->InnerWidth = 640;
  EXPECT_EQ(a->ColumnCount(), 3);
  a->InnerWidth = 100;
  EXPECT_EQ(a->ColumnCount(), 0);
  EXPECT_EQ(doc.ById(u"e")->ColumnCount(), 1);
  TStyledHTMLNode* c = doc.ById(u"c");
  c->InnerWidth = 641;
  EXPECT_EQ(c->ColumnCount(), 3);
  TStyledHTMLNode* d = doc.ById(u"d");
  d->FindContainer();
  ASSERT_EQ(d->Container, c);
  // Asked first: the column box width is made with the container's rare data.
  const float* columnBox = d->ContainerWidthRef();
  EXPECT_EQ(columnBox, &c->NodeRareData().FColumnBoxWidth);
  EXPECT_EQ(c->NodeRareData().FColumnBoxWidth, 200.0f);  // (641 - 40) / 3, whole pixels
  d->FSpansColumns = true;
  EXPECT_EQ(d->ContainerWidthRef(), &c->InnerWidth);
  TStyledHTMLNode* f = doc.ById(u"f");
  f->FindContainer();
  ASSERT_EQ(f->Container, a);
  a->InnerWidth = 640;
  EXPECT_EQ(f->ContainerWidthRef(), &a->InnerWidth);
}

TEST(BoxEdges, MarginCollapsingConditions) {
  TComputedDocument doc(
      u"<p id=a>x</p><p id=b style='border-top: 1px solid'>x</p><p id=c style='padding-top: 1px'>x</p>"
      u"<p id=d style='float: left'>x</p><table id=e><tr><td>x</td></tr></table>"
      u"<p id=f style='margin-bottom: auto'>x</p>");
  struct TCase {
    const char16_t* Id;
    bool Top, Right, Bottom;
  };
  for (const TCase& c : {TCase{u"a", true, true, true}, TCase{u"b", false, true, true}, TCase{u"c", false, true, true},
                         TCase{u"d", false, false, false}, TCase{u"e", false, false, false},
                         TCase{u"f", true, true, false}}) {
    TStyledHTMLNode* e = Edges(doc, c.Id);
    EXPECT_EQ(e->CanCollapseMargin(0), c.Top) << StyleU8(c.Id);
    EXPECT_EQ(e->CanCollapseMargin(1), c.Right) << StyleU8(c.Id);
    EXPECT_EQ(e->CanCollapseMargin(2), c.Bottom) << StyleU8(c.Id);
  }
  EXPECT_TRUE(doc.ById(u"a")->MarginIsSet(0));
  EXPECT_FALSE(doc.ById(u"f")->MarginIsSet(2));
  EXPECT_FALSE(doc.ById(u"d")->MarginIsSet(0));
  EXPECT_FALSE(doc.ById(u"e")->MarginIsSet(0));
}

TEST(BoxEdges, FlowAndFormattingContexts) {
  TComputedDocument doc(
      u"<div id=pos style='position: relative'><div id=blk>"
      u"<span id=inl>x</span><span id=ib style='display: inline-block'>y</span>"
      u"<div id=fl style='float: right'>z</div><div id=ov style='overflow: hidden'>w</div>"
      u"<div id=ab style='position: absolute'>v</div><table id=tb><tr><td id=td>u</td></tr></table>"
      u"<div id=tr style='transform: rotate(10deg)'>t</div></div></div>");
  struct TCase {
    const char16_t* Id;
    bool InFlow, Block, BlockOrInline, BlockContainer, AbsoluteContainer;
  };
  const TCase cases[] = {
      {u"blk", true, true, true, false, false},  {u"inl", true, false, false, false, false},
      {u"ib", true, false, true, true, false},   {u"fl", false, true, true, true, true},
      {u"ov", true, true, true, true, false},    {u"ab", false, true, true, true, true},
      {u"tb", true, true, true, true, false},    {u"td", true, false, true, true, false},
      {u"tr", true, true, true, false, true},    {u"pos", true, true, true, false, true},
  };
  for (const TCase& c : cases) {
    TStyledHTMLNode* e = doc.ById(c.Id);
    ASSERT_NE(e, nullptr) << StyleU8(c.Id);
    EXPECT_EQ(e->InFlow(), c.InFlow) << StyleU8(c.Id);
    EXPECT_EQ(e->IsBlock(), c.Block) << StyleU8(c.Id);
    EXPECT_EQ(e->IsBlockOrInlineBlock(), c.BlockOrInline) << StyleU8(c.Id);
    EXPECT_EQ(e->IsBlockContainer(), c.BlockContainer) << StyleU8(c.Id);
    EXPECT_EQ(e->IsAbsoluteContainer(), c.AbsoluteContainer) << StyleU8(c.Id);
  }
  EXPECT_EQ(doc.ById(u"inl")->PositionedParent(), doc.ById(u"pos"));
  EXPECT_EQ(doc.ById(u"pos")->PositionedParent(), &doc.Root());
}

}  // namespace
}  // namespace vyk::tests
