// Text areas drawn without a live editor: HTML integers, tab expansion, line breaking
// (hyphens, CJK, clusters, blanks, wrap off), the own text, natural sizes, placeholder,
// alignment and the room kept for a scroll bar.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vyk/htmldraw/forms/FormTestSupport.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/forms/FormText.h"
#include "vyk/htmldraw/forms/TextAreaElement.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

TTextAreaElement* Area(const TTestDocument& T, std::u16string_view Id) {
  return dynamic_cast<TTextAreaElement*>(T.ById(Id));
}

TEST(FormText, ParseHtmlInt) {
  const struct {
    const char16_t* Text;
    int32_t Expect;
  } cases[] = {
      {u"12", 12},      {u"+12", 12},        {u" \t\n12", 12}, {u"12px", 12},       {u"0", 20},
      {u"-5", 20},      {u"abc", 20},        {u"", 20},        {u"++3", 20},        {u"2147483647", 2147483647},
      {u"2147483648", 20}, {u"99999999999999999999", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Text));
    EXPECT_EQ(HtParseHtmlInt(c.Text, 20), c.Expect);
  }
}

TEST(FormText, ExpandTabsTrimAndCharClasses) {
  EXPECT_EQ(ElementU8(HtExpandTabs(u"a\tb")), "a       b");
  EXPECT_EQ(ElementU8(HtExpandTabs(u"\t")), "        ");
  EXPECT_EQ(ElementU8(HtExpandTabs(u"abcdefgh\tx")), "abcdefgh        x");
  EXPECT_EQ(ElementU8(HtTrimTrailingSpaces(u"a b \t  ")), "a b \t");
  EXPECT_TRUE(HtIsWordChar(u'a'));
  EXPECT_TRUE(HtIsWordChar(u'7'));
  EXPECT_TRUE(HtIsWordChar(u'\u00e9'));
  EXPECT_FALSE(HtIsWordChar(u'-'));
  EXPECT_TRUE(HtIsWideBreakChar(u'\u4e00'));
  EXPECT_TRUE(HtIsWideBreakChar(u'\uac00'));
  EXPECT_TRUE(HtIsWideBreakChar(u'\uff01'));
  EXPECT_FALSE(HtIsWideBreakChar(u'\u3041' - 0x1000));
}

// Lines of Text at MaxWidth with the test canvas's measure (10 units a character).
std::string Wrap(const String& Text, float MaxWidth, int32_t MaxLines = 100, bool WrapOn = true) {
  TTestDocument t(u"<p id=p>x</p>");
  THtFont* font = t.ById(u"p")->GetStyle()->GetFont();
  std::string out;
  for (const String& l : HtWrapLines(Text, MaxWidth, MaxLines, WrapOn, &TTestCanvas::ClassInfo, font, HtDefaultTextStyle()))
    out += "[" + ElementU8(l) + "]";
  return out;
}

TEST(FormText, WrapLines) {
  const struct {
    const char16_t* Text;
    float Width;
    int32_t MaxLines;
    bool WrapOn;
    const char* Expect;
  } cases[] = {
      {u"one two three", 70, 100, true, "[one two][three]"},
      // The blanks after a wrap point vanish; those before it hang at the line end.
      {u"aaa    bbb  ", 50, 100, true, "[aaa   ][bbb  ]"},
      // A word longer than the line breaks at the last unit that fits.
      {u"abcdefghij", 40, 100, true, "[abcd][efgh][ij]"},
      // After a hyphen between letters; a leading hyphen is no break.
      {u"well-known", 60, 100, true, "[well-][known]"},
      {u"-abcdef", 40, 100, true, "[-abc][def]"},
      // Between any two ideographs.
      {u"\u4e00\u4e01\u4e02\u4e03\u4e04", 30, 100, true, "[\u4e00\u4e01\u4e02][\u4e03\u4e04]"},
      // A base letter keeps its combining mark.
      {u"abce\u0301fg", 40, 100, true, "[abc][e\u0301fg]"},
      // Paragraphs, empty lines, CR-free text only.
      {u"a\n\nb\n", 100, 100, true, "[a][][b][]"},
      // Wrap off: one line per paragraph, cut one unit after the last that fits.
      {u"abcdefgh ij\nxy", 30, 100, false, "[abcd][xy]"},
      // Tabs are expanded in the lines.
      {u"a\tb", 200, 100, true, "[a       b]"},
      // At most MaxLines.
      {u"a b c d e f", 10, 3, true, "[a][b][c]"},
      {u"x", 10, 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Text));
    EXPECT_EQ(Wrap(c.Text, c.Width, c.MaxLines, c.WrapOn), c.Expect);
  }
}

TEST(TextAreaElement, OwnTextNormalisesBreaks) {
  const struct {
    const char16_t* Raw;
    const char* Expect;
  } cases[] = {
      {u"\nabc", "abc"},
      {u"\n\nabc", "\nabc"},
      {u"a\r\nb\rc", "a\nb\nc"},
      {u"\r\nx", "x"},
      {u"plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Raw));
    TTestDocument t(u"<textarea id=a>seed</textarea>");
    TTextAreaElement* a = Area(t, u"a");
    ASSERT_NE(a, nullptr);
    TTextElement* text = TTestDocument::TextIn(a);
    ASSERT_NE(text, nullptr);
    text->SetContent(c.Raw);
    EXPECT_EQ(ElementU8(a->GetOwnText()), c.Expect);
  }
  TTestDocument parsed(u"<textarea id=a>\nfirst\nsecond</textarea>");
  EXPECT_EQ(ElementU8(Area(parsed, u"a")->GetOwnText()), "first\nsecond");
}

TEST(TextAreaElement, NaturalSizeFromColsAndRows) {
  const struct {
    const char16_t* Attrs;
    int32_t Cols, Rows;
  } cases[] = {
      {u"", 20, 2},           {u"cols=0", 20, 2},       {u"cols=-5", 20, 2},  {u"cols=abc", 20, 2},
      {u"cols=+12", 12, 2},   {u"cols=' 12'", 12, 2},   {u"cols=12px", 12, 2}, {u"rows=5", 20, 5},
      {u"rows=0 cols=3", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Attrs));
    TTestDocument t(u"<textarea id=a " + String(c.Attrs) + u"></textarea>");
    TTextAreaElement* a = Area(t, u"a");
    ASSERT_TRUE(a->SelfDrawn());
    t.Restyle();
    THtFont* font = a->GetStyle()->GetFont();
    ASSERT_NE(font, nullptr);
    const float x = t.Doc->GetCanvasClass()->MeasureString(u"x", font, HtDefaultTextStyle(), 1, 1, -1);
    int32_t w = 0, h = 0;
    bool keep = true;
    ASSERT_TRUE(a->GetNaturalSize(w, h, keep));
    EXPECT_FALSE(keep);
    // The built-in overflow: auto keeps 15 pixels for a scroll bar.
    EXPECT_EQ(w, int32_t(std::ceil(float(c.Cols) * x - 0.001f)) + 15);
    EXPECT_EQ(h, int32_t(std::nearbyint(float(c.Rows) * a->LineStep())));
    EXPECT_NEAR(a->LineStep(), font->LineHeight, 0.01);
  }
  TTestDocument hidden(u"<textarea id=a style='overflow: hidden; line-height: 2; font-size: 10px'></textarea>");
  hidden.Restyle();
  EXPECT_FLOAT_EQ(Area(hidden, u"a")->LineStep(), 20);
  int32_t w = 0, h = 0;
  bool keep = false;
  Area(hidden, u"a")->GetNaturalSize(w, h, keep);
  EXPECT_EQ(h, 40);
}

TEST(TextAreaElement, BuiltInLookIsAHint) {
  TTestDocument t(u"<textarea id=a></textarea><textarea id=b style='border: 0; color: red'></textarea>"
                  u"<textarea id=d disabled></textarea>");
  t.Restyle();
  TElement* a = t.ById(u"a");
  EXPECT_FLOAT_EQ(a->BorderTop, 1);
  EXPECT_FLOAT_EQ(a->PaddingTop, 2);
  EXPECT_EQ(a->BaseStyle()->TextColor(), 0xFF000000u);
  // Author style wins over the hint.
  EXPECT_FLOAT_EQ(t.ById(u"b")->BorderTop, 0);
  EXPECT_EQ(t.ById(u"b")->BaseStyle()->TextColor(), 0xFFFF0000u);
  EXPECT_EQ(t.ById(u"d")->BaseStyle()->TextColor(), 0xFF545454u);
}

// Painting a 100 x 60 padding box (padding 2, border 1) of the given style and markup.
std::string PaintArea(const String& Style, const String& Attrs, const String& Text) {
  TFormDocument f(u"<textarea id=a style='width: 96px; height: 56px; font-size: 10px; line-height: 10px; " + Style +
                  u"' " + Attrs + u">" + Text + u"</textarea>");
  TElement* a = f.D.ById(u"a");
  const TRectF pad = a->PaddingRect();
  // Positions relative to the padding box's corner.
  return f.Paint(a, -pad.Left, -pad.Top);
}

TEST(TextAreaElement, PlaceholderOnlyWhenEmpty) {
  const std::string ph = PaintArea(u"", u"placeholder='Type here'", u"");
  EXPECT_TRUE(Has(ph, "color #ff757575")) << ph;
  EXPECT_TRUE(Has(ph, "DrawString(\"Type here\", (2,")) << ph;
  const std::string text = PaintArea(u"color: #000000", u"placeholder='Type here'", u"Hi");
  EXPECT_TRUE(Has(text, "color #ff000000")) << text;
  EXPECT_FALSE(Has(text, "Type")) << text;
  EXPECT_FALSE(Has(PaintArea(u"", u"", u""), "DrawString"));
}

TEST(TextAreaElement, LinesAlignmentWrapOffAndScrollRoom) {
  const struct {
    const char16_t* Style;
    const char16_t* Attrs;
    const char16_t* Text;
    const char* Expect;
  } cases[] = {
      // Nine characters fit 96 pixels; overflow hidden keeps no room.
      {u"overflow: hidden", u"", u"aaaa bbbb cccc", "DrawString(\"aaaa bbbb\", (2,1.3359,"},
      {u"overflow: hidden", u"", u"aaaa bbbb cccc", "DrawString(\"cccc\", (2,11.3359,"},
      // Wrap off in any letter case: the line is cut one unit after the last that fits
      // (a blank fits: it takes no width at a line end).
      {u"overflow: hidden", u"wrap=OFF", u"aaaa bbbb cccc", "DrawString(\"aaaa bbbb c\", (2,"},
      // Right-to-left text with start alignment is right-aligned; trailing blanks do not count.
      {u"overflow: hidden; direction: rtl", u"", u"ab  ", "DrawString(\"ab  \", (78,"},
      {u"overflow: hidden; direction: rtl; text-align: left", u"", u"ab", "DrawString(\"ab\", (2,"},
      {u"overflow: hidden; text-align: center", u"", u"ab", "DrawString(\"ab\", (40,"},
      // Scroll bars take 15 pixels: the text wraps narrower, and further right in rtl.
      {u"overflow: scroll", u"", u"aaaa bbbb", "DrawString(\"bbbb\", (2,11.3359,"},
      {u"overflow: scroll; direction: rtl", u"", u"ab", "DrawString(\"ab\", (78,"},
      {u"overflow: scroll; direction: rtl; text-align: left", u"", u"ab", "DrawString(\"ab\", (17,"},
      // Auto keeps the room only when the lines overflow: seven lines in a box of six.
      {u"overflow: auto", u"", u"aaaa bbbb\nb\nc\nd\ne\nf\ng", "DrawString(\"aaaa\", (2,"},
      {u"overflow: auto", u"", u"aaaa bbbb\nb\nc\nd\ne\nf", "DrawString(\"aaaa bbbb\", (2,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(String(c.Style) + u" " + c.Text));
    const std::string log = PaintArea(c.Style, c.Attrs, c.Text);
    EXPECT_TRUE(Has(log, c.Expect)) << log;
  }
  // Only the lines that show, the last one in part, are drawn: Ceil(55.5 / 10) of a
  // 56 pixel box; the clip is the padding box.
  const std::string many = PaintArea(u"overflow: hidden", u"", u"1\n2\n3\n4\n5\n6\n7");
  EXPECT_TRUE(Has(many, "DrawString(\"6\", (2,51.3359,")) << many;
  EXPECT_FALSE(Has(many, "DrawString(\"7\"")) << many;
  EXPECT_TRUE(Has(many, "IntersectClip((0,0,100,60))")) << many;
}

}  // namespace
}  // namespace vyk::tests
