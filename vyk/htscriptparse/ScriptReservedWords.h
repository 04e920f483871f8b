// The script language's word table, made at compile time and only read.
#pragma once

#include <span>
#include <string_view>

#include "vyk/htscriptparse/ScriptTokenizer.h"

namespace vyk {

struct TReservedWord {
  const char16_t* Word;
  TReservedType Kind;
  TScriptTokenType TokenType;
};

// The entry of a lower-case word; none for a word of fewer than two characters or whose
// first two are not "0" to "z".
const TReservedWord* FindReservedWord(std::u16string_view Name);
// The whole table in its order.
std::span<const TReservedWord> ReservedWords();

}  // namespace vyk
