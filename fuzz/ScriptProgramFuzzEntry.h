// Fuzz entry of whole scripts: any text is parsed as a program, compiled and run by a
// parser with a few native routines registered (so that argument conversion and var
// write-back meet arbitrary values) and a widget class whose properties, indexed
// properties, set, field and event a script reads and writes as w (members, calls,
// TFuzzWidget.Create, Free) and whose reflected methods take and give every kind the
// member calls convert (open arrays, sets, Currency, out objects, records, dates),
// under a step budget, the call-depth limit and a bound
// on every text, array and list (none a global holds outgrows it), strictly (even first byte) or in tolerant mode (odd: tokenizer errors
// become warnings and every expression is type-checked). Only the engine's and the
// platform's own exceptions (and a raised object that is no exception) may leave; a
// failed parse leaves no tree; the nesting counters, the call stack and the tokenizer
// are back as they were afterwards. A compiled script is also written as JavaScript,
// which only the writer's refusals may stop.
// Header-only, shared by the libFuzzer target and the test that replays the corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptContainers.h"
#include "vyk/htscriptparse/ScriptEventProperty.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"

namespace fuzz {

// Loop passes and statements of one run.
inline constexpr int64_t kScriptProgramSteps = 2000;
// A global's text longer than this ends the run: doubling a string in a loop would
// otherwise outgrow memory long before the step budget.
inline constexpr size_t kScriptProgramText = 65536;
// Elements of an array and entries of a list: small enough that a text of lines, a
// split text or a long array constructor reaches them within the step budget.
inline constexpr int64_t kScriptProgramArray = 1024;
inline constexpr int64_t kScriptProgramList = 1024;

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
  // No array or list a global holds outgrew its limit.
  for (int32_t i = 0; i < P.Vars->Count(); ++i) {
    const platform::Variant& v = P.Vars->At(i)->FValue;
    if (v.IsArray() && static_cast<int64_t>(v.ArrayHigh()) - v.ArrayLow() + 1 > P.MaxArrayLength)
      return "an array outgrew its limit";
    if (v.VType() != vyk::kScriptObjectType) continue;
    const vyk::TObject* o = vyk::HtObjectOfHandle(v.Payload());
    int64_t count = -1;
    if (auto* l = dynamic_cast<const vyk::TStrings*>(o)) count = l->Count();
    if (auto* l = dynamic_cast<const vyk::TList*>(o)) count = l->Count();
    if (auto* l = dynamic_cast<const vyk::TObjectList*>(o)) count = l->Count();
    if (auto* l = dynamic_cast<const vyk::TOrderedList*>(o)) count = l->Count();
    if (auto* l = dynamic_cast<const vyk::TCollection*>(o)) count = l->Count();
    if (auto* l = dynamic_cast<const vyk::TComponent*>(o)) count = l->ComponentCount();
    if (count > P.MaxListEntries) return "a list outgrew its limit";
  }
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

// The widget scripts reach as w: every kind of member the member access serves.
class TFuzzWidget : public vyk::TObject {
 public:
  platform::String Caption;
  int32_t Count = 3;
  uint32_t Style = 0;
  int32_t Tag = 0;
  std::vector<platform::String> Items{u"a", u"b", u"c"};
  vyk::TNotifyEvent OnClick;
  platform::String Item(int32_t I) const {
    return I >= 0 && static_cast<size_t>(I) < Items.size() ? Items[static_cast<size_t>(I)] : platform::String();
  }
  void SetItem(int32_t I, const platform::String& V) {
    if (I >= 0 && static_cast<size_t>(I) < Items.size()) Items[static_cast<size_t>(I)] = V.substr(0, 64);
  }
  int32_t Add(int32_t A) { return Count = static_cast<int32_t>(static_cast<uint32_t>(Count) + static_cast<uint32_t>(A)); }
  // Runs the handler a script installed, as a click would.
  void Click() {
    if (OnClick) OnClick(this);
  }
  // Reflected methods of the other parameter and result kinds.
  platform::String Find(const platform::String& S) const { return S.substr(0, 64) + u"?"; }
  int32_t Sum(const std::vector<int32_t>& V) const {
    uint32_t s = 0;
    for (int32_t v : V) s += static_cast<uint32_t>(v);
    return static_cast<int32_t>(s);
  }
  platform::String Join(const std::vector<platform::String>& V) const {
    platform::String s;
    for (const platform::String& t : V) s += t.substr(0, 8);
    return s.substr(0, 64);
  }
  vyk::THtCurrency Price(vyk::THtCurrency P) const { return vyk::THtCurrency{P.Scaled / 2}; }
  int64_t Styled(uint32_t S) const { return S; }
  void Self(TFuzzWidget*& W) { W = this; }
  TFuzzWidget* Same(TFuzzWidget* W) const { return W; }
  struct TSpot {
    int32_t X = 0;
    platform::String Label;
  };
  TSpot Spot() const { return TSpot{Count, Caption}; }
  double When() const { return 45000.5; }
  static int32_t Half(int32_t A) { return A / 2; }
};

inline void RegisterFuzzClasses() {
  static const bool done = [] {
    using platform::String;
    vyk::HtRegisterClass<TFuzzWidget>(u"TFuzzWidget")
        .Property(
            u"Caption", [](const TFuzzWidget& W) { return W.Caption; },
            [](TFuzzWidget& W, const String& S) { W.Caption = S.substr(0, 64); }, vyk::THtVisibility::Public)
        .Property(u"Count", [](const TFuzzWidget& W) { return W.Count; })
        .Property(
            u"Style", [](const TFuzzWidget& W) { return W.Style; }, [](TFuzzWidget& W, uint32_t S) { W.Style = S; },
            vyk::THtVisibility::Published, vyk::HtNewTypeInfo(u"TFuzzStyles", vyk::THtTypeKind::Set))
        .Member(vyk::HtEventProperty(u"OnClick", &TFuzzWidget::OnClick))
        .Method(u"Add", &TFuzzWidget::Add, u"function Add(A: Integer): Integer")
        .Method(u"Click", &TFuzzWidget::Click, u"procedure Click")
        .IndexedProperty(
            u"Items", [](const TFuzzWidget& W, int32_t I) { return W.Item(I); },
            [](TFuzzWidget& W, int32_t I, const String& V) { W.SetItem(I, V); }, true)
        .Field(u"Tag", &TFuzzWidget::Tag)
        .Method(u"Find", &TFuzzWidget::Find, u"function Find(const S: string): string")
        .Method(u"Sum", &TFuzzWidget::Sum, u"function Sum(const V: array of Integer): Integer")
        .Method(u"Join", &TFuzzWidget::Join, u"function Join(const V: array of string): string")
        .Method(u"Price", &TFuzzWidget::Price, u"function Price(P: Currency): Currency")
        .Method(u"Styled", &TFuzzWidget::Styled, u"function Styled(S: TFuzzStyles): Int64")
        .ParamType(0,
                   [] {
                     static const vyk::THtTypeInfo* styles =
                         vyk::HtNewTypeInfo(u"TFuzzStyleSet", vyk::THtTypeKind::Set);
                     return styles;
                   })
        .Method(u"Self", &TFuzzWidget::Self, u"procedure Self(out W: TFuzzWidget)")
        .Method(u"Same", &TFuzzWidget::Same, u"function Same(W: TFuzzWidget): TFuzzWidget")
        .Method(u"Spot", &TFuzzWidget::Spot, u"function Spot: TFuzzSpot")
        .Method(u"When", &TFuzzWidget::When, u"function When: TDateTime", &vyk::HtTypeDateTime)
        .ClassMethod(u"Half", &TFuzzWidget::Half, u"class function Half(A: Integer): Integer");
    vyk::HtRegisterRecord<TFuzzWidget::TSpot>(u"TFuzzSpot")
        .Field(u"X", &TFuzzWidget::TSpot::X)
        .Field(u"Label", &TFuzzWidget::TSpot::Label);
    const vyk::THtNativeClass* widget = vyk::HtRegisterNativeClass<TFuzzWidget>(u"TFuzzWidget", u"Fuzz");
    vyk::TScriptClass* c = vyk::HtScriptGlobal()->RegisterClass(
        u"Create()", vyk::HtNativeRoutineOf([]() -> vyk::TObject* { return new TFuzzWidget; }), widget);
    c->RegisterProperty(u"Name", u"string", vyk::HtNativeRoutineOf([](TFuzzWidget* W) { return W->Caption; }),
                        vyk::HtNativeRoutineOf([](TFuzzWidget* W, const String& S) { W->Caption = S.substr(0, 64); }),
                        String(), false);
    return true;
  }();
  (void)done;
}

// Writes the compiled script as JavaScript: only the writer's own refusals may stop it.
inline std::string CheckTranslation(vyk::THtScriptParser& P) {
  static const char16_t* const kRefusals[] = {
      u"Inline case statement cannot be translated into JavaScript",
      u"Pointer reference is not supported in JS",
      u"Object is not supported in JS",
      u"Infix stack is empty",
      u"Range is not supported in JS",
      u"Type test is not supported in JS",
  };
  try {
    P.AsJScript();
  } catch (const platform::Exception& e) {
    for (const char16_t* r : kRefusals)
      if (e.Message() == r) return {};
    return std::string("the JavaScript writer raised: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("the JavaScript writer raised: ") + e.what();
  }
  return {};
}

// The set literal [a, b] as the built-in library builds it.
inline void FuzzCreateArray(vyk::THtScriptParser* Sender, vyk::TScriptStack& Stack, int32_t Top, int32_t Count,
                            platform::Variant& Res) {
  Sender->CheckArrayLength(static_cast<size_t>(Count < 0 ? 0 : Count));
  Res = platform::Variant::CreateArray(0, Count - 1);
  for (int32_t i = 0; i < Count; ++i) Res.PutElement(i, Stack[static_cast<size_t>(Top - Count + 1 + i)]->Value());
}

}  // namespace detail

inline std::string ScriptProgramForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  const bool tolerant = Size > 0 && (Data[0] & 1) != 0;
  const platform::String text = Size > 0 ? FuzzDocumentText(Data + 1, Size - 1) : platform::String();
  THtScriptParser parser(text);
  detail::RegisterFuzzRoutines(parser);
  detail::RegisterFuzzClasses();
  parser.RegisterMagicFunc(u"_createarray", detail::FuzzCreateArray, -1, u"function _createarray(...): variant");
  // The parser owns the widget: a script that frees it takes it out of the parser's hands.
  parser.SetObj(u"w", parser.CreateObject(new detail::TFuzzWidget));
  parser.StepBudget = kScriptProgramSteps;
  parser.MaxTextLength = static_cast<int64_t>(kScriptProgramText);
  parser.MaxArrayLength = kScriptProgramArray;
  parser.MaxListEntries = kScriptProgramList;
  parser.SetOnSetVar([](TExVariable* V) {
    if (V->FValue.IsText() && platform::VarToString(V->FValue).size() > kScriptProgramText)
      throw EHtScriptException(u"text too long");
  });
  // Tolerant mode is the editor's: tokenizer errors become warnings and every expression
  // meets the static type check.
  parser.TolerantMode = tolerant;
  // Console messages and failures of asynchronous calls go nowhere.
  static const bool quiet = [] {
    HtSetMessageSink([](const platform::String&) {});
    return true;
  }();
  (void)quiet;
  bool parsed = false;
  try {
    parser.Parse();
    parsed = true;
    parser.Compile();
    if (std::string fault = detail::CheckTranslation(parser); !fault.empty()) return fault;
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
