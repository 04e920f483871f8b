// The one exception class of the script engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtScriptParser;

class EHtScriptException : public platform::Exception {
 public:
  explicit EHtScriptException(const String& AMessage) : platform::Exception(AMessage) {}

  // The message as it stands (the parser adds where the error happened to it).
  void SetMessage(const String& AMessage) { static_cast<platform::Exception&>(*this) = platform::Exception(AMessage); }

  THtScriptParser* Sender = nullptr;
  // 1-based position in the text: the tokenizer's cursor while parsing, the start of the
  // expression being evaluated while running.
  int32_t SourcePos = 0;
  // 0-based line.
  int32_t Line = 0;
  // The unit's name; empty for errors raised while running.
  String ScriptUnit;
  String LastLineText;
  // The call stack of script functions; empty for errors found while parsing.
  String ExceptionStack;
};

// A run went past one of the limits its host set (call depth, steps, time, text length).
// A script's try statement never catches it, so that no script can lift a limit.
class EHtScriptLimitError : public EHtScriptException {
 public:
  using EHtScriptException::EHtScriptException;
};

// The engine's messages: "%s" and "%d" filled in order with Args (numbers come as text),
// "%%" a percent sign; a placeholder without an argument stays empty.
String FormatScriptMessage(std::u16string_view Fmt, const std::u16string_view* Args, size_t Count);
inline String FormatScriptMessage(std::u16string_view Fmt, std::initializer_list<std::u16string_view> Args) {
  return FormatScriptMessage(Fmt, Args.begin(), Args.size());
}

// A script that parses but is not sound, found by the compile pass.
class EParserError : public platform::Exception {
 public:
  explicit EParserError(const String& AMessage) : platform::Exception(AMessage) {}
};

}  // namespace vyk
