// The built-in library of the global parser: its registration groups, the magic
// functions (their table, results and errors) and the constants.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptAsync.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFormat.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Checks the built-in library mostly through short scripts that leave their answer in a global r.
// Ran makes and runs a parser, ResultOf describes r as kind and value, and ErrorOf gives the
// message of a run that fails. Other tests go to the shared global parser directly for its
// function table, constants and classes, or build a THtScriptGlobal of their own to look at
// registration. Tests that need a limit, a variable or a thread in place before the run construct
// the parser themselves.
std::unique_ptr<THtScriptParser> Ran(const String& Text) {
  // Parsers made before the global parser exists take nothing from it.
  HtScriptGlobal();
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Run();
  return p;
}

// "Kind value" of the global r after running Text.
std::string ResultOf(const String& Text) { return DescribeValue(Ran(Text)->GetVar(u"r")); }

// The parser lives and dies inside the captured call, so errors from constructing it count as well
// as those from the run.
std::string ErrorOf(const String& Text) {
  return ExceptionMessage([&] { Ran(Text); });
}

// Looks at position 0 alone, so a prefix found further on does not count. An empty Prefix matches
// any text.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

// The kind is compared along with the value, so a result of the right size in another type fails:
// Length of a text is an Integer, while the -1 for a value without a length is a ShortInt.
TEST(ScriptLibrary, MagicFunctionsGiveTheirResults) {
  // High reads an integer as a type code, so 17 gives the highest Byte, 255; a text gives its
  // length and an array its last index. Decode compares its first value with the pairs after it
  // and takes a lone last argument as the default, or Null without one. Delete past the end
  // changes nothing, and Insert moves an index of 0 or 99 to the nearest end. Assigned is False
  // for 0 but True for an empty string, because a string variable holds a value.
  struct TCase {
    const char16_t* Script;
    const char* Expected;
  } cases[] = {
      {u"begin r := Length('abc') end", "Integer 3"},
      {u"var a: array of integer; begin SetLength(a, 5); r := Length(a) end", "Integer 5"},
      {u"begin r := Length(5) end", "ShortInt -1"},
      // An 8-bit string has a length too.
      {u"begin r := Length(sLineBreak) end", "Integer 2"},
      {u"begin r := High(3) end", "Integer 2147483647"},
      {u"begin r := High(17) end", "Byte 255"},
      {u"begin r := High(18) end", "Word 65535"},
      {u"begin r := High(20) end", "Int64 9223372036854775807"},
      {u"begin r := High('abc') end", "Integer 3"},
      {u"begin r := High(1.5) end", "ShortInt -1"},
      {u"begin r := High([1, 2, 3]) end", "Integer 2"},
      {u"begin r := Decode(2, 1, 'one', 2, 'two', 'many') end", "UnicodeString two"},
      {u"begin r := Decode(5, 1, 'one', 2, 'two') end", "Null"},
      {u"begin r := Decode(5, 1, 'one', 'many') end", "UnicodeString many"},
      {u"begin r := 'x' + Decode(2, 1, 'one', 2, 'two', 'many') end", "UnicodeString xtwo"},
      {u"begin r := 'x' + Decode(5, 1, 'one', 'many') end", "UnicodeString xmany"},
      {u"begin r := Max(2, 7) end", "Integer 7"},
      {u"begin r := Min(2, 7) end", "Integer 2"},
      {u"begin r := Max('b', 'a') end", "UnicodeString b"},
      {u"begin r := Iif(1 > 2, 'yes', 'no') end", "UnicodeString no"},
      {u"begin r := IfThen(true, 4, 5) end", "Integer 4"},
      {u"begin r := InRange(5, 1, 10) end", "Boolean True"},
      {u"begin r := InRange(0, 1, 10) end", "Boolean False"},
      {u"begin r := InRange(10, 1, 10) end", "Boolean True"},
      {u"var i: integer; begin i := 5; r := Inc(i); if i <> 6 then r := -1 end", "Integer 6"},
      {u"var i: integer; begin i := 5; Inc(i); Inc(i, -10); r := i end", "Integer -4"},
      {u"var v: int64; begin v := 5; Inc(v, 3); r := v end", "Int64 8"},
      {u"var d: double; begin d := 2.5; Dec(d); r := d end", "Double 1.5"},
      {u"var i: integer; begin i := 5; Dec(i, 2); r := i end", "Integer 3"},
      {u"var s: string; begin s := 'abcdef'; Delete(s, 2, 3); r := s end", "UnicodeString aef"},
      {u"var s: string; begin s := 'abc'; Delete(s, 9, 3); r := s end", "UnicodeString abc"},
      {u"var s: string; begin s := 'abc'; Delete(s, 2, 99); r := s end", "UnicodeString a"},
      {u"var t: string; begin t := 'abc'; Insert('XY', t, 3); r := t end", "UnicodeString abXYc"},
      {u"var t: string; begin t := 'abc'; Insert('XY', t, 0); r := t end", "UnicodeString XYabc"},
      {u"var t: string; begin t := 'abc'; Insert('XY', t, 99); r := t end", "UnicodeString abcXY"},
      {u"begin r := Assigned(nil) end", "Boolean False"},
      {u"begin r := Assigned(0) end", "Boolean False"},
      {u"var s: string; begin s := ''; r := Assigned(s) end", "Boolean True"},
      {u"var u: variant; begin r := Assigned(u) end", "Boolean False"},
      {u"begin r := Assigned(TObject.Create) end", "Boolean True"},
      {u"begin r := StrIn('b', 'a', 'b') end", "Boolean True"},
      {u"begin r := StrIn('c', 'a', 'b') end", "Boolean False"},
      {u"begin r := StrIn('c') end", "Boolean False"},
      {u"begin r := Format('%d-%s', [4, 'x']) end", "UnicodeString 4-x"},
      {u"begin r := Format('%5.2f|%-3s|%x|%%', [1.5, 'a', 255]) end", "UnicodeString  1.50|a  |FF|%"},
      {u"var s: string; begin s := 'abcd'; SetLength(s, 2); r := s end", "UnicodeString ab"},
      {u"var s: string; begin s := 'ab'; SetLength(s, 4); r := Length(s) end", "Integer 4"},
      {u"var a: array of integer; begin SetLength(a, 3); r := High(a) end", "Integer 2"},
      {u"var a: array of integer; begin SetLength(a, 3); r := a[2] end", "Integer 0"},
      {u"var x: variant; begin x := Null; FreeAndNil(x); r := x end", "Null"},
      {u"var o: TObject; begin o := TObject.Create; FreeAndNil(o); r := o end", "Null"},
      {u"begin r := ExceptionMessage() end", "UnicodeString "},
      {u"begin g := 41; r := Eval('g + 1') end", "Integer 42"},
      {u"begin r := Length(MakeArray(1, 'a', 2..5)) end", "Integer 3"},
  };
  // Each row runs in a parser of its own, so no variable carries over from one script to the next.
  for (const TCase& c : cases) EXPECT_EQ(ResultOf(c.Script), c.Expected) << StringToUtf8(c.Script);
}

// The range 2..5 stays one element, a nested array of its two bounds, and is not spread into four
// numbers. The object goes in as a plain Int64.
TEST(ScriptLibrary, MakeArrayKeepsRangesAsInt64PairsAndObjectsAsHandles) {
  auto p = Ran(u"var o: TObject; begin o := TObject.Create; r := MakeArray(1, 'a', 2..5, o) end");
  Variant r = p->GetVar(u"r");
  ASSERT_TRUE(r.IsArray());
  // A highest index of 3 means four elements; the check stops the test before a missing one is
  // read.
  ASSERT_EQ(r.ArrayHigh(), 3);
  EXPECT_EQ(DescribeValue(r.GetElement(0)), "Integer 1");
  EXPECT_EQ(DescribeValue(r.GetElement(1)), "UnicodeString a");
  const Variant& range = r.GetElement(2);
  ASSERT_TRUE(range.IsArray());
  EXPECT_EQ(DescribeValue(range.GetElement(0)), "Int64 2");
  EXPECT_EQ(DescribeValue(range.GetElement(1)), "Int64 5");
  Variant o = p->GetVar(u"o");
  // Handles differ from run to run, so the expected number is taken from the script's own variable
  // o.
  EXPECT_EQ(DescribeValue(r.GetElement(3)), "Int64 " + std::to_string(o.Payload()));
}

TEST(ScriptLibrary, SetConstructorsInExpressionsUseTheArrayConstructor) {
  // The three scripts cover a listed value, a value beyond the range 1..3 and one that lies inside
  // the range without being listed.
  EXPECT_EQ(ResultOf(u"begin r := 3 in [0, 3] end"), "Boolean True");
  EXPECT_EQ(ResultOf(u"begin r := 4 in [0, 1..3] end"), "Boolean False");
  EXPECT_EQ(ResultOf(u"begin r := 2 in [0, 1..3] end"), "Boolean True");
}

TEST(ScriptLibrary, MagicFunctionsRaiseTheirErrors) {
  // Message is the beginning of the expected text, which is why the one for High can stop before
  // the type it names. Two groups stand here: arguments of the wrong kind, such as a literal where
  // a variable has to be changed, and too few arguments, which must be reported before the handler
  // reads past the end. Format does not round: 1.5 for %d is an error.
  struct TCase {
    const char16_t* Script;
    const char* Message;
  } cases[] = {
      {u"begin Inc(5) end", "Variable required for Inc procedure"},
      {u"begin Dec(5) end", "Variable required for Dec procedure"},
      {u"begin Delete('abc', 1, 1) end", "Variable required for Delete procedure"},
      {u"begin Insert('a', 'abc', 1) end", "Variable required for Insert procedure"},
      {u"var i: integer; begin SetLength(i, 3) end", "SetLength works for string or array variables only"},
      {u"begin ReleaseObject(5) end", "Object instance expected"},
      {u"begin x := 5; FreeAndNil(x) end", "Object instance expected"},
      {u"begin r := High(7) end", "High is not defined for type "},
      // Fewer arguments than the handler reads.
      {u"begin r := Max(1) end", "Parameter count mismatch for function Max"},
      {u"begin r := Iif(true, 1) end", "Parameter count mismatch for function Iif"},
      {u"begin r := Length() end", "Parameter count mismatch for function Length"},
      {u"var s: string; begin SetLength(s) end", "Parameter count mismatch for function SetLength"},
      {u"var i: integer; begin Inc() end", "Parameter count mismatch for function Inc"},
      {u"begin r := Format('%d') end", "Parameter count mismatch for function Format"},
      {u"begin r := Format('%d %d', [1]) end", "Format '%d %d' invalid or incompatible with argument"},
      {u"begin r := Format('%d', [1.5]) end", "Format '%d' invalid or incompatible with argument"},
  };
  // The second ErrorOf is evaluated when the check fails, so a passing row runs its script once.
  for (const TCase& c : cases)
    EXPECT_TRUE(StartsWith(ErrorOf(c.Script), c.Message)) << StringToUtf8(c.Script) << ": " << ErrorOf(c.Script);
}

TEST(ScriptLibrary, SetLengthAndInsertRespectTheTextLimit) {
  HtScriptGlobal();
  // Ran cannot be used here, since it returns after the run and the limit has to be set before it.
  auto p = std::make_unique<THtScriptParser>(
      String(u"var s: string; a: array of integer; begin s := 'ab'; SetLength(s, 100); end"));
  // 100 characters are asked for against a limit of 50, so the run has to fail rather than cut the
  // text.
  p->MaxTextLength = 50;
  EXPECT_ANY_THROW(p->Run());
  // No limit is set on this parser: an array of a thousand million elements has to be refused with
  // the settings it starts with.
  auto q = std::make_unique<THtScriptParser>(String(u"var a: array of integer; begin SetLength(a, 1000000000) end"));
  EXPECT_ANY_THROW(q->Run());
  // Added characters are #0.
  EXPECT_EQ(ResultOf(u"var s: string; begin s := 'ab'; SetLength(s, 3); r := (Length(s) = 3) and (s[3] = #0) end"), "Boolean True");
}

TEST(ScriptLibrary, ReleaseObjectHandsTheObjectToTheHost) {
  // Declared outside the block so that the value outlives the parser, which is destroyed at the
  // closing brace.
  Variant o;
  {
    auto p = Ran(u"var o: TObject; begin o := TObject.Create; ReleaseObject(o) end");
    o = p->GetVar(u"o");
  }
  // The parser is gone by now. The handle still leads to an object because ReleaseObject took it
  // out of the parser's care; otherwise there would be nothing left to find.
  TObject* alive = HtVarToObjectOrNil(o);
  ASSERT_NE(alive, nullptr);
  // The object is forgotten while its pointer is still valid, and deleted after that. The order
  // matters, since a handle left behind would lead to freed memory. Deleting is the test's duty
  // because the script gave the object away.
  HtForgetObject(alive);
  delete alive;
}

TEST(ScriptLibrary, TheMagicFunctionTableHoldsCountsResultTypesAndHelpTexts) {
  THtScriptGlobal* g = HtScriptGlobal();
  // Count is -1 where the number of arguments varies, and Result is 0 for the procedures. Help is
  // compared letter for letter with the declaration the function carries, so a change of wording
  // in the library has to be made here too.
  struct TRow {
    const char16_t* Name;
    int32_t Count;
    int32_t Result;
    const char16_t* Help;
  } rows[] = {
      {u"_createarray", -1, 0x2000, u""},
      {u"makearray", -1, 0x2000, u"function MakeArray(item1, ..itemN): array"},
      {u"jquery", 2, 22, u"function JQuery([Node: THtmlNode,] Query: string): THtNodeList"},
      {u"high", 1, 3, u"function High(Value): integer"},
      {u"Decode", -1, 12, u"function Decode(Value1, Result1, [ValueN, ResultN,] [Result]): variant"},
      {u"Insert", 3, 0, u"procedure Insert(Source: string; var Dest: sttring; Index: integer)"},
      {u"StrIn", -1, 11, u"function StrIn(s: string; a1, .. aN: string): boolean"},
      {u"Format", 2, 258, u"function Format(AFormat: string; Values: array of variant]): string"},
      {u"ExceptionMessage", 0, 258, u"function ExceptionMessage: string"},
      {u"FreeAndNil", 1, 0, u"procedure FreeAndNil(var X: TObject)"},
  };
  for (const TRow& r : rows) {
    TScriptFunc* f = g->FindFunction(r.Name);
    // Stops the test at a missing name, since the checks after it read through the pointer.
    ASSERT_NE(f, nullptr) << StringToUtf8(r.Name);
    EXPECT_NE(f->MagicFunc, nullptr);
    EXPECT_EQ(f->ParamCount, r.Count) << StringToUtf8(r.Name);
    EXPECT_EQ(f->ResultType, r.Result) << StringToUtf8(r.Name);
    EXPECT_EQ(f->Declaration, String(r.Help)) << StringToUtf8(r.Name);
  }
  // Two names may share one handler. Comparing the pointers shows that they cannot drift apart in
  // behaviour.
  EXPECT_EQ(g->FindFunction(u"Iif")->MagicFunc, g->FindFunction(u"IfThen")->MagicFunc);
  EXPECT_EQ(g->FindFunction(u"makearray")->MagicFunc, g->FindFunction(u"_createarray")->MagicFunc);
}

// What a host's script reaches and a document's formula never does, though the whole
// library is built: the formula is refused while compiling.
TEST(ScriptLibrary, TheDocumentProfileReachesNoneOfTheHostsNames) {
  THtScriptGlobal* g = HtScriptGlobal();
  // Name is what the host side is asked for, and Use is an expression that would reach it from a
  // document.
  struct TRow {
    const char16_t* Name;
    const char16_t* Use;
  } rows[] = {
      {u"DeleteFile", u"DeleteFile('x')"},
      {u"RenameFile", u"RenameFile('x', 'y')"},
      {u"MkDir", u"MkDir('x')"},
      {u"RmDir", u"RmDir('x')"},
      {u"ForceDirectories", u"ForceDirectories('x')"},
      {u"SetCurrentDir", u"SetCurrentDir('x')"},
      {u"FileOpen", u"FileOpen('x', 0)"},
      {u"THtInetClient", u"THtInetClient.Create"},
      {u"Eval", u"Eval('1')"},
      {u"Sleep", u"Sleep(1)"},
      {u"Async", u"Async(nil, nil)"},
      {u"SetTimeout", u"SetTimeout(nil, 1)"},
      {u"jquery", u"$('a')"},
      {u"JQuery", u"JQuery('a')"},
      {u"THtNode", u"THtNode.Create"},
      {u"THtNodeList", u"THtNodeList.Create"},
      {u"THtXMLNode", u"THtXMLNode.Create('<a/>')"},
      {u"THtmlNode", u"THtmlNode.Create"},
      {u"scripter", u"scripter"},
      {u"TFile", u"TFile.Exists('x')"},
      {u"TDirectory", u"TDirectory.Exists('x')"},
      {u"TPath", u"TPath.GetFileName('x')"},
      {u"TIniFile", u"TIniFile.Create('x.ini')"},
      {u"TZipFile", u"TZipFile.Create"},
      {u"THtScriptParser", u"THtScriptParser.Create('x := 1')"},
  };
  // An ordinary parser is needed beside the global one because some names, such as scripter, are
  // variables of a parser and neither functions nor classes.
  THtScriptParser host(u"begin end");
  for (const TRow& r : rows) {
    // The name has to exist for a host first. Without this check a misspelt or removed name would
    // be refused in the document as well, and the row would pass while proving nothing.
    const bool known = g->FindFunction(r.Name) || g->FindClassbyName(r.Name) ||
                       host.FindVariable(r.Name, false, false);
    EXPECT_TRUE(known) << StringToUtf8(r.Name);
    // The name is tried alone, on the right of a comparison and inside a sum, so that a refusal
    // does not depend on where in the formula it stands.
    for (const String& text : {String(r.Use), u"value = " + String(r.Use), u"1 + " + String(r.Use) + u" > 0"})
      EXPECT_FALSE(
          ExceptionMessage([&] { TScriptExpression::CreateAndParse(text, TScriptProfile::spDocument); }).empty())
          << StringToUtf8(text);
  }
}

// Reads the stored integer of a Currency constant, which counts ten-thousandths. The answer of
// FindConst is not looked at, so the name has to be one that is known to exist.
int64_t VarCurrencyRaw(THtConstList* Consts, const char16_t* Name) {
  Variant v;
  Consts->FindConst(Name, v);
  return v.RawInt();
}

// The table goes through DescribeValue, which checks kind and printed value together. Constants
// whose storage matters, such as the raw number of MaxCurrency, the code page of sLineBreak and
// the payload of nil, are looked at one by one after it.
TEST(ScriptLibrary, ConstantsHaveTheirValuesAndTypes) {
  struct TCase {
    const char16_t* Name;
    const char* Expected;
  } cases[] = {
      {u"MaxInt", "Integer 2147483647"}, {u"MaxWord", "Word 65535"},
      {u"MaxCurrency", "Currency 922337203685477.5807"}, {u"Pi", "Double 3.14159265358979"},
      {u"Null", "Null"}, {u"ssShift", "Byte 0"}, {u"ssAlt", "Byte 1"}, {u"ssCtrl", "Byte 2"},
      {u"ssLeft", "Byte 3"}, {u"ssRight", "Byte 4"}, {u"ssMiddle", "Byte 5"}, {u"ssDouble", "Byte 6"},
      {u"ssTouch", "Byte 7"}, {u"ssPen", "Byte 8"}, {u"ssCommand", "Byte 9"},
  };
  THtConstList* consts = HtScriptGlobal()->Consts();
  for (const TCase& c : cases) {
    Variant v;
    ASSERT_TRUE(consts->FindConst(c.Name, v)) << StringToUtf8(c.Name);
    EXPECT_EQ(DescribeValue(v), c.Expected) << StringToUtf8(c.Name);
  }
  // 922337203685477.5807 times 10000 is 9223372036854775807, the largest Int64, so the printed
  // text and the raw number describe the same value.
  EXPECT_EQ(VarCurrencyRaw(consts, u"MaxCurrency"), INT64_MAX);
  Variant lb;
  ASSERT_TRUE(consts->FindConst(u"sLineBreak", lb));
  // This constant is an 8-bit string with a code page, unlike the UnicodeString that script
  // literals give. The comparison with #13#10 further down shows that the two kinds still compare
  // equal.
  EXPECT_EQ(lb.VType(), varString);
  EXPECT_EQ(lb.CodePage(), 1252);
  EXPECT_EQ(lb.RawAnsi(), "\r\n");
  Variant n;
  ASSERT_TRUE(consts->FindConst(u"nil", n));
  // nil is an object value with an empty payload and not the same as the constant Null, which the
  // table above expects as a kind of its own.
  EXPECT_EQ(n.VType(), kScriptObjectType);
  EXPECT_EQ(n.Payload(), 0u);
  // Scripts see them too.
  EXPECT_EQ(ResultOf(u"begin r := sLineBreak = #13#10 end"), "Boolean True");
  EXPECT_EQ(ResultOf(u"begin r := MaxInt end"), "Integer 2147483647");
}

// Calls the formatter without a script, so the values go in exactly as built here.
TEST(ScriptLibrary, FormatFillsItsDirectives) {
  // The number before the colon picks the argument, counted from 0: %1:s takes b and %0:s takes a.
  EXPECT_EQ(HtFormatValues(u"%1:s %0:s", {Variant(u"a"), Variant(u"b")}), u"b a");
  // The precision 3 fills 7 up with zeros to 007. The star takes its width from the arguments, so
  // 4 is used up as the width and 5 is printed in four places.
  EXPECT_EQ(HtFormatValues(u"%.3d|%*d", {Variant(7), Variant(4), Variant(5)}), u"007|   5");
  EXPECT_EQ(HtFormatValues(u"%n", {Variant(1234567.5)}), u"1,234,567.50");
  // For text the precision is an upper bound: abc is cut to two characters.
  EXPECT_EQ(HtFormatValues(u"%.2s", {Variant(u"abc")}), u"ab");
  // Three ways to fail: a directive that does not exist, a width that is too large, and a percent
  // sign with nothing after it.
  EXPECT_ANY_THROW(HtFormatValues(u"%q", {Variant(1)}));
  EXPECT_ANY_THROW(HtFormatValues(u"%99999d", {Variant(1)}));
  EXPECT_ANY_THROW(HtFormatValues(u"%", {}));
}

TEST(ScriptLibrary, ATokenizerErrorInTolerantModeBecomesAnErrorWarning) {
  HtScriptGlobal();
  // Outside tolerant mode the same symbol ends the run with an exception.
  EXPECT_TRUE(StartsWith(ErrorOf(u"begin x := 1 ` end"), "Unexpected symbol `"));
  THtScriptParser tolerant(u"begin x := 1;\r\n y := 2 ` end");
  // Has to be set before Parse, which is where the tokenizer meets the symbol. The script is
  // parsed and never run.
  tolerant.TolerantMode = true;
  tolerant.Parse();
  THtScriptWarnings* w = tolerant.MainUnit->Warnings();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->Count(), 1);
  EXPECT_EQ(w->GetItem(0)->WarningType, THtWarningType::swtError);
  // The symbol stands on the second line of the text and the warning says 1, so source lines count
  // from 0.
  EXPECT_EQ(w->GetItem(0)->SourceLine, 1);
  EXPECT_TRUE(StartsWith(StringToUtf8(w->GetItem(0)->Message), "Unexpected symbol `"));
}

TEST(ScriptLibrary, ClearIntervalClearsOnlyAnAsyncOfTheParser) {
  // nil, 0 and an empty string all mean that there is nothing to clear and are accepted quietly.
  // The number 5 is neither empty nor an object, so it raises.
  EXPECT_EQ(ResultOf(u"begin ClearInterval(nil); r := 1 end"), "Integer 1");
  EXPECT_EQ(ResultOf(u"begin ClearInterval(0); r := 1 end"), "Integer 1");
  EXPECT_EQ(ResultOf(u"var s: string; begin ClearInterval(s); r := 1 end"), "Integer 1");
  EXPECT_TRUE(StartsWith(ErrorOf(u"begin ClearInterval(5) end"), "Variant is not of object type"));
  EXPECT_TRUE(StartsWith(ErrorOf(u"begin ClearInterval() end"), "Parameter count mismatch for function ClearInterval"));
  HtScriptGlobal();
  // The first parser knows pending but is handed ended, which was never added to it. Neither may
  // change: ended is not the parser's, and pending was not the one named.
  THtScriptParser p(u"begin ClearInterval(a) end");
  THtAsync pending;
  THtAsync ended;
  p.AddThread(&pending);
  p.SetVar(u"a", HtVarFromObject(&ended));
  p.Run();
  EXPECT_FALSE(ended.Cleared);
  EXPECT_FALSE(pending.Cleared);
  // The second parser has pending in its list and is handed that same object, so this time the
  // flag is set.
  THtScriptParser q(u"begin ClearInterval(a) end");
  q.AddThread(&pending);
  q.SetVar(u"a", HtVarFromObject(&pending));
  q.Run();
  EXPECT_TRUE(pending.Cleared);
  // Both parsers hold a plain pointer to pending, a local of this test. Locals are destroyed in
  // reverse order, so p outlives pending and would be left with a dangling pointer if it were not
  // removed first.
  q.RemoveThread(&pending);
  p.RemoveThread(&pending);
  // Passing the objects to the scripts gave them handles. These are dropped before the objects go
  // out of scope, so that no handle leads to dead stack memory.
  HtForgetObject(&pending);
  HtForgetObject(&ended);
}

// Records the order in which RegisterAll calls the groups.
class TOrderGlobal : public THtScriptGlobal {
 public:
  // Filled by the overrides below in the order they are called. They do not call the base class,
  // so RegisterAll registers nothing here and leaves the order behind.
  std::vector<std::string> Calls;
  void RegisterBasics() override { Calls.push_back("Basics"); }
  void RegisterTypeHelpers() override { Calls.push_back("TypeHelpers"); }
  void RegisterMagicFuncs() override { Calls.push_back("MagicFuncs"); }
  void RegisterLibraryFuncs() override { Calls.push_back("LibraryFuncs"); }
  void RegisterMathFuncs() override { Calls.push_back("MathFuncs"); }
  void RegisterSystemFuncs() override { Calls.push_back("SystemFuncs"); }
  void RegisterUtilityFuncs() override { Calls.push_back("UtilityFuncs"); }
  void RegisterCommonClasses() override { Calls.push_back("CommonClasses"); }
  void RegisterFileHelpers() override { Calls.push_back("FileHelpers"); }
  void RegisterContainerClasses() override { Calls.push_back("ContainerClasses"); }
  void RegisterDateFuncs() override { Calls.push_back("DateFuncs"); }
};

TEST(ScriptLibrary, RegisterAllCallsTheGroupsInItsOrder) {
  TOrderGlobal g;
  g.RegisterAll();
  // This order is not the one in which the overrides are declared above: the system and utility
  // groups come before the mathematical one, and the library functions come last.
  const std::vector<std::string> expected{"Basics",        "TypeHelpers", "MagicFuncs", "SystemFuncs",
                                          "UtilityFuncs",  "CommonClasses", "MathFuncs", "DateFuncs",
                                          "ContainerClasses", "FileHelpers", "LibraryFuncs"};
  EXPECT_EQ(g.Calls, expected);
  // A global parser answers with itself when asked for its global parser.
  EXPECT_EQ(g.ScriptGlobal(), &g);
}

// Every function of a parser's library (its global functions, then each class's methods)
// as its registration's reading made it, classes by name.
std::vector<std::string> LibraryFunctions(const THtScriptGlobal& G) {
  // The descriptions are copied into strings, so the result stays usable after G is destroyed.
  std::vector<std::string> out;
  auto describe = [&](const std::string& Where, const THtProcList& Procs) {
    THtObjectList list(false);
    Procs.ListProcs(list);
    for (TObject* o : list.List()) {
      const auto* f = static_cast<const TScriptFunc*>(o);
      // A function that does not belong to G gets an extra mark, so a difference in ownership
      // shows up as a difference between strings.
      out.push_back(Where + DescribeRegistration(*f) + (f->Owner == &G ? "" : " another owner"));
    }
  };
  describe("", *G.Procedures());
  THtObjectList classes(false);
  G.Classes()->ListClasses(classes);
  for (TObject* o : classes.List()) {
    const auto* c = static_cast<const TScriptClass*>(o);
    // The class name goes in front, so methods of the same name in two classes stay apart in the
    // list.
    describe(StringToUtf8(c->Name) + ".", c->Methods);
  }
  return out;
}

// The library is built twice, first with each declaration read by the full parser and then with
// the shorter way allowed for plain ones. The two lists of descriptions have to agree entry by
// entry.
TEST(ScriptLibrary, EveryRegistrationReadsAsTheFullParserReadsIt) {
  std::vector<std::string> full;
  {
    // The switch belongs to no parser and would stay on for later tests, so it is turned off both
    // after a normal registration and before an exception is passed on.
    HtSetFullRegistrationParse(true);
    THtScriptGlobal g;
    try {
      g.RegisterAll();
    } catch (...) {
      HtSetFullRegistrationParse(false);
      throw;
    }
    HtSetFullRegistrationParse(false);
    full = LibraryFunctions(g);
  }
  // The counter keeps running across registrations, so its value from before is subtracted.
  const int64_t before = HtPlainRegistrationCount();
  THtScriptGlobal g;
  g.RegisterAll();
  // Nearly all of them are plain.
  EXPECT_GT(HtPlainRegistrationCount() - before, 250);
  const std::vector<std::string> plain = LibraryFunctions(g);
  // Stops the test when the lengths differ, because the loop below uses one index for both lists.
  ASSERT_EQ(plain.size(), full.size());
  // Two empty lists would be equal as well; the lower bound makes sure that a real library was
  // compared.
  EXPECT_GT(plain.size(), 300u);
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], full[i]);
}

TEST(ScriptLibrary, AStandAloneExpressionBuildsSetsWithTheArrayConstructor) {
  // The expressions have no parser of their own, and the array constructor that builds their sets
  // comes from the global parser, so that one is made first.
  HtScriptGlobal();
  auto e = TScriptExpression::CreateAndParse(u"3 in [0, 3]");
  EXPECT_EQ(DescribeValue(e->Calc()), "Boolean True");
  // 7 is neither the listed 0 nor within 1..5, so the range has to be tested by its bounds for the
  // answer to be False.
  auto f = TScriptExpression::CreateAndParse(u"7 in [0, 1..5]");
  EXPECT_EQ(DescribeValue(f->Calc()), "Boolean False");
}

}  // namespace
}  // namespace vyk::tests
