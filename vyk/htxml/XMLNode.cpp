/*
 * Reads XML bytes or text into a tree of elements and lets callers search, edit and copy that
 * tree. Bytes become text in StreamtoText, ReadDocument runs one parser up to the root element,
 * and Parse then recurses, with every level pulling items from that same parser. Nodes made while
 * reading or by path come from NewChild, which asks the virtual element class, so a derived class
 * can grow a tree of its own types. An element's text may lie in its own content or in children
 * with an empty tag, and GetValue and SetValue deal with both places.
 */
#include "vyk/htxml/XMLNode.h"

#include <unicode/ustring.h>

#include <filesystem>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(THtXMLNode, THtNode);

// A field that pushes the node past 136 bytes stops the build where pointers have 8 bytes; other
// pointer sizes are not checked.
static_assert(sizeof(void*) != 8 || sizeof(THtXMLNode) <= 136, "THtXMLNode grew");

namespace {

// Counts the elements Parse has open on one parser; the root element is level 1.
class TParseDepth {
 public:
  // A constructor that throws never gets its destructor run, so the counter is stepped back by
  // hand first. Level 1024 still passes and level 1025 throws.
  explicit TParseDepth(THtmlParser* P) : FParser(P) {
    if (++FParser->FStackLevel > kHtXMLMaxDepth) {
      --FParser->FStackLevel;
      throw EHtXML(std::string_view("XML contains too many nested elements"));
    }
  }
  ~TParseDepth() { --FParser->FStackLevel; }
  // A copy would lower the shared counter a second time when it is destroyed.
  TParseDepth(const TParseDepth&) = delete;
  TParseDepth& operator=(const TParseDepth&) = delete;

 private:
  THtmlParser* FParser;
};

// Comments, directives and other untagged types fail this test, so Parse gives them a node of
// their own instead of merging them into the content.
bool IsTextItem(const THtmlParser* P) {
  return P->Tag.empty() && (P->TagType == htString || P->TagType == htIdent || P->TagType == htSpace);
}

// Full Unicode lower-case mapping under the fixed English locale.
String FullLowerCase(const String& S) {
  if (S.empty()) return S;
  // Lower-casing can lengthen a text, hence the 8 spare units. When they are not enough, ICU
  // reports the length it needs and the second call gets exactly that.
  String result(S.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strToLower(result.data(), static_cast<int32_t>(result.size()), S.data(),
                                static_cast<int32_t>(S.size()), "en", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    result.assign(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = u_strToLower(result.data(), length, S.data(), static_cast<int32_t>(S.size()), "en", &status);
  }
  // The exact-size buffer has no room for a terminator, but ICU gives only a warning for that,
  // which U_FAILURE does not count. After a real failure the text comes back unchanged.
  if (U_FAILURE(status)) return S;
  result.resize(static_cast<size_t>(length));
  return result;
}

String DecodeUTF16(const std::vector<uint8_t>& Bytes, size_t Start, bool BigEndian) {
  // A last odd byte is dropped: 7 bytes with Start 2 leave 5, which make 2 units. Start must not
  // exceed the size, or the unsigned subtraction wraps.
  const size_t count = (Bytes.size() - Start) / 2;
  String result(count, u'\0');
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b0 = Bytes[Start + 2 * i];
    const uint8_t b1 = Bytes[Start + 2 * i + 1];
    // The bytes 41 00 (hex) give U+0041 in little-endian order and U+4100 in big-endian order.
    result[i] = BigEndian ? static_cast<char16_t>(b0 << 8 | b1) : static_cast<char16_t>(b1 << 8 | b0);
  }
  return result;
}

}  // namespace

THtXMLNode::~THtXMLNode() { FProcessingInstructions.reset(); }

// --- constructors ---

void THtXMLNode::InitFromName(const String& AName, const String& AValue, THtNode* AParent) {
  SetTag(AName);
  FContent = AValue;
  FParent = AParent;
}

void THtXMLNode::LoadFromStream(platform::TStream& AStream, THtmlEncoding AEncoding, bool IsJSON) {
  // LoadXML is virtual, so a class that overrides it also controls how its streams and files are
  // read.
  const String text = StreamtoText(AStream, AEncoding);
  if (IsJSON)
    LoadJSON(text);
  else
    LoadXML(text);
}

void THtXMLNode::LoadFromFile(const String& FileName, THtmlEncoding Encoding) {
  platform::TFileStream stream(std::filesystem::path(platform::StringToUtf8(FileName)), platform::FileMode::OpenRead);
  LoadFromStream(stream, Encoding, false);
}

// --- virtual operations ---

THtNodeClass THtXMLNode::GetElementClass(std::u16string_view, THtNode*) { return &THtXMLNode::ClassInfo; }

void THtXMLNode::CreateAttributes() { FAttributes = std::make_unique<THtAttributes>(true); }

// False makes ReadDocument swallow an EHtXML, so a document nested too deeply leaves the part of
// the tree read before the error.
void THtXMLNode::LoadXML(const String& XML) { ReadDocument(XML, false); }

// Directives met before the root are stored as processing instructions, while text and comments
// there are skipped. Reading stops after the root element, and a text without one leaves the tag
// as it was.
void THtXMLNode::ReadDocument(const String& XML, bool PassParseErrors) {
  THtmlParser parser(THtBorrowedText{XML}, true);
  parser.SetCaseSensitive(true);
  while (parser.NextItem()) {
    // End tags before the root element are not its start.
    if (parser.TagType == htIdent && !parser.Tag.empty() && !parser.IsCloseTag) {
      try {
        Parse(&parser);
      } catch (const EHtXML&) {
        if (PassParseErrors) throw;
      }
      return;
    }
    if (parser.TagType == htDirective) AddProcessingInstruction(parser.Value);
  }
}

// The static_cast requires that an overriding GetElementClass answers a class derived from this
// one. The child goes into the list before it is read, so it already knows its parent in Parse,
// and it survives there if reading breaks off.
THtXMLNode* THtXMLNode::NewChild(std::u16string_view ATag, THTMLTokenType AType) {
  auto* child = static_cast<THtXMLNode*>(GetElementClass(ATag, nullptr)->Create());
  child->TagType = AType;
  child->FParent = this;
  // Handed down at creation, before the child reads anything, so the setting reaches every depth.
  child->FKeepsBlankText = FKeepsBlankText;
  GetNodes()->Add(child);
  return child;
}

// Enters with the parser on the start item and returns with it on the matching end tag, on the
// same item when that closed itself, or at the end of the input. The caller's loop then fetches
// the next item, so an override that reads further would swallow a sibling.
void THtXMLNode::Parse(THtmlParser* P) {
  TParseDepth depth(P);
  SetTag(P->Tag);
  TagType = P->TagType;
  if (P->Attributes && P->Attributes->Count() > 0) {
    // The set is moved out of the parser, not copied, so P->Attributes must not be used after
    // this.
    FAttributes = std::move(P->Attributes);
    FPreserveSpace = HasAttributeValue(u"xml:space", u"preserve");
  }
  if (P->TagClosed) return;
  while (P->NextItem()) {
    if (P->TagType == htIdent && P->IsCloseTag) {
      // An end tag with another name is passed over, and the element stays open until its own end
      // tag or the end of the input.
      if (P->Tag == FTag) return;
      continue;
    }
    if (IsTextItem(P)) {
      // Blank text joins the content without making a node, so indentation adds no children.
      if (!FPreserveSpace && !FKeepsBlankText && HtIsBlank(P->Value)) {
        FContent += P->Value;
        continue;
      }
      // The first text of a childless element needs no node of its own. Text after a child becomes
      // an untagged child and so keeps its place: "ab", an element, then "cd" gives content "ab"
      // and two children, the second holding "cd".
      if (!FNodes && FContent.empty()) {
        FContent = P->Value;
        continue;
      }
    }
    THtXMLNode* child = NewChild(P->Tag, P->TagType);
    // ReadDocument handles the directives before the root, so this one was met inside an element.
    // Lower-casing lets the encoding name match in capitals too.
    if (P->TagType == htDirective && HtStartsWith(P->Value, u"xml ") &&
        FullLowerCase(P->Value).find(u"utf-8") != String::npos)
      P->ChangeEncoding(heUTF8, 0);
    // An item without a tag is a leaf that holds just its text; a tagged one reads its own items
    // through the same parser.
    if (!P->Tag.empty()) {
      child->Parse(P);
    } else {
      child->FContent = P->Value;
    }
  }
}

// --- properties ---

bool THtXMLNode::HasChildNodes() const { return FNodes && FNodes->Count() > 0; }

bool THtXMLNode::IsTextElement() const { return TagType != htComment && !FContent.empty(); }

// Joins the content and the untagged direct children in order, so content "ab" and a later text
// child "cd" give "abcd". Text inside tagged children is not included.
String THtXMLNode::GetValue() const {
  String result = FContent;
  if (!FTag.empty())
    for (int32_t i = 0; i < Count(); ++i) {
      const THtNode* child = FNodes->GetNode(i);
      if (child->Tag().empty()) result += child->Content();
    }
  return result;
}

void THtXMLNode::SetValue(const String& V) {
  // Empty content beside children means the text, if there is any, sits in an untagged child. The
  // new value goes there to keep its position among the elements.
  if (!FTag.empty() && FContent.empty() && Count() > 0) {
    for (int32_t i = 0; i < Count(); ++i) {
      auto* child = static_cast<THtXMLNode*>(FNodes->GetNode(i));
      if (child->FTag.empty()) {
        child->FContent = V;
        return;
      }
    }
  }
  FContent = V;
}

int64_t THtXMLNode::GetAttrInt64(std::u16string_view Name) const {
  const String text = GetAttribute(Name);
  std::u16string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == u'-';
  if (!digits.empty() && (digits.front() == u'-' || digits.front() == u'+')) digits.remove_prefix(1);
  // An absent attribute and a lone sign both end here.
  if (digits.empty()) return 0;
  // Gathered as a negative number, whose range is one larger.
  int64_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return 0;
    const int digit = c - u'0';
    // Tests before multiplying, as signed overflow is undefined. With value -922337203685477580
    // and digit 8 the limit is that same number, so the step passes and reaches INT64_MIN; digit 9
    // gives the limit -922337203685477579 and the answer is 0.
    if (value < (INT64_MIN + digit) / 10) return 0;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus sign answers 0.
  return value == INT64_MIN ? 0 : -value;
}

String THtXMLNode::LocalName() const {
  const size_t colon = FTag.find(u':');
  return colon == String::npos ? FTag : FTag.substr(colon + 1);
}

String THtXMLNode::Prefix() const {
  const size_t colon = FTag.find(u':');
  return colon == String::npos ? String() : FTag.substr(0, colon);
}

void THtXMLNode::SetXML(const String& Value) {
  FNodes.reset();
  FAttributes.reset();
  // The old children and attributes are gone by now, so an EHtXML that leaves here finds the node
  // holding only what was read before the error.
  ReadDocument(Value, true);
}

// --- tree operations ---

THtXMLNode* THtXMLNode::Add(std::u16string_view AName) {
  THtXMLNode* node = this;
  for (;;) {
    const size_t slash = AName.find(u'/');
    THtXMLNode* child = node->NewChild(AName.substr(0, slash), htIdent);
    child->SetTag(String(AName.substr(0, slash)));
    if (slash == std::u16string_view::npos) return child;
    node = child;
    AName.remove_prefix(slash + 1);
  }
}

// With "a" present and no "b" in it, "a/b" keeps "a" and adds only "b"; a repeated call answers
// the same node.
THtXMLNode* THtXMLNode::GetCreateNode(std::u16string_view NodeName) {
  THtXMLNode* node = this;
  for (;;) {
    const size_t slash = NodeName.find(u'/');
    const std::u16string_view step = NodeName.substr(0, slash);
    THtXMLNode* child = node->NodebyName(step);
    if (!child) {
      child = node->NewChild(step, htIdent);
      child->SetTag(String(step));
    }
    if (slash == std::u16string_view::npos) return child;
    node = child;
    NodeName.remove_prefix(slash + 1);
  }
}

THtXMLNode* THtXMLNode::AddNode(THtXMLNode* Node) {
  // Removal comes before adding, so a node that is already a child here moves to the end instead
  // of being listed twice.
  if (Node->FParent && Node->FParent->ChildNodeList()) Node->FParent->ChildNodeList()->RemoveItem(Node);
  GetNodes()->Add(Node);
  Node->FParent = this;
  return Node;
}

// A node that still sits in a list must be taken out first, for example with Extract, or two lists
// hold it.
THtXMLNode* THtXMLNode::InsertNode(int32_t Index, THtXMLNode* Node) {
  GetNodes()->Insert(Index, Node);
  Node->FParent = this;
  return Node;
}

void THtXMLNode::Delete(int32_t index) {
  if (FNodes) FNodes->Delete(index);
}

// Node must be a child of this one. Afterwards the tree no longer holds it, and the caller has to
// free it or add it elsewhere.
void THtXMLNode::Extract(THtXMLNode* Node) {
  if (!FNodes) return;
  FNodes->RemoveItem(Node);
  Node->FParent = nullptr;
}

THtXMLNode* THtXMLNode::NodebyName(std::u16string_view NodeName) const {
  return static_cast<THtXMLNode*>(THtNode::NodebyName(NodeName));
}

// The first child in document order wins: a search for "p" answers "w:p" if it stands before a
// plain "p".
THtXMLNode* THtXMLNode::NodebyNameNS(std::u16string_view NodeName) const {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = static_cast<THtXMLNode*>(FNodes->GetNode(i));
    if (child->FTag == NodeName) return child;
    const size_t colon = child->FTag.find(u':');
    if (colon != String::npos && std::u16string_view(child->FTag).substr(colon + 1) == NodeName) return child;
  }
  return nullptr;
}

THtXMLNode* THtXMLNode::NodebyAttr(std::u16string_view AttrName, std::u16string_view AttrValue) const {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = static_cast<THtXMLNode*>(FNodes->GetNode(i));
    if (child->HasAttribute(AttrName) ? child->GetAttribute(AttrName) == AttrValue : AttrValue.empty()) return child;
  }
  return nullptr;
}

// A missing child and a child without text both give an empty string.
String THtXMLNode::SafeNodeValue(std::u16string_view NodeName) const {
  const THtXMLNode* node = NodebyName(NodeName);
  return node ? node->GetValue() : String();
}

THtXMLNode* THtXMLNode::GetNode(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EHtXML(u"Node index " + platform::AsciiToString(std::to_string(Index)) + u" out of range");
  return static_cast<THtXMLNode*>(FNodes->GetNode(Index));
}

// --- copies ---

std::unique_ptr<THtXMLNode> THtXMLNode::Clone() const {
  auto copy = CreateFromName(FTag, FContent, nullptr);
  if (FAttributes) {
    copy->FAttributes = std::make_unique<THtAttributes>(true);
    for (int32_t i = 0; i < FAttributes->Count(); ++i)
      copy->FAttributes->Add(FAttributes->GetName(i), FAttributes->GetValue(i));
  }
  // A fresh copy has no parent, so AddNode has nothing to remove and the released pointer passes
  // to the new list.
  for (int32_t i = 0; i < Count(); ++i) copy->AddNode(static_cast<THtXMLNode*>(FNodes->GetNode(i))->Clone().release());
  return copy;
}

void THtXMLNode::Assign(THtXMLNode* Source) {
  if (Source == this) return;
  // Everything is taken from Source before our children go: Source may be one of them.
  std::vector<THtAttribute> attributes;
  const bool sourceHasAttributes = Source->FAttributes != nullptr;
  if (sourceHasAttributes)
    for (int32_t i = 0; i < Source->FAttributes->Count(); ++i) attributes.push_back(*Source->FAttributes->GetItem(i));
  // Each child travels as its class and its XML text, so a derived class rebuilds its copy through
  // its own LoadXML.
  std::vector<std::pair<THtNodeClass, String>> children;
  for (int32_t i = 0; i < Source->Count(); ++i) {
    auto* child = static_cast<THtXMLNode*>(Source->FNodes->GetNode(i));
    children.emplace_back(child->ClassType(), child->XML());
  }
  const String tag = Source->FTag;

  // Source may be freed by this line and must not be used below it; the tag was copied for that
  // reason.
  FNodes.reset();
  if (FAttributes) FAttributes->Clear();
  if (sourceHasAttributes) {
    if (!FAttributes) CreateAttributes();
    for (const THtAttribute& entry : attributes) FAttributes->Add(entry.Name, entry.Value);
  }
  for (const auto& [nodeClass, xml] : children) {
    std::unique_ptr<THtXMLNode> node(static_cast<THtXMLNode*>(nodeClass->Create()));
    node->LoadXML(xml);
    node->FParent = this;
    GetNodes()->Add(node.release());
  }
  SetTag(tag);
}

void THtXMLNode::CopyAttributesFrom(const THtXMLNode* XN) {
  if (!XN->FAttributes || XN->FAttributes->Count() == 0) return;
  // The entries are copied before the clearing because XN may be this very node.
  std::vector<THtAttribute> attributes;
  for (int32_t i = 0; i < XN->FAttributes->Count(); ++i) attributes.push_back(*XN->FAttributes->GetItem(i));
  if (FAttributes)
    FAttributes->Clear();
  else
    CreateAttributes();
  for (const THtAttribute& entry : attributes) FAttributes->SetAttribute(entry.Name, entry.Value);
}

void THtXMLNode::LowerAttributes() {
  if (!FAttributes || FAttributes->Count() == 0) return;
  std::vector<THtAttribute> attributes;
  for (int32_t i = 0; i < FAttributes->Count(); ++i) {
    THtAttribute entry = *FAttributes->GetItem(i);
    entry.Name = FullLowerCase(entry.Name);
    attributes.push_back(std::move(entry));
  }
  // The set is kept sorted by name, so it is filled again under the new names.
  FAttributes->Clear();
  // "Id" and "ID" both turn into "id", and KeepAll asks for both entries to stay.
  FAttributes->AssignRead(attributes, THtRepeatedNames::KeepAll);
}

void THtXMLNode::RemoveNamespaces() {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = static_cast<THtXMLNode*>(FNodes->GetNode(i));
    const size_t colon = child->FTag.find(u':');
    // Only the part up to the first colon goes, so "a:b:c" becomes "b:c". Attribute names keep
    // their prefixes.
    if (colon != String::npos) child->SetTag(child->FTag.substr(colon + 1));
    child->RemoveNamespaces();
  }
}

void THtXMLNode::SortbyAttr(std::u16string_view AttrName, bool Asc) {
  if (FNodes) FNodes->SortbyAttr(AttrName, scCaseSensitive, Asc);
}

// An empty value means removal, and a node without an attribute set does not get one just for
// that.
void THtXMLNode::SetorRemoveAttribute(std::u16string_view AttrName, std::u16string_view AttrValue) {
  if (!AttrValue.empty())
    SetAttr(AttrName, AttrValue);
  else if (FAttributes)
    FAttributes->ClearAttr(AttrName);
}

void THtXMLNode::AddProcessingInstruction(const String& PI) {
  if (!FProcessingInstructions) FProcessingInstructions = std::make_unique<std::vector<String>>();
  FProcessingInstructions->push_back(PI);
}

String THtXMLNode::GetPIAttribute(std::u16string_view PIName, std::u16string_view AttrName) const {
  if (!FProcessingInstructions) return String();
  // The space keeps "xml" from matching an instruction named "xml-stylesheet".
  const String prefix = String(PIName) + u' ';
  for (const String& pi : *FProcessingInstructions) {
    if (!HtStartsWith(pi, prefix)) continue;
    try {
      // Wrapped as an empty element, the instruction's pseudo-attributes are read by the ordinary
      // parser. The first instruction with the name decides, even when it lacks the attribute.
      const auto node = Create(u"<" + pi + u"/>");
      return node->GetAttribute(AttrName);
    } catch (const std::exception&) {
      return String();
    }
  }
  return String();
}

namespace {

// UTF-8 bytes as text: decoded in one validating pass when well-formed, else with
// replacement characters as the platform's conversion gives them.
String Utf8Text(const uint8_t* Bytes, size_t Count) {
  String text;
  if (HtDecodeWellFormedUtf8(Bytes, Count, text)) return text;
  return platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(Bytes), Count));
}

}  // namespace

String THtXMLNode::StreamtoText(platform::TStream& AStream, THtmlEncoding AEncoding) {
  // Rewinding makes the result independent of where the caller left the stream.
  AStream.Seek(0, platform::SeekOrigin::Beginning);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = AStream.Read(chunk, sizeof(chunk));
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // At least 3 bytes are needed here, which lets the mark tests below index bytes 0 to 2 freely.
  if (bytes.size() < 3) throw EHtXML(std::string_view("Cannot load empty stream"));
  const auto text8 = [&](size_t start) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start);
  };
  const bool utf8Mark = bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
  // The order of the tests sets the priority: a UTF-8 mark beats AEncoding, a requested UTF-8
  // beats the UTF-16 marks, and those beat a requested UTF-16, so marked big-endian text is read
  // in its own order.
  if (AEncoding == heUTF8 || utf8Mark) {
    const size_t start = utf8Mark ? 3 : 0;
    return Utf8Text(bytes.data() + start, bytes.size() - start);
  }
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return DecodeUTF16(bytes, 2, false);
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) return DecodeUTF16(bytes, 2, true);
  if (AEncoding == heUTF16) return DecodeUTF16(bytes, 0, false);
  if (bytes[0] != 0) {
    // Decoding validates: well-formed UTF-8 (ASCII alone included, which reads the
    // same in the ANSI code page) needs no separate look at the bytes first.
    String text;
    if (HtDecodeWellFormedUtf8(bytes.data(), bytes.size(), text)) return text;
    // Text that fails strict decoding but still resembles UTF-8 is converted as UTF-8; what
    // remains is taken as ANSI.
    if (HtLooksLikeUTF8(bytes.data(), static_cast<int32_t>(bytes.size()))) return platform::Utf8ToString(text8(0));
    return platform::AnsiToString(text8(0));
  }
  return DecodeUTF16(bytes, 0, false);
}

}  // namespace vyk
