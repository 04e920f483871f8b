/*
 * Gives text an explicit line height in pixels when its font has external leading above zero. The
 * constructor turns the class rules of a style sheet into font records; a recursive walk then
 * carries family and size down the HTML tree, merging each child's classes and inline style into
 * the inherited state. Once an element's children are done, its own text gets the computed height,
 * on the element itself or on wrapper spans. Zero sizes, empty families and "?" mean unknown, and
 * such text is left alone. The document supplies the starting font and keeps the font cache
 * between runs.
 */
#include "vyk/htoffice/word/WordExtLeading.h"

#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr std::u16string_view kSkippedTags[] = {u"style", u"script", u"title", u"textarea", u"svg"};
// Half-points of a default size believed; others read as 10.5 pt.
constexpr int32_t kMaxDefaultHps = 3287;
constexpr double kFallbackSizePt = 10.5;

bool IsText(const THtNode* Node) { return Node->Tag().empty(); }

bool IsSkipped(const String& Tag) {
  for (std::u16string_view t : kSkippedTags)
    if (Tag == t) return true;
  return false;
}

bool IsHeading(const String& Tag) { return Tag.size() == 2 && Tag[0] == u'h' && Tag[1] >= u'1' && Tag[1] <= u'5'; }

// Fills an empty family, or marks a conflict when the other differs (letter case ignored).
void TakeFamily(String& Family, const String& Other, bool& Conflict) {
  if (Family.empty())
    Family = Other;
  else if (!platform::SameText(Family, Other))
    Conflict = true;
}

// Zero stands for no size yet. On a conflict the first size stays in place, so callers must check
// the flag.
void TakeSize(double& Size, double Other, bool& Conflict) {
  if (Size == 0)
    Size = Other;
  else if (Size != Other)
    Conflict = true;
}

// The views point into List, which must outlive the result. Repeated spaces yield no empty names.
std::vector<std::u16string_view> ClassNames(std::u16string_view List) {
  std::vector<std::u16string_view> names;
  size_t at = 0;
  while (at < List.size()) {
    // Capping at the list size keeps the later end + 1 from wrapping npos round to 0, which would
    // restart the scan forever.
    const size_t end = std::min(List.find(u' ', at), List.size());
    if (end > at) names.push_back(List.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

}  // namespace

TWordExtLeading::TWordExtLeading(TWordLeadFontCache& FontCache, std::u16string_view ClassSheet,
                                 const TWordLeadState& Default, const TWordFontMetricsSource& Source)
    : FFontCache(FontCache), FSource(Source), FDefault(Default) {
  size_t pos = 0;
  for (;;) {
    const size_t open = ClassSheet.find(u'{', pos);
    if (open == std::u16string_view::npos) break;
    const size_t close = ClassSheet.find(u'}', open + 1);
    if (close == std::u16string_view::npos) break;
    const String selector = HtTrim(ClassSheet.substr(pos, open - pos));
    // Moves on before the selector test, so a skipped rule cannot be scanned again.
    pos = close + 1;
    if (selector.size() <= 1 || selector[0] != u'.') continue;
    const std::u16string_view body = ClassSheet.substr(open + 1, close - open - 1);
    TWordLeadClass record;
    const String family = CssPropValue(body, u"font-family");
    if (!family.empty()) record.Family = FirstFontFamily(family);
    const String size = CssPropValue(body, u"font-size");
    // A size that is present but not convertible is flagged, not treated as absent; otherwise the
    // element would wrongly inherit a size.
    if (!size.empty() && !ParseCssPoints(size, record.SizePt)) record.SizeUnknown = true;
    record.LineHeight = CssPropValue(body, u"line-height");
    FClasses.push_back(std::move(record));
    // A second class of the same name keeps the first.
    FClassIndex.emplace(selector.substr(1), FClasses.size() - 1);
  }
}

// Classes and inline style must agree on family and size, as no CSS precedence is worked out: a
// class with 12 pt and a style with 14 pt give Unknown. For line height the last value found wins,
// inline style coming after the classes.
TWordLeadNodeInfo TWordExtLeading::NodeFontInfo(const THtNode* Element) const {
  TWordLeadNodeInfo info;
  bool familyConflict = false;
  bool sizeConflict = false;
  const String classes = Element->GetAttribute(u"class");
  for (std::u16string_view name : ClassNames(classes)) {
    const auto found = FClassIndex.find(String(name));
    if (found == FClassIndex.end()) continue;
    const TWordLeadClass& c = FClasses[found->second];
    if (!c.Family.empty()) TakeFamily(info.Family, c.Family, familyConflict);
    if (c.SizePt > 0) TakeSize(info.SizePt, c.SizePt, sizeConflict);
    if (!c.LineHeight.empty()) info.LineHeight = c.LineHeight;
    if (c.SizeUnknown) info.Unknown = true;
  }
  const String style = Element->GetAttribute(u"style");
  const String family = CssPropValue(style, u"font-family");
  if (!family.empty()) {
    // A declared family without a usable first name becomes "?". Left empty, it would let the
    // inherited family through.
    static const String unknownFamily(u"?");
    const String first = FirstFontFamily(family);
    TakeFamily(info.Family, first.empty() ? unknownFamily : first, familyConflict);
  }
  const String size = CssPropValue(style, u"font-size");
  if (!size.empty()) {
    double points = 0;
    if (ParseCssPoints(size, points))
      TakeSize(info.SizePt, points, sizeConflict);
    else
      info.Unknown = true;
  }
  const String lineHeight = CssPropValue(style, u"line-height");
  if (!lineHeight.empty()) info.LineHeight = lineHeight;
  if (familyConflict) info.Family.assign(1, u'?');
  if (sizeConflict) info.Unknown = true;
  return info;
}

// Returns 0 for "set nothing": font unknown, lookup not Ok, or no external leading.
double TWordExtLeading::LineHeightPt(const TWordLeadState& State) const {
  if (State.Family.empty() || State.Family == u"?" || State.SizePt <= 0) return 0;
  const TWordLeadFontHolder& holder = FontHolder(FFontCache, State.Family, FSource);
  if (!holder.Ok || holder.ExtLeading <= 0) return 0;
  return LeadLineHeightPt(holder, State.SizePt);
}

void TWordExtLeading::Run(THtNode* Root) {
  if (Root) Apply(Root, FDefault, false);
}

// State is the font in force for Element itself; Known says that it or an ancestor below the root
// already sets a line height.
void TWordExtLeading::Apply(THtNode* Element, const TWordLeadState& State, bool Known) {
  if (Element->Count() == 0) return;
  bool hasText = false;
  bool hasElement = false;
  for (int32_t i = 0; i < Element->Count(); ++i) {
    const THtNode* child = Element->GetNode(i);
    if (IsText(child))
      hasText = hasText || !IsBlankText(child->Content());
    else if (child->Tag() != u"br")
      hasElement = true;
  }
  // Children go first, so the spans that wrapping adds to this element are not visited by the
  // walk.
  for (int32_t i = 0; i < Element->Count(); ++i) {
    THtNode* child = Element->GetNode(i);
    if (IsText(child) || child->Count() == 0 || IsSkipped(child->Tag())) continue;
    const TWordLeadNodeInfo info = NodeFontInfo(child);
    TWordLeadState base = State;
    const String classes = child->GetAttribute(u"class");
    // These containers restart from the document default, dropping whatever font the parent had.
    if (child->Tag() == u"div" || HasClassWord(classes, u"part") || HasClassWord(classes, u"docbody")) {
      base = FDefault;
    } else if (IsHeading(child->Tag())) {
      // A heading does not take the surrounding size; unless its class or style names one, its own
      // text stays unchanged.
      base.SizePt = 0;
    }
    if (!info.Family.empty()) base.Family = info.Family;
    if (info.SizePt > 0) base.SizePt = info.SizePt;
    // Must come after the assignments above, since a conflicting size is still in info.
    // Descendants then need both a family and a size of their own to be measured.
    if (info.Unknown) {
      base.Family.clear();
      base.SizePt = 0;
    }
    // "normal" does not count as a set height. Once true, the flag holds for the whole subtree.
    const bool known = Known || (!info.LineHeight.empty() && !platform::SameText(info.LineHeight, u"normal"));
    Apply(child, base, known);
  }
  if (Known || !hasText) return;
  const double h = LineHeightPt(State);
  if (h <= 0) return;
  // CSS has 96 px and 72 pt to the inch, so 15 pt becomes 15 * 96 / 72 = 20 px.
  const String value = HtFloatToStr(h * 96 / 72, 2) + u"px";
  // Child elements would inherit a height set on Element although their fonts may differ, so only
  // the text is wrapped. Line breaks alone do not force this.
  if (hasElement) {
    WrapTextRuns(Element, value);
  } else if (CssPropValue(Element->GetAttribute(u"style"), u"line-height").empty()) {
    AppendStyle(Element, u"line-height:" + value + u";");
  }
}

// Each run of consecutive text children, unless blank (or a footnote float's mark at
// the start), goes into a span of its own with the line height.
void TWordExtLeading::WrapTextRuns(THtNode* Element, const String& Value) {
  const String style = Element->Tag() == u"span" ? u"line-height:" + Value + u";"
                                                 : u"white-space:normal;line-height:" + Value + u";";
  std::vector<THtNode*> children;
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < Element->Count(); ++i) {
    children.push_back(Element->GetNode(i));
    positions.push_back(i);
  }
  // The children are detached and then added back in their old order; a branch below that failed
  // to add its nodes would lose them from the tree.
  Element->Nodes()->ExtractPositions(positions);
  size_t i = 0;
  while (i < children.size()) {
    if (!IsText(children[i])) {
      Element->AddNode(children[i++]);
      continue;
    }
    // The run is judged as a whole: text, text, b, text becomes one span with two texts, the b,
    // and a second span.
    size_t end = i;
    String joined;
    while (end < children.size() && IsText(children[end])) joined += children[end++]->Content();
    if (IsBlankText(joined) || (i == 0 && IsFootnoteFloatBlank(Element, joined))) {
      for (; i < end; ++i) Element->AddNode(children[i]);
      continue;
    }
    THtmlNode* span = THtmlNode::Create(u"span");
    Element->AddNode(span);
    span->SetAttr(u"style", style);
    for (; i < end; ++i) span->AddNode(children[i]);
  }
}

double LeadDefaultSizePt(int32_t HalfPoints) {
  // Dividing by 2.0 keeps the half point: 23 gives 11.5.
  return HalfPoints >= 1 && HalfPoints <= kMaxDefaultHps ? HalfPoints / 2.0 : kFallbackSizePt;
}

void TWordDocument::ApplyExtLeading(THtmlNode* Root) {
  if (!Root || !FStyleIndexer) return;
  const int32_t index = FibFarEast() ? FStyleSheet.DefaultFontFarEast : FStyleSheet.DefaultFontAscii;
  TWordLeadState state;
  // An index outside the font table leaves the family empty, so text is measured only where a
  // class or style names a family.
  if (index >= 0 && static_cast<size_t>(index) < FFonts.size()) state.Family = FFonts[static_cast<size_t>(index)].Name;
  state.SizePt = LeadDefaultSizePt(DefaultFontSizeHps());
  // Created on the first call and kept by the document, so later calls reuse it.
  if (!FExtLeadingCache) FExtLeadingCache = std::make_unique<TWordLeadFontCache>();
  TWordExtLeading model(*FExtLeadingCache, FStyleIndexer->AsCSS(), state,
                        FFontMetrics ? *FFontMetrics : InstalledFontMetrics());
  model.Run(Root);
}

}  // namespace vyk
