/*
 * Builds HTML nodes, moves children between nodes, numbers elements and re-decodes text read in
 * the wrong encoding. The moving methods keep two things in step: a child's parent pointer and the
 * one list that holds it. Recode walks a subtree and passes its contents and attribute values
 * through HtRecodeString. HtInitializeHtmlNode publishes the node class and a table of adapters
 * through which node lists reach the HTML operations; the adapters skip nodes that are not HTML
 * nodes.
 */
#include "vyk/htmlpars/HtmlNode.h"

#include <string>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

HT_NODE_CLASS_IMPL(THtmlNode, THtNode);

THtmlNode::THtmlNode() = default;

THtmlNode::THtmlNode(const String& ATag) {
  SetTag(ATag);
  if (!ATag.empty()) TagType = htIdent;
}

THtmlNode* THtmlNode::Create(const String& ATag, THtNodeClass NodeClass) {
  THtNode* node = NodeClass->Create();
  // NodeClass may be any node class, so the check must come before the cast. The rejected node has
  // no other owner and is deleted before the throw; on success the caller holds the new node.
  if (!HtIsHtmlNode(node)) {
    delete node;
    throw platform::Exception(u"THtmlNode.Create: not an HTML node class");
  }
  THtmlNode* result = static_cast<THtmlNode*>(node);
  result->SetTag(ATag);
  if (!ATag.empty()) result->TagType = htIdent;
  return result;
}

void THtmlNode::AfterParse() {}

// --- text ---

void THtmlNode::SetInnerText(const String& Value) {
  THtNode* keep = nullptr;
  if (Count() > 0) {
    THtNode* first = THtNode::GetNode(0);
    const int32_t stop = first->Tag().empty() ? 1 : 0;
    // Deletes from the end so the remaining indexes do not shift. Children text, b, i lose 2 and
    // then 1, and the text is reused; b, text lose both, and a new text child is made below.
    for (int32_t i = Count() - 1; i >= stop; --i) FNodes->Delete(i);
    if (stop == 1) keep = first;
  }
  if (!keep) {
    THtNodeClass textClass = GetElementClass(u"", nullptr);
    // A table without a text class: the node's own class still holds a text.
    keep = AddChild(textClass ? textClass : ClassType());
  }
  keep->SetContent(Value);
}

// --- moving children ---

void THtmlNode::MoveChildrentoParent(bool ABefore) {
  THtNode* parent = FParent;
  if (!parent || !FNodes) return;
  // With this node at index 2 and children a and b, "before" places them at 2 and 3 and pushes the
  // node to 4; "after" places them at 3 and 4.
  int32_t index = NodeIndex() + (ABefore ? 0 : 1);
  THtNodeList* target = parent->GetNodes();
  for (int32_t i = 0; i < FNodes->Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    child->SetParent(parent);
    target->Insert(index++, child);
  }
  // The children live on in the parent's list.
  FNodes->SetOwnsObjects(false);
  FNodes->Clear();
  // Ownership is switched back on so that children added later are freed with the list.
  FNodes->SetOwnsObjects(true);
}

void THtmlNode::MoveChildrento(THtNode* E, int32_t Index) {
  if (!E || !FNodes) return;
  THtNodeList* target = E->GetNodes();
  if (Index == -1) Index = target->Count();
  int32_t i = 0;
  // Removing a child slides the next one into position i, so i advances only past E, which may
  // itself be one of the children.
  while (i < FNodes->Count()) {
    THtNode* child = FNodes->GetNode(i);
    if (child == E) {
      ++i;
      continue;
    }
    child->SetParent(E);
    target->Insert(Index++, child);
    // The child already belongs to E here, so this relies on RemoveItem unlinking it without
    // freeing it.
    FNodes->RemoveItem(child);
  }
}

void THtmlNode::MoveNode(THtNode* OldNode, THtNode* NewNode) {
  THtNodeList* nodes = GetNodes();
  // Both nodes should be children of this one, as their indexes are passed on unchecked.
  nodes->Move(nodes->IndexOf(OldNode), nodes->IndexOf(NewNode));
}

// --- numbering ---

void THtmlNode::EnumerateElements() {
  int32_t number = 0;
  for (THtNode* node = this; node; node = node->NextNode()) {
    // Skipped nodes use up no number, so the "_id" values run without gaps from 0.
    if (node->Tag().empty() || node->TagType == htComment || node->TagType == htDirective) continue;
    const String text = platform::AsciiToString(std::to_string(number));
    node->SetAttr(u"_id", text);
    const String& tag = node->Tag();
    // The length test comes first and keeps the index into the ten-letter literal in range. The
    // comparison ignores ASCII letter case.
    bool isDataPacket = tag.size() == 10;
    for (size_t k = 0; isDataPacket && k < tag.size(); ++k) {
      char16_t c = tag[k];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      isDataPacket = c == u"datapacket"[k];
    }
    if (isDataPacket && node->GetAttribute(u"id").empty()) node->SetAttr(u"id", text);
    ++number;
  }
}

int32_t THtmlNode::AbsoluteTagIndex() {
  THtNode* root = Root();
  // The root is 0 and is not counted for the others, even when tagged: under html, with children
  // head and body, an empty head makes body 2. A text node gets the number of tagged nodes before
  // it.
  if (root == this) return 0;
  int32_t result = 0;
  for (THtNode* node = root->NextNode(); node; node = node->NextNode()) {
    if (!node->Tag().empty()) ++result;
    if (node == this) break;
  }
  return result;
}

// --- re-decoding ---

String HtRecodeString(const String& s, THtmlEncoding Encoding, uint32_t Codepage) {
  if (Encoding != heUTF8 && Encoding != heANSI) return s;
  const std::string bytes = platform::StringToAnsi(s);
  // Deliberately left as it is when it does not turn back into the same 8-bit text:
  // it did not come from 8-bit bytes, and re-decoding would turn it into "?".
  if (platform::AnsiToString(bytes) != s) return s;
  switch (Encoding) {
    case heUTF8:
      // Where the 8-bit form is Windows-1252, the two characters U+00C3 U+00A9 become bytes C3 A9
      // and come back as the single U+00E9.
      return platform::Utf8ToString(bytes);
    case heANSI: {
      // Code page 0 changes nothing: the check above has just shown that this conversion gives s.
      if (Codepage == 0) return platform::AnsiToString(bytes);
      try {
        return platform::DecodeCodePage(static_cast<int>(Codepage), bytes);
      } catch (const platform::EInOutError&) {
        // A code page the platform cannot decode leaves the text as it was read.
        return s;
      }
    }
    default:
      return s;
  }
}

void THtmlNode::Recode(THtmlEncoding Encoding, uint32_t Codepage) {
  // Pre-order over the node's own subtree, without recursion.
  THtNode* node = this;
  while (node) {
    HtBumpIdGeneration();
    if (!node->Content().empty()) node->SetContent(HtRecodeString(node->Content(), Encoding, Codepage));
    if (THtAttributes* a = node->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i) a->SetValue(i, HtRecodeString(a->GetValue(i), Encoding, Codepage));
    if (node->Count() > 0) {
      node = node->GetNode(0);
      continue;
    }
    while (node != this && !node->NextSibling()) node = node->Parent();
    // The climb stops at this node, so its own siblings are not touched, and coming back to it
    // ends the walk.
    node = node == this ? nullptr : node->NextSibling();
  }
}

// --- start-up: the plain HTML node class and the node-list HTML operations ---

namespace {

// Null for a null node or one of another class. The adapters below then do nothing, or answer
// false or an empty string.
THtmlNode* HtmlOf(THtNode* Node) { return HtIsHtmlNode(Node) ? static_cast<THtmlNode*>(Node) : nullptr; }

void OpCSS(THtNode* Node, const String& Value) {
  if (THtmlNode* n = HtmlOf(Node)) n->CSS(Value);
}
void OpAddClass(THtNode* Node, std::u16string_view ClassName) {
  if (THtmlNode* n = HtmlOf(Node)) n->AddClass(ClassName);
}
void OpRemoveClass(THtNode* Node, std::u16string_view ClassName) {
  if (THtmlNode* n = HtmlOf(Node)) n->RemoveClass(ClassName);
}
bool OpHasClass(THtNode* Node, std::u16string_view ClassName) {
  THtmlNode* n = HtmlOf(Node);
  return n && n->HasClass(ClassName);
}
String OpGetInnerText(THtNode* Node) {
  THtmlNode* n = HtmlOf(Node);
  return n ? n->GetInnerText() : String();
}
String OpGetInnerHTML(THtNode* Node) {
  THtmlNode* n = HtmlOf(Node);
  return n ? n->GetInnerHTML() : String();
}
void OpSetInnerHTML(THtNode* Node, const String& Value) {
  if (THtmlNode* n = HtmlOf(Node)) n->SetInnerHTML(Value);
}

}  // namespace

void HtInitializeHtmlNode() {
  HtHtmlNodeClass = &THtmlNode::ClassInfo;
  // The entries are matched by position. Several share a signature, such as OpAddClass and
  // OpRemoveClass, so a swap would compile and call the wrong operation.
  HtNodeListHtmlOps = {OpCSS, OpAddClass, OpRemoveClass, OpHasClass, OpGetInnerText, OpGetInnerHTML, OpSetInnerHTML};
}

void HtFinalizeHtmlNode() {
  HtNodeListHtmlOps = {};
  HtHtmlNodeClass = &THtNode::ClassInfo;
}

}  // namespace vyk
