// What clients read of a laid-out document and the cheaper re-layout of boxes already
// built: the widest content (SVG content left out), the height used on the last page,
// and a layout for a new viewport width that builds no boxes. Text is measured by the
// fixed-pitch stand-in (8 px characters, 20 px lines).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/vyk/htmldraw/text/TextRunsFixture.h"

namespace vyk::tests {
namespace {

std::string Rect(const TRectF& R) {
  return CSSNumberText(R.Left) + "," + CSSNumberText(R.Top) + "," + CSSNumberText(R.Right) + "," +
         CSSNumberText(R.Bottom);
}

struct TRelayoutCase {
  const char16_t* Html;
  int32_t Width, Height;
  // The viewport width the boxes are laid out again for, and the document's rectangle
  // then.
  float NewWidth;
  const char* Document;
};

TEST(LayoutDriver, RecalcLayoutMatchesAFullLayoutWithoutBuildingBoxes) {
  const TRelayoutCase cases[] = {
      // The paragraph wraps into more lines at the narrow width; the document keeps the
      // content width the last full layout found.
      {u"<body style='margin:0'><p id=p style='margin:0'>alpha beta gamma delta epsilon</p></body>", 800, 100, 80,
       "0,0,800,100"},
      {u"<body style='margin:0'><p id=p style='margin:4px'>alpha beta gamma delta epsilon</p></body>", 80, 100, 800,
       "0,0,800,100"},
      // Content taller than the viewport makes the document taller.
      {u"<body style='margin:0'><p id=p style='margin:0'>one two three four five six seven eight nine ten eleven"
       u"</p></body>",
       400, 30, 40, "0,0,400,220"},
      // A body of a fixed height gives the document its height.
      {u"<body style='margin:0; height:300px'><p id=p>one two three</p></body>", 400, 100, 600, "0,0,600,300"},
      // A document of its own width keeps it.
      {u"<html style='width:500px'><body style='margin:0'><p id=p>one two</p></body></html>", 400, 100, 60,
       "0,0,500,100"},
  };
  for (const TRelayoutCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TCountedBoxBuilds builds;
    TTextRunsDocument doc(c.Html);
    THtDocument* d = doc.Doc.Doc.get();
    d->CalcSize(c.Width, c.Height);
    ASSERT_EQ(builds.Builds, 1);
    const int32_t width = d->DocumentWidth, height = d->DocumentHeight;
    d->FViewport.Right = d->FViewport.Left + c.NewWidth;
    d->RecalcLayout();
    EXPECT_EQ(builds.Builds, 1) << "no boxes built";
    EXPECT_EQ(d->ClientWidth, int32_t(c.NewWidth));
    EXPECT_EQ(Rect(d->OuterRect), c.Document);
    // The paragraph where a full layout at that width puts it.
    TTextRunsDocument full(c.Html);
    full.Doc.Doc->CalcSize(int32_t(c.NewWidth), c.Height);
    EXPECT_EQ(Rect(doc.Doc.ById(u"p")->OuterRect), Rect(full.Doc.ById(u"p")->OuterRect));
    // The measurements of the last full layout stay.
    EXPECT_EQ(d->DocumentWidth, width);
    EXPECT_EQ(d->DocumentHeight, height);
  }
}

struct TWidthCase {
  const char16_t* Html;
  // An element whose content a picture's layout left 900 px wide, or none.
  const char16_t* Wide;
  int32_t Expected;
};

TEST(LayoutDriver, RealContentWidthLeavesSvgContentOut) {
  const TWidthCase cases[] = {
      {u"<body style='margin:0'><p>abc</p></body>", nullptr, 200},
      // A word of 40 characters does not break.
      {u"<body style='margin:0'><p>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</p></body>", nullptr, 320},
      {u"<body style='margin:0'><div style='width:150px'><p>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</p></div></body>", nullptr, 240},
      {u"<body style='margin:0'><div><p id=w>abc</p></div></body>", u"w", 900},
      {u"<body style='margin:0'><svg width=100 height=50><rect id=w width=90 height=10 /></svg></body>", u"w", 200},
      {u"<body style='margin:0'><svg width=100 height=50><g><rect id=w width=90 height=10 /></g></svg></body>", u"w", 200},
  };
  for (const TWidthCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTextRunsDocument doc(c.Html);
    doc.Doc.Doc->CalcSize(200, 100);
    if (c.Wide) {
      TElement* wide = doc.Doc.ById(c.Wide);
      ASSERT_NE(wide, nullptr);
      wide->ContentWidth = 900;
    }
    EXPECT_EQ(doc.Doc.Doc->RealContentWidth(), c.Expected);
  }
}

struct TLastPageCase {
  const char16_t* Html;
  int32_t TopMargin;
  float Expected;
};

TEST(LayoutDriver, LastPageHeightIsTheLastLineBottomBelowTheTopMargin) {
  const TLastPageCase cases[] = {
      {u"<body style='margin:0'>aaa<br>bbb<br>ccc</body>", 25, 85},
      {u"<body style='margin:0'><p style='margin:0; height:30px'></p><p style='margin:0; height:50px'></p></body>", 10, 90},
      // Without lines only the margin.
      {u"<body style='margin:0'></body>", 25, 25},
      {u"<body style='margin:0'></body>", 0, 0},
  };
  for (const TLastPageCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTextRunsDocument doc(c.Html);
    doc.Doc.Doc->CalcSize(400, 100);
    doc.Doc.Doc->PageMargins[0] = c.TopMargin;
    EXPECT_EQ(doc.Doc.Doc->LastPageHeight(), c.Expected);
  }
}

}  // namespace
}  // namespace vyk::tests
