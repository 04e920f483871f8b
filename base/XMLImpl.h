// Thin reference-counted wrappers of the node model behind the interfaces of
// xXMLIntf. A wrapper never owns its node; a new wrapper is made on every call that
// answers a node.
#pragma once

#include <memory>
#include <string>

#include "base/xXMLIntf.h"

namespace base {

class TxmlNode;
class IxmlNodeList;

// How the module reaches the node behind any IXMLNode it made.
class INativeXMLNode {
 public:
  virtual ~INativeXMLNode() = default;
  // Answers the raw pointer with no share in its lifetime, so use it at once and do not keep it
  // past an operation that may delete the node.
  virtual TxmlNode* Get_TXMLNode() = 0;
  virtual void Set_TXMLNode(const IXMLNodePtr& node) = 0;
};

// The node behind node (null for null); raises EIntfCastError for an IXMLNode that
// this module did not make.
TxmlNode* NodeOf(const IXMLNodePtr& node);
// A new wrapper, or null for a null node.
IXMLNodePtr WrapNode(TxmlNode* node);

// Reads and changes the attributes of one node through a plain pointer. The list does not keep the
// node alive and cannot notice its deletion, so drop it before the node goes.
class TAttributeList : public IAttributeList {
 public:
  explicit TAttributeList(TxmlNode* node) : FNode(node) {}
  void SetText(const String& value) override;
  String GetText() override;
  String GetValue(const String& name) override;
  void SetValue(const String& name, const String& value) override;
  String GetItem(int32_t index) override;
  String GetName(int32_t index) override;
  int32_t Count() override;
  // Derived from Count, so the two cannot disagree and there is no second state to keep up to
  // date.
  bool IsEmpty() override { return Count() == 0; }
  void Clear() override;

 private:
  TxmlNode* FNode;
};

// Callers see IXMLNode, while the module gets back to the tree through INativeXMLNode. Two
// wrappers may stand for the same node, so compare what Get_TXMLNode answers, not the wrapper
// pointers.
class TXMLNodeWrap : public IXMLNode, public INativeXMLNode {
 public:
  explicit TXMLNodeWrap(TxmlNode* node) : FNode(node) {}

  TxmlNode* Get_TXMLNode() override { return FNode; }
  // Points this wrapper at another node and leaves the tree unchanged. A null argument leaves it
  // without a node; an IXMLNode made elsewhere raises in NodeOf before FNode is changed.
  void Set_TXMLNode(const IXMLNodePtr& node) override { FNode = NodeOf(node); }

  String GetPath() override;
  IXMLNodePtr GetNode(int32_t index) override;
  String GetName() override;
  void SetName(const String& value) override;
  String GetValues(const String& name) override;
  void SetValues(const String& name, const String& value) override;
  bool GetValueBool(const String& name) override;
  void SetValueBool(const String& name, bool value) override;
  int32_t GetValueInt(const String& name) override;
  void SetValueInt(const String& name, int32_t value) override;
  String GetValue() override;
  void SetValue(const String& value) override;
  IAttributeListPtr GetAttr() override;
  IXMLNodePtr GetParent() override;
  void SetParent(const IXMLNodePtr& value) override;
  double GetValueDate(const String& name) override;
  void SetValueDate(const String& name, double value) override;
  bool ValueExists(const String& attr) override;
  int32_t Count() override;
  void Clear() override;
  IXMLNodePtr Insert(int32_t index) override;
  void Delete(int32_t index) override;
  void Delete(const String& name) override;
  void Remove() override;
  void Swap(const IXMLNodePtr& node) override;
  IXMLNodePtr FindNode(const String& nodeName, bool create) override;
  IXMLNodePtr FindNodeByAttr(const String& nodeName, const String& attr, const String& value, bool create) override;
  IXMLNodePtr FindNodeByAttrRecursive(const String& nodeName, const String& attr, const String& value) override;
  uint64_t GetEnumValue(const String& name, const String& enumNames, uint64_t defaultValue) override;
  void SetEnumValue(const String& name, const String& enumNames, uint64_t value) override;
  uint32_t GetOrdValue(const String& name, const String& enumNames, uint32_t defaultValue) override;
  void SetOrdValue(const String& name, const String& enumNames, uint32_t value) override;
  IXMLNodePtr Add() override;
  IXMLNodePtr Add(const String& name) override;
  void CopyNode(const IXMLNodePtr& node, bool addNode) override;
  void AddFile(const String& fileName, const String& attrName) override;
  void SaveToFile(const String& fileName) override;
  void LoadFromFile(const String& fileName) override;
  bool IsName(const String& name) override;
  INodeListPtr List(const String& name) override;
  void Assign(const IXMLNodePtr& node) override;
  void Sort(const String& attrName, bool desc) override;

  // The node at the "\" path name, without creation (null when missing).
  IXMLNodePtr GetNodeByName(const String& name);

 private:
  // Not owned. It may also be null after Set_TXMLNode, so methods cannot take a node for granted.
  TxmlNode* FNode;
  IAttributeListPtr FAttr;
};

// A list described by a root node and a name rather than by a copy of its items. Both are fixed at
// construction.
class TNodeListWrap : public INodeList {
 public:
  TNodeListWrap(TxmlNode* root, std::string name) : FRoot(root), FName(std::move(name)) {}

  // Keeps its own root pointer and name instead of a pointer to the list, so an enumerator may
  // outlive the list object that made it, but not the root node.
  class TEnumerator : public IXMLNodeEnumerator {
   public:
    TEnumerator(TxmlNode* root, std::string name) : FRoot(root), FName(std::move(name)) {}
    std::shared_ptr<void> GetCurrentObject() override;  // always raises "Wrong method call"
    bool MoveNext() override;
    void Reset() override { FCurrentIndex = -1; }
    IXMLNodePtr GetCurrent() override;

   private:
    TxmlNode* FRoot;
    // -1 stands before the first item at index 0, and Reset goes back to it. Call MoveNext once
    // before the first GetCurrent.
    int32_t FCurrentIndex = -1;
    std::string FName;
  };

  // Serves callers that know only the general enumerator interface; they get the same object type
  // as from GetEnumerator, so GetCurrentObject raises for them too.
  std::shared_ptr<IEnumerator> GetEnumeratorPlain() override { return GetEnumerator(); }
  std::shared_ptr<IXMLNodeEnumerator> GetEnumerator() override;
  IXMLNodePtr GetNode(int32_t index) override;
  int32_t Count() override;
  bool IsEmpty() override;

 private:
  const IxmlNodeList& Nodes();
  TxmlNode* FRoot;
  std::string FName;
  // IxmlNodeList is only declared in this header. A shared_ptr allows that, because the deleter is
  // bound where the list is created, not where this class is destroyed.
  std::shared_ptr<IxmlNodeList> FList;
};

}  // namespace base
