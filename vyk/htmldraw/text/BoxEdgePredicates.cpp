/*
 * Answers questions about inline elements from their tags, attributes, box edges and styles:
 * whether they draw a box, stay plain inline, or declare a block display. The text predicates
 * search for exact substrings, so they expect a style attribute that has gone through CompactStyle
 * first. RendersAsPlainInline joins the tag, attribute and style checks for one element, and
 * IsPlainInlineChain repeats it up the ancestors. No state is kept between calls.
 */
#include "vyk/htmldraw/text/BoxEdgePredicates.h"

#include <cmath>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

using View = std::u16string_view;

// The display values the compact style text can hold, and those among them that make a
// block the CSS engine does not model.
constexpr View kDisplayValues =
    u"|-webkit-box|-webkit-flex|-webkit-inline-box|-webkit-inline-flex|block|blockflex|blockflow"
    u"|blockflow-root|blockflow-rootlist-item|blockflowlist-item|blockgrid|blocklist-item|blockl"
    u"ist-itemflow|blocklist-itemflow-root|blockmath|blockruby|blocktable|contents|flex|flexbloc"
    u"k|flexinline|flow|flow-root|flow-rootblock|flow-rootblocklist-item|flow-rootinline|flow-ro"
    u"otinlinelist-item|flow-rootlist-item|flow-rootlist-itemblock|flow-rootlist-iteminline|flow"
    u"block|flowblocklist-item|flowinline|flowinlinelist-item|flowlist-item|flowlist-itemblock|f"
    u"lowlist-iteminline|grid|gridblock|gridinline|inherit|initial|inline|inline-block|inline-fl"
    u"ex|inline-grid|inline-table|inlineflex|inlineflow|inlineflow-root|inlineflow-rootlist-item"
    u"|inlineflowlist-item|inlinegrid|inlinelist-item|inlinelist-itemflow|inlinelist-itemflow-ro"
    u"ot|inlinemath|inlineruby|inlinetable|list-item|list-itemblock|list-itemblockflow|list-item"
    u"blockflow-root|list-itemflow|list-itemflow-root|list-itemflow-rootblock|list-itemflow-root"
    u"inline|list-itemflowblock|list-itemflowinline|list-iteminline|list-iteminlineflow|list-ite"
    u"minlineflow-root|math|mathblock|mathinline|none|revert|revert-layer|ruby|ruby-text|rubyblo"
    u"ck|rubyinline|table|table-caption|table-cell|table-column|table-column-group|table-footer-"
    u"group|table-header-group|table-row|table-row-group|tableblock|tableinline|unset|";
// A word takes effect here only if kDisplayValues has it too, because EffectiveDeclaration drops
// other values first. Entries such as blockflex are two keywords, "block flex", joined when
// CompactStyle removed the blank.
constexpr View kUnmodelledBlocks =
    u"|-webkit-box|-webkit-flex|blockflex|blockflow|blockflow-root|blockflow-rootlist-item|block"
    u"flowlist-item|blockgrid|blocklist-item|blocklist-itemflow|blocklist-itemflow-root|blockmat"
    u"h|blockruby|blocktable|flexblock|flow|flow-root|flow-rootblock|flow-rootblocklist-item|flo"
    u"w-rootlist-item|flow-rootlist-itemblock|flowblock|flowblocklist-item|flowlist-item|flowlis"
    u"t-itemblock|grid|gridblock|list-itemblock|list-itemblockflow|list-itemblockflow-root|list-"
    u"itemflow|list-itemflow-root|list-itemflow-rootblock|list-itemflowblock|mathblock|rubyblock"
    u"|tableblock|";
// Not only inline values: grid, flow-root and the two -webkit- words pass as well, while block and
// flex do not.
constexpr View kKeepInline =
    u"|inline|grid|flow-root|-webkit-box|-webkit-flex|run-in|math|inlineflow|flowinline|inlinemath|mathinline|";

// Word is searched with a bar on both sides, so flow does not match inside flow-root. Each list
// must therefore begin and end with a bar. An empty word becomes two bars and matches nothing in
// these lists.
bool InList(View List, View Word) {
  // A word holding a bar could match across two neighbours, as "inline|grid" would in kKeepInline.
  if (Word.find(u'|') != View::npos) return false;
  std::u16string key = u"|";
  key += Word;
  key += u'|';
  return List.find(key) != View::npos;
}

// Relies on compacted text, where "! important" has already become "!important".
View TrimImportant(View V) {
  constexpr View imp = u"!important";
  if (V.ends_with(imp)) V.remove_suffix(imp.size());
  return V;
}

bool HasImportant(View V) { return V.ends_with(u"!important"); }

// The values of Prop + ":" wherever it occurs (AtStart: only at the start or after ";").
std::vector<View> Declarations(View S, View Prop, bool AtStart, View Stops) {
  // The results are views into S, so S must outlive them.
  std::vector<View> out;
  std::u16string key(Prop);
  key += u':';
  for (size_t at = S.find(key); at != View::npos; at = S.find(key, at + 1)) {
    // Keeps "content:" from being found inside "align-content:". Without AtStart such longer
    // property names match too.
    if (AtStart && at > 0 && S[at - 1] != u';') continue;
    const size_t from = at + key.size();
    size_t to = S.find_first_of(Stops, from);
    if (to == View::npos) to = S.size();
    out.push_back(S.substr(from, to - from));
  }
  return out;
}

String StyleAttr(TElement* E) { return E->GetAttribute(u"style"); }

// The element's own declared value: a single identifier "auto".
bool DeclaresAuto(TBaseElementStyle* S, TCSSProperty Prop) {
  PCSSValue v = S->LocalProp(Prop);
  return v && v->Tokens.size() == 1 && v->Tokens.front().CType == ctIdent &&
         CSSLowerText(v->Tokens.front().Name.view()) == u"auto";
}

// A filter value of url() references and the filter functions with valid arguments.
bool ValidFilter(View V) {
  // Each round of the loop takes one name(arguments) entry and moves past its closing parenthesis;
  // the first bad entry rejects the whole value. A value without parentheses, such as none, is
  // rejected too.
  int32_t entries = 0;
  size_t at = 0;
  const auto skipBlank = [&] {
    while (at < V.size() && V[at] <= u' ') ++at;
  };
  skipBlank();
  while (at < V.size()) {
    const size_t open = V.find(u'(', at);
    if (open == View::npos) return false;
    const size_t close = V.find(u')', open);
    if (close == View::npos) return false;
    const std::u16string name = CSSLowerText(HtTrim(V.substr(at, open - at)));
    std::vector<std::u16string> args;
    std::u16string cur;
    // Blanks and commas both separate arguments, and runs of them add no empty one, so a[0] and
    // A.back() below have a character to read.
    for (char16_t c : V.substr(open + 1, close - open - 1)) {
      if (c <= u' ' || c == u',') {
        if (!cur.empty()) args.push_back(CSSLowerText(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) args.push_back(CSSLowerText(cur));
    const std::initializer_list<View> lengths = {u"px", u"em", u"rem", u"ex", u"pt", u"pc", u"cm", u"mm", u"in", u"vw", u"vh"};
    // A number with an optional unit from Units; Negative allows a leading "-".
    const auto number = [](const std::u16string& A, std::initializer_list<View> Units, bool Negative) {
      size_t i = 0;
      if (Negative && i < A.size() && A[i] == u'-') ++i;
      const size_t digits = i;
      while (i < A.size() && ((A[i] >= u'0' && A[i] <= u'9') || A[i] == u'.')) ++i;
      if (i == digits) return false;
      const View unit = View(A).substr(i);
      // A bare number passes whatever Units holds; callers that need a unit must test for it
      // themselves.
      if (unit.empty()) return true;
      for (View u : Units)
        if (unit == u) return true;
      return false;
    };
    // A length: 0, or a number with a length unit.
    const auto length = [&](const std::u16string& A, bool Negative) {
      // The last character must be a letter because number also accepts unitless text: 5px and 0
      // pass, 5 does not.
      return A == u"0" || (number(A, lengths, Negative) && A.back() >= u'a' && A.back() <= u'z');
    };
    bool ok = true;
    if (name == u"url") {
    } else if (name == u"blur") {
      ok = args.size() <= 1 && (args.empty() || length(args[0], false));
    } else if (name == u"hue-rotate") {
      // The deg suffix is tested apart from number, which would let a bare 90 through.
      ok = args.size() <= 1 && (args.empty() || args[0] == u"0" || (args[0].ends_with(u"deg") && number(args[0], {u"deg"}, true)));
    } else if (name == u"drop-shadow") {
      int32_t lens = 0, colours = 0;
      for (const std::u16string& a : args) {
        // Only the first two lengths, the offsets, may be negative. "2px -2px 4px #000" counts
        // three lengths and one colour and passes; in "2px 2px -4px" the third is neither length
        // nor colour, so it fails.
        if (length(a, lens < 2)) {
          ++lens;
        } else if (a.starts_with(u"#") || (a[0] >= u'a' && a[0] <= u'z')) {
          ++colours;
        } else {
          ok = false;
        }
      }
      ok = ok && lens >= 2 && lens <= 3 && colours <= 1;
    } else if (name == u"brightness" || name == u"contrast" || name == u"grayscale" || name == u"invert" ||
               name == u"opacity" || name == u"saturate" || name == u"sepia") {
      ok = args.size() <= 1 && (args.empty() || number(args[0], {u"%"}, false));
    } else {
      ok = false;
    }
    if (!ok) return false;
    ++entries;
    at = close + 1;
    skipBlank();
  }
  // Blank text gets here with no entries and is not a valid filter.
  return entries > 0;
}

}  // namespace

// --- style-attribute text

std::u16string CompactStyle(View Text) {
  // Dropping every blank turns "display: block flex" into "display:blockflex", the form the lists
  // above are written in.
  std::u16string out;
  for (char16_t c : Text)
    if (c > u' ') out += c;
  return CSSLowerText(out);
}

// True when Prop is not declared at all. With a Filter, values outside it are skipped instead of
// failing the test.
bool AllDeclarationsIn(View S, View Prop, View Values, View Filter) {
  for (View v : Declarations(S, Prop, false, u";}")) {
    v = TrimImportant(v);
    if (!Filter.empty() && !InList(Filter, v)) continue;
    if (!InList(Values, v)) return false;
  }
  return true;
}

// The last listed value wins, but a listed !important one beats later ordinary ones:
// "display:grid!important;display:block" gives grid. The result is empty when nothing matches.
std::u16string EffectiveDeclaration(View S, View Prop, View List) {
  View last, important;
  bool any = false, anyImportant = false;
  for (View v : Declarations(S, Prop, true, u";")) {
    const View bare = TrimImportant(v);
    // Unknown values are passed over as if undeclared, so "display:grid;display:foo" still gives
    // grid.
    if (!InList(List, bare)) continue;
    last = bare;
    any = true;
    if (HasImportant(v)) {
      important = bare;
      anyImportant = true;
    }
  }
  if (anyImportant) return std::u16string(important);
  return any ? std::u16string(last) : std::u16string();
}

// The function names are matched as substrings, so "gradient(" also covers linear-gradient and the
// other gradient kinds.
bool HasImageContent(View S) {
  for (View v : Declarations(S, u"content", true, u";"))
    for (View f : {u"url(", u"image(", u"image-set(", u"gradient(", u"paint("})
      if (v.find(f) != View::npos) return true;
  return false;
}

// Plain text is judged by its effective display value. Text with comments or backslashes cannot be
// matched against the lists word for word, so there the four block words are searched for
// directly, and one not preceded by inline is enough.
bool DeclaresBlockDisplay(View S) {
  if (S.find(u"/*") == View::npos && S.find(u'\\') == View::npos)
    return InList(kUnmodelledBlocks, EffectiveDeclaration(S, u"display", kDisplayValues));
  for (View word : {u"grid", u"flow-root", u"-webkit-box", u"-webkit-flex"}) {
    for (size_t at = S.find(word); at != View::npos; at = S.find(word, at + 1)) {
      View before = S.substr(0, at);
      bool afterComment = false;
      // Comments directly before the word are passed over.
      while (before.ends_with(u"*/")) {
        const size_t open = before.rfind(u"/*", before.size() - 2);
        if (open == View::npos) break;
        before = before.substr(0, open);
        afterComment = true;
      }
      const bool inlineBefore = before.ends_with(u"inline") || (!afterComment && before.ends_with(u"inline-"));
      if (!inlineBefore) return true;
    }
  }
  return false;
}

bool StyleKeepsInline(View S) {
  // The value behind var() cannot be known from the text, so the answer is no.
  if (S.find(u"var(") != View::npos) return false;
  if (!AllDeclarationsIn(S, u"writing-mode", u"|horizontal-tb|") ||
      !AllDeclarationsIn(S, u"float", u"|none|left|right|") || HasImageContent(S))
    return false;
  if (S.find(u"/*") != View::npos || S.find(u'\\') != View::npos)
    return AllDeclarationsIn(S, u"display", kKeepInline, kDisplayValues) && DeclaresBlockDisplay(S);
  // An empty style passes, having no declaration to fail. "display:blockgrid" is not in
  // kKeepInline but passes as an unmodelled block; "display:block" fails both tests.
  return AllDeclarationsIn(S, u"display", kKeepInline) || DeclaresBlockDisplay(S);
}

// --- elements

bool TagInList(TElement* E, View List) { return E && InList(List, CSSLowerText(E->Tag())); }

// Compares margin plus border on each side, leaving padding out: margin 4 with border 1 equals
// margin 5 with border 0. The tolerance absorbs float rounding.
bool IsRtlSymmetric(TElement* E) {
  return IsRtlElement(E) && std::fabs((E->MarginLeft + E->BorderLeft) - (E->MarginRight + E->BorderRight)) < 0.01f;
}

// The checks run in turn and the first hit returns true; an element without a style has no visible
// box.
bool HasVisibleInlineBox(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s) return false;
  if (E->MarginLeft != 0 || E->MarginRight != 0 || E->MarginTop != 0 || E->MarginBottom != 0) return true;
  // All four margins are zero by now, so an auto margin can be noticed only from its declaration.
  for (TCSSProperty p : {cspMarginLeft, cspMarginTop, cspMarginRight, cspMarginBottom})
    if (DeclaresAuto(s, p)) return true;
  if (E->BorderLeft > 0 || E->BorderRight > 0 || E->BorderTop > 0 || E->BorderBottom > 0) return true;
  if (E->FPaddingLeft > 0 || E->FPaddingRight > 0 || E->PaddingTop > 0 || E->PaddingBottom > 0) return true;
  if (s->BackgroundPresent()) {
    // The top byte is alpha: 0x00FFFFFF is fully transparent and does not count, so the image is
    // looked at next.
    if ((s->BackgroundColor() >> 24) != 0) return true;
    PCSSValue image = s->LocalProp(cspBackgroundImage);
    if (image && !image->Tokens.empty() &&
        !(image->Tokens.size() == 1 && CSSLowerText(image->Tokens.front().Name.view()) == u"none"))
      return true;
  }
  if (!s->BoxShadow().IsEmpty()) return true;
  const TLineStyle outline = s->OutlineStyle();
  if (outline != lsNone && outline != lsHidden && s->OutlineWidthPx() > 0) return true;
  if (s->Position() == epRelative) return true;
  if (s->Opacity() < 1) {
    // An opacity below 1 counts unless the element's own declaration starts with a keyword or a
    // function.
    PCSSValue v = s->LocalProp(cspOpacity);
    const bool word = v && !v->Tokens.empty() &&
                      (v->Tokens.front().CType == ctIdent || v->Tokens.front().CType == ctFunction);
    if (!word) return true;
  }
  if (PCSSValue f = s->LocalProp(cspFilter)) {
    // The text may carry the property name, a closing semicolon and !important (10 characters);
    // all are cut off so that ValidFilter sees the value alone.
    std::u16string text = CSSValueToString(*f);
    const size_t colon = text.find(u':');
    if (colon != std::u16string::npos) text = text.substr(colon + 1);
    while (!text.empty() && (text.back() == u';' || text.back() <= u' ')) text.pop_back();
    if (text.ends_with(u"!important")) text.resize(text.size() - 10);
    return ValidFilter(text);
  }
  return false;
}

// Stops at the first ancestor that is not inline, so a null or non-inline E gives true. The child
// just left is passed to IsMathContent; for E itself it is null, which makes that test false.
bool IsPlainInlineChain(TElement* E) {
  TElement* previous = nullptr;
  for (TElement* p = E; p && p != p->Document && IsInlineElement(p); previous = p, p = p->GetParent())
    if (!RendersAsPlainInline(p) || IsMathContent(p, previous)) return false;
  return true;
}

bool RendersAsPlainInline(TElement* E) {
  if (!E) return false;
  // The second test catches a bare popover attribute, whose value is empty.
  if (!E->GetAttribute(u"popover").empty() || E->HasAttribute(u"popover")) return false;
  // Any hidden value but until-found rules the element out, the empty one included.
  if (E->HasAttribute(u"hidden") && CSSLowerText(E->GetAttribute(u"hidden")) != u"until-found") return false;
  if (TagInList(E, u"|noscript|template|dialog|audio|rp|noembed|")) return false;
  return StyleKeepsInline(CompactStyle(StyleAttr(E))) && !IsBoxedMath(E);
}

// Without a style only the margins, borders and side paddings decide.
bool IsBoxedMath(TElement* E) {
  if (!E || CSSLowerText(E->Tag()) != u"math") return false;
  TBaseElementStyle* s = E->BaseStyle();
  if (E->MarginLeft != 0 || E->MarginRight != 0 || E->BorderLeft > 0 || E->BorderRight > 0) return true;
  if (E->FPaddingLeft > 0 || E->FPaddingRight > 0) return true;
  if (!s) return false;
  // Any declared width or min-width other than a lone auto makes a box.
  for (TCSSProperty p : {cspWidth, cspMinWidth}) {
    PCSSValue v = s->LocalProp(p);
    if (v && !(v->Tokens.size() == 1 && CSSLowerText(v->Tokens.front().Name.view()) == u"auto")) return true;
  }
  return false;
}

// Child is taken as the direct child of M. An mrow in math gives true; a span gives true only if
// the math itself sits in one of the text containers listed at the end, such as mtext.
bool IsMathContent(TElement* M, TElement* Child) {
  if (!M || !Child || CSSLowerText(M->Tag()) != u"math") return false;
  constexpr View htmlTags =
      u"|b|big|blockquote|body|br|center|code|dd|div|dl|dt|em|embed|h1|h2|h3|h4|h5|h6|head|hr|i|img|li|listing|"
      u"menu|meta|nobr|ol|p|pre|ruby|s|small|span|strong|strike|sub|sup|table|tt|u|ul|var|";
  // A font element counts as an HTML tag only with one of these attributes, as in HTML parsing of
  // foreign content.
  const bool fontWithAttrs = CSSLowerText(Child->Tag()) == u"font" &&
                             (Child->HasAttribute(u"color") || Child->HasAttribute(u"face") ||
                              Child->HasAttribute(u"size"));
  if (!TagInList(Child, htmlTags) && !fontWithAttrs) return true;
  return TagInList(M->GetParent(), u"|mi|mo|mn|ms|mtext|annotation-xml|");
}

// Finds elements that are inline although their tag is usually a block.
bool IsHtmlBlockTagInline(TElement* E) {
  return IsInlineElement(E) && TagInList(E, u"|address|article|aside|center|div|dl|dt|figcaption|footer|form|h1|h2|h3|"
                                     u"h4|h5|h6|header|hgroup|li|main|nav|output|p|search|section|");
}

bool IsPhrasingInline(TElement* E) {
  return IsInlineElement(E) &&
         TagInList(E, u"|a|abbr|acronym|b|big|cite|code|data|del|dfn|em|font|i|ins|kbd|label|nobr|s|samp|small|"
                      u"span|strike|strong|sub|sup|time|tt|u|var|") &&
         RendersAsPlainInline(E);
}

bool IsNoBoxTag(TElement* E) { return TagInList(E, u"|slot|area|param|basefont|embed|math|"); }

bool StyleDeclaresBlockDisplay(TElement* E) { return E && DeclaresBlockDisplay(CompactStyle(StyleAttr(E))); }

// Looks strictly between the two: neither P nor Top is tested. If Top is not an ancestor of P, the
// walk goes on to the root.
bool BlockStyledBetween(TElement* P, TElement* Top) {
  for (TElement* a = P ? P->GetParent() : nullptr; a && a != Top; a = a->GetParent())
    if (StyleDeclaresBlockDisplay(a)) return true;
  return false;
}

// The substring covers both box-decoration-break and its -webkit- form.
bool DeclaresCloneDecoration(TElement* E) {
  return E && CompactStyle(StyleAttr(E)).find(u"decoration-break:clone") != std::u16string::npos;
}

// An inline output element counts even when HasBidiContext says no.
bool IsBidiContextElement(TElement* E) {
  return HasBidiContext(E) || (IsInlineElement(E) && TagInList(E, u"|output|"));
}

}  // namespace vyk
