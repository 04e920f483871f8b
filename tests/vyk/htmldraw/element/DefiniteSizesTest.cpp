// Used widths and heights before layout: auto, set and positioned widths, columns,
// percentage heights and aspect ratios.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"

namespace vyk::tests {
namespace {

constexpr float NoMax = 1e9f;

// #c given a laid-out inner width (and a margin box as wide), definite when Definite.
void SizeContainer(TElement* C, float Width, bool Definite, float Height = 0) {
  C->InnerWidth = Width;
  C->InnerHeight = Height;
  C->OuterRect = TRectF{0, 0, Width, Height};
  if (Definite) C->SizeFlags |= SizeFlagBit(sfDefiniteWidth);
}

TEST(DefiniteSizes, AbsoluteBetweenLeftAndRight) {
  TTestDocument d(
      u"<div id=c style='position:relative'><div id=a style='position:absolute;left:10px;right:10px'>x</div>"
      u"<div id=b style='position:absolute;left:10px'>y</div></div>");
  TElement* c = d.ById(u"c");
  SizeContainer(c, 300, true);
  TElement* a = d.ById(u"a");
  ASSERT_EQ(a->Container, c);
  EXPECT_TRUE(a->CalcDefiniteWidth(0, 0, NoMax));
  EXPECT_FLOAT_EQ(a->InnerWidth, 280 - float(a->VScrollBarWidth()));
  EXPECT_FALSE(d.ById(u"b")->CalcDefiniteWidth(0, 0, NoMax));  // shrinks to its content
}

TEST(DefiniteSizes, AutoWidths) {
  struct TCase {
    float Container, DX;
    float Width;
  };
  const TCase cases[] = {{40, 10, 40}, {300, 10, 290}, {100, 50, 60}, {30, 10, 30}};
  for (const TCase& k : cases) {
    TTestDocument d(u"<div id=c><p id=p>x</p></div>");
    SizeContainer(d.ById(u"c"), k.Container, true);
    TElement* p = d.ById(u"p");
    EXPECT_FALSE(p->CalcDefiniteWidth(k.DX, 0, NoMax));
    EXPECT_FLOAT_EQ(p->InnerWidth, k.Width) << k.Container << " less " << k.DX;
  }
  EXPECT_FLOAT_EQ(AutoWidthFloor(30, 40), 40);
  EXPECT_FLOAT_EQ(AutoWidthFloor(30, 20), 30);
  EXPECT_FLOAT_EQ(AutoWidthFloor(70, 20), 70);
}

TEST(DefiniteSizes, SetWidthsAndLimits) {
  TTestDocument d(
      u"<div id=c><p id=px style='width:120px'>x</p><p id=pct style='width:50%'>y</p>"
      u"<p id=lim style='width:500px'>z</p></div>");
  TElement* c = d.ById(u"c");
  SizeContainer(c, 300, true);
  EXPECT_TRUE(d.ById(u"px")->CalcDefiniteWidth(0, 0, NoMax));
  EXPECT_FLOAT_EQ(d.ById(u"px")->InnerWidth, 120);
  EXPECT_TRUE(d.ById(u"pct")->CalcDefiniteWidth(0, 0, NoMax));
  EXPECT_FLOAT_EQ(d.ById(u"pct")->InnerWidth, 150);
  EXPECT_TRUE(d.ById(u"lim")->CalcDefiniteWidth(0, 0, 200));
  EXPECT_FLOAT_EQ(d.ById(u"lim")->InnerWidth, 200);
  c->SizeFlags = 0;  // a percentage of an indefinite container falls back to auto
  EXPECT_FALSE(d.ById(u"pct")->CalcDefiniteWidth(0, 0, NoMax));
  d.ById(u"px")->SetUserWidth(77);
  d.Doc->SizingElement = d.ById(u"px");
  EXPECT_TRUE(d.ById(u"px")->CalcDefiniteWidth(0, 0, NoMax));
  EXPECT_FLOAT_EQ(d.ById(u"px")->InnerWidth, float(d.ById(u"px")->GetUserWidth()));
}

TEST(DefiniteSizes, ColumnWidths) {
  struct TCase {
    const char16_t* Gap;
    float Width;
  };
  const TCase cases[] = {{u"column-gap:20px", 90}, {u"", 92}, {u"column-gap:400px", 0}};
  for (const TCase& k : cases) {
    TTestDocument d(String(u"<div id=c style='column-count:3;font-size:16px;") + k.Gap + u"'><p id=p>x</p>" +
                    u"<p id=span>y</p></div>");
    SizeContainer(d.ById(u"c"), 310, true);
    EXPECT_FLOAT_EQ(d.ById(u"p")->ColumnWidth(), k.Width) << ElementU8(k.Gap);
    d.ById(u"span")->FSpansColumns = true;
    EXPECT_FLOAT_EQ(d.ById(u"span")->ColumnWidth(), 310);
  }
  TTestDocument one(u"<div id=c><p id=p>x</p></div>");
  SizeContainer(one.ById(u"c"), 310, true);
  EXPECT_FLOAT_EQ(one.ById(u"p")->ColumnWidth(), 310);
}

TEST(DefiniteSizes, Heights) {
  TTestDocument d(
      u"<div id=c><p id=pct style='height:50%'>x</p><p id=abs style='position:absolute;height:50%'>y</p>"
      u"<p id=px style='height:40px;max-height:30px'>z</p><p id=auto>w</p></div>"
      u"<div id=r style='position:relative'><p id=tb style='position:absolute;top:10px;bottom:20px'>v</p></div>");
  TElement* c = d.ById(u"c");
  SizeContainer(c, 300, true, 200);
  TElement* pct = d.ById(u"pct");
  pct->ContentHeight = 33;
  EXPECT_FALSE(pct->CalcDefiniteHeight());
  EXPECT_FLOAT_EQ(pct->InnerHeight, 33);
  EXPECT_TRUE(d.ById(u"abs")->CalcDefiniteHeight());
  c->SizeFlags |= SizeFlagBit(sfDefiniteHeight);
  EXPECT_TRUE(pct->CalcDefiniteHeight());
  EXPECT_FLOAT_EQ(pct->InnerHeight, 100);
  EXPECT_TRUE(d.ById(u"px")->CalcDefiniteHeight());
  EXPECT_FLOAT_EQ(d.ById(u"px")->InnerHeight, 30);
  EXPECT_FALSE(d.ById(u"auto")->CalcDefiniteHeight());
  TElement* r = d.ById(u"r");
  SizeContainer(r, 300, true, 200);
  TElement* tb = d.ById(u"tb");
  ASSERT_EQ(tb->Container, r);
  EXPECT_TRUE(tb->CalcDefiniteHeight());
  EXPECT_FLOAT_EQ(tb->InnerHeight, 170 + r->InnerDeltaY());
}

// A border-box size smaller than its borders and padding leaves an empty content box,
// so the border box is the edges alone (CSS Box Sizing 3, "floored at zero").
TEST(DefiniteSizes, BorderBoxSizesSmallerThanTheirEdgesFloorAtZero) {
  TTestDocument d(
      u"<!DOCTYPE html><body style='margin:0'><div id=s style='box-sizing:border-box; width:4px; height:4px; "
      u"padding:5px; border:1px solid black'></div>"
      u"<div id=p style='box-sizing:padding-box; width:2px; height:2px; padding:3px'></div></body>");
  d.Doc->CalcSize(400, 300);
  for (const char16_t* id : {u"s", u"p"}) {
    TElement* e = d.ById(id);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->InnerWidth, 0) << platform::StringToUtf8(id);
    EXPECT_FLOAT_EQ(e->InnerHeight, 0) << platform::StringToUtf8(id);
  }
  TElement* s = d.ById(u"s");
  EXPECT_FLOAT_EQ(s->OuterRect.Right - s->OuterRect.Left, 12);
  EXPECT_FLOAT_EQ(s->OuterRect.Bottom - s->OuterRect.Top, 12);
  TElement* p = d.ById(u"p");
  EXPECT_FLOAT_EQ(p->OuterRect.Bottom - p->OuterRect.Top, 6);
}

TEST(DefiniteSizes, AspectRatio) {
  TTestDocument d(
      u"<div id=c><div id=two style='aspect-ratio:2'>x</div><div id=tall style='aspect-ratio:1/10000'>y</div>"
      u"<div id=clip style='aspect-ratio:2;overflow:hidden'>z</div><span id=inl style='aspect-ratio:2'>w</span>"
      u"</div>");
  TElement* two = d.ById(u"two");
  two->InnerWidth = 200;
  EXPECT_FLOAT_EQ(two->AspectRatioHeight(), 100);
  EXPECT_TRUE(d.Doc->AspectApplied);
  EXPECT_FLOAT_EQ(two->AspectRatioMinHeight(40), 100);
  EXPECT_FLOAT_EQ(two->AspectRatioMinHeight(140), 140);
  TElement* clip = d.ById(u"clip");
  clip->InnerWidth = 200;
  EXPECT_FLOAT_EQ(clip->AspectRatioMinHeight(140), 100);
  TElement* tall = d.ById(u"tall");
  tall->InnerWidth = 200;
  EXPECT_FLOAT_EQ(tall->AspectRatioHeight(), 100000);
  d.ById(u"inl")->InnerWidth = 200;
  EXPECT_FLOAT_EQ(d.ById(u"inl")->AspectRatioHeight(), 0);  // inline boxes take none
  two->ContentHeight = 10;
  EXPECT_FALSE(two->CalcDefiniteHeight());
  EXPECT_FLOAT_EQ(two->InnerHeight, 100);
  d.Doc->IgnoreAspectRatio = true;
  EXPECT_FALSE(d.Doc->AspectSeen);
  EXPECT_FLOAT_EQ(two->AspectRatioHeight(), 0);
  EXPECT_TRUE(d.Doc->AspectSeen);
}

}  // namespace
}  // namespace vyk::tests
