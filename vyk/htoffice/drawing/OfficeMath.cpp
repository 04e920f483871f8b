// Office math (ECMA-376 Part 1, 22.1.2) as inline HTML.
#include "vyk/htoffice/drawing/OfficeMath.h"

#include <algorithm>
#include <string>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

using C = TMathCharClass;

// Characters of a class other than ordinary, as ranges (ECMA-376 Part 1, 22.1 leaves the
// spacing to the renderer; these follow the usual TeX classes of math characters).
struct TClassRange {
  char16_t First, Last;
  TMathCharClass Class;
};
// The ranges do not overlap, so their order has no effect. A character in none of them, such as
// the slash or the vertical bar, is ordinary.
constexpr TClassRange kClassRanges[] = {
    {0x0020, 0x0020, C::Space},       {0x00A0, 0x00A0, C::Space},       {0x2000, 0x200B, C::Space},
    {0x202F, 0x202F, C::Space},       {0x205F, 0x205F, C::Space},       {0x3000, 0x3000, C::Space},
    {u'!', u'!', C::Closing},         {u')', u')', C::Closing},         {u'.', u'.', C::Closing},
    {u']', u']', C::Closing},         {u'}', u'}', C::Closing},         {0x2032, 0x2037, C::Closing},
    {0x2309, 0x2309, C::Closing},     {0x230B, 0x230B, C::Closing},     {0x27E7, 0x27E7, C::Closing},
    {0x27E9, 0x27E9, C::Closing},     {0x2984, 0x2984, C::Closing},     {u'(', u'(', C::Opening},
    {u'[', u'[', C::Opening},         {u'{', u'{', C::Opening},         {0x2308, 0x2308, C::Opening},
    {0x230A, 0x230A, C::Opening},     {0x27E6, 0x27E6, C::Opening},     {0x27E8, 0x27E8, C::Opening},
    {0x2983, 0x2983, C::Opening},     {u'*', u'*', C::Binary},          {u'+', u'+', C::Binary},
    {u'-', u'-', C::Binary},          {0x00B1, 0x00B1, C::Binary},      {0x00B7, 0x00B7, C::Binary},
    {0x00D7, 0x00D7, C::Binary},      {0x00F7, 0x00F7, C::Binary},      {0x2212, 0x2219, C::Binary},
    {0x2227, 0x222A, C::Binary},      {0x2293, 0x22A1, C::Binary},      {0x22BB, 0x22BD, C::Binary},
    {0x22C4, 0x22C7, C::Binary},      {0x22CE, 0x22CF, C::Binary},      {0x2A2F, 0x2A2F, C::Binary},
    {u',', u',', C::Punctuation},     {u';', u';', C::Punctuation},     {u':', u':', C::Relation},
    {u'<', u'<', C::Relation},        {u'=', u'=', C::Relation},        {u'>', u'>', C::Relation},
    {0x2190, 0x21FF, C::Relation},    {0x2208, 0x220D, C::Relation},    {0x221D, 0x221D, C::Relation},
    {0x2223, 0x2226, C::Relation},    {0x2236, 0x2237, C::Relation},    {0x223C, 0x228B, C::Relation},
    {0x228F, 0x2292, C::Relation},    {0x22A2, 0x22A5, C::Relation},    {0x22A8, 0x22AB, C::Relation},
    {0x22B2, 0x22B5, C::Relation},    {0x22D0, 0x22D1, C::Relation},    {0x22D8, 0x22ED, C::Relation},
    {0x27F0, 0x27FF, C::Relation},    {0x2A7D, 0x2AC6, C::Relation},
};

// Spacing accents and the combining marks they stand for.
constexpr std::pair<char16_t, char16_t> kCombiningAccents[] = {
    {u'^', 0x0302},    {0x02C6, 0x0302}, {u'`', 0x0300},    {u'~', 0x0303},    {0x02DC, 0x0303},
    {0x00A8, 0x0308},  {0x00AF, 0x0304}, {0x00B4, 0x0301},  {0x02C7, 0x030C},  {0x02D8, 0x0306},
    {0x02D9, 0x0307},  {0x2190, 0x20D6}, {0x2192, 0x20D7},  {0x2194, 0x20E1},
};

const THtXMLNode* NodeAt(const THtXMLNode* Node, int32_t I) { return static_cast<const THtXMLNode*>(Node->GetNode(I)); }

String TextOf(const THtXMLNode* Node) { return Node ? const_cast<THtXMLNode*>(Node)->TextContent() : String(); }

bool IsRendered(const THtXMLNode* Node) { return !Node->Tag().empty() && !IsPropertyTag(Node->Tag()); }

// The a:rPr at m:ctrlPr of the first property child that has one.
const THtXMLNode* ControlProps(const THtXMLNode* Element) {
  // Only property children are searched, so the control properties of a nested formula are not
  // taken for this element's own.
  for (int32_t i = 0; i < Element->Count(); ++i) {
    const THtXMLNode* child = NodeAt(Element, i);
    if (!IsPropertyTag(child->Tag())) continue;
    if (const THtXMLNode* props = child->NodebyName(u"m:ctrlPr/a:rPr")) return props;
  }
  return nullptr;
}

// One rendering step: the element, its scale, its wrapping element and depth, with the
// operations its element's children are rendered by.
struct TMathStep {
  TMathContext& Context;
  const THtXMLNode* Element;
  double Scale;
  std::u16string_view Wrapper;
  int32_t Depth;
  const THtXMLNode* Control;

  String MathPartHTML(std::u16string_view Name) const {
    return MathChildrenHTML(Context, Element->NodebyName(Name), Scale, Wrapper, Depth + 1);
  }
  String MathScriptHTML(std::u16string_view Name, std::u16string_view Tag) const {
    return MathChildrenHTML(Context, Element->NodebyName(Name), ScriptScale(Scale), ScriptTag(Wrapper, Tag),
                            Depth + 1);
  }
  // Brackets, separators and signs have no run of their own, so they are drawn upright with the
  // element's control properties.
  String MathOperatorHTML(const String& Text, int32_t Class) const {
    return MathRunHTML(Context, Text, Control, Scale, Wrapper, true, false, Class);
  }
  String MathOperatorHTML(const String& Text, TMathCharClass Class) const {
    return MathOperatorHTML(Text, int32_t(Class));
  }
  String MathLinesHTML(std::u16string_view Name) const {
    String out;
    bool first = true;
    for (int32_t i = 0; i < Element->Count(); ++i) {
      const THtXMLNode* child = NodeAt(Element, i);
      if (child->Tag() != Name) continue;
      if (!first) out += u"<br>";
      first = false;
      // Each line starts as if after a space, so a minus at its start is a sign and not an
      // operation on the line above.
      Context.Previous = TMathCharClass::Space;
      out += MathChildrenHTML(Context, child, Scale, Wrapper, Depth + 1);
    }
    return out;
  }
  // A fraction's numerator or denominator, in parentheses unless simple.
  String Operand(std::u16string_view Name) const {
    // The fraction is written on one line, so (a+b)/2 needs parentheses that a fraction bar would
    // make needless, while 2x/3 does not. An absent operand does not count as simple.
    const bool simple = IsSimpleOperand(Element->NodebyName(Name));
    String out;
    if (!simple) out += MathOperatorHTML(u"(", TMathCharClass::Opening);
    out += MathPartHTML(Name);
    if (!simple) out += MathOperatorHTML(u")", TMathCharClass::Closing);
    return out;
  }
};

}  // namespace

// The result is relative to the base size, not to the enclosing script: 1 becomes 0.7, 0.7 becomes
// 0.55, and deeper scripts stay at 0.55.
double ScriptScale(double Scale) { return Scale > 0.99 ? 0.7 : std::min(Scale, 0.55); }

// The outermost script chooses the tag. A subscript inside a superscript stays in sup and differs
// from it by size alone, since each run gets a single tag.
std::u16string_view ScriptTag(std::u16string_view Current, std::u16string_view Script) {
  return Current == u"span" ? Script : Current;
}

bool IsPropertyTag(std::u16string_view Tag) { return Tag.size() >= 3 && Tag.ends_with(u"Pr"); }

String MathRunText(const THtXMLNode* Run) {
  String text;
  for (int32_t i = 0; Run && i < Run->Count(); ++i)
    if (NodeAt(Run, i)->Tag() == u"m:t") text += TextOf(NodeAt(Run, i));
  // These are invisible operators such as function application and invisible times. Left in, they
  // would make IsSimpleOperand reject the run, because IsOperatorChar covers their range.
  std::erase_if(text, [](char16_t C) { return C >= 0x2061 && C <= 0x2064; });
  return text;
}

// Default applies only when the element or its m:val is missing. A present but empty value is
// returned as it is, so m:begChr with an empty m:val draws no opening bracket.
String MathVal(const THtXMLNode* Element, std::u16string_view Path, const String& Default) {
  const THtXMLNode* node = Element ? Element->NodebyName(Path) : nullptr;
  return node && node->HasAttribute(u"m:val") ? node->GetAttribute(u"m:val") : Default;
}

// An element without m:val counts as on, an absent element as off.
bool MathFlag(const THtXMLNode* Element, std::u16string_view Path) {
  const THtXMLNode* node = Element ? Element->NodebyName(Path) : nullptr;
  if (!node) return false;
  if (!node->HasAttribute(u"m:val")) return true;
  const String v = platform::LowerCase(node->GetAttribute(u"m:val"));
  return v != u"0" && v != u"off" && v != u"false";
}

// Mathematical letters stored as surrogate pairs and letterlike symbols such as U+211D carry their
// style in the character itself. MathRunCss resets slant and weight for a run that contains one.
bool NeedsUprightGlyphs(std::u16string_view Text) {
  return std::any_of(Text.begin(), Text.end(),
                     [](char16_t C) { return (C >= 0xD800 && C <= 0xDFFF) || (C >= 0x2100 && C <= 0x214F); });
}

// Without such a letter, as in 12, MathRunCss sets math text upright. The multiplication and
// division signs sit inside the Latin range and are left out.
bool HasLatinOrGreekLetter(std::u16string_view Text) {
  return std::any_of(Text.begin(), Text.end(), [](char16_t C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') ||
           (C >= 0x00C0 && C <= 0x024F && C != 0x00D7 && C != 0x00F7) || (C >= 0x0391 && C <= 0x03C9);
  });
}

TMathCharClass MathCharClass(char16_t Ch) {
  for (const TClassRange& range : kClassRanges)
    if (Ch >= range.First && Ch <= range.Last) return range.Class;
  return TMathCharClass::Ordinary;
}

// In ASCII everything but letters, digits and the full stop counts, the space and comma included:
// 3.14 is one operand, while a-1 is not.
bool IsOperatorChar(char16_t Ch) {
  if (Ch < 0x80)
    return Ch != u'.' && !(Ch >= u'0' && Ch <= u'9') && !(Ch >= u'A' && Ch <= u'Z') && !(Ch >= u'a' && Ch <= u'z');
  return Ch == 0x00A0 || Ch == 0x00B1 || Ch == 0x00D7 || Ch == 0x00F7 || (Ch >= 0x2000 && Ch <= 0x206F) ||
         (Ch >= 0x2190 && Ch <= 0x22FF) || (Ch >= 0x2A00 && Ch <= 0x2AFF);
}

// True for a single drawn child that reads as one unit beside a slash. Several children, none, or
// a nest at the depth limit answer false, which costs at most a needless pair of parentheses.
bool IsSimpleOperand(const THtXMLNode* Element, int32_t Depth) {
  if (!Element || Depth >= kMaxMathDepth) return false;
  const THtXMLNode* only = nullptr;
  for (int32_t i = 0; i < Element->Count(); ++i) {
    if (!IsRendered(NodeAt(Element, i))) continue;
    if (only) return false;
    only = NodeAt(Element, i);
  }
  if (!only) return false;
  const String& tag = only->Tag();
  if (tag == u"m:d" || tag == u"m:rad") return true;
  // Only the base is examined: x with the exponent a+b is simple, because raised text is not
  // mistaken for part of the fraction.
  if (tag == u"m:sSup" || tag == u"m:sSub" || tag == u"m:sSubSup" || tag == u"m:acc" || tag == u"m:bar")
    return IsSimpleOperand(only->NodebyName(u"m:e"), Depth + 1);
  if (tag == u"m:r") {
    const String text = MathRunText(only);
    return !text.empty() && std::none_of(text.begin(), text.end(), IsOperatorChar);
  }
  return false;
}

// Looks up one UTF-16 unit. Longer text and characters outside the table, among them marks that
// already combine, come back unchanged.
String CombiningAccent(const String& Text) {
  if (Text.size() != 1) return Text;
  for (const auto& [spacing, combining] : kCombiningAccents)
    if (Text[0] == spacing) return String(1, combining);
  return Text;
}

// Later steps override earlier ones, so their order matters: base, run properties, font, slant,
// then size. IsCambria tells MathSpacing which space characters to use. The first size computed
// for a formula is kept in ReportedSize, after any script scaling.
String MathRunCss(TMathContext& Context, const THtXMLNode* RunProps, double Scale, const String& Text, bool Upright,
                  bool NormalText, bool& IsCambria) {
  // 1. and 2. The base style with the run's properties; math chooses its own elements.
  TCSSStyleSet s;
  s.Assign(Context.Base);
  if (RunProps && Context.Shape) RunPropsToStyle(Context.Shape, s, RunProps);
  s.SetValue(u"tag", u"");
  // 3. and 4. The font.
  String family = s.GetValue(u"font-family");
  std::erase_if(family, [](char16_t C) { return C == u'\'' || C == u'"'; });
  family = HtTrim(family);
  // Cambria Math is replaced by Cambria even where the run names it. Otherwise Cambria is imposed
  // only on math text whose run has no a:latin, so normal text and an explicit font keep their
  // family.
  if (platform::SameText(family, u"Cambria Math")) {
    s.SetValue(u"font-family", u"'Cambria'");
    family = u"Cambria";
  } else if (!NormalText && (!RunProps || !RunProps->NodebyName(u"a:latin"))) {
    s.SetValue(u"font-family", u"'Cambria'");
    family = u"Cambria";
  }
  IsCambria = platform::SameText(family, u"Cambria");
  // 5. Upright glyphs.
  if (NeedsUprightGlyphs(Text)) {
    // Here the weight is reset as well; the branch below resets only the slant, so bold digits
    // stay bold.
    s.SetValue(u"font-style", u"normal");
    s.SetValue(u"font-weight", u"normal");
  } else if (Upright || (!NormalText && !HasLatinOrGreekLetter(Text))) {
    s.SetValue(u"font-style", u"normal");
  }
  // 6. The size of a script.
  if (Scale < 0.99)
    if (const float px = s.GetPx(u"font-size"); px > 0)
      s.SetValue(u"font-size", HtFloatToStr(float(px * Scale), 2) + u"px");
  // 7. and 8.
  if (Context.ReportedSize.empty()) Context.ReportedSize = s.GetValue(u"font-size");
  return s.AsString();
}

// Puts each space before a character, judged by its class and the one before it, which
// Context.Previous carries over from earlier runs. In a-b the minus is binary and gets U+205F on
// both sides. In a=-b the equals sign gets U+2005 before it, the minus becomes a sign with U+2005
// before it, and b follows directly.
String MathSpacing(TMathContext& Context, const String& Text, int32_t Class, bool IsCambria) {
  String out;
  out.reserve(Text.size() * 2);
  for (size_t i = 0; i < Text.size(); ++i) {
    // 1. and 2. The character and its class.
    const bool pair = Text[i] >= 0xD800 && Text[i] <= 0xDBFF && i + 1 < Text.size();
    // A surrogate pair counts as one ordinary character. Otherwise a Class of 0 or more applies to
    // the whole text, and a negative one lets the table decide for each character.
    TMathCharClass e = pair ? TMathCharClass::Ordinary
                       : Class >= 0 ? TMathCharClass(Class)
                                    : MathCharClass(Text[i]);
    const TMathCharClass h = Context.Previous;
    // 3. A sign.
    if (e == C::Binary && h != C::Ordinary && h != C::Closing) e = C::Unary;
    // 4. and 5. The space before it.
    char16_t space = 0;
    // A space character on either side already separates, so nothing is added.
    if (e != C::Space && h != C::Space) {
      if (e == C::Binary)
        space = 0x205F;
      else if (e == C::Relation && (h == C::Ordinary || h == C::Closing))
        space = 0x2005;
      else if (e == C::Ordinary || e == C::Opening || e == C::Unary)
        space = h == C::Relation ? 0x2005 : h == C::Binary ? 0x205F : h == C::Punctuation ? 0x2009 : 0;
    }
    // In other fonts the three widths become one no-break space; the narrower characters are used
    // only with Cambria.
    if (space && !IsCambria) space = 0x00A0;
    // 6.
    if (space) out += space;
    out += Text[i];
    if (pair) out += Text[++i];
    // The adjusted class is stored: in a formula that begins with --b both minuses are signs, the
    // second because it follows one.
    Context.Previous = e;
  }
  return out;
}

String MathRunHTML(TMathContext& Context, const String& Text, const THtXMLNode* RunProps, double Scale,
                   std::u16string_view Wrapper, bool Upright, bool NormalText, int32_t Class) {
  // An empty run leaves no tag, and neither the spacing state nor ReportedSize changes.
  if (Text.empty()) return {};
  bool cambria = false;
  const String style = MathRunCss(Context, RunProps, Scale, Text, Upright, NormalText, cambria);
  // Scripts skip MathSpacing, so Context.Previous still holds the class of the base: after x with
  // the exponent 2, a plus is judged by the x and is binary.
  const String body = Scale < 0.99 ? Text : MathSpacing(Context, Text, Class, cambria);
  const String tag(Wrapper);
  return u"<" + tag + u" style=\"" + HtEscapeHTML(style) + u"\">" + HtEncodeEntities(body) + u"</" + tag + u">";
}

// The line is a sixteenth of the scaled font size, but at least 1 pixel: a size of 32 pixels gives
// 2, and in a script at 0.7 it gives 1.4.
String MathBorderCss(TMathContext& Context, const THtXMLNode* ControlProps, double Scale) {
  TCSSStyleSet s;
  s.Assign(Context.Base);
  if (ControlProps && Context.Shape) RunPropsToStyle(Context.Shape, s, ControlProps);
  String color = s.GetValue(u"color");
  if (color.empty()) color = u"#000000";
  const double width = std::max(1.0, s.GetPx(u"font-size") * Scale / 16);
  return HtFloatToStr(width, 1) + u"px solid " + color;
}

String MathBoxHTML(TMathContext& Context, const String& Content, const THtXMLNode* ControlProps, double Scale,
                   const String& Extra) {
  if (Content.empty()) return {};
  bool cambria = false;
  const String style = MathRunCss(Context, ControlProps, Scale, {}, true, false, cambria) + Extra;
  return u"<span style=\"" + HtEscapeHTML(style) + u"\">" + Content + u"</span>";
}

// Children are drawn in document order with one spacing state, so a minus that begins a child is
// judged by what came before it.
String MathChildrenHTML(TMathContext& Context, const THtXMLNode* Element, double Scale, std::u16string_view Wrapper,
                        int32_t Depth) {
  String out;
  for (int32_t i = 0; Element && i < Element->Count(); ++i)
    out += MathNodeHTML(Context, NodeAt(Element, i), Scale, Wrapper, Depth);
  return out;
}

String MathNodeHTML(TMathContext& Context, const THtXMLNode* E, double Scale, std::u16string_view Wrapper,
                    int32_t Depth) {
  // 1. Property elements are read by their parents; deep nests are cut.
  if (!E || !IsRendered(E) || Depth >= kMaxMathDepth) return {};
  // 2. and 3.
  const TMathStep step{Context, E, Scale, Wrapper, Depth, ControlProps(E)};
  // Tags are tested in turn, and an element that matches none falls through to its children at the
  // end, so runs inside an unfamiliar container are still drawn.
  const String& tag = E->Tag();
  if (tag == u"m:r") {
    const THtXMLNode* props = E->NodebyName(u"m:rPr");
    const String sty = MathVal(props, u"m:sty", {});
    return MathRunHTML(Context, MathRunText(E), E->NodebyName(u"a:rPr"), Scale, Wrapper, sty == u"p" || sty == u"b",
                       MathFlag(props, u"m:nor"), kMathClassEach);
  }
  if (tag == u"m:sSup") return step.MathPartHTML(u"m:e") + step.MathScriptHTML(u"m:sup", u"sup");
  if (tag == u"m:sSub") return step.MathPartHTML(u"m:e") + step.MathScriptHTML(u"m:sub", u"sub");
  if (tag == u"m:sSubSup") return step.MathPartHTML(u"m:e") + step.MathScriptHTML(u"m:sub", u"sub") + step.MathScriptHTML(u"m:sup", u"sup");
  if (tag == u"m:sPre") return step.MathScriptHTML(u"m:sub", u"sub") + step.MathScriptHTML(u"m:sup", u"sup") + step.MathPartHTML(u"m:e");
  if (tag == u"m:f") {
    // A fraction becomes a/b on one line, with U+2044 for the skewed type. The noBar type has no
    // slash to misread, so its parts stand without parentheses, divided by a space.
    const String type = MathVal(E, u"m:fPr/m:type", u"bar");
    if (type == u"noBar") return step.MathPartHTML(u"m:num") + step.MathOperatorHTML(u" ", C::Space) + step.MathPartHTML(u"m:den");
    return step.Operand(u"m:num") + step.MathOperatorHTML(type == u"skw" ? u"\u2044" : u"/", C::Ordinary) +
           step.Operand(u"m:den");
  }
  if (tag == u"m:d") {
    const String separator = MathVal(E, u"m:dPr/m:sepChr", u"|");
    String out = step.MathOperatorHTML(MathVal(E, u"m:dPr/m:begChr", u"("), C::Opening);
    bool first = true;
    for (int32_t i = 0; i < E->Count(); ++i) {
      const THtXMLNode* child = NodeAt(E, i);
      if (child->Tag() != u"m:e") continue;
      // Punctuation overrides the table, by which the vertical bar is ordinary, so a letter or
      // opening bracket after the separator gets a space before it.
      if (!first) out += step.MathOperatorHTML(separator, C::Punctuation);
      first = false;
      out += MathChildrenHTML(Context, child, Scale, Wrapper, Depth + 1);
    }
    return out + step.MathOperatorHTML(MathVal(E, u"m:dPr/m:endChr", u")"), C::Closing);
  }
  if (tag == u"m:rad") {
    String out;
    if (!MathFlag(E, u"m:radPr/m:degHide")) out += step.MathScriptHTML(u"m:deg", u"sup");
    out += step.MathOperatorHTML(u"\u221A", C::Ordinary);
    // The content is rendered first, because an empty one gets no box and leaves only the root
    // sign. The top border of the box serves as the bar.
    const String body = step.MathPartHTML(u"m:e");
    return out + MathBoxHTML(Context, body, step.Control, Scale,
                             u"border-top:" + MathBorderCss(Context, step.Control, Scale) + u";");
  }
  if (tag == u"m:nary") {
    String out = step.MathOperatorHTML(MathVal(E, u"m:naryPr/m:chr", u"\u222B"), C::Ordinary);
    // The limits stand beside the sign as subscript and superscript. Each is drawn unless its hide
    // flag is on, and an absent limit adds nothing.
    if (!MathFlag(E, u"m:naryPr/m:subHide")) out += step.MathScriptHTML(u"m:sub", u"sub");
    if (!MathFlag(E, u"m:naryPr/m:supHide")) out += step.MathScriptHTML(u"m:sup", u"sup");
    return out + step.MathOperatorHTML(u"\u2009", C::Space) + step.MathPartHTML(u"m:e");
  }
  if (tag == u"m:func") return step.MathPartHTML(u"m:fName") + step.MathOperatorHTML(u"\u2009", C::Space) + step.MathPartHTML(u"m:e");
  if (tag == u"m:limLow") return step.MathPartHTML(u"m:e") + step.MathScriptHTML(u"m:lim", u"sub");
  if (tag == u"m:limUpp") return step.MathPartHTML(u"m:e") + step.MathScriptHTML(u"m:lim", u"sup");
  // The mark follows the base, as combining characters attach to the character before them, and
  // the closing class puts no space between.
  if (tag == u"m:acc")
    return step.MathPartHTML(u"m:e") + step.MathOperatorHTML(CombiningAccent(MathVal(E, u"m:accPr/m:chr", u"\u0302")), C::Closing);
  if (tag == u"m:bar") {
    const bool top = MathVal(E, u"m:barPr/m:pos", u"bot") == u"top";
    const String body = step.MathPartHTML(u"m:e");
    return MathBoxHTML(Context, body, step.Control, Scale,
                       (top ? u"border-top:" : u"border-bottom:") + MathBorderCss(Context, step.Control, Scale) + u";");
  }
  if (tag == u"m:borderBox") {
    // Single hidden sides are not honoured: the box is either complete or absent.
    if (MathFlag(E, u"m:borderBoxPr/m:hideTop") && MathFlag(E, u"m:borderBoxPr/m:hideBot") &&
        MathFlag(E, u"m:borderBoxPr/m:hideLeft") && MathFlag(E, u"m:borderBoxPr/m:hideRight"))
      return step.MathPartHTML(u"m:e");
    const String body = step.MathPartHTML(u"m:e");
    return MathBoxHTML(Context, body, step.Control, Scale,
                       u"border:" + MathBorderCss(Context, step.Control, Scale) + u";padding:0 0.15em;");
  }
  if (tag == u"m:phant") {
    // The content is dropped only where m:show is present and off. Nothing is then drawn in its
    // place, so no room is reserved.
    if (!E->NodebyName(u"m:phantPr/m:show") || MathFlag(E, u"m:phantPr/m:show")) return step.MathPartHTML(u"m:e");
    return {};
  }
  if (tag == u"m:oMathPara") return step.MathLinesHTML(u"m:oMath");
  if (tag == u"m:eqArr") return step.MathLinesHTML(u"m:e");
  // A matrix is written as text, cells divided by commas and rows by semicolons: two rows of two
  // give a, b; c, d.
  if (tag == u"m:m") {
    String out;
    bool firstRow = true;
    for (int32_t r = 0; r < E->Count(); ++r) {
      const THtXMLNode* row = NodeAt(E, r);
      if (row->Tag() != u"m:mr") continue;
      // Each character keeps its own class, so the separator ends in a space and a minus at the
      // start of the next row is a sign.
      if (!firstRow) out += step.MathOperatorHTML(u"; ", kMathClassEach);
      firstRow = false;
      bool firstCell = true;
      for (int32_t c = 0; c < row->Count(); ++c) {
        const THtXMLNode* cell = NodeAt(row, c);
        if (cell->Tag() != u"m:e") continue;
        if (!firstCell) out += step.MathOperatorHTML(u", ", kMathClassEach);
        firstCell = false;
        out += MathChildrenHTML(Context, cell, Scale, Wrapper, Depth + 1);
      }
    }
    return out;
  }
  // m:oMath, m:e, m:num, m:box, m:groupChr (its character is not drawn) and the rest.
  return MathChildrenHTML(Context, E, Scale, Wrapper, Depth + 1);
}

// Answers center for a paragraph whose only visible content is display math, and an empty string
// once it meets other text or a formula outside m:oMathPara. Left or right replaces center only
// when the first display formula asks for it.
String MathParagraphAlign(const THtXMLNode* Paragraph) {
  String result;
  const THtXMLNode* justification = nullptr;
  bool found = false;
  for (int32_t i = 0; Paragraph && i < Paragraph->Count(); ++i) {
    const THtXMLNode* c = NodeAt(Paragraph, i);
    if (c->Tag() == u"a:r" || c->Tag() == u"a:fld") {
      if (!HtTrim(TextOf(c->NodebyName(u"a:t"))).empty()) return {};
    } else if (c->Tag() == u"a14:m") {
      const THtXMLNode* para = c->NodebyName(u"m:oMathPara");
      if (!para) return {};
      result = u"center";
      // The flag, not the pointer, marks the first formula, so one without m:jc is not overruled
      // by a later one.
      if (!found) {
        found = true;
        justification = para->NodebyName(u"m:oMathParaPr/m:jc");
      }
    }
  }
  if (result == u"center" && justification) {
    const String v = justification->GetAttribute(u"m:val");
    if (v == u"left" || v == u"right") return v;
  }
  return result;
}

// Only a bare number can be tight: 1 is, 1.2 is not, and 90%, 20px and normal are refused because
// a percent sign or letters show another kind of value.
bool IsTightLineHeight(const String& Value) {
  if (Value.empty() || Value.find(u'%') != String::npos) return false;
  const String lower = platform::LowerCase(Value);
  if (std::any_of(lower.begin(), lower.end(), [](char16_t C) { return C >= u'a' && C <= u'z'; })) return false;
  return HtStrToFloat(Value) < 1.1;
}

// Layers the style in order: Base, then the first-level defaults of the text body's list style,
// then Runs. Every run of the math starts from a copy of the result.
String TPPTXShape::MathHTML(const THtXMLNode* Math, const THtXMLNode* Paragraph, const TCSSStyleSet* Base,
                            const TCSSStyleSet& Runs, String& ReportedSize) {
  // 1. and 2. The base style of every math text.
  ReportedSize.clear();
  TMathContext context;
  context.Shape = this;
  if (Base) context.Base.Assign(*Base);
  if (const THtXMLNode* body = Paragraph ? Paragraph->XMLParent() : nullptr)
    if (const THtXMLNode* list = body->NodebyName(u"a:lstStyle"))
      if (const THtXMLNode* defaults = list->NodebyName(u"a:lvl1pPr/a:defRPr"))
        RunPropsToStyle(this, context.Base, defaults);
  context.Base.Merge(Runs);
  // 3. Each child from a fresh spacing state.
  String out;
  for (int32_t i = 0; Math && i < Math->Count(); ++i) {
    // The spacing starts afresh for each child, while the reported size is kept across them and so
    // stays that of the first styled text.
    context.Previous = TMathCharClass::Space;
    out += MathNodeHTML(context, NodeAt(Math, i), 1.0, u"span");
  }
  ReportedSize = context.ReportedSize;
  return out;
}

}  // namespace vyk
