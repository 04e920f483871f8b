// The vertical margins of atomic inline boxes (inline-blocks, pictures, inline tables)
// in a laid-out document: the line aligns each box by its margin box, whatever its
// vertical-align, so the border box stands its top margin below where the margin box
// starts. Before, the top margin was taken off twice and the box stood at its line's
// top (a 6em inline-block with "margin: 1em 0" in an 8em div started at the div's top).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk::tests {
namespace {

struct TMarginCase {
  const char* Name;
  const char16_t* Html;
  // The border box of the element "a" from the top of its parent's content box.
  float Top, Bottom;
};

// 20 px text; every box 20 px of margin above and below.
const TMarginCase kCases[] = {
    {"InlineBlockOnTheBaseline",
     u"<div><div id=a style='display:inline-block;width:60px;height:60px;margin:20px 0'></div>x</div>", 20, 80},
    {"InlineBlockAtTheTop",
     u"<div style='height:160px'><div id=a style='display:inline-block;width:120px;height:120px;margin:20px 0;"
     u"vertical-align:top'></div></div>",
     20, 140},
    {"InlineBlockAtTheBottom",
     u"<div><div id=a style='display:inline-block;width:60px;height:60px;margin:20px 0;vertical-align:bottom'></div>"
     u"x</div>",
     20, 80},
    {"InlineBlockWithText", u"<div><div id=a style='display:inline-block;width:60px;margin:20px 0'>text</div>x</div>",
     20, 40},
    {"PictureOnTheBaseline", u"<div><img id=a style='width:60px;height:60px;margin:20px 0'>x</div>", 20, 80},
    {"PictureAtTheTop", u"<div><img id=a style='width:60px;height:60px;margin:20px 0;vertical-align:top'>x</div>", 20,
     80},
    {"PictureAtTheBottom", u"<div><img id=a style='width:60px;height:60px;margin:20px 0;vertical-align:bottom'>x</div>",
     20, 80},
    // Unequal margins: the box's margin box stands on the baseline.
    {"UnequalMargins",
     u"<div><div id=a style='display:inline-block;width:60px;height:60px;margin:5px 0 30px'></div>x</div>", 5, 65},
    // The case: 1em above a 6em box in an 8em div.
    {"SixEmInEightEm",
     u"<div style='height:8em'><div id=a style='display:inline-block;width:6em;height:6em;margin:1em 0;"
     u"vertical-align:top'></div></div>",
     20, 140},
};

class TAtomicMargins : public testing::TestWithParam<TMarginCase> {};

TEST_P(TAtomicMargins, TheMarginBoxIsAligned) {
  const TMarginCase& c = GetParam();
  auto doc = std::make_unique<THtDocument>(&THtCanvasGP::ClassInfo, false);
  doc->Parse(String(u"<html><body style='margin:0;font:20px/1 \"DejaVu Sans\"'>") + c.Html + u"</body></html>");
  doc->CalcSize(400, 100);
  TElement* a = nullptr;
  for (THtNode* n = doc.get(); n && !a; n = n->NextNode())
    if (n->Attributes() && n->GetAttribute(u"id") == u"a") a = TElement::From(n);
  ASSERT_NE(a, nullptr);
  const TRectF r = a->BorderRect();
  EXPECT_FLOAT_EQ(r.Top + a->RealTop(), c.Top);
  EXPECT_FLOAT_EQ(r.Bottom + a->RealTop(), c.Bottom);
  // The line holds the margin box: the parent reaches at least to its bottom edge.
  TElement* parent = TElement::From(a->Parent());
  ASSERT_NE(parent, nullptr);
  EXPECT_GE(parent->BorderRect().Bottom + parent->RealTop(), c.Bottom + a->MarginBottom - 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Layout, TAtomicMargins, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace vyk::tests
