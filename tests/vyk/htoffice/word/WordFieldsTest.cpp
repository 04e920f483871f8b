// The special characters of runs: fields with their stack (links, page placeholders,
// dates, page references, hidden controls, the nesting limit), breaks, and the picture
// and drawn-object seams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDateField.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFields.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TCSSStyleSet;
using vyk::TWordProperty;

TWordProperty Long(uint16_t Code, uint32_t V) {
  return {Code, {static_cast<uint8_t>(V), static_cast<uint8_t>(V >> 8), static_cast<uint8_t>(V >> 16),
                 static_cast<uint8_t>(V >> 24)}};
}

class TFieldDocument : public vyk::TWordDocument {
 public:
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;
  std::vector<std::string> Objects;
  // What the fake character translator gives every run.
  std::vector<std::pair<String, String>> RunCss;
  bool TextBoxWrites = false;

  TFieldDocument() {
    FFib[0] = 0xEC;
    FFib[1] = 0xA5;
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FStyleIndexer = std::make_unique<vyk::TStyleIndexer>();
    FListsActive = true;
  }
  // One run of 16-bit text at FC 100 with its properties.
  void Run(const String& Text, std::vector<TWordProperty> Props = {}) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = std::move(Props);
    const int32_t from = 100;
    const int32_t to = from + 2 * static_cast<int32_t>(Text.size()) - 1;
    FCharRuns.assign(1, {from, to, Styles.back().get()});
    TCSSStyleSet css;
    WriteRunText(Text, from, to, 0, css);
  }
  std::string Html() const { return Utf8(FBodyNode->InnerHTML()); }

 protected:
  void WordCharPropsToCss(const vyk::TWordPropertyList&, TCSSStyleSet& Css) override {
    for (const auto& [name, value] : RunCss) Css.SetValue(name, value);
  }
  void WriteInlinePicture(int32_t Offset) override { Objects.push_back("picture " + std::to_string(Offset)); }
  int32_t FindTextBoxAt(int32_t Cp) const override { return Cp == 7 ? 0 : -1; }
  bool WriteTextBox(const TWordProperty*, int32_t Cp) override {
    Objects.push_back("textbox " + std::to_string(Cp));
    return TextBoxWrites;
  }
  // The anchor character's properties come along: its location names the shape here.
  void WriteFloatingShape(int32_t Cp, bool NotInShapeField, const vyk::TWordPropertyList* CharProps) override {
    const TWordProperty* location = CharProps ? CharProps->Find(0x6A03) : nullptr;
    Objects.push_back("shape " + std::to_string(location ? location->AsLong() : -1) + " at " + std::to_string(Cp) +
                      (NotInShapeField ? " standalone" : " in field"));
  }
};

TEST(WordFields, HyperlinksBecomeLinksButNeverToScript) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"HYPERLINK \"http://example.com/a\"", "<a href=\"http://example.com/a\">text</a>"},
      {u" HYPERLINK \"javascript:alert(1)\" ", "<a>text</a>"},
      {u"HYPERLINK \"  java\tscript:alert(1)\"", "<a>text</a>"},
      {u"HYPERLINK \"VBScript:x\"", "<a>text</a>"},
      {u"HYPERLINK \"data:text/html,x\"", "<a>text</a>"},
      // The target is the attribute's text, escaped when written.
      {u"HYPERLINK \"a\\\"b<c&d\"", "<a href=\"a&quot;b&lt;c&amp;d\">text</a>"},
      // The switches after the target are arguments, not part of it: a \l bookmark is
      // the link's fragment, a \o tooltip is left out.
      {u"HYPERLINK \\l \"Section1\"", "<a href=\"#Section1\">text</a>"},
      {u"HYPERLINK \"http://example.com/\" \\l \"part\"", "<a href=\"http://example.com/#part\">text</a>"},
      {u"HYPERLINK \"http://example.com/\" \\o \"A tip\"", "<a href=\"http://example.com/\">text</a>"},
      // A target that is only its quotes links nowhere.
      {u"HYPERLINK \"", "<a>text</a>"},
      // Case-sensitive: no link.
      {u"hyperlink \"http://x\"", "<span>text</span>"},
  };
  for (const auto& [code, html] : cases) {
    TFieldDocument doc;
    doc.Run(u"\x13" + code + u"\x14" u"text\x15");
    EXPECT_EQ(doc.Html(), html) << Utf8(code);
    EXPECT_TRUE(doc.FFieldStack.empty());
    EXPECT_EQ(doc.FNode, doc.FBodyNode);
  }
}

TEST(WordFields, PageAndPageCountPlaceholdersDropTheirResults) {
  TFieldDocument doc;
  doc.Run(u"Page \x13 PAGE \x14" u"3\x15 of \x13 NUMPAGES \\* Arabic \x14" u"12\x15.");
  EXPECT_EQ(doc.Html(), "Page <span class=\"pagenum\"></span> of <span class=\"pagecount\" data-vyk-numpages=\"12\"></span>.");
  EXPECT_EQ(doc.FNumPagesDepth, 0);
  // The run's CSS stays on the span; a PAGEREF is no page number.
  TFieldDocument styled;
  styled.RunCss = {{u"color", u"#ff0000"}};
  styled.Run(u"\x13PAGE\x14" u"9\x15\x13PAGEREF _Toc1 \\h\x14" u"4\x15");
  EXPECT_EQ(styled.Html(), "<span class=\"f0 pagenum\"></span><span class=\"f0\">4</span>");
}

TEST(WordFields, DatesPageReferencesAndHiddenVisibility) {
  TFieldDocument date;
  date.Run(u"\x13 DATE \\@ \"yyyy\" \x14" u"1999\x15");
  EXPECT_EQ(date.Html(), "<span>" + Utf8(vyk::FormatDateField(u"DATE \\@ \"yyyy\"")) + "</span>");
  EXPECT_EQ(date.Html().find("1999"), std::string::npos);
  // A page reference inside a link underlines the link with dots.
  TFieldDocument ref;
  ref.Run(u"\x13 HYPERLINK \"#_Toc1\" \x14" u"Intro \x13 PAGEREF _Toc1 \\h \x14" u"2\x15\x15");
  EXPECT_EQ(ref.Html(), "<a href=\"#_Toc1\" style=\"border-bottom: dotted gray 1px\">Intro <span>2</span></a>");
  // A dropped result keeps the run's visibility on its element.
  TFieldDocument hidden;
  hidden.RunCss = {{u"visibility", u"hidden"}};
  hidden.Run(u"\x13 PAGE \x14" u"1\x15");
  EXPECT_EQ(hidden.Html(), "<span class=\"pagenum\" style=\"visibility:hidden;\"></span>");
}

TEST(WordFields, TheSixtyFifthNestedFieldOpensNothingAndItsEndClosesNothing) {
  TFieldDocument doc;
  String text;
  for (int i = 0; i < 65; ++i) text += u"\x13X\x14";
  doc.Run(text + u"deep");
  ASSERT_EQ(doc.FFieldStack.size(), 65u);
  EXPECT_TRUE(doc.FFieldStack.back().TooDeep);
  EXPECT_FALSE(doc.FFieldStack[63].TooDeep);
  EXPECT_EQ(doc.FNode, doc.FFieldStack[63].Node);
  int spans = 0;
  for (const vyk::THtNode* n = doc.FBodyNode; n && n->Count() > 0; n = n->GetNode(0))
    if (n->Tag() == u"span") ++spans;
  EXPECT_EQ(spans, 64);
  EXPECT_NE(doc.Html().find("deep"), std::string::npos);
  doc.Run(u"\x15");
  EXPECT_EQ(doc.FFieldStack.size(), 64u);
  EXPECT_EQ(doc.FNode, doc.FFieldStack[63].Node);
  doc.Run(u"\x15");
  EXPECT_EQ(doc.FNode, doc.FFieldStack[62].Node);
  // An end mark with no open field is ignored.
  TFieldDocument stray;
  stray.Run(u"a\x15" u"b");
  EXPECT_EQ(stray.Html(), "ab");
}

TEST(WordFields, InstructionsAreBoundedAndInertFieldsCollectNone) {
  TFieldDocument doc;
  doc.Run(u"\x13" + String(10000, u'x'));
  ASSERT_EQ(doc.FFieldStack.size(), 1u);
  EXPECT_EQ(doc.FFieldStack[0].Code.size(), 4096u);
  TFieldDocument deep;
  String text;
  for (int i = 0; i < 65; ++i) text += u"\x13";
  deep.Run(text + u"code");
  EXPECT_TRUE(deep.FFieldStack.back().Code.empty());
  EXPECT_EQ(deep.Html().find("code"), std::string::npos);
}

TEST(WordFields, HiddenHtmlControls) {
  const std::pair<std::u16string, bool> cases[] = {
      {u" HTMLCONTROL Forms.HTML:Hidden.1 ", true},
      {u"htmlcontrol forms.html:hidden.1", true},
      {u"HTMLCONTROL Forms.HTML:Text.1", false},
      {u"CONTROL Forms.HTML:Hidden.1", false},
  };
  for (const auto& [code, hidden] : cases) EXPECT_EQ(vyk::IsHiddenHtmlControl(code), hidden) << Utf8(code);
  // Its result, a picture included, is not written; its element stays, without visibility.
  TFieldDocument doc;
  doc.RunCss = {{u"visibility", u"hidden"}};
  doc.Run(u"\x13 HTMLCONTROL Forms.HTML:Hidden.1 \x14");
  EXPECT_TRUE(doc.InsideHiddenControl());
  doc.Run(u"\x01", {Long(0x6A03, 4321)});
  doc.Run(u"x\x15");
  EXPECT_FALSE(doc.InsideHiddenControl());
  EXPECT_TRUE(doc.Objects.empty());
  EXPECT_EQ(doc.Html(), "<span></span>");
  doc.Run(u"\x01", {Long(0x6A03, 4321)});
  EXPECT_EQ(doc.Objects, (std::vector<std::string>{"picture 4321"}));
}

TEST(WordFields, PicturesAndDrawnObjectsGoToTheirSeams) {
  TFieldDocument doc;
  // No location, or the data flag: no picture.
  doc.Run(u"\x01");
  doc.Run(u"\x01", {Long(0x6A03, 5), Byte(0x0806, 1)});
  EXPECT_TRUE(doc.Objects.empty());
  // A drawn object: a shape, standalone unless inside a SHAPE field.
  doc.Run(u"\x08", {Long(0x6A03, 9)});
  doc.Run(u"\x13 SHAPE \\* MERGEFORMAT \x14\x08", {Long(0x6A03, 10)});
  // FC 100 is CP 0 here: the anchor is CP -1.
  EXPECT_EQ(doc.Objects, (std::vector<std::string>{"shape 9 at -1 standalone", "shape 10 at -1 in field"}));
  // Text output suppressed: objects, pictures and breaks are skipped, field marks are not.
  TFieldDocument quiet;
  quiet.FSuppressText = true;
  quiet.Run(u"\x01\x08\x0B\x13", {Long(0x6A03, 5)});
  EXPECT_TRUE(quiet.Objects.empty());
  EXPECT_EQ(quiet.FFieldStack.size(), 1u);
  EXPECT_TRUE(quiet.FFieldStack[0].Suppressed);
}

TEST(WordFields, LineAndPageBreaks) {
  TFieldDocument doc;
  doc.Run(u"a\x0B" u"b");
  EXPECT_EQ(doc.Html(), "a<br/>b");
  // Without sections a page break writes nothing; with one it breaks the page.
  TFieldDocument none;
  none.Run(u"a\x0C" u"b");
  EXPECT_EQ(none.Html(), "ab");
  TFieldDocument page;
  page.FSections.resize(2);
  page.FSections[1].BreakCode = 2;
  page.Run(u"a\x0C" u"b");
  EXPECT_EQ(page.Html(), "a<div style=\"page-break-after:always\"></div>b");
  // A section that ends after the break (CP 2), where the next continues on the page: no break.
  TFieldDocument continuous;
  continuous.FText.AddBlock(100, 105, 0, u"a\x0C" u"b", false, 0, 3);
  continuous.FSections.resize(2);
  continuous.FSections[0].CpEnd = 2;
  continuous.FSections[1].BreakCode = 0;
  continuous.Run(u"a\x0C" u"b");
  EXPECT_EQ(continuous.Html(), "ab");
}

// A check box form field's state from its data in the Data stream: the length and header
// size, then FFData (version, bits with iType and iRes, cch, hps, the name, wDef).
std::vector<uint8_t> CheckBoxData(uint32_t Version, uint16_t Res, uint16_t Default) {
  std::vector<uint8_t> d(0x44, 0);
  d[4] = 0x44;
  const auto put16 = [&](uint32_t V) {
    d.push_back(static_cast<uint8_t>(V));
    d.push_back(static_cast<uint8_t>(V >> 8));
  };
  put16(Version & 0xFFFF);
  put16(Version >> 16);
  put16(1u | static_cast<uint32_t>(Res) << 2);
  put16(0);
  put16(20);
  put16(2);  // the name "C1"
  put16(u'C');
  put16(u'1');
  put16(0);
  put16(Default);
  return d;
}

TEST(WordFields, ACheckBoxsStateComesFromItsFieldData) {
  struct TCase {
    std::vector<uint8_t> Data;
    int64_t Offset;
    bool Checked;
  };
  std::vector<uint8_t> twice = CheckBoxData(0xFFFFFFFF, 0, 0);
  const std::vector<uint8_t> second = CheckBoxData(0xFFFFFFFF, 1, 0);
  const int64_t at = static_cast<int64_t>(twice.size());
  twice.insert(twice.end(), second.begin(), second.end());
  // The default state cut off with the data's end.
  std::vector<uint8_t> cut = CheckBoxData(0xFFFFFFFF, 25, 1);
  cut.resize(cut.size() - 2);
  const TCase cases[] = {
      {CheckBoxData(0xFFFFFFFF, 1, 0), 0, true},
      {CheckBoxData(0xFFFFFFFF, 0, 1), 0, false},
      // 25: the default state stands.
      {CheckBoxData(0xFFFFFFFF, 25, 1), 0, true},
      {CheckBoxData(0xFFFFFFFF, 25, 0), 0, false},
      // Not FFData, or data the stream does not hold: unchecked.
      {CheckBoxData(0x12345678, 1, 0), 0, false},
      {CheckBoxData(0xFFFFFFFF, 1, 0), 4000, false},
      {CheckBoxData(0xFFFFFFFF, 1, 0), -1, false},
      {cut, 0, false},
      {twice, at, true},
      {twice, 0, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    platform::TMemoryStream data(cases[i].Data);
    EXPECT_EQ(vyk::FormCheckBoxChecked(data, cases[i].Offset), cases[i].Checked) << i;
  }
}

}  // namespace
}  // namespace tests::word
