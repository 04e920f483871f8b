// A presentation paragraph (ECMA-376 Part 1, 21.1.2.2) as a div: spacing, indents with
// hanging bullets, tab stops, sizes, the bullet span and the runs.
#include "vyk/htoffice/drawing/DrawingParagraph.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/drawing/Bullets.h"
#include "vyk/htoffice/drawing/OfficeMath.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Builds the HTML of one paragraph: a div whose style comes from the paragraph's level, with an
// optional bullet span and then its runs. RenderParagraph gathers the style in p, asks the small
// free functions, which read only the XML, what to adjust, and writes the start tag once p is
// final. The children go to a buffer of their own, because the bullet stands before them but takes
// its size from the first child that reports one. After the start tag p is cleared and used again
// for the bullet. The run defaults in runs are shared by the children, and a:endParaRPr changes
// them in place.
constexpr int32_t kDefaultTabSize = 914400;
constexpr int32_t kMaxLineReduction = 90000;
// Floor for a reduced percentage. Spacing of 80000 less a reduction of 90000 would be -10000, a
// negative line height; the floor turns it into 10000 * 1.2 / 100000 = 0.12.
constexpr int32_t kMinLineSpacing = 10000;

String Num(double X) { return HtFloatToStr(X, 2); }
String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

const THtXMLNode* NodeAt(const THtXMLNode* Node, int32_t I) { return static_cast<const THtXMLNode*>(Node->GetNode(I)); }

// Reading text changes nothing; the node's reader is not const.
String TextOf(const THtXMLNode* Node) { return Node ? const_cast<THtXMLNode*>(Node)->TextContent() : String(); }

bool IsRun(const THtXMLNode* Node) { return Node->Tag() == u"a:r" || Node->Tag() == u"a:fld"; }

String RunText(const THtXMLNode* Run) { return TextOf(Run->NodebyName(u"a:t")); }

// A whole number, or nothing (a value that is not one is left out, not the paragraph).
bool WholeAttr(const THtXMLNode* Node, std::u16string_view Name, int32_t& Value) {
  // A null Node gives false, so the result of a failed child lookup can be passed in directly.
  return Node && HtTryStrToInt(Node->GetAttribute(Name), Value);
}

// Text that is no number becomes 0 and can't be told from a real zero. Callers that care test for
// empty text first or use WholeAttr.
int32_t Lenient(const String& Text) {
  int32_t value = 0;
  return HtTryStrToInt(Text, value) ? value : 0;
}

// The first of PPr, then the chain, with a child at Name.
const THtXMLNode* Nearest(const THtXMLNode* PPr, const TLevelStyleChain& Chain, std::u16string_view Name) {
  // Returns the holder, not the child at Name, so callers search again from it with a longer path.
  // The nearest holder settles the matter: if its a:lnSpc has no a:spcPct, farther entries are not
  // asked.
  if (PPr && PPr->NodebyName(Name)) return PPr;
  for (int32_t i = 0; i < Chain.Count; ++i)
    if (Chain.Entries[i]->NodebyName(Name)) return Chain.Entries[i];
  return nullptr;
}

// Gives 1 when Paragraph is the first a:p from the chosen end, 0 when it is not and -1 without a
// parent. The callers compare with 1, so a detached paragraph is neither first nor last.
int32_t ParagraphIndex(const THtXMLNode* Paragraph, bool Last) {
  const THtXMLNode* parent = Paragraph ? Paragraph->XMLParent() : nullptr;
  if (!parent) return -1;
  const int32_t n = parent->Count();
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = Last ? n - 1 - k : k;
    if (parent->GetNode(i)->Tag() == u"a:p") return parent->GetNode(i) == Paragraph ? 1 : 0;
  }
  return 0;
}

}  // namespace

bool IsFirstParagraph(const THtXMLNode* Paragraph) { return ParagraphIndex(Paragraph, false) == 1; }
bool IsLastParagraph(const THtXMLNode* Paragraph) { return ParagraphIndex(Paragraph, true) == 1; }

bool EndsWithText(const THtXMLNode* Paragraph) {
  // Goes backwards and passes over runs without text, so an empty run after "abc" doesn't hide
  // that the paragraph ends with text. Nodes of other kinds, such as a:endParaRPr, are passed over
  // too.
  for (int32_t i = Paragraph->Count() - 1; i >= 0; --i) {
    const THtXMLNode* c = NodeAt(Paragraph, i);
    if (c->Tag() == u"a:br") return false;
    if (IsRun(c)) {
      const String text = RunText(c);
      if (!text.empty()) return text.back() != u'\n' && text.back() != u'\r';
    } else if (c->Tag() == u"a14:m" && !TextOf(c).empty()) {
      return true;
    }
  }
  return false;
}

bool LineBeforeIsEmpty(const THtXMLNode* Paragraph, int32_t Index) {
  // The child at Index is not looked at itself. Reaching the start without meeting text counts as
  // an empty line, just like reaching a break.
  for (int32_t i = Index - 1; i >= 0; --i) {
    const THtXMLNode* c = NodeAt(Paragraph, i);
    if (c->Tag() == u"a:br") return true;
    if ((IsRun(c) && !RunText(c).empty()) || (c->Tag() == u"a14:m" && !TextOf(c).empty())) return false;
  }
  return true;
}

bool EndRunSetsSize(const THtXMLNode* Paragraph) {
  const THtXMLNode* end = Paragraph->NodebyName(u"a:endParaRPr");
  // The end mark's size matters only when no text stands on the last line; otherwise the runs
  // there decide its height.
  return end && !end->GetAttribute(u"sz").empty() && !EndsWithText(Paragraph);
}

bool AllRunsSized(const THtXMLNode* Paragraph) {
  // Keeps a paragraph without any text run from counting as fully sized. Breaks and math are not
  // looked at.
  bool any = false;
  for (int32_t i = 0; i < Paragraph->Count(); ++i) {
    const THtXMLNode* c = NodeAt(Paragraph, i);
    if (!IsRun(c) || RunText(c).empty()) continue;
    any = true;
    const THtXMLNode* props = c->NodebyName(u"a:rPr");
    if (!props || props->GetAttribute(u"sz").empty()) return false;
  }
  return any;
}

double LargestRunSize(const THtXMLNode* Paragraph, double Scale) {
  double largest = 0;
  for (int32_t i = 0; i < Paragraph->Count(); ++i) {
    const THtXMLNode* c = NodeAt(Paragraph, i);
    if (!IsRun(c) || RunText(c).empty()) continue;
    const THtXMLNode* props = c->NodebyName(u"a:rPr");
    int32_t sz = 0, baseline = 0;
    if (!WholeAttr(props, u"sz", sz)) continue;
    // sz is in hundredths of a point: 1800 at a Scale of 0.9 gives 16.2. With a raised or lowered
    // baseline it counts as 16.2 * 0.7 = 11.34.
    double size = sz / 100.0 * Scale;
    if (WholeAttr(props, u"baseline", baseline) && baseline != 0) size *= 0.7;
    largest = std::max(largest, size);
  }
  return largest;
}

bool HasTabChar(const THtXMLNode* Paragraph) {
  for (int32_t i = 0; i < Paragraph->Count(); ++i)
    if (IsRun(NodeAt(Paragraph, i)) && RunText(NodeAt(Paragraph, i)).find(u'\t') != String::npos) return true;
  return false;
}

int32_t DefaultTabSize(const THtXMLNode* PPr, const TLevelStyleChain& Chain) {
  int32_t size = 0;
  if (!HtTryStrToInt(ChainAttribute(PPr, Chain, u"defTabSz"), size) || size <= 0) return kDefaultTabSize;
  return size;
}

String TabStopsCss(const THtXMLNode* PPr, const TLevelStyleChain& Chain, int32_t ExtraStop) {
  // The nearest list that has children is taken whole; lists are not merged. An empty a:tabLst
  // does not end the search.
  const THtXMLNode* list = nullptr;
  if (PPr)
    if (const THtXMLNode* own = PPr->NodebyName(u"a:tabLst"); own && own->Count() > 0) list = own;
  for (int32_t i = 0; !list && i < Chain.Count; ++i)
    if (const THtXMLNode* own = Chain.Entries[i]->NodebyName(u"a:tabLst"); own && own->Count() > 0) list = own;
  struct TStop {
    int32_t Pos;
    std::u16string_view Kind;
  };
  std::vector<TStop> stops;
  for (int32_t i = 0; list && i < list->Count() && int32_t(stops.size()) < kMaxTabStops; ++i) {
    const THtXMLNode* tab = NodeAt(list, i);
    if (tab->Tag() != u"a:tab") continue;
    int32_t pos = 0;
    // A stop without a usable position is left out.
    if (!WholeAttr(tab, u"pos", pos)) continue;
    const String algn = tab->GetAttribute(u"algn");
    stops.push_back({pos, algn == u"ctr" ? u"center" : algn == u"r" ? u"right" : algn == u"dec" ? u"decimal" : u"left"});
  }
  // The tolerance is half a pixel, at 9525 EMU to the pixel. The difference is taken in 64 bits
  // because a position read from the document can be near the ends of the 32-bit range.
  if (ExtraStop > 0 && int32_t(stops.size()) < kMaxTabStops &&
      std::none_of(stops.begin(), stops.end(),
                   [&](const TStop& S) { return std::abs(int64_t(S.Pos) - ExtraStop) <= kTabSnap; }))
    stops.push_back({ExtraStop, u"left"});
  // Stops at the same position keep their list order, so the skip in the loop below leaves the
  // first of them standing.
  std::stable_sort(stops.begin(), stops.end(), [](const TStop& A, const TStop& B) { return A.Pos < B.Pos; });
  String css;
  std::u16string_view written = u"left";
  for (size_t i = 0; i < stops.size(); ++i) {
    if (i > 0 && stops[i].Pos == stops[i - 1].Pos) continue;
    // The word "left" is dropped only while the stop written before was left as well. Left, right,
    // left writes no word for the first stop, then "right", then an explicit "left", since the
    // last one would otherwise follow a "right".
    if (stops[i].Kind != u"left" || written != u"left") css += String(stops[i].Kind) + u" ";
    written = stops[i].Kind;
    css += Num(EmuToPxF(stops[i].Pos)) + u"px ";
  }
  return css;
}

void TPPTXShape::ParagraphToHtml(TFastString& Out, const THtXMLNode* Paragraph, const THtXMLNode* Relations, int32_t,
                                 const TCSSStyleSet* Override) {
  Out.Add(RenderParagraph(Paragraph, Relations, Override));
}

String TPPTXShape::BlankLineSpan(const THtXMLNode* Paragraph, int32_t Index, const THtXMLNode* Relations,
                                 const TCSSStyleSet* Base, const TCSSStyleSet& Runs) {
  if (!LineBeforeIsEmpty(Paragraph, Index)) return {};
  // Tells whether only a:endParaRPr follows the break, which is also true when nothing follows.
  // The end mark's size then applies to the blank line; otherwise the break's own a:rPr is tried.
  bool onlyEnd = true;
  for (int32_t i = Index + 1; i < Paragraph->Count() && onlyEnd; ++i)
    onlyEnd = NodeAt(Paragraph, i)->Tag() == u"a:endParaRPr";
  TFastString out(128);
  String size;
  const THtXMLNode* end = Paragraph->NodebyName(u"a:endParaRPr");
  if (onlyEnd && end && !end->GetAttribute(u"sz").empty()) {
    TCSSStyleSet style;
    // The base style is laid down first and the end mark's properties over it, so RunToHtml gets
    // no separate base here.
    if (Base) style.Assign(*Base);
    RunPropsToStyle(this, style, end);
    RunToHtml(this, out, end, Relations, nullptr, &style, size);
    return out.AsString();
  }
  const THtXMLNode* br = NodeAt(Paragraph, Index);
  if (const THtXMLNode* props = br->NodebyName(u"a:rPr"); props && !props->GetAttribute(u"sz").empty()) {
    RunToHtml(this, out, br, Relations, Base, &Runs, size);
    return out.AsString();
  }
  return {};
}

String TPPTXShape::RenderParagraph(const THtXMLNode* Paragraph, const THtXMLNode* Relations,
                                   const TCSSStyleSet* Base) {
  // 1. Level and chain.
  const int32_t level = ParagraphLevel(Paragraph);
  const THtXMLNode* pPr = Paragraph->NodebyName(u"a:pPr");
  TLevelStyleChain chain;
  LevelStyleChain(this, Paragraph, level, true, chain);
  // 2. Paragraph properties, farthest first.
  TCSSStyleSet p;
  for (int32_t i = chain.Count - 1; i >= 0; --i) ParaPropsToStyle(this, p, chain.Entries[i]);
  ParaPropsToStyle(this, p, pPr);
  // 3. Autofit reduction.
  const THtXMLNode* fit = OwnNode(Prefix() + u"txBody/a:bodyPr/a:normAutofit");
  // Needed beyond this step: step 5 multiplies by (100000 - red) / 100000, which is 1 while red is
  // 0.
  int32_t red = 0;
  if (WholeAttr(fit, u"lnSpcReduction", red)) {
    red = std::clamp(red, 0, kMaxLineReduction);
    if (const THtXMLNode* spacing = Nearest(pPr, chain, u"a:lnSpc")) {
      const String pct = spacing->NodebyName(u"a:lnSpc/a:spcPct")
                             ? spacing->NodebyName(u"a:lnSpc/a:spcPct")->GetAttribute(u"val")
                             : String();
      // The percentage is lowered by subtraction, not by a factor: 90000 less 20000 is 70000, and
      // 70000 * 1.2 / 100000 gives 0.84. Spacing given in points has no percentage and is left as
      // it is.
      if (!pct.empty()) p.SetValue(u"line-height", Num(std::max(Lenient(pct) - red, kMinLineSpacing) * 1.2 / 100000));
    } else {
      // Without any a:lnSpc the spacing counts as 100 percent, so a reduction of 10000 gives 1.08.
      p.SetValue(u"line-height", Num(std::max(100000 - red, kMinLineSpacing) * 1.2 / 100000));
    }
    if (const THtXMLNode* before = Nearest(pPr, chain, u"a:spcBef")) {
      // Points win over a percentage. A spcPts of 600 with a reduction of 10000 gives 6 * 0.9 =
      // 5.4pt; a spcPct of 20000 gives 0.2 * 0.9 = 0.18em.
      const THtXMLNode* pts = before->NodebyName(u"a:spcBef/a:spcPts");
      const THtXMLNode* pct = before->NodebyName(u"a:spcBef/a:spcPct");
      if (pts && !pts->GetAttribute(u"val").empty())
        p.SetValue(u"padding-top",
                   Num(Lenient(pts->GetAttribute(u"val")) / 100.0 * (100000 - red) / 100000) + u"pt");
      else if (pct && !pct->GetAttribute(u"val").empty())
        p.SetValue(u"padding-top",
                   Num(Lenient(pct->GetAttribute(u"val")) / 100000.0 * (100000 - red) / 100000) + u"em");
    }
  }
  // 4. and 5. Space before the first and after the last paragraph go.
  if (IsFirstParagraph(Paragraph)) p.SetValue(u"padding-top", u"");
  // Runs with or without autofit. Values of zero or less write nothing, so whatever p already
  // holds stays.
  if (!IsLastParagraph(Paragraph))
    if (const THtXMLNode* after = Nearest(pPr, chain, u"a:spcAft")) {
      const THtXMLNode* pts = after->NodebyName(u"a:spcAft/a:spcPts");
      const THtXMLNode* pct = after->NodebyName(u"a:spcAft/a:spcPct");
      if (pts && !pts->GetAttribute(u"val").empty()) {
        if (const int32_t v = Lenient(pts->GetAttribute(u"val")); v > 0)
          p.SetValue(u"padding-bottom", Num(v / 100.0 * (100000 - red) / 100000) + u"pt");
      } else if (pct && !pct->GetAttribute(u"val").empty()) {
        if (const int32_t v = Lenient(pct->GetAttribute(u"val")); v > 0)
          p.SetValue(u"padding-bottom", Num(v / 100000.0 * (100000 - red) / 100000) + u"em");
      }
    }
  // 6. Direction and indents.
  const bool rtl = ChainAttribute(pPr, chain, u"rtl") == u"1";
  const int32_t marL = Lenient(ChainAttribute(pPr, chain, u"marL"));
  const int32_t m = std::max(0, EmuToPx(marL));
  // A hanging indent can't reach further left than the margin. With marL 342900 (36px) and an
  // indent of -457200 (-48px) the result is -36.
  const int32_t indent = std::max(-m, EmuToPx(Lenient(ChainAttribute(pPr, chain, u"indent"))));
  if (!rtl) {
    if (m > 0) p.SetValue(u"margin-left", Decimal(m) + u"px");
    if (indent != 0) p.SetValue(u"text-indent", Decimal(indent) + u"px");
  }
  // False for right-to-left text, which gets neither margin nor indent here, so its bullet is
  // followed by a space and not by a tab.
  const bool hanging = !rtl && indent < 0;
  // 7. The stop the text after a hanging bullet starts at.
  if (hanging) {
    const String stops = p.GetValue(u"tab-stops");
    const size_t px = stops.find(u"px");
    // The tab after the bullet goes to the first stop, so one is put in front when there is none
    // or the first lies beyond the hang. With an indent of -36 and a first stop at 96px, a 36px
    // stop goes before it.
    if (stops.empty() || Lenient(HtTrim(stops.substr(0, px == String::npos ? stops.size() : px))) > -indent)
      p.SetValue(u"tab-stops", HtTrim(Decimal(-indent) + u"px " + stops));
  }
  // 8. Tab characters.
  if (!rtl && HasTabChar(Paragraph)) {
    p.SetValue(u"tab-origin", u"0px");
    p.SetValue(u"tab-interval", Num(EmuToPxF(float(DefaultTabSize(pPr, chain)))) + u"px");
    // Replaces the stops of step 7, so the hanging stop has to be passed in again, now as the
    // margin in EMU.
    p.SetValue(u"tab-stops", TabStopsCss(pPr, chain, hanging ? std::max(marL, 0) : 0));
  }
  // 9. Bullet.
  TPptxBullet bullet;
  ReadBullet(pPr, chain, bullet);
  // Has to come before the text is made: with Kind 0 no number is worked out and step 16 writes no
  // span.
  if (ParagraphIsEmpty(Paragraph)) bullet.Kind = 0;
  String bulletText;
  if (bullet.Kind == 1) bulletText = HtEncodeEntities(bullet.Char);
  if (bullet.Kind == 2)
    bulletText = FormatAutoNumber(bullet.AutoNumType, AutoNumberIndex(this, Paragraph, level, bullet, &NumberCache));
  // 10. Run defaults.
  TCSSStyleSet runs;
  ApplyRunDefaults(this, chain, runs);
  // Kept from before a:defRPr is applied. The div takes this size when the end mark sets its own,
  // so the paragraph's defaults don't size the line.
  const String f0 = runs.GetValue(u"font-size");
  const THtXMLNode* defaults = pPr ? pPr->NodebyName(u"a:defRPr") : nullptr;
  if (defaults) RunPropsToStyle(this, runs, defaults);
  p.SetValue(u"font-size", defaults && EndRunSetsSize(Paragraph) ? f0 : runs.GetValue(u"font-size"));
  // 11. A text box sized by its own runs takes the master's sizes first.
  const bool allSized = AllRunsSized(Paragraph);
  // Only the div's size changes; runs is left alone. A separate chain and style are used, so the
  // bullet in step 16 still follows the full chain.
  if (IsTextBox(Node, Prefix()) && allSized) {
    TLevelStyleChain plain;
    LevelStyleChain(this, Paragraph, level, false, plain);
    TCSSStyleSet scratch;
    ApplyRunDefaults(this, plain, scratch);
    p.SetValue(u"font-size", scratch.GetValue(u"font-size"));
  }
  // 12. A line that does not wrap is no taller than its largest run.
  const String before = p.GetValue(u"padding-top");
  // A padding in em would shrink with the font size, so the size is lowered only when the space
  // before is not in em or is zero.
  if (NoWrap(this) && allSized && (before.size() < 3 || !before.ends_with(u"em") || before == u"0em")) {
    int32_t scale = 0;
    const double factor = WholeAttr(fit, u"fontScale", scale) ? scale / 100000.0 : 1.0;
    const double largest = LargestRunSize(Paragraph, factor);
    const double px = p.GetPx(u"font-size");
    // Points become pixels by 4/3. With a largest run of 18pt (24px), a div of 32px is set to
    // 18pt. The 0.01 absorbs rounding, so equal sizes are left alone.
    if (largest > 0 && px > 0 && px - 0.01 > largest * 4 / 3) p.SetValue(u"font-size", Num(largest) + u"pt");
  }
  // 13. Display math.
  if (const String align = MathParagraphAlign(Paragraph); !align.empty()) {
    p.SetValue(u"text-align", align);
    p.SetValue(u"padding-top", u"");
    if (IsTightLineHeight(p.GetValue(u"line-height"))) p.SetValue(u"line-height", u"1.1");
  }
  // 14. Start tag.
  TFastString out(1024);
  // The style is escaped because font names in it can hold quotes, and it stands inside a quoted
  // attribute. Later changes to p no longer reach the div.
  out.Add(u"<div style=\"").Add(HtEscapeHTML(p.AsString())).Add(u"\">");
  // 15. Children.
  TFastString body(1024);
  String firstSize;
  for (int32_t i = 0; i < Paragraph->Count(); ++i) {
    const THtXMLNode* c = NodeAt(Paragraph, i);
    String size;
    if (IsRun(c)) {
      RunToHtml(this, body, c, Relations, Base, &runs, size);
    } else if (c->Tag() == u"a:br") {
      body.Add(BlankLineSpan(Paragraph, i, Relations, Base, runs)).Add(u"<br>");
    } else if (c->Tag() == u"a14:m") {
      body.Add(MathHTML(c, Paragraph, Base, runs, size));
    } else if (c->Tag() == u"a:endParaRPr") {
      if (Base) {
        // Starts again from the base, then the paragraph's defaults, so that the end mark's
        // properties lie on top of both.
        runs.Assign(*Base);
        if (defaults) RunPropsToStyle(this, runs, defaults);
      }
      RunPropsToStyle(this, runs, c);
      TFastString end(128);
      // Rendered even when the result is dropped after text, because the size it reports can still
      // become firstSize.
      RunToHtml(this, end, c, Relations, nullptr, &runs, size);
      if (!EndsWithText(Paragraph)) body.Add(end.AsString());
    }
    if (firstSize.empty()) firstSize = size;
  }
  body.Add(u" ");
  // 16. Bullet span: the level's run defaults in the first run's size.
  if (!bulletText.empty()) {
    // Has to happen before p is cleared, as the paragraph's size is lost after that.
    if (firstSize.empty()) firstSize = p.GetValue(u"font-size");
    p.Clear();
    ApplyRunDefaults(this, chain, p);
    p.SetValue(u"font-size", firstSize);
    // A size in points is absolute and wins over a percentage. The percentage is taken of the
    // first run's size: 24px at 75000 gives 18px.
    if (bullet.SizePts > 0) {
      p.SetValue(u"font-size", Num(bullet.SizePts / 100.0) + u"pt");
    } else if (bullet.SizePct > 0 && bullet.SizePct != 100000 && !firstSize.empty()) {
      if (const float px = p.GetPx(u"font-size"); px > 0)
        p.SetValue(u"font-size", Num(float(px * bullet.SizePct / 100000.0f)) + u"px");
    }
    if (bullet.ColorNode)
      if (const String color = NodeColor(bullet.ColorNode, {}, false); !color.empty()) p.SetValue(u"color", color);
    if (bullet.FontNode) {
      const String face = bullet.FontNode->GetAttribute(u"typeface");
      if (!face.empty()) {
        const TOODocument* doc = Document();
        p.SetValue(u"font-family", u"'" + CssEscapeFontFamily(doc ? doc->ThemeFont(face) : face, false) + u"'");
      }
      // Must follow the font family set above, because it replaces it: the characters have become
      // Unicode references that the symbol font is not needed for.
      if (bullet.Kind == 1 && IsSymbolFont(bullet.FontNode)) {
        bool special = false;
        bulletText = SymbolCharsToEntities(bullet.Char, face, special);
        p.SetValue(u"font-family", special ? u"'Segoe UI Symbol'" : u"Arial");
      }
    }
    out.Add(u"<span style=\"").Add(HtEscapeHTML(p.AsString())).Add(u"\">").Add(bulletText);
    // The tab carries the text to the stop of step 7 or 8, so that the first line starts level
    // with the wrapped ones.
    out.Add(hanging ? u"&#9;" : u" ").Add(u"</span>");
  }
  // 17. End.
  out.Add(body.AsString()).Add(u"</div>");
  return out.AsString();
}

}  // namespace vyk
