// Character properties to CSS: the sprm table, Word's toggle resolution, character
// styles, borders and the font-family builder, over hand-made property lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/word/WordCharCss.h"
#include "vyk/htoffice/word/WordParaCss.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TCSSStyleSet;
using vyk::TWordProperty;
using vyk::TWordPropertyList;


// Fixture for the character tests: it turns a hand-made property list into CSS text through
// WordCharPropsToCss, with fonts and styles added in index order and flags set straight on the
// document. That state stays until a test changes it, so the order of lines within a test matters.
class TCharDocument : public vyk::TWordDocument {
 public:
  // Start plays the part of declarations already in force: it is parsed first and the entries are
  // applied on top, so a case can show a removal as well as an addition. The expected strings list
  // properties by name, not in entry order: bold comes first in the first table case, yet
  // font-style is written first.
  std::string Css(std::vector<TWordProperty> Props, const char* Start = "") {
    TCSSStyleSet set;
    set.Parse(platform::Utf8ToString(Start));
    vyk::WordCharPropsToCss(List(std::move(Props)), *this, set);
    return Utf8(set.AsString());
  }
  // A font's index is the order in which it was added, and 0x4A4F and 0x6A09 entries refer to it
  // by that number.
  void AddFont(const char16_t* Name, uint8_t Family, const char16_t* Alt = u"", uint8_t Charset = 0) {
    vyk::TWordFont& font = FFonts.emplace_back();
    font.Name = Name;
    font.Family = Family;
    font.AltName = Alt;
    font.Ffn[4] = Charset;
  }
  // Styles are numbered from 0 in the order added; the operand of 0x4A30 is that number.
  void AddCharStyle(std::vector<TWordProperty> Props) { FStyleSheet.Styles.emplace_back().Props = List(std::move(Props)); }
};

TEST(WordCharCss, TheSprmTable) {
  TCharDocument doc;
  struct TCase {
    std::vector<TWordProperty> Props;
    const char* Start;
    const char* Css;
  };
  // Sizes count half points and lose the odd half, so 21 gives 10pt. Spacing counts twentieths of
  // a point, so 40 gives 2pt, and a zero is written only over a spacing already set. A fourth
  // colour byte of 0xFF means automatic and removes the colour. The deleted class is added once
  // even when its entry comes twice.
  const TCase cases[] = {
      {{Byte(0x0835, 1), Byte(0x0836, 0x81)}, "", "font-style:italic;font-weight:bold;"},
      {{Byte(0x0835, 2)}, "", ""},
      {{Byte(0x2A3E, 1)}, "", "text-decoration: underline;"},
      {{Byte(0x2A3E, 1), Byte(0x0837, 1)}, "", "text-decoration:underline line-through;"},
      {{Byte(0x2A3E, 1), Byte(0x2A53, 1)}, "", "text-decoration: underline line-through;"},
      {{Byte(0x2A3E, 0)}, "text-decoration:underline", ""},
      {{Byte(0x0837, 0)}, "text-decoration:underline", ""},
      {{Word(0x4A43, 21)}, "", "font-size:10pt;"},
      {{Word(0x4A43, 23)}, "", "font-size:11pt;"},
      {{Byte(0x2A42, 6)}, "", "color:#ff0000;"},
      {{Byte(0x2A42, 0)}, "color:red", ""},
      {{{0x6870, {0x11, 0x22, 0x33, 0}}}, "", "color:#112233;"},
      {{{0x6870, {0, 0, 0, 0xFF}}}, "color:red", ""},
      {{{0x6877, {0x11, 0x22, 0x33, 0}}}, "", "text-decoration-color:#112233;"},
      {{Byte(0x2A48, 1)}, "", "vertical-align:super;"},
      {{Byte(0x2A48, 2)}, "", "vertical-align:sub;"},
      {{Byte(0x2A48, 3)}, "", ""},
      {{Byte(0x0839, 1)}, "", "text-shadow:2px 2px;"},
      {{Byte(0x0854, 1)}, "", "text-shadow:-1px -1px;"},
      {{Byte(0x0858, 1)}, "", "text-shadow:1px 1px;"},
      {{Byte(0x085A, 1)}, "", "direction:rtl;"},
      {{Byte(0x2A0C, 7)}, "", "background-color:#ffff00;"},
      {{Byte(0x2A0C, 0)}, "background-color:red", "background-color:red;"},
      {{Byte(0x083B, 1)}, "font-variant:small-caps", "text-transform:uppercase;"},
      {{Byte(0x0800, 1), Byte(0x0800, 1)}, "class:x", "class:x _deleted;"},
      {{Byte(0x0802, 1)}, "", "visibility:hidden;"},
      {{Word(0x8840, 40)}, "", "letter-spacing:2pt;"},
      {{Word(0x8840, 0)}, "", ""},
      {{Word(0x8840, 0)}, "letter-spacing:1.5pt", "letter-spacing:0pt;"},
      {{{0xCA71, {0, 0, 0, 0xFF, 0x10, 0x20, 0x30, 0, 0, 0}}}, "", "background-color:#102030;"},
      // Paragraph entries and other groups are not read.
      {{Byte(0x2403, 1), Byte(0x0838, 1), Word(0x4A50, 0)}, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Css);
    EXPECT_EQ(doc.Css(c.Props, c.Start), c.Css);
  }
}

TEST(WordCharCss, TogglesResolveAgainstTheSetAndTheParagraph) {
  TCharDocument doc;
  // Operand 0x81 inverts the current state instead of setting one, and the comparison with the set
  // ignores case.
  EXPECT_EQ(doc.Css({Byte(0x0835, 0x81)}, "font-weight:bold"), "font-weight:normal;");
  EXPECT_EQ(doc.Css({Byte(0x0835, 0x81)}, "font-weight:BOLD"), "font-weight:normal;");
  EXPECT_EQ(doc.Css({Byte(0x0835, 0x81)}), "font-weight:bold;");
  EXPECT_EQ(doc.Css({Byte(0x0835, 0)}), "");
  // A run resolves against the paragraph's states when the set does not say.
  doc.FRunLevelChars = true;
  doc.FInheritedBold = true;
  // The off value must be written out here, because the run would otherwise inherit bold from its
  // paragraph.
  EXPECT_EQ(doc.Css({Byte(0x0835, 0)}), "font-weight:normal;");
  EXPECT_EQ(doc.Css({Byte(0x0835, 0x81)}), "font-weight:normal;");
  // The set's own value wins over the inherited flag: normal is inverted to bold although
  // FInheritedBold is true.
  EXPECT_EQ(doc.Css({Byte(0x0835, 0x81)}, "font-weight:normal"), "font-weight:bold;");
  doc.FInheritedItalic = doc.FInheritedShadow = doc.FInheritedCaps = doc.FInheritedHidden = true;
  EXPECT_EQ(doc.Css({Byte(0x0836, 0), Byte(0x0839, 0), Byte(0x083B, 0), Byte(0x083C, 0)}),
            "font-style:normal;text-shadow:none;text-transform:none;visibility:visible;");
  // Strike is no toggle of this kind: off removes, 0x81 turns it on.
  EXPECT_EQ(doc.Css({Byte(0x0837, 0x81)}, "text-decoration:line-through"), "text-decoration:line-through line-through;");
  // A hidden field's result stays hidden.
  EXPECT_EQ(doc.Css({Byte(0x0802, 1), Byte(0x083C, 0x81)}, "visibility:hidden"), "visibility:hidden;");
  // Without the 0x0802 entry, the same 0x81 operand does turn hidden into visible.
  EXPECT_EQ(doc.Css({Byte(0x083C, 0x81)}, "visibility:hidden"), "visibility:visible;");
  // Empty-cell and label placeholders take the operands literally.
  doc.FEmptyCellChars = true;
  // The run-level and inherited bold flags are still on, so this shows that FEmptyCellChars
  // overrides them: 0x81 simply means on, and 0 writes nothing.
  EXPECT_EQ(doc.Css({Byte(0x0835, 0x81)}), "font-weight:bold;");
  EXPECT_EQ(doc.Css({Byte(0x0835, 0)}), "");
}

TEST(WordCharCss, SmallCapsAtRunAndParagraphLevel) {
  TCharDocument doc;
  // At run level small caps become capitals in a smaller size, which replaces the 12pt; at
  // paragraph level the size is kept and font-variant is added.
  EXPECT_EQ(doc.Css({Byte(0x083A, 1)}, "font-size:12pt"), "font-size:smaller;text-transform:uppercase;");
  doc.FParaLevelChars = true;
  EXPECT_EQ(doc.Css({Byte(0x083A, 1)}, "font-size:12pt"), "font-size:12pt;font-variant:small-caps;text-transform:uppercase;");
  EXPECT_EQ(doc.Css({Byte(0x083A, 1)}), "font-variant:small-caps;text-transform:uppercase;");
  // Capitals already on stay capitals.
  EXPECT_EQ(doc.Css({Byte(0x083B, 1), Byte(0x083A, 1)}), "text-transform:uppercase;");
}

TEST(WordCharCss, CharacterStylesApplyWhereTheyStand) {
  TCharDocument doc;
  doc.AddCharStyle({Byte(0x0835, 0x81)});  // 0: toggles bold
  doc.AddCharStyle({Byte(0x0836, 1), Word(0x4A30, 2)});  // 1 -> 2
  doc.AddCharStyle({Byte(0x2A48, 1), Word(0x4A30, 1)});  // 2 -> 1: a cycle
  // List order decides: bold is set first and the style then inverts it. In the next case the
  // style turns bold on and the direct entry merely sets it again.
  EXPECT_EQ(doc.Css({Byte(0x0835, 1), Word(0x4A30, 0)}), "font-weight:normal;");
  EXPECT_EQ(doc.Css({Word(0x4A30, 0), Byte(0x0835, 1)}), "font-weight:bold;");
  // Style 1 gives italic, then enters style 2 for the superscript; the reference back to style 1
  // is refused, which ends the recursion.
  EXPECT_EQ(doc.Css({Word(0x4A30, 1)}), "font-style:italic;vertical-align:super;");
  EXPECT_EQ(doc.Css({Word(0x4A30, 9)}), "");
  // A style naming itself is not entered again either.
  doc.AddCharStyle({Word(0x4A30, 3), Byte(0x0839, 1)});
  // Only the reference is skipped: the shadow entry after it in the same style still applies.
  EXPECT_EQ(doc.Css({Word(0x4A30, 3)}), "text-shadow:2px 2px;");
}

TEST(WordCharCss, CharacterStyleChainsStopEightDeep) {
  TCharDocument doc;
  // Style k sets font size k + 1 points and applies style k + 1 after it: eight styles below the run's list.
  for (int32_t k = 0; k < 12; ++k) doc.AddCharStyle({Word(0x4A43, 2 * (k + 1)), Word(0x4A30, k + 1)});
  // Styles 0 to 7 set 1pt to 8pt in turn, each overriding the one before. Style 8 would give 9pt;
  // it exists and repeats no earlier style, so the depth limit alone stops the chain.
  EXPECT_EQ(doc.Css({Word(0x4A30, 0)}), "font-size:8pt;");
}

TEST(WordCharCss, CharacterBorders) {
  TCharDocument doc;
  // The four-byte form holds width in eighths of a point, line type, colour index and flags: 4
  // gives .5pt, and 3 gives .375, written as .4pt. Colour 0 leaves its place empty, hence the two
  // spaces in the next case.
  EXPECT_EQ(doc.Css({{0x6865, {4, 1, 6, 0}}}), "border:solid #ff0000 .5pt;");
  EXPECT_EQ(doc.Css({{0x6865, {3, 1, 0, 0x20}}}), "border:solid  .4pt;box-shadow:2px 2px 2px ;");
  // A nil border clears the border, shadow and padding already set; an operand cut to three bytes
  // also drops the border.
  EXPECT_EQ(doc.Css({{0x6865, {0xFF, 0xFF, 0, 0}}}, "border:solid;box-shadow:x;padding:1px"), "");
  EXPECT_EQ(doc.Css({{0x6865, {4, 1, 6}}}, "border:solid"), "");
  // The eight-byte form starts with the colour, and its shadow follows the border width: 12
  // eighths give 1.5pt for both. At 4 eighths the shadow is .8pt, wider than the .5pt border.
  EXPECT_EQ(doc.Css({{0xCA72, {0x10, 0x20, 0x30, 0, 12, 1, 0x20, 0}}}),
            "border:solid #102030 1.5pt;box-shadow:1.5pt 1.5pt 0 black;");
  EXPECT_EQ(doc.Css({{0xCA72, {0, 0, 0, 0xFF, 4, 1, 0x20, 0}}}), "border:solid black .5pt;box-shadow:.8pt .8pt 0 black;");
  EXPECT_EQ(doc.Css({{0xCA72, {0, 0, 0, 0xFF, 4, 1, 0, 0}}}, "box-shadow:x"), "border:solid black .5pt;");
  EXPECT_EQ(doc.Css({{0xCA72, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}}, "border:solid"), "");
  EXPECT_EQ(doc.Css({{0xCA72, {0, 0, 0, 0, 4, 1, 0}}}, "border:solid"), "");
}

TEST(WordCharCss, FontsAndSymbols) {
  TCharDocument doc;
  doc.AddFont(u"Arial", 2);
  doc.AddFont(u"Garamond", 1, u"GARAMOND");
  doc.AddFont(u"Mono;Font", 3, u"Alt'Name");
  doc.AddFont(u"Wingdings", 0, u"Other", 2);
  doc.AddFont(u"Fancy", 5);
  doc.FFonts.back().ResolvedName = u"Sub'); color:red";
  EXPECT_EQ(Utf8(vyk::FontFamilyCss(doc, 0)), "'Arial', Arial, sans-serif");
  // The alternative name differs from the font's own only in case, so it is not repeated.
  EXPECT_EQ(Utf8(vyk::FontFamilyCss(doc, 1)), "'Garamond', 'Times New Roman', serif");
  // The space after the escape ends it; without it the F of Font would be read as another hex
  // digit.
  EXPECT_EQ(Utf8(vyk::FontFamilyCss(doc, 2)), "'Mono\\3b Font', 'Alt\\27 Name', 'Courier New', monospace");
  EXPECT_EQ(Utf8(vyk::FontFamilyCss(doc, 3)), "'Wingdings'");
  // The substitute's name is escaped like the others.
  EXPECT_EQ(Utf8(vyk::FontFamilyCss(doc, 4)), "'Fancy', 'Sub\\27 )\\3b  color:red'");
  EXPECT_EQ(Utf8(vyk::FontFamilyCss(doc, 5)), "");
  EXPECT_EQ(doc.Css({Word(0x4A4F, 0)}), "font-family:'Arial', Arial, sans-serif;");
  EXPECT_EQ(doc.Css({Word(0x4A4F, 9)}), "");
  // A symbol run names its font, and the run's other font entry is not read wherever it stands.
  EXPECT_EQ(doc.Css({{0x6A09, {3, 0, 0x41, 0xF0}}, Word(0x4A4F, 0)}), "font-family:Wingdings;");
  EXPECT_EQ(doc.Css({Word(0x4A4F, 0), {0x6A09, {1, 0, 0x41, 0xF0}}}), "font-family:Garamond;");
}

TEST(WordCharCss, InheritedTogglesReadTheParagraphSet) {
  TCSSStyleSet set;
  set.Parse(u"font-weight:Bold;font-style:italic;text-shadow:2px 2px;text-transform:uppercase;visibility:hidden");
  bool b = false, i = false, s = false, c = false, h = false;
  vyk::InheritedToggles(set, b, i, s, c, h);
  EXPECT_TRUE(b && i && s && c && h);
  // Near misses do not count: a numeric weight, another shadow shape, and capitals that come with
  // small-caps. The variables are still true from the first call, so this also proves that each
  // one is overwritten.
  set.Parse(u"font-weight:700;text-shadow:2px 2px 1px;text-transform:uppercase;font-variant:small-caps");
  vyk::InheritedToggles(set, b, i, s, c, h);
  EXPECT_FALSE(b || i || s || c || h);
}

TEST(WordCharCss, WordSixCodesGiveNoCss) {
  // Word 6/95 bold (85), italic (86), size 12pt (99) and centred (5): the codes of that
  // table are not the Word 97 ones, so neither translator writes anything for them.
  const std::vector<uint8_t> bytes = {85, 1, 86, 1, 99, 24, 0, 5, 1};
  TWordPropertyList list;
  size_t p = 0;
  list.ReadGrpprl6(bytes, p, static_cast<int32_t>(bytes.size()), false);
  // Nine bytes make four entries, the size taking a two-byte operand. Without this check, the
  // empty CSS below could come from a list that was never filled.
  ASSERT_EQ(list.Props.size(), 4u);
  TCharDocument doc;
  TCSSStyleSet set;
  vyk::WordCharPropsToCss(list, doc, set);
  EXPECT_EQ(Utf8(set.AsString()), "");
  EXPECT_EQ(Utf8(vyk::WordParaPropsToCss(list, false, &doc, false, false)), "");
  EXPECT_EQ(Utf8(vyk::WordParaPropsToCss(list, true, nullptr, false, true)), "");
}

}  // namespace
}  // namespace tests::word
