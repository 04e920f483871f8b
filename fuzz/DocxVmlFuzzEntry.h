// The fuzz entry of the VML element classes, shared by the libFuzzer target and the
// tests that replay its corpus. A small tree of its own maps the VML tags, alternate
// content and paragraphs to the reader's classes (every class of it hands its children
// the same map), without the rest of the reader's table, so that the bytes reach the VML
// nodes and through them the line and path writers; the tests of the shape base build
// their trees with it too. Include this header in one source file per program only.
//
// Answers the first broken invariant, empty when none: whatever the bytes, read as the
// attributes and children of one VML element in a fixed one-shape document (two
// sections of one page width with different left margins, a picture relationship rId9
// with a hostile path, the shape in a header or in the body, alone or in a group),
// resolving its style and writing its HTML raise nothing, every div and svg written is
// closed, and every declaration is a
// plain one: a name of letters, digits, "-" and "_", a value with no quote, angle
// bracket, brace, control character or url( of the document's own, and every pixel
// length the base writes within kVmlMaxPx.
//
// Input: the first byte picks the element (bits 0-2: v:rect, v:roundrect, v:line,
// v:shape, v:group, v:oval, a v:rect in a v:group, a v:shape in a v:group), the story
// (bit 3: a header) and whether pictures are embedded (bit 4); the rest is the
// element's text after its tag name.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htoffice/docx/DOCXAlternateNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

vyk::THtNodeClass VmlTreeClass(std::u16string_view Tag);

#define FUZZ_VML_TREE_CLASS(Name, Base)                                                \
  class Name : public Base {                                                           \
    HT_NODE_CLASS(Name)                                                                \
   public:                                                                             \
    vyk::THtNodeClass GetElementClass(std::u16string_view Tag, vyk::THtNode*) override { \
      return VmlTreeClass(Tag);                                                        \
    }                                                                                  \
  };                                                                                   \
  HT_NODE_CLASS_IMPL(Name, Base)

FUZZ_VML_TREE_CLASS(TVmlTreeNode, vyk::TDOCXNode);
FUZZ_VML_TREE_CLASS(TVmlTreePara, vyk::TDOCXPNode);
FUZZ_VML_TREE_CLASS(TVmlTreePict, vyk::TDOCXPictNode);
FUZZ_VML_TREE_CLASS(TVmlTreeGroup, vyk::TDOCXVGroupNode);
FUZZ_VML_TREE_CLASS(TVmlTreeRect, vyk::TDOCXRectNode);
FUZZ_VML_TREE_CLASS(TVmlTreeRoundRect, vyk::TDOCXRoundRectNode);
FUZZ_VML_TREE_CLASS(TVmlTreeLine, vyk::TDOCXLineNode);
FUZZ_VML_TREE_CLASS(TVmlTreeShape, vyk::TDOCXVShapeNode);
FUZZ_VML_TREE_CLASS(TVmlTreeOval, vyk::TDOCXOvalNode);
FUZZ_VML_TREE_CLASS(TVmlTreeTextPath, vyk::TDOCXVTextPath);
FUZZ_VML_TREE_CLASS(TVmlTreeImage, vyk::TDOCXVImageNode);
FUZZ_VML_TREE_CLASS(TVmlTreeAlternate, vyk::TDOCXAlternateNode);

inline vyk::THtNodeClass VmlTreeClass(std::u16string_view Tag) {
  if (Tag == u"w:p") return &TVmlTreePara::ClassInfo;
  if (Tag == u"w:pict") return &TVmlTreePict::ClassInfo;
  if (Tag == u"v:group") return &TVmlTreeGroup::ClassInfo;
  if (Tag == u"v:rect") return &TVmlTreeRect::ClassInfo;
  if (Tag == u"v:roundrect") return &TVmlTreeRoundRect::ClassInfo;
  if (Tag == u"v:line") return &TVmlTreeLine::ClassInfo;
  if (Tag == u"v:shape") return &TVmlTreeShape::ClassInfo;
  if (Tag == u"v:oval") return &TVmlTreeOval::ClassInfo;
  if (Tag == u"v:textpath") return &TVmlTreeTextPath::ClassInfo;
  if (Tag == u"v:imagedata") return &TVmlTreeImage::ClassInfo;
  if (Tag == u"mc:AlternateContent") return &TVmlTreeAlternate::ClassInfo;
  return &TVmlTreeNode::ClassInfo;
}

// XML text as a tree of the map above whose root's tag object is Doc.
inline std::unique_ptr<TVmlTreeNode> VmlTree(const platform::String& Xml, vyk::TDOCXDocument* Doc) {
  return vyk::THtXMLNode::CreateWithTag<TVmlTreeNode>(Xml, Doc);
}

// Resolves every VML element below Root but w:pict, parents first; answers them in
// document order.
inline std::vector<vyk::TDOCXVMLNode*> ResolveVmlTree(vyk::THtNode* Root) {
  std::vector<vyk::TDOCXVMLNode*> shapes;
  vyk::DocxFindBelow(Root, [&](vyk::THtNode* n) {
    auto* shape = dynamic_cast<vyk::TDOCXVMLNode*>(n);
    if (shape && !dynamic_cast<vyk::TDOCXPictNode*>(n)) {
      shape->ResolveStyle();
      shapes.push_back(shape);
    }
    return false;
  });
  return shapes;
}

// The first fault of a resolved declaration text, empty when none. A length as the
// style text Own wrote it is the document's, not the base's: only its characters count.
inline std::string VmlDeclarationFault(std::u16string_view Text, const vyk::TCSSStyleSet* Own = nullptr) {
  size_t start = 0;
  while (start < Text.size()) {
    const size_t end = Text.find(u';', start);
    if (end == std::u16string_view::npos) return "a declaration without its ';'";
    std::u16string_view decl = Text.substr(start, end - start);
    start = end + 1;
    const size_t colon = decl.find(u':');
    if (colon == std::u16string_view::npos) {
      // The picture fill written as a path ends in its own ";".
      if (decl.empty()) continue;
      return "a declaration without a ':'";
    }
    const std::u16string_view name = decl.substr(0, colon);
    if (name.empty()) return "a declaration without a name";
    for (char16_t c : name)
      if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'))
        return "a property name that is no plain name";
    std::u16string_view value = decl.substr(colon + 1);
    if (name == u"background" && value.starts_with(u"url('")) {
      // Our own picture fill: a quoted path or Base64 text, escaped, up to its "')".
      const size_t open = size_t(value.data() - Text.data()) + 5;
      const size_t close = Text.find(u"')", open);
      if (close == std::u16string_view::npos) return "a picture fill without its end";
      const std::u16string_view inner = Text.substr(open, close - open);
      for (size_t i = 0; i < inner.size(); ++i) {
        const char16_t c = inner[i];
        if (c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'(' || c == u')' || c < 0x20)
          return "a raw delimiter in a picture fill";
        if (c == u'\\' && (i + 1 >= inner.size() || inner.find(u' ', i) == std::u16string_view::npos))
          return "a backslash that is no escape";
      }
      start = close + 2;
      if (start < Text.size() && Text[start] == u';') ++start;
      continue;
    }
    for (char16_t c : value)
      if (c == u'"' || c == u'<' || c == u'>' || c == u'{' || c == u'}' || c == u'\\' || c < 0x20)
        return "a raw delimiter in a value";
    if (value.find(u"url(") != std::u16string_view::npos) return "url( in a value";
    if (name == u"left" || name == u"top" || name == u"width" || name == u"height" || name == u"right" ||
        name == u"outline-offset") {
      // The lengths the base writes are plain decimals within its bound.
      if (value.ends_with(u"px") && !(Own && Own->GetValue(name) == value)) {
        const std::u16string_view number = value.substr(0, value.size() - 2);
        if (!vyk::VmlIsDecimal(number) || std::fabs(vyk::HtStrToFloat(number)) > vyk::kVmlMaxPx)
          return "a length out of range";
      }
    }
  }
  return {};
}

inline size_t Occurrences(std::string_view Text, std::string_view Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string_view::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

inline constexpr size_t kDocxVmlFuzzMaxLength = 64 * 1024;

// Html, when given, gets what the story wrote.
inline std::string DocxVmlForFuzzing(const uint8_t* Data, size_t Size, std::string* Html = nullptr) {
  if (Size == 0) return {};
  static constexpr const char* kTags[] = {"rect", "roundrect", "line", "shape", "group", "oval", "rect", "shape"};
  const uint8_t pick = Data[0];
  const std::string tag = kTags[pick & 7];
  const std::string text(reinterpret_cast<const char*>(Data + 1), std::min(Size - 1, kDocxVmlFuzzMaxLength));
  std::string shape = "<v:" + tag + " " + text + "</v:" + tag + ">";
  if ((pick & 7) >= 6)
    shape = "<v:group style=\"position:absolute;width:100pt;height:50pt\" coordsize=\"21600,21600\" "
            "coordorigin=\"100,200\">" + shape + "</v:group>";
  const std::string story = (pick & 8) ? "w:hdr" : "w:body";
  const std::string xml = "<" + story + "><w:p><w:r><w:pict><v:shapetype id=\"_x0000_t75\" filled=\"f\"/>" + shape +
                          "</w:pict></w:r></w:p></" + story + ">";
  vyk::TDOCXDocument doc;
  doc.EmbedImages = (pick & 16) != 0;
  std::unique_ptr<vyk::THtXMLNode> sections = vyk::THtXMLNode::Create(
      u"<w:body><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:bottom=\"1440\" "
      u"w:left=\"1440\" w:right=\"1440\"/></w:sectPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
      u"<w:pgMar w:top=\"1440\" w:bottom=\"1440\" w:left=\"1800\" w:right=\"1440\"/></w:sectPr></w:body>");
  for (int32_t i = 0; i < sections->Count(); ++i) doc.FSectPrList.push_back(sections->GetNode(i));
  doc.FCurrentSectPr = doc.FSectPrList.front();
  // A picture relationship whose path holds every character a CSS string or the
  // attribute must not hold as it is.
  doc.DocumentRels = vyk::THtXMLNode::Create<vyk::TOORelations>(
      u"<Relationships><Relationship Id=\"rId9\" Target=\"media/a'(b)\\ ;&quot;&lt;x&gt;&amp;.png\"/>"
      u"</Relationships>");
  doc.DocumentRels->Folder = u"word/";
  doc.ImageUrlPrefix = u"pictures/";
  doc.FPageMarginLeft = doc.FPageMarginTop = doc.FPageMarginRight = doc.FPageMarginBottom = 96;
  std::unique_ptr<TVmlTreeNode> tree;
  try {
    tree = VmlTree(platform::Utf8ToString(xml), &doc);
  } catch (const platform::Exception&) {
    // Not well-formed XML: the parser's own refusal.
    return {};
  }
  try {
    for (vyk::TDOCXVMLNode* node : ResolveVmlTree(tree.get())) {
      const platform::String first = node->Style.AsString();
      vyk::TCSSStyleSet own;
      own.Parse(node->GetAttribute(u"style"));
      if (std::string fault = VmlDeclarationFault(first, &own); !fault.empty())
        return fault + ": " + platform::StringToUtf8(first);
      node->ResolveStyle();
      if (node->Style.AsString() != first) return "a second resolution differs";
      const platform::String sheet = node->SheetAttributes();
      if (!sheet.empty() && !sheet.starts_with(u" data-vyk-sheet-fixed=\"1\"")) return "sheet attributes";
    }
    vyk::TFastString html;
    tree->AsHTML(html);
    const std::string text = platform::StringToUtf8(html.AsString());
    if (Html) *Html = text;
    // Every box and drawing the nodes open, they close.
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<div", "</div>"}, {"<svg", "</svg>"}})
      if (Occurrences(text, open) != Occurrences(text, close)) return "unbalanced " + std::string(open) + ": " + text;
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
