// Runs written into a paragraph element: bare text or spans with a shared font class,
// cut at special characters, field instructions and NUMPAGES results kept out, complex
// script split off, small capitals in two sizes and Symbol characters mapped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TCSSStyleSet;
using vyk::TWordDocument;
using vyk::TWordProperty;

TCSSStyleSet Css(std::initializer_list<std::pair<const char16_t*, const char16_t*>> Items) {
  TCSSStyleSet css;
  for (const auto& [name, value] : Items) css.SetValue(name, value);
  return css;
}

// Stands in for a loaded document: the tree is a single div, and every special character passes
// through the override below, so a test can see both the markup and the order of the calls.
class TRunDocument : public TWordDocument {
 public:
  // One entry per call, as code@FC#run index: 19@104#0 is character 0x13 at FC 104 in run 0.
  std::vector<std::string> Specials;
  // The special characters are only recorded, not handled.
  bool RecordOnly = false;
  // Owns the styles that FCharRuns points to. Each one is allocated on its own, so its address
  // stays valid when a later Run makes the vector grow.
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;

  // FRoot owns the tree. FBodyNode and FNode are plain pointers to its only div, so they are valid
  // only while FRoot keeps that tree.
  TRunDocument() {
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FStyleIndexer = std::make_unique<vyk::TStyleIndexer>();
  }
  // One run of 16-bit text at FC 100 with its properties.
  void Run(const String& Text, TCSSStyleSet Css, std::vector<TWordProperty> Props = {}) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = std::move(Props);
    const int32_t from = 100;
    // The end is the last byte of the text, inclusive, at two bytes a character: five characters
    // from 100 end at 109.
    const int32_t to = from + 2 * static_cast<int32_t>(Text.size()) - 1;
    // The list is replaced, not extended, so the run index is 0 in every call. Field state and
    // style classes stay in the document from one Run to the next.
    FCharRuns.assign(1, {from, to, Styles.back().get()});
    WriteRunText(Text, from, to, 0, Css);
    // Taken after the write, so a test can check what the call left in the set.
    LastCss = Css;
  }
  std::string Html() const { return Utf8(FBodyNode->InnerHTML()); }
  std::string Classes() const { return Utf8(FStyleIndexer->AsCSS()); }
  TCSSStyleSet LastCss;

 protected:
  // The call is logged before the base class acts on it, so an entry is there whether or not the
  // base handler runs.
  void HandleSpecialChar(uint8_t C, int64_t Fc, int32_t RunIndex) override {
    Specials.push_back(std::to_string(C) + "@" + std::to_string(Fc) + "#" + std::to_string(RunIndex));
    if (!RecordOnly) TWordDocument::HandleSpecialChar(C, Fc, RunIndex);
  }
};

TEST(WordRunText, SpecialCharactersCutTheRun) {
  TRunDocument doc;
  // With the base handler, 0x13 would open a field and the text after it would go to the field's
  // code instead of the body.
  doc.RecordOnly = true;
  doc.Run(u"ab\u0013cd", {});
  EXPECT_EQ(doc.Html(), "abcd");
  // The markup reads as one word, but the cut leaves two text nodes. The character between them is
  // the third of the run, at 100 + 2 * 2 = 104.
  EXPECT_EQ(doc.FBodyNode->Count(), 2);
  EXPECT_EQ(doc.Specials, (std::vector<std::string>{"19@104#0"}));
  // A TAB is text, and forces a span even without CSS.
  TRunDocument tab;
  tab.Run(u"a\tb", {});
  EXPECT_EQ(tab.Html(), "<span>a\tb</span>");
  EXPECT_TRUE(tab.Specials.empty());
}

TEST(WordRunText, FieldInstructionsAreCollectedAndResultsWritten) {
  TRunDocument doc;
  doc.Run(u"x\u0013 PAGE \u0014" u"3\u0015y", Css({{u"font-weight", u"bold"}}));
  // A PAGE field becomes a page-number placeholder: its cached number is not written.
  EXPECT_EQ(doc.Html(), "<span style=\"font-weight:bold;\">x</span><span class=\"pagenum\"></span>"
                        "<span style=\"font-weight:bold;\">y</span>");
  // The end character 0x15 has taken the entry off again, which is why the y after it is written
  // as body text.
  EXPECT_TRUE(doc.FFieldStack.empty());
  // Inside an instruction the text goes to the field's code.
  TRunDocument code;
  // A new entry starts in its instruction part; the NUMPAGES test has to clear InCode to get to
  // the result.
  code.FFieldStack.emplace_back();
  code.Run(u"HYPERLINK \"a\"", {});
  EXPECT_EQ(code.Html(), "");
  EXPECT_EQ(Utf8(code.FFieldStack.back().Code), "HYPERLINK \"a\"");
}

TEST(WordRunText, NumPagesResultIsCapturedUpToEightCharacters) {
  TRunDocument doc;
  vyk::TWordFieldEntry& field = doc.FFieldStack.emplace_back();
  field.InCode = false;
  field.ResultDropped = true;
  doc.FNumPagesDepth = 1;
  doc.Run(u"12", {});
  doc.Run(u"345678", {});
  doc.Run(u"9", {});
  // The first two runs give 2 + 6 = 8 characters, which fills the limit, so the 9 of the third run
  // is dropped. The capture adds up over runs.
  EXPECT_EQ(Utf8(doc.FNumPagesText), "12345678");
  EXPECT_EQ(doc.Html(), "");
}

TEST(WordRunText, ComplexScriptWithItsOwnSizeIsSplitOff) {
  TRunDocument doc;
  doc.FScriptClass = 1;
  // The complex-script size is 28 half-points, 14pt, against 22, 11pt, for the rest. The space
  // after the Arabic letters stays with them, and the last piece uses f0 again because its CSS
  // equals that of the first.
  doc.Run(u"ab \u0627\u0644 cd", Css({{u"font-size", u"11pt"}}), {Word(0x4A61, 28), Word(0x4A43, 22)});
  EXPECT_EQ(doc.Html(), "<span class=\"f0\">ab </span><span class=\"f1\">\u0627\u0644 </span><span class=\"f0\">cd</span>");
  EXPECT_NE(doc.Classes().find(".f1{font-size:14pt!important;}"), std::string::npos) << doc.Classes();
  EXPECT_NE(doc.Classes().find(".f0{font-size:11pt!important;}"), std::string::npos) << doc.Classes();
  // Writing the pieces leaves the script class of the run as it was.
  EXPECT_EQ(doc.FScriptClass, 1);
  // 23 and 22 half-points are both 11 points: no split.
  TRunDocument same;
  same.FScriptClass = 1;
  same.Run(u"ab \u0627\u0644 cd", Css({{u"font-size", u"11pt"}}), {Word(0x4A61, 23), Word(0x4A43, 22)});
  EXPECT_EQ(same.Html(), "<span class=\"f0\">ab \u0627\u0644 cd</span>");
  // A complex-script bold that the run does not have.
  TRunDocument bold;
  bold.FScriptClass = 2;
  // The bold applies to complex script only, so the Latin b, which has no CSS of its own, stays
  // bare text.
  bold.Run(u"\u0627 b", {}, {Byte(0x085C, 1)});
  EXPECT_EQ(bold.Html(), "<span style=\"font-weight:bold;\">\u0627 </span>b");
}

TEST(WordRunText, SmallCapitalsAreDrawnInTwoSizes) {
  TRunDocument doc;
  // 24 half-points give 12pt for the capital and 19, so 9.5pt, for the small letters. The space
  // between b and c goes with the small piece instead of starting a new one.
  doc.Run(u"Ab c", Css({{u"font-variant", u"small-caps"}}), {Word(0x4A43, 24)});
  EXPECT_EQ(doc.Html(), "<span class=\"f0\" style=\"text-transform:uppercase;\">A</span>"
                        "<span class=\"f1\" style=\"text-transform:uppercase;\">b c</span>");
  EXPECT_NE(doc.Classes().find(".f0{font-size:12pt!important;}"), std::string::npos) << doc.Classes();
  EXPECT_NE(doc.Classes().find(".f1{font-size:9.5pt!important;}"), std::string::npos) << doc.Classes();
  // The emulation writes text-transform into the spans, but the caller's set still has its
  // font-variant afterwards.
  EXPECT_EQ(Utf8(doc.LastCss.GetValue(u"font-variant")), "small-caps");
  // A combining mark goes with its letter; the paragraph mark stays at full size.
  TRunDocument mark;
  mark.FParaMarkRun = true;
  // The no-break space at the end stands for the paragraph mark here and goes back to f0, unlike
  // the space in the first case, which took the small size.
  mark.Run(u"Ae\u0301\u00A0", Css({{u"font-variant", u"small-caps"}}), {Word(0x4A43, 24)});
  EXPECT_EQ(mark.Html(), "<span class=\"f0\" style=\"text-transform:uppercase;\">A</span>"
                         "<span class=\"f1\" style=\"text-transform:uppercase;\">e\u0301</span>"
                         "<span class=\"f0\" style=\"text-transform:uppercase;\">&nbsp;</span>");
  // A symbol font is not emulated and loses font-variant.
  TRunDocument symbol;
  symbol.Run(u"ab", Css({{u"font-variant", u"small-caps"}, {u"font-family", u"Wingdings"}}));
  EXPECT_EQ(symbol.Html(), "<span class=\"f0\">ab</span>");
  EXPECT_NE(symbol.Classes().find("Wingdings"), std::string::npos);
}

TEST(WordRunText, SymbolCharactersMapToUnicodeInCambria) {
  TRunDocument doc;
  // U+F0B7 is a private-use code for byte 0xB7 of the Symbol font, the bullet, which is U+2022 in
  // Unicode. The font must change with the character, as Symbol has its own encoding.
  doc.Run(u"\uF0B7", Css({{u"font-family", u"'Symbol'"}}));
  EXPECT_EQ(doc.Html(), "<span class=\"f0\">\u2022</span>");
  EXPECT_NE(doc.Classes().find("Cambria"), std::string::npos) << doc.Classes();
}

TEST(WordRunText, CharacterHelpers) {
  // The results fit four fifths of the size: 19.2 gives 19, and 20 gives exactly 16. The result
  // does not fall below one half-point, even for 0.
  EXPECT_EQ(TWordDocument::SmallCapsHalfPoints(24), 19);
  EXPECT_EQ(TWordDocument::SmallCapsHalfPoints(20), 16);
  EXPECT_EQ(TWordDocument::SmallCapsHalfPoints(1), 1);
  EXPECT_EQ(TWordDocument::SmallCapsHalfPoints(0), 1);
  for (char16_t c : {u'a', u'z', u'\u00E9', u'\u0444'}) EXPECT_TRUE(TWordDocument::IsLowerLetter(c)) << int(c);
  // A lone surrogate and an Arabic letter, which has no case, both count as not lower case, so
  // small capitals would leave them at full size.
  for (char16_t c : {u'A', u'1', u' ', u'\u00C9', char16_t(0xD800), u'\u0627'}) EXPECT_FALSE(TWordDocument::IsLowerLetter(c)) << int(c);
  for (char16_t c : {u'\u0301', u'\u1AB0', u'\u1DC0', u'\u20D0', u'\uFE00', u'\uFE20', u'\u200C', u'\u200D'})
    EXPECT_TRUE(TWordDocument::IsCombiningMark(c)) << int(c);
  // U+0370 comes right after the combining block that ends at U+036F, and U+200E right after the
  // two joiners that do count as marks.
  for (char16_t c : {u'a', u'\u0370', u'\u200E'}) EXPECT_FALSE(TWordDocument::IsCombiningMark(c)) << int(c);
  TCSSStyleSet css = Css({{u"letter-spacing", u"2pt"}, {u"color", u"red"}});
  TWordDocument::CssRemoveLetterSpacing(css);
  EXPECT_EQ(Utf8(css.AsString()), "color:red;");
}

TEST(WordRunText, ComplexScriptIsLookedForOnce) {
  TRunDocument doc;
  doc.FText.AddBlock(0, 9, 0, u"abc", true, 0, -1);
  // The Hebrew letter is in the second block, so a search that stopped at the first would miss it.
  doc.FText.AddBlock(10, 19, 3, u"d\u05D0", true, 0, -1);
  EXPECT_TRUE(doc.HasComplexScript());
  // The answer is kept in the field: 2 after a find, 1 after a search without one.
  EXPECT_EQ(doc.FComplexScript, 2);
  TRunDocument latin;
  // An accented Latin letter is outside ASCII but is not complex script.
  latin.FText.AddBlock(0, 9, 0, u"abc\u00E9", true, 0, -1);
  EXPECT_FALSE(latin.HasComplexScript());
  EXPECT_EQ(latin.FComplexScript, 1);
}

}  // namespace
}  // namespace tests::word
