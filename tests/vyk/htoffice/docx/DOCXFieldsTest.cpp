// Complex fields across the parse and the writing: page numbers and counts as spans,
// the stored results of page and form fields left out, HYPERLINK fields as links with
// their tooltips, DATE, form text inputs, and internal hyperlinks.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXFields.h"

namespace tests::office {
namespace {

// The body of one plain paragraph holding Inner.
std::string Wrapped(const std::string& Inner) {
  return "<div class=\"docbody part\">\r\n<div class=\"docpara \">" + Inner + "</div></div>";
}

// The zero-width space that ends every run without text of its own (a field mark, an
// instruction) is the run's matter, not the field's: left out here.
std::string Unspaced(std::string Html) {
  for (size_t at; (at = Html.find("&#8203;")) != std::string::npos;) Html.erase(at, 7);
  return Html;
}

std::string InRun(const std::string& Inner) { return "<w:r>" + Inner + "</w:r>"; }

// A complex field: begin (with FfData inside the mark), instruction, separate, result, end.
std::string Field(const std::string& Instruction, const std::string& Result, const std::string& FfData = "") {
  return InRun("<w:fldChar w:fldCharType=\"begin\">" + FfData + "</w:fldChar>") +
         InRun("<w:instrText xml:space=\"preserve\">" + Instruction + "</w:instrText>") +
         InRun("<w:fldChar w:fldCharType=\"separate\"/>") + InRun("<w:t>" + Result + "</w:t>") +
         InRun("<w:fldChar w:fldCharType=\"end\"/>");
}

std::string InPara(const std::string& Runs) { return "<w:p>" + Runs + "</w:p>"; }

TEST(DOCXFields, WhatEachFieldWrites) {
  struct TCase {
    std::string Body;
    std::string Html;
  };
  const std::string textInput = "<w:ffData><w:textInput><w:default w:val=\"a &amp; b\"/></w:textInput></w:ffData>";
  for (const TCase& c : {
           TCase{InPara(InRun("<w:t>Page </w:t>") + Field(" PAGE ", "3") + InRun("<w:t> of</w:t>")),
                 "Page <span class=\"pagenum\"/> of"},
           {InPara(Field("NUMPAGES \\* MERGEFORMAT", "9")), "<span class=\"pagecount\"/>"},
           {InPara(Field(" PAGEREF _Toc1 \\h ", "2")), "<span class=\"pagenum\"/>"},
           {InPara(Field("HYPERLINK \"http://example.com/?a=1&amp;b=2\" \\o \"A tip\"", "the link")),
            "<a href=\"http://example.com/?a=1&amp;b=2\" title=\" &quot;A tip&quot;\">the link</a>"},
           {InPara(Field("HYPERLINK \"http://example.com/\"", "plain")),
            "<a href=\"http://example.com/\" title=\"\">plain</a>"},
           {InPara(Field("HYPERLINK \"x\" \\l \"b\"", "switch")), "<a href=\"x\" title=\"\">switch</a>"},
           {InPara(Field("HYPERLINK http://bare \\o tip", "bare")), "<a href=\"http://bare \\o tip\" title=\"\">bare</a>"},
           {InPara(Field(" FORMTEXT ", "stored", textInput)), "a &amp; b"},
           {InPara(Field(" REF x ", "kept result")), "kept result"},
           // The instruction may be spread over several runs: the begin mark holds all of it
           // (the stored result is left out), while each piece writes what its own text
           // begins with ("PAGES " a page number).
           {InPara(InRun("<w:fldChar w:fldCharType=\"begin\"/>") + InRun("<w:instrText> NUM</w:instrText>") +
                   InRun("<w:instrText>PAGES </w:instrText>") + InRun("<w:fldChar w:fldCharType=\"separate\"/>") +
                   InRun("<w:t>7</w:t>") + InRun("<w:fldChar w:fldCharType=\"end\"/>")),
            "<span class=\"pagenum\"/>"},
           {"<w:p><w:hyperlink w:anchor=\"_Toc&quot;1\"><w:r><w:t>to the mark</w:t></w:r></w:hyperlink>"
            "<w:hyperlink r:id=\"rId9\"><w:r><w:t>by id</w:t></w:r></w:hyperlink></w:p>",
            "<a href=\"#_Toc&quot;1\">to the mark</a>by id"},
           // A link inside a link: the inner one's text in the outer link.
           {"<w:p><w:hyperlink w:anchor=\"a\"><w:r><w:t>outer </w:t></w:r><w:hyperlink w:anchor=\"b\"><w:r>"
            "<w:t>inner</w:t></w:r></w:hyperlink></w:hyperlink></w:p>",
            "<a href=\"#a\">outer inner</a>"},
       })
    EXPECT_EQ(Unspaced(BodyHtml(c.Body)), Wrapped(c.Html)) << c.Body;
}

// A page number shows in the formatting of its stored result, as Word shows it: the
// result's run writes the live number in place of its text. Before, it was written by
// the instruction's run, in that run's formatting (a white 16 pt number in a footer's
// circle came out small and black; the colour is the font class f0). Without a result
// run the instruction writes it.
TEST(DOCXFields, APageNumberTakesItsResultsFormatting) {
  const std::string white = "<w:rPr><w:b/><w:color w:val=\"FFFFFF\"/></w:rPr>";
  const std::string begin = InRun("<w:fldChar w:fldCharType=\"begin\"/>");
  const std::string instr = InRun("<w:instrText> PAGE \\* MERGEFORMAT </w:instrText>");
  const std::string separate = InRun("<w:fldChar w:fldCharType=\"separate\"/>");
  const std::string end = InRun("<w:fldChar w:fldCharType=\"end\"/>");
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Html;
  };
  for (const TCase& c : {
           TCase{"the result's run", InPara(begin + instr + separate + "<w:r>" + white + "<w:t>1</w:t></w:r>" + end),
                 "<span class=\" f0\" style=\"font-weight:bold;\"><span class=\"pagenum\"/></span>"},
           {"the first run with text after the separate mark",
            InPara(begin + instr + separate + "<w:r>" + white + "</w:r><w:r><w:rPr><w:i/></w:rPr><w:t>1</w:t></w:r>" +
                   "<w:r>" + white + "<w:t>2</w:t></w:r>" + end),
            "<span class=\" f0\" style=\"font-weight:bold;\"></span><span style=\"font-style:italic;\"><span "
            "class=\"pagenum\"/></span><span class=\" f0\" style=\"font-weight:bold;\"></span>"},
           {"no result: the instruction's run", InPara(begin + instr + separate + end), "<span class=\"pagenum\"/>"},
           {"no separate mark", InPara(begin + instr + end), "<span class=\"pagenum\"/>"},
       }) {
    const std::string html = Unspaced(BodyHtml(c.Body));
    EXPECT_EQ(html, Wrapped(c.Html)) << c.Name;
    size_t n = 0;
    for (size_t at = html.find("pagenum"); at != std::string::npos; at = html.find("pagenum", at + 1)) ++n;
    EXPECT_EQ(n, 1u) << c.Name;
  }
}

// 2026-03-04 12:00 UTC.
int64_t FixedClock() { return 1772625600000; }

TEST(DOCXFields, PageCountHintAndDate) {
  vyk::DocxSetFieldClock(&FixedClock);
  const std::string today = platform::StringToUtf8(vyk::DocxTodayText());
  const auto doc = LoadDocx(DocxBytes(DocumentPart(InPara(Field("NUMPAGES", "1") + Field(" DATE \\@ x ", "old"))),
                                      {{"docProps/app.xml", "<Properties><Pages>12</Pages></Properties>"}}),
                            false);
  vyk::DocxSetFieldClock(nullptr);
  const std::string html = Unspaced(platform::StringToUtf8(doc->GetHTML()));
  EXPECT_EQ(html, Wrapped("<span class=\"pagecount\" data-vyk-numpages=\"12\"/>" + today + "old"));
  // The short date of the process's locale: month, day and year in some order, the year
  // with two or four digits (3/4/26 in English).
  EXPECT_TRUE(std::regex_search(today, std::regex("(^|[^0-9])0?3([^0-9]|$)"))) << today;
  EXPECT_TRUE(std::regex_search(today, std::regex("(^|[^0-9])0?4([^0-9]|$)"))) << today;
  EXPECT_TRUE(std::regex_search(today, std::regex("(^|[^0-9])(20)?26([^0-9]|$)"))) << today;
  EXPECT_NE(platform::StringToUtf8(vyk::DocxTodayText()), "") << "the system clock again";
}

// Fields inside fields, end marks that never come, link targets and simple fields.
TEST(DOCXFields, NestedUnclosedUnsafeAndSimpleFields) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Html;
  };
  const std::string begin = InRun("<w:fldChar w:fldCharType=\"begin\"/>");
  const std::string separate = InRun("<w:fldChar w:fldCharType=\"separate\"/>");
  const std::string end = InRun("<w:fldChar w:fldCharType=\"end\"/>");
  const auto instr = [](const std::string& Text) { return InRun("<w:instrText>" + Text + "</w:instrText>"); };
  const auto text = [](const std::string& Text) { return InRun("<w:t>" + Text + "</w:t>"); };
  std::string deep, deepEnds;
  for (size_t i = 0; i < vyk::TDOCXDocument::kMaxOpenFields + 3; ++i) {
    deep += begin + instr(" REF x ") + separate;
    deepEnds += end;
  }
  for (const TCase& c : {
           TCase{"a link in a link: the inner result in the outer link, both closed by their own ends",
                 InPara(begin + instr("HYPERLINK \"http://a/\"") + separate + text("out ") + Field("HYPERLINK \"http://b/\"", "in") +
                        text(" more") + end + text(" after")),
                 "<a href=\"http://a/\" title=\"\">out in more</a> after"},
           {"a page number in a link hides its stored result only",
            InPara(begin + instr("HYPERLINK \"http://a/\"") + separate + text("p. ") + Field(" PAGE ", "4") + end +
                   text(" after")),
            "<a href=\"http://a/\" title=\"\">p. <span class=\"pagenum\"/></a> after"},
           {"a link around a page number: the outer result hidden up to its own end",
            InPara(begin + instr(" PAGE ") + separate + Field("HYPERLINK \"http://a/\"", "x") + text("7") + end +
                   text(" after")),
            "<span class=\"pagenum\"/> after"},
           {"a page field without its end hides no more than the rest of its paragraph",
            InPara(text("p ") + begin + instr(" PAGE ") + separate + text("3")) + InPara(text("next")),
            "p <span class=\"pagenum\"/></div><div class=\"docpara \">next"},
           {"a link without its end ends with its paragraph, and a later end mark closes nothing more",
            InPara(begin + instr("HYPERLINK \"http://a/\"") + separate + text("link")) + InPara(text("plain") + end),
            "<a href=\"http://a/\" title=\"\">link</a></div><div class=\"docpara \">plain"},
           {"a form field without its end the same",
            InPara(begin + instr(" FORMTEXT ") + separate + text("stored")) + InPara(text("next")),
            "</div><div class=\"docpara \">next"},
           {"fields deeper than the limit: their ends close nothing outside them",
            InPara(begin + instr("HYPERLINK \"http://a/\"") + separate + deep + text("x") + deepEnds + end + text(" after")),
            "<a href=\"http://a/\" title=\"\">x</a> after"},
           {"a script target keeps its text without the href",
            InPara(Field("HYPERLINK \"javascript:alert(1)\"", "js") + Field("HYPERLINK \" VBScript:x\"", "vb") +
                   Field("HYPERLINK \"data:text/html,x\"", "data") + Field("HYPERLINK \"java\tscript:x\"", "tab")),
            "<a title=\"\">js</a><a title=\"\">vb</a><a title=\"\">data</a><a title=\"\">tab</a>"},
           {"a file target, as the other readers' links, keeps its text without the href",
            InPara(Field("HYPERLINK \"file:///etc/passwd\"", "f")), "<a title=\"\">f</a>"},
           {"a HYPERLINK with the \\l switch links to the escaped rest",
            InPara(Field("HYPERLINK \\l \"x\"", "to x")), "<a href=\"\\l &quot;x&quot;\" title=\"\">to x</a>"},
           {"a simple page number writes the span, not its stored result",
            InPara("<w:fldSimple w:instr=\" PAGE \">" + text("3") + "</w:fldSimple>"), "<span class=\"pagenum\"/>"},
           {"a simple page count the same",
            InPara("<w:fldSimple w:instr=\"NUMPAGES\">" + text("9") + "</w:fldSimple>"), "<span class=\"pagecount\"/>"},
           {"another simple field writes its result",
            InPara("<w:fldSimple w:instr=\" AUTHOR \">" + text("Ann") + "</w:fldSimple>"), "Ann"},
       })
    EXPECT_EQ(Unspaced(BodyHtml(c.Body)), Wrapped(c.Html)) << c.Name;
}

TEST(DOCXFields, TheOpenFieldAcrossParseAndWriting) {
  // A begin mark without its end: the field stays open for what follows it, not for
  // what comes before it.
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("before") + InPara(InRun("<w:fldChar w:fldCharType=\"begin\"/>") +
                                                                           InRun("<w:instrText>PAGE</w:instrText>") +
                                                                           InRun("<w:t>hidden</w:t>")))),
                            false);
  EXPECT_EQ(Unspaced(platform::StringToUtf8(doc->GetHTML())),
            "<div class=\"docbody part\">\r\n<div class=\"docpara \">before</div><div class=\"docpara \">"
            "<span class=\"pagenum\"/></div></div>");
  // The begin mark collected the instruction during the parse.
  const vyk::THtNode* begin = doc->BodyNode()->GetNode(1)->GetNode(0)->GetNode(0);
  EXPECT_EQ(begin->ClassType(), &vyk::TDOCXFieldNode::ClassInfo);
  EXPECT_EQ(begin->Content(), u"PAGE");
  EXPECT_EQ(static_cast<const vyk::TDOCXFieldNode*>(begin)->FInstruction, u"PAGE");
  // An end mark without a begin changes nothing.
  EXPECT_EQ(Unspaced(BodyHtml(InPara(InRun("<w:fldChar w:fldCharType=\"end\"/>") + InRun("<w:t>x</w:t>")))), Wrapped("x"));
}

TEST(DOCXFields, TextModeKeepsTheStoredResults) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(InPara(Field(" PAGE ", "3")))), true);
  EXPECT_EQ(platform::StringToUtf8(doc->AsText(nullptr)), "3\r\n");
}

}  // namespace
}  // namespace tests::office
