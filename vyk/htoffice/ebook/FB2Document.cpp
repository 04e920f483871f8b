/*
 * Turns a FictionBook XML file into HTML by walking its node tree, or in text mode streams its
 * text through a SAX reader without building a tree. For HTML the bytes are decoded, loaded into
 * DocumentXml and written recursively, the cover first and then the bodies, while style text
 * collects in FStyles. Pictures are found by id among the root's children, so DocumentXml has to
 * stay loaded for GetImage to work after the parse. A table maps the book's element names to HTML
 * ones; a name without an entry is written as it is unless it counts as active.
 */
#include "vyk/htoffice/ebook/FB2Document.h"

#include <algorithm>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/ebook/EpubPaths.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htxml/SAXParser.h"

namespace vyk {

namespace {

// One row of the element table. Attributes goes into the tag as it stands, so it must already be
// valid HTML; an empty one adds nothing.
struct TFB2Element {
  std::u16string_view Name;
  std::u16string_view Html;
  std::u16string_view Attributes;
};

constexpr TFB2Element kElements[] = {
    {u"body", u"div", u"class=\"docbody part\""},
    {u"empty-line", u"br", u""},
    {u"emphasis", u"em", u""},
    {u"cite", u"blockquote", u"type=\"cite\""},
    {u"epigraph", u"blockquote", u""},
    {u"text-author", u"p", u"style=\"font-style:italic\""},
    {u"title", u"div", u"class=\"title\""},
    {u"coverpage", u"div", u"class=\"coverpage\""},
    {u"image", u"img", u""},
    {u"stanza", u"p", u""},
    // Deliberately more than the design's table, for blocks it wrote as unknown inline
    // elements, so that they ran into the text around them: a poem's block, its verse
    // lines (each ended by a line break, see WriteNode), subtitles and struck-out text.
    {u"poem", u"div", u"class=\"poem\""},
    {u"v", u"span", u"class=\"v\""},
    {u"subtitle", u"p", u"class=\"subtitle\""},
    {u"annotation", u"div", u"class=\"annotation\""},
    {u"strikethrough", u"s", u""},
    // The format's named inline style: its text stays (HTML's style element would hide
    // it, and is dropped as active content).
    {u"style", u"span", u""},
};

// A table cell's attributes the book may give, each with the values HTML knows.
String CellAttributes(const THtXMLNode* Node) {
  String out;
  const String align = Node->GetAttribute(u"align"), valign = Node->GetAttribute(u"valign");
  // Values are copied only after an exact match with a known word, so no text of the book's own
  // choosing reaches the tag unescaped.
  if (align == u"left" || align == u"right" || align == u"center") out += u" align=\"" + align + u"\"";
  if (valign == u"top" || valign == u"middle" || valign == u"bottom") out += u" valign=\"" + valign + u"\"";
  for (const std::u16string_view name : {u"colspan", u"rowspan"}) {
    // A span of 1 is HTML's default and needs no attribute; above 1000, HTML's limit for colspan,
    // the attribute is left out and the cell spans one.
    const int64_t span = Node->GetAttrInt64(name);
    if (span > 1 && span <= 1000) out += u" " + String(name) + u"=\"" + platform::Utf8ToString(std::to_string(span)) + u"\"";
  }
  return out;
}

// Elements the format does not define are written under their own names; these would
// run or load something in the HTML result, so they go with their content.
bool IsActiveElement(std::u16string_view Tag) {
  // XML keeps letter case and HTML ignores it, so "SCRIPT" has to be caught as well as "script".
  String lower(Tag);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  for (std::u16string_view name : {u"script", u"style", u"iframe", u"object", u"embed"})
    if (lower == name) return true;
  return false;
}

bool IsMarkup(const THtNode* Node) { return Node->TagType == htComment || Node->TagType == htDirective; }

// Gathers the text of a node and its descendants in document order, leaving out comments and
// directives. The result is raw: each caller escapes or decodes it for its own use.
void AppendText(const THtNode* Node, String& Out) {
  if (IsMarkup(Node)) return;
  Out += Node->Content();
  for (int32_t i = 0; i < Node->Count(); ++i) AppendText(Node->ChildNodes(i), Out);
}

}  // namespace

const char16_t* const TFB2Document::kStyleSheet =
    u".docbody {font-family:Garamond;font-size:12pt;max-width:210mm;padding:16px}.docbody img {display:block; "
    u"margin:10px}div.title {font-size:18pt;}.coverpage img {display:block; margin:10px auto; max-width:210mm; "
    u"height:auto}";

HT_OFFICE_DOCUMENT_CLASS_IMPL(TFB2Document, TOODocument);

void TFB2Document::ParseDocument() {
  // Deliberately not the base's: the book is plain XML, not a package.
  if (TextMode) {
    ParseText();
    return;
  }
  // Set before the tree is written, because WriteNode appends the book's stylesheet elements
  // behind it.
  FStyles = kStyleSheet;
  const THtBytes bytes = ReadRest();
  String head;
  // The encoding is not known yet, so the bytes are widened one to one, which is enough to find
  // the ASCII text of an XML declaration.
  for (size_t i = 0; i < std::min<size_t>(bytes.size(), 100); ++i) head += static_cast<char16_t>(bytes[i]);
  uint32_t codePage = 65001;
  if (const size_t at = head.find(u"encoding=\""); at != String::npos) {
    // 10 is the length of encoding=" with its quote. Without a closing quote the name runs to the
    // end of the 100 characters.
    const size_t from = at + 10, to = head.find(u'"', from);
    String name = head.substr(from, to == String::npos ? String::npos : to - from);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
    // An encoding the library does not know reads as UTF-8, the format's default.
    if (const uint32_t named = THtmlParser::CharsettoCodepage(name)) codePage = named;
  }
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  String text;
  // A code page that is known by name may still fail to decode; the book is then read as UTF-8
  // instead of being refused.
  try {
    text = platform::DecodeCodePage(static_cast<int>(codePage), raw);
  } catch (const platform::EInOutError&) {
    text = platform::DecodeCodePage(65001, raw);
  }
  // The blanks between inline elements part their words ("<emphasis>a</emphasis>
  // <strong>b</strong>"): they stay where they stand.
  DocumentXml = std::make_unique<THtXMLNode>();
  DocumentXml->KeepBlankText();
  DocumentXml->LoadXML(text);
  // The description is not written as a whole; its cover alone is taken out, and null means the
  // book names none.
  if (const auto* cover = static_cast<const THtXMLNode*>(DocumentXml->NodebyName(u"description/title-info/coverpage")))
    WriteNode(cover, 0);
  for (int32_t i = 0; i < DocumentXml->Count(); ++i)
    if (DocumentXml->ChildNodes(i)->Tag() == u"body") WriteNode(static_cast<const THtXMLNode*>(DocumentXml->ChildNodes(i)), 0);
}

// Writes a node and its descendants. The order of the tests matters: stylesheet and active
// elements have to leave before the opening tag is written. Depth is 0 for the cover or a body and
// grows by one with each level.
void TFB2Document::WriteNode(const THtXMLNode* Node, int32_t Depth) {
  if (IsMarkup(Node)) return;
  const String& tag = Node->Tag();
  if (tag.empty()) {
    HtAddEncodedEntities(Html, Node->Content());
    return;
  }
  if (tag == u"stylesheet") {
    String text;
    AppendText(Node, text);
    AppendStyleText(FStyles, text);
    return;
  }
  // A lower-case "style" passes because the table turns it into a span. "STYLE" finds no such
  // entry and is dropped here.
  if (tag != u"style" && IsActiveElement(tag)) return;
  if (Depth >= kMaxElementDepth) {
    String text;
    AppendText(Node, text);
    HtAddEncodedEntities(Html, text);
    return;
  }
  // Without a table entry the element keeps its own name, as p, strong and table do.
  std::u16string_view name = tag, attributes;
  for (const TFB2Element& e : kElements)
    if (e.Name == tag) {
      name = e.Html;
      attributes = e.Attributes;
      break;
    }
  Html.Add(u"<");
  Html.Add(name);
  if (tag == u"image") {
    WriteImage(Node);
  } else if (tag == u"td" || tag == u"th") {
    Html.Add(CellAttributes(Node));
  } else if (!attributes.empty()) {
    Html.Add(u" ");
    Html.Add(attributes);
  }
  // An element with neither children nor text closes itself, so an empty-line becomes <br/>.
  if (Node->Count() == 0 && Node->Content().empty()) {
    Html.Add(u"/>");
    return;
  }
  Html.Add(u">");
  HtAddEncodedEntities(Html, Node->Content());
  for (int32_t i = 0; i < Node->Count(); ++i) WriteNode(static_cast<const THtXMLNode*>(Node->ChildNodes(i)), Depth + 1);
  Html.Add(u"</");
  Html.Add(name);
  Html.Add(u">");
  if (tag == u"v") Html.Add(u"<br/>");
}

// Adds attributes only: WriteNode has already written "<img" and closes the tag afterwards. With
// pictures off, or no binary of that id, the img stays without a src.
void TFB2Document::WriteImage(const THtXMLNode* Node) {
  if (!Images) return;
  String ref = Node->GetAttribute(u"xlink:href");
  // The attribute is looked up with its namespace prefix, and books bind XLink to either of these
  // two.
  if (ref.empty()) ref = Node->GetAttribute(u"l:href");
  // A reference into the book starts with "#" and the binary's id does not: "#cover.jpg" has to
  // become "cover.jpg" to match.
  if (!ref.empty()) ref.erase(0, 1);
  if (!EmbedImages) {
    Html.Add(u" src=\"");
    HtAddEncodedEntities(Html, ImageUrlPrefix + ref);
    Html.Add(u"\"");
    return;
  }
  const THtXMLNode* binary = Binary(ref);
  if (!binary) return;
  String data;
  AppendText(binary, data);
  Html.Add(u" src=\"data:image/jpeg;base64,");
  // The text comes from the book and is not checked to be Base64, so it is escaped before it goes
  // into the attribute.
  Html.Add(HtEscapeHTML(data));
  Html.Add(u"\"");
}

// Scans the root's direct children and returns the first element whose id matches exactly,
// whatever its name. An empty id gives null, as does a document whose tree was not built, which is
// the case after ParseText.
const THtXMLNode* TFB2Document::Binary(std::u16string_view Id) const {
  if (!DocumentXml || Id.empty()) return nullptr;
  for (int32_t i = 0; i < DocumentXml->Count(); ++i) {
    const THtNode* child = DocumentXml->ChildNodes(i);
    if (!child->Tag().empty() && child->GetAttribute(u"id") == Id) return static_cast<const THtXMLNode*>(child);
  }
  return nullptr;
}

// Name is the id without "#", the form WriteImage puts behind ImageUrlPrefix.
THtBytes TFB2Document::GetImage(const String& Name) {
  const THtXMLNode* binary = Binary(Name);
  if (!binary) return {};
  String data;
  AppendText(binary, data);
  return HtBase64Decode(data);
}

void TFB2Document::ParseText() {
  THtSAXXMLParser sax(Stream, heUTF8);
  while (sax.Next()) {
    const String& tag = sax.Tag();
    switch (sax.EventType()) {
      case seTagStart:
        // The format puts its binaries behind the bodies, so reading can end here without passing
        // through the Base64 data.
        if (tag == u"binary") return;
        if (tag == u"stylesheet") {
          sax.SkipLevel();
        } else if (tag != u"emphasis" && tag != u"strikethrough" && tag != u"strong") {
          Html.Add(u" ");
        }
        break;
      case seTagEnd:
        if (tag == u"p" || tag == u"section")
          Html.Add(u"\r\n");
        else if (tag != u"emphasis" && tag != u"strikethrough" && tag != u"strong")
          Html.Add(u" ");
        break;
      case seText:
        Html.Add(sax.Text());
        break;
    }
  }
}

String TFB2Document::AsText(const THtTextCallback&) {
  // In text mode the buffer already holds plain text; run through HTMLtoText, a "<" in it could be
  // taken for a tag.
  return TextMode ? Html.AsString() : THtmlNode::HTMLtoText(Html.AsString());
}

const THtClassInfo* TFB2ConverterInt::DocumentClass() { return &TFB2Document::ClassInfo; }

}  // namespace vyk
