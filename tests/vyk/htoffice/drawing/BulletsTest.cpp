// Bullets and numbering: which element settles each bullet group, auto-number labels
// and counts, Roman numerals, and symbol-font characters as Unicode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/drawing/DrawingShapeTestSupport.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htoffice/drawing/Bullets.h"

namespace tests::drawing {
namespace {

using platform::String;
using vyk::THtXMLNode;

std::string U8(const String& S) { return platform::StringToUtf8(S); }

// The decimal character reference of a code point: 0x2022 gives "&#8226;".
std::string Ref(uint32_t U) { return "&#" + std::to_string(U) + ";"; }

// Letter labels repeat one letter instead of carrying to the next place: 27 is "aa", and 53, being
// two full rounds of 26 plus one, is "aaa". A number outside a scheme's range is written in digits
// but keeps the scheme's punctuation, as in "0." and "4000.". The black circles end at 10, and 11
// goes on with the plain circled numbers.
TEST(Bullets, AutoNumberLabels) {
  struct TCase {
    const char* Scheme;
    int32_t N;
    std::string Label;
  };
  const std::vector<TCase> cases = {
      {"alphaLcParenR", 1, "a)"},          {"alphaLcParenR", 26, "z)"},
      {"alphaLcParenR", 27, "aa)"},        {"alphaLcParenR", 53, "aaa)"},
      {"alphaUcPeriod", 28, "BB."},        {"alphaUcPeriod", 0, "0."},
      {"romanLcPeriod", 4, "iv."},         {"romanLcPeriod", 4000, "4000."},
      {"romanUcParenBoth", 1994, "(MCMXCIV)"},
      {"circleNumWdBlackPlain", 1, "\u2776"}, {"circleNumWdBlackPlain", 10, "\u277F"},
      {"circleNumWdBlackPlain", 11, "\u246A"}, {"circleNumDbPlain", 20, "\u2473"},
      {"circleNumDbPlain", 21, "21"},      {"arabicParenBoth", 7, "(7)"},
      {"hebrew2Minus", 3, "3-"},           {"arabicPlain", 0, "0"},
      {"arabicPeriod", -2, "-2."},
      // A letter label of millions of letters is written as its number.
      {"alphaLcPeriod", 2000000000, "2000000000."},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(U8(vyk::FormatAutoNumber(platform::Utf8ToString(c.Scheme), c.N)), c.Label) << c.Scheme << " " << c.N;
  // 3999 is the largest number tested as Roman. Together with the 4000 row above, it pins the
  // limit past which digits are written; zero and negative numbers are written in digits as well.
  EXPECT_EQ(U8(vyk::IntToRoman(3999)), "MMMCMXCIX");
  EXPECT_EQ(U8(vyk::IntToRoman(0)), "0");
  EXPECT_EQ(U8(vyk::IntToRoman(-5)), "-5");
}

// The bullet of the first a:pPr of Xml against a chain of the other level nodes.
vyk::TPptxBullet BulletOf(const std::string& PPr, const std::vector<std::string>& Chain = {}) {
  // The returned bullet points into the parsed nodes, so they must outlive this call; the static
  // list holds them until the program ends. Growing the vector moves the owning pointers but not
  // the nodes, so earlier bullets stay valid.
  static std::vector<std::unique_ptr<THtXMLNode>> keep;
  keep.push_back(THtXMLNode::Create(platform::Utf8ToString("<a:pPr" + std::string(kShapeNs) + ">" + PPr + "</a:pPr>")));
  vyk::TLevelStyleChain chain;
  for (const std::string& level : Chain) {
    keep.push_back(
        THtXMLNode::Create(platform::Utf8ToString("<a:lvl1pPr" + std::string(kShapeNs) + ">" + level + "</a:lvl1pPr>")));
    chain.Add(keep.back().get());
  }
  vyk::TPptxBullet bullet;
  // The paragraph's node was pushed just before its levels, so it sits Chain.size() places before
  // the last entry. With two levels that is the third from the end, whatever earlier calls have
  // left in the list.
  vyk::ReadBullet(keep[keep.size() - 1 - Chain.size()].get(), chain, bullet);
  return bullet;
}

// The search runs from the paragraph through the chain, separately for each group. The paragraph's
// buChar beats the first level's buNone, that level's buFontTx and buClr beat the second level's
// font and buClrTx, and the size, given only in the second level, comes from there.
TEST(Bullets, EachGroupIsSettledByTheFirstElementOfIt) {
  const vyk::TPptxBullet b =
      BulletOf("<a:buChar char=\"&lt;\"/>",
               {"<a:buFontTx/><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr><a:buNone/>",
                "<a:buFont typeface=\"Symbol\"/><a:buClrTx/><a:buSzPct val=\"75000\"/>"});
  EXPECT_EQ(b.Kind, 1);
  EXPECT_EQ(U8(b.Char), "<");
  EXPECT_EQ(b.FontNode, nullptr) << "buFontTx settles the font";
  ASSERT_NE(b.ColorNode, nullptr);
  EXPECT_EQ(U8(b.ColorNode->Tag()), "a:buClr");
  EXPECT_EQ(b.SizePct, 75000);
  EXPECT_EQ(b.SizePts, 0);
  struct TCase {
    std::string PPr;
    int32_t Kind, StartAt, SizePts;
  };
  // A start that is zero, negative or unreadable becomes 1. In the last row the first buSzPts
  // settles the size although its value cannot be read, so the valid 1800 after it is ignored and
  // the size stays 0.
  const std::vector<TCase> cases = {
      {"", 0, 1, 0},
      {"<a:buAutoNum type=\"arabicPeriod\" startAt=\"5\"/>", 2, 5, 0},
      {"<a:buAutoNum type=\"arabicPeriod\" startAt=\"0\"/>", 2, 1, 0},
      {"<a:buAutoNum type=\"arabicPeriod\" startAt=\"-3\"/>", 2, 1, 0},
      {"<a:buAutoNum type=\"arabicPeriod\" startAt=\"x\"/>", 2, 1, 0},
      {"<a:buBlip/><a:buSzPts val=\"1800\"/>", 3, 1, 1800},
      {"<a:buSzPts val=\"x\"/><a:buSzPts val=\"1800\"/>", 0, 1, 0},
  };
  for (const TCase& c : cases) {
    const vyk::TPptxBullet bullet = BulletOf(c.PPr);
    EXPECT_EQ(bullet.Kind, c.Kind) << c.PPr;
    EXPECT_EQ(bullet.StartAt, c.StartAt) << c.PPr;
    EXPECT_EQ(bullet.SizePts, c.SizePts) << c.PPr;
  }
}

// PPr continues the opening tag, so it holds any attributes, then ">", then the children. An empty
// Text leaves out the run, which makes the paragraph count as empty.
std::string Para(const std::string& PPr, const std::string& Text = "t") {
  return "<a:p><a:pPr" + PPr + "</a:pPr>" + (Text.empty() ? "" : "<a:r><a:t>" + Text + "</a:t></a:r>") + "</a:p>";
}

// The numbers of the auto-numbered, non-empty paragraphs of Body, counted without and
// with the cache (which must agree).
std::vector<int32_t> Numbers(const std::string& Paragraphs, bool UseCache) {
  TShapeFixture shape("<p:txBody><a:bodyPr/>" + Paragraphs + "</p:txBody>");
  const THtXMLNode* body = shape.Shape->OwnNode(u"p:txBody");
  vyk::TAutoNumberCache cache;
  std::vector<int32_t> out;
  for (int32_t i = 0; i < body->Count(); ++i) {
    const auto* p = static_cast<const THtXMLNode*>(body->GetNode(i));
    // The body also holds a:bodyPr and possibly a:extLst, which are not paragraphs.
    if (p->Tag() != u"a:p") continue;
    vyk::TLevelStyleChain chain;
    const int32_t level = vyk::ParagraphLevel(p);
    vyk::LevelStyleChain(shape.Shape.get(), p, level, true, chain);
    vyk::TPptxBullet bullet;
    vyk::ReadBullet(p->NodebyName(u"a:pPr"), chain, bullet);
    // Only auto-numbered paragraphs (kind 2) that have content yield a number, so the result can
    // be shorter than the list of paragraphs.
    if (bullet.Kind != 2 || vyk::ParagraphIsEmpty(p)) continue;
    // One cache serves every paragraph of the body, in document order; a null pointer makes each
    // index be worked out without it.
    out.push_back(vyk::AutoNumberIndex(shape.Shape.get(), p, level, bullet, UseCache ? &cache : nullptr));
  }
  return out;
}

TEST(Bullets, TheCountSkipsDeeperAndEmptyParagraphsAndStopsAtAnotherScheme) {
  const std::string num = "><a:buAutoNum type=\"arabicPeriod\" startAt=\"3\"/>";
  const std::string other = "><a:buAutoNum type=\"alphaLcPeriod\" startAt=\"3\"/>";
  const std::string restart = "><a:buAutoNum type=\"arabicPeriod\"/>";
  const std::string deeper = " lvl=\"1\"><a:buAutoNum type=\"romanLcPeriod\"/>";
  // The third paragraph is empty and is not counted, so the fourth takes 4. Deeper paragraphs do
  // not break the outer count, which reaches 5, but their own count starts again at 1 after an
  // outer one. A different scheme, a different start, or a paragraph of the same level without a
  // bullet ends the run.
  const std::string list = Para(num) + Para(deeper) + Para(num, "") + Para(num) + Para(deeper) + Para(deeper) +
                           Para(num) + Para(other) + Para(num) + Para(restart) + Para(num) + "<a:extLst/>" +
                           Para(">") + Para(num) + Para(" lvl=\"0\">") + Para(num);
  // One number for each non-empty numbered paragraph: 3, then 1 deeper, 4, then 1 and 2 deeper,
  // and 5. After that come the letter scheme at 3, the old scheme from 3 again, the list without
  // startAt at 1, and 3 after each interruption.
  const std::vector<int32_t> expected = {3, 1, 4, 1, 2, 5, 3, 3, 1, 3, 3, 3};
  EXPECT_EQ(Numbers(list, false), expected);
  EXPECT_EQ(Numbers(list, true), expected);
  // A paragraph outside any body counts from its start.
  const auto lone = THtXMLNode::Create(u"<a:p/>");
  TShapeFixture shape("");
  vyk::TPptxBullet bullet;
  bullet.StartAt = 4;
  EXPECT_EQ(vyk::AutoNumberIndex(shape.Shape.get(), lone.get(), 0, bullet), 4);
}

TEST(Bullets, ALongListIsCountedInOnePass) {
  std::string list;
  for (int i = 0; i < 10000; ++i) list += Para("><a:buAutoNum type=\"arabicPeriod\"/>");
  const std::vector<int32_t> numbers = Numbers(list, true);
  ASSERT_EQ(numbers.size(), 10000u);
  // With no startAt the count begins at 1, so the entry at index i must be i + 1.
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers[4999], 5000);
  EXPECT_EQ(numbers.back(), 10000);
}

TEST(Bullets, SymbolFonts) {
  const auto font = [](const std::string& Attrs) {
    return THtXMLNode::Create(platform::Utf8ToString("<a:buFont" + Attrs + "/>"));
  };
  // Names match whatever their case, and a null font node is simply not a symbol font.
  EXPECT_TRUE(vyk::IsSymbolFont(font(" typeface=\"Wingdings 3\"").get()));
  EXPECT_TRUE(vyk::IsSymbolFont(font(" typeface=\"SYMBOL\"").get()));
  EXPECT_TRUE(vyk::IsSymbolFont(font(" typeface=\"Marlett\" charset=\"2\"").get()));
  EXPECT_FALSE(vyk::IsSymbolFont(font(" typeface=\"Arial\" charset=\"0\"").get()));
  EXPECT_FALSE(vyk::IsSymbolFont(nullptr));
  // The range runs from 0xF000 to 0xF0FF with both ends included.
  EXPECT_TRUE(vyk::IsSymbolPUA(0xF000));
  EXPECT_TRUE(vyk::IsSymbolPUA(0xF0FF));
  EXPECT_FALSE(vyk::IsSymbolPUA(0xF100));

  // Starts as true so that the first check for false proves the call wrote to it.
  bool special = true;
  // Must run before WingdingsMap is used below.
  vyk::EnsureGlyphTables();
  // The map is empty when the program carries no Wingdings table; an unmapped code is a bullet.
  const uint32_t mapped = vyk::WingdingsMap->Decode(0xA7);
  EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\uF0A7"), u"Wingdings", special)),
            Ref(mapped == 0 ? 0x2022 : mapped));
  // Each character gives its own bullet here, even the plain letter x.
  EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\uF0A7x"), u"Wingdings 2", special)), Ref(0x2022) + Ref(0x2022));
  EXPECT_FALSE(special);
  EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\uF0B7"), u"Symbol", special)), "&#8226;");
  EXPECT_FALSE(special) << "drawn in Arial";
  EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\uF0A7"), u"Symbol", special)), "&#9827;");
  EXPECT_TRUE(special) << "drawn in 'Segoe UI Symbol'";
  // A code that Symbol does not map falls back to the round bullet.
  EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\u0001"), u"Symbol", special)), Ref(0x2022));
  // Wingdings' round bullet is U+26AB, an emoji: its text twin U+25CF takes the bullet's
  // colour, where a colour face drew it black; a bullet of no such twin asks for text.
  if (vyk::WingdingsMap->Decode(0x6C) == 0x26AB) {
    EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\uF06C"), u"Wingdings", special)), "&#9679;");
  }
  EXPECT_EQ(vyk::TextBulletCharacter(0x26AB), char32_t(0x25CF));
  // A character without a text twin comes back unchanged.
  EXPECT_EQ(vyk::TextBulletCharacter(0x2022), char32_t(0x2022));
  // 65038 is U+FE0E, the variation selector that asks for the text form of the character before
  // it.
  EXPECT_EQ(U8(vyk::SymbolCharsToEntities(String(u"\u2B50"), u"Symbol", special)), "&#11088;&#65038;");

  const auto sym = [](const std::string& Face, const std::string& Attrs = "") {
    return THtXMLNode::Create(platform::Utf8ToString("<a:sym typeface=\"" + Face + "\"" + Attrs + "/>"));
  };
  // One symbol character, one plain letter and one character that needs escaping, so each result
  // shows where the span ends and that the rest is still escaped.
  const String text = u"\uF0E0A<";
  EXPECT_EQ(U8(vyk::SymbolRunHTML(text, sym("Wingdings").get())),
            "<span style=\"font-family:'Wingdings'\">\xEF\x83\xA0</span>A&lt;");
  // With charset 2 the stray quotes and the space are trimmed from the face name. The same kind of
  // quoted name without a charset, further down, gets no span.
  EXPECT_EQ(U8(vyk::SymbolRunHTML(text, sym("&quot;Wingdings&apos; ", " charset=\"2\"").get())),
            "<span style=\"font-family:'Wingdings'\">\xEF\x83\xA0</span>A&lt;");
  // A theme font reference is not a face name, so it gets no span even with charset 2. The
  // expected literal is split because a hex escape takes every hex digit after it and would
  // swallow the A.
  EXPECT_EQ(U8(vyk::SymbolRunHTML(text, sym("+mn-lt").get())), "\xEF\x83\xA0" "A&lt;");
  EXPECT_EQ(U8(vyk::SymbolRunHTML(text, sym("+mn-lt", " charset=\"2\"").get())), "\xEF\x83\xA0" "A&lt;");
  EXPECT_EQ(U8(vyk::SymbolRunHTML(text, sym("'Wingdings'").get())), "\xEF\x83\xA0" "A&lt;") << "quoted, no charset";
  EXPECT_EQ(U8(vyk::SymbolRunHTML(text, sym("Arial").get())), "\xEF\x83\xA0" "A&lt;");
  // Neighbouring symbol characters share one span.
  EXPECT_EQ(U8(vyk::SymbolRunHTML(u"\uF0E0\uF0E1", sym("Symbol").get())),
            "<span style=\"font-family:'Symbol'\">\xEF\x83\xA0\xEF\x83\xA1</span>");
}

}  // namespace
}  // namespace tests::drawing
