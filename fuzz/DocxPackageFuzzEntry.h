// The fuzz entry of the DOCX reader, shared by the libFuzzer target and the test that
// replays its corpus. Answers the first broken invariant, empty when none: whatever the
// bytes, the reader opens the package in text mode and in HTML mode (with small block
// and page limits) or raises one of the input errors; an open document writes its body
// inside its wrapper, keeps at most the block limit of body children, lists every
// section it parsed, and writes the text of its tree without an error.
//
// Input: the bytes of a package.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"

namespace fuzz {

inline constexpr size_t kDocxFuzzMaxLength = 512 * 1024;
inline constexpr int32_t kDocxFuzzMaxBlocks = 200;
inline constexpr int32_t kDocxFuzzMaxPages = 3;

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
