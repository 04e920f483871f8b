// The fuzz entry of the shape geometry engine, shared by the libFuzzer target and the test
// that replays its corpus. Header-only so both can compile it without a library of its
// own. Answers the first broken invariant, empty when none: whatever the bytes, the
// geometry either is refused as damaged (EHtOfficeFileCorrupted) or gives one
// well-formed svg element, of a size in proportion to the input, whose path data holds
// only commands and finite numbers.
//
// Input: one byte of options (bit 0: custom geometry, its names prefixed "a:"; bits 1
// and 2: the fill, a colour, a gradient's markup, a picture or none; bit 3: no stroke;
// bit 4: a text box; bits 5 to 7: the dash kind), then UTF-8 text: the geometry
// element's XML, and after a NUL byte the XML of the document's adjust list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/XmlFault.h"
#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kShapeFuzzMaxLength = 64 * 1024;
// Output characters a byte of input may give at most (an arc command written as two
// halves of seven bounded numbers is the dearest), and a fixed allowance.
inline constexpr size_t kShapeFuzzOutputPerByte = 32;
inline constexpr size_t kShapeFuzzOutputBase = 4096;

// The first fault of the d attributes: anything but path commands and numbers.
inline std::string PathDataFault(std::u16string_view Svg) {
  for (size_t at = Svg.find(u" d=\""); at != std::u16string_view::npos; at = Svg.find(u" d=\"", at + 1)) {
    for (size_t i = at + 4; i < Svg.size() && Svg[i] != u'"'; ++i) {
      const char16_t c = Svg[i];
      if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u' ' || c == u',' || c == u'M' || c == u'L' ||
          c == u'A' || c == u'Q' || c == u'C' || c == u'z' || c == u'Z')
        continue;
      return "path data holds '" + std::string(1, static_cast<char>(c < 128 ? c : '?')) + "'";
    }
  }
  return {};
}

inline std::string ShapeGeometryForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 1) return {};
  const uint8_t options = Data[0];
  const std::string_view text(reinterpret_cast<const char*>(Data + 1), std::min(Size - 1, kShapeFuzzMaxLength));
  const size_t nul = text.find('\0');
  const platform::String definition = platform::Utf8ToString(text.substr(0, nul));
  const platform::String adjust =
      nul == std::string_view::npos ? platform::String() : platform::Utf8ToString(text.substr(nul + 1));
  try {
    vyk::TOOShape shape(definition, options & 1 ? u"a:" : u"");
    std::unique_ptr<vyk::THtXMLNode> adjustList;
    if (!adjust.empty()) {
      // Read as the engine reads geometry: a shape renderer hands over a node of the
      // document's tree, which holds no text the XML tokenizer stops on.
      adjustList = vyk::OOReadGeometryXML(adjust);
      if (!adjustList->Tag().empty()) shape.FAdjustList = adjustList.get();
    }
    shape.FHeadEnd = {1, 1, 1};
    shape.FTailEnd = {2, 2, 2};
    shape.FLineWidth = 1;
    platform::String fill;
    switch ((options >> 1) & 3) {
      case 0: fill = u"#4f81bd"; break;
      case 1: fill = u"<linearGradient id=\"g1\"><stop offset=\"0%\" stop-color=\"#fff\"/></linearGradient>"; break;
      case 2: fill = u"data:image/png;base64,iVBORw0KGgo="; break;
      default: break;
    }
    platform::String svg;
    int32_t images = 0;
    const vyk::TOOSides crop{10000, 0, 5000, 20000};
    shape.AsSVG(svg, {0, 0, 100, 50}, fill, options & 8 ? u"" : u"#000000", u"1px", images, crop, u"",
                options & 16 ? u"<p>Text</p>" : u"", static_cast<uint8_t>(options >> 5));
    if (svg.size() > kShapeFuzzOutputBase + kShapeFuzzOutputPerByte * Size)
      return "output of " + std::to_string(svg.size()) + " characters for " + std::to_string(Size) + " bytes";
    if (!svg.starts_with(u"<svg style=") || !svg.ends_with(u"</svg>")) return "not one svg element";
    if (std::string fault = XmlFault(svg); !fault.empty()) return "not well-formed: " + fault;
    if (std::string fault = PathDataFault(svg); !fault.empty()) return fault;
    if (images > 1) return "more than one picture counted";
  } catch (const vyk::EHtOfficeFileCorrupted&) {
    // Damaged geometry is refused.
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
