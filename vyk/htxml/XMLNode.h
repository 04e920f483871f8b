// THtXMLNode: the XML element tree of the library. The office readers derive their
// node classes from it and override the element class (slot 5) and Parse (slot 15),
// so every reading and building step creates children through those virtual
// operations. Writing is in XMLOutput.cpp, JSON in XMLNodeJSON.cpp and the object
// walk in ObjectToXML.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace platform {
class TStream;
}

namespace vyk {

using platform::String;

class TFastString;
class TFastRawString;
class THtJSONParser;
struct TXPathNode;
class TXPathProcessor;
struct THtTypeInfo;

// The error of the XML node module.
class EHtXML : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The deepest element nesting Parse reads; one more raises EHtXML. Outside text
// must not run the reader out of stack.
inline constexpr int32_t kHtXMLMaxDepth = 1024;

class THtXMLNode : public THtNode {
  HT_NODE_CLASS(THtXMLNode)

 public:
  // Slot 7: an empty node.
  THtXMLNode() = default;
  ~THtXMLNode() override;

  // --- constructors: make a node of class T and read into it ---

  // Create(XML): reads XML text (slot 16).
  template <class T = THtXMLNode>
  static std::unique_ptr<T> Create(const String& XML) {
    auto node = std::make_unique<T>();
    node->LoadXML(XML);
    return node;
  }
  // Sets TagObject, then reads XML as Create does.
  template <class T = THtXMLNode>
  static std::unique_ptr<T> CreateWithTag(const String& XML, TObject* ATagObject) {
    auto node = std::make_unique<T>();
    node->TagObject = ATagObject;
    node->LoadXML(XML);
    return node;
  }
  // Tag AName, content AValue, parent AParent; nothing is read and the node is not
  // put into AParent's children.
  template <class T = THtXMLNode>
  static std::unique_ptr<T> CreateFromName(const String& AName, const String& AValue, THtNode* AParent) {
    auto node = std::make_unique<T>();
    node->InitFromName(AName, AValue, AParent);
    return node;
  }
  // The stream's text (StreamtoText), read as JSON when IsJSON, else as XML.
  template <class T = THtXMLNode>
  static std::unique_ptr<T> CreateFromStream(platform::TStream& AStream, THtmlEncoding AEncoding, bool IsJSON) {
    auto node = std::make_unique<T>();
    node->LoadFromStream(AStream, AEncoding, IsJSON);
    return node;
  }
  template <class T = THtXMLNode>
  static std::unique_ptr<T> CreateFromFile(const String& FileName, THtmlEncoding Encoding) {
    auto node = std::make_unique<T>();
    node->LoadFromFile(FileName, Encoding);
    return node;
  }
  // JSON text into a tree (XMLNodeJSON.cpp).
  template <class T = THtXMLNode>
  static std::unique_ptr<T> CreatefromJSON(const String& JSON) {
    auto node = std::make_unique<T>();
    node->LoadJSON(JSON);
    return node;
  }

  // The bodies of the constructors above, run on a freshly made node.
  void InitFromName(const String& AName, const String& AValue, THtNode* AParent);
  void LoadFromStream(platform::TStream& AStream, THtmlEncoding AEncoding, bool IsJSON);
  void LoadFromFile(const String& FileName, THtmlEncoding Encoding);
  void LoadJSON(const String& JSON);

  // --- virtual operations ---

  // 5: always THtXMLNode, whatever the tag and root.
  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override;
  // 8: a case-sensitive attribute set.
  void CreateAttributes() override;
  // 15: reads the element on which the parser stands.
  virtual void Parse(THtmlParser* P);
  // 16: the constructor Create(XML) on a fresh node: reads the processing
  // instructions before the root element and the root element itself.
  virtual void LoadXML(const String& XML);

  // --- properties ---

  bool HasChildNodes() const;
  // Not a comment, and the content is not empty.
  bool IsTextElement() const;
  String GetValue() const;
  void SetValue(const String& V);
  THtXMLNode* XMLParent() const { return static_cast<THtXMLNode*>(FParent); }
  // The tag after its first ':' (the whole tag without one).
  String LocalName() const;
  // The tag before its first ':' (empty without one).
  String Prefix() const;
  // A decimal 64-bit attribute with an optional sign; 0 when absent, not a number or
  // out of range.
  int64_t GetAttrInt64(std::u16string_view Name) const;
  String XML() const { return Code(); }
  void SetXML(const String& Value);
  const std::vector<String>* ProcessingInstructins() const { return FProcessingInstructions.get(); }
  bool IsArray() const { return FIsArray; }
  void SetIsArray(bool Value) { FIsArray = Value; }
  bool PreserveSpace() const { return FPreserveSpace; }
  // Before LoadXML: the node and every node read into it keep blank text between
  // elements as text nodes in their place, as xml:space="preserve" keeps it, instead of
  // adding it to their own content (mixed content whose spaces part words needs it).
  void KeepBlankText() { FKeepsBlankText = true; }
  // Node[Name]: the value at a path; writing goes through XPathSet.
  String Node(const String& Name);
  void SetNode(const String& Name, const String& Value) { XPathSet(Name, Value); }

  // --- tree operations ---

  // A new child element (a '/' in AName makes a chain); answers the last one made.
  THtXMLNode* Add(std::u16string_view AName);
  // As Add, reusing an existing child of each step's name.
  THtXMLNode* GetCreateNode(std::u16string_view NodeName);
  // Takes Node out of its parent's list (without freeing it) and appends it.
  THtXMLNode* AddNode(THtXMLNode* Node);
  // Inserts Node without taking it out of a former parent.
  THtXMLNode* InsertNode(int32_t Index, THtXMLNode* Node);
  void Delete(int32_t index);
  void Extract(THtXMLNode* Node);
  THtXMLNode* NodebyName(std::u16string_view NodeName) const;
  // Also matches tags that carry a namespace prefix.
  THtXMLNode* NodebyNameNS(std::u16string_view NodeName) const;
  // An empty AttrValue also matches a child without the attribute.
  THtXMLNode* NodebyAttr(std::u16string_view AttrName, std::u16string_view AttrValue) const;
  String SafeNodeValue(std::u16string_view NodeName) const;
  // The child at Index; EHtXML "Node index %d out of range" otherwise.
  THtXMLNode* GetNode(int32_t Index) const;
  void XPathSet(const String& APath, const String& AValue);
  // A plain THtXMLNode copy of the tree without parent, type, flags or processing
  // instructions.
  std::unique_ptr<THtXMLNode> Clone() const;
  void Assign(THtXMLNode* Source);
  // Replaces the attributes by XN's when XN has any.
  void CopyAttributesFrom(const THtXMLNode* XN);
  void LowerAttributes();
  // Drops the prefixes of every tag below the node (not its own).
  void RemoveNamespaces();
  void SortbyAttr(std::u16string_view AttrName, bool Asc);
  void SetorRemoveAttribute(std::u16string_view AttrName, std::u16string_view AttrValue);
  void AddProcessingInstruction(const String& PI);
  String GetPIAttribute(std::u16string_view PIName, std::u16string_view AttrName) const;
  // The stream's text by its byte order mark, AEncoding or a UTF-8 guess.
  static String StreamtoText(platform::TStream& AStream, THtmlEncoding AEncoding);

  // --- XML text output (XMLOutput.cpp) ---

  // Stored processing instructions, then the compact text.
  String Code() const;
  // Stored processing instructions, then the indented text.
  String FormattedCode();
  String InnerCode() const;
  // UTF-8 bytes, optionally after the fixed UTF-8 declaration.
  std::string UTF8Code(bool AddHeader) const;
  std::string UTF8FormattedCode(bool AddHeader) const;
  void SaveToFileANSI(const String& FileName) const;
  void SaveToFileUTF8(const String& FileName) const;
  void SaveToFileUTF8Format(const String& FileName) const;

  // --- JSON (XMLNodeJSON.cpp) ---

  // Reads one JSON value, whose first token is the parser's current token.
  void ReadJSON(THtJSONParser* Parser);
  String JSON() const;
  void WriteJSON(TFastString& FS) const;

  // --- objects and records (ObjectToXML.cpp) ---

  // O's registered members; class-typed properties only with ClassProp.
  THtXMLNode* AddObject(const TObject* O, const String& TagName, bool AsChild, bool ClassProp, bool UpperCaseName);
  // The record at R, described by RecTypeInfo.
  THtXMLNode* AddRecord(const void* R, const THtTypeInfo* RecTypeInfo, const String& TagName, bool AsChild,
                        bool ClassProp);

 protected:
  // Reads the items before the root element, then the root element.
  void ReadDocument(const String& XML, bool PassParseErrors);
  // A child of the class slot 5 answers for ATag, appended; its tag is not set.
  THtXMLNode* NewChild(std::u16string_view ATag, THTMLTokenType AType);

 private:
  bool XPathSetStep(TXPathProcessor& Processor, const TXPathNode* S, const String& AValue);

  // The flags first: they fit in the space the node's own small fields leave.
  bool FIsArray = false;
  bool FPreserveSpace = false;
  bool FKeepsBlankText = false;
  std::unique_ptr<std::vector<String>> FProcessingInstructions;
};

}  // namespace vyk
