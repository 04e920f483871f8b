// The system, utility and mathematics groups of the built-in library: each routine
// registered by its declaration text, in the groups' order.
#include <unicode/uchar.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

String Ascii(const std::string& S) { return String(S.begin(), S.end()); }

// Changes a to z and nothing else, whatever the locale: 'a' (97) becomes 'A' (65), while 'é' stays
// as it is.
char16_t AsciiUpper(char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C; }
char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

// Maps each UTF-16 unit alone, so the result has as many units as S, and a character stored as two
// units reaches Map in halves.
String MapUnits(std::u16string_view S, char16_t (*Map)(char16_t)) {
  String r(S);
  for (char16_t& c : r) c = Map(c);
  return r;
}

// u_toupper works on whole code points, and a result above 0xFFFF would not fit one unit; the
// character is then kept unchanged rather than cut to 16 bits.
char16_t UnicodeUpper(char16_t C) { return static_cast<char16_t>(u_toupper(C) <= 0xFFFF ? u_toupper(C) : C); }

// The sign of the result is the order, and its size may be more than 1. "ab" against "AD" gives 66
// - 68 = -2 at the second character; "abc" against "AB" has no differing character, so the lengths
// decide: 3 - 2 = 1.
int32_t CompareAsciiText(std::u16string_view A, std::u16string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = static_cast<int32_t>(AsciiUpper(A[i])) - static_cast<int32_t>(AsciiUpper(B[i]));
    if (d != 0) return d;
  }
  return static_cast<int32_t>(A.size()) - static_cast<int32_t>(B.size());
}

// A quote inside the text is written twice so that it cannot be taken for the closing one: it's
// becomes 'it''s'. Empty text gives just the two quotes.
String QuotedBy(std::u16string_view S, char16_t Quote) {
  String r(1, Quote);
  for (char16_t c : S) {
    r += c;
    if (c == Quote) r += c;
  }
  r += Quote;
  return r;
}

// The position just past the last folder separator or drive colon (0 when none).
size_t NameStart(std::u16string_view FileName) {
  // For C:\a\b.txt the last separator is at offset 4, so the name starts at 5.
  const size_t at = FileName.find_last_of(u"/\\:");
  return at == std::u16string_view::npos ? 0 : at + 1;
}

// The last dot of the name part, npos when none.
size_t ExtensionDot(std::u16string_view FileName) {
  // A dot inside a folder name must not count: in dir.d\file the dot is at 3 but the name starts
  // at 6, so there is no extension.
  const size_t at = FileName.rfind(u'.');
  return at == std::u16string_view::npos || at < NameStart(FileName) ? std::u16string_view::npos : at;
}

// Looks the parser up at each call, as the lambdas that use it capture nothing. Outside a running
// script this throws instead of following a null pointer.
THtScriptParser& Calling() {
  THtScriptParser* p = HtCallingParser();
  if (!p) throw EHtScriptException(u"A built-in routine was called outside a script");
  return *p;
}

// Keeps the low 32 bits, so a result past the range wraps round: 2147483648 becomes -2147483648.
// Going through unsigned types makes dropping the high bits well defined.
int32_t Wrap32(int64_t N) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(N))); }

}  // namespace

void THtScriptGlobal::RegisterSystemFuncs() {
  RegisterConst(u"nil", HtVarFromObject(nullptr));
  RegisterConst(u"Null", Variant::Null());
  RegisterConst(u"MaxInt", Variant(std::numeric_limits<int32_t>::max()));
  RegisterConst(u"MaxWord", Variant::FromWord(std::numeric_limits<uint16_t>::max()));
  RegisterConst(u"MaxCurrency", Variant::FromCurrency(std::numeric_limits<int64_t>::max()));
  RegisterConst(u"Pi", Variant(3.141592653589793));
  RegisterConst(u"sLineBreak", Variant::FromAnsi("\r\n", 1252));

  THtScriptParser& p = *this;
  HtRegisterNative(p, u"Abs(X: double): double", [](double X) { return std::fabs(X); });
  HtRegisterNative(p, u"ArcTan(X: Extended): Extended;", [](double X) { return std::atan(X); });
  HtRegisterNative(p, u"Cos(X: Extended): Extended", [](double X) { return std::cos(X); });
  HtRegisterNative(p, u"Exp(X: Extended): Extended", [](double X) { return std::exp(X); });
  // std::trunc cuts toward zero, so the sign stays with the fraction: -2.75 gives -0.75.
  HtRegisterNative(p, u"Frac(X: Extended): Extended", [](double X) { return X - std::trunc(X); });
  // An argument out of range shows in the result, not as an exception from the lambda: std::log
  // gives minus infinity for 0 and NaN below 0, and std::sqrt gives NaN below 0.
  HtRegisterNative(p, u"Ln(X: Extended): Extended", [](double X) { return std::log(X); });
  HtRegisterNative(p, u"Sqrt(X: Extended): Extended;", [](double X) { return std::sqrt(X); });
  HtRegisterNative(p, u"Sin(X: Extended): Extended", [](double X) { return std::sin(X); });
  // The character itself, as a one-character string: a character result kept as its code
  // (a Word) would turn 'a' + char(66) into a sum instead of "aB". Ord and assignments
  // into a string's character take the string's first character.
  TScriptFunc* chr = RegisterFunc(u"char(c: integer): char", nullptr, nullptr, nullptr, true, false, false);
  chr->ResultType = 258;
  // Only the low 16 bits of the code are used: char(65601) is the same as char(65), "A".
  HtAttachNativeRoutine(chr, HtNativeRoutineOf([](int32_t C) { return String(1, static_cast<char16_t>(C)); }),
                        u"char(c: integer): char");
  HtRegisterNative(p, u"Copy(s: string; Index: integer; Count: integer = 2147483647): string",
                   [](const String& S, int32_t Index, int32_t Count) { return HtScriptCopy(S, Index, Count); });
  // Empty and Null variants are caught first and count as 0, so VarToInteger sees only variants
  // with a value. The string routine below treats them alike and gives an empty string.
  HtRegisterNative(p, u"Integer(v: variant): Integer",
                   [](const Variant& V) { return V.IsEmpty() || V.IsNull() ? 0 : VarToInteger(V); });
  // Testing the lowest bit works for negative numbers too: -3 & 1 is 1, whereas -3 % 2 would be
  // -1.
  HtRegisterNative(p, u"Odd(X: integer): boolean", [](int32_t X) { return (X & 1) != 0; });
  HtRegisterNative(p, u"Ord(c: char): integer", [](uint16_t C) { return static_cast<int32_t>(C); });
  HtRegisterNative(p, u"Pi(): double", [] { return 3.141592653589793; });
  // Worked in 64 bits because -2147483648 - 1 would overflow an int32_t, which C++ leaves
  // undefined. Wrapped back, it gives 2147483647. Succ does the same at the other end.
  HtRegisterNative(p, u"Pred(x: integer): integer", [](int32_t X) { return Wrap32(int64_t{X} - 1); });
  // Declared without a result type; the count is its result all the same.
  TScriptFunc* count = RegisterFunc(u"ParamCount()", nullptr, nullptr, nullptr, true, false, false);
  count->ResultType = 3;
  HtAttachNativeRoutine(count, HtNativeRoutineOf([] {
                          // The first entry, the one ParamStr(0) returns, is not counted: three
                          // host arguments give 2. An empty list gives 0.
                          const auto& a = Calling().HostArguments;
                          return a.empty() ? 0 : static_cast<int32_t>(a.size()) - 1;
                        }),
                        u"ParamCount()");
  HtRegisterNative(p, u"ParamStr(Index: integer): string", [](int32_t Index) {
    const auto& a = Calling().HostArguments;
    return Index >= 0 && static_cast<size_t>(Index) < a.size() ? a[static_cast<size_t>(Index)] : String();
  });
  HtRegisterNative(p, u"Pos(const Substr, Str: string): integer;",
                   [](const String& Sub, const String& S) { return HtScriptPosEx(Sub, S, 1); });
  HtRegisterNative(p, u"PosEx(const Substr, Str: string; Offset: integer): integer;",
                   [](const String& Sub, const String& S, int32_t Offset) { return HtScriptPosEx(Sub, S, Offset); });
  HtRegisterNative(p, u"Randomize()", [] {
    // Two clock readings are mixed, then the upper 32 bits are folded onto the lower 32, so that
    // both halves affect the 32-bit seed. The seed goes to the generator in the calling parser's
    // state.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
    HtBuiltinStateOf(Calling()).Random.seed(static_cast<uint32_t>(now ^ (now >> 32)));
  });
  HtRegisterNative(p, u"Random(ARange: integer): integer", [](int32_t Range) {
    // Drawn before Range is looked at, so Random(0) also moves the generator on by one step. A
    // draw of 2147483648, half of 2^32, with a range of 10 gives 5. The product needs 64 bits, and
    // the result stays below Range.
    const uint32_t draw = HtBuiltinStateOf(Calling()).Random();
    // The draw scaled onto the range; none for a range below 1.
    return Range <= 0 ? 0 : static_cast<int32_t>((uint64_t{draw} * static_cast<uint64_t>(Range)) >> 32);
  });
  HtRegisterNative(p, u"MkDir(s: string)", [](const String& S) { HtScriptMkDir(Calling(), S); });
  HtRegisterNative(p, u"RmDir(s: string)", [](const String& S) { HtScriptRmDir(Calling(), S); });
  // The whole number is cut to its low 32 bits, as with Trunc, Ceil and Floor: 4294967297 comes
  // out as 1.
  HtRegisterNative(p, u"Round(X: double): integer", [](double X) { return Wrap32(HtScriptRound(X)); });
  HtRegisterNative(p, u"Sqr(X: double): double;", [](double X) { return X * X; });
  HtRegisterNative(p, u"string(v: variant): string",
                   [](const Variant& V) { return V.IsEmpty() || V.IsNull() ? String() : VarToString(V); });
  HtRegisterNative(p, u"Succ(x: integer): integer", [](int32_t X) { return Wrap32(int64_t{X} + 1); });
  // Exchanges the two low bytes and leaves the upper half alone: 0x12345678 becomes 0x12347856.
  HtRegisterNative(p, u"Swap(x: integer): integer", [](int32_t X) {
    const auto u = static_cast<uint32_t>(X);
    return static_cast<int32_t>((u & 0xFFFF0000u) | ((u >> 8) & 0xFFu) | ((u & 0xFFu) << 8));
  });
  HtRegisterNative(p, u"Sleep(x: integer)", [](int32_t Ms) { Calling().SleepWithinLimits(Ms); });
  HtRegisterNative(p, u"Tangent(X: Extended): Extended", [](double X) { return std::tan(X); });
  HtRegisterNative(p, u"Trunc(X: double): integer", [](double X) { return Wrap32(HtScriptTrunc(X)); });
  // Each UTF-8 byte becomes one unit of the 8-bit result, read later as one ANSI character.
  HtRegisterNative(p, u"UTF8Encode(s: string): ansistring", [](const String& S) {
    const std::string bytes = platform::StringToUtf8(S);
    String r;
    r.reserve(bytes.size());
    // The loop variable must be unsigned: é is the bytes C3 A9, and a signed C3 would widen to
    // FFC3 instead of 00C3.
    for (unsigned char b : bytes) r += static_cast<char16_t>(b);
    return r;
  });
  HtRegisterNative(p, u"UTF8Decode(s: string): string",
                   [](const String& S) { return platform::Utf8ToString(platform::StringToAnsi(S)); });
}

void THtScriptGlobal::RegisterUtilityFuncs() {
  THtScriptParser& p = *this;
  HtRegisterNative(p, u"Abort()", [] { throw EAbort(); });
  HtRegisterNative(p, u"AnsiLowerCase(s: string): string", [](const String& S) { return platform::LowerCase(S); });
  HtRegisterNative(p, u"AnsiSameStr(s1, s2: string): boolean",
                   [](const String& A, const String& B) { return A == B; });
  HtRegisterNative(p, u"AnsiSameText(s1, s2: string): boolean",
                   [](const String& A, const String& B) { return platform::SameText(A, B); });
  // Reaches beyond ASCII, unlike UpperCase below: é becomes É here and stays é there.
  HtRegisterNative(p, u"AnsiUpperCase(s: string): string", [](const String& S) { return MapUnits(S, UnicodeUpper); });
  // The routine behind it takes a quote character the declaration leaves out: the
  // apostrophe, as QuotedStr's.
  HtRegisterNative(p, u"AnsiQuotedStr(s: string): string", [](const String& S) { return QuotedBy(S, u'\''); });
  HtRegisterNative(p, u"ChangeFileExt(FileName, Extension: string): string", [](const String& F, const String& E) {
    // Only the old extension is cut and the new one is appended as given, so it must bring its own
    // dot: a.txt with .bak gives a.bak. A name without a dot just gets the addition, and an empty
    // Extension strips the old one.
    const size_t dot = ExtensionDot(F);
    return (dot == String::npos ? F : F.substr(0, dot)) + E;
  });
  HtRegisterNative(p, u"CompareText(s1, s2: string): integer",
                   [](const String& A, const String& B) { return CompareAsciiText(A, B); });
  HtRegisterNative(p, u"CurrentYear: integer", HtScriptCurrentYear);
  HtRegisterNative(p, u"DirectoryExists(Path: string): boolean",
                   [](const String& S) { return HtScriptDirectoryExists(Calling(), S); });
  // A TDateTime counts days, with the time of day as the fraction; 45000.75 is cut to 45000,
  // midnight of that day.
  HtRegisterNative(p, u"Date(): TDateTime", [] { return std::trunc(HtNow()); });
  HtRegisterNative(p, u"DateToStr(DateTime: TDateTime): string",
                   [](double V) { return HtScriptFormatDateTime(kHtScriptShortDate, V); });
  HtRegisterNative(p, u"DayOfWeek(Date: TDateTime): integer", HtScriptDayOfWeek);
  HtRegisterNative(p, u"DeleteFile(FileName: string): boolean",
                   [](const String& S) { return HtScriptDeleteFile(Calling(), S); });
  HtRegisterNative(p, u"DiskFree(Drive: Byte): Int64", [](uint8_t D) { return HtScriptDiskFree(Calling(), D); });
  HtRegisterNative(p, u"EncodeDate(Year, Month, Day: integer): TDateTime",
                   [](int32_t Y, int32_t M, int32_t D) { return HtEncodeDate(Y, M, D); });
  HtRegisterNative(p, u"EncodeTime(Hour, Min, Sec, s100: integer): TDateTime", HtScriptEncodeTime);
  // Keeps the closing separator, so this path and the name from ExtractFileName join up to the
  // full input. Without a separator the path is empty.
  HtRegisterNative(p, u"ExtractFilePath(FileName: string): string",
                   [](const String& F) { return F.substr(0, NameStart(F)); });
  HtRegisterNative(p, u"ExtractFileName(FileName: string): string",
                   [](const String& F) { return F.substr(NameStart(F)); });
  HtRegisterNative(p, u"ExtractFileExt(FileName: string): string", [](const String& F) {
    // The dot belongs to the result: b.txt gives .txt.
    const size_t dot = ExtensionDot(F);
    return dot == String::npos ? String() : F.substr(dot);
  });
  HtRegisterNative(p, u"FileExists(FileName: string): boolean",
                   [](const String& S) { return HtScriptFileExists(Calling(), S); });
  HtRegisterNative(p, u"FileOpen(FileName: string; Mode: integer): integer",
                   [](const String& S, int32_t Mode) { return HtScriptFileOpen(Calling(), S, Mode); });
  HtRegisterNative(p, u"FileClose(Handle: integer)", [](int32_t H) { HtScriptFileClose(Calling(), H); });
  HtRegisterNative(p, u"ForceDirectories(Dir: string)",
                   [](const String& S) { HtScriptForceDirectories(Calling(), S); });
  HtRegisterNative(p, u"FormatDateTime(Format: string; Value: TDateTime): string",
                   [](const String& F, double V) { return HtScriptFormatDateTime(F, V); });
  HtRegisterNative(p, u"FormatFloat(Format: string; Value: extended): string",
                   [](const String& F, double V) { return HtFormatFloat(F, V, ','); });
  HtRegisterNative(p, u"FloatToStr(Value: extended): string", [](double V) { return HtScriptFloatToStr(V); });
  HtRegisterNative(p, u"FloatToStrF(Value: Extended; Format: integer; Precision, Digits: Integer): string",
                   HtScriptFloatToStrF);
  HtRegisterNative(p, u"IncMonth(Date: TDateTime; NumberOfMonths: Integer): TDateTime", HtScriptIncMonth);
  HtRegisterNative(p, u"IntToStr(n: int64): string", [](int64_t N) { return Ascii(std::to_string(N)); });
  HtRegisterNative(p, u"IntToStr64(n: int64): string", [](int64_t N) { return Ascii(std::to_string(N)); });
  HtRegisterNative(p, u"IntToHex(Value: Integer; Digits: Integer): string;", HtScriptIntToHex);
  HtRegisterNative(p, u"LowerCase(s: string): string", [](const String& S) { return MapUnits(S, AsciiLower); });
  HtRegisterNative(p, u"Now(): TDateTime", [] { return HtNow(); });
  HtRegisterNative(p, u"QuotedStr(s: string): string", [](const String& S) { return QuotedBy(S, u'\''); });
  HtRegisterNative(p, u"RenameFile(OldName, NewName: string): Boolean",
                   [](const String& A, const String& B) { return HtScriptRenameFile(Calling(), A, B); });
  // Shared by both names below. An empty pattern, or one longer than the text, has nothing to
  // match, so S comes back unchanged and HtReplaceStr is never called with an empty pattern.
  auto replace = [](const String& S, const String& Old, const String& New) {
    return Old.empty() || Old.size() > S.size() ? S : HtReplaceStr(S, Old, New);
  };
  HtRegisterNative(p, u"ReplaceStr(S, OldPattern, NewPattern: string): string", replace);
  HtRegisterNative(p, u"StringReplace(S, OldPattern, NewPattern: string): string", replace);
  HtRegisterNative(p, u"StrToInt(s: string): integer", [](const String& S) { return HtScriptStrToInt(S); });
  HtRegisterNative(p, u"StrToIntDef(S: string; Default: Integer): Integer", [](const String& S, int32_t Default) {
    // Only a conversion failure is turned into Default; any other exception passes on.
    // StrToFloatDef works the same way.
    try {
      return HtScriptStrToInt(S);
    } catch (const platform::EConvertError&) {
      return Default;
    }
  });
  HtRegisterNative(p, u"StrToFloat(S: string): Extended;", [](const String& S) { return HtScriptStrToFloat(S); });
  HtRegisterNative(p, u"StrToFloatDef(S: string; Default: Extended): Extended;", [](const String& S, double Default) {
    try {
      return HtScriptStrToFloat(S);
    } catch (const platform::EConvertError&) {
      return Default;
    }
  });
  HtRegisterNative(p, u"StrToBool(s: string): boolean", [](const String& S) { return HtScriptStrToBool(S); });
  HtRegisterNative(p, u"StrToTime(s: string): TDateTime", [](const String& S) { return HtScriptStrToTime(S); });
  HtRegisterNative(p, u"StrToDate(s: string): TDateTime", [](const String& S) { return HtScriptStrToDate(S); });
  HtRegisterNative(p, u"StrToDateTime(s: string): TDateTime",
                   [](const String& S) { return HtScriptStrToDateTime(S); });
  HtRegisterNative(p, u"Trim(s: string): string", [](const String& S) { return HtTrim(S); });
  HtRegisterNative(p, u"TrimLeft(s: string): string", [](const String& S) {
    // Strips each code up to 32, so tabs and line breaks go as well as spaces, while a no-break
    // space (160) stays. Text of nothing but blanks gives an empty string.
    size_t i = 0;
    while (i < S.size() && S[i] <= u' ') ++i;
    return S.substr(i);
  });
  HtRegisterNative(p, u"TrimRight(s: string): string", [](const String& S) {
    size_t n = S.size();
    while (n > 0 && S[n - 1] <= u' ') --n;
    return S.substr(0, n);
  });
  HtRegisterNative(p, u"TimetoStr(t: TDateTime): string",
                   [](double V) { return HtScriptFormatDateTime(kHtScriptLongTime, V); });
  HtRegisterNative(p, u"SetCurrentDir(Dir: string): Boolean",
                   [](const String& S) { return HtScriptSetCurrentDir(Calling(), S); });
  HtRegisterNative(p, u"SameStr(s1, s2: string): boolean", [](const String& A, const String& B) { return A == B; });
  // É and é count as different here, as CompareAsciiText folds a to z only; AnsiSameText leaves
  // the matter to platform::SameText.
  HtRegisterNative(p, u"SameText(s1, s2: string): boolean",
                   [](const String& A, const String& B) { return CompareAsciiText(A, B) == 0; });
  HtRegisterNative(p, u"UpperCase(s: string): string", [](const String& S) { return MapUnits(S, AsciiUpper); });
  HtRegisterExceptionClass(p);
  HtRegisterNative(p, u"SplitString(const S, Delimiters: string): array of string",
                   [](const String& S, const String& D) {
                     // Counted before the pieces are made: each delimiter is one piece more.
                     size_t pieces = S.empty() ? 0 : 1;
                     // a,,b with a comma as delimiter counts 1 + 2 = 3 pieces, the empty one in
                     // the middle included. The check comes before HtSplit so that a refused
                     // length costs no memory for pieces.
                     for (char16_t c : S) pieces += D.find(c) != String::npos;
                     Calling().CheckArrayLength(pieces);
                     return HtSplit(S, D);
                   });
}

void THtScriptGlobal::RegisterMathFuncs() {
  THtScriptParser& p = *this;
  HtRegisterNative(p, u"Ceil(X: double): integer", [](double X) { return Wrap32(HtScriptCeil(X)); });
  HtRegisterNative(p, u"Floor(X: double): integer", [](double X) { return Wrap32(HtScriptFloor(X)); });
  // std::pow gives NaN for a negative base with a fractional exponent, and 1 for any base to the
  // power 0.
  HtRegisterNative(p, u"Power(Base, Exponent: Extended): Extended;", [](double B, double E) { return std::pow(B, E); });
  // NaN fails both comparisons and so gives 0, as zero itself does.
  HtRegisterNative(p, u"Sign(AValue: double): integer;", [](double V) { return V > 0 ? 1 : V < 0 ? -1 : 0; });
  HtRegisterNative(p, u"RoundTo(const AValue: Extended; const ADigit: integer = -2): extended", HtScriptRoundTo);
  HtRegisterNative(p, u"SimpleRoundTo(const AValue: Extended; const ADigit: integer = -2): extended",
                   HtScriptSimpleRoundTo);
}

}  // namespace vyk
