// The built-in routine table: every declaration as registered, each routine called from
// a script through the native-call mechanism, the edge cases of the routines, their
// errors, and the state they keep per parser.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// The bare HtScriptGlobal call is made for its effect alone and comes before the parser is built.
// The whole parser is handed back, not just a result, so that a caller can read its variables
// after the run. Whatever Run throws passes straight through, which ErrorOf relies on.
std::unique_ptr<THtScriptParser> Ran(const String& Text) {
  HtScriptGlobal();
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Run();
  return p;
}

// A script leaves its answer in the variable r. The temporary parser lives to the end of the full
// expression, so the value is turned into text before its parser goes. That text is a type name, a
// blank and the value, so a routine that returns 2 as a Smallint does not match "Integer 2", and
// an empty string shows as the type name with a trailing blank.
std::string ResultOf(const String& Text) { return DescribeValue(Ran(Text)->GetVar(u"r")); }

// Runs a script for its failure alone; r is not looked at. The parser that Ran built is already
// gone when the message is compared, so only the text survives.
std::string ErrorOf(const String& Text) {
  return ExceptionMessage([&] { Ran(Text); });
}

// An empty Part is found at position 0 and therefore counts as contained, so a check must name a
// real piece of the message to prove anything.
bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The declarations of the table, group by group in registration order, exactly as the
// hints show them.
const char16_t* const kDeclarations[] = {
    // system
    u"Abs(X: double): double", u"ArcTan(X: Extended): Extended;", u"Cos(X: Extended): Extended",
    u"Exp(X: Extended): Extended", u"Frac(X: Extended): Extended", u"Ln(X: Extended): Extended",
    u"Sqrt(X: Extended): Extended;", u"Sin(X: Extended): Extended", u"char(c: integer): char",
    u"Copy(s: string; Index: integer; Count: integer = 2147483647): string", u"Integer(v: variant): Integer",
    u"Odd(X: integer): boolean", u"Ord(c: char): integer", u"Pi(): double", u"Pred(x: integer): integer",
    u"ParamCount()", u"ParamStr(Index: integer): string", u"Pos(const Substr, Str: string): integer;",
    u"PosEx(const Substr, Str: string; Offset: integer): integer;", u"Randomize()",
    u"Random(ARange: integer): integer", u"MkDir(s: string)", u"RmDir(s: string)", u"Round(X: double): integer", u"Sqr(X: double): double;",
    u"string(v: variant): string", u"Succ(x: integer): integer", u"Swap(x: integer): integer", u"Sleep(x: integer)",
    u"Tangent(X: Extended): Extended", u"Trunc(X: double): integer", u"UTF8Encode(s: string): ansistring",
    u"UTF8Decode(s: string): string",
    // utility
    u"Abort()", u"AnsiLowerCase(s: string): string", u"AnsiSameStr(s1, s2: string): boolean",
    u"AnsiSameText(s1, s2: string): boolean", u"AnsiUpperCase(s: string): string",
    u"AnsiQuotedStr(s: string): string", u"ChangeFileExt(FileName, Extension: string): string",
    u"CompareText(s1, s2: string): integer", u"CurrentYear: integer", u"DirectoryExists(Path: string): boolean", u"Date(): TDateTime",
    u"DateToStr(DateTime: TDateTime): string", u"DayOfWeek(Date: TDateTime): integer",
    u"DeleteFile(FileName: string): boolean", u"DiskFree(Drive: Byte): Int64",
    u"EncodeDate(Year, Month, Day: integer): TDateTime", u"EncodeTime(Hour, Min, Sec, s100: integer): TDateTime",
    u"ExtractFilePath(FileName: string): string", u"ExtractFileName(FileName: string): string",
    u"ExtractFileExt(FileName: string): string", u"FileExists(FileName: string): boolean",
    u"FileOpen(FileName: string; Mode: integer): integer", u"FileClose(Handle: integer)",
    u"ForceDirectories(Dir: string)", u"FormatDateTime(Format: string; Value: TDateTime): string",
    u"FormatFloat(Format: string; Value: extended): string", u"FloatToStr(Value: extended): string",
    u"FloatToStrF(Value: Extended; Format: integer; Precision, Digits: Integer): string",
    u"IncMonth(Date: TDateTime; NumberOfMonths: Integer): TDateTime", u"IntToStr(n: int64): string",
    u"IntToStr64(n: int64): string", u"IntToHex(Value: Integer; Digits: Integer): string;",
    u"LowerCase(s: string): string", u"Now(): TDateTime", u"QuotedStr(s: string): string",
    u"RenameFile(OldName, NewName: string): Boolean",
    u"ReplaceStr(S, OldPattern, NewPattern: string): string",
    u"StringReplace(S, OldPattern, NewPattern: string): string", u"StrToInt(s: string): integer",
    u"StrToIntDef(S: string; Default: Integer): Integer", u"StrToFloat(S: string): Extended;",
    u"StrToFloatDef(S: string; Default: Extended): Extended;", u"StrToBool(s: string): boolean",
    u"StrToTime(s: string): TDateTime", u"StrToDate(s: string): TDateTime", u"StrToDateTime(s: string): TDateTime",
    u"Trim(s: string): string", u"TrimLeft(s: string): string", u"TrimRight(s: string): string",
    u"TimetoStr(t: TDateTime): string", u"SetCurrentDir(Dir: string): Boolean", u"SameStr(s1, s2: string): boolean", u"SameText(s1, s2: string): boolean",
    u"UpperCase(s: string): string", u"SplitString(const S, Delimiters: string): array of string",
    // mathematics
    u"Ceil(X: double): integer", u"Floor(X: double): integer", u"Power(Base, Exponent: Extended): Extended;",
    u"Sign(AValue: double): integer;", u"RoundTo(const AValue: Extended; const ADigit: integer = -2): extended",
    u"SimpleRoundTo(const AValue: Extended; const ADigit: integer = -2): extended",
    // dates
    u"YearOf(AValue: TDateTime): Word", u"MonthOf(AValue: TDateTime): Word", u"WeekOf(AValue: TDateTime): Word",
    u"DayOf(AValue: TDateTime): Word", u"HourOf(AValue: TDateTime): Word", u"MinuteOf(AValue: TDateTime): Word",
    u"SecondOf(AValue: TDateTime): Word", u"MillisecondOf(AValue: TDateTime): Word;",
    u"StartOfTheYear(const AValue: TDateTime): TDateTime", u"EndOfTheYear(const AValue: TDateTime): TDateTime",
    u"StartOfTheMonth(const AValue: TDateTime): TDateTime", u"EndOfTheMonth(const AValue: TDateTime): TDateTime",
    u"StartOfTheWeek(const AValue: TDateTime): TDateTime", u"EndOfTheWeek(const AValue: TDateTime): TDateTime",
    u"DaysInYear(AValue: TDateTime): Word", u"DaysInAYear(AYear: Word): Word", u"DaysInMonth(AValue: TDateTime): Word",
    u"DaysInAMonth(AYear, AMonth: Word): Word", u"MonthsBetween(const ANow, AThen: TDateTime): Integer",
    // library
    u"AnsiStartsWith(s, start: string): boolean", u"StartsWith(s, start: string): boolean",
    u"AnsiEndsWith(s, start: string): boolean", u"EndsWith(s, start: string): boolean",
    u"FindChar(c: char; s: string; Start: integer = 1): integer", u"BlankString(s: hstring): boolean",
    u"HtEncodeUrl(s: hstring): hstring", u"HTMLEncode(s: hstring; NewLength : integer = -1): string",
    u"HTMLEncodeAttr(s: hstring; NewLength : integer = -1): string", u"HTMLColortoHex(Color: cardinal): string",
    u"HTMLColortoStr(Color: cardinal): string", u"CalcStrCrc32(s: string): cardinal",
    u"iStrToFloat(s: string): double",
    u"StrToDateFmt(s: string; format : string ='dd.mm.yyyy hh:nn:ss'): TDateTime",
    u"MonthNameEn(Month: integer): string;", u"DayNameEn(Month: integer): string;",
    u"StringtoBytes(const s: string): TBytes", u"HTMLtoText(const s: string): string",
    u"Base64DecodetoBytes(const s: string): TBytes",
    u"ObjecttoXML(O: TObject; ClassProp: boolean = false; Node: THtXMLNode = nil; UpperCaseName: boolean = true): "
    u"THtXMLNode",
};

// Cuts at whichever of the three marks comes first: "Abs(X: double): double" ends at the
// parenthesis, while "CurrentYear: integer" has no parentheses and ends at the colon. With none of
// the marks present, find_first_of gives npos and substr keeps the whole text.
String NameOfDeclaration(std::u16string_view D) {
  const size_t end = D.find_first_of(u"(:;");
  return String(D.substr(0, end));
}

// Compares in both directions: first every table entry is looked up in the registry, then the
// registry is walked for native routines that the table lacks. A routine added, dropped or
// redeclared on one side alone makes the test fail, so the table has to change together with the
// registration.
TEST(ScriptBuiltins, EveryDeclarationIsRegisteredAsGiven) {
  THtScriptGlobal* g = HtScriptGlobal();
  std::set<String> names;
  for (const char16_t* d : kDeclarations) {
    const String name = NameOfDeclaration(d);
    // Names are kept in lower case because the walk below looks up FunName the same way, so a
    // difference in capitals does not count as an unknown routine.
    names.insert(LowerCase(name));
    TScriptFunc* f = g->Procedures()->FindProc(name, false);
    // Has to be an ASSERT: the checks after it dereference f, and a missing routine would
    // otherwise crash the run instead of reporting the declaration.
    ASSERT_NE(f, nullptr) << StringToUtf8(d);
    // The registered text starts with a keyword that the table leaves out. Either keyword is
    // accepted, so this pins the rest of the declaration to the letter, including a closing
    // semicolon where there is one, but not which of the two kinds it is.
    EXPECT_TRUE(f->Declaration == u"function " + String(d) || f->Declaration == u"procedure " + String(d))
        << StringToUtf8(f->Declaration);
    EXPECT_NE(f->Native, nullptr) << StringToUtf8(d);
    // Checks both ways at once: the flag must be set for ObjecttoXML and clear for the other
    // routines. The name is compared with its capitals, as the table spells it.
    EXPECT_EQ(f->AutoFreeResult, name == u"ObjecttoXML") << StringToUtf8(d);
  }
  // No other native routine sits in the global list.
  THtObjectList all(false);
  g->Procedures()->ListProcs(all);
  int32_t natives = 0;
  for (int32_t i = 0; i < all.Count(); ++i) {
    auto* f = static_cast<TScriptFunc*>(all[i]);
    // The list also holds entries that are no plain built-in routines: some without native code,
    // some that are methods or belong to a class. Counting those would spoil the comparison with
    // the table size below.
    if (!f->Native || f->IsMethod || f->ClassPtr) continue;
    ++natives;
    EXPECT_TRUE(names.count(LowerCase(f->FunName))) << StringToUtf8(f->FunName);
  }
  // The name check alone would let a second registration of, say, Copy pass, since its name is in
  // the set. It would raise the count to one more than the table holds, and that is caught here.
  EXPECT_EQ(natives, static_cast<int32_t>(std::size(kDeclarations)));
}

// Script is a bare expression, not a whole program, since ExpectResults puts the assignment around
// it. Expected is the text DescribeValue gives, in UTF-8. Both members are plain pointers and own
// nothing; the cases use literals, which outlive the loop.
struct TCase {
  const char16_t* Script;
  const char* Expected;
};

// Wraps each expression as "begin r := ... end" and runs it in a parser of its own, so no case can
// see variables or other state left by the one before, and the order of cases does not matter.
void ExpectResults(std::initializer_list<TCase> Cases) {
  for (const TCase& c : Cases) {
    std::string got;
    // An exception becomes part of the compared text, for example "raises Operation aborted", so a
    // case that fails this way is reported like a wrong value and the remaining cases still run.
    // Exceptions not derived from platform::Exception leave the loop.
    try {
      got = ResultOf(String(u"begin r := ") + c.Script + u" end");
    } catch (const platform::Exception& e) {
      got = std::string("raises ") + e.what();
    }
    // All cases share this one check, so the script text is the sole hint to which of them failed.
    EXPECT_EQ(got, c.Expected) << StringToUtf8(c.Script);
  }
}

// Positions in strings count from 1, and positions out of range give an empty or zero result, not
// an error. Copy('abc', 0, 2) gives 'ab': index 0 is raised to 1 without shortening the count.
// PosEx('cb', 'abcb', 4) gives 0 because the match starts at 3, before the offset. PosEx refuses
// offset 0 with 0, whereas FindChar treats a start of -5 as 1.
TEST(ScriptBuiltins, StringRoutinesGiveTheTablesResults) {
  // UpperCase and LowerCase touch ASCII letters only, so 'aé' becomes 'Aé'; the Ansi forms change
  // the é too. An empty start text gives False in StartsWith but True in EndsWith, and scripts may
  // depend on either. SplitString takes each character of its second argument as a delimiter and
  // keeps empty parts: 'a,b;;c' gives a, b, an empty part and c. An empty input gives no elements,
  // not one empty one. In path routines a dot in a folder name is no extension, and slash,
  // backslash and colon all end the folder part.
  ExpectResults({
      {u"Copy('abcdef', 3)", "UnicodeString cdef"},
      {u"Copy('abc', 0, 2)", "UnicodeString ab"},
      {u"Copy('abc', 5, 1)", "UnicodeString "},
      {u"Copy('abc', 2, -1)", "UnicodeString "},
      {u"Copy('abc', 3, 9)", "UnicodeString c"},
      {u"Pos('b', 'abcb')", "Integer 2"},
      {u"Pos('', 'abc')", "Integer 0"},
      {u"Pos('x', 'abc')", "Integer 0"},
      {u"PosEx('b', 'abcb', 3)", "Integer 4"},
      {u"PosEx('b', 'abcb', 0)", "Integer 0"},
      {u"PosEx('cb', 'abcb', 4)", "Integer 0"},
      {u"Trim(#9 + ' a b ' + #13)", "UnicodeString a b"},
      {u"TrimLeft('  a ')", "UnicodeString a "},
      {u"TrimRight('  a ')", "UnicodeString   a"},
      {u"UpperCase('aé')", "UnicodeString Aé"},
      {u"LowerCase('AÉ')", "UnicodeString aÉ"},
      {u"AnsiUpperCase('aé')", "UnicodeString AÉ"},
      {u"AnsiLowerCase('AÉ')", "UnicodeString aé"},
      {u"AnsiSameText('É', 'é')", "Boolean True"},
      {u"AnsiSameStr('a', 'A')", "Boolean False"},
      {u"SameText('abc', 'ABC')", "Boolean True"},
      {u"SameStr('abc', 'abc')", "Boolean True"},
      {u"CompareText('abc', 'ABD') < 0", "Boolean True"},
      {u"CompareText('b', 'A') > 0", "Boolean True"},
      {u"QuotedStr('it''s')", "UnicodeString 'it''s'"},
      {u"AnsiQuotedStr('it''s')", "UnicodeString 'it''s'"},
      {u"StringReplace('a.b.c', '.', '::')", "UnicodeString a::b::c"},
      {u"ReplaceStr('abc', '', 'x')", "UnicodeString abc"},
      {u"ReplaceStr('ab', 'abc', 'x')", "UnicodeString ab"},
      {u"Length(SplitString('a,b;;c', ',;'))", "Integer 4"},
      {u"SplitString('a,b;;c', ',;')[2]", "UnicodeString "},
      {u"SplitString('a,b;;c', ',;')[3]", "UnicodeString c"},
      {u"Length(SplitString('', ','))", "Integer 0"},
      {u"ChangeFileExt('dir.x/name.txt', '.pdf')", "UnicodeString dir.x/name.pdf"},
      {u"ChangeFileExt('dir.x/name', '.pdf')", "UnicodeString dir.x/name.pdf"},
      {u"ExtractFilePath('c:\\dir/name.txt')", "UnicodeString c:\\dir/"},
      {u"ExtractFileName('c:name.txt')", "UnicodeString name.txt"},
      {u"ExtractFileExt('a.b/name')", "UnicodeString "},
      {u"ExtractFileExt('name.tar.gz')", "UnicodeString .gz"},
      {u"Ord('A')", "Integer 65"},
      {u"Ord(char(66))", "Integer 66"},
      {u"'a' + char(66)", "UnicodeString aB"},
      {u"char(67) + char(100)", "UnicodeString Cd"},
      {u"Integer(Null)", "Integer 0"},
      {u"Integer('12')", "Integer 12"},
      {u"string(Null)", "UnicodeString "},
      {u"string(12)", "UnicodeString 12"},
      {u"StartsWith('abc', '')", "Boolean False"},
      {u"StartsWith('abc', 'ab')", "Boolean True"},
      {u"AnsiStartsWith('ab', 'abc')", "Boolean False"},
      {u"EndsWith('abc', '')", "Boolean True"},
      {u"AnsiEndsWith('abc', 'bc')", "Boolean True"},
      {u"FindChar('b', 'abcb', 3)", "Integer 4"},
      {u"FindChar('b', 'abcb', -5)", "Integer 2"},
      {u"FindChar('b', 'abcb', 9)", "Integer 0"},
      {u"FindChar('b', '')", "Integer 0"},
      {u"BlankString(' ' + #9 + #13)", "Boolean True"},
      {u"BlankString(' x')", "Boolean False"},
  });
}

// Round and RoundTo send an exact half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4;
// SimpleRoundTo sends it away from zero, so 2.5 gives 3 and -2.5 gives -3. The digit argument is a
// power of ten: -2 rounds to hundredths, 2 to hundreds, which turns 1234 into 1200. Swap exchanges
// the two low bytes and leaves the upper half alone: $1234 becomes $3412, which is 13330. Pred and
// Succ wrap around at the ends of the 32-bit range.
TEST(ScriptBuiltins, NumberRoutinesRoundAsTheTableSays) {
  // Exp, ArcTan and the like are scaled and rounded before comparison, so the last bits of a
  // double cannot fail a case: ArcTan(1) * 4000 is about 3141.59 and gives 3142. FloatToStr keeps
  // 15 significant digits. The digit count of IntToHex is a minimum, so -1 still shows all eight
  // digits. FormatFloat picks its section by sign: positive, negative, zero. HTMLColortoStr
  // appends the top byte as a last pair unless it is $FF. CalcStrCrc32 leaves out the usual final
  // inversion: its value for 'abc' is the bitwise complement of the common CRC-32, $352441C2.
  ExpectResults({
      {u"Round(2.5)", "Integer 2"},
      {u"Round(3.5)", "Integer 4"},
      {u"Round(-2.5)", "Integer -2"},
      {u"Trunc(-2.7)", "Integer -2"},
      {u"Ceil(-2.5)", "Integer -2"},
      {u"Floor(-2.5)", "Integer -3"},
      {u"RoundTo(2.5, 0)", "Double 2"},
      {u"RoundTo(1.2351, -2)", "Double 1.24"},
      {u"RoundTo(1234, 2)", "Double 1200"},
      {u"RoundTo(0.125)", "Double 0.12"},
      {u"SimpleRoundTo(2.5, 0)", "Double 3"},
      {u"SimpleRoundTo(-2.5, 0)", "Double -3"},
      {u"SimpleRoundTo(1.125)", "Double 1.13"},
      {u"Swap($1234)", "Integer 13330"},
      {u"Swap($56781234)", "Integer 1450718226"},
      {u"Odd(-3)", "Boolean True"},
      {u"Pred(-2147483648)", "Integer 2147483647"},
      {u"Succ(2147483647)", "Integer -2147483648"},
      {u"Sqr(3)", "Double 9"},
      {u"Abs(-2.5)", "Double 2.5"},
      {u"Frac(-2.75)", "Double -0.75"},
      {u"Sign(-0.1)", "Integer -1"},
      {u"Sign(0)", "Integer 0"},
      {u"Power(2, 10)", "Double 1024"},
      {u"Sqrt(16)", "Double 4"},
      {u"Pi()", "Double 3.14159265358979"},
      {u"Round(Exp(Ln(5)) * 1000)", "Integer 5000"},
      {u"Round(ArcTan(1) * 4000)", "Integer 3142"},
      {u"Round((Sin(1) * Sin(1) + Cos(1) * Cos(1)) * 1000)", "Integer 1000"},
      {u"Round(Tangent(0.5) * 1000)", "Integer 546"},
      {u"IntToStr(5000000000)", "UnicodeString 5000000000"},
      {u"IntToStr64(-5)", "UnicodeString -5"},
      {u"IntToHex(255, 4)", "UnicodeString 00FF"},
      {u"IntToHex(-1, 2)", "UnicodeString FFFFFFFF"},
      {u"FloatToStr(0.1)", "UnicodeString 0.1"},
      {u"FloatToStr(-1.5)", "UnicodeString -1.5"},
      {u"FloatToStr(1e20)", "UnicodeString 1E20"},
      {u"FloatToStr(123456789012345)", "UnicodeString 123456789012345"},
      {u"FloatToStr(0.00001)", "UnicodeString 1E-5"},
      {u"FloatToStr(1/3)", "UnicodeString 0.333333333333333"},
      {u"FormatFloat('#,##0.00', 1234567.891)", "UnicodeString 1,234,567.89"},
      {u"FormatFloat('0.###', 2.5)", "UnicodeString 2.5"},
      {u"FormatFloat('000', -7)", "UnicodeString -007"},
      {u"FormatFloat('0.0;(0.0);zero', -1.25)", "UnicodeString (1.3)"},
      {u"FormatFloat('0.0;(0.0);zero', 0)", "UnicodeString zero"},
      {u"FloatToStrF(1234.5, 2, 15, 2)", "UnicodeString 1234.50"},
      {u"FloatToStrF(1234.5, 3, 15, 1)", "UnicodeString 1,234.5"},
      {u"FloatToStrF(1234.56, 1, 4, 2)", "UnicodeString 1.235E+03"},
      {u"FloatToStrF(1234.5, 0, 3, 0)", "UnicodeString 1.23E3"},
      {u"HTMLColortoHex($FF102030)", "UnicodeString 102030"},
      {u"HTMLColortoStr($FF102030)", "UnicodeString #102030"},
      {u"HTMLColortoStr($80102030)", "UnicodeString #10203080"},
      {u"CalcStrCrc32('abc') = $CADBBE3D", "Boolean True"},
      {u"CalcStrCrc32('') = $FFFFFFFF", "Boolean True"},
      {u"iStrToFloat('1,5')", "Double 1.5"},
      {u"iStrToFloat('x')", "Double 0"},
  });
}

// The strict routines raise on text they cannot read, while the Def forms return their default,
// also on overflow: 2147483648 is one more than a 32-bit integer holds and gives 7. Floats need a
// point here; '1,5' is refused by StrToFloat, though iStrToFloat in the test above takes it.
// StrToBool accepts a number, with any non-zero one tried here being True.
TEST(ScriptBuiltins, ConversionRoutinesReadTextOrRaise) {
  // UTF8Encode('é') yields a byte string whose two bytes show as two characters. StringtoBytes
  // keeps the low byte of each UTF-16 unit, so Ł, U+0141, becomes $41, which is 65, and two
  // characters give two bytes. NewLength in the HTML encoders does not cut the text: with 0 or 99
  // the full result comes back. HtEncodeUrl writes a blank as a plus sign and its hex digits in
  // lower case, and it encodes the slash as well.
  ExpectResults({
      {u"StrToInt(' -12')", "Integer -12"},
      {u"StrToInt('$FF')", "Integer 255"},
      {u"StrToInt('0x7fffffff')", "Integer 2147483647"},
      {u"StrToInt('-2147483648')", "Integer -2147483648"},
      {u"StrToIntDef('2147483648', 7)", "Integer 7"},
      {u"StrToIntDef('1x', -1)", "Integer -1"},
      {u"StrToFloat('1.5e3')", "Double 1500"},
      {u"StrToFloat(' -.5 ')", "Double -0.5"},
      {u"StrToFloatDef('1,5', 2)", "Double 2"},
      {u"StrToFloatDef('e5', 3)", "Double 3"},
      {u"StrToBool('TRUE')", "Boolean True"},
      {u"StrToBool('0')", "Boolean False"},
      {u"StrToBool('-2')", "Boolean True"},
      {u"UTF8Encode('é')", "String Ã©"},
      {u"UTF8Decode(UTF8Encode('déjà €'))", "UnicodeString déjà €"},
      {u"Length(StringtoBytes('aŁ'))", "Integer 2"},
      {u"StringtoBytes('Ł')[0]", "Integer 65"},
      {u"Base64DecodetoBytes('QUI=')[1]", "Integer 66"},
      {u"HtEncodeUrl('a b/é')", "UnicodeString a+b%2f%c3%a9"},
      {u"HTMLEncode('a<b & c')", "UnicodeString a&lt;b &amp; c"},
      {u"HTMLEncode('a<b', 0)", "UnicodeString a&lt;b"},
      {u"HTMLEncode('plain', 99)", "UnicodeString plain"},
      {u"HTMLEncodeAttr('\"<x>\"', 1)", "UnicodeString &quot;&lt;x&gt;&quot;"},
      {u"HTMLtoText('<p>a <b>b</b></p>')", "UnicodeString a b"},
  });
  // The three conversion messages quote the text that could not be read, so a script's author can
  // tell which input was wrong.
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := StrToInt('12a') end"), "'12a' is not a valid integer value"));
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := StrToFloat('1,5') end"), "'1,5' is not a valid floating point value"));
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := StrToBool('yes') end"), "'yes' is not a valid boolean value"));
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := RoundTo(1, 21) end"), "Rounding digit 21"));
  // 1E300 fits no integer, so Round raises instead of wrapping or stopping at the largest value.
  // This message is compared whole, so nothing may be added around it on the way out of Run.
  EXPECT_EQ(ErrorOf(u"begin r := Round(Power(10, 300)) end"), "Invalid floating point operation");
  EXPECT_TRUE(Contains(ErrorOf(u"begin Abort() end"), "Operation aborted"));
  // An abort unwinds like any exception: a handler sees it.
  EXPECT_EQ(ResultOf(u"begin try Abort(); r := 1 except r := 2 end end"), "Integer 2");
}

// A date is a number whose whole part counts days from 30 December 1899 and whose fraction is the
// time, so 1 January 1900 is 2 and adding 0.25 means 06:00. The last argument of EncodeTime is in
// milliseconds, whatever its declared name suggests: 456 comes back from MillisecondOf as 456.
// DayOfWeek counts from Sunday as 1, but DayNameEn and the week routines start on Monday, so the
// Sunday 20 December 2026 belongs to the week that began on the 14th.
TEST(ScriptBuiltins, DateRoutinesCountDaysAndMonths) {
  // WeekOf follows ISO weeks: 3 January 2021 is still in week 53 of the year before. The EndOf
  // routines give the last millisecond of the period, hence the Trunc before comparing with a
  // date. MonthsBetween divides days by an average month of about 30.4 days and ignores the order
  // of its arguments: 61 days make 2, while 1 January to 1 March 2026 is 59 days and makes 1.
  // IncMonth holds the day within the target month, so 31 January 2024 plus one month is 29
  // February.
  ExpectResults({
      {u"EncodeDate(2024, 2, 29)", "Date 02/29/2024"},
      {u"Round(EncodeDate(1900, 1, 1))", "Integer 2"},
      {u"Round(EncodeTime(12, 0, 0, 0) * 24)", "Integer 12"},
      {u"MillisecondOf(EncodeTime(1, 2, 3, 456))", "Smallint 456"},
      {u"HourOf(EncodeTime(23, 59, 59, 999))", "Smallint 23"},
      {u"SecondOf(EncodeTime(1, 2, 3, 999))", "Smallint 3"},
      {u"MinuteOf(EncodeDate(2020, 1, 1) + EncodeTime(1, 2, 3, 0))", "Smallint 2"},
      {u"YearOf(EncodeDate(2026, 12, 20))", "Smallint 2026"},
      {u"MonthOf(EncodeDate(2026, 12, 20))", "Smallint 12"},
      {u"DayOf(EncodeDate(2026, 12, 20))", "Smallint 20"},
      {u"DayOf(EncodeDate(1800, 3, 1))", "Smallint 1"},
      {u"WeekOf(EncodeDate(2021, 1, 3))", "Smallint 53"},
      {u"WeekOf(EncodeDate(2026, 12, 20))", "Smallint 51"},
      {u"DayOfWeek(EncodeDate(2026, 12, 20))", "Integer 1"},
      {u"DayOfWeek(EncodeDate(2026, 12, 19))", "Integer 7"},
      {u"StartOfTheWeek(EncodeDate(2026, 12, 20)) = EncodeDate(2026, 12, 14)", "Boolean True"},
      {u"Trunc(EndOfTheWeek(EncodeDate(2026, 12, 14))) = EncodeDate(2026, 12, 20)", "Boolean True"},
      {u"StartOfTheYear(EncodeDate(2026, 5, 5)) = EncodeDate(2026, 1, 1)", "Boolean True"},
      {u"DayOf(EndOfTheYear(EncodeDate(2026, 5, 5)))", "Smallint 31"},
      {u"SecondOf(EndOfTheYear(EncodeDate(2026, 5, 5)))", "Smallint 59"},
      {u"MillisecondOf(EndOfTheYear(EncodeDate(2026, 5, 5)))", "Smallint 999"},
      {u"StartOfTheMonth(EncodeDate(2026, 5, 5)) = EncodeDate(2026, 5, 1)", "Boolean True"},
      {u"Trunc(EndOfTheMonth(EncodeDate(2024, 2, 5))) = EncodeDate(2024, 2, 29)", "Boolean True"},
      {u"DaysInYear(EncodeDate(1900, 5, 5))", "Smallint 365"},
      {u"DaysInAYear(2000)", "Smallint 366"},
      {u"DaysInMonth(EncodeDate(2023, 2, 5))", "Smallint 28"},
      {u"DaysInAMonth(2024, 2)", "Smallint 29"},
      {u"DaysInAMonth(2024, 13)", "Smallint 0"},
      {u"MonthsBetween(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 1) + 61)", "Integer 2"},
      {u"MonthsBetween(EncodeDate(2026, 3, 1), EncodeDate(2026, 1, 1))", "Integer 1"},
      {u"IncMonth(EncodeDate(2024, 1, 31), 1) = EncodeDate(2024, 2, 29)", "Boolean True"},
      {u"IncMonth(EncodeDate(2024, 1, 15), -13) = EncodeDate(2022, 12, 15)", "Boolean True"},
      {u"DateToStr(EncodeDate(2026, 12, 20))", "UnicodeString 12/20/2026"},
      {u"TimetoStr(EncodeTime(7, 5, 9, 0))", "UnicodeString 07:05:09"},
      {u"FormatDateTime('dd mmm yyyy', EncodeDate(2026, 12, 20))", "UnicodeString 20 Dec 2026"},
      {u"StrToDate('12/20/2026') = EncodeDate(2026, 12, 20)", "Boolean True"},
      {u"Round(StrToTime('12:30:00') * 48)", "Integer 25"},
      {u"StrToDateTime('12/20/2026 06:00:00') = EncodeDate(2026, 12, 20) + 0.25", "Boolean True"},
      {u"StrToDateFmt('20.12.2026 06:00:00') = EncodeDate(2026, 12, 20) + 0.25", "Boolean True"},
      {u"StrToDateFmt('2026-12-20', 'yyyy-mm-dd') = EncodeDate(2026, 12, 20)", "Boolean True"},
      {u"StrToDateFmt('')", "Date 00:00:00"},
      {u"MonthNameEn(12)", "UnicodeString December"},
      {u"MonthNameEn(13)", "UnicodeString "},
      {u"DayNameEn(0)", "UnicodeString "},
      {u"DayNameEn(1)", "UnicodeString Mon"},
      {u"DayNameEn(7)", "UnicodeString Sun"},
  });
  // A day that the month does not have is refused, not carried over into 1 March.
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := EncodeDate(2023, 2, 29) end"), "Invalid argument to date encode"));
  // 24:00 is no valid time, so 23 is the last hour, and below it 999 is the last millisecond.
  // Neither value is carried into the next larger unit.
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := EncodeTime(24, 0, 0, 0) end"), "Invalid argument to time encode"));
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := EncodeTime(0, 0, 0, 1000) end"), "Invalid argument to time encode"));
  // The mask is binding: a readable date in another order of parts is still refused, and the
  // message shows both text and mask.
  EXPECT_TRUE(Contains(ErrorOf(u"begin r := StrToDateFmt('2026-12-20', 'dd.mm.yyyy') end"),
                       "Date/time string '2026-12-20' does not match mask 'dd.mm.yyyy'"));
}

// The fraction 0.25 is a quarter of a day, thus 6 hours, and is exact in binary, so no rounding
// can creep into the expected time text.
TDateTime FixedClock() { return 46376.25; }  // 2026-12-20 06:00

TEST(ScriptBuiltins, TheClockRoutinesReadTheLibrarysClock) {
  // The clock is shared by the whole library, so the previous one is kept and put back at the end;
  // otherwise later tests in the same process would run on the fixed date. ExpectResults makes
  // non-fatal checks, so a wrong value does not skip the restoring. Date() drops the fraction,
  // which is why its result shows no time.
  const THtClock previous = HtSetClock(FixedClock);
  ExpectResults({
      {u"Now()", "Date 12/20/2026 06:00:00"},
      {u"Date()", "Date 12/20/2026"},
      {u"CurrentYear()", "Integer 2026"},
  });
  HtSetClock(previous);
}

// The generator belongs to the parser: a script's draws cannot be disturbed by another parser's,
// and without Randomize a run can be repeated exactly.
TEST(ScriptBuiltins, RandomIsAGeneratorPerParserSeededByRandomize) {
  // r starts as a string, so each number is appended as text. The blank after every number keeps
  // different sequences apart: without it 1, 23 and 12, 3 would read the same.
  const String text = u"var i: integer; begin r := '>'; for i := 1 to 20 do r := r + IntToStr(Random(1000)) + ' ' end";
  const std::string first = ResultOf(text);
  // Unseeded parsers draw the same sequence, each from its own generator.
  EXPECT_EQ(ResultOf(text), first);
  // Twenty draws out of 1000 values each would match the unseeded sequence by chance about once in
  // 10 to the power of 60 runs, so a plain inequality is a stable check.
  EXPECT_NE(ResultOf(u"var i: integer; begin Randomize(); r := '>'; for i := 1 to 20 do r := r + "
                     u"IntToStr(Random(1000)) + ' ' end"),
            first);
  // The result lies from 0 to ARange - 1, so a range of 1 leaves only 0. Zero and negative ranges
  // have no such interval and give 0 as well, not an error.
  ExpectResults({
      {u"Random(0)", "Integer 0"},
      {u"Random(-5)", "Integer 0"},
      {u"Random(1)", "Integer 0"},
  });
  // r starts as true and can only fall to false. With 2000 draws, a generator that also gave 7
  // would be caught almost surely.
  const std::string inRange = ResultOf(
      u"var i, n: integer; begin r := true; for i := 1 to 2000 do begin n := Random(7); "
      u"if (n < 0) or (n > 6) then r := false end end");
  EXPECT_EQ(inRange, "Boolean True");
}

TEST(ScriptBuiltins, ParamStrAnswersTheHostsArgumentsOnly) {
  HtScriptGlobal();
  THtScriptParser p(u"begin r := IntToStr(ParamCount()) + '|' + ParamStr(0) + '|' + ParamStr(2) + '|' + ParamStr(3) end");
  // The arguments must be set between construction and Run, which is why this test builds its own
  // parser and does not use Ran. Entry 0 is the program name and is not counted: three entries
  // give a ParamCount of 2, and ParamStr(3), past the end, gives an empty text.
  p.HostArguments = {u"host.exe", u"a", u"b c"};
  p.Run();
  EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "UnicodeString 2|host.exe|b c|");
  // With no host arguments set, the count is 0 and even ParamStr(0) is empty; the command line of
  // the test process itself does not show through.
  EXPECT_EQ(ResultOf(u"begin r := IntToStr(ParamCount()) + ParamStr(0) end"), "UnicodeString 0");
}

TEST(ScriptBuiltins, SleepCountsAgainstTheRunsTimeLimit) {
  HtScriptGlobal();
  THtScriptParser p(u"begin Sleep(60000) end");
  // The limit is far below the minute that the script asks to sleep, so the run can end early only
  // if Sleep itself watches the limit.
  p.TimeBudgetMs = 100;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Contains(ExceptionMessage([&] { p.Run(); }), "longer than 100 ms"));
  // The message alone could also come after a full sleep. Thirty seconds is half of the requested
  // minute, which proves that the sleep was cut short, yet it leaves ample room for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // Short and negative sleeps go through without an error, and the script carries on to its next
  // statement.
  EXPECT_EQ(ResultOf(u"begin Sleep(1); Sleep(-5); r := 1 end"), "Integer 1");
}

// A parser whose file routines may reach Root only.
struct TFileFixture {
  // The members below are initialised before this body runs, so both folders have their paths by
  // now. The streams are temporaries that close at the end of their statements, so the files are
  // complete before a script opens them. The link is the important part: its path text stays
  // inside Root while its target lies outside, so a check on the text alone would let it through.
  TFileFixture() {
    std::filesystem::create_directories(Root);
    std::filesystem::create_directories(Outside);
    std::ofstream(Root / "f.txt") << "root";
    std::ofstream(Outside / "secret.txt") << "outside";
    std::filesystem::create_directory_symlink(Outside, Root / "link");
    HtScriptGlobal();
  }
  // r of Text run by a parser granted Root.
  std::string Result(const String& Text, bool Grant = true) {
    // Each call gets a new parser, so base folder, variables and open handles start afresh, while
    // files on disk stay as earlier calls left them. The tests use both facts. Relative names in
    // the scripts are found under the granted root, not under the working folder of the process.
    THtScriptParser p(Text);
    if (Grant) p.GrantedRoots = {Utf8ToString(Root.string())};
    p.Run();
    return DescribeValue(p.GetVar(u"r"));
  }
  // Runs with Root granted, so a refusal seen through here is due to the path. Tests of a parser
  // without any roots go through Result with Grant set to false.
  std::string Error(const String& Text) {
    return ExceptionMessage([&] { Result(Text); });
  }
  ::tests::TempDir Dir;
  // Members are initialised in the order they are declared, and both paths are built from Dir, so
  // Dir has to stay above them.
  std::filesystem::path Root = Dir / "root";
  std::filesystem::path Outside = Dir / "outside";
};

TEST(ScriptBuiltins, FileRoutinesWorkInsideTheGrantedRoots) {
  // The calls below build on each other through this one folder: 'a/b/c' is created early and
  // needed for the later folder changes, and f.txt is moved to a/g.txt before it is deleted there.
  // Reordering them breaks the expectations.
  TFileFixture t;
  EXPECT_EQ(t.Result(u"begin r := FileExists('f.txt') and not FileExists('none.txt') and not DirectoryExists('f.txt') end"),
            "Boolean True");
  EXPECT_EQ(t.Result(u"begin ForceDirectories('a/b/c'); MkDir('d'); r := DirectoryExists('a/b/c') and "
                     u"DirectoryExists('d') end"),
            "Boolean True");
  EXPECT_EQ(t.Result(u"begin RmDir('d'); r := DirectoryExists('d') end"), "Boolean False");
  // 'a' still holds 'b', so RmDir raises: it does not remove a folder with its contents. MkDir in
  // turn raises for a folder that already exists. Both messages name the path as the script wrote
  // it.
  EXPECT_TRUE(Contains(t.Error(u"begin RmDir('a') end"), "'a'"));
  EXPECT_TRUE(Contains(t.Error(u"begin MkDir('a') end"), "'a'"));
  EXPECT_EQ(t.Result(u"begin r := RenameFile('f.txt', 'a/g.txt') and FileExists('a/g.txt') and not FileExists('f.txt') end"),
            "Boolean True");
  // DeleteFile reports by its result and does not raise: the second call finds no file and a
  // folder is no file, so both give False.
  EXPECT_EQ(t.Result(u"begin r := DeleteFile('a/g.txt') and not DeleteFile('a/g.txt') and not DeleteFile('a') end"),
            "Boolean True");
  // SetCurrentDir moves the parser's base folder, not the process's.
  const auto cwd = std::filesystem::current_path();
  // The base goes from the root to a/b, then to a/b/c, from where '../../b' is a/b again. After
  // '..' it is a/b; from there '../../..' would end above the root and is refused. The last check
  // still finds 'c', which shows that the refused change left the base where it was.
  EXPECT_EQ(t.Result(u"begin r := SetCurrentDir('a/b') and SetCurrentDir('c') and DirectoryExists('../../b') and "
                     u"SetCurrentDir('..') and not SetCurrentDir('../../..') and DirectoryExists('c') end"),
            "Boolean True");
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  // Drive 0 answers with a free size, while drive 3 gives -1 and no error.
  EXPECT_EQ(t.Result(u"begin r := (DiskFree(0) > 0) and (DiskFree(3) = -1) end"), "Boolean True");
}

TEST(ScriptBuiltins, FileRoutinesRefuseWhatIsNotGranted) {
  TFileFixture t;
  // The temporary folder is known only at run time, so the absolute path is put into the script
  // here.
  const String secret = Utf8ToString((t.Outside / "secret.txt").string());
  // The queries answer False for a place out of reach, just as for a missing file, so a script
  // cannot tell the two apart. The terms are joined by "or", so a single path getting through, by
  // climbing, by the link or as an absolute path, would turn the result to True.
  EXPECT_EQ(t.Result(u"begin r := FileExists('../outside/secret.txt') or FileExists('link/secret.txt') or "
                     u"FileExists('" + secret + u"') or DirectoryExists('..') or DirectoryExists('/') end"),
            "Boolean False");
  // RenameFile is tried with the outside path once as target and once as source, because both ends
  // have to be checked.
  EXPECT_EQ(t.Result(u"begin r := DeleteFile('link/secret.txt') or DeleteFile('../outside/secret.txt') or "
                     u"RenameFile('f.txt', '../outside/f.txt') or RenameFile('../outside/secret.txt', 'x.txt') end"),
            "Boolean False");
  // The results above show only what the routines reported. Looking at the disk proves that
  // nothing was removed or moved.
  EXPECT_TRUE(std::filesystem::exists(t.Outside / "secret.txt"));
  EXPECT_TRUE(std::filesystem::exists(t.Root / "f.txt"));
  // Routines that return no value have no other way to report a refusal, so they raise.
  EXPECT_TRUE(Contains(t.Error(u"begin MkDir('../x') end"), "Access to '../x' is not granted"));
  EXPECT_TRUE(Contains(t.Error(u"begin ForceDirectories('link/x') end"), "is not granted"));
  // The link itself is an entry of Root, but the folder it stands for is not, and that decides.
  EXPECT_TRUE(Contains(t.Error(u"begin RmDir('link') end"), "is not granted"));
  EXPECT_FALSE(std::filesystem::exists(t.Dir / "x"));
  // FileOpen reports a refusal by its result, with the same -1 it gives for a file that cannot be
  // opened.
  EXPECT_EQ(t.Result(u"begin r := FileOpen('link/secret.txt', 0) end"), "Integer -1");
  EXPECT_EQ(t.Result(u"begin r := SetCurrentDir('link') end"), "Boolean False");
  // With no roots granted, nothing is reached.
  EXPECT_EQ(t.Result(u"begin r := FileExists('f.txt') or DirectoryExists('.') or (DiskFree(0) <> -1) or "
                     u"(FileOpen('f.txt', 0) <> -1) or SetCurrentDir('.') end",
                     false),
            "Boolean False");
}

TEST(ScriptBuiltins, TheFileHelpersWorkInsideTheGrantedRootsOnly) {
  // As in the tests above, the calls share one folder: g.txt is written, copied to c.txt and
  // deleted, and c.txt is needed again near the end.
  TFileFixture t;
  EXPECT_EQ(t.Result(u"begin r := TFile.ReadAllText('f.txt') end"), "UnicodeString root");
  EXPECT_EQ(t.Result(u"begin TFile.WriteAllText('g.txt', 'h\u00e9'); TFile.AppendAllText('g.txt', '!'); "
                     u"r := TFile.ReadAllText('g.txt') end"),
            "UnicodeString h\u00e9!");
  EXPECT_EQ(t.Result(u"begin TFile.Copy('g.txt', 'c.txt'); TFile.Delete('g.txt'); "
                     u"r := TFile.Exists('c.txt') and not TFile.Exists('g.txt') end"),
            "Boolean True");
  EXPECT_EQ(t.Result(u"begin TDirectory.CreateDirectory('d/e'); r := TDirectory.Exists('d/e'); TDirectory.Delete('d/e'); "
                     u"r := r and not TDirectory.Exists('d/e') end"),
            "Boolean True");
  // Covers reading, writing, copying with the outside path at either end, deleting, and creating
  // or deleting folders. Unlike DeleteFile and RenameFile, these helpers raise when a path is
  // refused.
  const char16_t* const refused[] = {
      u"begin r := TFile.ReadAllText('link/secret.txt') end",
      u"begin r := TFile.ReadAllText('../outside/secret.txt') end",
      u"begin TFile.WriteAllText('../outside/w.txt', 'x') end",
      u"begin TFile.Copy('link/secret.txt', 'stolen.txt') end",
      u"begin TFile.Copy('f.txt', 'link/f.txt') end",
      u"begin TFile.Delete('link/secret.txt') end",
      u"begin TDirectory.CreateDirectory('link/x') end",
      u"begin TDirectory.Delete('..') end",
  };
  for (const char16_t* text : refused) EXPECT_TRUE(Contains(t.Error(text), "is not granted")) << StringToUtf8(text);
  // c.txt is left from the copy made earlier, so this shows that Copy does not overwrite an
  // existing target. Only the presence of a message is checked, not its wording.
  EXPECT_FALSE(t.Error(u"begin TFile.Copy('f.txt', 'c.txt') end").empty());
  // The Exists helpers are the exception: they answer False for a refused path and do not raise.
  EXPECT_EQ(t.Result(u"begin r := TFile.Exists('link/secret.txt') or TDirectory.Exists('..') end"), "Boolean False");
  // Neither target may exist, not even as an empty file, so the refusal has to come before the
  // target is opened.
  EXPECT_FALSE(std::filesystem::exists(t.Outside / "w.txt"));
  EXPECT_FALSE(std::filesystem::exists(t.Root / "stolen.txt"));
  EXPECT_TRUE(std::filesystem::exists(t.Outside / "secret.txt"));
  // Goes around Error, which grants Root, in order to run without any roots: even a file that
  // exists under Root is then refused.
  EXPECT_TRUE(Contains(ExceptionMessage([&] { t.Result(u"begin r := TFile.ReadAllText('f.txt') end", false); }),
                       "is not granted"));
}

TEST(ScriptBuiltins, AnIniFileReadsAndWritesInsideTheGrantedRootsOnly) {
  TFileFixture t;
  // Bad holds text that is no number, for the fallback of ReadInteger; the keys stand in an order
  // that is not alphabetical, so the listing below can show that file order is kept.
  std::ofstream(t.Root / "a.ini") << "[Main]\nName=first\nCount=12\nBad=x\nOn=1\n[Other]\nK=v\n";
  // Section and key names are found regardless of capitals: 'main' and 'name' reach [Main] and
  // Name. A value that is no integer gives the default, so Bad yields 7, as a missing key would.
  // FileName returns the name as passed to Create, not a full path.
  EXPECT_EQ(t.Result(u"begin i := TIniFile.Create('a.ini'); r := i.ReadString('main', 'name', '-') + ' ' + "
                     u"IntToStr(i.ReadInteger('Main', 'Count', 0)) + ' ' + IntToStr(i.ReadInteger('Main', 'Bad', 7)) + "
                     u"' ' + i.ReadString('Main', 'none', 'dflt') + ' ' + i.FileName end"),
            "UnicodeString first 12 7 dflt a.ini");
  EXPECT_EQ(t.Result(u"begin i := TIniFile.Create('a.ini'); r := i.ReadBool('Main', 'On', false) and "
                     u"i.SectionExists('other') and not i.SectionExists('x') and i.ValueExists('Other', 'K') end"),
            "Boolean True");
  // The same list is filled twice. The second part of the expected text holds only the keys of
  // Main, so ReadSection empties the list before it fills it.
  EXPECT_EQ(t.Result(u"begin i := TIniFile.Create('a.ini'); l := TStringList.Create; i.ReadSections(l); "
                     u"r := l.Text; i.ReadSection('Main', l); r := r + l.Text end"),
            "UnicodeString Main\r\nOther\r\nName\r\nCount\r\nBad\r\nOn\r\n");
  // Writes reach the file at once; another parser reads them.
  t.Result(u"begin i := TIniFile.Create('sub/b.ini'); i.WriteString('S', 'k', 'v'); i.WriteInteger('S', 'n', 5); "
           u"i.WriteBool('S', 'b', true); i.WriteString('T', 'x', 'y'); i.EraseSection('T'); "
           u"i.WriteString('S', 'gone', '1'); i.DeleteKey('S', 'gone') end");
  // The letters follow the calls: v and 5 were written, T is the stored true, and the two F stand
  // for the erased section and the deleted key. The folder 'sub' did not exist before, so writing
  // also creates the missing folder.
  EXPECT_EQ(t.Result(u"begin i := TIniFile.Create('sub/b.ini'); r := i.ReadString('S', 'k', '') + "
                     u"IntToStr(i.ReadInteger('S', 'n', 0)) + Iif(i.ReadBool('S', 'b', false), 'T', 'F') + "
                     u"Iif(i.SectionExists('T'), 'T', 'F') + Iif(i.ValueExists('S', 'gone'), 'T', 'F') end"),
            "UnicodeString v5TFF");
  // The refusal comes from Create itself, before the script has a chance to read or write a key.
  EXPECT_TRUE(Contains(t.Error(u"begin i := TIniFile.Create('../outside/x.ini') end"), "is not granted"));
  EXPECT_TRUE(Contains(t.Error(u"begin i := TIniFile.Create('link/x.ini') end"), "is not granted"));
  EXPECT_FALSE(std::filesystem::exists(t.Outside / "x.ini"));
  // The ini object is passed where a string list is expected; the argument's class is checked and
  // the call raises instead of using the wrong object.
  EXPECT_TRUE(Contains(t.Error(u"begin i := TIniFile.Create('a.ini'); i.ReadSections(i) end"), "Invalid class typecast"));
}

TEST(ScriptBuiltins, AZipFileListsReadsAndExtractsInsideItsTargetOnly) {
  TFileFixture t;
  // Binary mode keeps the archive bytes as they are. The folder entry 'dir/' counts as an entry of
  // its own, so there are three, and dir/two.txt has index 2.
  std::ofstream(t.Root / "a.zip", std::ios::binary)
      << ::tests::ZipArchiveBytes({{"one.txt", "first"}, {"dir/", ""}, {"dir/two.txt", "second", false, true}});
  // Entries are numbered from 0 and IndexOf gives -1 for an unknown name, unlike the string
  // routines, which count from 1 and give 0.
  EXPECT_EQ(t.Result(u"begin z := TZipFile.Create; z.Open('a.zip'); r := IntToStr(z.FileCount) + ' ' + z.FileNames[2] + "
                     u"' ' + IntToStr(z.IndexOf('one.txt')) + ' ' + IntToStr(z.IndexOf('none')) + ' ' + z.Read('dir/two.txt') "
                     u"end"),
            "UnicodeString 3 dir/two.txt 0 -1 second");
  // Neither 'out' nor 'solo' exists beforehand, so extracting creates the target folder and the
  // folders inside it.
  EXPECT_EQ(t.Result(u"begin z := TZipFile.Create; z.Open('a.zip'); z.ExtractAll('out'); z.Extract('one.txt', 'solo'); "
                     u"r := TFile.ReadAllText('out/dir/two.txt') + TFile.ReadAllText('solo/one.txt') end"),
            "UnicodeString secondfirst");
  // Entries that would land outside their target are refused, and nothing is written.
  for (const char* name : {"../x.txt", "a/../../x.txt", "/tmp/x.txt", "..\\x.txt", "link/x.txt"}) {
    // Opening the stream truncates the file, so each round replaces the archive with one that
    // holds a single entry.
    std::ofstream(t.Root / "evil.zip", std::ios::binary) << ::tests::ZipArchiveBytes({{name, "bad"}});
    const std::string message = t.Error(u"begin z := TZipFile.Create; z.Open('evil.zip'); z.ExtractAll('.') end");
    // Two refusals are possible: the entry's name itself may lead out of the target, or the
    // resolved path may lie outside the granted roots. 'link/x.txt' has a harmless-looking name
    // and leaves the folder only through the symbolic link.
    EXPECT_TRUE(Contains(message, "lies outside its target folder") || Contains(message, "is not granted"))
        << name << ": " << message;
  }
  EXPECT_FALSE(std::filesystem::exists(t.Dir / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(t.Outside / "x.txt"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('../outside/a.zip') end"), "is not granted"));
  // The archive may be read, but the target folder is checked as well, separately from the entry
  // names.
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('a.zip'); z.ExtractAll('../outside') end"),
                       "is not granted"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; r := z.Read('x') end"), "Zip file is not open"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('a.zip'); r := z.Read('x') end"), "not found"));
  // Three entries have the indexes 0 to 2, so 3 is the first one out of bounds, and the message
  // names it.
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('a.zip'); r := z.FileNames[3] end"),
                       "out of bounds (3)"));
  // f.txt holds plain text, so opening it must fail; the wording is left open.
  EXPECT_FALSE(t.Error(u"begin z := TZipFile.Create; z.Open('f.txt') end").empty());
}

TEST(ScriptBuiltins, AZipFileWritesArchivesThatReadBack) {
  TFileFixture t;
  std::ofstream(t.Root / "in.txt") << "from a file";
  // Without a name, Add stores the file under its own; a given name has its backslash turned into
  // a slash, so 'dir\copy.txt' is listed and read back as 'dir/copy.txt'. The third argument is
  // the compression method, where 0 means stored in the ZIP format. Names and count can be asked
  // while writing, but the archive has to be closed before it is opened for reading.
  EXPECT_EQ(t.Result(u"begin z := TZipFile.Create; z.Open('new.zip', zmWrite); z.Add('in.txt'); "
                     u"z.Add('in.txt', 'dir\\copy.txt', 0); z.AddText('caf\u00e9', 'text.txt'); "
                     u"r := IntToStr(z.FileCount) + ' ' + z.FileNames[1] + ' ' + IntToStr(z.IndexOf('text.txt')); "
                     u"z.Close; z.Open('new.zip'); r := r + ' ' + z.Read('in.txt') + ' ' + z.Read('dir/copy.txt') + ' ' + "
                     u"z.Read('text.txt') end"),
            "UnicodeString 3 dir/copy.txt 2 from a file from a file caf\u00e9");
  // A peer reads it too, every entry's CRC checked.
  const std::string command = "unzip -t '" + (t.Root / "new.zip").string() + "' > /dev/null 2>&1";
  // Only the exit status counts, so the output is thrown away. The check needs an unzip program on
  // the machine, and the quotes keep a blank in the temporary path from splitting the argument.
  EXPECT_EQ(std::system(command.c_str()), 0);
  // Freed unclosed, an archive is finished all the same.
  EXPECT_EQ(t.Result(u"begin z := TZipFile.Create; z.Open('auto.zip', zmWrite); z.AddText('x', 'x.txt'); z.Free; "
                     u"z := TZipFile.Create; z.Open('auto.zip'); r := z.Read('x.txt') end"),
            "UnicodeString x");
  // Names that would lead out of a folder the archive is extracted to are never written.
  for (const char16_t* name : {u"../x.txt", u"a/../../x.txt", u"/tmp/x.txt", u"..\\x.txt", u"C:/x.txt", u""}) {
    // The name is refused as it is added, so the script fails at AddText and not at a later
    // extraction. An empty name falls under the same rule and gets the same message.
    const std::string message = t.Error(u"begin z := TZipFile.Create; z.Open('evil.zip', zmWrite); z.AddText('bad', '" +
                                        String(name) + u"') end");
    EXPECT_TRUE(Contains(message, "is absolute, has a drive or climbs")) << StringToUtf8(name) << ": " << message;
  }
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('../outside/new.zip', zmWrite) end"), "is not granted"));
  // The refusal comes before the archive file is created.
  EXPECT_FALSE(std::filesystem::exists(t.Outside / "new.zip"));
  // The files put into an archive are checked like any other read; otherwise a script could copy
  // outside content into an archive within its root.
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('w.zip', zmWrite); z.Add('link/secret.txt') end"),
                       "is not granted"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('w.zip', zmWrite); z.Add('none.txt') end"),
                       "none.txt"));
  // An archive is open either for reading or for writing. This case, the two after it and the
  // zmReadWrite case hold that rule: a call that does not fit the current state raises, and a mode
  // asking for both is refused.
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('w.zip', zmWrite); r := z.Read('x') end"),
                       "Zip file is open for writing"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('new.zip'); z.AddText('x', 'y') end"),
                       "Zip file is open for reading"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.AddText('x', 'y') end"), "Zip file is not open"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('new.zip', zmReadWrite) end"), "not both"));
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('w.zip', zmWrite); z.AddText('x', 'y', 5) end"),
                       "method 5 is not written"));
  // Names stay unique within an archive, so that IndexOf and Read, which go by name, have a single
  // answer.
  EXPECT_TRUE(Contains(t.Error(u"begin z := TZipFile.Create; z.Open('w.zip', zmWrite); z.AddText('x', 'y'); "
                               u"z.AddText('x', 'y') end"),
                       "is in the archive already"));
}

TEST(ScriptBuiltins, TPathTakesPathTextsApart) {
  // Holds whole scripts, unlike TCase, whose expressions ExpectResults wraps, so these go to
  // ResultOf directly. No roots are granted and the named files do not exist: TPath works on the
  // text alone. Only the last extension counts, so 'c.tar.gz' without it is 'c.tar', and
  // GetDirectoryName gives the folder without the closing slash that ExtractFilePath keeps.
  const struct {
    const char16_t* Script;
    const char* Expected;
  } cases[] = {
      {u"begin r := TPath.Combine('a/b', 'c.txt') end", "UnicodeString a/b/c.txt"},
      {u"begin r := TPath.GetFileName('a/b/c.txt') end", "UnicodeString c.txt"},
      {u"begin r := TPath.GetFileNameWithoutExtension('a/b/c.tar.gz') end", "UnicodeString c.tar"},
      {u"begin r := TPath.GetExtension('a/b/c.txt') end", "UnicodeString .txt"},
      {u"begin r := TPath.GetDirectoryName('a/b/c.txt') end", "UnicodeString a/b"},
      {u"begin r := TPath.ChangeExtension('a/c.txt', '.html') end", "UnicodeString a/c.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultOf(c.Script), c.Expected) << StringToUtf8(c.Script);
}

// Counts the entries of /proc/self/fd, so it works on Linux. The iterator has a descriptor of its
// own open while it counts; it is included in each call, so the number is good for comparing two
// calls, not as an exact total.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(ScriptBuiltins, FileOpenHandlesArePerParserAndCloseWithIt) {
  TFileFixture t;
  // The first handle is 1, and the next one is 2 although 1 has been closed, so a stale number
  // does not come to mean another file. Closing a handle twice or closing an unknown one is
  // ignored. Sharing bits such as $40 may be added to the mode, but 3 is no access mode and gives
  // -1, as does a missing file.
  EXPECT_EQ(t.Result(u"var h: integer; begin h := FileOpen('f.txt', 2); FileClose(h); FileClose(h); FileClose(99); "
                     u"r := IntToStr(h) + ' ' + IntToStr(FileOpen('f.txt', 0 or $40)) + ' ' + "
                     u"IntToStr(FileOpen('f.txt', 3)) + ' ' + IntToStr(FileOpen('none', 0)) + ' ' + "
                     u"IntToStr(FileOpen('a', $100)) end"),
            "UnicodeString 1 2 -1 -1 -1");
  // Taken after the first script's parser is gone, so handles that it left open do not blur the
  // comparison.
  const int before = OpenDescriptors();
  {
    // Built by hand and not through Result, because the parser has to be alive for the first count
    // and destroyed for the second; the inner block sets that moment. The last handle is 5 since
    // numbering starts at 1 again in a new parser.
    THtScriptParser p(u"var i: integer; begin for i := 1 to 5 do r := FileOpen('f.txt', 0) end");
    p.GrantedRoots = {Utf8ToString(t.Root.string())};
    p.Run();
    EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "Integer 5");
    // Shows that the five handles are real descriptors held open by the parser. Without this step
    // the count after the block would also match if no file had been opened.
    EXPECT_EQ(OpenDescriptors(), before + 5);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Checks only that a node comes back, not what it holds. The call passes the object alone, so the
// other three parameters take their declared defaults.
TEST(ScriptBuiltins, ObjecttoXMLGivesTheScriptANode) {
  EXPECT_EQ(ResultOf(u"var n: variant; begin n := ObjecttoXML(TObject.Create); r := Assigned(n) end"),
            "Boolean True");
}

}  // namespace
}  // namespace vyk::tests
