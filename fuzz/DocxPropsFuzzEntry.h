// The fuzz entry of the DOCX property converters, shared by the libFuzzer target and
// the test that replays its corpus. Answers the first broken invariant, empty when
// none: whatever the bytes, read as the XML of one property container (bytes that are
// no XML are refused by the XML reader, which is no fault), both routes
// (the style set for a run and for a paragraph box, and the declaration text) raise
// nothing and write only declarations the reader built: a lower-case property name,
// a colon, and a value with no quote, angle bracket, brace, semicolon or url( of the
// document's own.
//
// Input: UTF-8 text of one element (w:rPr, w:pPr, w:tcPr ... or anything else).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

inline constexpr size_t kDocxPropsFuzzMaxLength = 64 * 1024;

// The first fault of a declaration text ("name:value;" ...), empty when none.
inline std::string DocxDeclarationFault(std::u16string_view Text) {
  size_t start = 0;
  while (start < Text.size()) {
    const size_t end = Text.find(u';', start);
    if (end == std::u16string_view::npos) return "a declaration without its ';'";
    std::u16string_view decl = Text.substr(start, end - start);
    start = end + 1;
    const size_t colon = decl.find(u':');
    if (colon == std::u16string_view::npos) return "a declaration without a ':'";
    std::u16string_view name = decl.substr(0, colon);
    while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
    if (name.empty()) return "a declaration without a name";
    for (char16_t c : name)
      if (!((c >= u'a' && c <= u'z') || c == u'-')) return "a property name the reader did not build";
    const std::u16string_view value = decl.substr(colon + 1);
    for (char16_t c : value)
      if (c == u'"' || c == u'<' || c == u'>' || c == u'{' || c == u'}' || c < 0x20) return "a raw delimiter in a value";
    if (value.find(u"url(") != std::u16string_view::npos) return "url( in a value";
    // A backslash only opens an escape: hexadecimal digits and the blank that ends them.
    for (size_t at = value.find(u'\\'); at != std::u16string_view::npos; at = value.find(u'\\', at + 1)) {
      size_t digits = 0;
      const auto hex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
      };
      while (at + 1 + digits < value.size() && hex(value[at + 1 + digits])) ++digits;
      if (digits == 0 || digits > 6 || at + 1 + digits >= value.size() || value[at + 1 + digits] != u' ')
        return "a backslash that is no escape";
    }
  }
  return {};
}

// Both routes over one container; the first fault, empty when none.
inline std::string DocxContainerFault(const vyk::THtNode* Container, vyk::TDOCXDocument& Doc) {
  for (bool isPara : {false, true}) {
    vyk::TCSSStyleSet set;
    vyk::TDOCXNode::ParseStyle(Container, set, &Doc, isPara);
    if (std::string fault = DocxDeclarationFault(set.AsString()); !fault.empty())
      return std::string(isPara ? "paragraph" : "run") + " style set: " + fault;
  }
  if (std::string fault = DocxDeclarationFault(Doc.PropsToCSS(Container)); !fault.empty())
    return "declaration text: " + fault;
  return {};
}

inline std::string DocxPropsForFuzzing(const uint8_t* Data, size_t Size) {
  const std::string bytes(reinterpret_cast<const char*>(Data), std::min(Size, kDocxPropsFuzzMaxLength));
  std::unique_ptr<vyk::THtXMLNode> container;
  try {
    container = vyk::THtXMLNode::Create(platform::Utf8ToString(bytes));
  } catch (const vyk::EHtXML&) {
    return {};  // no XML: the reader refuses the part before any property is read
  } catch (const vyk::EHtmlParserException&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("reading the XML raised: ") + e.what();
  }
  try {
    vyk::TDOCXDocument doc;
    doc.ThemeXml = vyk::THtXMLNode::Create(
        u"<a:theme><a:themeElements><a:fontScheme><a:majorFont><a:latin typeface=\"Major;{x}\"/></a:majorFont>"
        u"<a:minorFont><a:latin typeface=\"Minor'&quot;\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>");
    return DocxContainerFault(container.get(), doc);
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
}

}  // namespace fuzz
