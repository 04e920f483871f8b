// Office math in presentation paragraphs: scripts and their sizes, operator spacing in
// Cambria and other fonts, signs, fractions, delimiters, radicals, boxes, phantoms,
// fonts, upright symbols, the class and accent tables, display math alignment, and
// the bound on nesting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htoffice/presentation/PptxDeck.h"
#include "vyk/htoffice/drawing/OfficeMath.h"
#include "vyk/htoffice/presentation/PPTXShape.h"

namespace tests::office {
namespace {

using vyk::TMathCharClass;

const std::string kMathNs = kPptxNs + kPptxExtraNs;

// Body becomes the children of the a14:m root, so GetNode(0) is the first element a test wrote.
// The root declares the prefixes, so snippets can use them freely.
std::unique_ptr<vyk::THtXMLNode> Omml(const std::string& Body) {
  return vyk::THtXMLNode::Create(platform::Utf8ToString("<a14:m" + kMathNs + ">" + Body + "</a14:m>"));
}

// Props go before m:t, where run properties belong. Text is pasted into the XML as it is, so
// markup characters in it must already be escaped.
std::string R(const std::string& Text, const std::string& Props = "") {
  return "<m:r>" + Props + "<m:t>" + Text + "</m:t></m:r>";
}

// Equations rendered for one shape of a one-slide deck, 20px Calibri.
class TMath {
 public:
  // The 20px base is what the expected sizes are measured against: 14px is 0.7 of it and 11px is
  // 0.55. Calibri as base font makes it visible when a run switches to Cambria and when it does
  // not.
  TMath() {
    deck.Shapes = "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"S\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
    doc = deck.Open();
    Context.Shape = doc->GetSlide(0)->GetShape(2);
    Context.Base.SetValue(u"font-size", u"20px");
    Context.Base.SetValue(u"font-family", u"'Calibri'");
  }
  std::string Html(const std::string& Body) {
    const auto math = Omml(Body);
    std::string out;
    for (int32_t i = 0; i < math->Count(); ++i) {
      // Each child starts as a new equation. Without the reset, the last character of the one
      // before, or of an earlier Html call, would decide whether a leading minus is a sign or an
      // operator.
      Context.Previous = TMathCharClass::Space;
      out += platform::StringToUtf8(
          vyk::MathNodeHTML(Context, static_cast<vyk::THtXMLNode*>(math->GetNode(i)), 1.0, u"span"));
    }
    return out;
  }
  vyk::TMathContext Context;

 private:
  TPptxDeck deck;
  std::unique_ptr<vyk::TPPTXDocument> doc;
};

std::string U8(std::u16string_view S) { return platform::StringToUtf8(vyk::String(S)); }

// The digit alone is set upright with font-style:normal, while the letters x, a and i carry no
// such style. Nested scripts come out as sibling elements, not as a sup inside a sub.
TEST(OfficeMath, ScriptsAreSmallerSupAndSubElements) {
  TMath m;
  EXPECT_EQ(m.Html("<m:sSup><m:e>" + R("x") + "</m:e><m:sup>" + R("2") + "</m:sup></m:sSup>"),
            "<span style=\"font-family:'Cambria';font-size:20px;\">x</span>"
            "<sup style=\"font-family:'Cambria';font-size:14px;font-style:normal;\">2</sup>");
  // A superscript inside a subscript stays a sub, at 55 %.
  EXPECT_EQ(m.Html("<m:sSub><m:e>" + R("a") + "</m:e><m:sub><m:sSup><m:e>" + R("i") + "</m:e><m:sup>" + R("2") +
                   "</m:sup></m:sSup></m:sub></m:sSub>"),
            "<span style=\"font-family:'Cambria';font-size:20px;\">a</span>"
            "<sub style=\"font-family:'Cambria';font-size:14px;\">i</sub>"
            "<sub style=\"font-family:'Cambria';font-size:11px;font-style:normal;\">2</sub>");
  // Two steps down, then no further: 1 to 0.7, 0.7 to 0.55, and 0.55 stays, so deep scripts remain
  // readable.
  EXPECT_DOUBLE_EQ(vyk::ScriptScale(1), 0.7);
  EXPECT_DOUBLE_EQ(vyk::ScriptScale(0.7), 0.55);
  EXPECT_DOUBLE_EQ(vyk::ScriptScale(0.55), 0.55);
  // The wanted tag is taken only from the plain span level; once inside a sub, the outer tag wins.
  EXPECT_EQ(vyk::ScriptTag(u"span", u"sup"), u"sup");
  EXPECT_EQ(vyk::ScriptTag(u"sub", u"sup"), u"sub");
}

// In Cambria a binary operator gets U+205F on both sides, a relation U+2005 on both sides, and a
// comma U+2009 after it. Other fonts get no-break spaces around the plus. A minus at the start, or
// after another operator or relation, is a sign and stays tight. Text that already has spaces is
// not spaced twice. The last case is a surrogate pair, which must stay whole and count as an
// operand, or the plus after it would be taken for a sign.
TEST(OfficeMath, OperatorSpacing) {
  struct TCase {
    std::u16string Text;
    bool Cambria;
    std::u16string Spaced;
  };
  const TCase cases[] = {
      {u"a+b", true, u"a\u205F+\u205Fb"},
      {u"a+b", false, u"a\u00A0+\u00A0b"},
      {u"-b", true, u"-b"},
      {u"a=-b", true, u"a\u2005=\u2005-b"},
      {u"f(x),y", true, u"f(x),\u2009y"},
      {u"a+-b", true, u"a\u205F+\u205F-b"},
      {u"x \u2264 y", true, u"x \u2264 y"},
      {u"\U0001D465+1", true, u"\U0001D465\u205F+\u205F1"},
  };
  for (const TCase& c : cases) {
    // A new context for each case, since the class of the last character is remembered in it.
    vyk::TMathContext context;
    EXPECT_EQ(vyk::MathSpacing(context, vyk::String(c.Text), vyk::kMathClassEach, c.Cambria), c.Spaced)
        << U8(c.Text);
  }
  // The state carries over from one text to the next.
  vyk::TMathContext context;
  // The result is dropped; the call is made so that the context remembers "a" as the previous
  // character. The "=" that follows then gets its leading space, and none behind it because its
  // text ends there.
  vyk::MathSpacing(context, u"a", vyk::kMathClassEach, true);
  EXPECT_EQ(vyk::MathSpacing(context, u"=", vyk::kMathClassEach, true), u"\u2005=");
}

TEST(OfficeMath, RunsTakeCambriaUnlessTheyNameTheirOwnFont) {
  TMath m;
  // An a:latin font means other spacing; "Cambria Math" is written as Cambria.
  const std::string arial = m.Html(R("a+b", "<a:rPr lang=\"en-US\"><a:latin typeface=\"Arial\"/></a:rPr>"));
  EXPECT_TRUE(Contains(arial, "Arial")) << arial;
  EXPECT_TRUE(Contains(arial, "a&nbsp;+&nbsp;b")) << arial;
  const std::string math = m.Html(R("x", "<a:rPr lang=\"en-US\"><a:latin typeface=\"Cambria Math\"/></a:rPr>"));
  EXPECT_TRUE(Contains(math, "font-family:'Cambria';")) << math;
  // Normal text keeps its own font; without one it keeps the base font.
  const std::string normal =
      m.Html(R("if", "<m:rPr><m:nor/></m:rPr><a:rPr lang=\"en-US\"><a:latin typeface=\"Arial\"/></a:rPr>"));
  // With m:nor the run is ordinary text: Arial is kept and no Cambria is added. The next check
  // shows the same run without a:latin falling back to the Calibri of the base style.
  EXPECT_FALSE(Contains(normal, "Cambria")) << normal;
  EXPECT_TRUE(Contains(m.Html(R("if", "<m:rPr><m:nor/></m:rPr>")), "Calibri"));
  // m:sty "p" sets a letter upright.
  EXPECT_TRUE(Contains(m.Html(R("x", "<m:rPr><m:sty m:val=\"p\"/></m:rPr>")), "font-style:normal;"));
}

TEST(OfficeMath, LetterlikeAndAstralCharactersAreUprightAndNotBold) {
  TMath m;
  // These characters already carry their style in the code point, so b="1" and i="1" on the run
  // must not slant or thicken them again. One is a single UTF-16 unit and the other a surrogate
  // pair, which covers both ways of reading a character.
  for (const char* text : {"\xE2\x84\x9D", "\xF0\x9D\x91\xA5"}) {  // U+211D, U+1D465
    const std::string html = m.Html(R(text, "<a:rPr lang=\"en-US\" b=\"1\" i=\"1\"/>"));
    EXPECT_TRUE(Contains(html, "font-style:normal;")) << html;
    EXPECT_TRUE(Contains(html, "font-weight:normal;")) << html;
  }
}

// Fractions are written on one line. A numerator or denominator that is not a simple operand gets
// parentheses, or 1/(x+1) would read as 1/x+1; the plain 1 goes without.
TEST(OfficeMath, Fractions) {
  TMath m;
  const std::string bar = m.Html("<m:f><m:num>" + R("1") + "</m:num><m:den>" + R("x+1") + "</m:den></m:f>");
  // The literal is split before the last 1 because a hex escape takes in all hex digits after it,
  // so \x9F1 would be read as one escape.
  EXPECT_EQ(bar,
            "<span style=\"font-family:'Cambria';font-size:20px;font-style:normal;\">1</span>"
            "<span style=\"font-family:'Cambria';font-size:20px;font-style:normal;\">/</span>"
            "<span style=\"font-family:'Cambria';font-size:20px;font-style:normal;\">(</span>"
            "<span style=\"font-family:'Cambria';font-size:20px;\">x\xE2\x81\x9F+\xE2\x81\x9F" "1</span>"
            "<span style=\"font-family:'Cambria';font-size:20px;font-style:normal;\">)</span>");
  // Without a bar, as in a binomial, a space stands in place of the slash; the skewed type below
  // uses the fraction slash U+2044.
  const std::string noBar = m.Html("<m:f><m:fPr><m:type m:val=\"noBar\"/></m:fPr><m:num>" + R("n") +
                                   "</m:num><m:den>" + R("k") + "</m:den></m:f>");
  EXPECT_EQ(noBar,
            "<span style=\"font-family:'Cambria';font-size:20px;\">n</span>"
            "<span style=\"font-family:'Cambria';font-size:20px;font-style:normal;\"> </span>"
            "<span style=\"font-family:'Cambria';font-size:20px;\">k</span>");
  EXPECT_TRUE(Contains(m.Html("<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr><m:num>" + R("a") + "</m:num><m:den>" +
                              R("b") + "</m:den></m:f>"),
                       ">\xE2\x81\x84</span>"));
}

TEST(OfficeMath, DelimitersRadicalsBarsBoxesAndPhantoms) {
  TMath m;
  // Without m:dPr the defaults apply: round brackets outside and a bar between the elements.
  const std::string d = m.Html("<m:d><m:e>" + R("a") + "</m:e><m:e>" + R("b") + "</m:e></m:d>");
  EXPECT_TRUE(Contains(d, ">(</span>")) << d;
  EXPECT_TRUE(Contains(d, ">|</span>")) << d;
  EXPECT_TRUE(Contains(d, ">)</span>")) << d;
  EXPECT_LT(d.find(">a<"), d.find(">|<"));
  EXPECT_LT(d.find(">|<"), d.find(">b<"));
  // An empty begChr means no opening sign at all, which is different from a missing one, where the
  // round bracket is the default.
  const std::string empty =
      m.Html("<m:d><m:dPr><m:begChr m:val=\"\"/><m:endChr m:val=\"]\"/></m:dPr><m:e>" + R("a") + "</m:e></m:d>");
  EXPECT_FALSE(Contains(empty, ">(</span>")) << empty;
  EXPECT_TRUE(Contains(empty, ">]</span>")) << empty;
  // A radical: its sign, then the radicand under a line of the run colour.
  const std::string rad = m.Html("<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + R("x") +
                                 "</m:e></m:rad>");
  EXPECT_TRUE(Contains(rad, ">&radic;</span><span style=\"font-family:'Cambria';font-size:20px;font-style:normal;"
                            "border-top:1.2px solid #000000;\"><span"))
      << rad;
  // The line takes its colour from the control properties of the radical, not from the run x. Here
  // degHide has no value, which counts as on, just like "1" above.
  const std::string red = m.Html("<m:rad><m:radPr><m:degHide/><m:ctrlPr><a:rPr lang=\"en-US\"><a:solidFill>"
                                 "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr></m:ctrlPr></m:radPr><m:e>" +
                                 R("x") + "</m:e></m:rad>");
  EXPECT_TRUE(Contains(red, "border-top:1.2px solid #FF0000;")) << red;
  const std::string bar = m.Html("<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e>" + R("x") + "</m:e></m:bar>");
  EXPECT_TRUE(Contains(bar, "border-top:1.2px solid #000000;")) << bar;
  // Without m:pos the bar goes below.
  EXPECT_TRUE(Contains(m.Html("<m:bar><m:e>" + R("x") + "</m:e></m:bar>"), "border-bottom:"));
  // One hidden side still draws the whole box; all four hidden draw none.
  const std::string box =
      m.Html("<m:borderBox><m:borderBoxPr><m:hideTop m:val=\"1\"/></m:borderBoxPr><m:e>" + R("x") + "</m:e></m:borderBox>");
  EXPECT_TRUE(Contains(box, "border:1.2px solid #000000;padding:0 0.15em;")) << box;
  // The hide elements carry no value and still count as set.
  const std::string none = m.Html(
      "<m:borderBox><m:borderBoxPr><m:hideTop/><m:hideBot/><m:hideLeft/><m:hideRight/></m:borderBoxPr><m:e>" + R("x") +
      "</m:e></m:borderBox>");
  EXPECT_FALSE(Contains(none, "border")) << none;
  // Hidden content leaves nothing behind, not even an empty span. Both an explicit "on" and
  // missing phantom properties show the content.
  EXPECT_EQ(m.Html("<m:phant><m:phantPr><m:show m:val=\"0\"/></m:phantPr><m:e>" + R("x") + "</m:e></m:phant>"), "");
  EXPECT_TRUE(Contains(m.Html("<m:phant><m:phantPr><m:show m:val=\"on\"/></m:phantPr><m:e>" + R("x") + "</m:e></m:phant>"),
                       ">x<"));
  EXPECT_TRUE(Contains(m.Html("<m:phant><m:e>" + R("x") + "</m:e></m:phant>"), ">x<"));
}

TEST(OfficeMath, NaryAccentsMatricesAndLines) {
  TMath m;
  // The document does contain an upper limit, but supHide suppresses it while the lower one stays.
  // The sum sign is written as its entity.
  const std::string sum = m.Html("<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/><m:supHide/></m:naryPr><m:sub>" +
                                 R("i") + "</m:sub><m:sup>" + R("n") + "</m:sup><m:e>" + R("x") + "</m:e></m:nary>");
  EXPECT_TRUE(Contains(sum, "&Sum;")) << sum;
  EXPECT_TRUE(Contains(sum, "<sub")) << sum;
  EXPECT_FALSE(Contains(sum, "<sup")) << sum;
  // The tilde is replaced by the combining U+0303, whose UTF-8 bytes are CC 83; the plain
  // character would stand beside the letter instead of over it.
  EXPECT_TRUE(Contains(m.Html("<m:acc><m:accPr><m:chr m:val=\"~\"/></m:accPr><m:e>" + R("a") + "</m:e></m:acc>"),
                       "\xCC\x83"));
  // A matrix is flattened to "1, 2; 3": commas between cells and semicolons between rows. The
  // second row is shorter on purpose of the check, and rows need not have equal lengths.
  const std::string matrix =
      m.Html("<m:m><m:mr><m:e>" + R("1") + "</m:e><m:e>" + R("2") + "</m:e></m:mr><m:mr><m:e>" + R("3") +
             "</m:e></m:mr></m:m>");
  EXPECT_LT(matrix.find(">1<"), matrix.find(">,"));
  EXPECT_LT(matrix.find(">,"), matrix.find(">2<"));
  EXPECT_LT(matrix.find(">2<"), matrix.find(">;"));
  EXPECT_LT(matrix.find(">;"), matrix.find(">3<"));
  // Each m:oMath inside the paragraph is a line of its own, with a break between two lines.
  const std::string lines =
      m.Html("<m:oMathPara><m:oMath>" + R("a") + "</m:oMath><m:oMath>" + R("b") + "</m:oMath></m:oMathPara>");
  EXPECT_TRUE(Contains(lines, "a</span><br><span")) << lines;
}

// Past the bound the content is dropped and not cut short, so the text at the bottom of 200 levels
// gives an empty result. Twenty levels must still render, which leaves room for real equations.
TEST(OfficeMath, DeepNestsStop) {
  TMath m;
  std::string body = R("deep");
  for (int i = 0; i < 200; ++i) body = "<m:e>" + body + "</m:e>";
  EXPECT_EQ(m.Html(body), "");
  std::string shallow = R("ok");
  for (int i = 0; i < 20; ++i) shallow = "<m:e>" + shallow + "</m:e>";
  EXPECT_TRUE(Contains(m.Html(shallow), ">ok<"));
}

TEST(OfficeMath, CharacterClasses) {
  struct TCase {
    char16_t C;
    TMathCharClass Class;
  };
  // Classes go by character and not by Unicode block: U+2212, U+2264 and U+222B come from the same
  // block but are binary, relation and ordinary. The exclamation mark counts as closing, since a
  // factorial belongs to what stands before it.
  const TCase cases[] = {
      {u' ', TMathCharClass::Space},        {0x2009, TMathCharClass::Space},      {0x3000, TMathCharClass::Space},
      {u')', TMathCharClass::Closing},      {u'!', TMathCharClass::Closing},      {0x27E9, TMathCharClass::Closing},
      {u'[', TMathCharClass::Opening},      {0x2308, TMathCharClass::Opening},    {u'+', TMathCharClass::Binary},
      {0x2212, TMathCharClass::Binary},     {0x22C5, TMathCharClass::Binary},     {0x2A2F, TMathCharClass::Binary},
      {u',', TMathCharClass::Punctuation},  {u';', TMathCharClass::Punctuation},  {u'=', TMathCharClass::Relation},
      {0x2192, TMathCharClass::Relation},   {0x2264, TMathCharClass::Relation},   {0x2AC6, TMathCharClass::Relation},
      {u'x', TMathCharClass::Ordinary},     {u'7', TMathCharClass::Ordinary},     {0x222B, TMathCharClass::Ordinary},
      {0x2220, TMathCharClass::Ordinary},   {0x228C, TMathCharClass::Ordinary},
  };
  for (const TCase& c : cases) EXPECT_EQ(vyk::MathCharClass(c.C), c.Class) << int(c.C);
  // This is a separate question from the class. The full stop is no operator, which keeps a
  // decimal such as 1.5 a simple operand.
  EXPECT_TRUE(vyk::IsOperatorChar(u'+'));
  EXPECT_TRUE(vyk::IsOperatorChar(0x2211));
  EXPECT_FALSE(vyk::IsOperatorChar(u'.'));
  EXPECT_FALSE(vyk::IsOperatorChar(u'x'));
  EXPECT_FALSE(vyk::IsOperatorChar(0x03B1));
}

TEST(OfficeMath, CombiningAccents) {
  // Spacing and ASCII forms of the same accent lead to one combining mark. A mark that is already
  // combining passes through, and so does text of more than one character.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"^", u"\u0302"},      {u"\u02C6", u"\u0302"}, {u"`", u"\u0300"},      {u"~", u"\u0303"},
      {u"\u02DC", u"\u0303"}, {u"\u00A8", u"\u0308"}, {u"\u00AF", u"\u0304"}, {u"\u00B4", u"\u0301"},
      {u"\u02C7", u"\u030C"}, {u"\u02D8", u"\u0306"}, {u"\u02D9", u"\u0307"}, {u"\u2190", u"\u20D6"},
      {u"\u2192", u"\u20D7"}, {u"\u2194", u"\u20E1"}, {u"\u0302", u"\u0302"}, {u"ab", u"ab"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(vyk::CombiningAccent(vyk::String(in)), out) << U8(in);
}

// Decides whether a fraction part needs parentheses. A single run without an operator qualifies,
// as does a delimiter, whose content is already enclosed, and a script if its base does.
// Properties such as m:ctrlPr are skipped when looking for the one child. Two runs, a nested
// fraction, an empty part and null are not simple.
TEST(OfficeMath, SimpleOperands) {
  const std::pair<std::string, bool> cases[] = {
      {"<m:num>" + R("12") + "</m:num>", true},
      {"<m:num>" + R("x+1") + "</m:num>", false},
      {"<m:num>" + R("1.5") + "</m:num>", true},
      {"<m:num>" + R("a") + R("b") + "</m:num>", false},
      {"<m:num><m:d><m:e>" + R("a+b") + "</m:e></m:d></m:num>", true},
      {"<m:num><m:sSup><m:e>" + R("x") + "</m:e><m:sup>" + R("2") + "</m:sup></m:sSup></m:num>", true},
      {"<m:num><m:ctrlPr/><m:sSup><m:e>" + R("x-y") + "</m:e></m:sSup></m:num>", false},
      {"<m:num><m:f/></m:num>", false},
      {"<m:num/>", false},
  };
  for (const auto& [xml, simple] : cases) {
    const auto node = Omml(xml);
    EXPECT_EQ(vyk::IsSimpleOperand(static_cast<vyk::THtXMLNode*>(node->GetNode(0))), simple) << xml;
  }
  EXPECT_FALSE(vyk::IsSimpleOperand(nullptr));
}

TEST(OfficeMath, DisplayMathAlignment) {
  const std::string para = "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath>" + R("x") +
                           "</m:oMath></m:oMathPara>";
  const auto p = [&](const std::string& Body) {
    return vyk::THtXMLNode::Create(platform::Utf8ToString("<a:p" + kMathNs + ">" + Body + "</a:p>"));
  };
  // The alignment applies if the equation stands alone in its paragraph, where a run of mere
  // spaces does not count as company. Text beside it, or an m:oMath without m:oMathPara, gives an
  // empty result; display math without m:jc is centred.
  EXPECT_EQ(vyk::MathParagraphAlign(p("<a14:m>" + para + "</a14:m>").get()), u"left");
  EXPECT_EQ(vyk::MathParagraphAlign(p("<a:r><a:t> </a:t></a:r><a14:m>" + para + "</a14:m>").get()), u"left");
  EXPECT_EQ(vyk::MathParagraphAlign(p("<a:r><a:t>x</a:t></a:r><a14:m>" + para + "</a14:m>").get()), u"");
  EXPECT_EQ(vyk::MathParagraphAlign(p("<a14:m><m:oMath>" + R("x") + "</m:oMath></a14:m>").get()), u"");
  EXPECT_EQ(vyk::MathParagraphAlign(p("<a14:m><m:oMathPara><m:oMath/></m:oMathPara></a14:m>").get()), u"center");
  EXPECT_EQ(vyk::MathParagraphAlign(p("<a:r><a:t>x</a:t></a:r>").get()), u"");
  // Tight means a number without a unit, with the limit somewhere from 1.05 up to below 1.1.
  // Values with a unit, and empty text, are never tight here, even 90%.
  for (const char16_t* tight : {u"1", u"1.05", u"0.9"}) EXPECT_TRUE(vyk::IsTightLineHeight(tight));
  for (const char16_t* loose : {u"1.1", u"1.2", u"90%", u"12px", u""}) EXPECT_FALSE(vyk::IsTightLineHeight(loose));
}

TEST(OfficeMath, EquationsInSlideParagraphs) {
  TPptxDeck deck;
  // The std::string in the middle is needed because two string literals cannot be joined with +.
  // The box is 952500 by 476250 EMU, which is 100 by 50 pixels at 9525 EMU each.
  deck.Shapes = "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"S\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>"
                "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
                "</p:spPr><p:txBody><a:bodyPr/><a:p><a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc></a:pPr>"
                "<a14:m>" +
                std::string("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr><m:oMath><m:sSup>"
                            "<m:e>") +
                R("x", "<a:rPr lang=\"en-US\" sz=\"2400\"/>") + "</m:e><m:sup>" + R("2") +
                "</m:sup></m:sSup></m:oMath></m:oMathPara></a14:m></a:p>"
                "<a:p><a14:m><m:oMath>" +
                R("y") + "</m:oMath></a14:m></a:p></p:txBody></p:sp>";
  const std::string html = SlideHtmlOf(deck);
  // The spacing of 90000 is 90%, which is too tight for scripts, so the paragraph with the
  // equation comes out at 1.1. The right alignment comes from m:jc, as the a:pPr sets none.
  EXPECT_TRUE(Contains(html, "<div style=\"line-height:1.1;text-align:right;\">")) << html;
  EXPECT_TRUE(Contains(html, "<sup style=")) << html;
  EXPECT_TRUE(Contains(html, ">y</span>")) << html;
}

}  // namespace
}  // namespace tests::office
