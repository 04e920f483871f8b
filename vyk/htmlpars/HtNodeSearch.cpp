// Navigation and searches of THtNode.
#include "vyk/htmlpars/HtNode.h"

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

bool TagIn(const String& Tag, TagList Tags) {
  for (const auto& t : Tags)
    if (Tag == t) return true;
  return false;
}

}  // namespace

THtNode* THtNode::NextNode() const {
  // Children come first, in document order; the climb below is for a childless node.
  if (Count() > 0) return FNodes->GetNode(0);
  const THtNode* current = this;
  while (current->FParent && current->FParent->FNodes) {
    // The first ancestor with a following sibling supplies the result. From a text node that ends
    // the first li, the climb reaches that li and returns the second one. The loop stops at a node
    // without parent, so a root yields null.
    if (current->FNextSibling) return current->FNextSibling;
    current = current->FParent;
  }
  return nullptr;
}

THtNode* THtNode::PreviousNode() const {
  // The reverse of NextNode: the node just before is the deepest last descendant of the previous
  // sibling, or the parent when this is the first child.
  if (THtNode* previous = PreviousSibling()) return previous->Last();
  return FParent;
}

THtNode* THtNode::Last() {
  // Follows the last child downward; a childless node is its own result.
  THtNode* node = this;
  while (node->Count() > 0) node = node->FNodes->GetNode(node->FNodes->Count() - 1);
  return node;
}

THtNode* THtNode::LastChild() const { return Count() > 0 ? FNodes->GetNode(Count() - 1) : nullptr; }

THtNode* THtNode::FirstChildTag() const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    // Skips untagged nodes and also those tagged "!".
    if (!child->FTag.empty() && child->FTag != u"!"sv) return child;
  }
  return nullptr;
}

THtNode* THtNode::LastChildTag() const {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    THtNode* child = FNodes->GetNode(i);
    // Nodes tagged "!" do count here, unlike in FirstChildTag.
    if (!child->FTag.empty()) return child;
  }
  return nullptr;
}

int32_t THtNode::ChildIndex() const {
  if (!FParent || !FParent->FNodes) return 0;
  int32_t result = 0;
  for (int32_t i = 0; i < FParent->FNodes->Count(); ++i) {
    const THtNode* sibling = FParent->FNodes->GetNode(i);
    if (sibling == this) break;
    // Counts tagged siblings only. Among text, b, text, i the index of i is 1, whereas NodeIndex
    // gives 3.
    if (!sibling->FTag.empty()) ++result;
  }
  return result;
}

int32_t THtNode::NodeIndex() const {
  // -1 marks a node that is in no child list, while ChildIndex and TagIndex answer 0 for it.
  if (!FParent || !FParent->FNodes) return -1;
  return FParent->FNodes->IndexOf(this);
}

int32_t THtNode::TagIndex() const {
  if (!FParent || !FParent->FNodes) return 0;
  int32_t result = 0;
  for (int32_t i = 0; i < FParent->FNodes->Count(); ++i) {
    const THtNode* sibling = FParent->FNodes->GetNode(i);
    if (sibling == this) break;
    // A 0-based position among siblings of the same tag: the second td after a th has index 1.
    if (sibling->FTag == FTag) ++result;
  }
  return result;
}

THtNode* THtNode::Root() {
  THtNode* node = this;
  while (node->FParent) node = node->FParent;
  return node;
}

String THtNode::Path() const {
  String result = FTag;
  // Each ancestor is put in front, so the path reads from the root, as in "html/body/p". An
  // untagged node adds an empty step.
  for (const THtNode* p = FParent; p; p = p->FParent) result = p->FTag + u"/" + result;
  return result;
}

bool THtNode::HasAsParent(const THtNode* E) const {
  // A null E counts as an ancestor of every node; the node itself does not count as its own.
  if (!E) return true;
  for (const THtNode* p = FParent; p; p = p->FParent)
    if (p == E) return true;
  return false;
}

bool THtNode::HasParentTag(std::u16string_view ATag) const { return UpTo(ATag) != nullptr; }

THtNode* THtNode::UpTo(std::u16string_view ATag) const {
  // Starts at the parent, so the node itself is not tested, and the nearest match wins.
  for (THtNode* p = FParent; p; p = p->FParent)
    if (p->FTag == ATag) return p;
  return nullptr;
}

THtNode* THtNode::UpTo(TagList ATags) const {
  // The nearest ancestor with any of the tags wins, whatever their order in ATags.
  for (THtNode* p = FParent; p; p = p->FParent)
    if (TagIn(p->FTag, ATags)) return p;
  return nullptr;
}

// --- searches ---

THtNode* THtNode::NodebyName(std::u16string_view NodeName) const {
  if (Count() == 0) return nullptr;
  const size_t slash = NodeName.find(u'/');
  const std::u16string_view head = NodeName.substr(0, slash);
  THtNode* found = nullptr;
  // Takes the first child that matches the step and does not come back for another: "tr/td" gives
  // null when the first tr has no td, even if a later tr has one.
  for (int32_t i = 0; i < Count() && !found; ++i)
    if (FNodes->GetNode(i)->FTag == head) found = FNodes->GetNode(i);
  // A trailing slash is ignored, so "tr/" finds the same node as "tr".
  if (!found || slash == std::u16string_view::npos || slash + 1 == NodeName.size()) return found;
  return found->NodebyName(NodeName.substr(slash + 1));
}

THtNode* THtNode::FindNode(std::u16string_view NodeName) const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    if (child->FTag == NodeName) return child;
    // Depth first: a match deep inside an earlier child is found before a later direct child. The
    // starting node itself is not tested.
    if (THtNode* found = child->FindNode(NodeName)) return found;
  }
  return nullptr;
}

THtNode* THtNode::FindNodebyAttr(std::u16string_view NodeName, std::u16string_view AttrName,
                                 std::u16string_view AttrValue) const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    // An empty NodeName accepts every tag. With an empty AttrValue, a child without attributes
    // matches too, since its value reads as empty.
    if ((NodeName.empty() || child->FTag == NodeName) && child->GetAttribute(AttrName) == AttrValue) return child;
    if (THtNode* found = child->FindNodebyAttr(NodeName, AttrName, AttrValue)) return found;
  }
  return nullptr;
}

THtNode* THtNode::NodebyAttr(std::u16string_view AttrName, std::u16string_view AttrValue) const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    // Testing for presence first keeps an empty AttrValue from matching children that lack the
    // attribute. Only direct children are searched.
    if (child->HasAttribute(AttrName) && child->GetAttribute(AttrName) == AttrValue) return child;
  }
  return nullptr;
}

THtNode* THtNode::NodebyNameAttr(std::u16string_view NodeName, std::u16string_view AttrName,
                                 std::u16string_view AttrValue) const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    if (child->FTag == NodeName && child->HasAttribute(AttrName) && child->GetAttribute(AttrName) == AttrValue)
      return child;
  }
  return nullptr;
}

THtNode* THtNode::NodebyNameIndex(std::u16string_view AName, int32_t Index) const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    // Index goes down only on a child with the right tag, so it counts matches from 0: with
    // children p, b, p, Index 1 gives the second p.
    if (child->FTag == AName && Index-- == 0) return child;
  }
  return nullptr;
}

}  // namespace vyk
