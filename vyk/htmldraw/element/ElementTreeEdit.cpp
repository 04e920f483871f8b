// Moving, inserting and adding elements and markup with their document-order keys kept:
// Index grows in document order, counted in ten-thousandths (a whole number is
// THtDocument::kIndexSpacing). An inserted subtree takes keys spread over the gap
// between its new neighbours; when the gap has no room left the tree is numbered anew.
#include <cmath>
#include <vector>

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// The nodes from First to the end of Last's subtree (First and Last siblings, First not
// after Last) in document order.
std::vector<TStyledHTMLNode*> SubtreesInOrder(THtNode* First, THtNode* Last) {
  std::vector<TStyledHTMLNode*> nodes;
  THtNode* stop = Last->Last()->NextNode();
  for (THtNode* n = First; n && n != stop; n = n->NextNode())
    if (TStyledHTMLNode* s = HtAsStyledNode(n)) nodes.push_back(s);
  return nodes;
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

// Keys for the subtrees of the siblings First to Last, which now sit in the tree: between
// the node before First in document order and the one after Last's subtree, or whole
// numbers after the one before when nothing follows.
void KeyInPlace(TElement* First, TElement* Last) {
  const std::vector<TStyledHTMLNode*> subtree = SubtreesInOrder(First, Last);
  THtNode* before = First->PreviousNode();
  while (before && !HtAsStyledNode(before)) before = before->PreviousNode();
  THtNode* after = Last->Last()->NextNode();
  while (after && !HtAsStyledNode(after)) after = after->NextNode();
  const double n = double(subtree.size());
  const double low = before ? HtAsStyledNode(before)->Index : 0;
  const double high = after ? HtAsStyledNode(after)->Index : low + THtDocument::kIndexSpacing * (n + 1);
  if (high - low < n + 1) {
    RenumberTree(First);
    return;
  }
  // The mean of the neighbours for a single element, halves to even.
  for (size_t i = 0; i < subtree.size(); ++i)
    subtree[i]->Index = low + std::nearbyint((high - low) * double(i + 1) / (n + 1));
}

}  // namespace

void TElement::InsertAfter(TElement* Reference, TElement* E) {
  if (!E || E == Reference) return;
  if (Reference && Reference->Parent() != this) throw platform::Exception(u"Element not found");
  if (E == this || HasAsParent(E)) throw platform::Exception(u"An element cannot be inserted into itself");
  if (THtNode* old = E->Parent(); old && old->ChildNodeList()) old->ChildNodeList()->RemoveItem(E);
  GetNodes()->Insert(Reference ? HtSiblingPosition(Reference) + 1 : 0, E);
  // A text node reads the new parent's style from here on.
  E->SetParent(this);
  KeyInPlace(E, E);
  E->FindContainer();
}

void TElement::AppendChildren(const std::vector<TElement*>& Children) {
  // Keyed once at the end: keyed one by one, each subtree took the whole gap left after
  // the one before, and a long run renumbered the document every few children.
  TElement* first = nullptr;
  TElement* last = nullptr;
  for (TElement* E : Children) {
    if (!E || E == this) continue;
    if (HasAsParent(E)) throw platform::Exception(u"An element cannot be inserted into itself");
    if (THtNode* old = E->Parent(); old && old->ChildNodeList()) old->ChildNodeList()->RemoveItem(E);
    GetNodes()->Add(E);
    E->SetParent(this);
    if (!first) first = E;
    last = E;
  }
  if (!first) return;
  KeyInPlace(first, last);
  for (TElement* E : Children)
    if (E && E != this) E->FindContainer();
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
