// The HTML token types; the same values are the TagType of every node.
#pragma once

#include <cstdint>

namespace vyk {

enum THTMLTokenType : uint8_t {
  htUnknown,
  htIdent,
  htSpace,
  htString,
  htTagStart,
  htTagEnd,
  htTagClose,
  htEq,
  htScript,
  htStyle,
  htComment,
  htDirective,
  htCData,
  htCustom,
};

}  // namespace vyk
