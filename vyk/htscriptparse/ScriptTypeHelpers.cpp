// The helper types of plain values: the methods and properties a script calls on a
// string, an Integer, a Single or a Double (s.Trim, n.ToString), also reachable as static
// operations through the names "string", "integer", "single" and "double". Indexes are
// 0-based, as the helpers of the platform have them. The member sets are listed in this
// folder's README.
#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "platform/rtl/String.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

namespace {

// Empty types whose typeid is the key a helper's type information is registered under; separate
// tags keep the four registrations apart.
struct TStringHelperTag {};
struct TIntegerHelperTag {};
struct TSingleHelperTag {};
struct TDoubleHelperTag {};

// A method called on the helped value, which comes as its first parameter.
template <class T, class R, class... A>
void OnValue(THtTypeRegistration<T>& Reg, const String& Name, R (*Function)(A...), const String& Declaration) {
  // The helped value travels as an ordinary first argument, and Declaration leaves it out:
  // Contains takes S and V but declares only Value. The + before a lambda makes it a function
  // pointer, without which R and A could not be deduced.
  Reg.ClassMethod(Name, Function, Declaration);
  // Retags the entry at the end of Methods, so this must directly follow the ClassMethod call that
  // registers Function.
  Reg.MutableInfo()->Methods.back().Kind = std::is_void_v<R> ? THtMethodKind::Procedure : THtMethodKind::Function;
}

String Upper(const String& S) {
  String r = S;
  for (char16_t& c : r) {
    // Maps one code unit to one, so the length never changes: ß, whose capital form is two
    // letters, stays. A result above 0xFFFF would not fit a char16_t and is dropped.
    const UChar32 u = u_toupper(c);
    if (u <= 0xFFFF) c = static_cast<char16_t>(u);
  }
  return r;
}

// The part of S from the 0-based Start on, at most Count characters (all for a negative
// Count); empty when Start is outside S.
String Part(const String& S, int32_t Start, int32_t Count) {
  // The test comes before substr, which throws for a start past the end. A Count reaching beyond
  // the end is cut there: "hello" from 3 with Count 10 gives "lo".
  if (Start < 0 || static_cast<size_t>(Start) >= S.size()) return String();
  return Count < 0 ? S.substr(static_cast<size_t>(Start)) : S.substr(static_cast<size_t>(Start), static_cast<size_t>(Count));
}

int32_t Find(const String& S, const String& Value) {
  const size_t at = S.find(Value);
  return at == String::npos ? -1 : static_cast<int32_t>(at);
}

const THtTypeInfo* StringHelperType() {
  THtTypeRegistration<String> r(HtRegisterTypeInfo(typeid(TStringHelperTag), u"TStringHelper", THtTypeKind::Record));
  // Counts UTF-16 code units, so a character outside the basic plane counts as two.
  r.Property(u"Length", [](const String& S) { return static_cast<int32_t>(S.size()); });
  OnValue(r, u"ToUpper", +[](const String& S) { return Upper(S); }, u"function ToUpper: string");
  OnValue(r, u"ToLower", +[](const String& S) { return platform::LowerCase(S); }, u"function ToLower: string");
  OnValue(r, u"Trim", +[](const String& S) { return HtTrim(S); }, u"function Trim: string");
  OnValue(r, u"TrimLeft", +[](const String& S) {
    // Tabs, line breaks and other control characters go as well as spaces. For a blank text i ends
    // at S.size(), where substr still returns an empty string.
    size_t i = 0;
    while (i < S.size() && S[i] <= u' ') ++i;
    return S.substr(i);
  }, u"function TrimLeft: string");
  OnValue(r, u"TrimRight", +[](const String& S) {
    size_t n = S.size();
    while (n > 0 && S[n - 1] <= u' ') --n;
    return S.substr(0, n);
  }, u"function TrimRight: string");
  OnValue(r, u"IsEmpty", +[](const String& S) { return S.empty(); }, u"function IsEmpty: Boolean");
  OnValue(r, u"Contains", +[](const String& S, const String& V) { return S.find(V) != String::npos; },
          u"function Contains(const Value: string): Boolean");
  // compare cuts the range to what S has, so a V longer than S gives a non-zero result and no
  // match; an empty V matches any S.
  OnValue(r, u"StartsWith", +[](const String& S, const String& V) { return S.compare(0, V.size(), V) == 0; },
          u"function StartsWith(const Value: string): Boolean");
  OnValue(r, u"EndsWith", +[](const String& S, const String& V) {
    // The size test must come first: the sizes are unsigned, so for a longer V the difference
    // would wrap to a huge start and compare would throw.
    return S.size() >= V.size() && S.compare(S.size() - V.size(), V.size(), V) == 0;
  },
          u"function EndsWith(const Value: string): Boolean");
  OnValue(r, u"IndexOf", +[](const String& S, const String& V) { return Find(S, V); },
          u"function IndexOf(const Value: string): Integer");
  OnValue(r, u"Substring", +[](const String& S, int32_t Start) { return Part(S, Start, -1); },
          u"function Substring(StartIndex: Integer): string");
  // A negative Length is raised to 0 because Part reads a negative Count as all the rest:
  // Substring(1, -2) gives an empty string, while Substring(1) runs to the end.
  OnValue(r, u"Substring", +[](const String& S, int32_t Start, int32_t Count) { return Part(S, Start, std::max(Count, 0)); },
          u"function Substring(StartIndex, Length: Integer): string");
  OnValue(r, u"Replace", +[](const String& S, const String& Old, const String& New) {
    return Old.empty() ? S : HtReplaceStr(S, Old, New);
  }, u"function Replace(const OldValue, NewValue: string): string");
  OnValue(r, u"ToInteger", +[](const String& S) { return HtScriptStrToInt(S); }, u"function ToInteger: Integer");
  OnValue(r, u"ToDouble", +[](const String& S) { return HtScriptStrToFloat(S); }, u"function ToDouble: Double");
  return r.Info();
}

const THtTypeInfo* IntegerHelperType() {
  // Only methods: the registration's instance type is never used.
  THtTypeRegistration<TIntegerHelperTag> r(HtRegisterTypeInfo(typeid(TIntegerHelperTag), u"TIntegerHelper", THtTypeKind::Record));
  OnValue(r, u"ToString", +[](int32_t N) { return platform::AsciiToString(std::to_string(N)); },
          u"function ToString: string");
  OnValue(r, u"ToHexString", +[](int32_t N) { return HtScriptIntToHex(N, 0); }, u"function ToHexString: string");
  OnValue(r, u"ToHexString", +[](int32_t N, int32_t Digits) { return HtScriptIntToHex(N, Digits); },
          u"function ToHexString(MinDigits: Integer): string");
  OnValue(r, u"ToDouble", +[](int32_t N) { return static_cast<double>(N); }, u"function ToDouble: Double");
  // Registered without OnValue, since its argument is the text to read and no helped value comes
  // first.
  r.ClassMethod(u"Parse", +[](const String& S) { return HtScriptStrToInt(S); },
                u"class function Parse(const S: string): Integer");
  return r.Info();
}

// A Single's own digits: seven significant ones, so 1.1 reads as 1.1.
String SingleText(float V) {
  if (!std::isfinite(V)) return HtScriptFloatToStr(V);
  char buffer[32];
  // 1.1f widened to double is about 1.10000002384; seven digits print it as 1.1, and strtod reads
  // that back as the double nearest 1.1 for the shared formatter. The longest output, such as
  // -1.234567e-38, fits the buffer.
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(V));
  return HtScriptFloatToStr(std::strtod(buffer, nullptr));
}

// Builds the Single and the Double helper from one list of members. Text is passed in because a
// Single must first lose the digits that widening adds, while a Double goes straight to the
// formatter.
template <class F, class Tag>
const THtTypeInfo* FloatHelperType(const String& Name, String (*Text)(F)) {
  THtTypeRegistration<Tag> r(HtRegisterTypeInfo(typeid(Tag), Name, THtTypeKind::Record));
  OnValue(r, u"ToString", Text, u"function ToString: string");
  OnValue(r, u"IsNan", +[](F V) { return std::isnan(V); }, u"function IsNan: Boolean");
  OnValue(r, u"IsInfinity", +[](F V) { return std::isinf(V); }, u"function IsInfinity: Boolean");
  OnValue(r, u"Trunc", +[](F V) { return HtScriptTrunc(V); }, u"function Trunc: Int64");
  r.ClassMethod(u"Parse", +[](const String& S) { return static_cast<F>(HtScriptStrToFloat(S)); },
                std::is_same_v<F, float> ? u"class function Parse(const S: string): Single"
                                         : u"class function Parse(const S: string): Double");
  return r.Info();
}

const THtNativeClass* HelperRecord(const String& Name, const THtTypeInfo* Type) {
  return HtHelperRecord(Name, u"System", Type);
}

}  // namespace

// Nothing here frees the record, so the caller decides how long it lives. It keeps Type as a bare
// pointer, which must stay valid as long as the record.
const THtNativeClass* HtHelperRecord(const String& Name, const String& UnitName, const THtTypeInfo* Type) {
  auto* record = new THtNativeClass{Name, UnitName, nullptr};
  record->HelperType = Type;
  return record;
}

void HtRegisterTypeHelpers(THtScriptGlobal& G) {
  // Described once per process; the records live as long as it, as script classes keep
  // pointers to them.
  struct THelpers {
    const THtNativeClass* Strings;
    const THtNativeClass* Singles;
    const THtNativeClass* Doubles;
    const THtNativeClass* Integers;
  };
  // Runs on the first call only, and concurrent first calls wait for it; later calls hand the same
  // pointers to another G.
  static const THelpers helpers = [] {
    const THtTypeInfo* doubles =
        FloatHelperType<double, TDoubleHelperTag>(u"TDoubleHelper", +[](double V) { return HtScriptFloatToStr(V); });
    return THelpers{HelperRecord(u"TStringHelper", StringHelperType()),
                    HelperRecord(u"TSingleHelper", FloatHelperType<float, TSingleHelperTag>(u"TSingleHelper", SingleText)),
                    HelperRecord(u"TDoubleHelper", doubles), HelperRecord(u"TIntegerHelper", IntegerHelperType())};
  }();
  // G gets each helper by two routes: the type information for calls on values, and the record
  // under a lower-case name for static calls such as integer.Parse.
  G.StringHelper = helpers.Strings->HelperType;
  G.SingleHelper = helpers.Singles->HelperType;
  G.DoubleHelper = helpers.Doubles->HelperType;
  G.IntegerHelper = helpers.Integers->HelperType;
  G.RegisterHelperClass(u"string", helpers.Strings);
  G.RegisterHelperClass(u"single", helpers.Singles);
  G.RegisterHelperClass(u"double", helpers.Doubles);
  G.RegisterHelperClass(u"integer", helpers.Integers);
}

}  // namespace vyk
