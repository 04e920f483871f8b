// Whole programs and units: the header, uses clauses with unit texts from the host,
// constant and variable sections, routine declarations and the main block's bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptUnit.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Counts OnCreate calls. The tests give each parser its own counter, so Created belongs to a
// single parse.
class TCreateCounter : public THtScriptDebugger {
 public:
  int32_t Created = 0;
  void OnCreate(THtScriptParser*) override { ++Created; }
};

// Parses but does not run. A variable read from the result therefore holds what its declaration
// gave it, until the test calls Run itself. A syntax error leaves as an exception and fails the
// calling test.
std::unique_ptr<THtScriptParser> ParsedText(const String& Text) {
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Parse();
  return p;
}

// What parsing Text raises, or "(no exception)".
std::string ParseFailure(const String& Text) {
  // Built outside the lambda, so only what Parse raises is turned into text, not a failure of the
  // constructor.
  THtScriptParser p(Text);
  return ExceptionMessage([&] { p.Parse(); });
}

// Looking backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan the text. Expected messages are given as prefixes because the real ones may
// go on with details such as the line.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

TEST(ScriptDeclarations, AnEmptyTextMakesNoTreeAndNoOnCreate) {
  // Nothing at all, white space alone and a comment alone must count as the same empty program.
  for (const char16_t* text : {u"", u"  \r\n", u"{ only a comment }"}) {
    // A fresh counter for each text, so that a call made for one cannot hide behind another's
    // count.
    TCreateCounter debugger;
    THtScriptParser p(text);
    p.SetInstanceDebugger(&debugger);
    p.Parse();
    EXPECT_EQ(p.Tree, nullptr) << StringToUtf8(text);
    EXPECT_EQ(debugger.Created, 0) << StringToUtf8(text);
  }
  // The counterpart: a single statement is enough for a tree and exactly one OnCreate, which shows
  // that the zero above is not just a debugger that was never attached.
  TCreateCounter debugger;
  THtScriptParser p(u"x := 1;");
  p.SetInstanceDebugger(&debugger);
  p.Parse();
  EXPECT_NE(p.Tree, nullptr);
  EXPECT_EQ(debugger.Created, 1);
}

TEST(ScriptDeclarations, AProgramHeaderRenamesTheMainUnit) {
  auto p = ParsedText(u"program Demo; x := 1; end.");
  // Unit names are kept in lower case: the header says Demo and demo comes back.
  EXPECT_EQ(p->ProgramName(), u"demo");
  EXPECT_EQ(p->MainUnit->ScriptUnitName(), u"demo");
  EXPECT_EQ(p->UnitbyName(u"demo"), p->MainUnit);
  // The main unit must answer to its new name alone, with no second entry left under this one.
  EXPECT_EQ(p->UnitbyName(u"Program"), nullptr);
  // The "." after the top-level end is text after the program.
  ASSERT_NE(p->MainUnit->Warnings(), nullptr);
  // GetItem below needs an entry to exist, so a wrong count stops the test here.
  ASSERT_EQ(p->MainUnit->Warnings()->Count(), 1);
  const THtScriptWarning* w = p->MainUnit->Warnings()->GetItem(0);
  EXPECT_EQ(w->Message, u"Text after final end - ignored");
  EXPECT_EQ(w->WarningType, THtWarningType::swtWarning);
  // The dot is the 26th character of the text, at zero-based offset 25.
  EXPECT_EQ(w->SourcePos, 26);
  // The text after the end is a warning only: the program still runs. x is never declared, so the
  // assignment itself has to create it.
  p->Run();
  EXPECT_EQ(VarToInteger(p->GetVar(u"x")), 1);
}

TEST(ScriptDeclarations, AMainBlockIsBareStatementsOrOneBlockWithoutTheDot) {
  auto p = ParsedText(u"begin x := 1 end");
  // Without warnings the list is null rather than empty, so callers must check it before asking
  // for its count.
  EXPECT_EQ(p->MainUnit->Warnings(), nullptr);
  p->Run();
  EXPECT_EQ(VarToInteger(p->GetVar(u"x")), 1);
  // After a leading begin the same dot is an error, while after bare statements closed by a stray
  // end it is only a warning. A program header does not change this, as the next line shows.
  EXPECT_TRUE(StartsWith(ParseFailure(u"begin x := 1 end."), "Unexpected token ."));
  EXPECT_TRUE(StartsWith(ParseFailure(u"program p; begin x := 1 end."), "Unexpected token ."));
}

TEST(ScriptDeclarations, VariableSections) {
  // All values are checked without Run, so initialisers take effect while parsing. One initialiser
  // serves every name before the colon, and a section goes on after a semicolon without a second
  // var: s, n and e all belong to the second one.
  auto p = ParsedText(u"var a, b: integer = 5; var s: string = 'x' + 'y'; n: integer = 1 + 2 + 3; e: string;");
  EXPECT_EQ(VarToInteger(p->GetVar(u"a")), 5);
  EXPECT_EQ(VarToInteger(p->GetVar(u"b")), 5);
  EXPECT_EQ(VarToString(p->GetVar(u"s")), u"xy");
  // A chain of + is worked out during the parse: 1 + 2 + 3 gives 6.
  EXPECT_EQ(VarToInteger(p->GetVar(u"n")), 6);
  // A string without an initialiser already holds a string value, not an empty Variant.
  EXPECT_EQ(p->GetVar(u"e").VType(), varUString);
  EXPECT_EQ(p->FindVariable(u"a", false, false)->fDataType, 3);
  EXPECT_EQ(p->FindVariable(u"s", false, false)->fDataType, 258);
  auto arrays = ParsedText(u"var a: array of integer; t: tbytes;");
  // An array's code is 8192 plus the code of its element: 8192 + 3 for integer here, and 8192 + 17
  // for the bytes of tbytes below.
  EXPECT_EQ(arrays->FindVariable(u"a", false, false)->fDataType, 8195);
  EXPECT_EQ(arrays->FindVariable(u"t", false, false)->fDataType, 8209);
  // Without a colon the type name is one more variable.
  auto loose = ParsedText(u"var a integer;");
  EXPECT_NE(loose->FindVariable(u"a", false, false), nullptr);
  EXPECT_NE(loose->FindVariable(u"integer", false, false), nullptr);
}

TEST(ScriptDeclarations, ConstantsUntypedAndTyped) {
  // The name after the first semicolon continues the section without repeating const.
  auto p = ParsedText(u"const k = 5; name = 'n'; const t: integer = 7;");
  Variant v;
  ASSERT_TRUE(p->Consts()->FindConst(u"k", v));
  EXPECT_EQ(VarToInteger(v), 5);
  ASSERT_TRUE(p->Consts()->FindConst(u"name", v));
  EXPECT_EQ(VarToString(v), u"n");
  // Giving a constant a type moves it out of the constant table: t is stored as a variable with an
  // initial value. Code that looks for constants by name has to search both places.
  EXPECT_FALSE(p->Consts()->FindConst(u"t", v));
  TExVariable* t = p->FindVariable(u"t", false, false);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->fDataType, 3);
  EXPECT_EQ(VarToInteger(t->FValue), 7);
  // A constant's name is a value token too.
  auto chained = ParsedText(u"const a = 3; const b = a; var c: integer = a;");
  // b takes the value of a when it is declared, so the table holds 3 under both names. A
  // variable's initialiser can use the constant in the same way.
  ASSERT_TRUE(chained->Consts()->FindConst(u"b", v));
  EXPECT_EQ(VarToInteger(v), 3);
  EXPECT_EQ(VarToInteger(chained->GetVar(u"c")), 3);
}

TEST(ScriptDeclarations, ValueTokens) {
  // A literal as written in the script, the Variant type it must produce and its value as text.
  struct TCase {
    const char16_t* Literal;
    TVarType Type;
    const char* Text;
  };
  // The kind of a number follows from its value as well as its spelling. A real without a fraction
  // becomes whole, so 2.0 is an Integer, but 2147483647.0 becomes an Int64 although it would fit
  // an Integer. 4000000000 is too large for a signed 32-bit number and fits an unsigned one, hence
  // LongWord; with a minus sign it needs Int64.
  const TCase kCases[] = {
      {u"2.0", varInteger, "2"},
      {u"2147483647.0", varInt64, "2147483647"},
      {u"2.5", varDouble, "2.5"},
      {u"7", varInteger, "7"},
      {u"4000000000", varLongWord, "4000000000"},
      {u"-4000000000", varInt64, "-4000000000"},
      {u"'text'", varUString, "text"},
      {u"true", varBoolean, "True"},
      {u"null", varNull, ""},
  };
  for (const TCase& c : kCases) {
    auto p = ParsedText(String(u"const k = ") + c.Literal + u";");
    Variant v;
    ASSERT_TRUE(p->Consts()->FindConst(u"k", v)) << StringToUtf8(c.Literal);
    EXPECT_EQ(v.VType(), c.Type) << StringToUtf8(c.Literal);
    // Null is checked by type alone; the text in its row is not compared.
    if (!v.IsNull()) {
      EXPECT_EQ(StringToUtf8(VarToString(v)), c.Text) << StringToUtf8(c.Literal);
    }
  }
}

TEST(ScriptDeclarations, TypeNames) {
  struct TCase {
    const char16_t* Name;
    int32_t Code;
  };
  // Several names share one code, so a code cannot be turned back into the name that was written:
  // set reads as integer, pointer as int64 and json as a string. tbytes is the array code plus
  // that of byte, 8192 + 17 = 8209. An empty name has a code of its own, 13.
  const TCase kCases[] = {{u"integer", 3},   {u"set", 3},        {u"int64", 20},   {u"pointer", 20}, {u"cardinal", 19},
                          {u"word", 2},      {u"byte", 17},      {u"char", 18},    {u"boolean", 11}, {u"single", 4},
                          {u"double", 5},    {u"extended", 10},  {u"currency", 6}, {u"tdatetime", 7}, {u"json", 258},
                          {u"ansistring", 256}, {u"pchar", 8},   {u"variant", 12}, {u"array", 8192}, {u"tbytes", 8209},
                          {u"tstringlist", 22}, {u"", 13}};
  for (const TCase& c : kCases) EXPECT_EQ(THtScriptParser::TypeCodeOfName(c.Name), c.Code) << StringToUtf8(c.Name);
}

TEST(ScriptDeclarations, RoutineHeadersParametersAndDefaults) {
  auto p = ParsedText(
      u"// doubles\r\nfunction f(a, b: integer; c: string = 'x'): string; begin result := c end;\r\n"
      u"procedure g(var a: integer; const b: integer); begin end;");
  TScriptFunc* f = p->FindFunction(u"f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ParamCount, 3);
  // c has a default and may be left out of a call, so two of the three parameters are required.
  EXPECT_EQ(f->MinParamCount, 2);
  // The type after a group of names applies to each of them: a and b are both integers.
  EXPECT_EQ(f->Params[0].ParamType, 3);
  EXPECT_EQ(f->Params[1].ParamType, 3);
  EXPECT_EQ(f->Params[2].ParamType, 258);
  EXPECT_EQ(f->Params[0].Name, u"a");
  // An empty Variant marks a parameter that has no default.
  EXPECT_TRUE(f->Params[0].DefaultValue.IsEmpty());
  EXPECT_EQ(VarToString(f->Params[2].DefaultValue), u"x");
  EXPECT_EQ(f->ResultType, 258);
  EXPECT_EQ(f->DeclaredResultType, u"string");
  // The header is kept as written, up to the semicolon after the result type and without the body.
  EXPECT_EQ(f->Declaration, u"function f(a, b: integer; c: string = 'x'): string;");
  // The comment just before the header becomes the description, with its slashes.
  EXPECT_EQ(f->Description, u"// doubles");
  EXPECT_NE(f->Body(), nullptr);
  // Lines count from zero: the header stands on the second line of the text.
  EXPECT_EQ(f->DeclarationLine, 1);
  // The locals are the parameters and the result.
  ASSERT_EQ(f->LocalVars->Count(), 4);
  // The result comes after the parameters, so parameter indexes and local indexes agree: a, b and
  // c are 0 to 2 and result is 3.
  EXPECT_EQ(f->LocalVars->GetVar(3)->Name, u"result");
  TScriptFunc* g = p->FindFunction(u"g");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->Params[0].VarFlag);
  // Only var sets the flag; const leaves it clear.
  EXPECT_FALSE(g->Params[1].VarFlag);
  // Result type 0 marks a procedure.
  EXPECT_EQ(g->ResultType, 0);
  // Routines are listed in the order in which they were declared.
  EXPECT_EQ(p->FLocalProcList, (std::vector<TScriptFunc*>{f, g}));
}

TEST(ScriptDeclarations, LocalVariableSections) {
  auto p = ParsedText(u"procedure g; var i, j: integer = 4; s: string; begin end;");
  TScriptFunc* g = p->FindFunction(u"g");
  ASSERT_NE(g, nullptr);
  // A procedure has no result slot, so the locals are just i, j and s.
  ASSERT_EQ(g->LocalVars->Count(), 3);
  EXPECT_EQ(g->LocalVars->GetVar(1)->fDataType, 3);
  EXPECT_EQ(g->LocalVars->GetVar(2)->fDataType, 258);
  // One initial value per local, at the same index as in LocalVars.
  ASSERT_EQ(g->LocalVarsValues.size(), 3u);
  EXPECT_EQ(VarToInteger(g->LocalVarsValues[0]), 4);
  EXPECT_EQ(VarToInteger(g->LocalVarsValues[1]), 4);
  // Unlike a global string, a local one without an initialiser stays empty here after parsing.
  EXPECT_TRUE(g->LocalVarsValues[2].IsEmpty());
}

TEST(ScriptDeclarations, AThirtyFirstParameterIsRefused) {
  String params;
  // Builds "p0, p1, ..., p30": 31 names in a single group, so the limit counts names and not
  // groups.
  for (int32_t i = 0; i < 31; ++i) params += (i ? u", p" : u"p") + AsciiToString(std::to_string(i));
  EXPECT_TRUE(StartsWith(ParseFailure(u"procedure f(" + params + u": integer); begin end;"), "Too many parameters"));
  // Cutting at the last comma drops p30 and leaves 30 names, the largest number accepted. Both
  // sides of the limit are tested with otherwise equal headers.
  params.resize(params.rfind(u','));
  auto p = ParsedText(u"procedure f(" + params + u": integer); begin end;");
  EXPECT_EQ(p->FindFunction(u"f")->ParamCount, 30);
}

TEST(ScriptDeclarations, TheImplementationCompletesTheInterface) {
  // Outside an interface a second body for a name is an error even when the case differs. The
  // message shows the name as the second declaration spells it.
  EXPECT_TRUE(StartsWith(ParseFailure(u"function f: integer; begin end; function F: integer; begin end;"),
                         "Duplicate function declaration: F "));
  auto p = ParsedText(
      u"unit Tools; interface\r\nfunction f(a: integer): integer;\r\n"
      u"implementation\r\nfunction f(a: integer): integer; begin result := a end;\r\nend.");
  EXPECT_EQ(p->MainUnit->ScriptUnitName(), u"tools");
  // Only a program header sets the program name; a unit header names the main unit alone.
  EXPECT_TRUE(p->ProgramName().empty());
  TScriptFunc* f = p->FindFunction(u"f");
  ASSERT_NE(f, nullptr);
  // Both declarations end in a single function: the interface makes it public and the
  // implementation gives it its body.
  EXPECT_TRUE(f->IsPublic);
  EXPECT_EQ(f->ParamCount, 1);
  EXPECT_NE(f->Body(), nullptr);
  EXPECT_EQ(f->DeclarationLine, 1);
  // The two places are kept apart, both counted from zero: the interface line is 1 and the line
  // with the body is 3.
  EXPECT_EQ(f->ImplementationLine, 3);
  // An interface not followed by an implementation.
  EXPECT_TRUE(StartsWith(ParseFailure(u"unit u; interface var a: integer; begin x := 1 end;"), "Unexpected token begin"));
}

TEST(ScriptDeclarations, ExternalRoutinesAreKeptUnbound) {
  auto p = ParsedText(
      u"function f: integer; external 'lib.dll';\r\n"
      u"function h(a: integer): integer; external 'lib.dll' name 'g';\r\nx := 1;");
  TScriptFunc* f = p->FindFunction(u"f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->IsExternal);
  EXPECT_EQ(f->DllName, u"lib.dll");
  TScriptFunc* h = p->FindFunction(u"h");
  ASSERT_NE(h, nullptr);
  // The name clause replaces the routine's own name, while the lookup above still finds it by its
  // declared name h. Do not use Name() as the key for finding an external routine again.
  EXPECT_EQ(h->Name(), u"g");
  EXPECT_EQ(h->ParamCount, 1);
  // Only routines with a body belong to this list; external ones are left out.
  EXPECT_TRUE(p->FLocalProcList.empty());
  // The declarations go on after the clause: the main block is read.
  p->Run();
  EXPECT_EQ(VarToInteger(p->GetVar(u"x")), 1);
}

TEST(ScriptDeclarations, UnitsComeFromTheHost) {
  // Declared before the parser, since the callback fills it by reference and must not outlive it.
  std::vector<std::string> asked;
  // Stands in for the host: true with Text filled in supplies a unit, false says that there is
  // none of that name.
  auto supply = [&](THtScriptParser*, const String& Name, String& Text) {
    asked.push_back(StringToUtf8(Name));
    if (Name == u"lib") {
      // The unit names itself and also more, which names lib again, so loading has to cope with
      // both a self reference and a cycle.
      Text = u"unit lib; uses lib, more; var libvar: integer = 7; const libk = 2; begin x := 99 end.";
      return true;
    }
    if (Name == u"more") {
      Text = u"unit more; uses lib; var morevar: integer = 3;";
      return true;
    }
    return false;
  };
  THtScriptParser p(u"program main; uses main, lib, Lib; x := libvar + libk;");
  // The callback must be set before Parse, because uses clauses are resolved while parsing.
  p.SetOnGetUnit(supply);
  p.Parse();
  p.Run();
  // The unit's own main block is not read; it and the unit it names load once.
  EXPECT_EQ(VarToInteger(p.GetVar(u"x")), 9);
  // The program does not name more itself; its variable arrives through lib.
  EXPECT_EQ(VarToInteger(p.GetVar(u"morevar")), 3);
  // The host is asked once per unit whatever the case or the number of mentions, and never for
  // main, which is the program itself.
  EXPECT_EQ(asked, (std::vector<std::string>{"lib", "more"}));
  ASSERT_NE(p.UnitbyName(u"lib"), nullptr);
  EXPECT_TRUE(p.UnitbyName(u"lib")->Processed);
  // The main unit counts too: main, lib and more.
  EXPECT_EQ(p.UnitCount(), 3);
  // No host event: nothing is looked for anywhere else.
  EXPECT_TRUE(StartsWith(ParseFailure(u"program p; uses nothere; x := 1;"), "Unit nothere not found"));
}

TEST(ScriptDeclarations, AUsesChainIsBounded) {
  // Kept outside the lambda below so that the parser's state can be examined after the exception.
  THtScriptParser p(u"program p; uses u0;");
  p.SetOnGetUnit([](THtScriptParser*, const String& Name, String& Text) {
    // Drops the leading u to get the number. For u0 the text becomes "unit u0; uses u1;", so every
    // unit asks for a new one and the chain would never end by itself.
    const int32_t n = std::stoi(StringToUtf8(Name.substr(1)));
    Text = u"unit " + Name + u"; uses u" + AsciiToString(std::to_string(n + 1)) + u";";
    return true;
  });
  const std::string message = ExceptionMessage([&] { p.Parse(); });
  EXPECT_TRUE(StartsWith(message, "Units nested too deeply")) << message;
  // The main unit and 16 others: the depth limit, not a repeated name, is what stops the chain.
  EXPECT_EQ(p.UnitCount(), 17);
  // The parser's own tokenizer is back.
  EXPECT_EQ(p.Tokenizer->ScriptUnit, p.MainUnit);
}

TEST(ScriptDeclarations, MessageTable) {
  struct TCase {
    const char16_t* Text;
    const char* Message;
  };
  // Each text breaks at one point, so its message shows which check fired. Some mistakes are
  // reported by a neighbouring rule: an unknown name used as a value gives "const name expected",
  // the same as a missing name after const.
  const TCase kCases[] = {
      {u"const 5;", "const name expected"},
      {u"const k 5;", "= or : expected"},
      {u"const k: integer 5;", "= expected"},
      {u"const k = 1 x", "; expected"},
      {u"var a: integer = 1 x = 2;", "x is not allowed in var declaration"},
      {u"var s: string = 'x' - 'y';", "Only + is allowed in var declaration"},
      {u"var a: integer; var a: string;", "Variable a already declared"},
      {u"var , a: integer;", "Variable expected"},
      {u"var : integer;", "Variable name expected"},
      {u"var a: array integer;", "of expected"},
      {u"var a: integer x", "; expected"},
      {u"const k = nothing;", "const name expected"},
      {u"const k = (;", "Not a value token"},
      {u"function ;", "Function name expected"},
      {u"function f x;", "; expected but x found"},
      {u"function f(5);", ") expected"},
      {u"function f(a b);", "',' expected"},
      {u"function f(a: 5);", "Type name expected"},
      {u"function f(a: integer 5);", ") expected"},
      {u"function f(a: integer = );", "Default value expected"},
      {u"function f(a: integer = 1 2);", "; or ) expected"},
      {u"function f(a) x", "; or : expected"},
      {u"function f: ;", "Function result type expected"},
      {u"function f: integer x;", "; expected but x found"},
      {u"function f; 5", "begin or external expected"},
      {u"function f; begin x := 1; until", "end expected but 'until' found"},
      {u"function f; begin end x", "; expected"},
      {u"function f; external 5;", "DLL name expected"},
      {u"function f; external 'a' 5", "; expected"},
      {u"function f; external 'a' foo 'b';", "'name' expected"},
      {u"function f; external 'a' name 5;", "DLL function name expected"},
  };
  for (const TCase& c : kCases) {
    // A text that parses gives "(no exception)", which matches none of the expected prefixes and
    // so fails as well.
    const std::string message = ParseFailure(c.Text);
    EXPECT_TRUE(StartsWith(message, c.Message)) << StringToUtf8(c.Text) << " gives " << message;
  }
}

TEST(ScriptDeclarations, ARoutineCutShortByTheEndOfTheTextRegistersNothing) {
  auto p = ParsedText(u"function f");
  // The text ends right after the name: no error is raised and no function is registered.
  EXPECT_EQ(p->FindFunction(u"f"), nullptr);
  auto q = ParsedText(u"procedure g(a: integer)");
  ASSERT_NE(q->FindFunction(u"g"), nullptr);
  // Here the text lasts to the end of the parameter list, and that is enough: g is registered with
  // its parameter although no semicolon or body follows.
  EXPECT_EQ(q->FindFunction(u"g")->ParamCount, 1);
}

TEST(ScriptDeclarations, RegisteredDeclarationsWithoutParametersReadWhole) {
  // This parser is never run; it only holds the registrations.
  THtScriptParser p(u"");
  TScriptFunc* beep = p.RegisterFunc(u"Beep", &p, nullptr, nullptr, true, false, false);
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->ParamCount, 0);
  // A registration needs no leading keyword. Without a result type it is recorded as a procedure.
  EXPECT_EQ(beep->Declaration, u"procedure Beep");
  TScriptFunc* now = p.RegisterFunc(u"Stamp: TDateTime;", &p, nullptr, nullptr, true, false, false);
  EXPECT_EQ(now->ResultType, 7);
  // The lookup ignores case and returns the very object that RegisterFunc gave back.
  EXPECT_EQ(p.FindFunction(u"stamp"), now);
}

// Registrations read by the full declaration parser only while it lives.
struct TFullRegistrationParse {
  // The switch is global to the process. The destructor turns it off on every way out of the
  // scope, but sets it to false rather than to its former value, so nested guards would end the
  // outer one early.
  TFullRegistrationParse() { HtSetFullRegistrationParse(true); }
  ~TFullRegistrationParse() { HtSetFullRegistrationParse(false); }
};

// The registration as a global function and as a method, or the error it raises.
std::string RegisteredAs(THtScriptParser& P, const String& Declaration) {
  try {
    std::string global = DescribeRegistration(*P.RegisterFunc(Declaration, &P, nullptr, nullptr, true, false, false));
    // No parser is passed, so the function belongs to the caller and is freed here. The global one
    // above is left to P.
    std::unique_ptr<TScriptFunc> method(P.RegisterFunc(Declaration, nullptr, nullptr, nullptr, false, false, true));
    return global + " | " + DescribeRegistration(*method);
  } catch (const EHtScriptException& e) {
    // An error becomes part of the answer, so both ways of reading must also refuse the same texts
    // with the same message. If the global registration fails, the method is not tried.
    return "error " + StringToUtf8(e.Message());
  }
}

TEST(ScriptDeclarations, PlainRegistrationsReadAsTheFullParserReadsThem) {
  struct TCase {
    const char16_t* Text;
    // Read without the full parser (twice: as a global function and as a method).
    bool Plain;
  };
  // The third field is about the route taken and not about success; rows marked false may be valid
  // or may raise an error. Some pairs mark a limit: Many has 30 parameters and is read directly,
  // while TooMany adds d0 as the 31st and goes to the full parser.
  const TCase kCases[] = {
      {u"Beep", true},
      {u"Beep;", true},
      {u"Stamp: TDateTime;", true},
      {u"Create()", true},
      {u"Add(const FileName: string; const ArchiveFileName: string = ''; Compression: Integer = 8)", true},
      // The modifier belongs to the name after it only.
      {u"Exchange(var a, b: Integer)", true},
      {u"Pair(a, var b: Integer; const c: string = 'x y'): Boolean", true},
      {u"Opt(a: Boolean = true; b: Boolean = False; o: TObject = nil; v: variant = NULL): TObject", true},
      {u"  Spaced ( a : integer ; b : string ) : string ;  ", true},
      // A parameter without a default after one with a default counts as required.
      {u"Later(a: integer = 1; b: integer)", true},
      {u"Obj(o: TObject; u: TNoSuchClass; x: THtXMLNode): TObject", true},
      {u"Text(s: hstring; w: WideString; b: TBytes; d: TDateTime; e: Extended; c: Cardinal): TBytes", true},
      {u"Many(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, c0, c1, c2, c3, c4, "
       u"c5, c6, c7, c8, c9: integer)",
       true},
      // Names up to 64 characters are read in place; a longer one goes to the full parser.
      {u"A234567890123456789012345678901234567890123456789012345678901234(B234567890123456789012345678901234567890"
       u"123456789012345678901234: Integer = 7): TDateTime",
       true},
      // Whatever else the full parser reads.
      {u"A2345678901234567890123456789012345678901234567890123456789012345(b: Integer): Integer", false},
      {u"Long(B2345678901234567890123456789012345678901234567890123456789012345: Integer)", false},
      {u"Integer(v: variant): Integer", false},
      {u"RoundTo(const AValue: Extended; const ADigit: integer = -2): extended", false},
      {u"Sum(a: array of Integer): Integer", false},
      {u"Dotted.Name(a: integer)", false},
      {u"Two(a: integer;\n b: integer)", false},
      {u"Tabbed(a:\tinteger)", false},
      {u"Commented(a: integer { why }): integer", false},
      {u"Untyped(a; b: integer)", false},
      {u"Quote(s: string = 'it''s')", false},
      {u"Hex(a: integer = $10)", false},
      {u"Octal(a: integer = 010)", false},
      {u"Half(a: Double = 0.5)", false},
      {u"Big(a: Int64 = 12345678901)", false},
      {u"Arrow(a: integer => 1)", false},
      {u"Named(a: integer = Width)", false},
      {u"N\u00e4me(a: integer)", false},
      {u"Out(out a: integer)", false},
      {u"Open(a: integer", false},
      {u"(a: integer)", false},
      {u"Assigned(a := 1)", false},
      {u"Trailing(a: integer); x", false},
      {u"TooMany(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, c0, c1, c2, c3, c4, "
       u"c5, c6, c7, c8, c9, d0: integer)",
       false},
  };
  // Parsers made after the global parser look there for a second global function of a
  // name too, whichever test built it.
  HtScriptGlobal();
  for (const TCase& c : kCases) {
    // Two new parsers for each text, because registering the same global name twice in one parser
    // is refused as a duplicate.
    THtScriptParser full(u"");
    THtScriptParser plain(u"");
    std::string expected;
    {
      // Must end before the plain parser's turn, or both answers would come from the full parser
      // and agree without proving anything.
      TFullRegistrationParse only;
      expected = RegisteredAs(full, c.Text);
    }
    // The counter keeps growing from row to row, so only the difference across the next call
    // counts.
    const int64_t before = HtPlainRegistrationCount();
    EXPECT_EQ(RegisteredAs(plain, c.Text), expected) << StringToUtf8(c.Text);
    // RegisteredAs registers each text twice, so a plain text adds 2 and one left to the full
    // parser adds 0. Read after the call above, which does the registering.
    EXPECT_EQ(HtPlainRegistrationCount() - before, c.Plain ? 2 : 0) << StringToUtf8(c.Text);
  }
  // A second global function of a name is refused as before.
  THtScriptParser p(u"");
  RegisteredAs(p, u"Dup(a: integer)");
  // dup collides with Dup despite the different case and parameter type, so there is no
  // overloading by signature.
  EXPECT_EQ(RegisteredAs(p, u"dup(b: string)"),
            "error Error registering function dup(b: string): Duplicate function declaration: dup  at line 1");
}

}  // namespace
}  // namespace vyk::tests
