// The pull parser's items: tags with their attributes, end tags, text, raw script and
// style, comments and declarations, and its XML-mode error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fuzz/MarkupFuzzEntry.h"
#include "platform/rtl/String.h"
#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace vyk {
namespace {

using testing::DumpItems;

struct ItemCase {
  const char16_t* Text;
  const char* Expected;
};

class HtmlParserItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(HtmlParserItems, GivesTheItems) {
  EXPECT_EQ(DumpItems(GetParam().Text), GetParam().Expected) << testing::U8(GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HtmlParserItems,
    ::testing::Values(
        // The first occurrence of an attribute wins; a valueless repeat overwrites.
        ItemCase{u"<p a=1 a=2>", "<p a=1>\n"}, ItemCase{u"<p a=1 a>", "<p a(valueless)>\n"},
        // Unquoted values glue on what follows up to a blank or the tag's end.
        ItemCase{u"<p x=a=b>", "<p x=a=b>\n"}, ItemCase{u"<p x=a<b>c", "<p x=a<b>\ntext \"c\"\n"},
        ItemCase{u"<p x=/path>", "<p x=/path>\n"}, ItemCase{u"<p x=/>", "<p>\n"}, ItemCase{u"<p x=>", "<p>\n"},
        ItemCase{u"<a href=a/b/c/>", "<a href=a/b/c/>\n"},
        // A '<' after a quoted value ends the tag; it starts the next item.
        ItemCase{u"<a title=\"x\"<b>", "<a title=x>\n<b>\n"},
        ItemCase{u"<P CLASS=Big Id = 'k' data-X=\"a &amp; b\">", "<p class=Big data-x=a & b id=k>\n"},
        ItemCase{u"<input disabled value=\"\">", "<input disabled(valueless) value=>\n"},
        ItemCase{u"<p title='a \"b\"'>", "<p title=a \"b\">\n"},
        // End tags keep no attributes; names are lower-cased.
        ItemCase{u"</P foo=1>", "</p>\n"}, ItemCase{u"<br/><br />", "<br />\n<br />\n"},
        ItemCase{u"a &amp; b<i>c</i>", "text \"a & b\"\n<i>\ntext \"c\"\n</i>\n"},
        ItemCase{u"<script type=x>if(a<b)x();</script>", "script type=x \"if(a<b)x();\"\n</script>\n"},
        ItemCase{u"<style>a{}</style>", "style \"a{}\"\n</style>\n"},
        // A script without its end tag: its raw text runs to the end.
        ItemCase{u"<script>x<p>", "script \"x<p>\"\n"},
        // A '/' in the tag hid it from the tokenizer: the parser reads its text up to the end tag.
        ItemCase{u"<script x=/y>a<![CDATA[b]]><c></script >d", "script x=/y \"ab\"\ntext \"d\"\n"},
        ItemCase{u"<!DOCTYPE html><!-- c --><?xml v?><![CDATA[d]]>",
                 "custom \"DOCTYPE html\"\ncomment \" c \"\ndirective \"xml v\"\ncdata \"d\"\n"},
        // A '<' '/' without a name is skipped and does not make the text an end tag.
        ItemCase{u"</>x", "text \"x\"\n"},
        // An unfinished tag at the end is no item.
        ItemCase{u"a<p title=x", "text \"a\"\n"}));

TEST(HtmlParser, XmlModeKeepsCaseAndRaisesOnUnquotedValues) {
  EXPECT_EQ(DumpItems(u"<A B=\"x\"/>", true), "<A B=x />\n");
  try {
    DumpItems(u"<a\nb=c/>", true);
    FAIL() << "no exception";
  } catch (const EHtmlParserException& e) {
    EXPECT_STREQ(e.what(), "Attribute b value expected but c found. Line 1 position 7");
  }
}

// Tags and attributes read straight from the text must be those the token loop reads:
// tags built at random from the code units that make the tokenizer change course.
TEST(HtmlParser, PlainTagScanReadsWhatTheTokenLoopReads) {
  static constexpr std::u16string_view kPieces[] = {
      u"a",  u"B",  u"=",    u"\"",   u"'",  u" ",     u"\t", u"\n",  u"/",     u">",  u"<",   u"&amp;", u"&#65",
      u"&",  u"x",  u"{",    u"\f",   u"-",  u"!",     u"?",  u"\u00E9", u"<!--", u"-->", u"\0", u"script", u"style",
      u"id", u"ID", u"href", u"class", u"/>", u"data-x", u"=\"v\"", u"='w'"};
  uint32_t x = 2024;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  for (int round = 0; round < 6000; ++round) {
    static constexpr std::u16string_view kStarts[] = {u"<p ",  u"<SCRIPT ", u"</a ", u"",     u"x<",  u"</",
                                                      u"<<b ", u"a</B",     u"< p",  u"<p<a", u"</ b", u"<style"};
    String text(kStarts[next(std::size(kStarts))]);
    const uint32_t pieces = 1 + next(14);
    for (uint32_t i = 0; i < pieces; ++i) text += kPieces[next(std::size(kPieces))];
    if (next(4) != 0) text += u">tail<i>";
    for (const bool xml : {false, true})
      for (const bool browser : {false, true})
        ASSERT_EQ(fuzz::ParserItems(text, xml, browser, true), fuzz::ParserItems(text, xml, browser, false))
            << testing::U8(text) << (xml ? " (XML)" : "");
  }
}

// A tag read through the tag list takes its name and lists from the list's record; they
// must be what a parser without the list works out from the name: tags built at random
// with capitals, slashes and repeats, start and end tags, in every case mode.
TEST(HtmlParser, TagsFromTheTagListReadAsWithoutIt) {
  static constexpr std::u16string_view kPieces[] = {u"p",  u"P",  u"table", u"TD", u"td", u"/",  u"//", u"a",
                                                    u"Br", u"h1", u"x-y",   u":",  u"svg", u"Svg", u"3", u"b/c"};
  uint32_t x = 76;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  auto items = [](const String& Text, bool Xml, bool CaseSensitive, bool WithList) {
    THtmlParser hp(Text, Xml);
    if (CaseSensitive) hp.SetCaseSensitive(true);
    if (!WithList) hp.Tokenizer->TagList = nullptr;
    std::string out;
    try {
      while (hp.NextItem())
        if (hp.TagType == htIdent)
          out += (hp.IsCloseTag ? "/" : "") + testing::U8(hp.Tag) + " " + std::to_string(hp.TagInfo.Id) + " " +
                 std::to_string(hp.TagInfo.Flags) + "\n";
    } catch (const EHtmlParserException& e) {
      // XML mode refuses some names; both ways must refuse them alike.
      out += std::string("raised ") + e.what();
    }
    return out;
  };
  size_t read = 0;
  for (int round = 0; round < 3000; ++round) {
    String text;
    for (uint32_t tags = 1 + next(6); tags > 0; --tags) {
      text += next(3) == 0 ? u"</" : u"<";
      for (uint32_t i = 1 + next(3); i > 0; --i) text += kPieces[next(std::size(kPieces))];
      text += next(4) == 0 ? u" >" : u">";
    }
    for (const bool xml : {false, true})
      for (const bool caseSensitive : {false, true}) {
        const std::string with = items(text, xml, caseSensitive, true);
        ASSERT_EQ(with, items(text, xml, caseSensitive, false)) << testing::U8(text);
        read += with.size();
      }
  }
  // Most tags are read (a few, such as "<//p>", are not tags at all).
  EXPECT_GT(read, 3000u * 4 * 10);
}

TEST(HtmlParser, RepeatCurrentAnswersTheSameItem) {
  THtmlParser hp(u"<p a=1>x");
  ASSERT_TRUE(hp.NextItem());
  hp.RepeatCurrent = true;
  ASSERT_TRUE(hp.NextItem());
  EXPECT_EQ(testing::DumpItem(hp), "<p a=1>");
  ASSERT_TRUE(hp.NextItem());
  EXPECT_EQ(testing::DumpItem(hp), "text \"x\"");
  EXPECT_FALSE(hp.NextItem());
}

TEST(HtmlParser, NamesShareOneString) {
  THtmlParser hp(u"<p class=a><P CLASS=b>");
  ASSERT_TRUE(hp.NextItem());
  auto first = std::move(hp.Attributes);
  ASSERT_TRUE(hp.NextItem());
  EXPECT_EQ(hp.Tag, u"p");
  ASSERT_TRUE(hp.Attributes);
  EXPECT_EQ(hp.Attributes->GetName(0), first->GetName(0));
  // Both names came from the dictionaries; "*" is entered outside XML mode.
  TObject* rec = nullptr;
  EXPECT_TRUE(hp.TagList->TryGetValue(u"p", rec));
  EXPECT_TRUE(hp.TagList->TryGetValue(u"*", rec));
  EXPECT_TRUE(hp.AttrList->TryGetValue(u"class", rec));
}

TEST(HtmlParser, LeadingMarksAreSkipped) {
  EXPECT_EQ(DumpItems(u"\uFEFF<p>"), "<p>\n");
  THtmlParser hp(String(u"\u043F\u00BB\u0457<p>"));
  EXPECT_EQ(hp.Encoding, heUTF8);
  ASSERT_TRUE(hp.NextItem());
  EXPECT_EQ(hp.Tag, u"p");
}

}  // namespace
}  // namespace vyk
