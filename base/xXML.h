// A small XML document model of its own (TxmlNode), its writer and its forgiving
// byte-level parser. Names are 8-bit strings in the ANSI code page; element and
// attribute values are UTF-16 and pass through that code page when written, each
// character it lacks as a character reference, so that no value loses text.
// This is the storage and the file format of the settings file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace base {

using platform::String;

// The runtime's list index error: a bad index into a node or attribute list.
class EListError : public platform::Exception {
 public:
  explicit EListError(int index);
};

enum class TxmlNodeType { xnText, xnComment };

struct TAttrRec {
  std::string Name;
  String Value;
};

// Insertion-ordered attribute list with linear lookup; keys compare ignoring case.
class TStrAttrHash {
 public:
  void Put(std::string_view name, std::u16string_view value);
  void Add(std::string_view name, std::u16string_view value);  // no lookup: duplicates possible
  String Get(std::string_view name) const;
  TAttrRec* GetAttr(std::string_view name);
  const TAttrRec* GetAttr(std::string_view name) const;
  TAttrRec& GetItem(int index) { return FList.at(static_cast<size_t>(index)); }
  const TAttrRec& GetItem(int index) const { return FList.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(FList.size()); }
  void Clear() { FList.clear(); }
  void Assign(const TStrAttrHash& other) { FList = other.FList; }

 private:
  void Grow();
  std::vector<TAttrRec> FList;
};

// Bit values of the writer's options.
enum TWriteXMLOptionType : int {
  wxoUseDefComment = 1,
  wxoWriteXMLHeader = 2,
  wxoWriteEmptyAttributes = 4,
  wxoCloseInvalidTags = 8,
  wxoWriteSelf = 16,
};
using TWriteXMLOptions = int;
// What every file write of the system uses: comment, declaration, close every tag.
constexpr TWriteXMLOptions kDefaultWriteOptions = wxoUseDefComment | wxoWriteXMLHeader | wxoCloseInvalidTags;

enum TFindNodeOptions : unsigned { fnNone = 0, fnRecursive = 1 };

// The writer's own comment text; a node holding it is never written again.
inline constexpr std::string_view kDefaultComment = "created by Brindlewick XML package";

class TxmlNode;

// Nodes under a parent with a given name, collected once at creation.
class IxmlNodeList {
 public:
  virtual ~IxmlNodeList() = default;
  virtual int Count() const = 0;
  virtual TxmlNode* GetNode(int index) const = 0;
};

class TxmlNodeList : public IxmlNodeList {
 public:
  TxmlNodeList(TxmlNode* parent, std::string_view name, bool recurse);
  int Count() const override { return static_cast<int>(FNodes.size()); }
  TxmlNode* GetNode(int index) const override;

  // Starts before the first item.
  class TxmlNodeListEnumerator {
   public:
    explicit TxmlNodeListEnumerator(std::shared_ptr<const TxmlNodeList> list) : FList(std::move(list)) {}
    bool MoveNext();
    TxmlNode* GetCurrent() const { return FList->GetNode(FIndex); }

   private:
    std::shared_ptr<const TxmlNodeList> FList;
    int FIndex = -1;
  };

 private:
  void Collect(TxmlNode* parent, std::string_view name, bool recurse);
  std::vector<TxmlNode*> FNodes;
};

// Over a node's children; starts before the first.
class TxmlNodeEnumerator {
 public:
  explicit TxmlNodeEnumerator(TxmlNode* node) : FNode(node) {}
  bool MoveNext();
  TxmlNode* GetCurrent() const;

 private:
  TxmlNode* FNode;
  int FIndex = -1;
};

class TxmlNode {
 public:
  // A node made with a parent is appended to (and owned by) that parent's children
  // and is not marked closed; a node without a parent is closed.
  explicit TxmlNode(TxmlNode* parent = nullptr);
  ~TxmlNode();
  TxmlNode(const TxmlNode&) = delete;
  TxmlNode& operator=(const TxmlNode&) = delete;

  void Clear();
  int Count() const { return static_cast<int>(FNodes.size()); }
  TxmlNode* GetNodes(int index) const;
  TxmlNode* Nodes(int index) const { return GetNodes(index); }

  TxmlNode* Add();                       // new closed child
  TxmlNode* Add(std::string_view name);  // new child, not closed
  TxmlNode* Add(TxmlNode* node);         // adopts node (ownership passes) as last child
  TxmlNode* AddNode(std::string_view nodeName) { return Add(nodeName); }
  TxmlNode* Insert(int index);
  TxmlNode* OpenNode(std::string_view nodeName);

  TxmlNode* Find(std::string_view nodeName) { return FindNode(nodeName, fnNone); }
  TxmlNode* FindNode(std::string_view nodeName, TFindNodeOptions options);
  // First child with the name after position index (-1: from the start); index
  // receives the hit's position.
  TxmlNode* FindNode(std::string_view nodeName, int& index);
  TxmlNode* FindNode(const TxmlNode* node, std::string_view attrName);
  // attrLines: lines "name=value" (CR and/or LF separated) that must all match.
  // Attribute values compare as Unicode text, ignoring case.
  TxmlNode* FindNodeByAttrLines(std::string_view nodeName, std::u16string_view attrLines);
  TxmlNode* FindNodeByAttr(std::string_view nodeName, std::string_view attr, std::u16string_view value);
  TxmlNode* FindNodeByAttr2(std::string_view nodeName, std::string_view attr, std::u16string_view value);
  TxmlNode* FindNodeByAttrRecursive(std::string_view nodeName, std::string_view attr, std::u16string_view value);
  TxmlNode* GetNode(std::string_view nodePath, bool create);
  TxmlNode* GetNodeAttr(std::string_view nodePath, std::string_view attr, std::u16string_view value);

  void Delete(int index);
  void Delete(TxmlNode* node);
  void Delete(std::string_view name);
  // Detaches the node from its parent and frees it; without a parent only its
  // children are freed (the owner still holds it).
  void Remove();
  void Move(int from, int to);
  void Exchange(int index1, int index2);
  // Detaches from the old parent and appends to value's children (ownership passes).
  void SetParent(TxmlNode* value);
  TxmlNode* GetNextSibling() const;
  TxmlNode* GetPrevSibling() const;
  int Index(bool sameName = false) const;
  std::string Path() const;
  bool IsName(std::string_view name) const;

  String GetValue();
  String Value() { return GetValue(); }
  void SetValue(std::u16string_view value) { FValue = value; }
  String GetValues(std::string_view name);
  void SetValues(std::string_view name, std::u16string_view value);
  bool ValueExists(std::string_view name) const;
  std::string AttrText();
  TStrAttrHash* Attributes() { return FAttr.get(); }
  bool HasAttrList() const { return FAttr != nullptr; }

  bool GetValueBool(std::string_view name);
  void SetValueBool(std::string_view name, bool value);
  int32_t GetValueInt(std::string_view name);
  void SetValueInt(std::string_view name, int32_t value);
  double GetValueDouble(std::string_view name);
  void SetValueDouble(std::string_view name, double value);
  // TDateTime: days since 1899-12-30.
  double GetValueDate(std::string_view name);
  void SetValueDate(std::string_view name, double value);
  uint64_t GetEnumValue(std::string_view name, std::string_view enumNames, uint64_t defaultValue);
  void SetEnumValue(std::string_view name, std::string_view enumNames, uint64_t value);
  uint32_t GetOrdValue(std::string_view name, std::string_view enumNames, uint32_t defaultValue);
  void SetOrdValue(std::string_view name, std::string_view enumNames, uint32_t value);

  void ReadList(std::vector<String>& strings);
  // Replaces the children by one "Item" per line; a positive count limits the lines.
  void WriteList(const std::vector<String>& strings, int count = 0);

  void CopyNode(TxmlNode* node, bool addNode);
  void Assign(TxmlNode* node);
  void Merge(TxmlNode* node, std::string_view attrName);
  void AddFile(const String& fileName, std::string_view attrName);
  void LoadFromFile(const String& fileName, std::string_view encoding = {});

  std::shared_ptr<TxmlNodeList> List(std::string_view name, bool recurse = false);
  TxmlNodeEnumerator GetEnumerator() { return TxmlNodeEnumerator(this); }
  String OutDentValue();
  bool Check() const;

  void SaveToStream(std::ostream& stream, std::string_view encoding, TWriteXMLOptions options);
  // Raises EInOutError when the file cannot be created or written.
  void SaveToFile(const String& fileName, std::string_view encoding = {},
                  TWriteXMLOptions options = kDefaultWriteOptions);
  void SaveToStrings(std::vector<std::string>& list, int level, TWriteXMLOptions options);
  // The text SaveToStream writes.
  std::string SaveToText(std::string_view encoding = {}, TWriteXMLOptions options = kDefaultWriteOptions);
  void Sort(std::string_view attrName, bool desc);

  bool SameAttrs(TxmlNode* node, std::string_view attrName);
  bool MatchValues(std::u16string_view attrLines);

  const std::string& Name() const { return FName; }
  void SetName(std::string_view name) { FName = name; }
  TxmlNodeType NodeType() const { return FNodeType; }
  void SetNodeType(TxmlNodeType type) { FNodeType = type; }
  TxmlNode* Parent() const { return FParent; }
  bool Valid() const { return FValid; }
  void SetValid(bool value) { FValid = value; }
  int LineNumber() const { return FLineNumber; }
  bool Prepared() const { return FPrepared; }
  // The raw stored text, before any decoding.
  const String& RawValue() const { return FValue; }

 private:
  friend class TxmlParser;
  void Prepare();
  void Detach();  // releases ownership from the parent without freeing
  void WriteNode(std::vector<std::string>& lines, int level, int indentWidth, TWriteXMLOptions options);
  void CopyInto(TxmlNode* target);

  bool FPrepared = false;
  String FValue;
  std::string FName;
  TxmlNodeType FNodeType = TxmlNodeType::xnText;
  TxmlNode* FParent = nullptr;
  bool FValid = true;
  int32_t FLineNumber = -1;
  std::vector<std::unique_ptr<TxmlNode>> FNodes;
  std::unique_ptr<TStrAttrHash> FAttr;
};

// Growable byte buffer cleared, not freed, between uses.
class TBufferedString {
 public:
  explicit TBufferedString(int buffer = 0) : FBuffer(buffer > 0 ? buffer : 16384) {}
  void WriteChar(char c);
  void WriteString(std::string_view s);
  void CopyBuf(const TBufferedString& other) { WriteString(other.View()); }
  void Clear() { FPosition = 0; }
  std::string GetData() const { return FString.substr(0, FPosition); }
  std::string_view View() const { return std::string_view(FString).substr(0, FPosition); }
  bool GetIsEmpty() const { return FPosition == 0; }
  bool IsChar(char c) const { return FPosition == 1 && FString[0] == c; }
  bool IsString(std::string_view s) const { return View() == s; }

 private:
  std::string FString;
  size_t FPosition = 0;
  size_t FBuffer;
};

enum class TxmlTokenType { xtTag, xtEndTag, xtComment, xtText, xtNone };

struct TxmlToken {
  TxmlTokenType TokenType = TxmlTokenType::xtNone;
  std::string Value;
  std::unique_ptr<TStrAttrHash> Attr;
};

// Forgiving reader of XML text into a TxmlNode tree. It never rejects input; it
// resolves no DTD and no entity beyond the model's own few.
class TxmlParser {
 public:
  // Elements nested deeper than this end the reading, as the end of input would.
  static constexpr int kMaxDepth = 256;
  // Files larger than this are refused as unreadable: the tree takes some forty
  // times a file's size in memory, and no settings file comes near it.
  static constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;

  // Parses into root when given (not owned); otherwise into a new closed "Root"
  // node that the caller takes with ReleaseRoot (or that dies with the parser).
  explicit TxmlParser(TxmlNode* root = nullptr);
  ~TxmlParser();

  void LoadFromStream(std::istream& stream);
  void LoadFromText(std::string_view text);
  // A missing file leaves the tree unchanged; one that exists but cannot be opened,
  // or is larger than kMaxFileBytes, raises EInOutError.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);

  TxmlNode* Root() const { return FRoot; }
  // Hands the root made by the parser to the caller.
  TxmlNode* ReleaseRoot();
  const std::string& Encoding() const { return FEncoding; }

 private:
  bool ReadChar();
  std::string ReadWord();
  std::string ReadTagName();
  std::string ReadQuoted();
  void ReadAttributes(TStrAttrHash* list);
  std::string ReadComment();
  void NextToken(TxmlToken& token);
  void Parse();

  std::string FEncoding;
  TBufferedString FWordBuf, FQuotedBuf, FValueBuf, FNameBuf, FTagBuf;
  TxmlNode* FRoot = nullptr;
  std::unique_ptr<TxmlNode> FOwnedRoot;
  std::string_view FInput;
  size_t FPos = 0;
  char FLastChar = 0;
  bool FEOF = true;
  std::string FPrevWord;
  std::unique_ptr<TStrAttrHash> FCurAttrHash;
};

std::string XmlEscapeText(std::string_view text);
std::string XmlDecodeEntities(std::string_view text);
// A value (an attribute's or an element's) as a file holds it: escaped, in the ANSI
// code page, with each character the code page lacks written as a hexadecimal
// character reference ("&#x41F;"; one reference for a surrogate pair). A value of
// code-page characters only is written as XmlEscapeText writes its bytes.
std::string XmlEscapeValue(std::u16string_view value);
// Text in the ANSI code page, unescaped, with only the characters the code page lacks
// written as references: a comment's text, and a value set before its node was
// prepared, which XmlDecodeValue then reads back whole.
std::string XmlCodePageText(std::u16string_view value);
// The reverse: XmlDecodeEntities, and hexadecimal character references as the
// characters they name.
String XmlDecodeValue(std::string_view text);
// Reads a file into a new "Root" (empty for a missing file); the caller owns it.
std::unique_ptr<TxmlNode> LoadXmlRoot(const String& fileName);
std::string StripAmpersands(std::string_view text);
String StripAmpersands(std::u16string_view text);
bool IsBlankText(std::string_view text);

// File-name helpers shared with the settings store.
bool XmlFileExists(const String& fileName);

}  // namespace base
