// Calls of native routines a host registers with a declaration text. C++ has no
// calling convention a script could drive by code address, so the host registers a C++
// callable and the template below makes, once at registration, a type-erased invoker
// over typed argument slots; the callers of the engine fill the slots from the
// script's Variants by the declared type codes and write var parameters back.
//
//   HtRegisterNative(parser, u"Twice(x: Extended): Extended", [](double X) { return 2 * X; });
//   HtRegisterNative(parser, u"Bump(var n: Integer)", [](int32_t& N) { ++N; });
//
// Where the declaration's shape is one of the frequent ones (Extended of Extended,
// Integer of two strings ...), the template also keeps the callable with its own
// signature, and the fast caller calls that without slots.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class THtScriptParser;

// One native argument or result; the field used depends on the type code.
struct THtNativeValue {
  // Integer codes, Boolean (0 or 1), Byte.
  int64_t Int = 0;
  // Double, Date, Extended.
  double Float = 0;
  float Single = 0;
  // Strings of every kind.
  String Text;
  // Variant parameters and results.
  Variant Var;
  TObject* Object = nullptr;
};

// One element of an array of records as a routine receives it: an integer, a float
// or a Variant, by the element's own type.
struct THtVarRec {
  enum TKind : uint8_t { vrInteger, vrExtended, vrVariant };
  TKind Kind = vrVariant;
  int32_t Int = 0;
  double Extended = 0;
  Variant Value;
};

struct THtNativeRoutine {
  // Type code of the C++ result (0 for none) and of each C++ parameter, the instance of a
  // method first.
  int32_t ResultCode = 0;
  std::vector<int32_t> ParamCodes;
  std::vector<bool> ParamByRef;
  // Args holds one slot per C++ parameter; by-reference slots hold what the routine left.
  std::function<void(std::vector<THtNativeValue>& Args, THtNativeValue& Result)> Invoke;
  // The callable with its own signature, for the fast callers; set only when it has that
  // signature.
  std::function<double(double)> ExtOfExt;
  std::function<int32_t(double)> IntOfDouble;
  std::function<String(const String&)> StrOfStr;
  std::function<int32_t(const String&, const String&)> IntOfStrStr;
  std::function<String(int32_t)> StrOfInt;
};

// The parser whose script calls a native routine on this thread right now, none outside
// such a call: routines that keep state per parser (the random generator) find it here.
THtScriptParser* HtCallingParser();
class THtCallingParserScope {
 public:
  explicit THtCallingParserScope(THtScriptParser* Parser);
  ~THtCallingParserScope();
  THtCallingParserScope(const THtCallingParserScope&) = delete;
  THtCallingParserScope& operator=(const THtCallingParserScope&) = delete;

 private:
  THtScriptParser* FPrevious;
};

// Chooses the caller of a registered routine with its routine attached; called once
// by the registration.
void HtSelectNativeCaller(TScriptFunc* F);
// The engine's number conversion for floating-point arguments: text with "." as the
// decimal and the space as the thousands separator.
double HtVariantToDouble(const Variant& Value);
// An array value given for a set: a bit per member. Members beyond 31 are refused
// ("Set member %d is out of range 0..31") rather than folded onto lower bits.
int64_t HtSetBits(const Variant& Value);

namespace native_detail {

// A double out of a Single's range becomes an infinity instead of an undefined cast.
inline float SingleOf(double D) {
  if (D > 3.4028234663852886e38) return std::numeric_limits<float>::infinity();
  if (D < -3.4028234663852886e38) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(D);
}

// The object of an array element (none for Empty and Null); an object value of one.
TObject* HtArrayElementObject(const Variant& V);
Variant HtArrayObjectElement(TObject* O);

template <class T>
using TBare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
struct TIsVector : std::false_type {};
template <class E>
struct TIsVector<std::vector<E>> : std::true_type {
  using Element = E;
};

// An element of an array argument (already of the declared element type) as E.
template <class E>
E ElementAs(const Variant& V);
// A Variant array of the routine's array result.
template <class E>
Variant ArrayAsVariant(const std::vector<E>& Items);

// The type code a C++ parameter or result type stands for.
template <class T>
constexpr int32_t TypeCode() {
  using U = TBare<T>;
  if constexpr (std::is_void_v<U>) {
    return 0;
  } else if constexpr (std::is_same_v<U, bool>) {
    return 11;
  } else if constexpr (std::is_same_v<U, int16_t>) {
    return 2;
  } else if constexpr (std::is_same_v<U, int32_t>) {
    return 3;
  } else if constexpr (std::is_same_v<U, float>) {
    return 4;
  } else if constexpr (std::is_same_v<U, double>) {
    return 5;
  } else if constexpr (std::is_same_v<U, uint8_t>) {
    return 17;
  } else if constexpr (std::is_same_v<U, uint16_t>) {
    return 18;
  } else if constexpr (std::is_same_v<U, uint32_t>) {
    return 19;
  } else if constexpr (std::is_same_v<U, int64_t>) {
    return 20;
  } else if constexpr (std::is_same_v<U, String>) {
    return 258;
  } else if constexpr (std::is_same_v<U, Variant>) {
    return 12;
  } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<TObject, std::remove_pointer_t<U>>) {
    return 22;
  } else if constexpr (std::is_same_v<U, THtVarRec>) {
    return 36;
  } else if constexpr (TIsVector<U>::value) {
    return 0x2000 | TypeCode<typename TIsVector<U>::Element>();
  } else {
    // Addresses never reach scripts: a pointer (other than an object) is no type here.
    static_assert(!std::is_pointer_v<U>, "a native routine takes or gives no address but objects");
    static_assert(std::is_void_v<U> && !std::is_void_v<U>, "a native routine's type has no script type code");
    return -1;
  }
}

template <class T>
TBare<T> FromSlot(const THtNativeValue& V) {
  using U = TBare<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return V.Int != 0;
  } else if constexpr (std::is_integral_v<U>) {
    return static_cast<U>(V.Int);
  } else if constexpr (std::is_same_v<U, float>) {
    return V.Single;
  } else if constexpr (std::is_same_v<U, double>) {
    return V.Float;
  } else if constexpr (std::is_same_v<U, String>) {
    return V.Text;
  } else if constexpr (std::is_same_v<U, Variant>) {
    return V.Var;
  } else if constexpr (TIsVector<U>::value) {
    U items;
    if (V.Var.IsArray())
      for (int32_t i = V.Var.ArrayLow(); i <= V.Var.ArrayHigh(); ++i)
        items.push_back(ElementAs<typename TIsVector<U>::Element>(V.Var.GetElement(i)));
    return items;
  } else {
    static_assert(std::is_pointer_v<U>);
    if (!V.Object) return nullptr;
    auto* o = dynamic_cast<U>(V.Object);
    if (!o) throw EHtScriptException(u"Object of the wrong class for a native routine");
    return o;
  }
}

template <class T>
void ToSlot(THtNativeValue& V, T&& Value) {
  using U = TBare<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_integral_v<U>) {
    V.Int = static_cast<int64_t>(Value);
  } else if constexpr (std::is_same_v<U, float>) {
    V.Single = Value;
  } else if constexpr (std::is_same_v<U, double>) {
    V.Float = Value;
  } else if constexpr (std::is_same_v<U, String>) {
    V.Text = std::forward<T>(Value);
  } else if constexpr (std::is_same_v<U, Variant>) {
    V.Var = std::forward<T>(Value);
  } else if constexpr (TIsVector<U>::value) {
    V.Var = ArrayAsVariant(Value);
  } else {
    V.Object = Value;
  }
}

template <class T>
struct TSignature : TSignature<decltype(&T::operator())> {};
template <class C, class R, class... A>
struct TSignature<R (C::*)(A...) const> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct TSignature<R (C::*)(A...)> : TSignature<R (C::*)(A...) const> {};
template <class R, class... A>
struct TSignature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};

template <class F, class R, class... A, size_t... I>
void MakeInvoke(THtNativeRoutine& Routine, F Callable, std::index_sequence<I...>) {
  // Made whole, each in one allocation.
  Routine.ParamCodes = {TypeCode<A>()...};
  Routine.ParamByRef = {(std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)...};
  Routine.ResultCode = TypeCode<R>();
  Routine.Invoke = [Callable](std::vector<THtNativeValue>& Args, THtNativeValue& Result) mutable {
    std::tuple<TBare<A>...> locals{FromSlot<A>(Args[I])...};
    if constexpr (std::is_void_v<R>) {
      Callable(std::get<I>(locals)...);
    } else {
      ToSlot(Result, Callable(std::get<I>(locals)...));
    }
    // What the routine left in its var parameters goes back into their slots.
    (
        [&] {
          if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
            ToSlot(Args[I], std::get<I>(locals));
        }(),
        ...);
  };
  using Sig = R(A...);
  if constexpr (std::is_same_v<Sig, double(double)>) Routine.ExtOfExt = Callable;
  if constexpr (std::is_same_v<Sig, int32_t(double)>) Routine.IntOfDouble = Callable;
  constexpr bool allText = ((std::is_same_v<A, const String&> || std::is_same_v<A, String>) && ...);
  if constexpr (std::is_same_v<R, String> && sizeof...(A) == 1 && allText) Routine.StrOfStr = Callable;
  if constexpr (std::is_same_v<R, int32_t> && sizeof...(A) == 2 && allText) Routine.IntOfStrStr = Callable;
  if constexpr (std::is_same_v<Sig, String(int32_t)>) Routine.StrOfInt = Callable;
}

template <class F, class R, class... A>
std::shared_ptr<THtNativeRoutine> RoutineOf(F Callable, std::tuple<A...>*) {
  auto r = std::make_shared<THtNativeRoutine>();
  MakeInvoke<F, R, A...>(*r, std::move(Callable), std::index_sequence_for<A...>{});
  return r;
}

template <class E>
E ElementAs(const Variant& V) {
  if constexpr (std::is_same_v<E, THtVarRec>) {
    THtVarRec r;
    if (V.VType() == 3 || V.VType() == 20) {
      r.Kind = THtVarRec::vrInteger;
      r.Int = static_cast<int32_t>(VarToInt64(V));
    } else if (V.VType() == 4 || V.VType() == 5 || V.VType() == 6) {
      r.Kind = THtVarRec::vrExtended;
      r.Extended = VarToDouble(V);
    } else {
      r.Value = V;
    }
    return r;
  } else {
    THtNativeValue slot;
    if constexpr (std::is_same_v<E, Variant>) {
      slot.Var = V;
    } else if constexpr (std::is_same_v<E, String>) {
      slot.Text = VarToString(V);
    } else if constexpr (std::is_floating_point_v<E>) {
      slot.Float = VarToDouble(V);
      slot.Single = V.VType() == 4 ? V.RawSingle() : SingleOf(slot.Float);
    } else if constexpr (std::is_pointer_v<E>) {
      slot.Object = HtArrayElementObject(V);
    } else {
      slot.Int = VarToInt64(V);
    }
    return FromSlot<E>(slot);
  }
}

void HtCheckCallersArrayLength(size_t Length);

template <class E>
Variant ArrayAsVariant(const std::vector<E>& Items) {
  // A routine's array result is an array the script holds from now on.
  HtCheckCallersArrayLength(Items.size());
  Variant a = Variant::CreateArray(0, static_cast<int32_t>(Items.size()) - 1);
  for (size_t i = 0; i < Items.size(); ++i) {
    THtNativeValue slot;
    ToSlot(slot, E(Items[i]));
    Variant v;
    if constexpr (std::is_same_v<E, String>) v = Variant(slot.Text);
    else if constexpr (std::is_same_v<E, Variant>) v = slot.Var;
    else if constexpr (std::is_same_v<E, bool>) v = Variant(slot.Int != 0);
    else if constexpr (std::is_same_v<E, float>) v = Variant(static_cast<double>(slot.Single));
    else if constexpr (std::is_floating_point_v<E>) v = Variant(slot.Float);
    else if constexpr (std::is_pointer_v<E>) v = HtArrayObjectElement(slot.Object);
    else if constexpr (sizeof(E) <= 4) v = Variant(static_cast<int32_t>(slot.Int));
    else v = Variant(slot.Int);
    a.PutElement(static_cast<int32_t>(i), v);
  }
  return a;
}

}  // namespace native_detail

// The routine of a C++ callable (a function, a lambda); for a method its first
// parameter is the instance (an object pointer).
template <class F>
std::shared_ptr<THtNativeRoutine> HtNativeRoutineOf(F Callable) {
  using S = native_detail::TSignature<std::decay_t<F>>;
  return native_detail::RoutineOf<std::decay_t<F>, typename S::Result>(std::move(Callable),
                                                                       static_cast<typename S::Args*>(nullptr));
}

// Registers Routine under Declaration and chooses its caller. The declaration and the
// routine's C++ signature must agree in count and types ("Error registering function").
TScriptFunc* HtRegisterNativeRoutine(THtScriptParser& Parser, const String& Declaration,
                                     std::shared_ptr<THtNativeRoutine> Routine, TObject* AObject = nullptr,
                                     bool AIsMethod = false, bool Autofree = false);

// Gives F (parsed from Declaration) Routine as its code and chooses its caller; the
// shapes must agree ("Error registering function %s: %s").
void HtAttachNativeRoutine(TScriptFunc* F, std::shared_ptr<THtNativeRoutine> Routine, const String& Declaration);

template <class F>
TScriptFunc* HtRegisterNative(THtScriptParser& Parser, const String& Declaration, F Callable,
                              bool Autofree = false) {
  return HtRegisterNativeRoutine(Parser, Declaration, HtNativeRoutineOf(std::move(Callable)), nullptr, false,
                                 Autofree);
}

// A method: Callable's first parameter receives the object the call is made on.
template <class F>
TScriptFunc* HtRegisterNativeMethod(THtScriptParser& Parser, const String& Declaration, F Callable,
                                    TObject* AObject = nullptr) {
  return HtRegisterNativeRoutine(Parser, Declaration, HtNativeRoutineOf(std::move(Callable)), AObject, true, false);
}

}  // namespace vyk
