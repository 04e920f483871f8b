// Readers of presentational attribute values and the named page sizes.
#include <gtest/gtest.h>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/PresentationalAttrs.h"

namespace vyk::tests {
namespace {

std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

// A plain number is held to 1 through 7, from x-small to xxx-large, and a signed one is first
// added to 3: +1 gives 4, large, and -5 gives -2, held to x-small. Digits too big for an int give
// what 0 gives: x-small unsigned, medium with a sign. Text after the digits is ignored, and no
// digits means no keyword.
TEST(PresentationalAttrs, FontSizeAttributeKeywords) {
  const std::pair<std::u16string_view, const char*> cases[] = {
      {u"+1", "large"},     {u"-1", "small"},      {u"7", "xxx-large"},  {u"9", "xxx-large"},
      {u"0", "x-small"},    {u"-5", "x-small"},    {u"+", ""},           {u"", ""},
      {u"  3", "medium"},   {u"+2", "x-large"},    {u"4px", "large"},    {u"big", ""},
      {u"2147483647", "xxx-large"}, {u"99999999999", "x-small"}, {u"-99999999999", "medium"},
      {u"\t\n+4", "xxx-large"}, {u"+-1", ""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(U8(FontSizeAttrToKeyword(value)), expected) << U8(value);
}

// The tag and the dimension are part of the input because the same text reads differently by
// element: a width of 0 is dropped on a table, while a height of 0 becomes 0px.
struct TLengthCase {
  std::u16string_view Value, Tag;
  bool IsWidth;
  const char* Expected;
};

// Leading zeros go, trailing ones stay: 00120.50 becomes 120.50px. Values above 33554428 are cut
// to it, a unit such as em is replaced by px, and hr heights, div and tr get the bare number.
TEST(PresentationalAttrs, WidthAndHeightAttributes) {
  const TLengthCase cases[] = {
      {u"100", u"td", true, "100px"},
      {u"50%", u"table", true, "50%"},
      {u"00120.50", u"img", true, "120.50px"},
      {u"3*", u"col", true, ""},
      {u"0", u"td", true, ""},
      {u"0.0", u"th", false, ""},
      {u"0", u"table", true, ""},
      {u"0", u"table", false, "0px"},
      {u"0", u"img", true, "0px"},
      {u"12em", u"img", true, "12px"},
      {u"10", u"hr", false, "10"},
      {u"10", u"hr", true, "10px"},
      {u"abc", u"img", true, ""},
      {u"-5", u"img", true, ""},
      {u".5", u"img", true, ""},
      {u"123456789", u"img", true, "33554428px"},
      {u"33554428", u"img", true, "33554428px"},
      {u"33554427.75", u"img", true, "33554427.75px"},
      {u"33554428px", u"td", true, "33554428px"},
      {u"0000000000012", u"td", true, "12px"},
      {u"1.12345678901", u"img", true, "1.123456789px"},
      {u"5.", u"img", true, "5px"},
      {u" \t40%", u"tr", false, "40%"},
      {u"100", u"div", true, "100"},
      {u"100", u"tr", true, "100"},
  };
  for (const TLengthCase& c : cases)
    EXPECT_EQ(U8(PresentationalLengthToCSS(c.Value, c.Tag, c.IsWidth)), c.Expected)
        << U8(c.Value) << " on " << U8(c.Tag) << (c.IsWidth ? " width" : " height");
}

// Case is ignored, and empty or unknown words, middle among them, fall back to left.
TEST(PresentationalAttrs, AlignKinds) {
  EXPECT_EQ(AlignAttrKind(u"Center"), thCenter);
  EXPECT_EQ(AlignAttrKind(u"xcenter"), thXCenter);
  EXPECT_EQ(AlignAttrKind(u"middle"), thLeft);
  EXPECT_EQ(AlignAttrKind(u"RIGHT"), thRight);
  EXPECT_EQ(AlignAttrKind(u"justify"), thJustify);
  EXPECT_EQ(AlignAttrKind(u""), thLeft);
}

// Generic families come out lower-case and bare, other names quoted. Empty entries are skipped,
// but a text with no name in it is quoted whole.
TEST(PresentationalAttrs, FaceLists) {
  const std::pair<std::u16string_view, const char*> cases[] = {
      {u"Arial, 'Times New Roman', serif", "'Arial', 'Times New Roman', serif"},
      {u"Courier New", "'Courier New'"},
      {u" 'Courier New' ", "'Courier New'"},
      {u"\"\"", "'\"\"'"},
      {u"  MonoSpace ", "monospace"},
      {u"Sans-Serif,,\"Verdana\" ", "sans-serif, 'Verdana'"},
      {u"O'Brien, x", "\"O'Brien\", 'x'"},
      {u" , ", "' , '"},
      // Quotes and backslashes inside a name stay inside its string.
      {u"a\"b', c", "\"a\\\"b'\", 'c'"},
      {u"x';color:red", "'x\\';color:red'"},
  };
  for (const auto& [face, expected] : cases) EXPECT_EQ(U8(FontFamilyFromFace(face)), expected) << U8(face);
}

// Text that could end a value or open something new is refused: semicolons, braces, parentheses,
// quotes, backslashes, an exclamation mark or a comment opening.
TEST(PresentationalAttrs, InertAttributeText) {
  for (std::u16string_view v : {u"red", u"#ff0000", u"50%", u"left", u"rtl", u"a b"}) EXPECT_TRUE(CSSAttrValueIsInert(v));
  for (std::u16string_view v : {u"red;background:url(x)", u"red}p{color:red", u"x(", u"a)", u"'", u"\"", u"a\\3b",
                                u"red !important", u"red/*"})
    EXPECT_FALSE(CSSAttrValueIsInert(v)) << U8(v);
  // The newline becomes a hex escape followed by a space. Without that space the d after it would
  // be read as another hex digit.
  EXPECT_EQ(U8(CSSQuotedString(u"a\"b\\c\nd", u'"')), "\"a\\\"b\\\\c\\a d\"");
}

// Names match by exact case, so a4 gives -1. Valid indexes run from 0 to 12, and PageSizeByIndex
// returns false outside them, which lets a failed lookup be passed straight on.
TEST(PresentationalAttrs, PageSizes) {
  ASSERT_EQ(PageSizeCount, 13);
  float w = 0, h = 0;
  ASSERT_TRUE(PageSizeByIndex(PageSizeIndex(u"A4"), w, h));
  EXPECT_FLOAT_EQ(w, 210);
  EXPECT_FLOAT_EQ(h, 297);
  ASSERT_TRUE(PageSizeByIndex(PageSizeIndex(u"executive"), w, h));
  EXPECT_FLOAT_EQ(w, 184.15f);
  EXPECT_FLOAT_EQ(h, 266.7f);
  EXPECT_EQ(PageSizeIndex(u"A5"), 0);
  EXPECT_EQ(PageSizeIndex(u"letter"), 6);
  EXPECT_EQ(PageSizeIndex(u"10x11"), 10);
  EXPECT_EQ(PageSizeIndex(u"a4"), -1);
  EXPECT_EQ(PageSizeIndex(u"Letter"), -1);
  EXPECT_FALSE(PageSizeByIndex(13, w, h));
  EXPECT_FALSE(PageSizeByIndex(-1, w, h));
}

}  // namespace
}  // namespace vyk::tests
