// The magic functions of the built-in library: handlers that read the raw run stack, so
// that they take any number of arguments of any kind and can assign to the variables
// passed to them.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantOps.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptAsync.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptFormat.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptMagicFuncs.h"
#include "vyk/htscriptparse/ScriptOwnership.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

using platform::TVarType;

// Argument I (1-based) of a call of Count arguments ending at Top.
TExVariable* Arg(TScriptStack& Params, int32_t Top, int32_t Count, int32_t I) {
  return Params[static_cast<size_t>(Top - Count + I)];
}

// The compiler accepts fewer arguments than a handler reads; such a call fails here,
// before anything is read.
void NeedArgs(THtScriptParser* Sender, int32_t Count, int32_t Fewest, const char16_t* Name) {
  // Handlers call this before their first Arg, because an argument number above Count would index
  // past Top. Arguments beyond Fewest are let through, and each handler decides what they mean.
  if (Count < Fewest) Sender->RaiseScriptErrorFmt(u"Parameter count mismatch for function %s", {Name});
}

// For handlers that write to an argument: a temporary is refused, since a value assigned to it
// would reach no script variable. It hands V back so that the check can wrap the Arg call.
TExVariable* NeedVariable(THtScriptParser* Sender, TExVariable* V, const char16_t* Procedure) {
  if (V->IsTemp()) Sender->RaiseScriptErrorFmt(u"Variable required for %s procedure", {Procedure});
  return V;
}

// Argument i becomes element i - 1 of an array based at 0. With Count 0 the bounds are 0 and -1,
// the loop does not run and the array is empty.
Variant MakeArrayOf(TScriptStack& Params, int32_t Top, int32_t Count) {
  Variant res = Variant::CreateArray(0, Count - 1);
  for (int32_t i = 1; i <= Count; ++i) {
    TExVariable* a = Arg(Params, Top, Count, i);
    Variant v = a->Value();
    if (v.VType() == kScriptObjectType) {
      // An object stands in the array as its handle, never as an address.
      res.PutElement(i - 1, Variant(static_cast<int64_t>(v.Payload())));
    } else if (v.VType() == kScriptRangeType) {
      // A range packs both ends into one payload, the start in the high 32 bits and the end in the
      // low ones: 3..7 is 0x0000000300000007. Each half passes through int32_t first, so that a
      // negative end keeps its sign when widened: 0xFFFFFFFF becomes -1 and not 4294967295.
      Variant pair = Variant::CreateArray(0, 1);
      pair.PutElement(0, Variant(static_cast<int64_t>(static_cast<int32_t>(v.Payload() >> 32))));
      pair.PutElement(1, Variant(static_cast<int64_t>(static_cast<int32_t>(v.Payload() & 0xFFFFFFFFu))));
      res.PutElement(i - 1, pair);
    } else {
      res.PutElement(i - 1, v);
    }
  }
  return res;
}

// Hands an object over from the script to the caller, who gets it as the result. The kind and
// parser checks come before anything is detached, so a refused call leaves the ownership as it
// was.
void ReleaseObject(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"ReleaseObject");
  Res = Arg(Params, Top, Count, Count)->Value();
  if (Res.VType() != kScriptObjectType) Sender->RaiseScriptError(u"Object instance expected");
  TObject* obj = HtVarToObject(Res);
  // A parser the script made finds its creator's names through it: it ends with it.
  if (const auto* parser = dynamic_cast<THtScriptParser*>(obj); parser && parser->FCreator)
    Sender->RaiseScriptError(u"A parser a script made stays with that script");
  // An owned object leaves its owner too: the host holds it alone.
  if (!HtScriptTakeForFree(*Sender, obj)) Sender->ScriptObjects->Extract(obj);
}

// $(Query) searches the object of the variable "document", $(Query, Node) the node; a
// node given as the query is the whole selection.
void JQuery(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"$");
  TObject* context;
  if (Count >= 2) {
    context = Arg(Params, Top, Count, 2)->AsObject();
  } else {
    // Without a node argument the search starts at the script's own "document" variable; where
    // there is none, the call ends in an error instead of an empty selection.
    TExVariable* document = Sender->FindVariable(u"document", false, false);
    if (!document) Sender->RaiseScriptError(u"JQuery $() function is available only inside HTML document");
    context = document->AsObject();
  }
  THtmlNode* node = dynamic_cast<THtmlNode*>(context);
  // The cast also fails for a nil context, so this one test covers both a missing object and one
  // that is no THtmlNode.
  if (!node) throw EHtScriptException(u"Invalid class typecast");
  const Variant query = Arg(Params, Top, Count, 1)->Value();
  // The list stays in the unique_ptr until CreateObject takes it, so an error raised while it is
  // filled or prepared frees it.
  std::unique_ptr<THtNodeList> list;
  // Only an object that is a THtNode counts as the selection itself. Any other query, even one
  // holding another kind of object, goes on to the text conversion below.
  if (THtNode* only = query.VType() == kScriptObjectType ? dynamic_cast<THtNode*>(HtVarToObjectOrNil(query)) : nullptr) {
    list = std::make_unique<THtNodeList>(false);
    list->Add(only);
  } else {
    list.reset(node->GetJQueryList(platform::VarToStr(query), false));
  }
  if (!list) {
    Res = HtVarFromObject(nullptr);
    return;
  }
  HtScriptSelection(list.get());
  Res = HtVarFromObject(Sender->CreateObject(list.release()));
}

// The largest value of the type whose code is Code; false for a code without one.
bool HighOfTypeCode(int64_t Code, Variant& Res) {
  // Codes are the variant type numbers, and each answer is made in the type it describes: 17 gives
  // the byte 255, 18 the word 65535. On false Res is untouched, and High turns that into an error.
  switch (Code) {
    case 2: Res = Variant::FromSmallInt(std::numeric_limits<int16_t>::max()); return true;
    case 3: Res = Variant(std::numeric_limits<int32_t>::max()); return true;
    case 17: Res = Variant::FromByte(std::numeric_limits<uint8_t>::max()); return true;
    case 18: Res = Variant::FromWord(std::numeric_limits<uint16_t>::max()); return true;
    case 19: Res = Variant::FromLongWord(std::numeric_limits<uint32_t>::max()); return true;
    case 20: Res = Variant(std::numeric_limits<int64_t>::max()); return true;
    case 21: Res = Variant::FromUInt64(std::numeric_limits<uint64_t>::max()); return true;
    default: return false;
  }
}

// The answer depends on the kind of the value: the last index of an array, the largest value of a
// type when given its integer code, or the length of a Unicode text, whose last character has that
// position. Other kinds answer -1. MakeArray(a, b, c) gives 2, "abc" gives 3.
void High(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"High");
  Variant v = Arg(Params, Top, Count, 1)->Value();
  if (v.IsArray()) {
    Res = Variant(v.ArrayHigh());
  } else if (v.VType() == platform::varInteger) {
    // Deliberately an error: a type code without a largest value has no answer, and an
    // unchanged result would pass for one.
    if (!HighOfTypeCode(v.RawInt(), Res)) {
      String name = DataTypeName(static_cast<int32_t>(v.RawInt()));
      // The message falls back to the bare number when the code has no type name.
      if (name.empty()) name = platform::Utf8ToString(std::to_string(v.RawInt()));
      Sender->RaiseScriptErrorFmt(u"High is not defined for type %s", {name});
    }
  } else if (v.VType() == platform::varUString) {
    Res = Variant(static_cast<int32_t>(v.RawText().size()));
  } else {
    Res = Variant::FromShortInt(-1);
  }
}

// Arrays answer High + 1, which is the number of elements for arrays based at 0, as MakeArray and
// SetLength build them: High 4 gives 5, and an empty array with High -1 gives 0. ANSI text is
// counted in bytes, other text in UTF-16 units, and a value that is neither answers -1.
void Length(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"Length");
  Variant v = Arg(Params, Top, Count, 1)->Value();
  if (v.IsArray())
    Res = Variant(v.ArrayHigh() + 1);
  else if (v.VType() == platform::varString)
    Res = Variant(static_cast<int32_t>(v.RawAnsi().size()));
  else if (v.IsText())
    Res = Variant(static_cast<int32_t>(v.RawText().size()));
  else
    Res = Variant::FromShortInt(-1);
}

// Both values are already on the stack when the condition is read, so a script cannot use this to
// keep one of the two expressions from being evaluated. Only the chosen slot is read here.
void Iif(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 3, u"Iif");
  bool yes = platform::VarToBoolean(Arg(Params, Top, Count, 1)->Value());
  Res = Arg(Params, Top, Count, yes ? 2 : 3)->Value();
}

void Decode(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"Decode");
  Variant value = Arg(Params, Top, Count, 1)->Value();
  // The arguments after the first form pairs of a value to compare and its result, with a default
  // left over when Count is even. Count 6 gives 2 pairs, in arguments 2-3 and 4-5, and argument 6
  // is the default.
  int32_t pairs = (Count - 1) / 2;
  for (int32_t p = 0; p < pairs; ++p) {
    if (platform::VarEquals(Arg(Params, Top, Count, 2 + 2 * p)->Value(), value)) {
      Res = Arg(Params, Top, Count, 3 + 2 * p)->Value();
      return;
    }
  }
  // No pair matched. An odd Count means each argument after the first belongs to a pair, so there
  // is no default and the answer is Null; with Count 2 there are no pairs and argument 2 is
  // returned at once.
  Res = Count % 2 == 1 ? Variant::Null() : Arg(Params, Top, Count, Count)->Value();
}

void Delete(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  NeedArgs(Sender, Count, 3, u"Delete");
  TExVariable* s = NeedVariable(Sender, Arg(Params, Top, Count, 1), u"Delete");
  String text = platform::VarToString(s->Value());
  int32_t start = platform::VarToInteger(Arg(Params, Top, Count, 2)->Value());
  int32_t count = platform::VarToInteger(Arg(Params, Top, Count, 3)->Value());
  // Start counts from 1, and erase stops at the end of the text by itself, so a large count only
  // removes the rest. Start 2 and count 3 turn "abcdef" into "aef". A start outside the text or a
  // count below 1 removes nothing.
  if (start >= 1 && static_cast<size_t>(start) <= text.size() && count >= 1)
    text.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
  // The variable is written even when nothing was removed, so it holds text after the call
  // whatever it held before.
  s->SetValue(Variant(text));
}

void Insert(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  NeedArgs(Sender, Count, 3, u"Insert");
  String source = platform::VarToString(Arg(Params, Top, Count, 1)->Value());
  TExVariable* dest = NeedVariable(Sender, Arg(Params, Top, Count, 2), u"Insert");
  int32_t index = platform::VarToInteger(Arg(Params, Top, Count, 3)->Value());
  String text = platform::VarToString(dest->Value());
  // An empty source leaves the variable wholly alone: it is neither converted to text nor
  // assigned.
  if (source.empty()) return;
  // The limit is checked on the combined length before the text grows, so a refused call leaves
  // the variable unchanged.
  Sender->CheckTextLength(text.size() + source.size());
  // The 1-based index is clamped instead of refused. Inserting "X" into "abcd" at 3 gives "abXcd";
  // 0 or less puts it in front, and 99 appends it.
  size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), text.size());
  text.insert(at, source);
  dest->SetValue(Variant(text));
}

// Works on FValue directly instead of through Value and SetValue. That is why the get hook must
// run before the first read and NotifySet after the last write.
void Inc(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"Inc");
  TExVariable* x = NeedVariable(Sender, Arg(Params, Top, Count, Count == 1 ? 1 : Count - 1), u"Inc");
  x->RunGetHook();
  if (Count == 1) {
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++. The
    // largest integer, 2147483647, therefore wraps to -2147483648.
    if (x->FValue.VType() == platform::varInteger)
      x->FValue = Variant(static_cast<int32_t>(static_cast<uint32_t>(x->FValue.RawInt()) + 1u));
    else
      x->FValue = Variant(static_cast<int32_t>(static_cast<uint32_t>(platform::VarToInteger(x->FValue)) + 1u));
  } else {
    // The step is the last argument. For an Int64 variable it is widened as a signed number before
    // the cast to unsigned, so that -1 subtracts one instead of adding 4294967295. Kinds other
    // than the two integers go through VarAdd and can keep a fraction: 1.5 with step 2 becomes
    // 3.5.
    int32_t step = platform::VarToInteger(Arg(Params, Top, Count, Count)->Value());
    if (x->FValue.VType() == platform::varInteger)
      x->FValue = Variant(static_cast<int32_t>(static_cast<uint32_t>(x->FValue.RawInt()) + static_cast<uint32_t>(step)));
    else if (x->FValue.VType() == platform::varInt64)
      x->FValue = Variant(static_cast<int64_t>(static_cast<uint64_t>(x->FValue.RawInt()) +
                                               static_cast<uint64_t>(static_cast<int64_t>(step))));
    else
      x->FValue = platform::VarAdd(x->FValue, Variant(step));
  }
  x->NotifySet();
  // The answer is always a 32-bit integer, whatever kind the variable itself now holds.
  Res = Variant(platform::VarToInteger(x->FValue));
}

// Unlike Inc, this leaves the arithmetic to VarSub and the hooks to Value and SetValue, and the
// answer is the very value stored. Dec(x, 2) with x at 5 stores and answers 3.
void Dec(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"Dec");
  TExVariable* x = NeedVariable(Sender, Arg(Params, Top, Count, Count == 1 ? 1 : Count - 1), u"Dec");
  Variant step = Count == 1 ? Variant::FromByte(1) : Arg(Params, Top, Count, Count)->Value();
  Res = platform::VarSub(x->Value(), step);
  x->SetValue(Res);
}

// An integer counts as assigned when it is not 0, and an object when its handle still finds one,
// so a variable whose object was freed answers false. Empty and Null are false. Whatever reaches
// the last branch is true, an empty string among them.
void Assigned(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"Assigned");
  TExVariable* a = Arg(Params, Top, Count, 1);
  a->RunGetHook();
  const Variant& v = a->FValue;
  if (v.VType() == platform::varInteger)
    Res = Variant(v.RawInt() != 0);
  else if (v.VType() == kScriptObjectType)
    Res = Variant(HtVarToObjectOrNil(v) != nullptr);
  else if (v.IsEmpty() || v.IsNull())
    Res = Variant(false);
  else if (v.VType() == 257)
    Res = Variant(v.Payload() != 0);
  else
    Res = Variant(true);
}

// Both ends belong to the range: 5 lies within 1..5. When the lower bound already fails, the upper
// argument is not read, and bounds given in reverse order contain nothing.
void InRange(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 3, u"InRange");
  Variant value = Arg(Params, Top, Count, 1)->Value();
  Res = Variant(platform::VarGreaterEq(value, Arg(Params, Top, Count, 2)->Value()) &&
                platform::VarLessEq(value, Arg(Params, Top, Count, 3)->Value()));
}

// Decides when MaxMin compares plain 32-bit integers. Both arguments must qualify; otherwise the
// variant comparison decides, and the winner keeps its own type.
bool IsSmallInteger(TVarType Code) { return Code == 2 || Code == 3 || Code == 18 || Code == 19; }

void MaxMin(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res, bool IsMax) {
  NeedArgs(Sender, Count, 2, IsMax ? u"Max" : u"Min");
  TExVariable* a = Arg(Params, Top, Count, 1);
  TExVariable* b = Arg(Params, Top, Count, 2);
  // Both hooks run before either type is looked at, because the code below reads FValue directly.
  a->RunGetHook();
  b->RunGetHook();
  if (IsSmallInteger(a->FValue.VType()) && IsSmallInteger(b->FValue.VType())) {
    int32_t x = platform::VarToInteger(a->FValue);
    int32_t y = platform::VarToInteger(b->FValue);
    Res = Variant(IsMax ? std::max(x, y) : std::min(x, y));
  } else if (IsMax) {
    // On a tie the second argument is returned, here as in the Min branch. This shows when equal
    // values differ in type, as with an integer 2 and a double 2.0.
    Res = platform::VarGreater(a->FValue, b->FValue) ? a->FValue : b->FValue;
  } else {
    Res = platform::VarLess(a->FValue, b->FValue) ? a->FValue : b->FValue;
  }
}

void Max(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  MaxMin(Sender, Params, Top, Count, Res, true);
}

void Min(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  MaxMin(Sender, Params, Top, Count, Res, false);
}

// Compares the first argument with each later one by VarEquals and stops at the first match. With
// no list after it, the answer is false.
void StrIn(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"StrIn");
  Variant s = Arg(Params, Top, Count, 1)->Value();
  for (int32_t i = 2; i <= Count; ++i) {
    if (platform::VarEquals(Arg(Params, Top, Count, i)->Value(), s)) {
      Res = Variant(true);
      return;
    }
  }
  Res = Variant(false);
}

void Format(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 2, u"Format");
  String fmt = platform::VarToString(Arg(Params, Top, Count, 1)->Value());
  Variant values = Arg(Params, Top, Count, 2)->Value();
  // The values must come as an array, even a single one; ParamsArgument, in contrast, accepts a
  // bare value.
  if (!values.IsArray()) throw platform::EVariantError(u"Variant is not an array");
  std::vector<Variant> args;
  for (int32_t i = values.ArrayLow(); i <= values.ArrayHigh(); ++i) args.push_back(values.GetElement(i));
  String out = HtFormatValues(fmt, args);
  // The final length is known only once the placeholders are filled, so the limit is checked on
  // the finished text before it is handed to the script.
  Sender->CheckTextLength(out.size());
  Res = Variant(out);
}

// The script function an argument names; the invalid-cast error for any other object.
TScriptFunc* FunctionArgument(TExVariable* A) {
  auto* f = dynamic_cast<TScriptFunc*>(A->AsObject());
  if (!f) throw EHtScriptException(u"Invalid class typecast");
  return f;
}

// The arguments a call's functions get: an array's elements, or the one value.
std::vector<Variant> ParamsArgument(TExVariable* A) {
  // An array is spread into separate parameters: [1, 2] gives two, an empty array none. Any other
  // value, even an unset one, counts as one parameter.
  const Variant v = A->Value();
  if (!v.IsArray()) return {v};
  std::vector<Variant> params;
  for (int32_t i = v.ArrayLow(); i <= v.ArrayHigh(); ++i) params.push_back(v.GetElement(i));
  return params;
}

// Registers and starts a call the built-ins made: a newer one with the same function
// clears the pending one first.
void StartAsync(THtScriptParser* Sender, std::unique_ptr<THtAsync> Async) {
  // The test comes before the call is registered, so with kMaxAsyncCalls - 1 pending one more is
  // accepted and the next is refused. The unique_ptr frees the refused call.
  if (Sender->ThreadCount() >= kMaxAsyncCalls)
    Sender->RaiseScriptErrorFmt(u"More than %s asynchronous calls and timers are pending",
                                {platform::AsciiToString(std::to_string(kMaxAsyncCalls))});
  Async->Parser = Sender;
  Async->FreeOnTerminate = true;
  THtAsync* async = Async.get();
  // The parser must know the call before it starts, since a started call may finish at any moment.
  Sender->AddThread(async);
  try {
    async->Start();
  } catch (const std::system_error&) {
    // Start failed, and the error raised next unwinds the unique_ptr, which deletes the call. It
    // has to leave the parser's list first, or the list would keep a dangling pointer.
    Sender->RemoveThread(async);
    Sender->RaiseScriptError(u"No thread is available for an asynchronous call");
  }
  // With FreeOnTerminate set, a running call frees itself, so the unique_ptr must let go once
  // Start has succeeded. Letting go does not touch the object.
  Async.release();
}

void Async(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  NeedArgs(Sender, Count, 2, u"Async");
  auto async = std::make_unique<THtAsync>();
  async->Func = FunctionArgument(Arg(Params, Top, Count, 1));
  async->After = FunctionArgument(Arg(Params, Top, Count, 2));
  // The parameters are the last argument, and the test on Count keeps the After function from
  // being taken for them.
  if (Count > 2) async->Params = ParamsArgument(Arg(Params, Top, Count, Count));
  StartAsync(Sender, std::move(async));
}

void SetTimeout(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 2, u"SetTimeout");
  auto async = std::make_unique<THtAsync>();
  // A timer is an async with a sleep time and no Func, only the function to call afterwards.
  async->After = FunctionArgument(Arg(Params, Top, Count, 1));
  async->SleepTime = platform::VarToInteger(Arg(Params, Top, Count, 2)->Value());
  if (Count > 2) async->Params = ParamsArgument(Arg(Params, Top, Count, Count));
  // The raw pointer is taken now because the move below empties the unique_ptr, and the result
  // needs the pointer.
  THtAsync* timer = async.get();
  StartAsync(Sender, std::move(async));
  // The handle names the timer only while it lives: a stale one names nothing.
  Res = HtVarFromObject(timer);
}

void ClearInterval(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  NeedArgs(Sender, Count, 1, u"ClearInterval");
  TExVariable* a = Arg(Params, Top, Count, Count);
  a->RunGetHook();
  const Variant& v = a->FValue;
  if (v.VType() != kScriptObjectType) {
    // A variable that was never given a timer is accepted quietly, so a script may clear before it
    // has set anything. Other values that are no object are an error.
    if (platform::VarEquals(v, Variant())) return;
    throw EHtScriptException(u"Variant is not of object type");
  }
  // The handle of an async that has ended finds nothing, or an object that is no async
  // in the list: either way nothing happens.
  if (TObject* obj = HtVarToObjectOrNil(v)) Sender->ClearThread(obj);
}

// Write and Writeln alike: one console message per argument, no line break added.
void Write(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  // Write('a', 'b') gives two messages, and a call without arguments gives none.
  for (int32_t i = 1; i <= Count; ++i)
    HtConsoleOutput(Sender, THtConsoleMessageType::cmtLog, platform::VarToString(Arg(Params, Top, Count, i)->Value()));
}

void ExceptionMessage(THtScriptParser* Sender, TScriptStack&, int32_t, int32_t, Variant& Res) {
  Res = Variant(String());
  if (!Sender->CurrentException) return;
  try {
    // An exception pointer can only be examined by throwing it again. The runtime's own type is
    // tried first, as its message is a String already; a standard exception's text is decoded as
    // UTF-8. Anything else leaves the empty text set above, which is also the answer when no
    // exception is current.
    std::rethrow_exception(Sender->CurrentException);
  } catch (const platform::Exception& E) {
    Res = Variant(E.Message());
  } catch (const std::exception& E) {
    Res = Variant(platform::Utf8ToString(E.what()));
  } catch (...) {
  }
}

void Eval(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  NeedArgs(Sender, Count, 1, u"Eval");
  Res = Sender->Evaluate(platform::VarToString(Arg(Params, Top, Count, 1)->Value()));
}

void SetLength(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  NeedArgs(Sender, Count, 2, u"SetLength");
  TExVariable* a = Arg(Params, Top, Count, 1);
  int32_t length = platform::VarToInteger(Arg(Params, Top, Count, 2)->Value());
  // A negative length counts as 0. For arrays that makes the upper bound -1, which is an empty
  // array.
  if (length < 0) length = 0;
  // Arrays are bounded like texts: a script must not allocate past what the host allows.
  if (a->FValue.IsArray()) {
    Sender->CheckArrayLength(static_cast<size_t>(length));
    a->FValue.ArrayRedim(length - 1);
    return;
  }
  // The variable is declared as an array but holds none yet, so one is created from the element
  // type left when the array flag is removed. Text elements (8, 256 and 258) are stored as
  // variants instead. An integer array set to length 4 gets the bounds 0..3 and element type 3.
  if ((a->DataType() & kScriptArrayFlag) != 0) {
    Sender->CheckArrayLength(static_cast<size_t>(length));
    int32_t element = a->DataType() & ~kScriptArrayFlag;
    if (element == 8 || element == 256 || element == 258) element = platform::varVariant;
    a->SetValue(Variant::CreateArray(0, length - 1, static_cast<TVarType>(element)));
    return;
  }
  a->RunGetHook();
  // Wide text is turned into the Unicode kind first, so that the next branch serves both.
  if (a->FValue.VType() == platform::varOleStr) a->FValue = Variant(a->FValue.RawText());
  if (a->FValue.VType() == platform::varUString) {
    Sender->CheckTextLength(static_cast<size_t>(length));
    String text = a->FValue.RawText();
    // A longer text is filled up with zero characters and a shorter one is cut: "abc" set to 5
    // ends in two of them, and set to 2 becomes "ab". The ANSI branch does the same by bytes and
    // keeps the code page.
    text.resize(static_cast<size_t>(length), u'\0');
    a->FValue = Variant(text);
  } else if (a->FValue.VType() == platform::varString) {
    Sender->CheckTextLength(static_cast<size_t>(length));
    std::string bytes = a->FValue.RawAnsi();
    bytes.resize(static_cast<size_t>(length), '\0');
    a->FValue = Variant::FromAnsi(bytes, a->FValue.CodePage());
  } else {
    Sender->RaiseScriptError(u"SetLength works for string or array variables only");
  }
}

void FreeAndNil(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant&) {
  NeedArgs(Sender, Count, 1, u"FreeAndNil");
  TExVariable* x = Arg(Params, Top, Count, 1);
  if (x->IsTemp()) Sender->RaiseScriptError(u"Variable required for FreeAndNil procedure");
  Variant v = x->Value();
  // Nothing to free is no error, so calling this twice on the same variable does no harm: the
  // first call leaves Null behind.
  if (v.IsEmpty() || v.IsNull()) return;
  if (v.VType() != kScriptObjectType) Sender->RaiseScriptError(u"Object instance expected");
  TObject* obj = x->AsObject();
  // As free(): only what the script owns is freed, never the engine's or the host's.
  const auto* parser = dynamic_cast<THtScriptParser*>(obj);
  // HtScriptTakeForFree has to stay last in this chain. It takes the object from its owner, so it
  // may run only after the other tests have let the object pass. A parser passes only if this very
  // script created it.
  if (dynamic_cast<TScriptFunc*>(obj) || dynamic_cast<TScriptClass*>(obj) || (parser && parser->FCreator != Sender) ||
      dynamic_cast<TExVariable*>(obj) || !HtScriptTakeForFree(*Sender, obj))
    Sender->RaiseScriptError(u"Object is not the script's to free");
  // The handle is dropped before the object is deleted, so that other variables still holding it
  // find nothing instead of freed memory.
  HtForgetLiveObject(obj);
  delete obj;
  x->SetValue(Variant::Null());
}

}  // namespace

void HtMakeArray(THtScriptParser* Sender, TScriptStack& Params, int32_t Top, int32_t Count, Variant& Res) {
  // Without a parser there is no limit to ask for. The clamp keeps a negative Count from becoming
  // a huge size_t, and the check runs before the array is allocated.
  if (Sender) Sender->CheckArrayLength(static_cast<size_t>(std::max(Count, 0)));
  Res = MakeArrayOf(Params, Top, Count);
}

void THtScriptGlobal::RegisterMagicFuncs() {
  struct TEntry {
    const char16_t* Name;
    TMagicFunc Func;
    // -1 marks a function that takes a varying number of arguments. The handlers still check their
    // own minimum through NeedArgs.
    int32_t Count;
    // The type code of the answer; entries such as Delete and Write, whose handlers leave Res
    // alone, have 0.
    int32_t ResultType;
    const char16_t* Help;
  };
  static const TEntry kEntries[] = {
      {u"makearray", HtMakeArray, -1, kScriptArrayFlag, u"function MakeArray(item1, ..itemN): array"},
      {u"releaseobject", ReleaseObject, -1, 0, u"function ReleaseObject(Object: TObject)"},
      {u"jquery", JQuery, 2, 22, u"function JQuery([Node: THtmlNode,] Query: string): THtNodeList"},
      {u"high", High, 1, 3, u"function High(Value): integer"},
      {u"length", Length, 1, 3, u"function Length(Variable: array or string): integer"},
      {u"Iif", Iif, 3, 12, u"function Iif(Condition: boolean; ValueYes, ValueNo): variant"},
      {u"IfThen", Iif, 3, 12, u"function IfThen(Condition: boolean; ValueYes, ValueNo): variant"},
      {u"Decode", Decode, -1, 12, u"function Decode(Value1, Result1, [ValueN, ResultN,] [Result]): variant"},
      {u"Delete", Delete, 3, 0, u"procedure Delete(var s: string; Start, Count: integer)"},
      {u"Insert", Insert, 3, 0, u"procedure Insert(Source: string; var Dest: sttring; Index: integer)"},
      {u"Inc", Inc, -1, 3, u"function Inc(var X): integer"},
      {u"Dec", Dec, -1, 3, u"function Dec(var X): integer"},
      {u"Assigned", Assigned, 1, 11, u"function Assigned(X): boolean"},
      {u"InRange", InRange, 3, 11, u"function InRange(Value, MinMax: integer): boolean"},
      {u"Max", Max, 2, 12, u"function Max(A, B: variant): variant"},
      {u"Min", Min, 2, 12, u"function Min(A, B: variant): variant"},
      {u"StrIn", StrIn, -1, 11, u"function StrIn(s: string; a1, .. aN: string): boolean"},
      {u"Format", Format, 2, 258, u"function Format(AFormat: string; Values: array of variant]): string"},
      {u"Async", Async, -1, 0, u"function Async(AsyncFunction, AfterFunction: procedure; [Params: array of variant])"},
      {u"SetTimeout", SetTimeout, -1, 22, u"function SetTimeout(AFunction: procedure; TimeOut: integer): THtAsync"},
      {u"ClearInterval", ClearInterval, -1, 0, u"procedure ClearInterval(Async: THtAsync)"},
      {u"ExceptionMessage", ExceptionMessage, 0, 258, u"function ExceptionMessage: string"},
      {u"Eval", Eval, 1, 12, u"function Eval(Expression: string): variant"},
      {u"SetLength", SetLength, 2, 0, u"procedure SetLength(a: array or string; NewLength: integer)"},
      {u"FreeAndNil", FreeAndNil, 1, 0, u"procedure FreeAndNil(var X: TObject)"},
      {u"Write", Write, -1, 0, u"procedure Write(Value [,ValueN])"},
      {u"Writeln", Write, -1, 0, u"procedure Writeln(Value [,ValueN])"},
  };
  // One handler may serve several names, as Iif and Write do, because each entry registers a
  // function of its own, and the result type is set on the one just made.
  for (const TEntry& e : kEntries) RegisterMagicFunc(e.Name, e.Func, e.Count, e.Help)->ResultType = e.ResultType;
}

}  // namespace vyk
