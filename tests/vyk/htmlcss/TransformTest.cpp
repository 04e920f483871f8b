// Transform lists reduced to flat items, their origin, the component accessors and the
// backface test, read from styled documents.
#include "vyk/htmlcss/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk::tests {
namespace {

const char* const kKindNames[] = {"none",   "translate", "translateX", "translateY", "translateZ",
                                  "translate3d", "rotate", "rotateX", "skew", "scale",
                                  "scaleX", "scaleY", "matrix", "rotateZ", "scale3d",
                                  "skewX", "skewY", "matrix3d", "rotate3d", "perspective"};

std::string Items(const TTransform& T) {
  std::string out;
  for (const TTransformItem& item : T.Items) {
    if (!out.empty()) out += " ";
    out += kKindNames[item.Kind];
    out += "(";
    for (size_t i = 0; i < item.Values.size(); ++i) {
      if (i) out += ",";
      out += StyleNumber(std::round(item.Values[i].FValue * 1000) / 1000);
      out += StyleU8(MeasureUnitText(item.Values[i].FMUnit));
    }
    out += ")";
  }
  return out;
}

std::string ParseTransform(const String& Text) {
  TTransform t;
  TCSSTokens tokens = CSSValueTokens(Text);
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  t.Parse(ts);
  return Items(t);
}

struct TransformCase {
  const char16_t* Value;
  const char* Expected;
};

// Bare numbers read as pixels, as every measure does; the painter takes their number.
const TransformCase kCases[] = {
    {u"translate(10px)", "translate(10px,0px)"},
    {u"translate(10px, 20%)", "translate(10px,20%)"},
    {u"translateX(5px) translateY(6px)", "translateX(5px) translateY(6px)"},
    {u"scale(2)", "scale(2px,2px)"},
    {u"scale3d(2, 3, 4)", "scale(2px,3px)"},
    {u"scale3d(1, 1, 4)", ""},
    {u"rotate(0deg)", "rotate(0deg)"},
    {u"rotateZ(0deg)", ""},
    {u"rotateZ(30deg)", "rotate(30deg)"},
    // angles keep their unit
    {u"rotate(0.5turn)", "rotate(180deg)"},
    {u"rotate(3.14159rad)", "rotate(180deg)"},
    {u"rotate(200grad)", "rotate(180deg)"},
    {u"rotate3d(0, 0, -1, 45deg)", "rotate(-45deg)"},
    {u"rotate3d(1, 0, 0, 45deg)", ""},
    {u"skewX(90deg)", "scale(0,0)"},
    {u"skew(30deg)", "matrix(1,0,0.577,1,0,0)"},
    {u"skew(0deg)", "skew(0deg)"},
    {u"skewY(0)", ""},
    {u"matrix(1, 2, 3, 4, 5, 6)", "matrix(1px,2px,3px,4px,5px,6px)"},
    {u"matrix3d(1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,0,1)", "matrix(1px,0px,0px,1px,10px,20px)"},
    {u"matrix3d(1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1)", ""},
    {u"translate(1px) matrix3d(1,0,0.5,0, 0,1,0,0, 0,0,1,0, 0,0,0,1) scale(2)", "translate(1px,0px)"},
    {u"perspective(500px) translateZ(10px) rotate(10deg)", ""},
    {u"scale(2) perspective(500px) rotateX(10deg) rotate(10deg)", "scale(2px,2px)"},
    {u"perspective(500px) rotate(10deg)", "rotate(10deg)"},
    {u"rotate(5deg) rotateY(45deg) scale(2)", "rotate(5deg)"},
    {u"none", "none()"},
};

class TransformParse : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformParse, NormalisesTheList) {
  EXPECT_EQ(ParseTransform(GetParam().Value), GetParam().Expected) << StyleU8(GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransformParse, ::testing::ValuesIn(kCases));

std::string OriginText(TStyledHTMLNode* E) {
  TTransform t;
  E->BaseStyle()->GetTransform(t, false);
  return StyleU8(t.OriginX.AsString()) + (t.OriginX.Flags.Contains(mfCenter) ? "c" : "") + " " +
         StyleU8(t.OriginY.AsString()) + (t.OriginY.Flags.Contains(mfCenter) ? "c" : "");
}

TEST(Transform, OriginFromTheStyledDocument) {
  TComputedDocument doc(u"<p id=a>x</p><p id=b>y</p><p id=c>z</p><p id=d>w</p>",
                        u"p { transform: rotate(1deg) } #a { transform-origin: top left }"
                        u" #b { transform-origin: 10px } #c { transform-origin: right 20% }");
  EXPECT_EQ(OriginText(doc.ById(u"a")), "0% 0%");
  EXPECT_EQ(OriginText(doc.ById(u"b")), "10px 0c");
  EXPECT_EQ(OriginText(doc.ById(u"c")), "100% 20%");
  EXPECT_EQ(OriginText(doc.ById(u"d")), "0c 0c");
  TTransform t;
  doc.ById(u"a")->BaseStyle()->GetTransform(t, false);
  EXPECT_EQ(Items(t), "rotate(1deg)");
  EXPECT_TRUE(doc.ById(u"a")->BaseStyle()->HasTransform());
}

TEST(Transform, ComponentAccessorsFindOrAppend) {
  TComputedDocument doc(u"<p id=a>x</p>", u"#a { transform: translate(10%, 4px) scale(3) }");
  TStyledHTMLNode* e = doc.ById(u"a");
  e->OuterRect = {0, 0, 120, 50};
  e->MarginLeft = 10;
  e->MarginRight = 10;
  TTransform t;
  e->BaseStyle()->GetTransform(t, true);
  TMeasure* x = t.TranslateXItem(false);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Parent, &t.RefWidth);
  EXPECT_FLOAT_EQ(t.RefWidth, 100);
  EXPECT_FLOAT_EQ(x->PxF(), 10);
  EXPECT_FLOAT_EQ(t.TranslateYItem(false)->FValue, 4);
  EXPECT_FLOAT_EQ(t.ScaleYItem(false)->FValue, 3);
  EXPECT_EQ(t.RotateItem(false), nullptr);
  TMeasure* r = t.RotateItem(true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Items(t), "translate(10%,4px) scale(3px,3px) rotate(0)");
  EXPECT_EQ(t.RotateXItem(true)->FValue, 0);
}

TEST(Transform, RunningTransitionsSetComponents) {
  TComputedDocument doc(u"<p id=a>x</p>", u"#a { transition: transform 1s; transform: scale(2) }");
  TBaseElementStyle* s = doc.ById(u"a")->BaseStyle();
  for (auto [name, value] : {std::pair{u"transform.x", 5.0f}, {u"transform.sy", 0.5f}, {u"transform.r", 30.0f}}) {
    auto* tr = new TCSSTransition;
    tr->SetActive(true);
    *tr->ValueTarget() = value;
    s->Transitions()->AddObject(name, tr);
  }
  TTransform t;
  s->GetTransform(t, false);
  EXPECT_EQ(Items(t), "scale(2px,2px)");
  s->GetTransform(t, true);
  EXPECT_EQ(Items(t), "scale(2px,0.5px) rotate(30) translateX(5px)");
}

struct BackfaceCase {
  const char16_t* Css;
  bool Hidden;
};

const BackfaceCase kBackfaceCases[] = {
    {u"#c { backface-visibility: hidden; transform: rotateY(180deg) }", true},
    {u"#c { backface-visibility: hidden; transform: scaleX(-1) }", false},
    {u"#c { backface-visibility: visible; transform: rotateY(180deg) }", false},
    {u"#c { backface-visibility: hidden; transform: rotateY(-100deg) }", true},
    {u"#c { backface-visibility: hidden; transform: rotateY(-100deg) }"
     u" #p { transform-style: preserve-3d; transform: rotateY(100deg) }",
     false},
    {u"#c { backface-visibility: hidden; transform: rotateY(-100deg) }"
     u" #p { transform-style: preserve-3d; transform: rotateY(100deg); opacity: 0.5 }",
     true},
    {u"#c { backface-visibility: hidden; transform: rotateX(0.5turn) }", true},
};

class TransformBackface : public ::testing::TestWithParam<BackfaceCase> {};

TEST_P(TransformBackface, FollowsPreserve3dAncestors) {
  TComputedDocument doc(u"<div id=p><div id=c>x</div></div>", GetParam().Css);
  EXPECT_EQ(doc.ById(u"c")->BaseStyle()->BackfaceHidden(), GetParam().Hidden) << StyleU8(GetParam().Css);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransformBackface, ::testing::ValuesIn(kBackfaceCases));

}  // namespace
}  // namespace vyk::tests
