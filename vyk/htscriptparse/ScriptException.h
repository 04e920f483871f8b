// The one exception class of the script engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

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

// A run went past one of the limits its host set (call depth, steps, time, the length of
// a text, an array or a list).
// A script's try statement never catches it, so that no script can lift a limit.
class EHtScriptLimitError : public EHtScriptException {
 public:
  using EHtScriptException::EHtScriptException;
};

// The exception a script's handler is handling, as the object the on clause's variable
// names while the handler runs. Raising it raises the same exception again.
class TScriptExceptionObject : public TObject {
 public:
  explicit TScriptExceptionObject(std::exception_ptr AException) : Exception(std::move(AException)) {}
  std::exception_ptr Exception;
};

// A raised object that is no exception. No try statement catches it (they catch
// exceptions only); the object stays with whoever owns it.
class THtRaisedObject : public std::exception {
 public:
  THtRaisedObject(TObject* AObject, const String& AClassName);
  const char* what() const noexcept override { return FWhat.c_str(); }
  TObject* Object;

 private:
  std::string FWhat;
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
