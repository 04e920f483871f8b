// The fuzz entry of the DOCX reader, shared by the libFuzzer target and the test that
// replays its corpus. Answers the first broken invariant, empty when none: whatever the
// bytes, the reader opens the package in text mode and in HTML mode (with small block
// and page limits) or raises one of the input errors; an open document writes its body
// inside its wrapper, keeps at most the block limit of body children, lists every
// section it parsed, names in its section markers only bands its HTML holds (or none),
// and writes the text of its tree without an error.
//
// Input: the bytes of a package.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"

namespace fuzz {

inline constexpr size_t kDocxFuzzMaxLength = 512 * 1024;
inline constexpr int32_t kDocxFuzzMaxBlocks = 200;
inline constexpr int32_t kDocxFuzzMaxPages = 3;

// The values of Attribute (with its opening quote, 'id="') after each Lead in Html.
inline std::set<std::u16string> DocxValuesAfter(std::u16string_view Html, std::u16string_view Lead) {
  std::set<std::u16string> values;
  for (size_t at = Html.find(Lead); at != std::u16string_view::npos; at = Html.find(Lead, at + 1)) {
    const size_t begin = at + Lead.size(), end = Html.find(u'"', begin);
    if (end == std::u16string_view::npos) break;
    values.emplace(Html.substr(begin, end - begin));
  }
  return values;
}

// A header or footer a section marker names is a band of that kind in the HTML; an
// empty name stands for none.
inline bool DocxMarkersNameBands(std::u16string_view Html) {
  for (const bool header : {true, false}) {
    const std::set<std::u16string> bands =
        DocxValuesAfter(Html, header ? u"<div class=\"pageheader\" id=\"" : u"<div class=\"pagefooter\" id=\"");
    for (const std::u16string& ref : DocxValuesAfter(Html, header ? u"<header ref=\"" : u"<footer ref=\""))
      if (!ref.empty() && !bands.contains(ref)) return false;
  }
  return true;
}

inline std::string DocxModeForFuzzing(const std::vector<uint8_t>& Bytes, bool TextMode) {
  vyk::TDOCXDocument doc;
  doc.SetTextMode(TextMode);
  doc.MaxRows = kDocxFuzzMaxBlocks;
  doc.MaxParts = kDocxFuzzMaxPages;
  try {
    doc.LoadFromBytes(Bytes);
  } catch (const platform::EInOutError&) {
    // Damaged, encrypted, too large or no package: the input errors.
    return {};
  } catch (const std::exception& e) {
    return std::string(TextMode ? "text mode" : "HTML mode") + " raised: " + e.what();
  }
  const std::u16string html = doc.GetHTML();
  if (TextMode) {
    if (doc.AsText(nullptr) != html) return "the text is not what the parse collected";
    return {};
  }
  if (!html.starts_with(u"<div class=\"docbody part\">\r\n") || !html.ends_with(u"</div>"))
    return "the body is not inside its wrapper";
  if (const vyk::THtXMLNode* body = doc.BodyNode(); body && body->Count() > kDocxFuzzMaxBlocks)
    return "more body children than the block limit";
  if (doc.FSectPrList.size() < size_t(doc.FSectPrCount)) return "a parsed section is not in the section list";
  if (!DocxMarkersNameBands(html)) return "a section marker names a band the HTML does not hold";
  try {
    vyk::TFastString text;
    static_cast<vyk::TDOCXNode*>(doc.DocumentXml.get())->AsText(text);
  } catch (const std::exception& e) {
    return std::string("the tree's text raised: ") + e.what();
  }
  return {};
}

inline std::string DocxPackageForFuzzing(const uint8_t* Data, size_t Size) {
  const std::vector<uint8_t> bytes(Data, Data + std::min(Size, kDocxFuzzMaxLength));
  std::string fault = DocxModeForFuzzing(bytes, true);
  if (fault.empty()) fault = DocxModeForFuzzing(bytes, false);
  return fault;
}

}  // namespace fuzz
