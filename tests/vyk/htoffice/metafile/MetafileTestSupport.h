// What the converter's tests share: a metafile converted to UTF-8 text, the parts of
// the svg element, and the outside checks (xmllint, rsvg-convert).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/metafile/EMFImage.h"

namespace vyk {
class THtBitmapData;
}

namespace tests::metafile {

inline std::string Svg(const std::vector<uint8_t>& Bytes, vyk::TRect R = {}, std::u16string_view Style = u"",
                       bool TextOnly = false) {
  return platform::StringToUtf8(vyk::THtEMFImage::EmfBytesToSvg(Bytes, R, Style, TextOnly));
}

// The drawing: what stands between the svg start tag (and the defs block) and the end tag.
inline std::string Body(const std::string& Svg) {
  size_t start = Svg.find('>');
  if (start == std::string::npos) return {};
  ++start;
  if (Svg.compare(start, 6, "<defs>") == 0) start = Svg.find("</defs>", start) + 7;
  const size_t end = Svg.rfind("</svg>");
  return end == std::string::npos || end < start ? std::string() : Svg.substr(start, end - start);
}

// The svg start tag.
inline std::string Head(const std::string& Svg) { return Svg.substr(0, Svg.find('>') + 1); }

// The defs block's content.
inline std::string Defs(const std::string& Svg) {
  const size_t start = Svg.find("<defs>");
  if (start == std::string::npos) return {};
  return Svg.substr(start + 6, Svg.find("</defs>") - start - 6);
}

// How often Part occurs in Text.
inline size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

std::string Base64(const std::vector<uint8_t>& Bytes);
// The picture of the Index-th image element's data URI, decoded; none when there is
// no such element or its picture does not decode.
std::unique_ptr<vyk::THtBitmapData> Picture(const std::string& Svg, size_t Index = 0);
// The Index-th image element's attribute Name; empty without one.
std::string ImageAttr(const std::string& Svg, size_t Index, const std::string& Name);

// xmllint's complaints about the document, empty when it is well-formed.
std::string XmlProblems(const std::string& Svg);
// The SVG rendered by rsvg-convert at its own size into Png; false when it failed.
bool RenderSvg(const std::string& Svg, const std::filesystem::path& Png);

}  // namespace tests::metafile
