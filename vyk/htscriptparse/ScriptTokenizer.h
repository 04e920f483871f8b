// The tokenizer of script text. This is what the parser frame sets on it (the text, the
// parser, the error handler and the unit); reading tokens comes with the tokenizer proper.
#pragma once

#include <functional>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtScriptParser;
class THtScriptUnit;
class EHtScriptException;

// Answers true when it took the error (the parser's tolerant mode), so that reading goes on.
using THtTokenizerErrorEvent = std::function<bool(EHtScriptException& E)>;

class TScriptTokenizer : public TObject {
 public:
  explicit TScriptTokenizer(const String& AText) : Text(AText) {}

  String Text;
  THtScriptParser* FParser = nullptr;
  THtTokenizerErrorEvent OnError;
  THtScriptUnit* ScriptUnit = nullptr;
};

}  // namespace vyk
