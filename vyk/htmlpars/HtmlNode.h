// THtmlNode: the node of HTML trees. THtNode with the parsing entry points, inner and
// outer markup and text, class and style attributes, moving children and re-decoding
// text that was read with the wrong encoding. The styled node and the element classes
// derive from it and override its virtual operations.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htmlpars/HtNode.h"

namespace vyk {

using platform::String;

class TFastString;
class THtmlParser;
struct THtTagInfo;
// Defined with the parser driver (HtmlParser.h): heDefault, heUTF8, heUTF16, heANSI.
enum THtmlEncoding : uint8_t;

class THtmlNode : public THtNode {
  HT_NODE_CLASS(THtmlNode)

 public:
  THtmlNode();
  // The tag given: TagType becomes htIdent.
  explicit THtmlNode(const String& ATag);

  // A node of NodeClass (THtmlNode or a class derived from it) with the tag ATag;
  // TagType htIdent when the tag is not empty.
  static THtmlNode* Create(const String& ATag, THtNodeClass NodeClass = &ClassInfo);

  // --- virtual operations 15 to 38, in slot order ---

  // 15: builds the node's subtree from the parser's items (defined with the tree
  // builder). Nil: the node ended normally; a node X: X and all inside it are closed.
  virtual THtmlNode* InternalParse(THtmlParser* HP);
  // 16: called when the tree builder has finished the node.
  virtual void AfterParse();
  // 17
  virtual String GetInnerHTML();
  // 18: parses s into the node's children.
  virtual void SetInnerHTML(const String& s);
  // 19
  virtual String GetOuterHTML();
  // 20: replaces the node's tag, attributes and children by those parsed from s.
  virtual void SetOuterHTML(const String& s);
  // 21: empty Value removes "class".
  virtual void SetStyleClass(const String& Value);
  // 22: the implied container for the child tag Tag: answers the node to close, or nil
  // (defined with the tree builder). Stop is the parser's Root.
  virtual THtmlNode* ImplyParent(std::u16string_view Tag, THtmlNode* Stop);
  // 23
  virtual void SetSelfStyle(const String& Value);
  // 24: plain text with line breaks for blocks and tabs between cells.
  virtual String GetInnerText();
  // 25: keeps a leading text child (or makes one) holding Value; frees the others.
  virtual void SetInnerText(const String& Value);
  // 26: the text the layout engine's text and image elements supply; empty here.
  virtual String GetRawInnerText();
  // 27: class selectors match without regard to letter case: the quirks-mode flag of
  // the node's document (true here; the element classes answer their document's).
  virtual bool ClassNamesIgnoreCase();
  // 28: replaces the children by the tree parsed from HTML.
  virtual void Parse(const String& HTML, bool AIgnoreMetaEncoding);
  // 29: compact markup of the node.
  virtual void FastInnerHTML(TFastString& FS);
  // 30: simple plain text of the node.
  virtual void FastInnerText(TFastString& FS);
  // 31: indented markup; Level is the node's depth, Spaces the indentation per level,
  // AfterBlock shared by the whole write: the last thing written ended a block.
  virtual void FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock);
  // 32: takes the parser's attribute set over when it holds one.
  virtual void ParseAttributes(THtmlParser* HP);
  // 33: moves the children into the parent's list, before or after the node.
  virtual void MoveChildrentoParent(bool ABefore);
  // 34: appends the nodes parsed from HTML; answers the first of them (or nil).
  virtual THtmlNode* AddHTML(const String& HTML);
  // 35 to 38: the styled node keeps the style declarations and classes.
  virtual void CSS(const String& Value);
  virtual void AddClass(std::u16string_view CSSClass);
  virtual void RemoveClass(std::u16string_view CSSClass);
  virtual bool HasClass(std::u16string_view CSSClass);

  // --- class operations ---

  // The inner text of HTML parsed into a temporary tagless node.
  static String HTMLtoText(const String& HTML);
  static void SetThemeColorPrc(TThemeColorProc Proc);

  // --- parsing ---

  // As Parse, with the meta encoding ignored and the tokenizer's browser mode on.
  void ParseBrowserText(const String& HTML);
  // Reads the bytes of an HTML file into the node's children: decoded once, by what
  // they say of themselves (HtDecodeHtmlBytes), and parsed as Parse does with meta
  // charsets heeded, the parser told the encoding the bytes settled, so that a meta
  // charset naming it re-decodes nothing. Answers the encoding the parser ended with,
  // and its code page in Codepage.
  THtmlEncoding LoadFromBytes(std::string_view Bytes, uint32_t& Codepage);
  // Replaces the attributes by those written in s (as inside a start tag).
  void ParseAttributes(const String& s);

  // --- properties ---

  THtmlNode* Parent() const { return static_cast<THtmlNode*>(FParent); }
  THtmlNode* Node(int32_t Index) const { return static_cast<THtmlNode*>(GetNode(Index)); }
  THtmlNode* GetNode(int32_t Index) const { return static_cast<THtmlNode*>(THtNode::GetNode(Index)); }
  THtmlNode* FindNode(std::u16string_view NodeName) const {
    return static_cast<THtmlNode*>(THtNode::FindNode(NodeName));
  }
  String InnerHTML() { return GetInnerHTML(); }
  String OuterHTML() { return GetOuterHTML(); }
  String InnerText() { return GetInnerText(); }
  String RawInnerText() { return GetRawInnerText(); }
  String Id() const { return GetAttribute(u"id"); }
  void SetId(std::u16string_view Value) { SetAttr(u"id", Value); }
  String StyleClass() const { return GetAttribute(u"class"); }
  String ClassName() const { return GetAttribute(u"class"); }
  void SetClassName(const String& Value) { SetStyleClass(Value); }
  String SelfStyle() const { return GetAttribute(u"style"); }

  // Whether the node's document is in quirks mode (class matching, font sizing).
  // Deliberately slot 27 under a second name, not a slot of its own, so that the one
  // override the element classes give answers both.
  bool IsQuirks() { return ClassNamesIgnoreCase(); }

  // RemoveClass when HasClass answers true, else AddClass.
  void ToggleClass(std::u16string_view CSSClass);

  // --- moving children ---

  // Moves every child but E into E's children from Index on (-1: the end).
  void MoveChildrento(THtNode* E, int32_t Index);
  // Moves the child OldNode to the index NewNode has.
  void MoveNode(THtNode* OldNode, THtNode* NewNode);

  // --- other operations ---

  // Re-decodes the content and attribute values of the node and its descendants
  // (called when the parser learns the encoding after text was decoded).
  void Recode(THtmlEncoding Encoding, uint32_t Codepage);
  // From the node on in document order, numbers every element (not comments or
  // directives) in the attribute "_id"; a datapacket without id gets it as "id".
  void EnumerateElements();
  // The number of tagged nodes met from the root in document order up to the node.
  int32_t AbsoluteTagIndex();

  // --- tree-building helpers (defined with the tree builder) ---

  void MergeRepeatedRoot(THtmlParser* HP);
  bool IsRepeatedRoot();
  bool InsideSvg();
  bool InRawContainer();
  // Creates the child for the top entry of the parser's misnest stack and pops it.
  THtmlNode* ReopenMisnested(THtmlParser* HP);
  // FixTableContent at a table's close, and the moved content placed as it reads back.
  void FixTableOnClose(THtmlParser& HP);
  bool InsideSvgDuringParse(THtmlParser& HP);
  bool MayImplyParent(std::u16string_view T, const THtmlParser& HP) const;
  bool MayImplyParent(THtTagInfo Own, THtTagInfo TInfo, std::u16string_view T, const THtmlParser& HP) const;
};

// s re-decoded: for heUTF8 its 8-bit form read as UTF-8, for heANSI its 8-bit form
// read in Codepage (when not 0); heDefault and heUTF16 leave it as it is.
String HtRecodeString(const String& s, THtmlEncoding Encoding, uint32_t Codepage);

// Start-up of the HTML node: THtmlNode becomes the default class of element-class
// tables and fills the node lists' HTML operations; shut-down undoes both.
void HtInitializeHtmlNode();
void HtFinalizeHtmlNode();

// True when Node is a THtmlNode or of a class derived from it.
inline bool HtIsHtmlNode(const THtNode* Node) {
  return Node && Node->ClassType()->InheritsFrom(&THtmlNode::ClassInfo);
}

}  // namespace vyk
