// THtmlParser: the pull parser between the HTML tokenizer and the tree builder. It
// turns tokens into items (a start tag with its attributes, an end tag, a run of
// text, a comment, a raw script or style element ...), notices a charset declared
// in a "meta" tag and re-decodes the rest of the text, and guesses the encoding of
// files and byte buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtmlTagTable.h"
#include "vyk/htmlpars/TokenType.h"

namespace vyk {

using platform::String;

class THtAttributes;
struct THtAttribute;
class THtObjectDictionary;
class THtObjectList;
class THtNameCache;
class THtmlNode;

// The attributes one start tag keeps; later ones are dropped, as the tree builder
// bounds depth.
inline constexpr int32_t kHtMaxAttributesPerElement = 4096;

// The encoding the parser switched to; heANSI is an 8-bit code page.
enum THtmlEncoding : uint8_t { heDefault, heUTF8, heUTF16, heANSI };

// How many elements of each tag the tree builder has open: an ancestor search for a
// tag none of them has is answered without walking up (deep documents would
// otherwise walk their whole depth for every tag).
class THtOpenTags {
 public:
  // The counter of Tag, created at 0; stable while the parser lives.
  int32_t* Counter(std::u16string_view Tag) { return Counter(HtTagInfo(Tag), Tag); }
  int32_t* Counter(THtTagInfo Info, std::u16string_view Tag);
  // Whether an element with Tag may be open (none is when this answers false).
  bool MayBeOpen(std::u16string_view Tag) const { return MayBeOpen(HtTagInfo(Tag), Tag); }
  bool MayBeOpen(THtTagInfo Info, std::u16string_view Tag) const;
  bool MayBeOpen(THtTagId Id) const { return FKnown[Id] > 0; }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>()(S); }
  };
  // The tags of the table by id, any other in the map.
  int32_t FKnown[tagCount] = {};
  std::unordered_map<String, int32_t, THash, std::equal_to<>> FCounts;
};

class THtmlParser {
 public:
  // Reads s as XML when AXMLMode (names keep their case, errors raise).
  explicit THtmlParser(const String& s, bool AXMLMode = false);
  explicit THtmlParser(String&& s, bool AXMLMode = false);
  // Reads the text in place, without a copy; it must outlive the parser.
  explicit THtmlParser(THtBorrowedText s, bool AXMLMode = false);
  virtual ~THtmlParser();
  THtmlParser(const THtmlParser&) = delete;
  THtmlParser& operator=(const THtmlParser&) = delete;

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  // Advances to the next item; false at the end of the text. With RepeatCurrent set
  // the current item is answered again.
  bool NextItem();
  // Switches to UTF-8 when the rest of the text looks like UTF-8 read as 8-bit
  // text; NewCodePage is not used.
  void ChangeEncoding(THtmlEncoding NewEncoding, uint32_t NewCodePage);

  // Looks at the first 4096 bytes of a file: byte order marks, UTF-16 markup,
  // UTF-8 sequences, else a "charset=" (its code page goes to ACodePage).
  static THtmlEncoding GetFileEncoding(std::u16string_view AFileName, uint32_t& ACodePage);
  // The Windows code page for a lower-case charset name; 0 when unknown.
  static uint32_t CharsettoCodepage(std::u16string_view ACharset);

  // A name with ASCII capitals lower-cased, unless case-sensitive.
  String LowerName(std::u16string_view Name) const;

  // The attribute being read.
  String FAttrname, FAttrvalue;
  std::unique_ptr<THTMLTokenizer> Tokenizer;
  bool FXMLMode = false;
  // A "meta" charset was acted on; later ones are ignored.
  bool FEncodingProcessed = false;
  // Nesting depth of the tree builder.
  int32_t FStackLevel = 0;
  bool FCaseSensitive = false;

  // --- the current item ---
  THTMLTokenType TagType = htUnknown;
  String Tag;
  String Value;
  bool TagClosed = false;
  bool IsCloseTag = false;
  // Set by the tree builder to have the next NextItem answer the same item.
  bool RepeatCurrent = false;
  // The tree builder's lists for Tag (start and end tags).
  THtTagInfo TagInfo;
  // The current start tag's attributes; the node that takes them moves them out.
  std::unique_ptr<THtAttributes> Attributes;

  // Set by the caller: Root bounds the tree builder's ancestor searches and
  // re-decodes its text when the encoding changes; GlobalRoot answers element classes.
  THtmlNode* Root = nullptr;
  THtmlNode* GlobalRoot = nullptr;
  // Set by the caller: Root is the element a fragment is read into (SetInnerHTML). Its
  // tag counts in the tree builder's searches as a parent's does, but nothing in the
  // text closes it: neither its own end tag nor a start tag it could not hold.
  bool FragmentContext = false;
  THtmlEncoding Encoding = heDefault;
  uint32_t Codepage = 0;
  // Token.StartPos of the last token of the current item.
  int32_t StartPos = 0;
  // Shared strings of tag names and attribute names (THtStringRec objects).
  std::unique_ptr<THtObjectDictionary> TagList;
  std::unique_ptr<THtObjectDictionary> AttrList;
  // Misnested formatting elements waiting to be re-opened (not owning).
  std::unique_ptr<THtObjectList> IncorrectStack;
  // Set by the caller to leave "meta" charsets alone.
  bool IgnoreMetaEncoding = false;
  // The node on which tree building started.
  THtmlNode* ParseStart = nullptr;
  // The tags of the elements the tree builder has open.
  THtOpenTags OpenTags;
  // Plain tag openings and attributes are read straight from the text; false leaves
  // every tag to the token loop. Both read the same (the tests compare them).
  bool PlainTagScan = true;

 private:
  // The rest of the constructors' work, once the tokenizer reads the text.
  void Start(std::u16string_view s, bool AXMLMode);
  // The current name token is a tag's name: the tag, its attributes and, for script
  // and style, its raw text.
  void TakeTag();
  void ReadAttributes();
  // The attributes read straight from the text while they take the plain forms; false
  // when it stopped at a token the token loop must read (the cursor stands there).
  bool ScanPlainAttributes();
  void ReadAttributeTokens();
  // The attribute name Raw stands for: cleaned, lower-cased unless case-sensitive, and
  // the shared string when it is short.
  const String& AttributeName(std::u16string_view Raw);
  void ReadAttributeValue();
  void KeepAttribute(THtAttribute&& Attribute);
  void ReadRawElement();
  void MetaCharset();
  // A meta in raw text (a script's, a style's) read as HTML's prescan reads the first
  // bytes: when the text from Start to End begins within them, its first meta counts.
  void MetaCharsetInRawText(int32_t Start, int32_t End);
  // Acts on the charset label a meta declared.
  void ActOnMetaLabel(const std::string& Label);
  // Re-decodes what the text built so far, through Root.
  void RecodeReadText(THtmlEncoding NewEncoding, uint32_t NewCodePage);
  // Replaces the text behind the cursor; the cursor restarts at its start.
  void ReplaceRest(String&& Text);

  // The current tag's '<' in the text read.
  const char16_t* FTagStart = nullptr;
  // The current tag's attributes in reading order, sorted into Attributes at its end.
  std::vector<THtAttribute> FReadAttributes;
  // The attribute names met last, in front of AttrList.
  std::unique_ptr<THtNameCache> FAttrNames;
};

// The code page of a charset declared in a "meta" tag within the first 1000 bytes
// of an HTML file; 0 when none.
uint32_t HtSniffMetaCharset(const uint8_t* Bytes, int32_t Count);
// Whether the bytes hold a well-formed UTF-8 sequence before anything that is not.
bool HtLooksLikeUTF8(const uint8_t* Bytes, int32_t Count);
// The same test on a string taken as 8-bit text, up to its first zero byte.
bool HtLooksLikeUTF8Text(std::u16string_view Text);

}  // namespace vyk
