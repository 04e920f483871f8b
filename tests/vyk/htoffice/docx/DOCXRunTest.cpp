// Runs, breaks and object containers: the wrapper a run writes (character style class,
// shared font class, inline style, comment abbr), the zero-width space of runs without
// text, the Symbol font, the text and formatting setters, and the page, column and line
// breaks with the page break a section break makes unnecessary.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXBrNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXRNode;

std::string InPara(const std::string& Inner) {
  return "<div class=\"docbody part\">\r\n<div class=\"docpara \">" + Inner + "</div></div>";
}

std::string R(const std::string& Inner) { return "<w:p><w:r>" + Inner + "</w:r></w:p>"; }

TEST(DOCXRun, WhatEachRunWrites) {
  struct TCase {
    std::string Body;
    std::string Html;
  };
  for (const TCase& c : {
           TCase{R("<w:t>alone</w:t>"), "alone"},
           {R("<w:rPr/><w:t>alone</w:t>"), "alone"},
           {R("<w:br/>"), "<br/>&#8203;"},
           {R("<w:rPr><w:rStyle w:val=\"S\"/><w:b/></w:rPr><w:t>bold</w:t>"),
            "<span class=\"s_S\" style=\"font-weight:bold;\">bold</span>"},
           {R("<w:rPr><w:rStyle w:val=\"Char Style\"/></w:rPr><w:t>c</w:t>"), "<span class=\"s_Char_Style\">c</span>"},
           {R("<w:rPr><w:i/></w:rPr><w:t>i</w:t>"), "<span style=\"font-style:italic;\">i</span>"},
           {R("<w:rPr><w:sz w:val=\"24\"/><w:color w:val=\"FF0000\"/></w:rPr><w:t>red</w:t>"),
            "<span class=\" f0\">red</span>"},
           {R("<w:rPr><w:rStyle w:val=\"S\"/><w:sz w:val=\"24\"/></w:rPr><w:t>s</w:t>"),
            "<span class=\"s_S f0\">s</span>"},
           // A property that writes nothing leaves no wrapper.
           {R("<w:rPr><w:noProof/></w:rPr><w:t>n</w:t>"), "n"},
           // A field mark has no wrapper: the link of a HYPERLINK field runs from its begin
           // mark to its end mark, across runs.
           {"<w:p><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK "
            "\"u\"</w:instrText></w:r><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>"
            "<w:rPr><w:i/></w:rPr><w:t>link</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"end\"/>"
            "</w:r></w:p>",
            "<a href=\"u\" title=\"\">&#8203;&#8203;&#8203;<span style=\"font-style:italic;\">link</span></a>&#8203;"},
           // An emoji written as a symbol of an emoji face, its text in the fallback, and
           // the emoji selector in the next run: no zero-width space parts them, which
           // made the heart a black one (command_11113).
           {"<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w16se\"><w16se:symEx w16se:font=\"Segoe UI "
            "Emoji\" w16se:char=\"2764\"/></mc:Choice><mc:Fallback><w:t>\u2764</w:t></mc:Fallback>"
            "</mc:AlternateContent></w:r><w:r><w:t>\uFE0F</w:t></w:r></w:p>",
            "\u2764\uFE0F"},
           // A run whose alternative content writes no text keeps its character.
           {"<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w16se\"/><mc:Fallback><w:br/></mc:Fallback>"
            "</mc:AlternateContent></w:r><w:r><w:t>x</w:t></w:r></w:p>",
            "<br/>&#8203;x"},
       })
    EXPECT_EQ(BodyHtml(c.Body), InPara(c.Html)) << c.Body;
}

TEST(DOCXRun, TabRuns) {
  // An empty w:rPr writes the children only, without the zero-width space; the paragraph
  // that holds the tab takes the whole tab cascade.
  const std::string tabPara = "<div class=\"docbody part\">\r\n<div class=\"docpara \" "
                              "style=\"tab-interval:48px;tab-origin:0px;tab-wrap:0px;\">";
  EXPECT_EQ(BodyHtml(R("<w:rPr></w:rPr><w:tab/>")), tabPara + "&#9;</div></div>");
  EXPECT_EQ(BodyHtml(R("<w:tab/>")), tabPara + "&#9;&#8203;</div></div>");
}

TEST(DOCXRun, RunsOfTheSameFontShareOneClass) {
  const std::string red = "<w:r><w:rPr><w:sz w:val=\"24\"/><w:color w:val=\"FF0000\"/></w:rPr><w:t>red</w:t></w:r>";
  const auto doc = LoadDocx(
      DocxBytes(DocumentPart("<w:p>" + red + red +
                             "<w:r><w:rPr><w:sz w:val=\"20\"/><w:b/></w:rPr><w:t>b</w:t></w:r></w:p>")),
      false);
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()),
            InPara("<span class=\" f0\">red</span><span class=\" f0\">red</span>"
                   "<span class=\" f1\" style=\"font-weight:bold;\">b</span>"));
  const std::string css = platform::StringToUtf8(doc->GetStyles());
  EXPECT_NE(css.find(".f0{font-size:12pt!important;color:#ff0000!important;}"), std::string::npos) << css;
  EXPECT_NE(css.find(".f1{font-size:10pt!important;}"), std::string::npos) << css;
}

TEST(DOCXRun, TheSymbolFontMapsTheTextAndShowsInCambria) {
  const auto doc = LoadDocx(
      DocxBytes(DocumentPart(R("<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr><w:t>ab</w:t>") +
                             R("<w:t>ab</w:t>"))),
      false);
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()),
            "<div class=\"docbody part\">\r\n<div class=\"docpara \"><span class=\" f0\">\xCE\xB1\xCE\xB2</span></div>"
            "<div class=\"docpara \">ab</div></div>");
  const std::string css = platform::StringToUtf8(doc->GetStyles());
  EXPECT_NE(css.find(".f0{font-family: Cambria!important;}"), std::string::npos) << css;
}

TEST(DOCXRun, InsideACommentRangeTheRunIsAnAbbrWithTheCommentAsTitle) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(R("<w:t>plain</w:t>") + R("<w:rPr><w:b/></w:rPr><w:t>b</w:t>") +
                                                   R("<w:rPr><w:rStyle w:val=\"S\"/></w:rPr><w:tab/>"))),
                            false);
  doc->FCurrentComment = u"Say \"<no>\" & go";
  const std::string title = "<abbr title=\"Say &quot;&lt;no&gt;&quot; &amp; go\"";
  struct TCase {
    int Index;
    std::string Html;
  };
  for (const TCase& c : {TCase{0, title + ">plain</abbr>"}, {1, title + " style=\"font-weight:bold;\">b</abbr>"},
                         {2, title + " class=\"s_S\">&#9;&#8203;</abbr>"}}) {
    auto* run = dynamic_cast<TDOCXRNode*>(doc->BodyNode()->GetNode(c.Index)->GetNode(0));
    ASSERT_NE(run, nullptr);
    vyk::TFastString out;
    run->AsHTML(out);
    EXPECT_EQ(platform::StringToUtf8(out.AsString()), c.Html);
  }
}

TEST(DOCXRun, SetTextWritesOneTextPerLineAndABreakAfterEach) {
  struct TCase {
    std::u16string Value;
    std::u16string Xml;
  };
  for (const TCase& c : {
           TCase{u"a\r\nb", u"<w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r>"},
           {u"a\r\n\r\nb", u"<w:r><w:t>a</w:t><w:br/><w:t/><w:br/><w:t>b</w:t></w:r>"},
           {u"a\r\rb", u"<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br/></w:r>"},
           {u" lead", u"<w:r><w:t xml:space=\"preserve\"> lead</w:t></w:r>"},
           {u"trail ", u"<w:r><w:t xml:space=\"preserve\">trail </w:t></w:r>"},
           {u"\r\n", u"<w:r><w:t/><w:br/></w:r>"},
           {u"", u"<w:r/>"},
           // A line feed of its own ends a line too, also at the very start (the line
           // used to join the one before it).
           {u"\nafter", u"<w:r><w:br/><w:t>after</w:t></w:r>"},
           {u"\n\nb", u"<w:r><w:br/><w:br/><w:t>b</w:t></w:r>"},
           {u"a\nb\n", u"<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br/></w:r>"},
           {u"a\r\n\nb", u"<w:r><w:t>a</w:t><w:br/><w:br/><w:t>b</w:t></w:r>"},
       }) {
    TDOCXRNode run;
    run.SetTag(u"w:r");
    run.SetText(c.Value);
    EXPECT_EQ(run.XML(), c.Xml) << platform::StringToUtf8(c.Value);
  }
  // The old text goes; the properties stay.
  TDOCXRNode run;
  run.SetTag(u"w:r");
  run.SetStyleId(u"S");
  run.SetText(u"old");
  run.SetText(u"new");
  EXPECT_EQ(run.XML(), u"<w:r><w:rPr><w:rStyle w:val=\"S\"/></w:rPr><w:t>new</w:t></w:r>");
  EXPECT_EQ(run.Text(), u"new");
  EXPECT_EQ(run.GetStyleId(), u"S");
}

TEST(DOCXRun, VerticalAlignmentAndTheSmallAccessors) {
  TDOCXRNode run;
  run.SetTag(u"w:r");
  EXPECT_EQ(run.Text(), u"");
  EXPECT_FALSE(run.WebHidden());
  // A run has no top, bottom or middle position (w:textAlignment belongs to a paragraph).
  for (vyk::TVAlign a : {vyk::vaBaseLine, vyk::vaTextTop, vyk::vaTop, vyk::vaMiddle, vyk::vaBottom})
    run.SetVerticalAlign(a);
  EXPECT_EQ(run.XML(), u"<w:r/>");
  run.SetVerticalAlign(vyk::vaSuper);
  EXPECT_EQ(run.XML(), u"<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:r>");
  run.SetVerticalAlign(vyk::vaMiddle);
  run.SetVerticalAlign(vyk::vaSub);
  EXPECT_EQ(run.XML(), u"<w:r><w:rPr><w:vertAlign w:val=\"subscript\"/></w:rPr></w:r>");
  run.Props()->Add(u"w:webHidden");
  EXPECT_TRUE(run.WebHidden());
  run.AddLineBreak();
  run.GetCreateNode(u"w:t")->Add(u"w:br");
  EXPECT_EQ(run.Text(), u"\r\n");
}

TEST(DOCXRun, ParaOfARunOutsideAParagraphIsACorruptFile) {
  TDOCXRNode loose;
  loose.SetTag(u"w:r");
  try {
    loose.Para();
    FAIL() << "no error";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_STREQ(e.what(), "w:r element do not have w:p parent");
  }
  const auto doc = LoadDocx(DocxBytes(DocumentPart("<w:p><w:hyperlink><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>")), false);
  auto* run = dynamic_cast<TDOCXRNode*>(doc->BodyNode()->GetNode(0)->GetNode(0)->GetNode(0));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->Para(), doc->BodyNode()->GetNode(0));
}

TEST(DOCXBreak, WhatEachBreakWrites) {
  const std::string pageBreak = "<div style=\"page-break-before: always;\"></div>";
  const std::string sectionEnd = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  struct TCase {
    std::string Body;
    std::string Html;
  };
  for (const TCase& c : {
           TCase{R("<w:t>a</w:t><w:br w:type=\"column\"/><w:t>b</w:t>"), InPara("a<br/>b")},
           {R("<w:t>a</w:t><w:cr/><w:t>b</w:t>"), InPara("a<br/>b")},
           {R("<w:t>a</w:t><w:br w:type=\"textWrapping\"/><w:t>b</w:t>"), InPara("a<br/>b")},
           {R("<w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t>"), InPara("a" + pageBreak + "b")},
       })
    EXPECT_EQ(BodyHtml(c.Body), c.Html) << c.Body;
  const std::string before = "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/></w:r><w:bookmarkEnd/></w:p>";
  const std::string wrapperStart = "<div class=\"docbody part\">\r\n";
  const std::string firstPara = "<div class=\"docpara \">a</div>";
  // The next section starts a page anyway: no break of its own.
  const std::string marker = "<doc-section></doc-section>";
  EXPECT_EQ(BodyHtml(before + sectionEnd + "<w:sectPr/>"),
            wrapperStart + marker + firstPara + marker +
                "<div class=\"docpara \" style=\"page-break-after:always;\">&nbsp;</div></div>");
  // A continuous next section keeps the break.
  EXPECT_EQ(BodyHtml(before + sectionEnd + "<w:sectPr><w:type w:val=\"continuous\"/></w:sectPr>"),
            wrapperStart + marker + "<div class=\"docpara \">a" + pageBreak + "</div>" + marker +
                "<div class=\"docpara \">&nbsp;</div></div>");
  // The section-ending paragraph holds text, is bordered, or the break has text after it.
  for (const std::string& body : {
           before + "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>c</w:t></w:r></w:p><w:sectPr/>",
           before + "<w:p><w:pPr><w:pBdr/><w:sectPr/></w:pPr></w:p><w:sectPr/>",
           "<w:p><w:r><w:br w:type=\"page\"/><w:t>b</w:t></w:r></w:p>" + sectionEnd + "<w:sectPr/>",
           "<w:p><w:r><w:br w:type=\"page\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>" + sectionEnd + "<w:sectPr/>",
           // No next section at all.
           before + sectionEnd,
       })
    EXPECT_NE(BodyHtml(body).find(pageBreak), std::string::npos) << body;
}

TEST(DOCXBreak, NeutralNodes) {
  auto tree = vyk::THtXMLNode::Create(
      u"<w:x><w:t/><w:t>a</w:t><w:rPr><w:b/></w:rPr><w:bookmarkStart/><w:bookmarkEnd/><w:proofErr/>"
      u"<w:r><w:rPr/><w:t/></w:r><w:r><w:tab/></w:r><w:tab/></w:x>");
  const bool expected[] = {true, false, true, true, true, true, true, false, false};
  ASSERT_EQ(tree->Count(), int32_t(std::size(expected)));
  for (int32_t i = 0; i < tree->Count(); ++i)
    EXPECT_EQ(vyk::DocxIsBreakNeutral(tree->GetNode(i)), expected[i]) << i;
}

TEST(DOCXObject, AnEmbeddedObjectWritesNoneOfItsChildren) {
  EXPECT_EQ(BodyHtml(R("<w:t>a</w:t><w:object><v:shape><w:txbxContent><w:p><w:r><w:t>inner</w:t></w:r></w:p>"
                       "</w:txbxContent></v:shape></w:object>")),
            InPara("a"));
}

}  // namespace
}  // namespace tests::office
