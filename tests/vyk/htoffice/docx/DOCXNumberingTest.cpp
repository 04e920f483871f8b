// Numbering: the objects by numId, the list stack, new numbering definitions with
// their id cache, the level definitions with their counters, marker rules and label
// texts, and the lists numbered paragraphs open and close.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;
using vyk::TDOCXNumbering;

std::string NumberingPart(const std::string& Inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering" + kWNs + ">" + Inner + "</w:numbering>";
}

// One level: its number, format, text and start ("" leaves each out).
std::string Lvl(int Level, const std::string& Format, const std::string& Text, const std::string& Start = "1",
                const std::string& Extra = "") {
  std::string out = "<w:lvl w:ilvl=\"" + std::to_string(Level) + "\">";
  if (!Start.empty()) out += "<w:start w:val=\"" + Start + "\"/>";
  if (!Format.empty()) out += "<w:numFmt w:val=\"" + Format + "\"/>";
  out += "<w:lvlText w:val=\"" + Text + "\"/>" + Extra + "</w:lvl>";
  return out;
}

std::string Abstract(const std::string& Id, const std::string& Levels) {
  return "<w:abstractNum w:abstractNumId=\"" + Id + "\">" + Levels + "</w:abstractNum>";
}

std::string Num(const std::string& Id, const std::string& AbstractId, const std::string& Inner = "") {
  return "<w:num w:numId=\"" + Id + "\"><w:abstractNumId w:val=\"" + AbstractId + "\"/>" + Inner + "</w:num>";
}

std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Numbering, const std::string& Body = Para("x")) {
  std::vector<TZipTestEntry> extra;
  if (!Numbering.empty()) extra.push_back({"word/numbering.xml", NumberingPart(Numbering)});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

std::string Ids(const vyk::THtXMLNode* Num) {
  return StringToUtf8(Num->NodebyName(u"w:abstractNumId")->GetAttribute(u"w:val") + u"/" +
                      Num->GetAttribute(u"w:numId"));
}

TEST(DOCXNumbering, NewDefinitionsTakeTheFreeIds) {
  struct TCase {
    std::string Part;
    std::string First, Second;
  };
  for (const TCase& c : {
           TCase{Abstract("0", "") + Abstract("1", "") + Abstract("3", "") + Num("1", "0") + Num("2", "1"), "2/3",
                 "4/4"},
           // An id with a leading zero is no id the cache knows; the texts still differ.
           {Abstract("05", "") + Num("05", "05"), "0/1", "1/2"},
           // Ids nested deeper count as well; 1000000000 is too long to be one.
           {"<w:x>" + Abstract("0", "") + "</w:x>" + Abstract("1000000000", "") + Num("1", "0"), "1/2", "2/3"},
           // No numbering part: the dummy root takes them.
           {"", "0/1", "1/2"},
       }) {
    const auto doc = Load(c.Part);
    EXPECT_EQ(Ids(doc->AddNumberingDefinition(4)), c.First) << c.Part;
    EXPECT_TRUE(doc->IsNumberingCacheValid());
    EXPECT_EQ(Ids(doc->AddNumberingDefinition(4)), c.Second) << c.Part;
    if (c.Part.empty()) {
      EXPECT_EQ(doc->FNumberingPart->Tag(), u"dummy");
    }
  }
}

TEST(DOCXNumbering, TheCacheGrowsAndNoticesOutsideChanges) {
  const auto doc = Load(Abstract("0", "") + Num("1", "0"));
  // 2 * 2 + 16 = 20 ids fit the first cache; many more still come out unique.
  for (int i = 1; i <= 60; ++i)
    EXPECT_EQ(Ids(doc->AddNumberingDefinition(4)), std::to_string(i) + "/" + std::to_string(i + 1));
  EXPECT_TRUE(doc->IsNumberingCacheValid());
  // The new definitions are found by their ids, and make numberings of their own.
  EXPECT_NE(doc->FindNumberingElement(u"w:abstractNum", u"60"), nullptr);
  ASSERT_NE(doc->FindNumberingElement(u"w:num", u"61"), nullptr);
  EXPECT_EQ(doc->NumberingByNumId(u"61")->FAbstractId, 60);
  EXPECT_EQ(doc->NumberingByNumId(u"61")->FFormat[0], vyk::lstDecimal);
  // A child appended from outside, and one whose key changed, make it stale.
  doc->FNumberingPart->Add(u"w:num")->SetAttr(u"w:numId", u"70");
  EXPECT_FALSE(doc->IsNumberingCacheValid());
  EXPECT_EQ(Ids(doc->AddNumberingDefinition(4)), "61/62");
  EXPECT_NE(doc->FindNumberingElement(u"w:num", u"70"), nullptr);
  EXPECT_NE(doc->FindNumberingElement(u"w:num", u"62"), nullptr);
  doc->FNumberingPart->GetNode(doc->FNumberingPart->Count() - 1)->SetAttr(u"w:numId", u"63");
  EXPECT_FALSE(doc->IsNumberingCacheValid());
  // 62 is free again as a numId.
  EXPECT_EQ(Ids(doc->AddNumberingDefinition(4)), "62/62");
  // The lookup sees the renamed one; a definition added while it is current joins it.
  EXPECT_EQ(doc->FindNumberingElement(u"w:num", u"63")->NodebyName(u"w:abstractNumId")->GetAttribute(u"w:val"), u"61");
  EXPECT_EQ(Ids(doc->AddNumberingDefinition(4)), "63/64");
  EXPECT_TRUE(doc->IsNumberingIndexCurrent());
  EXPECT_EQ(doc->FindNumberingElement(u"w:num", u"64")->NodebyName(u"w:abstractNumId")->GetAttribute(u"w:val"), u"63");
  EXPECT_NE(doc->FindNumberingElement(u"w:abstractNum", u"63"), nullptr);
}

TEST(DOCXNumbering, TheKindsOfNewDefinitions) {
  struct TCase {
    int Kind;
    std::string Format, Text;
  };
  // Every bullet shows its own character (a bullet's "%1." drew its counter or a dot),
  // and a list without labels shows none.
  for (const TCase& c : {TCase{0, "bullet", "\xE2\x97\xA6"},
                         {1, "none", ""},
                         {2, "bullet", "\xE2\x80\xA2"},
                         {3, "bullet", "\xE2\x96\xAA"},
                         {4, "decimal", "%1."},
                         {6, "upperLetter", "%1."},
                         {9, "lowerRoman", "%1."},
                         {10, "upperRoman", "%1."},
                         {11, "", "%1."}}) {
    const auto doc = Load("");
    const vyk::THtXMLNode* num = doc->AddNumberingDefinition(c.Kind);
    const vyk::THtXMLNode* abstract = doc->FindNumberingElement(u"w:abstractNum", u"0");
    ASSERT_NE(abstract, nullptr);
    EXPECT_EQ(StringToUtf8(num->NodebyName(u"w:abstractNumId")->GetAttribute(u"w:val")), "0");
    const vyk::THtXMLNode* lvl = abstract->NodebyName(u"w:lvl");
    std::string tags;
    for (int32_t i = 0; i < lvl->Count(); ++i) tags += StringToUtf8(lvl->GetNode(i)->Tag()) + " ";
    EXPECT_EQ(tags, c.Format.empty() ? "w:start w:lvlText w:pPr " : "w:start w:numFmt w:lvlText w:pPr ") << c.Kind;
    const vyk::THtXMLNode* fmt = lvl->NodebyName(u"w:numFmt");
    EXPECT_EQ(fmt ? StringToUtf8(fmt->GetAttribute(u"w:val")) : "", c.Format) << c.Kind;
    EXPECT_EQ(StringToUtf8(lvl->NodebyName(u"w:lvlText")->GetAttribute(u"w:val")), c.Text) << c.Kind;
    EXPECT_EQ(StringToUtf8(abstract->XML()).find("<w:tabs><w:tab w:pos=\"720\" w:val=\"num\"/></w:tabs>"
                                                 "<w:ind w:hanging=\"360\" w:left=\"720\"/>") != std::string::npos,
              true)
        << StringToUtf8(abstract->XML());
  }
}

TEST(DOCXNumbering, SmallIdsAndKeys) {
  for (const auto& [text, value] : std::initializer_list<std::pair<std::u16string, int32_t>>{
           {u"0", 0}, {u"7", 7}, {u"123456789", 123456789}, {u"", -1}, {u"05", -1}, {u"1234567890", -1},
           {u"-1", -1}, {u"1a", -1}, {u" 1", -1}})
    EXPECT_EQ(vyk::ParseSmallId(text), value) << StringToUtf8(text);
  const auto node = vyk::THtXMLNode::Create(u"<w:num w:numId=\"4\"/>");
  EXPECT_EQ(vyk::TDOCXDocument::NumberingKey(node.get()), u"/4");
}

TEST(DOCXNumbering, ObjectsByNumIdAndTheListStack) {
  const auto doc = Load(Abstract("0", Lvl(0, "decimal", "%1.")) + Num("1", "0"));
  TDOCXNumbering* first = doc->NumberingByNumId(u"1");
  EXPECT_EQ(doc->NumberingByNumId(u"1"), first);
  EXPECT_NE(first->FNum, nullptr);
  TDOCXNumbering* unknown = doc->NumberingByNumId(u"9");
  EXPECT_EQ(unknown->FNum, nullptr);
  EXPECT_EQ(unknown->FFormat[0], vyk::lstCircle);
  EXPECT_TRUE(unknown->FLevelText[0].empty());

  doc->FListStack.clear();
  doc->PushList(first, 0);
  doc->PushList(unknown, 2);
  EXPECT_EQ(doc->PopList().Level, 2);
  EXPECT_EQ(doc->PopList().Numbering, first);
  try {
    doc->PopList();
    ADD_FAILURE() << "no error";
  } catch (const vyk::EListError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Pop from empty DOCX list stack");
  }
}

TEST(DOCXNumbering, LabelTexts) {
  struct TCase {
    std::string Levels;
    int Level;
    std::vector<int> Counters;
    std::string Label;
  };
  const std::string symbolFont = "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr>";
  const std::string wingdings3 = "<w:rPr><w:rFonts w:ascii=\"Wingdings 3\"/></w:rPr>";
  for (const TCase& c : {
           TCase{Lvl(0, "decimal", "%1."), 0, {3}, "3. "},
           {Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2."), 1, {2, 4}, "2.4. "},
           // Symbol fonts are not installed: their codes show what they mean, in a face
           // that has it; a font without a map shows a bullet.
           {Lvl(0, "bullet", "\xEF\x82\xB7", "1", symbolFont), 0, {1},
            "<span style=\"font-family: Arial\">&#8226;</span> "},
           {Lvl(0, "bullet", "\xC2\xB7", "1", symbolFont), 0, {1}, "<span style=\"font-family: Arial\">&#8226;</span> "},
           {Lvl(0, "bullet", "\xEF\x82\xA7", "1", symbolFont), 0, {1},
            "<span style=\"font-family: 'Segoe UI Symbol'\">&#9827;</span> "},
           {Lvl(0, "bullet", "\xEF\x81\xB0", "1", wingdings3), 0, {1},
            "<span style=\"font-family: Arial\">&#9650;</span> "},
           {Lvl(0, "bullet", "\xEF\x82\xB7", "1", "<w:rPr><w:rFonts w:ascii=\"Marlett\"/></w:rPr>"), 0, {1},
            "<span style=\"font-family: Arial\">&#8226;</span> "},
           {Lvl(0, "bullet", ""), 0, {1}, "&#9679; "},
           {Lvl(0, "bullet", "o", "1", "<w:rPr><w:rFonts w:hAnsi=\"Courier New\"/></w:rPr>"), 0, {1}, "o "},
           {Lvl(0, "decimal", ""), 0, {5}, " "},
           // A counter at 0 or below reads 1.
           {Lvl(0, "decimal", "(%1)"), 0, {0}, "(1) "},
           // Letters repeat after z; roman levels have their own numbers.
           {Lvl(0, "lowerLetter", "%1)"), 0, {27}, "aa) "},
           {Lvl(0, "upperLetter", "%1."), 0, {53}, "AAA. "},
           {Lvl(0, "lowerLetter", "%1."), 0, {2000000000}, "2000000000. "},
           {Lvl(0, "upperRoman", "%1.") + Lvl(1, "lowerRoman", "%1.%2"), 1, {4, 9}, "IV.ix "},
           {Lvl(0, "decimal", "%1") + Lvl(1, "none", "%1-%2"), 1, {2, 1}, "2- "},
           // A placeholder of a deeper level stays as it is; markup is escaped.
           {Lvl(0, "decimal", "%9 %1"), 0, {1}, "%9 1 "},
           {Lvl(0, "bullet", "&lt;b&gt;"), 0, {1}, "&lt;b&gt; "},
       }) {
    // The document owns the numbering: it lives as long as the case.
    const auto doc = Load(Abstract("0", c.Levels) + Num("1", "0"));
    TDOCXNumbering& numbering = *doc->NumberingByNumId(u"1");
    for (size_t i = 0; i < c.Counters.size(); ++i) numbering.SetCounter(int32_t(i), c.Counters[i]);
    EXPECT_EQ(StringToUtf8(numbering.LabelText(c.Level)), c.Label) << c.Levels;
  }
}

// A parent level not stepped since it began shows its start in a child's label, not the
// start less one; a parent that was stepped shows its counter.
TEST(DOCXNumbering, AParentLevelNeverSteppedShowsItsStart) {
  const auto doc = Load(Abstract("0", Lvl(0, "decimal", "%1.", "3") + Lvl(1, "decimal", "%1.%2.") +
                                          Lvl(2, "lowerLetter", "%1.%2.%3)", "2")) +
                        Num("1", "0"));
  TDOCXNumbering& numbering = *doc->NumberingByNumId(u"1");
  numbering.Advance(2);
  EXPECT_EQ(StringToUtf8(numbering.LabelText(2)), "3.1.b) ");
  numbering.Advance(1);
  EXPECT_EQ(StringToUtf8(numbering.LabelText(1)), "3.1. ");
  numbering.Advance(0);
  numbering.Advance(0);
  numbering.Advance(1);
  EXPECT_EQ(StringToUtf8(numbering.LabelText(1)), "4.1. ");
  // The level's own number is its counter.
  numbering.Advance(1);
  EXPECT_EQ(StringToUtf8(numbering.LabelText(1)), "4.2. ");
}

// A deeper level restarts at its start less one when a shallower level steps, as it
// began: a level starting at 2 counts b), c), then b) again under the next parent.
TEST(DOCXNumbering, ADeeperLevelRestartsAtItsStart) {
  const std::string levels =
      Lvl(0, "decimal", "%1.") + Lvl(1, "lowerLetter", "%2)", "2") + Lvl(2, "decimal", "%3.", "5") + Lvl(3, "decimal", "%4.", "0");
  const auto doc = Load(Abstract("0", levels) + Num("1", "0") + Num("2", "0"));
  TDOCXNumbering& first = *doc->NumberingByNumId(u"1");
  TDOCXNumbering& second = *doc->NumberingByNumId(u"2");
  first.Advance(0);
  first.Advance(1);
  EXPECT_EQ(StringToUtf8(first.LabelText(1)), "b) ");
  first.Advance(1);
  first.Advance(2);
  first.Advance(2);
  EXPECT_EQ(StringToUtf8(first.LabelText(1)), "c) ");
  EXPECT_EQ(first.Counter(2), 6);
  first.Advance(0);
  EXPECT_EQ(first.Counter(1), 1);
  EXPECT_EQ(first.Counter(2), 4);
  // A start of 0 restarts at 0, as a start of 1 does.
  EXPECT_EQ(first.Counter(3), 0);
  first.Advance(1);
  EXPECT_EQ(StringToUtf8(first.LabelText(1)), "b) ");
  // The restart reaches the other instance of the abstract numbering too.
  second.Advance(0);
  EXPECT_EQ(first.Counter(1), 1);
  second.Advance(1);
  EXPECT_EQ(StringToUtf8(first.LabelText(1)), "b) ");
}

TEST(DOCXNumbering, ListNumbersByFormat) {
  using vyk::DocxFormatListNumber;
  struct TCase {
    vyk::TListStyleType Format;
    int32_t N;
    std::string Text;
  };
  for (const TCase& c : {TCase{vyk::lstDecimal, 12, "12"},
                         {vyk::lstDecimal, -3, "-3"},
                         {vyk::lstLowerAlpha, 1, "a"},
                         {vyk::lstLowerAlpha, 26, "z"},
                         {vyk::lstLowerAlpha, 27, "aa"},
                         {vyk::lstUpperAlpha, 53, "AAA"},
                         {vyk::lstUpperLatin, 28, "BB"},
                         {vyk::lstLowerAlpha, 0, ""},
                         // Letters beyond the repeat limit fall back to decimal.
                         {vyk::lstLowerAlpha, 26 * 64, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
                         {vyk::lstLowerAlpha, 26 * 64 + 1, "1665"},
                         {vyk::lstUpperRoman, 1994, "MCMXCIV"},
                         {vyk::lstLowerRoman, 4, "iv"},
                         {vyk::lstLowerRoman, 4000, "4000"},
                         {vyk::lstUpperRoman, 0, ""},
                         {vyk::lstNone, 3, ""},
                         {vyk::lstCircle, 3, ""}})
    EXPECT_EQ(StringToUtf8(DocxFormatListNumber(c.Format, c.N)), c.Text) << int(c.Format) << " " << c.N;
}

TEST(DOCXNumbering, CountersAdvanceShareAndReset) {
  const std::string levels = Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%2.") + Lvl(2, "bullet", "o");
  const auto doc = Load(Abstract("0", levels) + Num("1", "0") + Num("2", "0"));
  TDOCXNumbering& first = *doc->NumberingByNumId(u"1");
  EXPECT_EQ(first.Counter(0), 0);
  first.Advance(0);
  first.Advance(0);
  first.Advance(0);
  first.Advance(1);
  first.Advance(2);
  first.Advance(0);
  EXPECT_EQ(first.Counter(0), 4);
  EXPECT_EQ(first.Counter(1), 0);
  EXPECT_EQ(first.Counter(2), 0);
  // A bullet level only counts: it resets nothing.
  first.Advance(1);
  first.Advance(2);
  first.Advance(2);
  EXPECT_EQ(first.Counter(1), 1);
  EXPECT_EQ(first.Counter(2), 2);
  // The second instance continues the first; advancing either moves both.
  TDOCXNumbering& second = *doc->NumberingByNumId(u"2");
  EXPECT_EQ(second.Counter(0), 4);
  EXPECT_EQ(second.Counter(1), 1);
  EXPECT_EQ(second.Counter(2), 2);
  second.Advance(0);
  EXPECT_EQ(first.Counter(0), 5);
  EXPECT_EQ(first.Counter(1), 0);
  EXPECT_EQ(first.Counter(2), 0);
  // A bullet level is not shared.
  first.Advance(2);
  EXPECT_EQ(second.Counter(2), 0);
  first.Advance(1);
  EXPECT_EQ(second.Counter(1), 1);
  // Levels outside the slots are not counted.
  first.Advance(21);
  first.Advance(-1);
  EXPECT_FALSE(first.HasTextLabel(21));
  EXPECT_EQ(first.LabelText(30), u"");
}

TEST(DOCXNumbering, LevelDefinitionsAndOverrides) {
  const std::string levels = Lvl(0, "decimal", "%1.", "3") + Lvl(1, "ordinal", "%2.") + Lvl(2, "bullet", "-");
  const auto doc = Load(
      Abstract("0", levels) +
      Num("1", "0",
          "<w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"7\"/><w:numFmt w:val=\"upperRoman\"/>"
          "<w:lvlText w:val=\"%1)\"/></w:lvl></w:lvlOverride>"
          "<w:lvlOverride w:ilvl=\"2\"><w:startOverride w:val=\"5\"/></w:lvlOverride>") +
      Num("2", "0"));
  TDOCXNumbering& over = *doc->NumberingByNumId(u"1");
  EXPECT_EQ(over.FFormat[0], vyk::lstUpperRoman);
  EXPECT_EQ(over.FStart[0], 7);
  EXPECT_EQ(over.Counter(0), 6);
  EXPECT_EQ(StringToUtf8(over.FLevelText[0]), "%1)");
  // An ordinal level counts as decimal numbers do; its labels are written as text.
  EXPECT_EQ(over.FFormat[1], vyk::lstDecimal);
  EXPECT_TRUE(over.MarkerShowsPlaceholders(1));
  EXPECT_EQ(StringToUtf8(over.LevelNumber(1, 22)), "22nd");
  // A start override alone starts the level again for this instance.
  EXPECT_EQ(over.FStart[2], 5);
  EXPECT_EQ(over.Counter(2), 4);
  EXPECT_TRUE(over.HasTextLabel(2));
  EXPECT_FALSE(over.HasTextLabel(0));
  const std::string css = StringToUtf8(doc->GetStyles());
  EXPECT_NE(css.find(".lfm1_0 li::marker {content:counter(list-item, upper-roman) \")  \"}"), std::string::npos);
  EXPECT_EQ(css.find(".lfm1_2 "), std::string::npos);
  TDOCXNumbering& plain = *doc->NumberingByNumId(u"2");
  EXPECT_EQ(plain.FFormat[0], vyk::lstDecimal);
  EXPECT_EQ(plain.FStart[0], 3);
  // The instance without the override keeps the level's own start.
  EXPECT_EQ(plain.FStart[2], 1);
}

// Number formats no list style draws, as Word writes them.
TEST(DOCXNumbering, WordNumberFormats) {
  struct TCase {
    const char16_t* Format;
    int32_t N;
    const char* Text;
  };
  for (const TCase& c : {TCase{u"ordinal", 1, "1st"}, {u"ordinal", 2, "2nd"}, {u"ordinal", 3, "3rd"},
                         {u"ordinal", 4, "4th"}, {u"ordinal", 11, "11th"}, {u"ordinal", 12, "12th"},
                         {u"ordinal", 13, "13th"}, {u"ordinal", 21, "21st"}, {u"ordinal", 112, "112th"},
                         {u"decimalZero", 7, "07"}, {u"decimalZero", 12, "12"}, {u"cardinalText", 1, "One"},
                         {u"cardinalText", 21, "Twenty-one"}, {u"cardinalText", 300, "Three hundred"},
                         {u"ordinalText", 2, "Second"}, {u"ordinalText", 20, "Twentieth"},
                         {u"ordinalText", 105, "One hundred fifth"}, {u"ordinalText", 1000, "1000"},
                         {u"lowerRoman", 4, "iv"}, {u"upperLetter", 28, "BB"}, {u"decimal", 9, "9"}})
    EXPECT_EQ(StringToUtf8(vyk::DocxWordNumber(c.Format, c.N)), c.Text) << StringToUtf8(c.Format) << " " << c.N;
  for (const char16_t* format : {u"ordinal", u"decimalZero", u"cardinalText", u"ordinalText"}) {
    EXPECT_TRUE(vyk::DocxTextNumberFormat(format));
    EXPECT_EQ(vyk::DocxListFormat(format), vyk::lstDecimal);
  }
  EXPECT_FALSE(vyk::DocxTextNumberFormat(u"decimal"));
  EXPECT_EQ(vyk::DocxListFormat(u"chicago"), vyk::lstNone);
}

TEST(DOCXNumbering, LevelsOutsideTheSlotsAndOddIds) {
  const auto doc = Load(Abstract("x", Lvl(30, "decimal", "%1.") + Lvl(-1, "decimal", "%1.") +
                                          Lvl(1, "lowerLetter", "%2.", "q", "<w:isLgl/><w:suff w:val=\"space\"/>")) +
                        Num("1", "x") + Num("2", "missing"));
  TDOCXNumbering& numbering = *doc->NumberingByNumId(u"1");
  EXPECT_EQ(numbering.FAbstractId, 0);
  EXPECT_EQ(numbering.FFormat[0], vyk::lstCircle);
  EXPECT_EQ(numbering.FFormat[1], vyk::lstLowerAlpha);
  EXPECT_EQ(numbering.FStart[1], 1);
  EXPECT_TRUE(numbering.FLegal[1]);
  EXPECT_EQ(StringToUtf8(numbering.FSuffix[1]), "space");
  TDOCXNumbering& missing = *doc->NumberingByNumId(u"2");
  EXPECT_NE(missing.FNum, nullptr);
  EXPECT_EQ(missing.FAbstractNum, nullptr);
  EXPECT_EQ(StringToUtf8(missing.LabelText(0)), "&#9679; ");
}

TEST(DOCXNumbering, MarkerRules) {
  struct TCase {
    std::string Level;
    std::string Rule;
  };
  for (const TCase& c : {
           TCase{Lvl(0, "decimal", "%1."), ".lfm3_0 li::marker {content:counter(list-item, decimal) \".  \"}"},
           {Lvl(1, "lowerLetter", "(%2)"), ".lfm3_1 li::marker {content:\"(\" counter(list-item, lower-alpha) \")  \"}"},
           {Lvl(0, "lowerRoman", "Step"), ".lfm3_0 li::marker {content:\" counter(list-item, lower-roman) \"Step  \"}"},
           {Lvl(0, "upperLetter", ""), ".lfm3_0 li::marker {content:\" \"}"},
           // Quotes, backslashes, line breaks and markup stay inside the string.
           {Lvl(0, "decimal", "%1&quot;\\&#10;&lt;/style&gt;"),
            ".lfm3_0 li::marker {content:counter(list-item, decimal) \"\\22 \\5c \\a \\3c /style\\3e   \"}"},
       }) {
    const auto doc = Load(Abstract("0", c.Level) + Num("3", "0"));
    doc->NumberingByNumId(u"3");
    EXPECT_NE(StringToUtf8(doc->GetStyles()).find(c.Rule + "\r\n"), std::string::npos)
        << c.Level << "\n"
        << StringToUtf8(doc->GetStyles());
  }
  // The numId reaches the class name as an identifier.
  const auto doc = Load(Abstract("0", Lvl(0, "decimal", "%1.")) + Num("a{b", "0"));
  doc->NumberingByNumId(u"a{b");
  EXPECT_NE(StringToUtf8(doc->GetStyles()).find(".lfma_7bb_0 li::marker"), std::string::npos);
}


// A paragraph of numbering Id at Level.
std::string NP(const std::string& Id, int Level, const std::string& Text) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(Level) + "\"/><w:numId w:val=\"" + Id +
         "\"/></w:numPr></w:pPr><w:r><w:t>" + Text + "</w:t></w:r></w:p>";
}

std::string Body(const std::string& Numbering, const std::string& Paragraphs) {
  const std::string html = StringToUtf8(Load(Numbering, Paragraphs)->GetHTML());
  const std::string lead = "<div class=\"docbody part\">\r\n";
  return html.starts_with(lead) ? html.substr(lead.size(), html.size() - lead.size() - 6) : html;
}

std::string Head(const std::string& Id, int Level, const std::string& Type = "decimal", int Start = 1) {
  return "<ol start=\"" + std::to_string(Start) + "\" class=\"lfm" + Id + "_" + std::to_string(Level) +
         "\" style=\"list-style-position:inside;marker-offset:1em;list-style-type:" + Type + ";\">";
}

const std::string kDiv = "<div class=\"docpara \">";

// A numbered item without indents: its label, then a tab to the next default stop, as
// Word sets it (a marker put the text 20 px in).
std::string LabelledItem(const std::string& Label, const std::string& Text) {
  return "<li class=\"docpara \" style=\"list-style-type:none;tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;"
         "tab-wrap:0px;\"><span>" +
         Label + "&#9;</span>" + Text + "</li>";
}

// An item written as a block or a bullet's text label: its label, then a tab to the next
// default stop.
const std::string kTabbed = " style=\"tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;tab-wrap:0px;\">";
std::string TabbedBlock(const std::string& Label, const std::string& Text) {
  return "<div class=\"docpara \"" + kTabbed + Label + "&#9;" + Text + "</div>";
}
std::string TabbedBullet(const std::string& Label, const std::string& Text) {
  return "<li class=\"docpara \"" + kTabbed + Label + "&#9;" + Text + "</li>";
}

TEST(DOCXLists, ParagraphsOpenAndCloseTheLists) {
  const std::string two = Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2.");
  const std::string part = Abstract("0", two) + Abstract("1", Lvl(0, "lowerLetter", "%1)", "3")) +
                           Abstract("2", Lvl(0, "bullet", "") + Lvl(1, "bullet", "o")) + Num("5", "0") +
                           Num("7", "1") + Num("8", "2");
  struct TCase {
    std::string Paragraphs;
    std::string Html;
  };
  for (const TCase& c : {
           TCase{NP("5", 0, "a") + NP("5", 1, "b") + Para("plain") + NP("5", 0, "c"),
                 Head("5", 0) + LabelledItem("1.", "a") + Head("5", 1) + LabelledItem("1.1.", "b") + "</ol></ol>" + kDiv +
                     "plain</div>" + TabbedBlock("2.", "c")},
           // Another numbering closes all of the open one, which goes on as blocks.
           {NP("5", 0, "a") + NP("5", 1, "b") + NP("7", 0, "x") + NP("5", 1, "c") + NP("7", 0, "y"),
            Head("5", 0) + LabelledItem("1.", "a") + Head("5", 1) + LabelledItem("1.1.", "b") + "</ol></ol>" +
                Head("7", 0, "lower-alpha", 3) + LabelledItem("c)", "x") + TabbedBlock("1.2.", "c") + LabelledItem("d)", "y") +
                "</ol>"},
           // Back to a shallower level closes the deeper lists only.
           {NP("5", 1, "a") + NP("5", 0, "b") + NP("5", 1, "c") + NP("5", 1, "d"),
            Head("5", 1) + LabelledItem("1.1.", "a") + "</ol>" + Head("5", 0) + LabelledItem("1.", "b") + Head("5", 1) +
                LabelledItem("1.1.", "c") + LabelledItem("1.2.", "d") + "</ol></ol>"},
           // A bullet without text relies on the marker; one with text writes it.
           {NP("8", 0, "a") + NP("8", 1, "b") + NP("8", 1, "c"),
            "<ul><li class=\"docpara \">a</li><ul style=\"list-style-type:none\">" + TabbedBullet("o", "b") +
                TabbedBullet("o", "c") + "</ul></ul>"},
           // Numbering id 0 and levels outside the slots are plain blocks; an undefined id
           // is a plain list.
           {NP("0", 0, "a") + NP("5", 30, "b") + NP("5", -1, "c") + NP("99", 0, "d"),
            kDiv + "a</div>" + kDiv + "b</div>" + kDiv + "c</div><ul><li class=\"docpara \">d</li></ul>"},
       })
    EXPECT_EQ(Body(part, c.Paragraphs), c.Html) << c.Paragraphs;
}

// An interrupted numbering writes its labels as text: the restarted child level shows
// its start there too.
TEST(DOCXLists, AnInterruptedChildLevelRestartsAtItsStart) {
  const std::string part =
      Abstract("0", Lvl(0, "decimal", "%1.") + Lvl(1, "lowerLetter", "%1.%2)", "2")) + Num("5", "0");
  const std::string html =
      Body(part, NP("5", 0, "a") + NP("5", 1, "b") + Para("plain") + NP("5", 0, "c") + NP("5", 1, "d") + NP("5", 1, "e"));
  EXPECT_NE(html.find(TabbedBlock("2.", "c")), std::string::npos) << html;
  EXPECT_NE(html.find(TabbedBlock("2.b)", "d")), std::string::npos) << html;
  EXPECT_NE(html.find(TabbedBlock("2.c)", "e")), std::string::npos) << html;
}

TEST(DOCXLists, LevelPropertiesAndOddLevelTexts) {
  const std::string part =
      Abstract("0", Lvl(0, "decimal", "%9 %1.", "1", "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>")) +
      Num("1", "0");
  // The level's indent fills what the paragraph does not set itself. The item after
  // the plain paragraph is a block whose label tabs to the hanging indent, as Word's.
  EXPECT_EQ(Body(part, NP("1", 0, "a") +
                           "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
                           "<w:ind w:left=\"1440\"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>" +
                           Para("plain") + NP("1", 0, "c")),
            Head("1", 0) + "<li class=\"docpara \" style=\"margin-left:36pt;text-indent:-18pt;\">a</li>"
                           "<li class=\"docpara \" style=\"margin-left:72pt;tab-stops:left 96px ;text-indent:-18pt;\">b</li></ol>" +
                kDiv +
                "plain</div><div class=\"docpara \" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;"
                "tab-stops:left 48px ;tab-wrap:0px;text-indent:-18pt;\">%9 3.&#9;c</div>");
}


// A header band is a story of its own: the body's open list goes on around it, and the
// lists the band opens close inside it.
TEST(DOCXLists, HeaderBandsKeepTheirListsToThemselves) {
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
      "Target=\"header1.xml\"/></Relationships>";
  const std::string header = "<w:hdr" + kWNs + ">" + NP("7", 0, "h") + "</w:hdr>";
  const std::string ending = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"5\"/></w:numPr><w:sectPr/>"
                             "</w:pPr><w:r><w:t>b</w:t></w:r></w:p>";
  const std::string body = NP("5", 0, "a") + ending + NP("5", 0, "c") +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/></w:sectPr>";
  const auto doc = LoadDocx(
      DocxBytes(DocumentPart(body),
                {{"word/numbering.xml", NumberingPart(Abstract("0", Lvl(0, "decimal", "%1.")) + Num("5", "0") +
                                                      Num("7", "0"))},
                 {"word/_rels/document.xml.rels", rels},
                 {"word/header1.xml", header}}),
      false);
  const std::string html = StringToUtf8(doc->GetHTML());
  const size_t band = html.find("<div class=\"pageheader\"");
  ASSERT_NE(band, std::string::npos) << html;
  const size_t bandEnd = html.find("</div>", html.find("lfm7_0", band));
  // The band's item closes its list inside the band; the body's list is still open
  // after it.
  EXPECT_NE(html.find(LabelledItem("4.", "h") + "</ol>", band), std::string::npos) << html;
  EXPECT_LT(html.find("</ol>", band), bandEnd) << html;
  EXPECT_EQ(html.find("</ol>"), html.find("</ol>", band)) << html;
  EXPECT_NE(html.find(">b</li>" + LabelledItem("3.", "c") + "<div class=\"pageheader\""), std::string::npos) << html;
  EXPECT_TRUE(html.ends_with(LabelledItem("4.", "h") + "</ol></div></ol></div>")) << html;
}


// The list markup of a converted corpus document: "ol(class)", "ul", "li", "/ol", "/ul".
std::string ListSkeleton(const std::string& Name) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((CorpusDir() / "docx" / Name).string()));
  const std::string html = StringToUtf8(doc.GetHTML());
  static const std::regex kTag("<ol [^>]*class=\"([^\"]*)\"|<(ul|li|/ol|/ul)\\b");
  std::string out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTag); it != std::sregex_iterator(); ++it)
    out += ((*it)[1].matched ? "ol(" + (*it)[1].str() + ")" : (*it)[2].str()) + " ";
  return out;
}

// Real documents: the lists open and close as the levels of each numbering go; a
// document that gives each level a numbering of its own (docx_lists) gets lists side
// by side, each indented by its level.
TEST(DOCXLists, CorpusListsNestAsTheirLevels) {
  for (const auto& [name, skeleton] : std::initializer_list<std::pair<std::string, std::string>>{
           {"docx_lists_sublist_reset.docx", "ol(lfm1_0) li ol(lfm1_1) li li /ol li ol(lfm1_1) li /ol /ol "},
           {"document_ComplexNumberedLists.docx",
            "ol(lfm1_0) li li ol(lfm1_1) li li li /ol li li /ol ol(lfm2_0) li li li /ol ol(lfm6_0) li li /ol "},
           {"docx_lists.docx", "ol(lfm2_0) li li /ol ol(lfm3_1) li li /ol ul li li /ul ul li /ul ul li /ul ul li /ul "},
           {"docx_german_styled_lists.docx", "ul li li ul li /ul li /ul "},
           {"docx_lists_restarting.docx", "ol(lfm4_0) li li li /ol ol(lfm5_0) li /ol "},
           {"document_NumberingWOverrides.docx", "ol(lfm19_0) li /ol ol(lfm22_0) li li /ol ol(lfm23_0) li li /ol "},
       })
    EXPECT_EQ(ListSkeleton(name), skeleton) << name;
}

// Word's bulleted lists of the corpus (Symbol U+F0B7 and Wingdings U+F0A7 levels): every
// bullet label shows a character, none the private-use code the stand-in draws blank. The
// Wingdings level shows its small square, the Symbol levels their bullet.
TEST(DOCXLists, CorpusBulletLabelsShowACharacter) {
  for (const auto& [name, bullets] : std::initializer_list<std::pair<std::string, size_t>>{
           {"docx_golden_lists.docx", 4},
           {"document_delins.docx", 17},
       }) {
    vyk::TDOCXDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((CorpusDir() / "docx" / name).string()));
    const std::string html = StringToUtf8(doc.GetHTML());
    const std::regex kPrivate("&#61[0-9]{3};|\xEF\x82[\x80-\xBF]|\xEF\x83[\x80-\xBF]");
    EXPECT_FALSE(std::regex_search(html, kPrivate)) << name;
    size_t count = 0;
    for (size_t at = html.find("&#8226;"); at != std::string::npos; at = html.find("&#8226;", at + 1)) ++count;
    EXPECT_EQ(count, bullets) << name;
    if (name == "docx_golden_lists.docx") {
      EXPECT_NE(html.find("&#9642;"), std::string::npos);
    }
  }
}


TEST(DOCXLists, TheParagraphsNumberingAndLevelProperties) {
  const auto doc = Load(Abstract("0", Lvl(0, "decimal", "%1.", "1", "<w:pPr><w:ind w:left=\"720\"/></w:pPr>") +
                                          Lvl(1, "decimal", "%2.")) +
                            Num("5", "0"),
                        NP("5", 0, "a") + NP("5", 1, "b") + NP("5", 30, "c") + NP("0", 0, "d") + Para("e"));
  vyk::THtXMLNode* body = doc->BodyNode();
  auto* const a = dynamic_cast<vyk::TDOCXPNode*>(body->GetNode(0));
  auto* const b = dynamic_cast<vyk::TDOCXPNode*>(body->GetNode(1));
  auto* const c = dynamic_cast<vyk::TDOCXPNode*>(body->GetNode(2));
  auto* const d = dynamic_cast<vyk::TDOCXPNode*>(body->GetNode(3));
  auto* const e = dynamic_cast<vyk::TDOCXPNode*>(body->GetNode(4));
  ASSERT_TRUE(a && b && c && d && e);
  EXPECT_EQ(a->Numbering(), doc->NumberingByNumId(u"5"));
  EXPECT_EQ(b->Numbering(), a->Numbering());
  ASSERT_NE(a->ListProps(), nullptr);
  EXPECT_EQ(StringToUtf8(a->ListProps()->XML()), "<w:pPr><w:ind w:left=\"720\"/></w:pPr>");
  EXPECT_EQ(b->ListProps(), nullptr);
  EXPECT_EQ(c->ListProps(), nullptr);
  // The numbering of a paragraph outside lists is the empty one of id 0.
  EXPECT_EQ(e->Numbering(), doc->NumberingByNumId(u"0"));
  EXPECT_EQ(e->Numbering()->FNum, nullptr);
  EXPECT_TRUE(a->InList());
  EXPECT_FALSE(c->InList());
  EXPECT_FALSE(d->InList());
  EXPECT_FALSE(e->InList());
  EXPECT_EQ(StringToUtf8(d->HTMLTag()), "div");
}


// Each of many instances of one abstract numbering goes on from the one before.
TEST(DOCXLists, ManyInstancesShareTheirCounters) {
  std::string part = Abstract("0", Lvl(0, "decimal", "%1.") + Lvl(1, "bullet", "o"));
  std::string body;
  for (int i = 1; i <= 500; ++i) {
    part += Num(std::to_string(i), "0");
    body += NP(std::to_string(i), 0, "n" + std::to_string(i)) + NP(std::to_string(i), 1, "b");
  }
  const auto doc = Load(part, body);
  const std::string html = StringToUtf8(doc->GetHTML());
  EXPECT_TRUE(html.ends_with(Head("500", 0, "decimal", 500) +
                             LabelledItem("500.", "n500") + "<ul style=\"list-style-type:none\">" + TabbedBullet("o", "b") +
                             "</ul></ol></div>"))
      << html.substr(html.size() - 400);
  // Every instance reads the shared level; each bullet level counted once on its own.
  EXPECT_EQ(doc->NumberingByNumId(u"1")->Counter(0), 500);
  EXPECT_EQ(doc->NumberingByNumId(u"250")->Counter(0), 500);
  EXPECT_EQ(doc->NumberingByNumId(u"500")->Counter(1), 1);
  EXPECT_EQ(doc->NumberingByNumId(u"1")->Counter(1), 0);
}

}  // namespace
}  // namespace tests::office
