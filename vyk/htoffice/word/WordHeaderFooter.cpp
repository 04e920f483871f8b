// The running boxes of a Word document: each made from a header or footer story with its
// page rule and the geometry of the section it serves, and the references of doc-section
// elements to them.
#include "vyk/htoffice/word/WordHeaderFooter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

using enum THtHeaderFooterPageType;

namespace {

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

}  // namespace

// The first section's rule is rebuilt from PageType, so a default box gets an empty style here
// even when its stored Style opens with "page:2+;".
platform::String TWordPageHeaderFooter::SectionStyle() const {
  if (SectionIndex != 0) return Style;
  switch (PageType) {
    case hfpFirst: return u"page:1;";
    case hfpEven: return u"page:even;";
    case hfpOdd: return u"page:odd;";
    default: return {};
  }
}

void TWordDocument::WriteHeaderFooterRefs(THtNode* DocSection, int32_t Section) {
  if (!DocSection) return;
  for (const bool header : {true, false}) {
    const THtHeaderFooterList& list = header ? FHeaders : FFooters;
    const String kind = header ? String(u"header") : String(u"footer");
    const auto add = [&](int32_t I) {
      const auto* box = static_cast<const TWordPageHeaderFooter*>(list.Items(I));
      THtmlNode* ref = THtmlNode::Create(kind);
      DocSection->AddNode(ref);
      // The ref must equal the Id that AddHeaderFooter built from the list count, so the box at
      // index 0 is "header1" and the lists must keep their order once boxes are made.
      ref->SetAttr(u"ref", kind + platform::AsciiToString(std::to_string(I + 1)));
      ref->SetAttr(u"style", box->SectionStyle());
    };
    if (Section == 0) {
      // The first section's even box only when it was made for that section.
      for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* box = static_cast<const TWordPageHeaderFooter*>(list.Items(i));
        if (box->PageType == hfpNone || (box->PageType == hfpEven && box->SectionIndex != 0)) continue;
        add(i);
      }
    } else {
      // A later section refers to the boxes of all sections, last made first, leaving out those
      // for first pages.
      for (int32_t i = list.Count(); i-- > 0;)
        if (list.Items(i)->PageType != hfpFirst) add(i);
    }
  }
}

String TWordDocument::HeaderFooterBoxCss(bool IsHeader, int32_t Section, bool EvenRule) const {
  if (Section < 0 || static_cast<size_t>(Section) >= FSections.size()) return {};
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  // The even margins apply only when the caller asks for the even rule and the section has such
  // margins; otherwise the even box uses the ordinary side margins.
  const bool even = EvenRule && s.HasEvenMargins;
  String css = IsHeader ? u"margin-top:" + IntText(s.HeaderDistPx) + u"px;"
                        : u"margin-bottom:" + IntText(s.FooterDistPx) + u"px;bottom:0;";
  css += u"padding-left:" + IntText(even ? s.EvenLeftPx : s.LeftPx) + u"px;padding-right:" +
         IntText(even ? s.EvenRightPx : s.RightPx) + u"px;";
  return css;
}

void TWordDocument::SetHeaderFooterGeometry(int32_t Section) {
  // An index outside the sections leaves the values of the previous call in place.
  if (Section < 0 || static_cast<size_t>(Section) >= FSections.size()) return;
  const TWordSection& g = FSections[static_cast<size_t>(Section)];
  FHfSection = Section;
  FHfHeaderDist = g.HeaderDistPx;
  FHfTopMargin = g.TopPx;
  FHfLeftMargin = g.LeftPx;
  FHfTextRight = g.PageWidthPx - g.RightPx;
  FHfBodyLimit = std::min(g.PageHeightPx - g.BottomPx, FHfTextRight - FHfLeftMargin);
}

// The steps depend on their order: the list takes the entry first because the Id uses the new
// count, and Id, Style and geometry must be set before RenderHeaderFooter, which writes the first
// two into the div and measures against the third. SourceSection tells whose story is shown,
// GeometrySection whose margins and distances shape the box; they differ when a section inherits a
// story.
TWordPageHeaderFooter* TWordDocument::AddHeaderFooter(int32_t SourceSection, int32_t Slot, int32_t GeometrySection,
                                                      const TWordHfStory& Story, const String& Rule,
                                                      THtHeaderFooterPageType PageType) {
  auto* entry = new TWordPageHeaderFooter(this);
  entry->SectionIndex = SourceSection;
  entry->IsHeader = Slot == 0 || Slot == 1 || Slot == 4;
  THtHeaderFooterList& list = entry->IsHeader ? FHeaders : FFooters;
  list.Add(entry);
  entry->PageType = PageType;
  entry->Id = (entry->IsHeader ? u"header" : u"footer") + IntText(list.Count());
  entry->Style = Rule + HeaderFooterBoxCss(entry->IsHeader, GeometrySection, Rule == u"page:even;");
  SetHeaderFooterGeometry(GeometrySection);
  RenderHeaderFooter(*entry, Story);
  return entry;
}

bool TWordDocument::StoryParagraphs(int32_t FirstPos, int32_t LastPos, int32_t& First, int32_t& Last) const {
  if (FParaRuns.empty()) return false;
  // Paragraph runs lie in FC order, which is CP order but in fast-saved files.
  const auto start = [&](size_t K) { return FText.FcToCp(FParaRuns[K].FcStart); };
  const size_t count = FParaRuns.size();
  const auto firstAfter = [&](int32_t Pos) {
    size_t lo = 0, hi = count;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (start(mid) <= Pos)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  // Finds the last run starting at or before LastPos, then likewise for FirstPos. With runs
  // starting at 1, 10, 20 and 30, a story from 10 to 25 gives First 1 and Last 2.
  size_t i = firstAfter(LastPos);
  i = i > 0 ? i - 1 : 0;
  // A run that starts on the story's last character holds nothing but that character, so it is
  // dropped as long as another run of the story remains before it.
  if (i > 0 && start(i) == LastPos && start(i - 1) >= FirstPos) --i;
  size_t j = firstAfter(FirstPos);
  // Capping at i keeps First from passing Last, so a true result always names at least one run.
  j = std::min(i, j > 0 ? j - 1 : 0);
  First = static_cast<int32_t>(j);
  Last = static_cast<int32_t>(i);
  return true;
}

void TWordDocument::RenderHeaderFooter(TWordPageHeaderFooter& Entry, const TWordHfStory& Story) {
  FHfPushBottom = 0;
  // The div sits inside a nameless root so that the root's InnerHTML includes the div itself with
  // its attributes.
  std::unique_ptr<THtmlNode> root(THtmlNode::Create(String()));
  THtmlNode* div = THtmlNode::Create(u"div");
  root->AddNode(div);
  div->SetAttr(u"class", Entry.IsHeader ? u"pageheader" : u"pagefooter");
  div->SetAttr(u"id", Entry.Id);
  div->SetAttr(u"style", Entry.Style);
  // The guard below is declared after root and so runs before root is freed, which keeps FNode
  // from being left on a deleted node.
  THtmlNode* const outer = FNode;
  // The story's lists end with it; the node goes back also when the conversion raises.
  struct TRestore {
    TWordDocument& D;
    THtmlNode* Node;
    ~TRestore() {
      D.FListStack.clear();
      D.FNode = Node;
    }
  } restore{*this, outer};
  FNode = div;
  FInFooter = !Entry.IsHeader;
  FStoryObjectsOnly = Story.ObjectsOnly;
  FInHeaderFooter = true;
  FEvenPageStory = Entry.PageType == hfpEven;
  FFrameId = 0;
  int32_t first = 0;
  int32_t last = 0;
  const int64_t length = std::max(0, Story.LastPos - Story.FirstPos + 1);
  // The character budget is shared by all boxes of one read, and a story rendered again for
  // another geometry counts again. A story that would exceed it leaves an empty div, while a
  // shorter one after it may still fit.
  if (length > 0 && FHfConverted + length <= kMaxHfStoryChars && StoryParagraphs(Story.FirstPos, Story.LastPos, first, last)) {
    FHfConverted += length;
    ConvertStoryRange(first, last);
    ApplyExtLeading(root.get());
  }
  // Content reaching below both the top margin and the header distance stretches the box. With a
  // push bottom of 150, a top margin of 96 and a header distance of 48, min-height becomes 102px.
  // Only the div gets this; Entry.Style stays as it was.
  if (FHfPushBottom > std::max(FHfTopMargin, FHfHeaderDist))
    div->SetAttr(u"style", div->GetAttribute(u"style") + u"min-height:" + IntText(FHfPushBottom - FHfHeaderDist) + u"px;");
  Entry.HTML = root->InnerHTML();
}

}  // namespace vyk
