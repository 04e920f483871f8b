/*
 * Puts the shared-pointer XML interfaces on top of the TxmlNode tree. The wrappers forward to a
 * node, converting UTF-16 names to the ANSI names the tree takes, while attribute values go
 * through as UTF-16. NodeOf gets the tree node out of an interface argument, and WrapNode wraps a
 * node on its way back to the caller; null passes through both. Attribute lists and node lists are
 * created on request, and a node list searches the tree only when it is asked for something.
 */
#include "base/XMLImpl.h"

#include "base/Tokens.h"
#include "base/xXML.h"
#include "platform/rtl/CodePage.h"

namespace base {

namespace {

using platform::AnsiToString;
using platform::StringToAnsi;

// CR, LF and CRLF each end one line. Blank lines in between are kept, but a closing line break
// adds none: "a=1", CRLF, CRLF, "b=2", LF gives "a=1", an empty line and "b=2".
std::vector<String> SplitTextLines(std::u16string_view text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      // Steps over the LF of a CRLF pair, which would otherwise count as a blank line of its own.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace

TxmlNode* NodeOf(const IXMLNodePtr& node) {
  if (!node) return nullptr;
  // An interface that is not backed by a native node raises instead of giving null, so callers can
  // take a null result to mean that null was passed in.
  auto* native = dynamic_cast<INativeXMLNode*>(node.get());
  if (!native) throw EIntfCastError();
  return native->Get_TXMLNode();
}

IXMLNodePtr WrapNode(TxmlNode* node) {
  if (!node) return nullptr;
  // Each call makes a new wrapper, so two pointers to the same node differ. To tell whether they
  // mean one node, compare what NodeOf gives.
  return std::make_shared<TXMLNodeWrap>(node);
}

// ---- TAttributeList ----

void TAttributeList::SetText(const String& value) {
  // Nothing is cleared first; the lines are set on top of the attributes already there.
  for (const String& line : SplitTextLines(value)) {
    size_t eq = line.find(u'=');
    String name = line.substr(0, eq);
    // Only the first '=' separates: "a=b=c" sets a to "b=c". A line without one is all name, with
    // an empty value.
    String text = eq == String::npos ? String() : line.substr(eq + 1);
    FNode->SetValues(StringToAnsi(name), text);
  }
}

String TAttributeList::GetText() { return AnsiToString(FNode->AttrText()); }

String TAttributeList::GetValue(const String& name) { return FNode->GetValues(StringToAnsi(name)); }

void TAttributeList::SetValue(const String& name, const String& value) {
  FNode->SetValues(StringToAnsi(name), value);
}

String TAttributeList::GetItem(int32_t index) {
  // Count is 0 while the node has no attribute list, so this test also keeps the Attributes()
  // pointer below from being null.
  if (index < 0 || index >= Count()) throw EListError(index);
  FNode->GetValues("");  // prepares the node
  const TAttrRec& rec = FNode->Attributes()->GetItem(index);
  return AnsiToString(rec.Name) + u"=" + rec.Value;
}

String TAttributeList::GetName(int32_t index) {
  if (index < 0 || index >= Count()) throw EListError(index);
  return AnsiToString(FNode->Attributes()->GetItem(index).Name);
}

// A node may have no attribute list at all, which counts as an empty one.
int32_t TAttributeList::Count() { return FNode->Attributes() ? FNode->Attributes()->Count() : 0; }

void TAttributeList::Clear() {
  if (FNode->Attributes()) FNode->Attributes()->Clear();
}

// ---- TXMLNodeWrap ----

String TXMLNodeWrap::GetPath() { return AnsiToString(FNode->Path()); }

IXMLNodePtr TXMLNodeWrap::GetNode(int32_t index) {
  // Only a negative index is refused here; the upper bound is left to GetNodes.
  if (index < 0) throw EListError(index);
  return WrapNode(FNode->GetNodes(index));
}

String TXMLNodeWrap::GetName() { return AnsiToString(FNode->Name()); }
void TXMLNodeWrap::SetName(const String& value) { FNode->SetName(StringToAnsi(value)); }

String TXMLNodeWrap::GetValues(const String& name) { return GetAttr()->GetValue(name); }
void TXMLNodeWrap::SetValues(const String& name, const String& value) { GetAttr()->SetValue(name, value); }

// "1" and "true" in any ASCII case are true; any other text, the empty one included, is false.
// SetValueBool writes "True" or "False", which read back correctly.
bool TXMLNodeWrap::GetValueBool(const String& name) { return TextInArray(GetValues(name), {u"1", u"True"}); }
void TXMLNodeWrap::SetValueBool(const String& name, bool value) { SetValues(name, value ? u"True" : u"False"); }

int32_t TXMLNodeWrap::GetValueInt(const String& name) { return FNode->GetValueInt(StringToAnsi(name)); }
void TXMLNodeWrap::SetValueInt(const String& name, int32_t value) { FNode->SetValueInt(StringToAnsi(name), value); }

String TXMLNodeWrap::GetValue() { return FNode->GetValue(); }
void TXMLNodeWrap::SetValue(const String& value) { FNode->SetValue(value); }

IAttributeListPtr TXMLNodeWrap::GetAttr() {
  // Created on first use and then shared by later calls. It is bound to the current node, which is
  // why Remove drops it together with FNode.
  if (!FAttr) FAttr = std::make_shared<TAttributeList>(FNode);
  return FAttr;
}

IXMLNodePtr TXMLNodeWrap::GetParent() { return WrapNode(FNode->Parent()); }
void TXMLNodeWrap::SetParent(const IXMLNodePtr& value) { FNode->SetParent(NodeOf(value)); }

double TXMLNodeWrap::GetValueDate(const String& name) { return FNode->GetValueDate(StringToAnsi(name)); }
void TXMLNodeWrap::SetValueDate(const String& name, double value) { FNode->SetValueDate(StringToAnsi(name), value); }

bool TXMLNodeWrap::ValueExists(const String& attr) { return FNode->ValueExists(StringToAnsi(attr)); }
int32_t TXMLNodeWrap::Count() { return FNode->Count(); }
void TXMLNodeWrap::Clear() { FNode->Clear(); }
IXMLNodePtr TXMLNodeWrap::Insert(int32_t index) { return WrapNode(FNode->Insert(index)); }
void TXMLNodeWrap::Delete(int32_t index) { FNode->Delete(index); }
// The converted string lives until the end of this statement, so the view is valid during the call
// but not after it.
void TXMLNodeWrap::Delete(const String& name) { FNode->Delete(std::string_view(StringToAnsi(name))); }

void TXMLNodeWrap::Remove() {
  // The wrapper lets go of the node and the cached attribute list before the node is removed, so
  // it keeps no pointer to it; the local copy serves the last call. FNode is null from here on, so
  // methods that go through it must not be called on this wrapper again.
  TxmlNode* node = FNode;
  FNode = nullptr;
  FAttr.reset();
  node->Remove();
}

void TXMLNodeWrap::Swap(const IXMLNodePtr& node) {
  TxmlNode* other = NodeOf(node);
  TxmlNode* parent = FNode->Parent();
  // Positions are exchanged in the parent's child list, so a node without a parent cannot be
  // swapped.
  if (!parent) throw EListError(-1);
  // An index means something only within one parent. A null node or one under another parent is
  // passed on as -1 rather than as a position in the wrong list.
  int otherIndex = other && other->Parent() == parent ? other->Index() : -1;
  parent->Exchange(FNode->Index(), otherIndex);
}

IXMLNodePtr TXMLNodeWrap::FindNode(const String& nodeName, bool create) {
  return WrapNode(FNode->GetNode(StringToAnsi(nodeName), create));
}

IXMLNodePtr TXMLNodeWrap::FindNodeByAttr(const String& nodeName, const String& attr, const String& value,
                                         bool create) {
  const std::string name = StringToAnsi(nodeName);
  TxmlNode* hit = FNode->GetNodeAttr(name, StringToAnsi(attr), value);
  if (!hit && create) {
    // Tested only after the search has missed, so an existing node can still be found by such a
    // name. Add would receive the whole text as a single node name, and raising first leaves the
    // tree unchanged.
    if (name.find('\\') != std::string::npos) throw platform::Exception(String(u"not implemented"));
    // The new child gets the attribute that was searched for, so it matches the request that
    // created it.
    hit = FNode->Add(name);
    hit->SetValues(StringToAnsi(attr), value);
  }
  return WrapNode(hit);
}

IXMLNodePtr TXMLNodeWrap::FindNodeByAttrRecursive(const String& nodeName, const String& attr, const String& value) {
  return WrapNode(FNode->FindNodeByAttrRecursive(StringToAnsi(nodeName), StringToAnsi(attr), value));
}

uint64_t TXMLNodeWrap::GetEnumValue(const String& name, const String& enumNames, uint64_t defaultValue) {
  return FNode->GetEnumValue(StringToAnsi(name), StringToAnsi(enumNames), defaultValue);
}

void TXMLNodeWrap::SetEnumValue(const String& name, const String& enumNames, uint64_t value) {
  FNode->SetEnumValue(StringToAnsi(name), StringToAnsi(enumNames), value);
}

uint32_t TXMLNodeWrap::GetOrdValue(const String& name, const String& enumNames, uint32_t defaultValue) {
  return FNode->GetOrdValue(StringToAnsi(name), StringToAnsi(enumNames), defaultValue);
}

void TXMLNodeWrap::SetOrdValue(const String& name, const String& enumNames, uint32_t value) {
  FNode->SetOrdValue(StringToAnsi(name), StringToAnsi(enumNames), value);
}

IXMLNodePtr TXMLNodeWrap::Add() { return WrapNode(FNode->Add()); }
IXMLNodePtr TXMLNodeWrap::Add(const String& name) { return WrapNode(FNode->Add(std::string_view(StringToAnsi(name)))); }
void TXMLNodeWrap::CopyNode(const IXMLNodePtr& node, bool addNode) { FNode->CopyNode(NodeOf(node), addNode); }
void TXMLNodeWrap::AddFile(const String& fileName, const String& attrName) {
  FNode->AddFile(fileName, StringToAnsi(attrName));
}
void TXMLNodeWrap::SaveToFile(const String& fileName) { FNode->SaveToFile(fileName, {}, kDefaultWriteOptions); }
void TXMLNodeWrap::LoadFromFile(const String& fileName) { FNode->LoadFromFile(fileName); }
bool TXMLNodeWrap::IsName(const String& name) { return FNode->IsName(StringToAnsi(name)); }

INodeListPtr TXMLNodeWrap::List(const String& name) {
  // No search happens yet; the list keeps the root and the name for later.
  return std::make_shared<TNodeListWrap>(FNode, StringToAnsi(name));
}

void TXMLNodeWrap::Assign(const IXMLNodePtr& node) { FNode->Assign(NodeOf(node)); }
void TXMLNodeWrap::Sort(const String& attrName, bool desc) { FNode->Sort(StringToAnsi(attrName), desc); }

IXMLNodePtr TXMLNodeWrap::GetNodeByName(const String& name) {
  // The same lookup as FindNode with create off, so a missing name is not added.
  return WrapNode(FNode->GetNode(StringToAnsi(name), false));
}

// ---- TNodeListWrap ----

const IxmlNodeList& TNodeListWrap::Nodes() {
  // Fetched on first use and kept for the life of this wrapper, so Count and GetNode work on one
  // list. IsEmpty and the enumerators do not use it; they ask FRoot each time.
  if (!FList) FList = FRoot->List(FName, false);
  return *FList;
}

std::shared_ptr<IXMLNodeEnumerator> TNodeListWrap::GetEnumerator() {
  // Every call starts a separate enumerator with its own position, so nested loops over one list
  // do not disturb each other.
  return std::make_shared<TEnumerator>(FRoot, FName);
}

IXMLNodePtr TNodeListWrap::GetNode(int32_t index) { return WrapNode(Nodes().GetNode(index)); }
int32_t TNodeListWrap::Count() { return Nodes().Count(); }
// One match settles the answer, so the list is not built for it.
bool TNodeListWrap::IsEmpty() { return FRoot->Find(FName) == nullptr; }

std::shared_ptr<void> TNodeListWrap::TEnumerator::GetCurrentObject() {
  // Nodes are handed out by the typed GetCurrent only.
  throw platform::Exception(String(u"Wrong method call"));
}

bool TNodeListWrap::TEnumerator::MoveNext() {
  // FindNode works on a copy of the position, and the copy is stored only on success. After a
  // failed move GetCurrent therefore still refers to the last node reached.
  int index = FCurrentIndex;
  if (!FRoot->FindNode(FName, index)) return false;
  FCurrentIndex = index;
  return true;
}

IXMLNodePtr TNodeListWrap::TEnumerator::GetCurrent() {
  // A negative index stands for no current node and must not reach GetNodes.
  if (FCurrentIndex < 0) return nullptr;
  // The node is looked up by index on every call, so inserting or deleting children of FRoot
  // during a loop can shift which node this gives.
  return WrapNode(FRoot->GetNodes(FCurrentIndex));
}

}  // namespace base
