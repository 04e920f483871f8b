#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/rtf/RTFFields.h"

namespace tests::rtf {
namespace {

std::string Body(std::string_view Rtf, vyk::TRTFTextMode Mode = vyk::TRTFTextMode::Html) {
  const auto p = Parsed(Rtf, Mode);
  return BodyText(*p);
}

struct TFieldCase {
  const char* Name;
  const char* Instruction;
  const char* Html;
};

TEST(RTFFields, HyperlinkInstructions) {
  const TFieldCase cases[] = {
      {"QuotedWebAddress", "HYPERLINK \"http://example.com/a b\"", "<a href=\"http://example.com/a b\">"},
      {"Unquoted", "HYPERLINK http://example.com/x", "<a href=\"http://example.com/x\">"},
      {"MixedCaseJavaScript", "HYPERLINK \"JavaScript:alert(1)\"", "<a>"},
      {"TabInTheScheme", "HYPERLINK \"java\tscript:alert(1)\"", "<a>"},
      {"LeadingBlanks", "HYPERLINK \"   javascript:alert(1)\"", "<a>"},
      {"Data", "HYPERLINK \"data:text/html,<script>x</script>\"", "<a>"},
      {"VbScript", "HYPERLINK vbscript:x", "<a>"},
      {"MailtoIsLinked", "HYPERLINK \"mailto:a@example.com\"", "<a href=\"mailto:a@example.com\">"},
      {"BookmarkOnly", "HYPERLINK \\l \"Section1\"", "<a href=\"#Section1\">"},
      {"TargetAndBookmark", "HYPERLINK \"doc.html\" \\l \"Part 2\"", "<a href=\"doc.html#Part 2\">"},
      {"EmptyBookmarkAddsNothing", "HYPERLINK \"doc.html\" \\l \"\"", "<a href=\"doc.html\">"},
      {"TooltipOnOneLine", "HYPERLINK \"http://x/\" \\o \"first\nsecond\tthird \"",
       "<a href=\"http://x/\" title=\"first second third\">"},
      {"BlankTooltipWritesNoTitle", "HYPERLINK \"http://x/\" \\o \" \n\"", "<a href=\"http://x/\">"},
      {"DroppedSwitchArguments", "HYPERLINK \\t \"_blank\" \\* MERGEFORMAT \"http://x/\"", "<a href=\"http://x/\">"},
      {"SwitchWithoutArgument", "HYPERLINK \\m \"http://x/\" \"second\"", "<a href=\"http://x/\">"},
      {"EscapedQuoteAndBackslash", "HYPERLINK \"dir\\\\a\\\"b.doc\"", "<a href=\"dir\\a&quot;b.doc\">"},
      {"UnquotedDoubleBackslash", "HYPERLINK dir\\\\f.doc", "<a href=\"dir\\f.doc\">"},
      // A drive path is a local file, which the readers' link filter keeps out as file: links.
      {"DrivePathIsNoLink", "HYPERLINK \"C:\\\\dir\\\\f.doc\"", "<a>"},
      {"LineControlsLeaveTheTarget", "HYPERLINK \"http://ex\r\nample.com/\t\"", "<a href=\"http://example.com/\">"},
      {"MarkupIsEscaped", "HYPERLINK \"x\\\"><script>alert(1)</script>\" \\o \"<b>\"",
       "<a href=\"x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\" title=\"&lt;b&gt;\">"},
      {"NoTarget", "HYPERLINK", "<a>"},
      {"EmptyTarget", "HYPERLINK \"\" \\o \"tip\"", "<a>"},
  };
  for (const TFieldCase& c : cases)
    EXPECT_EQ(Utf8(vyk::HyperlinkFieldHtml(platform::Utf8ToString(c.Instruction))), c.Html) << c.Name;
}

TEST(RTFFields, SymbolInstructions) {
  const std::string wingdings = Utf8(vyk::SymbolCharSpan(u"Wingdings", 74));
  EXPECT_EQ(wingdings, "<span style=\"font-family: 'Wingdings'\">&#61514;</span>");
  const TFieldCase cases[] = {
      {"SymbolFont", "SYMBOL 183 \\f \"Symbol\" \\s 10", "<span style=\"font-family: Symbol\">&#183;</span>"},
      {"Bare", "SYMBOL 183", "<span style=\"font-family: Symbol\">&#183;</span>"},
      {"UnquotedFont", "SYMBOL 74 \\f Wingdings", wingdings.c_str()},
      {"QuotedWingdings", "SYMBOL 74 \\F \"Wingdings\"", wingdings.c_str()},
      {"BoxSlotOfSymbol", "SYMBOL 130 \\f \"SymbolMT\"", "<span style=\"font-family: Symbol\">&#61570;</span>"},
      {"FontThatIsNoSymbolFont", "SYMBOL 65 \\f \"Arial\"", "<span style=\"font-family: Symbol\">&#65;</span>"},
      {"PastTheBasicPlane", "SYMBOL 128512 \\f \"Wingdings\"", "<span style=\"font-family: Symbol\">&#128512;</span>"},
      {"QuotedTokenIsNotTheSwitch", "SYMBOL 183 \"f\" \"Wingdings\"",
       "<span style=\"font-family: Symbol\">&#183;</span>"},
      {"LeadingZeros", "SYMBOL 0065", "<span style=\"font-family: Symbol\">&#65;</span>"},
      // The number goes into markup: anything but a character code writes nothing.
      {"Markup", "SYMBOL 1;\"><script>x</script>", ""},
      {"QuotedMarkup", "SYMBOL \"<b>\" \\f \"Symbol\"", ""},
      {"Hex", "SYMBOL 0x41", ""},
      {"Negative", "SYMBOL -5", ""},
      {"Zero", "SYMBOL 0", ""},
      {"Surrogate", "SYMBOL 55357", ""},
      {"PastUnicode", "SYMBOL 1114112", ""},
      {"Huge", "SYMBOL 99999999999999999999", ""},
      {"NoNumber", "SYMBOL", ""},
  };
  for (const TFieldCase& c : cases)
    EXPECT_EQ(Utf8(vyk::SymbolFieldHtml(platform::Utf8ToString(c.Instruction))), c.Html) << c.Name;
}

TEST(RTFFields, HyperlinkResultIsTheAnchorsText) {
  EXPECT_EQ(Body("{\\rtf1 a {\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt Click}} b}"),
            "<span>a </span><a href=\"http://example.com/\"><span>Click</span></a><span> b</span>");
  // Formatting inside the result stays inside the anchor; the anchor closes with the
  // field, not with the result group.
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst {\\b0 HYPERLINK} \"mailto:a@example.com\"}"
                 "{\\fldrslt{\\b mail}}}x}"),
            "<a href=\"mailto:a@example.com\"><span style=\"font-weight:bold;\">mail</span></a><span>x</span>");
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt Click}}}"),
            "<a><span>Click</span></a>");
}

TEST(RTFFields, LinkInALinksResultEndsTheOuterOne) {
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"a\"}{\\fldrslt x"
                 "{\\field{\\*\\fldinst HYPERLINK \"b\"}{\\fldrslt y}}z}}w}"),
            "<a href=\"a\"><span>x</span></a><a href=\"b\"><span>y</span></a><span>zw</span>");
}

TEST(RTFFields, PageFieldsArePlaceholders) {
  EXPECT_EQ(Body("{\\rtf1 p{\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 3}} of "
                 "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}.}"),
            "<span>p</span><span class=\"pagenum\"></span><span> of </span><span class=\"pagecount\"></span>"
            "<span>.</span>");
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 7}}}"), "<span>7</span>");
  // Inside another field's instruction NUMPAGES is that instruction's text.
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst = {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}} - 1}{\\fldrslt 8}}}"),
            "<span>8</span>");
  // Plain text drops the cached number and writes no placeholder.
  EXPECT_EQ(Body("{\\rtf1 p{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}q}", vyk::TRTFTextMode::PlainText), "pq");
}

TEST(RTFFields, OtherFieldsKeepTheirResult) {
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst DATE \\\\@ \"d.M.yyyy\"}{\\fldrslt 1.2.2003}}}"),
            "<span>1.2.2003</span>");
  // The instruction's text never reaches the body.
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst {\\i TOC} \\\\o}{\\fldrslt r}}\\par}"), "<span>r</span>");
}

// The result holds the same character in the symbol font: it is dropped, unless the
// instruction gave none.
TEST(RTFFields, SymbolFieldInTheBody) {
  EXPECT_EQ(Body("{\\rtf1 a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt\\f1 \\'b7}}b}"),
            "<span>a</span><span style=\"font-family: Symbol\">&#183;</span><span>b</span>");
  EXPECT_EQ(Body("{\\rtf1{\\field{\\*\\fldinst SYMBOL x}{\\fldrslt r}}}"), "<span>r</span>");
  EXPECT_EQ(Body("{\\rtf1 a{\\field{\\*\\fldinst SYMBOL 183}{\\fldrslt r}}b}", vyk::TRTFTextMode::PlainText),
            "a\xE2\x80\xA2"
            "b");
  EXPECT_EQ(
      Body("{\\rtf1{\\field{\\*\\fldinst SYMBOL 74 \\\\f Wingdings}{\\fldrslt r}}}", vyk::TRTFTextMode::PlainText),
      "J");
}

TEST(RTFFields, InstructionCutByTheEndOfTheInput) {
  EXPECT_EQ(Body("{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK {\\b x"), "<span>a</span><a href=\"x\"></a>");
  EXPECT_EQ(Body("{\\rtf1 a{\\field{\\*\\fldinst PAGE"), "<span>a</span><span class=\"pagenum\"></span>");
}

// Fields nested in instructions keep to the bound of named groups: deeper ones are
// text of the deepest instruction.
TEST(RTFFields, DeeplyNestedInstructions) {
  std::string rtf = "{\\rtf1 a";
  for (int i = 0; i < 3000; ++i) rtf += "{\\field{\\*\\fldinst ";
  rtf += "HYPERLINK \"javascript:x\"";
  for (int i = 0; i < 3000; ++i) rtf += "}{\\fldrslt r}}";
  rtf += " b}";
  const std::string body = Body(rtf);
  EXPECT_TRUE(body.starts_with("<span>a</span>")) << body.substr(0, 200);
  EXPECT_TRUE(body.ends_with("<span>r b</span>")) << body.substr(body.size() > 200 ? body.size() - 200 : 0);
  EXPECT_EQ(body.find("href"), std::string::npos);
}

// A row begun inside an instruction goes with it; the row around the field keeps its
// definition (the fuzz run found the holder of the inner row freed with the
// instruction and then written to).
TEST(RTFFields, ARowInsideAnInstructionStaysThere) {
  const auto p = Parsed(
      "{\\rtf1\\trowd\\cellx1500{\\field{\\*\\fldinst \\intbl\\cellx3000 PAGE}}\\cellx3000"
      "\\intbl a\\cell\\intbl b\\cell\\row}");
  EXPECT_EQ(ParaListDump("body", p->FMainDest->Paras),
            "body: 3 paragraphs\n"
            "  0 rowdef \"\"\n"
            "    cell right 100 width 0 type 0\n"
            "    cell right 200 width 0 type 0\n"
            "    state intable\n"
            "  1 \"<span class=\"pagenum\"></span><span>a</span>\"\n"
            "    state intable cellend\n"
            "  2 \"<span>b</span>\"\n"
            "    state intable cellend rowend\n");
  // With no row open, the instruction's own row holder is not kept past it.
  const auto q = Parsed("{\\rtf1{\\field{\\*\\fldinst \\intbl\\cellx3000 PAGE}}\\cellx1500\\intbl a\\cell\\row}");
  EXPECT_EQ(ParaListDump("body", q->FMainDest->Paras),
            "body: 2 paragraphs\n"
            "  0 \"<span class=\"pagenum\"></span><span>a</span>\"\n"
            "    state intable cellend\n"
            "  1 rowdef \"\"\n"
            "    state intable rowend\n");
}

// The fuzz seed of instructions holding markup: none of it reaches the body as markup.
TEST(RTFFields, InstructionMarkupStaysText) {
  const std::string body = Body(ReadFileText(DataDir() / "fuzz" / "rtf" / "fields-markup"));
  for (const char* markup : {"<script", "<b>", "<i>", "\" onclick", "Script:", "data:", "&#99999999999", "&#55357"})
    EXPECT_EQ(body.find(markup), std::string::npos) << markup << " in " << body;
  EXPECT_NE(body.find("<a href=\"mailto:a@b\">"), std::string::npos) << body;
  // A font name that is no symbol font leaves the Symbol span.
  EXPECT_NE(body.find("<span style=\"font-family: Symbol\">&#74;</span>"), std::string::npos) << body;
}

}  // namespace
}  // namespace tests::rtf
