/*
 * Checks where text and embedded HTML end up. The first part runs markup through the allow-list
 * filter by itself, then through whole documents whose \htmltag groups become raw paragraphs of
 * the body. The rest drives single pieces by hand: destinations that drop or collect text, the
 * closing of a link, list number formats, and the copying of a group's state.
 */
#include "vyk/htoffice/rtf/RTFDestination.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFHtmlFilter.h"
#include "vyk/htoffice/word/ListNumberFormats.h"

namespace tests::rtf {
namespace {

struct TFilterCase {
  const char* Name;
  const char* Html;
  const char* Kept;
};

class RTFHtmlAllowList : public testing::TestWithParam<TFilterCase> {};

// A filter of its own for each case, so an element left open by one row cannot swallow the next
// row's text.
TEST_P(RTFHtmlAllowList, KeepsOnlyWhatCannotRunOrFetch) {
  vyk::TRTFHtmlFilter filter;
  EXPECT_EQ(Utf8(filter.Filter(platform::Utf8ToString(GetParam().Html), vyk::THtmlFilterOutput::Markup)),
            GetParam().Kept);
}

// Kept attributes come out quoted and in alphabetical order, so align stands before class whatever
// the input had. A link without an allowed target stays as a bare element, while an image without
// one goes entirely. Dropped elements differ in what happens to their content: script, style,
// iframe, object, textarea and title take it with them, but a button's text stays. A tag the
// filter does not know is written out as escaped text.
const TFilterCase kFilterCases[] = {
    {"BlockAndTextElements", "<p class=MsoNormal align=center><b>x</b><br></p>",
     "<p align=\"center\" class=\"MsoNormal\"><b>x</b><br></p>"},
    {"EndTagsAloneStay", "</td></tr>", "</td></tr>"},
    {"EventHandlersGo", "<div onclick=\"evil()\" onmouseover=x title=t>", "<div title=\"t\">"},
    {"ScriptGoesWithItsContent", "a<script>alert(1)</script>b", "ab"},
    {"StyleElementGoesWithItsContent", "<style>p{background:url(http://x/y)}</style>c", "c"},
    {"FramesObjectsAndEmbedsGo", "<iframe src=http://x>f</iframe><object data=y>o</object><embed src=z>e",
     "e"},
    {"FormControlsGo", "<form action=http://x><input name=a><button>b</button><textarea>t</textarea></form>",
     "b"},
    {"ScriptLinksLoseTheirTarget", "<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
    {"WebLinksStay", "<a href=\"http://example.com/?a=1&amp;b=2\" target=_blank>x</a>",
     "<a href=\"http://example.com/?a=1&amp;b=2\">x</a>"},
    {"ExternalImagesGo", "<img src=\"http://example.com/t.png\" width=1>", ""},
    {"DataImagesStay", "<img src=\"data:image/png;base64,AAAA\" alt=\"\">",
     "<img alt=\"\" src=\"data:image/png;base64,AAAA\">"},
    {"StylesLoseFetchingDeclarations",
     "<span style=\"color:red;background:url(http://x/y);width:expression(alert(1));border:1px solid rgb(1,2,3)\">s</span>",
     "<span style=\"color:red;border:1px solid rgb(1,2,3)\">s</span>"},
    {"BackgroundAttributesGo", "<td background=\"http://x/y.png\" bgcolor=red>", "<td bgcolor=\"red\">"},
    {"StructureTagsGo", "<!DOCTYPE html><html><head><meta charset=utf-8><title>T</title></head><body>b",
     "b"},
    {"OfficeTagsGo", "<o:p></o:p>x", "x"},
    {"CommentsGo", "<!-- a -->x", "x"},
    {"OtherTagsAreText", "<foo bar=1>x</foo>", "&lt;foo bar=\"1\"&gt;x&lt;/foo&gt;"},
    {"TextIsEscaped", "a &amp; b &lt; c", "a &amp; b &lt; c"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFHtmlAllowList, testing::ValuesIn(kFilterCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The p tag becomes raw paragraph 0 without its handler, and the text between \htmlrtf and
// \htmlrtf0 is skipped. "hi" is still pending when the closing tag arrives, so both share
// paragraph 1. The script group adds nothing, and \par then ends an empty paragraph, shown as
// &nbsp;.
TEST(RTFHtmlDestination, GroupsBecomeRawBodyParagraphs) {
  const auto p = Parsed(
      "{\\rtf1{\\*\\htmltag64 <p class=x onclick=\"evil()\">}\\htmlrtf {\\b no}\\htmlrtf0 hi"
      "{\\*\\htmltag72 </p>}{\\*\\htmltag <script>alert(1)</script>}\\par}");
  EXPECT_EQ(ParaListDump("body", p->FMainDest->Paras),
            "body: 3 paragraphs\n"
            "  0 raw \"<p class=\"x\">\"\n    state\n"
            "  1 raw \"<span>hi</span></p>\"\n    state\n"
            "  2 \"&nbsp;\"\n    state\n");
  // The raw paragraphs belong in the body's list, in order with the text; the HTML destination's
  // own list stays empty.
  EXPECT_EQ(p->FHTMLDest->Paras.Count(), 0);
}

// The start tag, the content and the end tag each sit in their own group, so being inside a
// dropped element has to outlast the group that opened it. Only the y behind the closing iframe
// tag is left.
TEST(RTFHtmlDestination, ADroppedElementRunsOverGroups) {
  const auto p = Parsed(
      "{\\rtf1{\\*\\htmltag241 <style>}{\\*\\htmltag241 p \\{ color: red \\}}{\\*\\htmltag249 </style>}"
      "{\\*\\htmltag <iframe>}{\\*\\htmltag x}{\\*\\htmltag </iframe>y}}");
  EXPECT_EQ(BodyText(*p), "y");
}

// Mail writers cut a long comment or tag (Word's <xml> settings) over several groups:
// the groups read as one, and their rest no longer shows as text ("dden=\"true\" ...").
TEST(RTFHtmlDestination, MarkupLeftOpenReadsOnInTheNextGroup) {
  const struct {
    const char* Rtf;
    const char* Text;
  } kCases[] = {
      {"{\\rtf1\\fromhtml1{\\*\\htmltag241 <!--[if gte mso 9]><xml><w:Ls a=\"1\"/>}"
       "{\\*\\htmltag241 dden=\"true\" Name=\"x\"/></xml><![endif]-->}{\\*\\htmltag64 <p>}hi}",
       "<p>|<span>hi</span>"},
      {"{\\rtf1{\\*\\htmltag <b clas}{\\*\\htmltag s=x>}bold{\\*\\htmltag </b>}}", "<b class=\"x\">|<span>bold</span></b>"},
      // Left open to the end: still written, as the filter reads it.
      {"{\\rtf1 a{\\*\\htmltag <!-- never closed}}", "<span>a</span>"},
      // Open when the body goes on: filtered before the body's text (a tag cut short is
      // no tag).
      {"{\\rtf1{\\*\\htmltag <b}then}", "<span>then</span>"},
  };
  for (const auto& c : kCases) EXPECT_EQ(BodyText(*Parsed(c.Rtf)), c.Text) << c.Rtf;
}

// Text before a group stays in its paragraph: the group's raw paragraph took it, and
// the paragraph lost its element.
TEST(RTFHtmlDestination, TextBeforeAGroupKeepsItsParagraph) {
  // The tag group ends the paragraph it joins, so "World" opens the second one. The closing \par
  // ends that one and adds no empty third.
  const auto p = Parsed("{\\rtf1 Hello {\\*\\htmltag64 <b>tag</b>}World\\par}");
  EXPECT_EQ(ParaListDump("body", p->FMainDest->Paras),
            "body: 2 paragraphs\n"
            "  0 \"<span>Hello </span><b>tag</b>\"\n    state\n"
            "  1 \"<span>World</span>\"\n    state\n");
}

// \'73 is the letter s. It must be decoded before the filter sees the tag, so that the address
// reads as one script link and loses its href.
TEST(RTFHtmlDestination, ATagCutByAnEscapeReadsWhole) {
  const auto p = Parsed("{\\rtf1{\\*\\htmltag <a href=\"java\\'73cript:x\">}}");
  EXPECT_EQ(BodyText(*p), "<a>");
}

// In text mode tags vanish without escaping or spans: the entity becomes a plain &, the text
// inside b stays, and the script's content is still dropped.
TEST(RTFHtmlDestination, TextModeKeepsTheTextAlone) {
  const auto p = Parsed("{\\rtf1{\\*\\htmltag <p>}x{\\*\\htmltag &amp;<b>y</b><script>z</script>}}",
                        vyk::TRTFTextMode::PlainText);
  EXPECT_EQ(BodyText(*p), "x&y");
}

// Nothing is parsed, so the current destination is set by hand. The plain destination gathers text
// and HTML unescaped in its own Value; the other two discard what they get. The last two checks
// show that nothing reached the shared text buffer and that no paragraph was opened.
TEST(RTFDestinations, DropAndCollectTheirText) {
  vyk::TRTFProcessor p(Bytes(""));
  p.FDest = p.FMainDest.get();
  vyk::TRTFPlainDestination plain(&p);
  plain.AddText(u"PAGE ");
  plain.AddHTML(u"<x>");
  EXPECT_EQ(Utf8(plain.Value), "PAGE <x>");
  p.FNoneDest->AddText(u"gone");
  p.FNoneDest->AddHTML(u"<gone>");
  p.FPnDest->AddText(u"1.");
  EXPECT_EQ(p.FText.TotalLength(), 0);
  EXPECT_EQ(p.FPara, nullptr);
}

// Builds the state inside a field by hand: a link already written to the paragraph, and a "t"
// still waiting in the buffer. Close has to flush that text first, or the end tag would come
// before it and leave the link empty. Clearing FLinkOpen keeps a later close from writing a second
// end tag.
TEST(RTFDestinations, AFieldGroupClosesItsLink) {
  vyk::TRTFProcessor p(Bytes(""));
  p.FDest = p.FMainDest.get();
  p.CurrentPara()->Text = u"<a href=\"x\">";
  p.FText.Add(u"t");
  p.FDestName = u"field";
  p.FLinkOpen = true;
  p.FMainDest->Close();
  EXPECT_EQ(Utf8(p.FPara->Text), "<a href=\"x\"><span>t</span></a>");
  EXPECT_FALSE(p.FLinkOpen);
}

// ListStart takes part here as a number format: 57 is larger than 23, so decimal replaces disc. A
// new paragraph gives "none", although format 0 by itself maps to decimal.
TEST(RTFPara, ListStyleTypeOfTheLargerFormat) {
  vyk::TRTFPara para;
  EXPECT_EQ(Utf8(para.ListStyleType()), "none");
  para.PnFormat = 23;
  EXPECT_EQ(Utf8(para.ListStyleType()), "disc");
  para.ListStart = 57;
  EXPECT_EQ(Utf8(para.ListStyleType()), "decimal");
}

// Runs one step past the known formats at both ends, -1 and 62, and collects only what is not
// "none". Numbers absent from the expected string, such as 8 to 17, are thereby checked to have no
// marker.
TEST(ListNfcToCss, MapsEveryNumberFormat) {
  std::string out;
  for (int32_t nfc = -1; nfc <= 62; ++nfc) {
    const std::string css = Utf8(vyk::ListNfcToCss(nfc));
    if (css != "none") out += std::to_string(nfc) + ":" + css + " ";
  }
  EXPECT_EQ(out,
            "0:decimal 1:upper-roman 2:lower-roman 3:upper-alpha 4:lower-alpha 5:decimal 6:upper-alpha "
            "7:upper-alpha 18:decimal 22:upper-alpha 23:disc 57:decimal 58:lower-alpha 59:upper-alpha "
            "60:lower-alpha 61:upper-alpha ");
}

TEST(RTFState, AssignCopiesTheGroupFormattingOnly) {
  vyk::TRTFState a;
  a.ParaStyle.SetValue(u"text-align", u"center");
  a.CharStyle.SetValue(u"font-weight", u"bold");
  a.CodePage = 1251;
  a.Deleted = a.InTable = a.RowEnd = a.CellEnd = a.LastRow = a.ParaReset = true;
  a.ListOverride = 2;
  a.ListLevel = 3;
  a.UcSkip = 0;
  a.NextStyle = 5;
  a.LineSpacing = 240;
  a.LineMultiple = 1;
  a.Border.Widths[0] = 7;
  vyk::TRTFState b;
  b.Assign(a);
  EXPECT_EQ(Utf8(b.ParaStyle.AsString()), "text-align:center;");
  EXPECT_EQ(Utf8(b.CharStyle.AsString()), "font-weight:bold;");
  EXPECT_EQ(b.CodePage, 1251);
  EXPECT_TRUE(b.Deleted && b.InTable && b.RowEnd && b.CellEnd);
  EXPECT_EQ(b.ListOverride, 2);
  EXPECT_EQ(b.ListLevel, 3);
  EXPECT_EQ(b.UcSkip, 0);
  EXPECT_EQ(b.LineSpacing, 240);
  EXPECT_EQ(b.LineMultiple, 1);
  EXPECT_FALSE(b.LastRow);
  EXPECT_FALSE(b.ParaReset);
  EXPECT_EQ(b.NextStyle, 0);
  EXPECT_EQ(b.Border.Widths[0], 0);
}

}  // namespace
}  // namespace tests::rtf
