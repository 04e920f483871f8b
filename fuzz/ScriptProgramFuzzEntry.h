// Fuzz entry of whole scripts: any text is parsed as a program, compiled and run by a
// parser with a few native routines registered (so that argument conversion and var
// write-back meet arbitrary values), under a step budget, the call-depth limit and a bound
// on every text, strictly (even first byte) or with its tokenizer taking every error
// (odd). Only the engine's and the platform's own exceptions (and a raised object that is
// no exception) may leave; a failed parse leaves no tree; the nesting counters, the call
// stack and the tokenizer are back as they were afterwards.
// Header-only, shared by the libFuzzer target and the test that replays the corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"

namespace fuzz {

// Loop passes and statements of one run.
inline constexpr int64_t kScriptProgramSteps = 2000;
// A global's text longer than this ends the run: doubling a string in a loop would
// otherwise outgrow memory long before the step budget.
inline constexpr size_t kScriptProgramText = 65536;

namespace detail {

inline std::string CheckParserState(vyk::THtScriptParser& P) {
  if (P.FStatementDepth != 0) return "statement nesting counter left set";
  if (P.FUnitDepth != 0) return "unit nesting counter left set";
  if (P.FExpressionDepth != 0) return "expression nesting counter left set";
  if (!P.Tokenizer || P.Tokenizer->ScriptUnit != P.MainUnit) return "the main tokenizer is not back";
  if (P.FStepsTaken > P.StepBudget + 1) return "the step budget was overrun";
  if (!P.DebugStack.empty() || !P.DebugLineStack.empty()) return "the call stack is not back";
  if (P.LocalFunc || P.MainLocalFunc) return "a function's locals are still in scope";
  if (P.ExceptionObject) return "a handled exception is still named";
  if (P.FRunNesting != 0) return "the run nesting counter left set";
  return {};
}

// Routines of every caller and of the converted parameter types.
inline void RegisterFuzzRoutines(vyk::THtScriptParser& P) {
  using platform::String;
  vyk::HtRegisterNative(P, u"NTwice(x: Extended): Extended", [](double X) { return 2 * X; });
  vyk::HtRegisterNative(P, u"NCmp(a, b: string): Integer",
                        [](const String& A, const String& B) { return A.compare(B) < 0 ? -1 : A == B ? 0 : 1; });
  vyk::HtRegisterNative(P, u"NUp(s: string): string", [](const String& S) { return S.substr(0, 64) + u"!"; });
  vyk::HtRegisterNative(P, u"NName(i: Integer): string", [](int32_t I) { return I > 0 ? String(u"+") : String(u"-"); });
  vyk::HtRegisterNative(P, u"NFloor(d: Double): Integer", [](double D) { return D > 0 ? 1 : 0; });
  vyk::HtRegisterNative(P, u"NBump(var n: Integer; var s: string)", [](int32_t& N, String& S) {
    N = static_cast<int32_t>(static_cast<uint32_t>(N) + 1);
    if (S.size() < 64) S += u"x";
  });
  vyk::HtRegisterNative(P, u"NMix(b: Byte; s: Single; d: Double; w: Word; c: Cardinal; t: Boolean; i: Int64): Double",
                        [](uint8_t B, float S, double D, int16_t W, uint32_t C, bool T, int64_t I) {
                          return B + static_cast<double>(S) + D + W + C + (T ? 1 : 0) + static_cast<double>(I);
                        });
  vyk::HtRegisterNative(P, u"NSame(o: TObject): TObject", [](vyk::TObject* O) { return O; });
}

}  // namespace detail

inline std::string ScriptProgramForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  const bool tolerant = Size > 0 && (Data[0] & 1) != 0;
  const platform::String text = Size > 0 ? FuzzDocumentText(Data + 1, Size - 1) : platform::String();
  THtScriptParser parser(text);
  detail::RegisterFuzzRoutines(parser);
  parser.StepBudget = kScriptProgramSteps;
  parser.MaxTextLength = static_cast<int64_t>(kScriptProgramText);
  parser.SetOnSetVar([](TExVariable* V) {
    if (V->FValue.IsText() && platform::VarToString(V->FValue).size() > kScriptProgramText)
      throw EHtScriptException(u"text too long");
  });
  if (tolerant) parser.Tokenizer->OnError = [](TScriptTokenizer*, const platform::String&) { return true; };
  bool parsed = false;
  try {
    parser.Parse();
    parsed = true;
    parser.Compile();
    parser.Run();
  } catch (const EHtScriptException&) {
  } catch (const EParserError&) {
  } catch (const THtRaisedObject&) {
  } catch (const platform::Exception&) {
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  if (!parsed && parser.Tree) return "a failed parse left a tree";
  return detail::CheckParserState(parser);
}

}  // namespace fuzz
