// TElement's style pass: the cascade of the user-agent, document and own sheets into the
// element's computed style, the fix-ups this layout engine needs (display, stacking
// layers, visibility), the generated ::before and ::after boxes, list markers and paged
// footnotes, then the children.
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CounterLookup.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSSelfStyles.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/element/GeneratedContent.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/DocumentTree.h"
#include "vyk/htmlpars/TokenType.h"
#include "vyk/htmlcss/HtQuoteData.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using platform::SameText;
// Tags compare as views: their lengths first, which most tags differ in.
using namespace std::string_view_literals;

namespace {

constexpr TCSSPseudo kStructural = CSSPseudoBit(pcFirstChild) | CSSPseudoBit(pcLastChild) | CSSPseudoBit(pcOnlyChild) |
                                   CSSPseudoBit(pcFirstOfType) | CSSPseudoBit(pcLastOfType) |
                                   CSSPseudoBit(pcOnlyOfType);

// Clamp of a declared z-index before it is spread into layers (three per level).
constexpr int32_t kMinZIndex = -100000;
constexpr int32_t kMaxZIndex = 100000000;
constexpr int32_t kZLayersPerLevel = 3;
constexpr int32_t kDragZIndex = 1000;

TDisplayStyle DisplayOf(const TStyledHTMLNode* N) {
  const TBaseElementStyle* s = N ? N->BaseStyle() : nullptr;
  return s ? s->Display() : dsInline;
}

bool InlineLevel(TDisplayStyle D) {
  return D == dsInline || D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable;
}

bool PositionedOut(TElementPosition P) { return P == epAbsolute || P == epFixed || P == epRunning; }

// content: none, which leaves a generated box empty.
bool IsContentNone(PCSSValue V) {
  return V && V->Tokens.size() == 1 && V->Tokens[0].CType == ctIdent && SameText(V->Tokens[0].Name, u"none");
}

bool IsElementNode(const THtNode* N) {
  return !N->Tag().empty() && N->TagType != htComment && N->TagType != htDirective &&
         !HtAsTextElement(const_cast<THtNode*>(N));
}

// The document element, or an "html" element right under the document.
bool IsRootElement(TElement* E) {
  return E->Document && (E == E->Document || (E->GetParent() == E->Document && E->Tag() == u"html"sv));
}

// The weight lists of one element's pass: its own and its two generated boxes'. They are
// the document's while no other pass holds them; a pass that runs inside another (the
// children of a generated box) gets lists of its own.
class TPassLists {
 public:
  explicit TPassLists(THtDocument* D) {
    if (D && !D->FWeightListsLent) {
      FDocument = D;
      D->FWeightListsLent = true;
      for (int32_t i = 0; i < 3; ++i) FLists[i] = &D->WeightList(i);
      return;
    }
    for (int32_t i = 0; i < 3; ++i) {
      FLocal[i] = std::make_unique<TCSSWeightList>();
      FLists[i] = FLocal[i].get();
    }
  }
  ~TPassLists() { Release(); }
  TPassLists(const TPassLists&) = delete;
  TPassLists& operator=(const TPassLists&) = delete;

  TCSSWeightList& Own() { return *FLists[0]; }
  TCSSWeightList& Before() { return *FLists[1]; }
  TCSSWeightList& After() { return *FLists[2]; }
  // The children may have the document's lists once the element is done with them.
  void Release() {
    if (FDocument) FDocument->FWeightListsLent = false;
    FDocument = nullptr;
  }

 private:
  THtDocument* FDocument = nullptr;
  TCSSWeightList* FLists[3] = {};
  std::unique_ptr<TCSSWeightList> FLocal[3];
};

void ReportStyleChange(TBaseElementStyle* Style, THtDocument* D, bool& Result) {
  bool recalc = false, repaint = false;
  Result = Style->StyleChanged(recalc, repaint) || Result;
  if (!D) return;
  if (recalc) D->NeedRecalc = true;
  if (repaint) D->NeedRepaint = true;
}

void NoteTransitions(TElement* E, TBaseElementStyle* Style) {
  if (!E->Document || !(Style->PropertySet.Contains(cspTransition) || Style->Transitions())) return;
  if (auto* s = dynamic_cast<TElementStyle*>(Style)) s->ApplyTransitions();
}

// The root display fix: an inline-level or cell display of the root becomes block (or
// flex from inline-flex).
void FixRootDisplay(TElement* E, TBaseElementStyle* S) {
  if (!IsRootElement(E)) return;
  const TDisplayStyle d = S->FDisplay;
  if (d != dsInline && d != dsInlineBlock && d != dsTableCell && d != dsInlineFlex) return;
  S->FDisplay = d == dsInlineFlex ? dsFlex : dsBlock;
  if (!E->HasFlag(efTableCell)) return;
  E->SetFlag(efTableCell, false);
  if ((S->GeneralProps & CSSGeneralBit(cgMargin)) && !(S->RelativeProps & CSSGeneralBit(cgMargin))) {
    TMeasure m;
    S->MarginOf(3, m);
    E->MarginLeft = m.PxF();
    S->MarginOf(1, m);
    E->MarginRight = m.PxF();
  }
}

// A plain element of the document's tree (not a generated box, the root or the body)
// whose display names a table part its class is not. The row groups of a table element
// shown as another box stay where they are: such a table still lays out its grid.
bool QueuesTableBoxes(TElement* E, TDisplayStyle Declared) {
  if (Declared != dsTable && Declared != dsInlineTable && Declared != dsTableRowGroup && Declared != dsTableRow &&
      Declared != dsTableCell)
    return false;
  const THtDocument* d = E->Document;
  if (!d || E->ClassType() != &TElement::ClassInfo || d->BodyElement == E || IsRootElement(E) || !E->GetParent())
    return false;
  if (Declared == dsTableRowGroup && OfClassNamed(E->GetParent(), "TTableElement")) return false;
  const String& tag = E->Tag();
  return !tag.empty() && tag[0] != u':';
}

}  // namespace

// --- structural pseudo-classes

void TElement::CalcStructuralPseudoClasses() {
  TBaseElementStyle* style = BaseStyle();
  if (!style) return;
  TCSSPseudo pc = style->CurrentPC & ~kStructural;
  const bool link = FTag == u"a"sv && HasAttribute(u"href");
  pc = link ? pc | CSSPseudoBit(pcLink) : pc & ~CSSPseudoBit(pcLink);
  // The root matches :root.
  pc = IsRootElement(this) || !FParent ? pc | CSSPseudoBit(pcRoot) : pc & ~CSSPseudoBit(pcRoot);
  // The siblings are the document's: an anonymous table box round some of them is not
  // one, the elements inside it are.
  THtNode* parent = FParent;
  if (!parent || (parent->Count() == 1 && !parent->AnonymousBox)) {
    pc |= kStructural;
  } else {
    // From the element outwards to the nearest element on each side: a scan of the whole
    // list for every child would be quadratic.
    const auto elementBeside = [this](THtNode* (*Step)(const THtNode*)) {
      for (THtNode* s = Step(this); s; s = Step(s))
        if (IsElementNode(s)) return true;
      return false;
    };
    const bool first = !elementBeside(HtPreviousDocumentSibling);
    const bool last = !elementBeside(HtNextDocumentSibling);
    if (first) pc |= CSSPseudoBit(pcFirstChild) | CSSPseudoBit(pcFirstOfType);
    if (last) pc |= CSSPseudoBit(pcLastChild) | CSSPseudoBit(pcLastOfType);
    if (first && last) pc |= CSSPseudoBit(pcOnlyChild);
    pc |= CSSPseudoBit(pcOnlyOfType);
    // The tag's hash first: most siblings differ in it, and long lists are scanned far.
    const int32_t hash = TagHash();
    for (THtNode* c = HtFirstDocumentChild(HtDocumentParent(this)); c; c = HtNextDocumentSibling(c)) {
      if (c == this) {
        pc |= CSSPseudoBit(pcFirstOfType);
      } else if (c->TagHash() == hash && c->Tag() == FTag) {
        pc &= ~CSSPseudoBit(pcOnlyOfType);
        break;
      }
    }
  }
  style->CurrentPC = pc;
  SetFlag(efPseudoCalculated, true);
}

// --- own declarations

void TElement::RebuildSelfStyleSheet() {
  ClearSelfStyle();
  const String attribute = GetAttribute(u"style");
  const TStyledNodeRareData& rare = NodeRareData();
  if (!rare.FVirtualSelfStyle.empty() || !rare.FHintSelfStyle.empty() || !attribute.empty()) {
    // The cache is the document's own, so a document that keeps its style sheets to
    // itself (SharedStyles off) shares it too: a long table's cells repeat one style
    // text, parsed once, until one changes its own (UniqueSelfStyle).
    if (Document && rare.FVirtualSelfStyle.empty() && rare.FHintSelfStyle.empty()) {
      TSelfStyles& cache = Document->SelfStyles();
      TCSSStyleSheet* sheet = cache.FindSS(attribute);
      if (!sheet) sheet = cache.AddSS(attribute, BuildSelfStyleSheet());
      ++sheet->RefCounter;
      SetSelfStyleSheet(sheet);
    } else if (Document && rare.FVirtualSelfStyle.empty() && attribute.empty()) {
      // The same hints give the same sheet: elements share it (a long table's cells
      // repeat theirs) until one changes its own (UniqueSelfStyle).
      TSelfStyles& cache = Document->HintSheets();
      TCSSStyleSheet* sheet = cache.FindSS(rare.FHintSelfStyle);
      if (!sheet) sheet = cache.AddSS(rare.FHintSelfStyle, BuildSelfStyleSheet());
      ++sheet->RefCounter;
      SetSelfStyleSheet(sheet);
    } else {
      SetSelfStyleSheet(BuildSelfStyleSheet());
    }
  }
  SetFlag(efSelfStyleProcessed, true);
}

// --- animations

void TElement::ApplyAnimation(TCSSStyleSheet* Sheet) {
  TBaseElementStyle* style = BaseStyle();
  // No declaration of this cascade kept the animation: its run goes with it.
  if (style->Animation() && !style->Animation()->Active) {
    if (Document) Document->RemoveKeyframeRuns(style->Animation());
    style->EditAnimation().reset();
  }
  TCSSAnimation* a = style->Animation();
  if (!a || a->Name.empty() || !Document || !Document->EnableAnimations) return;
  if (a->Keys.empty()) {
    Sheet->GetAnimationSteps(a->Name, a->Keys);
    std::unique_ptr<TAnimatedElement> run = HtKeyframeElementRun(a);
    run->Element = this;
    run->ChangeStyle = true;
    run->NeedRecalc = true;
    run->Animation = a;
    Document->AddAnimation(std::move(run));
  }
  if (a->Duration <= 0) return;
  TCSSWeightList steps;
  Sheet->GetAnimationSelectors(a->Name, a->StepDuration(), steps);
  style->ApplyCascade(steps, true);
}

// --- paged footnotes

void TElement::CleanFootnoteText() {
  int32_t value = 0;
  bool found = HtFindCounter(this, u"footnote", value);
  if (!found && Document) {
    for (const TCSSCounter& c : Document->NodeRareData().Counters) found = found || c.Name == u"footnote";
    if (!found) Document->SetCounter(u"footnote", 0);
  }
  TTextElement* text = Count() > 0 ? HtAsTextElement(ChildNodes(0)) : nullptr;
  if (!text || !text->Tag().empty() || text->Content().empty()) return;
  String s = text->Content();
  const auto blank = [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'\u00A0'; };
  for (;;) {
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size() || s[i] != u'\x02') break;
    s.erase(0, i + 1);
  }
  std::erase(s, u'\x02');
  if (s != text->Content()) text->SetContent(s);
}

// --- generated boxes

namespace {

// One child of a generated box: a run of text, or a picture's address.
struct TContentPiece {
  bool Image = false;
  String Value;
};

// The children Content asks for: the text cut at the picture marks, without empty runs.
// A whole content that is a data: picture is a picture too.
std::vector<TContentPiece> ContentPieces(const String& Content) {
  std::vector<TContentPiece> pieces;
  if (Content.find(HtContentImageMark) == String::npos) {
    pieces.push_back({HtStartsWith(Content, u"data:image"), Content});
    return pieces;
  }
  bool image = false;
  size_t from = 0;
  for (;;) {
    const size_t mark = Content.find(HtContentImageMark, from);
    String value = Content.substr(from, mark == String::npos ? String::npos : mark - from);
    if (!value.empty()) pieces.push_back({image, std::move(value)});
    if (mark == String::npos) break;
    image = !image;
    from = mark + 1;
  }
  return pieces;
}

}  // namespace

void TElement::StylePseudoChildren(TElement* Box, TCSSStyleSheet* Sheet) {
  const String content = Box->Content();
  if (content.empty() && !Box->ElementRareData().QuoteData) {
    Box->CalcChildStyles(Sheet);
    return;
  }
  const std::vector<TContentPiece> pieces = ContentPieces(content);
  // The children of the last pass are kept while they are of the same kinds in the same
  // order; otherwise they are made again.
  bool same = Box->Count() == int32_t(pieces.size());
  for (int32_t i = 0; same && i < Box->Count(); ++i)
    same = (HtAsTextElement(Box->ChildNodes(i)) != nullptr) != pieces[size_t(i)].Image;
  if (!same)
    while (Box->Count() > 0) Box->DeleteChild(Box->ChildNodes(Box->Count() - 1));
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TContentPiece& piece = pieces[i];
    TElement* child = same ? From(Box->ChildNodes(int32_t(i))) : nullptr;
    if (piece.Image) {
      if (!child) child = From(Box->AddChild(Box->GetElementClass(u"img", nullptr)));
      if (!child) return;
      if (child->Tag().empty()) child->SetTag(u"img");
      // The picture element reads its address as the parser would give it.
      if (child->SetAttributeValue(u"src", piece.Value)) child->ParseAttribute(u"src", piece.Value);
      child->CalcStyle(Sheet);
      continue;
    }
    auto* text = HtAsTextElement(child);
    if (!text) text = HtAsTextElement(Box->AddChild(&TTextElement::ClassInfo));
    if (!text) return;
    text->ShareParentStyle();
    text->SetContent(piece.Value);
    text->PrepareTextContent();
    text->CalcStyle(Sheet);
  }
}

void TElement::StylePseudoBox(TCSSPseudoClass Which, TCSSWeightList* List, bool HasMatches) {
  TElement* box = From(Which == pcBefore ? Before() : After());
  const bool existed = box != nullptr;
  TCSSStyleSheet* sheet = Document ? Document->Styles.get() : nullptr;
  if (HasMatches) {
    if (box) {
      box->SetContent(String());
    } else {
      box = new TElement();
      box->SetTag(Which == pcBefore ? u"::before" : u"::after");
      box->SetParent(this);
      box->FindContainer();
      box->UpdateFontSize();
      Which == pcBefore ? SetBefore(box) : SetAfter(box);
    }
    box->Index = Index;
    TBaseElementStyle* bs = box->BaseStyle();
    if (bs->FLastProps.empty()) bs->SaveLastProps();
    box->ResetStyle(false);
    bs->FRegistry = sheet;
    bs->Inherit(BaseStyle());
    bs->ApplyCascade(*List, false);
    box->UpdateFontSize();
    const PCSSValue content = bs->PropertySet.Contains(cspContent) ? bs->LocalProp(cspContent) : nullptr;
    if (!content) {
      box->SetContent(String());
      if (box->HasElementRareData()) box->EnsureElementRareData().QuoteData.reset();
    } else if (Document && Document->FStylingNow) {
      box->SetContent(HtGeneratedContent(box, this, content->Tokens, TGeneratedContentKind::Box));
    } else if (const THtQuoteData* quotes = box->ElementRareData().QuoteData.get()) {
      box->SetContent(quotes->Applied);
    }
    if (!IsContentNone(content)) {
      box->FindContainer();
      box->UpdateFontSize();
      if (bs->FDisplay != dsNone && bs->FDisplay != dsInlineBlock && box->IsOutOfFlow()) bs->FDisplay = dsBlock;
      box->SetFlag(efHasBackground, bs->BackgroundPresent());
      box->SetFlag(efHasBorder,
                   bs->BorderPresent() || bs->PageBreakBefore() == pbAlways || bs->PageBreakAfter() == pbAlways);
      const TElement* parent = GetParent();
      box->SetFlag(efVisible,
                   bs->FDisplay != dsNone && bs->Visibility == cvVisible && (!parent || parent->HasFlag(efVisible)));
      if (sheet) StylePseudoChildren(box, sheet);
      if (sheet) box->ApplyAnimation(sheet);
      NoteTransitions(box, bs);
    }
  } else if (box) {
    if (TElement* c = From(box->Container); c && c->SelfFlow) c->SelfFlow->Reset();
    delete box;
    Which == pcBefore ? SetBefore(nullptr) : SetAfter(nullptr);
    box = nullptr;
  }
  if (existed != (box != nullptr) && Document) {
    Document->NeedRecalc = true;
    Document->NeedRepaint = true;
  }
  if (!box) return;
  bool changed = false;
  ReportStyleChange(box->BaseStyle(), Document, changed);
  box->CalcBoxEdges();
  // The previous values are done with: their room goes too, not only the values.
  std::vector<TCSSPropValueRec>().swap(box->BaseStyle()->FLastProps);
  box->NormalizeComputedStyle();
  if (box->IsOutOfFlow())
    if (THtLineBlock* run = box->FirstRun()) run->Flags.Include(trfOutofFlow);
}

bool TElement::RefreshGeneratedContent() {
  TElement* owner = GetParent();
  TBaseElementStyle* bs = BaseStyle();
  if (!owner || !bs || !Document || !Document->Styles) return false;
  const PCSSValue content = bs->PropertySet.Contains(cspContent) ? bs->LocalProp(cspContent) : nullptr;
  if (!content) return false;
  const String text = HtGeneratedContent(this, owner, content->Tokens, TGeneratedContentKind::Box);
  if (text == Content()) return false;
  SetContent(text);
  TTextElement* only = Count() == 1 ? HtAsTextElement(ChildNodes(0)) : nullptr;
  if (only && text.find(HtContentImageMark) == String::npos) {
    // One run of text, already styled: only its characters change.
    only->SetContent(text);
    only->PrepareTextContent();
  } else {
    const bool styling = std::exchange(Document->FStylingNow, true);
    owner->StylePseudoChildren(this, Document->Styles.get());
    Document->FStylingNow = styling;
  }
  // The flow made its blocks before paging: they take the new text's runs.
  for (int32_t i = 0; i < Count(); ++i)
    if (TTextElement* child = HtAsTextElement(ChildNodes(i))) child->RefitRunBlocks();
  return true;
}

void TElement::ApplyMarker(TCSSStyleSheet* Sheet) {
  TBaseElementStyle* style = BaseStyle();
  TCSSWeightList markers;
  Sheet->GetElementSelectors(this, markers, Sheet->Marker.get(), CSSPseudoBit(pcMarker));
  if (markers.Count() == 0) return;
  const TDisplayStyle display = style->FDisplay;
  style->ApplyCascade(markers, true);
  style->FDisplay = display;
  if (const PCSSValue content = style->PropertySet.Contains(cspContent) ? style->LocalProp(cspContent) : nullptr)
    SetContent(HtGeneratedContent(this, this, content->Tokens, TGeneratedContentKind::Marker));
}

// --- visibility

void TElement::SetVisibility() {
  TBaseElementStyle* style = BaseStyle();
  TElement* parent = GetParent();
  const bool displayed =
      style->FDisplay != dsNone && (!parent || parent->HasFlag(efVisible) || parent->FHiddenByVisibility);
  const bool hidden = style->Visibility == cvHidden ||
                      (!style->PropertySet.Contains(cspVisibility) && parent && parent->FHiddenByVisibility);
  FHiddenByVisibility = displayed && hidden;
  bool visible = displayed && !hidden;
  if (visible && style->Position() == epRunning && !(Document && Document->Paged)) visible = false;
  SetFlag(efVisible, visible);
  if (visible)
    for (TElement* p = parent; p && p->FHiddenByVisibility; p = p->GetParent()) p->FHasVisibleDescendant = true;
}

// --- the pass

bool TElement::CalcChildStyles(TCSSStyleSheet* Sheet) {
  bool result = false;
  if (Count() == 0) return result;
  const TCSSAncestorScope ancestors(this);
  // Text children read this element's style object: the first one styled reads its text
  // style, the others take it. The children in between restyle only themselves and what
  // lies below them, so nothing the text style follows changes along the loop.
  TBaseElementStyle* own = BaseStyle();
  std::optional<THtSharedTextStyle> textStyle;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = From(ChildNodes(i));
    if (!c) continue;
    // Text nodes of exactly this class, which carry the text flag.
    TTextElement* text = own && c->HasFlag(efText) && c->BaseStyle() == own && c->ClassType() == &TTextElement::ClassInfo
                             ? static_cast<TTextElement*>(c)
                             : nullptr;
    if (text && textStyle) {
      text->CalcStyleLike(*textStyle);
      continue;
    }
    result = c->CalcStyle(Sheet) || result;
    if (text) textStyle = text->TextStyle;
  }
  return result;
}

bool TElement::CalcStyle(TCSSStyleSheet* Sheet) {
  TBaseElementStyle* style = BaseStyle();
  if (!style || !Sheet) return false;
  // 1-2: the first computation counts as a change; script, style and markup nodes show
  // nothing. Deliberately "first" means never styled before, not "nothing declared":
  // an element no rule reaches would otherwise ask for a new layout on every pass.
  bool result = !FStyledOnce;
  FStyledOnce = true;
  if (TagType == htScript || TagType == htStyle || TagType == htComment || TagType == htDirective) {
    style->FDisplay = dsNone;
    SetFlag(efStyleCalculated, true);
    return result;
  }
  // 3-4: counters force the subtree again; a calculated element only passes the pass on.
  const TCSSPseudo oldPC = style->CurrentPC;
  if (HasFlag(efHasCounters)) SetFlag(efStyleCalculated, false, false, true, nullptr);
  if (HasFlag(efStyleCalculated)) {
    if (TStyledHTMLNode* p = StyledParent()) SetFlag(efStyleCalculated, p->HasFlag(efStyleCalculated));
    if (HasFlag(efStyleCalculated)) {
      const bool children = CalcChildStyles(Sheet);
      return result || children;
    }
  }
  // 5: a body inside the body is another block.
  if (FTag == u"body"sv && Document && Document->BodyElement != this && FParent && FParent->Tag() != u"foreignobject"sv)
    SetTag(u"xbody");
  // 6: the state before, then a fresh style inherited from the parent.
  SetFlag(efHasOutOfFlowElements, false);
  if (!HasFlag(efPseudoCalculated)) CalcStructuralPseudoClasses();
  UpdateFontSize();
  const TDisplayStyle oldDisplay = style->FDisplay;
  const TCSSVisibility oldVisibility = style->Visibility;
  const bool paged = Document && Document->Paged;
  if (!paged && style->FLastProps.empty()) style->SaveLastProps();
  ResetStyle(false);
  style->FRegistry = Sheet;
  if (TStyledHTMLNode* p = StyledParent(); p && p->BaseStyle()) style->Inherit(p->BaseStyle());
  // 7-8: own declarations, the pseudo-elements the sheets style, :empty.
  if (!HasFlag(efSelfStyleProcessed)) RebuildSelfStyleSheet();
  UpdatePseudoClasses();
  if (FContent.empty() && Count() == 0)
    style->CurrentPC |= CSSPseudoBit(pcEmpty);
  else
    style->CurrentPC &= ~CSSPseudoBit(pcEmpty);
  // 9: the cascade.
  TPassLists lists(Document);
  TCSSStyleSheet* ua = UserAgentStyleSheet();
  lists.Own().Clear();
  lists.Before().Clear();
  lists.After().Clear();
  const bool styleBefore = (ua->Before || Sheet->Before) && (FRulePseudoClasses & CSSPseudoBit(pcBefore));
  const bool styleAfter = (ua->After || Sheet->After) && (FRulePseudoClasses & CSSPseudoBit(pcAfter));
  const auto matchPseudo = [&]() {
    for (TCSSStyleSheet* s : {ua, Sheet}) {
      if (styleBefore) s->GetElementSelectors(this, lists.Before(), s->Before.get(), CSSPseudoBit(pcBefore));
      if (styleAfter) s->GetElementSelectors(this, lists.After(), s->After.get(), CSSPseudoBit(pcAfter));
    }
  };
  // An anonymous table box takes no rules: it inherits, with the display its tag names.
  const bool anonymous = IsAnonymousTableBox();
  if (!anonymous) {
    ua->GetElementSelectors(this, lists.Own(), ua->Main.get(), 0);
    Sheet->GetElementSelectors(this, lists.Own(), Sheet->Main.get(), 0);
    if (SelfStyleSheet()) SelfStyleSheet()->GetAllSelectors(lists.Own());
    if (!Sheet->HasContainerRules()) matchPseudo();
  }
  // The counters this element holds come back from its own rules and boxes below; one an
  // increment started would otherwise count on from the last pass.
  if (HasNodeRareData() && !NodeRareData().Counters.empty()) {
    EnsureNodeRareData().Counters.clear();
    HtCounterHoldersChanged();
  }
  style->ApplyCascade(lists.Own(), false);
  if (anonymous) style->FDisplay = AnonymousTableDisplay();
  // 10-13: font size, animation, box edges, fix-ups; pseudo rules that query containers.
  UpdateFontSize();
  ApplyAnimation(Sheet);
  CalcBoxEdges();
  NormalizeComputedStyle();
  if (Sheet->HasContainerRules() && !anonymous) matchPseudo();
  // 14-17: paged footnotes, the generated boxes, list markers.
  if (style->Float() == fFootNote && paged) CleanFootnoteText();
  StylePseudoBox(pcBefore, &lists.Before(), lists.Before().Count() > 0);
  StylePseudoBox(pcAfter, &lists.After(), lists.After().Count() > 0);
  lists.Release();
  if (TStyledHTMLNode* after = After(); after && style->Position() == epRunning && style->Float() == fFootNote) {
    after->Container = NearestBlockParent();
    // The call mark paints with the text of its line, in that line's layer, not in the
    // note's own.
    if (after->BaseStyle() && after->Container && after->Container->BaseStyle())
      after->BaseStyle()->ZIndex = after->Container->BaseStyle()->ZIndex;
    after->SetAttr(u"title", GetInnerText());
  }
  if (style->FDisplay == dsListItem && Sheet->Marker) ApplyMarker(Sheet);
  // 18-19: the root and out-of-flow displays.
  FixRootDisplay(this, style);
  if (IsOutOfFlow()) {
    const TDisplayStyle d = style->FDisplay;
    if (d != dsInlineBlock && d != dsNone && d != dsTable && d != dsTableCell && d != dsFlex && d != dsInlineFlex)
      style->FDisplay = dsBlock;
  }
  // 20-22: what changed, and who must hear of it.
  const bool displayChanged = style->FDisplay != oldDisplay;
  if (Container != this) {
    if (style->FDisplay != dsNone && !style->FLastProps.empty())
      ReportStyleChange(style, Document, result);
    else
      result = result || displayChanged || style->Visibility != oldVisibility;
  }
  if (Document) {
    if (displayChanged) {
      Document->NeedRecalc = true;
      Document->NeedRepaint = true;
      Document->FLayoutChanged = true;
    } else if (style->Visibility != oldVisibility) {
      Document->NeedRepaint = true;
    }
  }
  if (result || style->CurrentPC != oldPC) NoteTransitions(this, style);
  // Kept room would stay with every element until the next unpaged styling.
  std::vector<TCSSPropValueRec>().swap(style->FLastProps);
  // 23-24: floats, visibility of the element and its boxes.
  if (FParent && (style->Float() == fLeft || style->Float() == fRight))
    if (TStyledHTMLNode* block = BlockContainer()) block->SetFlag(efHasFloatElements, true);
  SetVisibility();
  for (TStyledHTMLNode* box : {Before(), After()})
    if (TElement* b = From(box); b && b->FParent == this) b->SetVisibility();
  // 25-27: flags, relative edges, the children; running elements; out-of-flow marks.
  if (result) UpdateStyleFlags();
  CalcRelativeEdges();
  const bool children = CalcChildStyles(Sheet);
  result = result || children;
  if (paged && style->Position() == epRunning) Document->AddRunningElement(this);
  SetFlag(efStyleCalculated, true);
  for (TStyledHTMLNode* box : {Before(), After()})
    if (TElement* b = From(box); b && b->IsOutOfFlow()) SetFlag(efHasOutOfFlowElements, true, true, false, nullptr);
  const bool relative = style->Position() == epRelative;
  if ((IsOutOfFlow() || relative) && (HasFlag(efVisible) || FHiddenByVisibility))
    if (TElement* p = GetParent()) p->SetFlag(efHasOutOfFlowElements, true, true, false, nullptr);
  return result;
}

// --- fix-ups after the cascade

bool TElement::NothingBeforeOnLine() {
  // A generated box counts when it shows something on the line.
  const auto boxShows = [](TStyledHTMLNode* Box) {
    TElement* b = From(Box);
    TBaseElementStyle* s = b ? b->BaseStyle() : nullptr;
    if (!s || !s->PropertySet.Contains(cspContent)) return false;
    if (IsContentNone(s->LocalProp(cspContent))) return false;
    if (!InlineLevel(s->Display()) || b->IsOutOfFlow()) return false;
    return !b->Content().empty() || s->Display() != dsInline;
  };
  TElement* e = this;
  for (;;) {
    for (int32_t i = HtSiblingPosition(e) - 1; i >= 0; --i) {
      TElement* s = From(e->Parent()->ChildNodes(i));
      if (!s) continue;
      if (TTextElement* t = HtAsTextElement(s)) {
        if (t->HasFlag(efLineBreak)) return true;
        if (!HtIsBlank(t->Content())) return false;
        continue;
      }
      TBaseElementStyle* ss = s->BaseStyle();
      if (!ss || ss->Display() == dsNone || s->IsOutOfFlow()) continue;
      if (!InlineLevel(ss->Display())) return true;
      if (s->Count() > 0 || ss->Display() != dsInline || boxShows(s->Before()) || boxShows(s->After())) return false;
    }
    TElement* parent = e->GetParent();
    if (!parent) return true;
    if (parent->Before() && parent->Before() != this && boxShows(parent->Before())) return false;
    TBaseElementStyle* ps = parent->BaseStyle();
    if (!ps) return true;
    const TCSSFlexDirection dir = ps->FlexDirection();
    if (dir == fdColumn || dir == fdColumnReverse) return true;
    if (ps->Display() != dsInline || parent->IsOutOfFlow()) return true;
    e = parent;
  }
}

void TElement::AddZLayer(int32_t Z) {
  std::vector<int32_t>& zLayers = EnsureElementRareData().FZLayers;
  const auto at = std::lower_bound(zLayers.begin(), zLayers.end(), Z);
  if (at == zLayers.end() || *at != Z) zLayers.insert(at, Z);
}

void TElement::NormalizeComputedStyle() {
  TBaseElementStyle* style = BaseStyle();
  if (!style) return;
  // 1: stacking contexts.
  const TElementPosition pos = style->Position();
  const TCSSproperties& set = style->PropertySet;
  if (set.Contains(cspOpacity) || set.Contains(cspTransform) || set.Contains(cspZIndex) || PositionedOut(pos) ||
      Container == this || IsReplacedElement() || (Document && Document->BodyElement == this)) {
    SetFlag(efStackingContext, true);
    EnsureElementRareData().FZLayers.assign(1, 0);
  } else {
    SetFlag(efStackingContext, false);
  }
  // 2-5: displays this engine lays out differently.
  const TFloat flt = style->Float();
  FStaticInline = (pos == epAbsolute || pos == epFixed) && InlineLevel(style->FDisplay);
  if ((flt != fNone || pos == epAbsolute || pos == epFixed) && InlineLevel(style->FDisplay)) style->FDisplay = dsBlock;
  if (style->FDisplay == dsFlex && FTag == u"svg"sv) style->FDisplay = dsBlock;
  const TDisplayStyle declared = style->FDisplay;
  if ((style->FDisplay == dsTable || style->FDisplay == dsInlineTable) && !OfClassNamed(this, "TTableElement"))
    style->FDisplay = dsBlock;
  if (style->FDisplay == dsTableRow && !OfClassNamed(this, "TTableRow")) style->FDisplay = dsBlock;
  if (HasFlag(efDrag) && style->FPosition == epStatic) style->FPosition = epRelative;
  // 6: paged footnotes run in the page's footnote area.
  if (flt == fFootNote) {
    AddClass(u"footnote");
    AddClass(u"vykfootnote");
    style->FPosition = epRunning;
    // Painted apart from the text, as a running box is: the layers of the positioned
    // boxes inside it are its own. Without, they were painted with no page's text.
    SetFlag(efStackingContext, true);
    EnsureElementRareData().FZLayers.assign(1, 0);
    if (Document) Document->HasFootNotes = true;
  }
  // 7-8: the container, and displays that depend on it.
  FindContainer();
  const TDisplayStyle containerDisplay = Container && Container != this ? DisplayOf(Container) : dsBlock;
  if (style->FDisplay == dsTableRowGroup && containerDisplay != dsTable && containerDisplay != dsInlineTable)
    style->FDisplay = dsBlock;
  if (style->FDisplay == dsTableCell && !ExactlyOfClassNamed(this, "TTableCell")) {
    style->FDisplay = dsInlineBlock;
    SetFlag(efTableCell, true);
  }
  // A plain element the rules above made a block gets the table boxes its display asks
  // for once the style pass is over (AnonymousTables.h).
  if (declared != style->FDisplay && QueuesTableBoxes(this, declared))
    Document->FTableDisplayQueue.emplace_back(this, declared);
  // Inline children of either flex box are its items (CSS Flexbox 4).
  if (style->FDisplay == dsInline && Container && Container != this &&
      (containerDisplay == dsFlex || containerDisplay == dsInlineFlex))
    style->FDisplay = dsInlineBlock;
  // 9: a clamped inline that starts its line is a block.
  if (style->FDisplay == dsInline && style->VykLineClamp() > 0 && NothingBeforeOnLine()) style->FDisplay = dsBlock;
  // 10-11
  FixRootDisplay(this, style);
  if (style->FDisplay == dsTableRowGroup) {
    SetFlag(efStackingContext, false);
    if (style->FPosition == epStatic || style->ZIndex < 0) style->ZIndex = 0;
  }
  // 12: z-index in layers of three per level, relative to the container.
  int64_t z = style->ZIndex;
  if (z != 0)
    z = int64_t(std::clamp(style->ZIndex, kMinZIndex, kMaxZIndex)) * kZLayersPerLevel;
  else if (style->FPosition != epStatic || flt != fNone)
    z = 1;
  if (Container && Container != this && !Container->HasFlag(efStackingContext) && Container->BaseStyle())
    z += Container->BaseStyle()->ZIndex;
  if (Document && Document->DragElement == this) z = kDragZIndex;
  if (Container == this) z = 0;
  style->ZIndex = int32_t(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX));
  if (style->ZIndex != 0)
    for (TStyledHTMLNode* c = Container; c; c = c->Container) {
      if (c->HasFlag(efStackingContext)) {
        if (TElement* e = From(c)) e->AddZLayer(style->ZIndex);
        break;
      }
      if (c->Container == c) break;
    }
  // 13-14: opacity through the ancestors; vertical writing.
  TStyledHTMLNode* parent = StyledParent();
  const float above =
      parent && parent->BaseStyle() ? parent->BaseStyle()->CalculatedOpacity : (Document ? Document->Opacity : 1.0f);
  style->CalculatedOpacity = style->Opacity() * above;
  SetFlag(efVertical, style->WritingMode() != wmHorizontalTB);
}

void TElement::UpdateStyleFlags() {
  TBaseElementStyle* style = BaseStyle();
  if (!style) return;
  if (style->Position() == epFixed && style->FDisplay != dsNone && Document) Document->HasFixedAttachment = true;
  SetFlag(efHasBackground, style->BackgroundPresent());
  SetFlag(efHasBorder,
          style->BorderPresent() || style->PageBreakBefore() == pbAlways || style->PageBreakAfter() == pbAlways);
}

}  // namespace vyk
