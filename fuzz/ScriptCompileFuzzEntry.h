// Fuzz entry of the script tokenizer and the expression compiler: any text is cut into
// tokens and compiled expression after expression, strictly (the first error raises) or
// tolerantly (a handler takes every error, reading goes on and every expression meets
// the static type check), and also as one stand-alone expression. Only the engine's own
// exception may leave, its position inside the text; tokens stay inside the text and
// move on; compiled lists stay within their limits with every index pointing where it
// should. Header-only, shared by the libFuzzer target and the test that replays the
// corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"

namespace fuzz {

namespace detail {

// A positioned error of the parsing stage names a line and lies inside the text.
inline std::string CheckError(const vyk::EHtScriptException& E, size_t Length) {
  // A step of a later stage of the engine, named.
  if (E.Message().starts_with(u"The script engine cannot do this yet")) return {};
  if (E.SourcePos < 1 || static_cast<size_t>(E.SourcePos) > Length + 1) return "error position outside the text";
  if (E.Line < 0) return "error line below 0";
  const platform::String& m = E.Message();
  if (m.find(u" at line ") == platform::String::npos) return "error without its line";
  if (E.LastLineText.size() > Length) return "error line text longer than the text";
  return {};
}

inline std::string TokenizePass(const platform::String& Text, bool Tolerant) {
  vyk::TScriptTokenizer t(Text);
  if (Tolerant) t.OnError = [](vyk::TScriptTokenizer*, const platform::String&) { return true; };
  const int64_t length = static_cast<int64_t>(Text.size());
  int32_t lastEnd = 0;
  int64_t zeroWidth = 0;
  try {
    while (t.NextToken()) {
      const vyk::TScriptToken& k = t.Token;
      if (k.StartPos < 1 || k.StartPos > length + 1) return "token starts outside the text";
      if (k.EndPos < k.StartPos - 1 || k.EndPos > length) return "token ends outside the text";
      if (k.EndPos < lastEnd) return "token went back";
      // Generic markers take no text; each changes the scope so that the next call
      // reads the character. A run of them longer than the scopes can explain is a loop.
      if (k.EndPos == k.StartPos - 1) {
        if (++zeroWidth > static_cast<int64_t>(t.ScopeStack.size()) + 2) return "zero-width tokens do not end";
      } else {
        zeroWidth = 0;
      }
      lastEnd = k.EndPos;
      if (t.Line < 0 || t.Line > length) return "line count outside the text";
    }
  } catch (const vyk::EHtScriptException& e) {
    if (Tolerant) return "an error left the tolerant tokenizer";
    return CheckError(e, static_cast<size_t>(length));
  }
  return {};
}

inline std::string CheckItems(vyk::TScriptExpression& E) {
  using namespace vyk;
  if (E.ItemsCount != static_cast<int32_t>(E.FItems.size())) return "item count out of step";
  if (E.ItemsCount > kMaxExpressionItems * 2) return "items past their limit";
  if (E.StackCount != 0) return "operator stack left full";
  for (int32_t i = 0; i < E.ItemsCount; ++i) {
    const TExItem& item = E.FItems[static_cast<size_t>(i)];
    if (item.ItemType == xtBracket) return "bracket in the output";
    if (item.ItemType == xtIncompleteBool) {
      if (item.LeftIndex <= i || item.LeftIndex >= E.ItemsCount) return "marker points outside its right operand";
      const TExItem& op = E.FItems[static_cast<size_t>(item.LeftIndex)];
      if (op.ItemType != xtOperation || (op.Operation != eoAnd && op.Operation != eoOr))
        return "marker points at no and or or";
    }
    if (item.ItemType == xtOperation && item.LeftIndex >= i) return "operator's left operand after it";
    if (item.ItemType == xtFunction && item.ParamCount < 0) return "negative argument count";
  }
  return {};
}

inline std::string CompilePass(const platform::String& Text, bool Tolerant) {
  using namespace vyk;
  THtScriptParser parser(Text);
  TScriptTokenizer& t = *parser.Tokenizer;
  if (Tolerant) t.OnError = [](TScriptTokenizer*, const platform::String&) { return true; };
  // Tolerant mode checks every expression's types: the check's own failures (a stack
  // past its bound, constants that cannot be added) are the platform's errors.
  parser.TolerantMode = Tolerant;
  const size_t length = Text.size();
  try {
    t.NextNonSpace();
    // As a caller would: an expression, then whatever stopped it is stepped over.
    for (size_t rounds = 0; !t.Empty; ++rounds) {
      if (rounds > length + 1) return "compiling does not end";
      std::unique_ptr<TScriptExpression> e = parser.NewExpression();
      if (const std::string fault = CheckItems(*e); !fault.empty()) return fault;
      try {
        e->Compile(nullptr);
      } catch (const EHtScriptException&) {
        throw;
      } catch (const platform::Exception&) {
        if (!Tolerant) throw;
      }
      if (!t.Empty) t.NextNonSpace();
    }
  } catch (const EHtScriptException& e) {
    return CheckError(e, length);
  }
  return {};
}

inline std::string StandAlonePass(const platform::String& Text) {
  using namespace vyk;
  try {
    std::unique_ptr<TScriptExpression> e = TScriptExpression::CreateAndParse(Text);
    if (const std::string fault = CheckItems(*e); !fault.empty()) return fault;
    e->SetVar(u"value", platform::Variant(int32_t{1}));
    e->Compile(nullptr);
  } catch (const EHtScriptException& e) {
    return CheckError(e, Text.size());
  }
  return {};
}

}  // namespace detail

// Answers the first broken rule, empty when none. The first byte chooses strict (even)
// or tolerant (odd) reading; the rest is the text (BaseFuzzText, cut to a document's
// length).
inline std::string ScriptCompileForFuzzing(const uint8_t* Data, size_t Size) {
  const bool tolerant = Size > 0 && (Data[0] & 1) != 0;
  const platform::String text = Size > 0 ? FuzzDocumentText(Data + 1, Size - 1) : platform::String();
  try {
    if (std::string f = detail::TokenizePass(text, tolerant); !f.empty()) return "tokenizer: " + f;
    if (std::string f = detail::CompilePass(text, tolerant); !f.empty()) return "compiler: " + f;
    if (std::string f = detail::StandAlonePass(text); !f.empty()) return "stand-alone: " + f;
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
