// Paragraph frames holding only pictures placed outside the text lose their height: the
// markup scan, the CSS number reader and the frame rule with its edge cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordFrame.h"

namespace tests::word {
namespace {

using platform::String;

// A row passes when the scan reports what the markup holds besides pictures. Blanks, &nbsp;, br
// and bare div or span tags set neither flag, while &amp; counts as text. Attributes decide the
// rest: class f12 and a color style pass on a span, but class x1, an id or position:absolute make
// the tag other markup.
TEST(WordFrameFlow, ScanCellMarkupStopsAtTextOrOtherMarkup) {
  struct TCase {
    const char16_t* Markup;
    bool Text, Other;
    int32_t Images;
    // Sum of the img width attributes: 120 + 30 = 150 in the second row, where the upper-case tag
    // counts too.
    int64_t Width;
  };
  const TCase cases[] = {
      {u" \t\r\n&nbsp;<div><span class=\"f12\"></span><br></div>", false, false, 0, 0},
      {u"<img width=\"120\" height=\"5\" src=\"a.png\" alt=\"\" loading=\"lazy\"><IMG WIDTH=\"30\"/>", false, false, 2, 150},
      {u"<span>x</span>", true, false, 0, 0},
      {u"&amp;", true, false, 0, 0},
      {u"<p></p>", false, true, 0, 0},
      {u"<div></p>", false, true, 0, 0},
      {u"<div style=\"position:absolute\"></div>", false, true, 0, 0},
      {u"<span style=\"color:red\"></span>", false, false, 0, 0},
      {u"<span class=\"x1\"></span>", false, true, 0, 0},
      {u"<div id=\"a\"></div>", false, true, 0, 0},
      // width is an img attribute only.
      {u"<div width=\"5\"></div>", false, true, 0, 0},
      // The scan stops at the text: the image after it is not counted.
      {u"a<img width=\"10\">", true, false, 0, 0},
  };
  for (const TCase& c : cases) {
    const vyk::TCellMarkupScan scan = vyk::ScanCellMarkup(c.Markup);
    const std::string what = Utf8(c.Markup);
    EXPECT_EQ(scan.HasText, c.Text) << what;
    EXPECT_EQ(scan.HasOtherMarkup, c.Other) << what;
    EXPECT_EQ(scan.ImageCount, c.Images) << what;
    EXPECT_EQ(scan.ImageWidthSum, c.Width) << what;
  }
}

// The name must match a whole property: width: gives 100, not the 300 of max-width: that stands
// before it. A value that is no number and a missing name both give 0, so a caller can't tell them
// from a real zero. The px unit is optional.
TEST(WordFrameFlow, CssIntValueReadsTheNumberAfterTheName) {
  const String style = u"position:relative;top:0px;left:-200px;max-width:300px;width:100px";
  EXPECT_EQ(vyk::CssIntValue(style, u"left:"), -200);
  EXPECT_EQ(vyk::CssIntValue(style, u"width:"), 100);
  EXPECT_EQ(vyk::CssIntValue(style, u"position:"), 0);
  EXPECT_EQ(vyk::CssIntValue(style, u"height:"), 0);
  EXPECT_EQ(vyk::CssIntValue(u"top:7;left:1", u"top:"), 7);
}

// With left at -200 a 120 px picture ends at -80, outside the text, and the frame changes; at -100
// it would end at 20 and the frame stays. A picture without a known width, text beside it, a float
// or a missing max-width also leave the frame alone.
TEST(WordFrameFlow, FramesOfPicturesLeftOfTheTextLoseTheirHeight) {
  struct TCase {
    const char* What;
    const char16_t* Style;
    const char16_t* Inner;
    // Matters for the empty frame: the same style changes without wrapping and stays with it.
    bool Wrap;
    bool Changed;
  };
  const TCase cases[] = {
      {"wholly left", u"position:relative;top:0px;left:-200px;max-width:400px;width:100px;", u"<img width=\"120\">", false, true},
      {"reaches in", u"position:relative;top:0px;left:-100px;max-width:400px;width:100px;", u"<img width=\"120\">", false, false},
      {"width zero", u"position:relative;top:0px;left:-200px;max-width:400px;", u"<img src=\"a\">", false, false},
      {"text", u"position:relative;top:0px;left:-200px;max-width:400px;", u"<img width=\"10\">a", false, false},
      {"empty", u"position:relative;top:0px;max-width:400px;", u"", false, true},
      {"empty, wrapped", u"position:relative;top:0px;max-width:400px;", u"", true, false},
      {"floated", u"position:relative;top:0px;max-width:400px;float:left;", u"", false, false},
      {"no max-width", u"position:relative;top:0px;", u"", false, false},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<vyk::THtmlNode> frame(vyk::THtmlNode::Create(u"div"));
    frame->SetInnerHTML(c.Inner);
    const String style = vyk::FrameOutFlowStyle(c.Style, frame.get(), c.Wrap);
    if (c.Changed) {
      String expected = c.Style;
      // 26 is the length of "position:relative;top:0px;", so the height is expected right after
      // top. Rows marked as changed must begin with exactly that text.
      expected.insert(26, u"height:0px;");
      EXPECT_EQ(Utf8(style), Utf8(expected)) << c.What;
    } else {
      // An empty result means no change, not an empty style.
      EXPECT_EQ(Utf8(style), "") << c.What;
    }
  }
}

}  // namespace
}  // namespace tests::word
