// Interfaces through which the settings store hands out its keys. Plain calls:
// results are returned directly and exceptions pass to the caller. Objects are
// reference-counted through std::shared_ptr.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/com/ComError.h"
#include "platform/rtl/String.h"

namespace base {

using platform::String;

// Declares a purely abstract view of an XML tree: nodes, their attribute lists, lists of nodes and
// enumerators over them. A caller moves from one node to others by index, name, path or attribute
// and gets each result as a shared pointer, so an object lives as long as someone holds it. The
// forward declarations and pointer aliases come first because the interfaces name each other in
// their signatures.
class IXMLNode;
class IAttributeList;
class INodeList;
using IXMLNodePtr = std::shared_ptr<IXMLNode>;
using IAttributeListPtr = std::shared_ptr<IAttributeList>;
using INodeListPtr = std::shared_ptr<INodeList>;

// A query for an interface that the object does not implement.
using platform::com::EIntfCastError;

class IAttributeList {
 public:
  virtual ~IAttributeList() = default;
  // Lines "name=value", each split at its first "=".
  virtual void SetText(const String& value) = 0;
  virtual String GetText() = 0;
  virtual String GetValue(const String& name) = 0;
  virtual void SetValue(const String& name, const String& value) = 0;
  // Split the result at its first "=", the way SetText splits its lines: "a=b=c" is the name "a"
  // with the value "b=c".
  virtual String GetItem(int32_t index) = 0;  // name=value
  virtual String GetName(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual bool IsEmpty() = 0;
  virtual void Clear() = 0;
};

// The untyped enumerator of the runtime.
class IEnumerator {
 public:
  virtual ~IEnumerator() = default;
  // The pointer carries no type, so the caller must cast it back to exactly the type it was
  // converted from; casting to another base of the same object is undefined.
  virtual std::shared_ptr<void> GetCurrentObject() = 0;
  virtual bool MoveNext() = 0;
  virtual void Reset() = 0;
};

class IXMLNodeEnumerator : public IEnumerator {
 public:
  virtual IXMLNodePtr GetCurrent() = 0;
};

class INodeList {
 public:
  virtual ~INodeList() = default;
  virtual std::shared_ptr<IEnumerator> GetEnumeratorPlain() = 0;
  // Has a name of its own beside GetEnumeratorPlain because C++ cannot overload on the return type
  // alone.
  virtual std::shared_ptr<IXMLNodeEnumerator> GetEnumerator() = 0;
  virtual IXMLNodePtr GetNode(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual bool IsEmpty() = 0;
};

// Names are UTF-16 here but 8-bit strings in TxmlNode, so an implementation over that class has to
// convert them, and a name has no form there for a character the code page lacks.
class IXMLNode {
 public:
  virtual ~IXMLNode() = default;
  virtual String GetPath() = 0;
  virtual IXMLNodePtr GetNode(int32_t index) = 0;
  virtual String GetName() = 0;
  virtual void SetName(const String& value) = 0;
  virtual String GetValues(const String& name) = 0;
  virtual void SetValues(const String& name, const String& value) = 0;
  virtual bool GetValueBool(const String& name) = 0;
  virtual void SetValueBool(const String& name, bool value) = 0;
  virtual int32_t GetValueInt(const String& name) = 0;
  virtual void SetValueInt(const String& name, int32_t value) = 0;
  virtual String GetValue() = 0;
  virtual void SetValue(const String& value) = 0;
  virtual IAttributeListPtr GetAttr() = 0;
  virtual IXMLNodePtr GetParent() = 0;
  virtual void SetParent(const IXMLNodePtr& value) = 0;
  // Dates travel as a double, as in TxmlNode, where it counts days since 1899-12-30: 1.5 is noon
  // on 1899-12-31.
  virtual double GetValueDate(const String& name) = 0;
  virtual void SetValueDate(const String& name, double value) = 0;
  virtual bool ValueExists(const String& attr) = 0;
  virtual int32_t Count() = 0;
  virtual void Clear() = 0;
  virtual IXMLNodePtr Insert(int32_t index) = 0;
  virtual void Delete(int32_t index) = 0;
  virtual void Delete(const String& name) = 0;
  virtual void Remove() = 0;
  virtual void Swap(const IXMLNodePtr& node) = 0;
  virtual IXMLNodePtr FindNode(const String& nodeName, bool create) = 0;
  virtual IXMLNodePtr FindNodeByAttr(const String& nodeName, const String& attr, const String& value, bool create) = 0;
  virtual IXMLNodePtr FindNodeByAttrRecursive(const String& nodeName, const String& attr, const String& value) = 0;
  // The enum pair carries 64 bits and the ord pair below only 32, so a value above 4294967295 fits
  // the enum pair alone.
  virtual uint64_t GetEnumValue(const String& name, const String& enumNames, uint64_t defaultValue) = 0;
  virtual void SetEnumValue(const String& name, const String& enumNames, uint64_t value) = 0;
  virtual uint32_t GetOrdValue(const String& name, const String& enumNames, uint32_t defaultValue) = 0;
  virtual void SetOrdValue(const String& name, const String& enumNames, uint32_t value) = 0;
  virtual IXMLNodePtr Add() = 0;
  virtual IXMLNodePtr Add(const String& name) = 0;
  virtual void CopyNode(const IXMLNodePtr& node, bool addNode) = 0;
  virtual void AddFile(const String& fileName, const String& attrName) = 0;
  virtual void SaveToFile(const String& fileName) = 0;
  virtual void LoadFromFile(const String& fileName) = 0;
  virtual bool IsName(const String& name) = 0;
  virtual INodeListPtr List(const String& name) = 0;
  virtual void Assign(const IXMLNodePtr& node) = 0;
  virtual void Sort(const String& attrName, bool desc) = 0;
};

}  // namespace base
