/*
 * Covers the basic life of a rendered element: creation and teardown, joining a tree, defaults
 * taken from the document, event dispatch, user sizing, and the tests that tell how a box is
 * positioned. A new child gets its document and index through TakeChild, while SetParent spreads
 * the document into a subtree that had none. Rarely set fields live in a side record, and reads
 * are answered from a shared constant until something is written. StyleChanged only marks an
 * element stale; CalcStyle computes the style later. An element can exist before it has a
 * document, so methods test for one first.
 */
#include "vyk/htmldraw/element/Element.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlcss/HtQuoteData.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

// Every element of a document carries these fields: the ones few elements set belong in
// TElementRareData.
static_assert(sizeof(void*) != 8 || sizeof(TElement) <= 368, "TElement grew");

using platform::SameText;

HT_NODE_CLASS_IMPL(TElement, TStyledHTMLNode);

// Shared by all elements without a record of their own, so it must keep its default values;
// writers go through EnsureElementRareData.
PLATFORM_CONSTINIT const TElementRareData kNoElementRareData;

// Defined here because the header only forward-declares some of the types held by unique_ptr, and
// deleting them needs the complete types.
TElementRareData::~TElementRareData() = default;

TElementRareData& TElement::EnsureElementRareData() {
  if (!FRareData) FRareData = std::make_unique<TElementRareData>();
  return *FRareData;
}

// Drops only the matrix: the rest of the record stays, and an element without a record does not
// get one.
void TElement::ClearMJoint() {
  if (FRareData) FRareData->MJoint.reset();
}

TElement::TElement() : TElement(TElementStyleMode::Own) {}

// With Parent no style is made, and FStyle stays empty until the text node shares its parent's.
// CreateStyle is virtual, but called from a constructor it runs TElement's version even when a
// derived class overrides it.
TElement::TElement(TElementStyleMode Mode) {
  ClassBits |= kHtNodeElement;
  if (Mode == TElementStyleMode::Own) CreateStyle();
}

// The order matters. The destroying flag goes up first because the children, deleted at the very
// end, look at it on their container to choose the quick way of freeing their blocks. The document
// is itself an element, hence the test against this before it is told.
TElement::~TElement() {
  SetFlag(efDestroying, true);
  if (Document && Document != this && !Document->Destroying) Document->ElementDestroyed(this);
  // The blocks' destructors would skip the unlinking (their chains go too) and have
  // nothing else to do: a long tree's hundred thousand blocks are freed unread.
  if (TElement* c = From(Container); c && c->HasFlag(efDestroying) && !THtLineBlock::AnyTabSkipAside())
    LineBlocks.FreeWithoutDestructors();
  LineBlocks.Clear();
  SelfFlow.reset();
  // The generated boxes are held apart from the child list, so they are deleted by hand, and each
  // pointer is cleared before the next step.
  delete Before();
  SetBefore(nullptr);
  delete After();
  SetAfter(nullptr);
  FRareData.reset();
  // The container's flow was built from this element's runs, so it is reset once they are gone. An
  // element may be its own container, which is excluded. During teardown of a whole tree the
  // container has already released its SelfFlow, so its children skip this.
  if (TElement* c = From(Container); c && c != this && c->SelfFlow && Document && !Document->Paged)
    c->SelfFlow->Reset();
  // Children are deleted while this element's own fields still exist, since their destructors read
  // their container's flag and flow.
  FNodes.reset();
}

// --- typed views

TElementList* TElement::GetElements() { return static_cast<TElementList*>(GetNodes()); }

// The downcast relies on CreateStyle, which makes a TElementStyle. The result is null when the
// element has no style.
TElementStyle* TElement::GetStyle() const { return static_cast<TElementStyle*>(FStyle.get()); }

// --- overrides of node operations

THtNodeList* TElement::GetNodes() {
  // The list is made on first request, so callers get a list even for an element without children.
  // ChildElement reads FNodes directly and needs it to exist already.
  if (!FNodes) {
    FNodes = std::make_unique<TElementList>(true);
  } else if (!dynamic_cast<TElementList*>(FNodes.get())) {
    // A plain list put in by the markup layer: its nodes move over, in order.
    auto list = std::make_unique<TElementList>(true);
    // The old list gives up ownership before it is replaced; otherwise its destruction would
    // delete the nodes just moved to the new one.
    FNodes->SetOwnsObjects(false);
    for (int32_t i = 0; i < FNodes->Count(); ++i) list->Add(FNodes->GetNode(i));
    FNodes = std::move(list);
  }
  return FNodes.get();
}

void TElement::SetParent(THtNode* Value) {
  THtNode::SetParent(Value);
  // A subtree put into a tree while a pager keeps its log may carry cleared marks the log
  // never saw.
  if (Value && tDrawnMarkLog) {
    // An explicit stack instead of recursion, so the depth of the subtree does not matter here.
    std::vector<THtNode*> stack{this};
    while (!stack.empty()) {
      THtNode* n = stack.back();
      stack.pop_back();
      if (TStyledHTMLNode* s = HtAsStyledNode(n)) s->NoteInDrawnMarkLog();
      for (int32_t i = 0; i < n->Count(); ++i) stack.push_back(n->ChildNodes(i));
    }
  }
  if (TElement* parent = From(Value)) {
    // Remembered before the assignment below: only an element that had no document passes the new
    // one down, each child repeating the same step for its own children. Attaching a node that
    // already belongs to a document thus avoids the walk.
    const bool hadDocument = Document != nullptr;
    Document = parent->Document;
    if (!hadDocument && Document)
      for (int32_t i = 0; i < Count(); ++i) ChildNodes(i)->SetParent(this);
  }
  SetFlag(efPseudoCalculated, false);
  // Forced, so the document is marked changed even while it is not active.
  StyleChanged(true);
}

THtNodeClass TElement::GetElementClass(std::u16string_view Tag, THtNode*) {
  // The registered table decides whenever there is one. Without it, an empty tag means a text node
  // and any other tag a plain element.
  if (const TElementClasses* table = ElementClassTable()) return table->GetElementClass(Tag);
  return Tag.empty() ? &TTextElement::ClassInfo : &TElement::ClassInfo;
}

// Shared by CreateChild and AddChild. The container lookup and the inheritance are asked for only
// when this element's style is already calculated.
void TElement::TakeChild(TElement* Child, bool FindChildContainer) {
  Child->Document = Document;
  if (Document) Child->Index = Document->GenIndex();
  // Done before the early return, because a text node has no style of its own and needs its
  // parent's in either case.
  if (TTextElement* text = HtAsTextElement(Child)) text->ShareParentStyle();
  if (!FindChildContainer) return;
  Child->FindContainer();
  if (Child->FStyle && !HtAsTextElement(Child) && FStyle) Child->FStyle->Inherit(FStyle.get());
}

THtNode* TElement::CreateChild(THtNodeClass NodeClass) {
  THtNode* child = THtNode::CreateChild(NodeClass);
  if (TElement* e = From(child)) TakeChild(e, false);
  return child;
}

THtNode* TElement::AddChild(THtNodeClass NodeClass) {
  THtNode* child = THtNode::AddChild(NodeClass);
  if (TElement* e = From(child)) TakeChild(e, StyleCalculated());
  return child;
}

String HtStyleElementSheetText(THtNode* Style) {
  const String type = Style->GetAttribute(u"type");
  if (!type.empty() && !SameText(type, u"text/css")) return {};
  String text = HtTrim(Style->TextContent());
  const auto cut = [&](std::u16string_view Lead) {
    if (!HtStartsWith(text, Lead)) return false;
    // Both closing marks, "-->" and "]]>", are three characters long, so one cut serves both. For
    // "<!--a{}-->" the size is 10 and the lead 4, leaving 10 - 4 - 3 = 3 characters, "a{}". A text
    // too short to hold both marks becomes empty.
    text = text.size() >= Lead.size() + 3 ? text.substr(Lead.size(), text.size() - Lead.size() - 3) : String();
    return true;
  };
  // The second lead is tried only when the first did not match, so at most one wrapper is removed.
  if (!cut(u"<!--")) cut(u"<![CDATA[");
  return text;
}

namespace {

// A meta refresh anywhere below Node.
bool HoldsRefresh(THtNode* Node) {
  // Walks in document order and ends at the first node outside the subtree.
  for (THtNode* n = Node->NextNode(); n && n->HasAsParent(Node); n = n->NextNode())
    if (n->Tag() == u"meta" && SameText(HtTrim(n->GetAttribute(u"http-equiv")), u"refresh")) return true;
  return false;
}

// The style elements below Node, not inside nested noscript elements.
void CollectStyles(THtNode* Node, std::vector<THtNode*>& Styles) {
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* c = Node->ChildNodes(i);
    // A nested noscript hands over its own sheets in its AfterParse; collecting them here too
    // would parse them twice.
    if (c->Tag() == u"noscript") continue;
    if (c->Tag() == u"style")
      Styles.push_back(c);
    else
      CollectStyles(c, Styles);
  }
}

}  // namespace

void TElement::AfterParse() {
  THtmlNode::AfterParse();
  if (FTag == u"noscript" && Document && !HoldsRefresh(this)) {
    std::vector<THtNode*> styles;
    CollectStyles(this, styles);
    for (THtNode* s : styles)
      if (const String text = HtStyleElementSheetText(s); !text.empty()) Document->ParseStyles(text);
  }
  if (Document) {
    if (ClassHashes().empty() && HasAttribute(u"class")) ParseClassNames();
    // The search before each insertion keeps the document's list free of duplicates.
    for (const TCSSClassRec& c : ClassHashes())
      if (std::find(Document->DocumentClasses.begin(), Document->DocumentClasses.end(), c.s) ==
          Document->DocumentClasses.end())
        Document->DocumentClasses.push_back(c.s);
  }
}

// In quirks mode class names match without regard to case; an element without a document behaves
// the same way.
bool TElement::ClassNamesIgnoreCase() { return Document ? Document->FQuirksMode : true; }

const TRectF* TElement::ViewportRect() {
  if (!Document) return TStyledHTMLNode::ViewportRect();
  const TRectF& page = Document->FPageContentRect;
  // An empty or inverted page rectangle counts as not set. The pointer leads into the document, so
  // a holder sees later changes of the rectangle.
  if (Document->Paged && page.Right > page.Left && page.Bottom > page.Top) return &page;
  return &Document->FViewport;
}

TRectF TElement::DocumentRect() { return Document ? *ViewportRect() : TStyledHTMLNode::DocumentRect(); }

TRectF TElement::ViewRect() { return Document ? Document->FViewport : TStyledHTMLNode::ViewRect(); }

const float* TElement::FixedParentSize(bool Vertical) {
  // IsPageFixed is true only with a document, so the next line can use it unchecked.
  if (!IsPageFixed()) return nullptr;
  return Vertical ? &Document->FPageContentHeight : &Document->FPageContentWidth;
}

int32_t TElement::GetUserWidth() {
  // The size is stored once per document, not per element, so anyone but the element being sized
  // reads 0, which ApplyUserSize takes as no size.
  return Document && Document->SizingElement == this ? Document->FSizingUserWidth : 0;
}

int32_t TElement::GetUserHeight() {
  return Document && Document->SizingElement == this ? Document->FSizingUserHeight : 0;
}

void TElement::SetUserWidth(int32_t Value) {
  if (Document) Document->FSizingUserWidth = Value;
}

void TElement::SetUserHeight(int32_t Value) {
  if (Document) Document->FSizingUserHeight = Value;
}

void TElement::CreateStyle() {
  FStyle = std::make_unique<TElementStyle>();
  FStyle->FElement = this;
}

void TElement::UpdateFontSize() {
  TBaseElementStyle* style = BaseStyle();
  if (!style || HtAsTextElement(this)) return;
  style->FElement = this;
  TStyledHTMLNode* parent = StyledParent();
  // Relative sizes refer to the parent's unrounded size, or to the document's default at the root.
  const float parentSize = parent && parent->BaseStyle() ? parent->BaseStyle()->IntFontSize : DefaultFontSize();
  // A root without a declared size keeps the default the size refers to.
  if (!parent || !parent->BaseStyle()) style->IntFontSize = parentSize;
  TMeasure m;
  style->FontSize(m);
  float size = m.PxF();
  // The stored size is free of zoom: with Zoom 2, a measured 32 px is kept as 16. Zoom 0 means
  // none is set.
  if (style->Zoom != 0) size /= style->Zoom;
  // Nested relative sizes must stay finite.
  constexpr float kMaxFontSize = 10000.0f;
  // Must come before the cap: fmin ignores a NaN operand, so an invalid size would otherwise turn
  // into 10000.
  if (!std::isfinite(size) || size < 0) size = parentSize;
  style->IntFontSize = std::fmin(size, kMaxFontSize);
}

float TElement::DefaultFontSize() {
  return Document && Document->FDefaultFontSize > 0 ? Document->FDefaultFontSize : 16;
}

String TElement::DefaultFontName() {
  return Document ? Document->FDefaultFontName : TStyledHTMLNode::DefaultFontName();
}

THAlign TElement::DefaultTextAlign() { return Document ? Document->FDefaultTextAlign : thStart; }

uint32_t TElement::DefaultTextColor() {
  return Document ? Document->FDefaultTextColor : TStyledHTMLNode::DefaultTextColor();
}

void TElement::UpdatePseudoClasses() {
  FRulePseudoClasses = 0;
  UserAgentStyleSheet()->GetElementPseudoClasses(this, FRulePseudoClasses);
  if (Document && Document->Styles) Document->Styles->GetElementPseudoClasses(this, FRulePseudoClasses);
}

void TElement::NoteContainerRead(TStyledHTMLNode* AContainer, bool Horizontal, float Value) {
  // Set even when no container was found, so the document knows that its styles use container
  // queries.
  if (Document) Document->FUsesContainerQueries = true;
  if (!AContainer) return;
  const uint8_t bit = Horizontal ? 1 : 2;
  // Only the first read of an axis is kept: if 300 was noted, a later 320 changes nothing while
  // the bit is set. The test reads the shared view, so no record is made for it.
  if (AContainer->NodeRareData().CQReadMask & bit) return;
  TStyledNodeRareData& rare = AContainer->EnsureNodeRareData();
  rare.CQReadMask |= bit;
  (Horizontal ? rare.CQReadW : rare.CQReadH) = Value;
}

void TElement::StyleChanged(bool ForceRecalc) {
  // Cleared before the document is looked at, so a detached element is marked stale too.
  SetFlag(efStyleCalculated, false);
  if (!Document || !(Document->Active || ForceRecalc)) return;
  Document->Changed = true;
  if (TStyledHTMLNode* next = HtAsStyledNode(NextSibling())) next->SetFlag(efStyleCalculated, false);
}

// --- new virtual operations

bool TElement::HangContentTable() { return false; }

bool TElement::OwnsViewport() { return false; }

void TElement::NotifyParent(TElement* Sender, int32_t Param1, int32_t Param2) {
  if (TElement* parent = GetParent()) parent->NotifyParent(Sender, Param1, Param2);
}

void TElement::ParseStyles(const String&) {}

void TElement::RunEvent(const String& Event, uint32_t Shift) {
  if (Document) Document->AddElementEvent(this, Event, Shift);
}

void TElement::RunImmediateEvent(const String& Event) {
  THtScriptAdapter* adapter = Document ? Document->GetScriptAdapter() : nullptr;
  if (!adapter || Document->Event.Stopped) return;
  if (const String handler = GetAttribute(u"on" + Event); !handler.empty()) adapter->Run(this, Event, handler);
  // Fetched after the inline handler ran, since that script may register the element's first
  // listener and so create the record.
  const TElementRareData& rare = ElementRareData();
  if (!rare.FEventListeners) return;
  for (const TElementEventListener& l : *rare.FEventListeners)
    if (l.EventName == Event) {
      // Only the first listener of that name runs. Returning at once also means the loop never
      // goes on over a list the script may have changed.
      adapter->RunFunction(this, l.Func);
      return;
    }
}

void TElement::CalcTableColumns() {}

void TElement::ApplyUserSize() {
  TBaseElementStyle* s = BaseStyle();
  const bool outerSizing = s && (s->BoxSizing() == bsBorderbox || s->BoxSizing() == bsPaddingbox);
  const auto declare = [&](std::u16string_view Name, int32_t Size, float Delta) {
    if (Size <= 0) return;
    // With border-box or padding-box the declared size must include the inner deltas. A user width
    // of 200 with a delta of 20 gives "width:220px;", but "width:200px;" for a content box.
    const int64_t px = outerSizing ? Size + HtRound(Delta) : Size;
    const std::string digits = std::to_string(px);
    AddCSS(String(Name) + u":" + String(digits.begin(), digits.end()) + u"px;");
  };
  declare(u"width", GetUserWidth(), outerSizing ? InnerDeltaX() : 0);
  declare(u"height", GetUserHeight(), outerSizing ? InnerDeltaY() : 0);
  NotifyParent(this, 1, 0);
  EndSizing();
}

THtLineBlock* TElement::FirstRun() { return LineBlocks.Count() > 0 ? LineBlocks.GetBlock(0) : nullptr; }

// --- tree helpers

TElement* TElement::ChildElement(int32_t Index) const { return static_cast<TElement*>(FNodes->GetNode(Index)); }

namespace {

// A sibling that counts: not a text node, or a text node with something in it.
bool CountsAsSibling(THtNode* N) {
  TTextElement* t = HtAsTextElement(N);
  if (!t) return true;
  // Line breaks and blank texts do not count. The node's content is consulted when its display
  // text is empty.
  return !t->HasFlag(efLineBreak) && !t->Empty && !HtTrim(t->Text().empty() ? t->Content() : t->Text()).empty();
}

}  // namespace

TElement* TElement::NextNonEmptySibling() const {
  for (THtNode* n = NextSibling(); n; n = n->NextSibling())
    if (CountsAsSibling(n)) return From(n);
  return nullptr;
}

TElement* TElement::PreviousNonEmptySibling() const {
  // The position is looked up once and counted down. Without a parent it is -1, so the loop starts
  // at -2 and FParent is not touched.
  for (int32_t i = HtSiblingPosition(this) - 1; i >= 0; --i)
    if (THtNode* n = FParent->ChildNodes(i); CountsAsSibling(n)) return From(n);
  return nullptr;
}

int32_t HtSiblingPosition(const THtNode* N) {
  const THtNode* parent = N->Parent();
  return parent && parent->ChildNodeList() ? parent->ChildNodeList()->IndexOf(N) : -1;
}

void TElement::EnsureSelfFlow() {
  if (!SelfFlow) SelfFlow = std::make_unique<TFlow>(this);
}

void TElement::SetTextFlag(int32_t TextFlag, bool Value, bool RecursiveUp, bool RecursiveDown, TElement* StopElement) {
  // Iterative both ways: documents can be deeper than the stack allows.
  const auto apply = [&](TElement* E) {
    // Elements other than text nodes are passed over without effect, but the walk goes on through
    // them.
    if (TTextElement* t = HtAsTextElement(E); t && TextFlag >= 0 && TextFlag <= 15)
      t->SetTextFlagBit(THtTextFlag(TextFlag), Value);
  };
  apply(this);
  if (this == StopElement) return;
  if (RecursiveUp)
    for (TElement* p = GetParent(); p; p = p->GetParent()) {
      apply(p);
      // Upwards, StopElement still gets the flag and ends the walk. Downwards it also gets the
      // flag, but only its own subtree is skipped while its siblings are still visited.
      if (p == StopElement) break;
    }
  if (!RecursiveDown) return;
  std::vector<TElement*> stack{this};
  while (!stack.empty()) {
    TElement* e = stack.back();
    stack.pop_back();
    if (e != this) {
      apply(e);
      if (e == StopElement) continue;
    }
    // Pushed last to first, so the children come off the stack in document order.
    for (int32_t i = e->Count() - 1; i >= 0; --i)
      if (TElement* c = From(e->ChildNodes(i))) stack.push_back(c);
    for (TStyledHTMLNode* box : {e->After(), e->Before()})
      if (TElement* b = From(box)) stack.push_back(b);
  }
}

namespace {

bool FixedOrRunning(const TStyledHTMLNode* N) {
  const TBaseElementStyle* s = N->BaseStyle();
  return s && (s->Position() == epFixed || s->Position() == epRunning);
}

}  // namespace

bool TElement::InFixedLayer() {
  if (FixedOrRunning(this)) return true;
  // Without fixed attachments in the document the containers are not searched, so a box inside a
  // fixed one answers false.
  if (!Document || !Document->HasFixedAttachment) return false;
  for (TStyledHTMLNode* c = Container; c; c = c->Container) {
    if (FixedOrRunning(c)) return true;
    // A container that is its own container ends the chain; the loop would not stop otherwise.
    if (c->Container == c) break;
  }
  return false;
}

bool TElement::IsOutOfFlow() const {
  const TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || s->Float() != fNone;
}

namespace {

bool InlineLevel(TDisplayStyle D) {
  return D == dsInline || D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable;
}

}  // namespace

bool TElement::IsLineElement() {
  // A text node is judged by visibility alone, because the style it uses is its parent's, with the
  // parent's position and display.
  if (IsText()) return Visible();
  TBaseElementStyle* s = BaseStyle();
  if (!Visible() || !s) return false;
  const TElementPosition p = s->Position();
  return (p == epStatic || p == epRelative) && s->Float() == fNone && IsReplacedElement() && InlineLevel(s->Display());
}

namespace {

bool PageAreaUsable(const THtDocument* D) {
  const TRectF& r = D->FPageContentRect;
  // A page area under 16 px in either direction counts as none, and the callers then act as
  // outside paged output.
  return r.Right - r.Left >= 16 && r.Bottom - r.Top >= 16;
}

// The document, or its html element, positioned absolute or fixed without a transform
// or zoom: its boxes are placed against the page area.
bool AnchorsToPage(TElement* E) {
  if (E != E->Document && !(E->Tag() == u"html" && E->GetParent() == E->Document)) return false;
  TBaseElementStyle* s = E->BaseStyle();
  return s && (s->Position() == epAbsolute || s->Position() == epFixed) && !s->HasTransform() &&
         (s->Zoom == 1 || s->Zoom == 0);
}

}  // namespace

bool TElement::IsPageFixed() {
  TBaseElementStyle* s = BaseStyle();
  if (!Document || !Document->Paged || !s || s->Position() != epFixed || !PageAreaUsable(Document)) return false;
  if (HasAttribute(u"data-vyk-sheet-fixed")) return false;
  // The walk starts at the element itself. A fixed box inside an anchored html element is
  // therefore not page-fixed, though IsPageAnchored answers true for it.
  for (TElement* e = this; e; e = e->GetParent())
    if (AnchorsToPage(e)) return false;
  return true;
}

bool TElement::ClipsToPageArea() { return Document && Document->Paged && PageAreaUsable(Document) && AnchorsToPage(this); }

bool TElement::IsPageAnchored() {
  if (Document && Document->Paged && PageAreaUsable(Document))
    for (TElement* e = this; e; e = e->GetParent())
      if (AnchorsToPage(e)) return true;
  return IsPageFixed();
}

// --- events, sizing, animations

void TElement::AddEventListener(const String& EventName, TObject* Func) {
  TElementRareData& rare = EnsureElementRareData();
  if (!rare.FEventListeners) rare.FEventListeners = std::make_unique<std::vector<TElementEventListener>>();
  // Appended without a check for duplicates; the order of registration decides which one
  // RunImmediateEvent picks.
  rare.FEventListeners->push_back({EventName, Func});
}

void TElement::EndSizing() {
  SetFlag(efHSizeTracking, false);
  SetFlag(efVSizeTracking, false);
}

void TElement::DeleteAllAnimations() {
  if (Document) Document->DeleteElementAnimations(this, nullptr);
}

}  // namespace vyk
