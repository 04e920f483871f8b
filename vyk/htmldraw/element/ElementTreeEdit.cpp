// Moving, inserting and adding elements and markup with their document-order keys kept:
// Index grows in document order, counted in ten-thousandths (a whole number is
// THtDocument::kIndexSpacing). An inserted subtree takes keys spread over the gap
// between its new neighbours; when the gap has no room left the tree is numbered anew.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// Adds E and its descendants in document order.
void AddSubtreeInOrder(THtNode* E, std::vector<TStyledHTMLNode*>& Nodes) {
  THtNode* stop = E->Last()->NextNode();
  for (THtNode* n = E; n && n != stop; n = n->NextNode())
    if (TStyledHTMLNode* s = HtAsStyledNode(n)) Nodes.push_back(s);
}

// Every key of the tree E lies in, whole numbers in document order after the root's.
void RenumberTree(TElement* E) {
  if (E->Document) {
    E->Document->RecalcIndexes();
    return;
  }
  THtNode* root = E->Root();
  const TStyledHTMLNode* r = HtAsStyledNode(root);
  double key = r ? r->Index : 0;
  for (THtNode* n = root->NextNode(); n; n = n->NextNode())
    if (TStyledHTMLNode* s = HtAsStyledNode(n)) s->Index = key += THtDocument::kIndexSpacing;
}

// Keys for the subtrees of the siblings First .. Last, which now sit in the tree:
// between the node before First in document order and the one after Last's subtree, or
// whole numbers after the one before when nothing follows.
void KeyInPlace(TElement* First, TElement* Last) {
  std::vector<TStyledHTMLNode*> run;
  for (THtNode* e = First;; e = e->NextSibling()) {
    AddSubtreeInOrder(e, run);
    if (e == Last) break;
  }
  THtNode* before = First->PreviousNode();
  while (before && !HtAsStyledNode(before)) before = before->PreviousNode();
  THtNode* after = Last->Last()->NextNode();
  while (after && !HtAsStyledNode(after)) after = after->NextNode();
  const double n = double(run.size());
  const double low = before ? HtAsStyledNode(before)->Index : 0;
  const double high = after ? HtAsStyledNode(after)->Index : low + THtDocument::kIndexSpacing * (n + 1);
  if (high - low < n + 1) {
    RenumberTree(First);
    return;
  }
  // The mean of the neighbours for a single element, halves to even.
  for (size_t i = 0; i < run.size(); ++i) run[i]->Index = low + std::nearbyint((high - low) * double(i + 1) / (n + 1));
}

// Takes Elements (nulls aside) out of their parents' lists, one pass per list, where a
// search and a shift per element would grow with the square of a long list (the rows of
// a big table). Answers false, having changed nothing, where the moves one by one could
// differ or raise: an element that is To, stands in To already or holds To, or one
// listed twice.
bool TakeOutInOnePass(const TElement* To, std::span<TElement* const> Elements) {
  std::vector<const THtNode*> moving;
  std::vector<THtNodeList*> lists;
  moving.reserve(Elements.size());
  for (TElement* e : Elements) {
    if (!e) continue;
    if (e == To || e->Parent() == To) return false;
    moving.push_back(e);
    THtNodeList* list = e->Parent() ? e->Parent()->ChildNodeList() : nullptr;
    if (list && (lists.empty() || list != lists.back())) lists.push_back(list);
  }
  std::sort(moving.begin(), moving.end(), std::less<>());
  if (std::adjacent_find(moving.begin(), moving.end()) != moving.end()) return false;
  const auto isMoving = [&](const THtNode* N) {
    return std::binary_search(moving.begin(), moving.end(), N, std::less<>());
  };
  for (const THtNode* p = To->Parent(); p; p = p->Parent())
    if (isMoving(p)) return false;
  std::sort(lists.begin(), lists.end(), std::less<>());
  lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  std::vector<int32_t> at;
  for (THtNodeList* list : lists) {
    at.clear();
    for (int32_t i = 0; i < list->Count(); ++i)
      if (isMoving(list->GetNode(i))) at.push_back(i);
    list->ExtractPositions(at);
  }
  return true;
}

}  // namespace

void TElement::PlaceAfter(TElement* Reference, TElement* E) {
  if (Reference && Reference->Parent() != this) throw platform::Exception(u"Element not found");
  if (E == this || HasAsParent(E)) throw platform::Exception(u"An element cannot be inserted into itself");
  if (THtNode* old = E->Parent(); old && old->ChildNodeList()) old->ChildNodeList()->RemoveItem(E);
  // After the last child needs no search for the reference's place.
  const int32_t at = !Reference ? 0 : Reference == LastChild() ? Count() : HtSiblingPosition(Reference) + 1;
  GetNodes()->Insert(at, E);
  // A text node reads the new parent's style from here on.
  E->SetParent(this);
}

void TElement::InsertAfter(TElement* Reference, TElement* E) {
  if (!E || E == Reference) return;
  PlaceAfter(Reference, E);
  KeyInPlace(E, E);
  E->FindContainer();
}

void TElement::AppendChildren(std::span<TElement* const> Elements) {
  TElement* first = nullptr;
  TElement* last = Count() > 0 ? From(LastChild()) : nullptr;
  if (TakeOutInOnePass(this, Elements)) {
    THtNodeList* nodes = GetNodes();
    for (TElement* e : Elements) {
      if (!e) continue;
      nodes->Insert(nodes->Count(), e);
      e->SetParent(this);
      if (!first) first = e;
      last = e;
    }
  } else {
    for (TElement* e : Elements) {
      if (!e || e == last) continue;
      // The moved elements end the list: one moved again leaves the start of that run.
      if (e == first) first = From(e->NextSibling());
      PlaceAfter(last, e);
      if (!first) first = e;
      last = e;
    }
  }
  if (!first) return;
  KeyInPlace(first, last);
  for (TElement* e = first;; e = From(e->NextSibling())) {
    e->FindContainer();
    if (e == last) break;
  }
}

void TElement::AppendChild(TElement* E) {
  // Deliberately at the end, where script's appendChild puts it.
  TElement* last = Count() > 0 ? From(LastChild()) : nullptr;
  InsertAfter(last == E && Count() > 1 ? From(ChildNodes(Count() - 2)) : last, E);
}

TElement* TElement::Add(TElement* E) {
  AppendChild(E);
  return E;
}

TElement* TElement::InsertBefore(TElement* EBefore, TElement* E) {
  if (!EBefore || EBefore->Parent() != this) throw platform::Exception(u"Element not found");
  if (E == EBefore) return E;
  TElement* previous = From(EBefore->PreviousSibling());
  InsertAfter(previous == E ? From(E->PreviousSibling()) : previous, E);
  return E;
}

THtmlNode* TElement::AddHTML(const String& HTML) {
  THtmlNode* result = TStyledHTMLNode::AddHTML(HTML);
  if (Document) {
    // The parser numbered the new elements after every existing one.
    Document->FIndexesStale = true;
    Document->RecalcStyles();
  }
  return result;
}

THtNode* TElement::InsertHTML(const String& Html) {
  auto* wrapper = From(CreateChild(GetElementClass(u"div", nullptr)));
  if (!wrapper) return nullptr;
  wrapper->SetTag(u"div");
  InsertAfter(nullptr, wrapper);
  wrapper->THtmlNode::SetInnerHTML(Html);
  THtNode* first = wrapper->Count() > 0 ? wrapper->ChildNodes(0) : nullptr;
  wrapper->MoveChildrentoParent(true);
  DeleteChild(wrapper);
  if (Document) {
    Document->FIndexesStale = true;
    Document->RecalcStyles();
  }
  return first;
}

void TElement::AddZIndex(int32_t Z) { AddZLayer(Z); }

}  // namespace vyk
