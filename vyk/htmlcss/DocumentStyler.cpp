#include "vyk/htmlcss/DocumentStyler.h"

#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSSelfStyles.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/TokenType.h"

namespace vyk {

namespace {

// Font sizes are kept within this range, so that nested relative sizes stay finite.
constexpr float kMaxFontSize = 10000.0f;

// Comments, directives and character data carry a tag-like name but are no elements.
bool IsElement(THtNode* N) {
  const THTMLTokenType t = N->TagType;
  return !N->Tag().empty() && t != htComment && t != htDirective && t != htCData && t != htString && t != htSpace;
}

constexpr TCSSPseudo kStructural = CSSPseudoBit(pcRoot) | CSSPseudoBit(pcFirstChild) | CSSPseudoBit(pcLastChild) |
                                   CSSPseudoBit(pcOnlyChild) | CSSPseudoBit(pcFirstOfType) |
                                   CSSPseudoBit(pcLastOfType) | CSSPseudoBit(pcOnlyOfType) | CSSPseudoBit(pcEmpty) |
                                   CSSPseudoBit(pcLink);

// The pseudo-classes an element has by itself: root, empty, link.
TCSSPseudo OwnState(TStyledHTMLNode* E) {
  TCSSPseudo state = 0;
  THtNode* parent = E->Parent();
  if (!parent || !IsElement(parent) || E->Tag() == u"html") state |= CSSPseudoBit(pcRoot);
  bool empty = true;
  for (int32_t i = 0; i < E->Count() && empty; ++i) {
    THtNode* c = E->ChildNodes(i);
    empty = !IsElement(c) && (c->TagType == htComment || c->Content().empty());
  }
  if (empty) state |= CSSPseudoBit(pcEmpty);
  if ((E->Tag() == u"a" || E->Tag() == u"area") && E->HasAttribute(u"href")) state |= CSSPseudoBit(pcLink);
  return state;
}

// :checked follows the markup on the elements that have a checked state: a check box or
// radio button with a checked attribute, an option with a selected attribute
// (https://html.spec.whatwg.org/multipage/semantics-other.html#selector-checked). Other
// elements keep what code applied. Answers whether E has such a state.
bool MarkupChecked(TStyledHTMLNode* E, bool& Checked) {
  if (E->Tag() == u"option") {
    Checked = E->HasAttribute(u"selected");
    return true;
  }
  if (E->Tag() != u"input") return false;
  const String type = CSSLowerText(E->GetAttribute(u"type"));
  if (type != u"checkbox" && type != u"radio") return false;
  Checked = E->HasAttribute(u"checked");
  return true;
}

// The positional pseudo-classes of every element child of Parent, in one pass each way.
void ChildStates(THtNode* Parent, std::vector<TCSSPseudo>& States) {
  const int32_t n = Parent->Count();
  States.assign(size_t(n), 0);
  std::vector<int32_t> elements;
  for (int32_t i = 0; i < n; ++i)
    if (IsElement(Parent->ChildNodes(i))) elements.push_back(i);
  if (elements.empty()) return;
  States[size_t(elements.front())] |= CSSPseudoBit(pcFirstChild);
  States[size_t(elements.back())] |= CSSPseudoBit(pcLastChild);
  if (elements.size() == 1) States[size_t(elements.front())] |= CSSPseudoBit(pcOnlyChild);
  std::unordered_set<std::u16string_view> seen;
  for (int32_t i : elements)
    if (seen.insert(Parent->ChildNodes(i)->Tag()).second) States[size_t(i)] |= CSSPseudoBit(pcFirstOfType);
  seen.clear();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (seen.insert(Parent->ChildNodes(*it)->Tag()).second) {
      TCSSPseudo& st = States[size_t(*it)];
      st |= CSSPseudoBit(pcLastOfType);
      if (st & CSSPseudoBit(pcFirstOfType)) st |= CSSPseudoBit(pcOnlyOfType);
    }
}

// The pseudo-classes an element has by its place in the tree.
TCSSPseudo StructuralState(TStyledHTMLNode* E) {
  TCSSPseudo state = OwnState(E);
  THtNode* parent = E->Parent();
  if (!parent) return state | CSSPseudoBit(pcFirstChild) | CSSPseudoBit(pcLastChild) | CSSPseudoBit(pcOnlyChild) |
                     CSSPseudoBit(pcFirstOfType) | CSSPseudoBit(pcLastOfType) | CSSPseudoBit(pcOnlyOfType);
  std::vector<TCSSPseudo> states;
  ChildStates(parent, states);
  for (int32_t i = 0; i < parent->Count(); ++i)
    if (parent->ChildNodes(i) == E) return state | states[size_t(i)];
  return state;
}

// The cache key of an element's own declarations: the style attribute alone, or, with
// hints or declarations added by code, the three texts each behind its length (a form
// no style attribute of its own can take).
String OwnSheetKey(TStyledHTMLNode* E) {
  String style = E->GetAttribute(u"style");
  if (E->FHintSelfStyle.empty() && E->FVirtualSelfStyle.empty() && (style.empty() || style[0] != u'\x01'))
    return style;
  String key(1, u'\x01');
  for (const String* part : {&E->FHintSelfStyle, &style}) {
    for (char c : std::to_string(part->size())) key.push_back(char16_t(c));
    key.push_back(u':');
    key += *part;
  }
  key += E->FVirtualSelfStyle;
  return key;
}

}  // namespace

TDocumentStyler::TDocumentStyler(THtNode* ARoot)
    : FRoot(ARoot),
      FMedia(cmScreen),
      FAuthor(std::make_unique<TCSSStyleSheet>()),
      FSelfStyles(std::make_unique<TSelfStyles>()),
      FList(std::make_unique<TCSSWeightList>()) {
  // The default sheet's rules (paragraph margins in cells and at the top of the body,
  // the font and alignment tables start from) stand at the user-agent level of every
  // document styled here.
  if (TCSSStyleSheet* defaults = DefaultStyleSheet()) FAuthor->Assign(*defaults);
  String text;
  for (THtNode* n = FRoot; n; n = n->NextNode()) {
    if (n->Tag() != u"style" || !IsElement(n)) continue;
    const String media = n->GetAttribute(u"media");
    if (!media.empty() && !CSSKeywordIs(media, u"all") && !CSSKeywordIs(media, u"screen")) continue;
    text += n->TextContent();
    text += u"\n";
  }
  if (!text.empty()) FAuthor->Parse(text);
}

TDocumentStyler::~TDocumentStyler() {
  // The cached own sheets go with the cache; the nodes only forget them.
  for (THtNode* n = FRoot; n; n = n->NextNode())
    if (TStyledHTMLNode* s = HtAsStyledNode(n))
      if (s->SelfStyleSheet && !s->SelfStyleSheet->Key.empty()) s->ClearSelfStyle();
}

void TDocumentStyler::AddSheet(const String& Text) { FAuthor->Parse(Text); }

void TDocumentStyler::SetMedia(TCSSMedia AMedia, int32_t AWidth, int32_t AHeight) {
  FMedia = AMedia;
  FWidth = AWidth;
  FHeight = AHeight;
}

TCSSStyleSheet* TDocumentStyler::OwnSheet(TStyledHTMLNode* E) {
  // A private sheet the node keeps up to date itself (declarations added to it).
  if (E->HasFlag(efSelfStyleProcessed) && E->SelfStyleSheet && E->SelfStyleSheet->Key.empty())
    return E->SelfStyleSheet;
  // The flag alone cannot tell a style attribute that changed since.
  const String text = OwnSheetKey(E);
  if (E->HasFlag(efSelfStyleProcessed) && (E->SelfStyleSheet ? E->SelfStyleSheet->Key == text : text.empty()))
    return E->SelfStyleSheet;
  E->ClearSelfStyle();
  if (!text.empty()) {
    TCSSStyleSheet* sheet = FSelfStyles->FindSS(text);
    if (!sheet) sheet = FSelfStyles->AddSS(text, E->BuildSelfStyleSheet());
    ++sheet->RefCounter;
    E->SelfStyleSheet = sheet;
  }
  E->SetFlag(efSelfStyleProcessed, true);
  return E->SelfStyleSheet;
}

void TDocumentStyler::ApplyFontSize(TStyledHTMLNode* E) {
  TBaseElementStyle* style = E->BaseStyle();
  TStyledHTMLNode* parent = E->StyledParent();
  const bool hasParent = parent && parent->BaseStyle();
  const float parentSize = hasParent ? parent->BaseStyle()->IntFontSize : E->DefaultFontSize();
  // The root's own size is the base its relative sizes refer to.
  if (!hasParent) style->IntFontSize = parentSize;
  TMeasure m;
  style->FontSize(m);
  float size = m.PxF();
  if (style->Zoom > 0) size /= style->Zoom;
  if (!std::isfinite(size) || size < 0) size = parentSize;
  style->IntFontSize = std::fmin(size, kMaxFontSize);
}

bool TDocumentStyler::StyleElement(TStyledHTMLNode* E) { return StyleElement(E, StructuralState(E)); }

bool TDocumentStyler::StyleElement(TStyledHTMLNode* E, TCSSPseudo Structural) {
  if (!E->BaseStyle()) E->CreateStyle();
  if (E->FClassHashes.empty() && E->HasAttribute(u"class")) E->ParseClassNames();
  TBaseElementStyle* style = E->BaseStyle();
  if (style->FLastProps.empty()) style->SaveLastProps();
  style->CurrentPC = (style->CurrentPC & ~kStructural) | Structural;
  bool checked = false;
  if (MarkupChecked(E, checked))
    style->CurrentPC = checked ? style->CurrentPC | CSSPseudoBit(pcChecked) : style->CurrentPC & ~CSSPseudoBit(pcChecked);
  style->FRegistry = FAuthor.get();
  style->Reset(false);
  TStyledHTMLNode* parent = E->StyledParent();
  if (parent && parent->BaseStyle()) style->Inherit(parent->BaseStyle());
  FList->Clear();
  TCSSStyleSheet* ua = UserAgentStyleSheet();
  ua->GetElementSelectors(E, *FList, ua->Main.get(), 0);
  FAuthor->GetElementSelectors(E, *FList, FAuthor->Main.get(), 0);
  if (TCSSStyleSheet* own = OwnSheet(E)) own->GetAllSelectors(*FList);
  style->ApplyCascade(*FList, false);
  ApplyFontSize(E);
  bool recalc = false, repaint = false;
  const bool changed = style->StyleChanged(recalc, repaint);
  if (recalc) E->SetFlag(efNeedRecalc, true);
  style->FLastProps.clear();
  E->SetFlag(efStyleCalculated, true);
  return changed;
}

int32_t TDocumentStyler::StyleAll() {
  // Parents before children, in document order; the positional states of a node's
  // children are found in one pass over them.
  int32_t count = 0;
  FAuthor->TestMediaSets(FMedia, FWidth, FWidth, FHeight, FHeight);
  std::vector<std::pair<THtNode*, TCSSPseudo>> stack;
  stack.push_back({FRoot, 0});
  bool top = true;
  std::vector<TCSSPseudo> states;
  while (!stack.empty()) {
    auto [n, position] = stack.back();
    stack.pop_back();
    TStyledHTMLNode* e = HtAsStyledNode(n);
    if (e && IsElement(n)) {
      StyleElement(e, top ? StructuralState(e) : OwnState(e) | position);
      ++count;
    }
    top = false;
    ChildStates(n, states);
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back({n->ChildNodes(i), states[size_t(i)]});
  }
  return count;
}

}  // namespace vyk
