// The style indexer: generated class names, aliases, font classes taken out of style
// sets, combining with an inherited class, and the class sheet.
#include "vyk/htmlcss/StyleIndexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htutils/FastString.h"

namespace vyk::tests {
namespace {

std::string U8(const String& S) { return platform::StringToUtf8(S); }

TCSSStyleSet SetOf(std::initializer_list<std::pair<const char16_t*, const char16_t*>> Values) {
  TCSSStyleSet set;
  for (const auto& [name, value] : Values) set.SetValue(name, value);
  return set;
}

// The sheet's rules sorted, one a line: the sheet's own order is the table's.
std::string SortedRules(const String& Sheet) {
  std::string text = U8(Sheet);
  std::vector<std::string> rules;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    rules.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every rule ends with CR LF: " << text;
  std::sort(rules.begin(), rules.end());
  std::string out;
  for (const std::string& r : rules) out += r + "\n";
  return out;
}

TEST(StyleIndexer, AddStyleNamesClassesAndRecordsAliases) {
  TStyleIndexer indexer;
  EXPECT_EQ(U8(indexer.AddStyle(u"color:red;", u"")), "f0");
  EXPECT_EQ(U8(indexer.AddStyle(u"color:red;", u"")), "f0");
  // A name of its own also moves the counter on.
  EXPECT_EQ(U8(indexer.AddStyle(u"margin:0;", u"Heading1")), "Heading1");
  EXPECT_EQ(U8(indexer.AddStyle(u"top:0;", u"")), "f2");
  EXPECT_EQ(indexer.Counter, 3);

  // The same style under other names: the first name answers, the others are aliases.
  EXPECT_EQ(U8(indexer.AddStyle(u"margin:0;", u"Title")), "Heading1");
  EXPECT_EQ(U8(indexer.AddStyle(u"margin:0;", u"Heading1")), "Heading1");
  EXPECT_EQ(U8(indexer.AddStyle(u"color:red;", u"Emphasis")), "f0");
  EXPECT_EQ(indexer.Counter, 3);
  EXPECT_EQ(indexer.Aliases.Count(), 2);

  const std::pair<const char16_t*, const char*> aliases[] = {
      {u"Title", "Heading1"}, {u"Emphasis", "f0"}, {u"Heading1", "Heading1"}, {u"f2", "f2"}, {u"", ""},
      {u"title", "title"},
  };
  for (const auto& [name, resolved] : aliases) EXPECT_EQ(U8(indexer.ResolveAlias(name)), resolved) << U8(name);
}

TEST(StyleIndexer, FontClassTakesTheFontPartOutOfTheSet) {
  TStyleIndexer indexer;
  TCSSStyleSet set = SetOf({{u"font-family", u"'Times New Roman'"},
                            {u"font-size", u"12pt"},
                            {u"color", u"red"},
                            {u"background-color", u"yellow"},
                            {u"line-height", u"1.2"},
                            {u"margin", u"0"}});
  EXPECT_EQ(U8(indexer.FontClass(set)), "f0");
  // The five stay as empty entries; the rest is written without them.
  EXPECT_EQ(set.Count(), 6);
  EXPECT_EQ(U8(set.AsStyleAttr()), " style=\"margin:0;\"");
  EXPECT_EQ(U8(indexer.AsCSS()),
            ".f0{font-family: 'Times New Roman'!important;font-size:12pt!important;color:red!important;"
            "background-color:yellow!important;line-height:1.2!important;}\r\n");

  // The family unquoted gives the same key and so the same class.
  TCSSStyleSet bare = SetOf({{u"font-family", u"Times New Roman"},
                             {u"font-size", u"12pt"},
                             {u"color", u"red"},
                             {u"background-color", u"yellow"},
                             {u"line-height", u"1.2"}});
  EXPECT_EQ(U8(indexer.FontClass(bare)), "f0");
  EXPECT_EQ(U8(bare.AsString()), "");
  EXPECT_EQ(indexer.Counter, 1);

  // Nothing of the five: no class, the set untouched, no name used up.
  TCSSStyleSet other = SetOf({{u"margin", u"0"}, {u"fill", u"red"}});
  EXPECT_EQ(U8(indexer.FontClass(other)), "");
  EXPECT_EQ(U8(other.AsString()), "fill:red;margin:0;");
  EXPECT_EQ(indexer.Counter, 1);
}

TEST(StyleIndexer, FontClassKeysByTheDequotedFamily) {
  struct Case {
    const char16_t* First;
    const char16_t* Second;
    bool Shared;
  };
  const Case cases[] = {
      {u"'Arial'", u"Arial", true},
      {u"'O''Brien Sans'", u"O'Brien Sans", true},
      // The family ends at its closing quote.
      {u"'Arial', sans-serif", u"Arial", true},
      // An unclosed quote is no quoting; double quotes are not removed.
      {u"'Arial", u"Arial", false},
      {u"\"Arial\"", u"Arial", false},
      {u"Arial", u"arial", false},
  };
  for (const Case& c : cases) {
    TStyleIndexer indexer;
    TCSSStyleSet first = SetOf({{u"font-family", c.First}, {u"font-size", u"10px"}});
    TCSSStyleSet second = SetOf({{u"font-family", c.Second}, {u"font-size", u"10px"}});
    const String a = indexer.FontClass(first);
    const String b = indexer.FontClass(second);
    EXPECT_EQ(a == b, c.Shared) << U8(c.First) << " / " << U8(c.Second);
  }
}

// A style text, an HTML font class and an SVG font class never answer for each other,
// whichever comes first: a style text spelled like a font class's values joined by ";"
// (the family x:y alone reads "x:y;;;;"), and the two font kinds with the same values.
TEST(StyleIndexer, KindsKeepTheirOwnClasses) {
  enum TKind { kStyle, kHtmlFont, kSvgFont };
  const struct {
    TKind First;
    const char16_t* FirstText;  // a style text, or the family of a font class
    TKind Second;
    const char16_t* SecondText;
  } cases[] = {
      {kHtmlFont, u"x:y", kStyle, u"x:y;;;;"},    {kStyle, u"x:y;;;;", kHtmlFont, u"x:y"},
      {kSvgFont, u"x:y", kStyle, u"x:y;;;;"},     {kStyle, u"x:y;;;;", kSvgFont, u"x:y"},
      {kHtmlFont, u"x", kSvgFont, u"x"},          {kSvgFont, u"x", kHtmlFont, u"x"},
      {kHtmlFont, u"x", kStyle, u"\x01x;;;;"},   {kStyle, u"\x01x;;;;", kHtmlFont, u"x"},
      {kSvgFont, u"x", kStyle, u"\x02x;;;;"},    {kStyle, u"\x03x", kStyle, u"\x03\x03x"},
  };
  for (const auto& c : cases) {
    TStyleIndexer indexer;
    auto classOf = [&](TKind Kind, const char16_t* Text) {
      TCSSStyleSet set = SetOf({{u"font-family", Text}});
      if (Kind == kHtmlFont) return indexer.FontClass(set);
      if (Kind == kSvgFont) return indexer.SvgFontClass(set);
      return indexer.AddStyle(Text, u"");
    };
    const String first = classOf(c.First, c.FirstText);
    EXPECT_NE(U8(first), U8(classOf(c.Second, c.SecondText))) << CSSDumpText(c.FirstText) << " / "
                                                                 << CSSDumpText(c.SecondText);
    // Each finds its own class again.
    EXPECT_EQ(U8(classOf(c.First, c.FirstText)), U8(first));
    EXPECT_EQ(indexer.Counter, 2);
  }
}

TEST(StyleIndexer, SvgFontClassWritesPlainDeclarations) {
  TStyleIndexer indexer;
  TCSSStyleSet set = SetOf({{u"font-family", u"'DejaVu Sans'"},
                            {u"font-size", u"11px"},
                            {u"fill", u"#000000"},
                            {u"font-weight", u"bold"},
                            {u"color", u"red"},
                            {u"text-decoration", u"underline"}});
  EXPECT_EQ(U8(indexer.SvgFontClass(set)), "f0");
  EXPECT_EQ(U8(set.AsString()), "color:red;text-decoration:underline;");
  EXPECT_EQ(U8(indexer.AsCSS()), ".f0{font-family: 'DejaVu Sans';font-size:11px;fill:#000000;font-weight:bold;}\r\n");
  // SVG keys keep the quotes.
  TCSSStyleSet bare =
      SetOf({{u"font-family", u"DejaVu Sans"}, {u"font-size", u"11px"}, {u"fill", u"#000000"}, {u"font-weight", u"bold"}});
  EXPECT_EQ(U8(indexer.SvgFontClass(bare)), "f1");
  TCSSStyleSet none = SetOf({{u"color", u"red"}});
  EXPECT_EQ(U8(indexer.SvgFontClass(none)), "");
  // SVG classes are no font classes for combining.
  TCSSStyleSet html = SetOf({{u"color", u"red"}});
  const String htmlClass = indexer.FontClass(html);
  EXPECT_EQ(U8(htmlClass), "f2");
  EXPECT_EQ(U8(indexer.Combine(u"f0", htmlClass)), "");
  EXPECT_EQ(U8(indexer.Combine(htmlClass, u"f0")), "");
}

TEST(StyleIndexer, CombineWithAnInheritedClass) {
  TStyleIndexer indexer;
  TCSSStyleSet setA = SetOf({{u"color", u"red"}});
  TCSSStyleSet setB = SetOf({{u"color", u"red"}, {u"font-size", u"12pt"}});
  TCSSStyleSet setC = SetOf({{u"font-family", u"Arial"}, {u"color", u"blue"}});
  TCSSStyleSet setD = SetOf({{u"font-family", u"Verdana"}});
  const String a = indexer.FontClass(setA);
  const String b = indexer.FontClass(setB);
  const String c = indexer.FontClass(setC);
  const String d = indexer.FontClass(setD);
  const String styled = indexer.AddStyle(u"margin:0;", u"");
  ASSERT_EQ(U8(a + u"," + b + u"," + c + u"," + d + u"," + styled), "f0,f1,f2,f3,f4");

  struct Case {
    const char16_t* Own;
    const char16_t* Inherited;
    const char* Combined;
    const char* IfDiffers;
  };
  const Case cases[] = {
      // Nothing A sets differs in B; the combined values are B's.
      {u"f0", u"f1", "", "f1"},
      // B's font-size is missing from A: that counts as different, and B fills the gap.
      {u"f1", u"f0", "f1", "f1"},
      // Families differ only when both have one; C's colour differs from A's.
      {u"f2", u"f0", "f5", "f5"},
      // The combined values are C's own: C's class answers.
      {u"f0", u"f2", "f2", "f2"},
      // Two families: the inherited one wins.
      {u"f3", u"f2", "f2", "f2"},
      // Empty, equal and unknown classes.
      {u"", u"f1", "", ""},
      {u"f1", u"", "", "f1"},
      {u"f1", u"f1", "", "f1"},
      {u"f9", u"f1", "", ""},
      {u"f4", u"f1", "", ""},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(U8(indexer.Combine(t.Own, t.Inherited)), t.Combined) << U8(t.Own) << " in " << U8(t.Inherited);
    EXPECT_EQ(U8(indexer.CombineIfDiffers(t.Own, t.Inherited)), t.IfDiffers) << U8(t.Own) << " in " << U8(t.Inherited);
  }
  EXPECT_EQ(SortedRules(indexer.AsCSS()),
            ".f0{color:red!important;}\n"
            ".f1{font-size:12pt!important;color:red!important;}\n"
            ".f2{font-family: Arial!important;color:blue!important;}\n"
            ".f3{font-family: Verdana!important;}\n"
            ".f4{margin:0;}\n"
            ".f5{font-family: Arial!important;color:red!important;}\n");
}

TEST(StyleIndexer, ClassSheetHoldsEveryClassOnce) {
  TStyleIndexer indexer;
  std::string expected;
  // Enough classes to make the table grow past its first size.
  for (int i = 0; i < 300; ++i) {
    const String style = u"margin:" + platform::Utf8ToString(std::to_string(i)) + u"px;";
    EXPECT_EQ(U8(indexer.AddStyle(style, u"")), "f" + std::to_string(i));
  }
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) lines.push_back(".f" + std::to_string(i) + "{margin:" + std::to_string(i) + "px;}");
  std::sort(lines.begin(), lines.end());
  for (const std::string& l : lines) expected += l + "\n";
  EXPECT_EQ(SortedRules(indexer.AsCSS()), expected);

  // WriteCSS appends to what the builder holds.
  TFastString builder(16);
  builder.Add(u"/*x*/");
  indexer.WriteCSS(builder);
  EXPECT_EQ(U8(builder.AsString()), "/*x*/" + U8(indexer.AsCSS()));
  EXPECT_EQ(U8(TStyleIndexer().AsCSS()), "");
}

}  // namespace
}  // namespace vyk::tests
