// Token streams as readable text for the tokenizer tests.
#pragma once

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/HTMLTokenizer.h"

namespace vyk::tests {

struct TTokenizeOptions {
  bool XML = false;
  bool Browser = false;
  bool CaseSensitive = false;
  bool AllowString = true;
};

// Printable ASCII as is, '"' and '\' escaped, every other code unit as \uXXXX.
std::string Escaped(std::u16string_view S);
const char* TokenTypeName(THTMLTokenType T);
// One line per token: the type and, in quotes, the token's Name or, for the
// punctuation and blank tokens, the text they span. A false answer adds " (false)".
std::string DumpTokens(const platform::String& Text, const TTokenizeOptions& O = {});

}  // namespace vyk::tests
