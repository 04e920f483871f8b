// The JSON token types, also the classes of the JSON tokenizer's character table.
#pragma once

#include <cstdint>

namespace vyk {

enum THtJSONTokenType : uint8_t {
  jtUnknown,
  jtIdent,
  jtString,
  jtValue,
  jtSpace,
  jtComma,
  jtObjectStart,
  jtObjectEnd,
  jtArrayStart,
  jtArrayEnd,
  jtColon,
  jtInt,
  jtFloat,
  jtComment,
};

}  // namespace vyk
