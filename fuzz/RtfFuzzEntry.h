// The fuzz entry of the RTF reader core, shared by the libFuzzer target and the test
// that replays its corpus. It answers the first broken invariant, empty when none.
//
// RtfForFuzzing: bytes through TRTFProcessor (in text mode for inputs of odd length),
// Parse and EndPara, which never raise; afterwards every group is closed (no name and no
// state left on the stacks), every body paragraph but the raw section boundaries has its
// state, there are no more paragraphs than input bytes, and no embedded HTML brought a
// script, style, frame, object, form control or an image from anywhere but a data:
// address. Then the same bytes through TRTFDocument in text and in HTML mode: neither
// raises, the styles always begin with the @page rule, and the HTML keeps no unsafe tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/MetafileFuzzEntry.h"
#include "platform/rtl/String.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace fuzz {

inline constexpr size_t kRtfFuzzMaxLength = 1024 * 1024;

inline std::string RtfHtmlHolds(const platform::String& Text) {
  std::string lower = platform::StringToUtf8(Text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const char* tag : {"<script", "<style", "<iframe", "<object", "<embed", "<form", "<input", "<textarea",
                          "<frame", "<applet", "<svg", "<link", "<meta", "<base"})
    if (lower.find(tag) != std::string::npos) return std::string("embedded HTML kept ") + tag;
  for (size_t at = lower.find("<img"); at != std::string::npos; at = lower.find("<img", at + 1)) {
    const size_t end = lower.find('>', at);
    const std::string tag = lower.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The object placeholder names no address of the file's.
    if (tag.find(" src=\"data:image/") == std::string::npos && tag != "<img alt=\"\" src=\"_embedded\"/")
      return "embedded HTML kept an image from elsewhere";
  }
  return {};
}

inline std::string RtfDocumentForFuzzing(const uint8_t* Data, size_t Size) {
  const vyk::THtBytes bytes(Data, Data + Size);
  for (const bool text : {true, false}) {
    const TFuzzConverterScope scope(!text && !vyk::THtDocumentConverter::ImageConverter());
    vyk::TRTFDocument doc;
    doc.SetTextMode(text);
    try {
      doc.LoadFromBytes(bytes);
    } catch (const std::exception& e) {
      return std::string(text ? "text document raised: " : "document raised: ") + e.what();
    }
    if (!platform::StringToUtf8(doc.GetStyles()).starts_with("@page {")) return "styles without the page rule";
    if (!text)
      if (std::string fault = RtfHtmlHolds(doc.GetHTML()); !fault.empty()) return "document: " + fault;
  }
  return {};
}

inline std::string RtfForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kRtfFuzzMaxLength);
  const auto mode = Size % 2 == 1 ? vyk::TRTFTextMode::PlainText : vyk::TRTFTextMode::Html;
  vyk::TRTFProcessor p(std::vector<uint8_t>(Data, Data + size), mode);
  try {
    p.Parse();
    p.EndPara();
  } catch (const std::exception& e) {
    return std::string("parse raised: ") + e.what();
  }
  if (p.FDestDepth != 0) return "a group name is left on the stack";
  if (p.FStack.Count() != 0) return "a group state is left on the stack";
  const vyk::TRTFParaList& paras = p.FMainDest->Paras;
  if (static_cast<size_t>(paras.Count()) > size + 1) return "more paragraphs than input bytes";
  for (int32_t i = 0; i < paras.Count(); ++i) {
    const vyk::TRTFPara& para = *paras.Para(i);
    if (!para.State && !para.Raw) return "a body paragraph without its state";
    if (para.Raw && mode == vyk::TRTFTextMode::Html)
      if (std::string fault = RtfHtmlHolds(para.Text); !fault.empty()) return fault;
  }
  return RtfDocumentForFuzzing(Data, size);
}

}  // namespace fuzz
