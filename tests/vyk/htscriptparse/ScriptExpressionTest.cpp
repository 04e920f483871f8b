// The expression compiler: the postfix list of an expression as a readable dump, the
// names it resolves, the short-circuit markers, late binding, its limits and messages,
// and the small public operations of an expression.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ExpressionDump.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/Errors.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// Without members: the tests need just a native class whose name the parser knows, so that
// TWidget.Create(1) compiles as a call on a class.
class TWidget : public TObject {};

const THtNativeClass* WidgetClass() {
  // Static, so the class is registered once and all fixtures share the same description.
  static const THtNativeClass* c = HtRegisterNativeClass<TWidget>(u"TWidget", u"Widgets");
  return c;
}

// The body of every function registered here. It can be empty because these tests look at the
// compiled items and do not calculate them.
void Nothing(THtScriptParser*, TScriptStack&, int32_t, int32_t, Variant&) {}

// A parser over Text, standing on its first token, with a few names registered.
struct TCompilerFixture {
  explicit TCompilerFixture(const String& Text) : Parser(Text) {
    HtScriptGlobal();
    // Names the parser does not have itself are looked up here; this is where Assigned, Integer(v)
    // and global constants come from.
    Parser.fScriptGlobal = HtScriptGlobal();
    Parser.RegisterClass(String(), nullptr, WidgetClass());
    Parser.RegisterConst(u"Ten", Variant(int32_t{10}));
    // A set literal compiles into a call of this name, so it has to be registered; -1 accepts any
    // number of elements.
    Parser.RegisterMagicFunc(u"_createarray", Nothing, -1, u"function _createarray(...): variant");
    TScriptFunc* one = Parser.RegisterMagicFunc(u"One", Nothing, 1, u"function One(a: integer): integer");
    // Makes the argument compulsory, so that One() is refused with "Expected 1 found 0".
    one->MinParamCount = 1;
    Parser.RegisterMagicFunc(u"Any", Nothing, -1, u"function Any(...): integer");
    Parser.Tokenizer->NextNonSpace();
  }
  // Starts at the current token, so a test can step the tokenizer on and compile the next
  // expression of the same text.
  std::unique_ptr<TScriptExpression> Compile() { return Parser.NewExpression(); }
  THtScriptParser Parser;
};

std::string Compiled(const String& Text) {
  TCompilerFixture f(Text);
  // Declared after the fixture, so the expression is destroyed while its parser still exists.
  std::unique_ptr<TScriptExpression> e = f.Compile();
  return DumpItems(*e);
}

std::string CompileError(const String& Text) {
  TCompilerFixture f(Text);
  // A text that compiles after all gives "(no exception)", which then fails the comparison.
  return ExceptionMessage([&] { f.Compile(); });
}

// Expected is a dump of the items in the list tests and a complete message, with its line, in the
// test of messages.
struct TCompileCase {
  const char16_t* Text;
  const char* Expected;
};

// In the dumps a call shows its argument count after a slash, "unbound:" marks a function not
// found yet, a leading dot marks a member, ":i64" and ":f" mark Int64 and floating literals, and
// "?3" is a short-circuit marker naming item 3.
TEST(ScriptExpression, PostfixListsOfTheTable) {
  // An operator is written once its operands are complete and no stronger operator follows. In 1 +
  // 2 * 3 the plus waits for the product, giving 1 2 3 * +. In 1 - 2 - 3 the equal priority lets
  // the first minus out before the 3, which keeps grouping from the left. Not binds tighter than
  // =, so not a = b is (not a) = b. 2147483647 is already an Int64 item; 2147483646 is the largest
  // that is not.
  const TCompileCase kCases[] = {
      {u"1 + 2 * 3", "1 2 3 * +"},
      {u"1 - 2 - 3", "1 2 - 3 -"},
      {u"(1 + 2) * 3", "1 2 + 3 *"},
      {u"not a = b", "a not b ="},
      {u"a not in b", "a b not in"},
      {u"a in b", "a b in"},
      {u"-x", "x neg"},
      {u"+x", "x"},
      {u"a * -x", "a x neg *"},
      {u"a div b mod c shl d shr e xor f", "a b div c mod d shl e shr f xor"},
      {u"a is b", "a b is"},
      {u"1..5", "1 5 .."},
      {u"a <> b", "a b <>"},
      {u"a >= b", "a b >="},
      {u"a <= b", "a b <="},
      {u"a > b", "a b >"},
      {u"a < b", "a b <"},
      {u"f(1, 2)", "1 2 unbound:f/2"},
      {u"f()", "unbound:f/0"},
      {u"One(5)", "5 call:One/1"},
      {u"Any(1, 2, 3, 4)", "1 2 3 4 call:Any/4"},
      {u"obj.Name", "obj .Name/0"},
      {u"obj.Items[3]", "obj 3 .Items/1"},
      {u"obj.Run(1, 2).Done", "obj 1 2 .Run/2 .Done/0"},
      {u"a[1][2]", "a 1 .[/1 2 .[/1"},
      {u"f(1)[2]", "1 unbound:f/1 2 .[/1"},
      {u"[1, 2, 3]", "1 2 3 call:_createarray/3"},
      {u"[]", "call:_createarray/0"},
      {u"TWidget.Create(1)", "none 1 TWidget.Create/1"},
      {u"2147483646", "2147483646"},
      {u"2147483647", "2147483647:i64"},
      {u"(-2147483646)", "-2147483646"},
      {u"(-2147483647)", "-2147483647:i64"},
      {u"-2147483646", "2147483646 neg"},
      {u"1.5", "1.5:f"},
      {u"'a' + \"b\"", "'a' 'b' +"},
      {u"true or False", "true ?3 false or"},
      {u"Ten + 1", "10 1 +"},
      {u"integer", "3"},
      {u"array", "8192"},
      // The built-in table holds Integer(v).
      {u"integer(x)", "x call:Integer/1"},
      {u"p^", "p ^"},
      {u"f(x)^", "x unbound:f/1 ^"},
      {u"@One", "@One"},
      {u"@v", "v @"},
      {u"x {comment} + // line\n 1", "x 1 +"},
      {u"a then b", "a"},
      {u"a; b", "a"},
      {u"a, b", "a"},
      {u"a + b, c", "a b +"},
      {u"a) + b", "a"},
  };
  for (const TCompileCase& c : kCases) EXPECT_EQ(Compiled(c.Text), c.Expected) << StringToUtf8(c.Text);
}

// Deliberate departures: a sign after a comparison or a Boolean operator stands in prefix
// position, and prefix operators in a row each apply to what follows.
TEST(ScriptExpression, PrefixOperatorsWhereTheyHaveNoLeftOperand) {
  // A minus after another operator has no left operand, so it becomes neg, while a plus there adds
  // no item. Prefix operators wait for their operand and come out nearest first: not -a gives a
  // neg not.
  const TCompileCase kCases[] = {
      {u"a = -x", "a x neg ="},
      {u"a = +x", "a x ="},
      {u"a and -x", "a ?4 x neg and"},
      {u"1..-x", "1 x neg .."},
      {u"- -x", "x neg neg"},
      {u"not not a", "a not not"},
      {u"not -a", "a neg not"},
      {u"a - -b", "a b neg -"},
  };
  for (const TCompileCase& c : kCases) EXPECT_EQ(Compiled(c.Text), c.Expected) << StringToUtf8(c.Text);
}

// Deliberately every and and every or gets a marker, each naming its operator's index.
TEST(ScriptExpression, ShortCircuitMarkersOnEveryAndAndOr) {
  // Markers are items too and count in the numbering. For a and b and c the list is a 0, marker 1,
  // b 2, and 3, marker 4, c 5, and 6, so the markers name 3 and 6.
  const TCompileCase kCases[] = {
      {u"a and b and c", "a ?3 b and ?6 c and"},
      {u"a or b", "a ?3 b or"},
      {u"a or b and c", "a ?6 b ?5 c and or"},
      {u"Assigned(o) and o.X and y", "o call:Assigned/1 ?5 o .X/0 and ?8 y and"},
      {u"(a and b) or c", "a ?3 b and ?6 c or"},
      {u"f(a and b, c)", "a ?3 b and c unbound:f/2"},
      {u"a + b", "a b +"},
  };
  for (const TCompileCase& c : kCases) EXPECT_EQ(Compiled(c.Text), c.Expected) << StringToUtf8(c.Text);
  // An operator's left index follows the items the markers moved.
  TCompilerFixture f(u"a or b and c");
  // The items are a 0, marker 1, b 2, marker 3, c 4, and 5, or 6. Without markers b would be item
  // 1; LeftIndex must give its final place.
  auto e = f.Compile();
  EXPECT_EQ(e->GetItem(5)->LeftIndex, 2);  // and: its left operand ends at b
  EXPECT_EQ(e->GetItem(6)->LeftIndex, 0);  // or: at a
}

TEST(ScriptExpression, ItemFieldsAndPositions) {
  // Source positions count from 1: the dot is at 4, Items ends at 9, and the literal with its
  // quotes takes 16 to 18.
  TCompilerFixture f(u"obj.Items[3] + 'x'");
  auto e = f.Compile();
  ASSERT_EQ(DumpItems(*e), "obj 3 .Items/1 'x' +");
  // A member call reaches from its dot to the end of its name.
  EXPECT_EQ(e->GetItem(2)->ScriptPos.X, 4);
  EXPECT_EQ(e->GetItem(2)->ScriptPos.Y, 9);
  EXPECT_FALSE(e->GetItem(2)->Nullable);
  EXPECT_EQ(e->GetItem(3)->ScriptPos.X, 16);
  EXPECT_EQ(e->GetItem(3)->ScriptPos.Y, 18);
  EXPECT_EQ(e->GetItem(4)->Proc, &TScriptExpression::OpPlus);
  // Item 3, the literal, is the right operand, so the left operand ends at item 2, the member
  // call, and not at obj.
  EXPECT_EQ(e->GetItem(4)->LeftIndex, 2);
  EXPECT_EQ(e->Line, 0);
  EXPECT_EQ(e->ScriptUnit, f.Parser.MainUnit);
  // The operators + - * / have handlers of their own; div, unary minus and ^ share OpGeneral.
  const std::vector<std::pair<const char16_t*, TOpProc>> procs = {
      {u"a - b", &TScriptExpression::OpMinus}, {u"a * b", &TScriptExpression::OpMul},
      {u"a / b", &TScriptExpression::OpDiv},   {u"a div b", &TScriptExpression::OpGeneral},
      {u"-a", &TScriptExpression::OpGeneral},  {u"a^", &TScriptExpression::OpGeneral},
  };
  for (const auto& [text, proc] : procs) {
    TCompilerFixture g(text);
    auto x = g.Compile();
    // In a postfix list the outermost operator is the last item.
    EXPECT_EQ(x->GetItem(x->ItemsCount - 1)->Proc, proc) << StringToUtf8(text);
  }
}

TEST(ScriptExpression, ConstantsBecomeLiterals) {
  struct TConstCase {
    Variant Value;
    const char* Expected;
  };
  // The kind of the constant decides the literal, not its size: a UInt64 9 stays an Int64 item.
  // LongWord 4294967295 keeps its 32 bits and reads as -1 when signed. Currency counts
  // ten-thousandths, so 15000 is 1.5. Empty and Null both become the empty string.
  const TConstCase kCases[] = {
      {Variant(), "''"},
      {Variant::Null(), "''"},
      {Variant(int32_t{7}), "7"},
      {Variant::FromShortInt(-3), "-3"},
      {Variant::FromByte(200), "200"},
      {Variant::FromWord(60000), "60000"},
      {Variant::FromLongWord(4294967295u), "-1"},
      {Variant(int64_t{5000000000}), "5000000000:i64"},
      {Variant::FromUInt64(9), "9:i64"},
      {Variant::FromSingle(0.5f), "0.5:f"},
      {Variant(2.25), "2.25:f"},
      {Variant::FromCurrency(15000), "1.5:f"},
      {Variant::FromDate(2.0), "2:f"},
      {Variant(u"text"), "'text'"},
      {Variant::FromOleStr(u"ole"), "'ole'"},
      {Variant::FromAnsi("ansi"), "'ansi'"},
      {Variant(true), "true"},
      {HtVarFromObject(nullptr), "0"},
  };
  for (const TConstCase& c : kCases) {
    TCompilerFixture f(u"k");
    // Registered before compiling; otherwise k would become a variable.
    f.Parser.RegisterConst(u"k", c.Value);
    EXPECT_EQ(DumpItems(*f.Compile()), c.Expected) << c.Expected;
  }
  // SmallInt is not among the kinds a constant may have, although the narrower ShortInt is.
  TCompilerFixture small(u"k");
  small.Parser.RegisterConst(u"k", Variant::FromSmallInt(1));
  EXPECT_EQ(ExceptionMessage([&] { small.Compile(); }), "Incorrect const type at line 1");
  // A constant of the global parser, when the parser has none of its own.
  THtScriptGlobal* global = HtScriptGlobal();
  // The global parser is shared by the whole process and the constant stays in it, so its name
  // must not clash with names in other tests.
  global->RegisterConst(u"GlobalSeven", Variant(int32_t{7}));
  EXPECT_EQ(Compiled(u"GlobalSeven"), "7");
}

TEST(ScriptExpression, NamesBecomeVariablesOfTheParser) {
  TCompilerFixture f(u"Alpha + alpha");
  auto e = f.Compile();
  // Names are compared without regard to case, so both spellings lead to the same variable object.
  EXPECT_EQ(e->GetItem(0)->Variable, e->GetItem(1)->Variable);
  EXPECT_EQ(e->GetItem(0)->Variable, f.Parser.FindVariable(u"ALPHA", false, false));
  // A new global keeps the name as written.
  EXPECT_EQ(e->GetItem(0)->Variable->Name, u"Alpha");
  // With declarations required the name must exist.
  TCompilerFixture strict(u"undeclared");
  // Without this option an unknown name silently becomes a new global.
  strict.Parser.SetOptions({THtScriptOption::soRequireVarDeclaration});
  EXPECT_EQ(ExceptionMessage([&] { strict.Compile(); }), "Variable 'undeclared' not declared at line 1");
}

TEST(ScriptExpression, ParsingStopsAtTheFirstTokenNotItsOwn) {
  TCompilerFixture f(u"x := a + b");
  auto target = f.Compile();
  EXPECT_EQ(DumpItems(*target), "x");
  // The token that ended the expression stays current, so the caller decides what it means and has
  // to step over it before compiling the next expression.
  EXPECT_EQ(f.Parser.Tokenizer->Token.TokenType, ttAssign);
  // ScriptEnd is the position just after the last token of the expression: x is at 1, so it is 2.
  EXPECT_EQ(target->ScriptEnd, 2);
  f.Parser.Tokenizer->NextNonSpace();
  auto value = f.Compile();
  EXPECT_EQ(DumpItems(*value), "a b +");
  EXPECT_TRUE(f.Parser.Tokenizer->Empty);

  TCompilerFixture g(u"if a + 1 then");
  // The fixture has stopped on "if"; this moves to a, where the condition begins.
  g.Parser.Tokenizer->NextNonSpace();
  auto condition = g.Compile();
  EXPECT_EQ(DumpItems(*condition), "a 1 +");
  EXPECT_EQ(g.Parser.Tokenizer->Token.ReservedType, rtThen);
  EXPECT_EQ(condition->ScriptEnd, 9);
  // Where the expression starts: the cursor after its first token, on its line.
  TCompilerFixture h(u"\n\n  abc + 1");
  auto third = h.Compile();
  EXPECT_EQ(third->Line, 2);
  EXPECT_EQ(third->ScriptPos, 8);
  ASSERT_EQ(h.Parser.MainUnit->fCodeLines.size(), 102u);
  // The line on which the expression starts is marked as holding code; the blank line before it is
  // not.
  EXPECT_EQ(h.Parser.MainUnit->fCodeLines[2], 1);
  EXPECT_EQ(h.Parser.MainUnit->fCodeLines[1], 0);
}

TEST(ScriptExpression, CompileBindsFunctionsDeclaredAfterTheExpression) {
  TCompilerFixture f(u"Later(1) + Never(2)");
  auto e = f.Compile();
  EXPECT_EQ(DumpItems(*e), "1 unbound:Later/1 2 unbound:Never/1 +");
  // Registered after parsing and in another case: Compile looks the name up again and still finds
  // it, while Never stays unbound without an error.
  TScriptFunc* later = f.Parser.RegisterMagicFunc(u"later", Nothing, 1, u"function later(a): integer");
  e->Compile(nullptr);
  EXPECT_TRUE(e->fCompiled);
  EXPECT_EQ(e->GetItem(1)->FFunc, later);
  EXPECT_EQ(e->GetItem(3)->FFunc, nullptr);
  EXPECT_EQ(DumpItems(*e), "1 call:later/1 2 unbound:Never/1 +");
  // A member named free is bound to the library's free method.
  THtScriptGlobal* global = HtScriptGlobal();
  TScriptFunc freeMethod;
  // The method is a field of the shared global parser, so it is put back at the end; otherwise
  // later tests would keep a pointer to the local freeMethod.
  TScriptFunc* saved = global->fFreeMethod;
  global->fFreeMethod = &freeMethod;
  TCompilerFixture g(u"o.Free");
  auto freeing = g.Compile();
  freeing->Compile(nullptr);
  EXPECT_EQ(freeing->GetItem(1)->FFunc, &freeMethod);
  global->fFreeMethod = saved;
  // In tolerant mode the type check runs and gives the caller the static type.
  TCompilerFixture t(u"1");
  // The mode must be set before Compile, as that is when the type check runs; type then receives
  // the result's static type.
  t.Parser.TolerantMode = true;
  auto tolerant = t.Compile();
  THtTypeStackItem type;
  EXPECT_EQ(ExceptionMessage([&] { tolerant->Compile(&type); }), "(no exception)");
  EXPECT_EQ(type.VarType, 3);
}

TEST(ScriptExpression, TheMessagesOfTheCompiler) {
  const TCompileCase kCases[] = {
      {u"(a) b", "; expected at line 1"},
      {u"a + for", "; expected at line 1"},
      {u"a + while", "; expected at line 1"},
      {u"a b", "Operation expected but b found at line 1"},
      {u"1 'x'", "Operation expected but 'x' found at line 1"},
      {u"a = = b", "Expression expected at line 1"},
      {u"a[1, 2]", "Multidimension arrays are not supported at line 1"},
      {u"[1)", "] expected at line 1"},
      {u"(1]", ") expected at line 1"},
      {u"(a, b)", ") expected at line 1"},
      {u"f(1", ") expected at line 1"},
      {u"One(1, 2)",
       "Parameter count mismatch for function One. Expected 1 found 2\r\nfunction One(a: integer): integer at line 1"},
      {u"One()",
       "Parameter count mismatch for function One. Expected 1 found 0\r\nfunction One(a: integer): integer at line 1"},
      {u"1^", "Variable expected at line 1"},
      {u"^", "Item index out of range at line 1"},
      {u"a.(", "Method name expected at line 1"},
      {u"a.", "Method name expected at line 1"},
      {u"a & b", "Unknown Operation & at line 1"},
      {u"\n\na + !", "Unexpected symbol ! at line 3"},
      {u"x in 'open", "Unterminated string at line 1"},
  };
  for (const TCompileCase& c : kCases) EXPECT_EQ(CompileError(c.Text), c.Expected) << StringToUtf8(c.Text);
  // "index" after a name ends the expression without a complaint.
  EXPECT_EQ(Compiled(u"s index k"), "s");
  // The error names the place.
  TCompilerFixture f(u"a +\n  b c");
  try {
    f.Compile();
    FAIL();
  } catch (const EHtScriptException& e) {
    // The field counts from 0, while the line in a message counts from 1.
    EXPECT_EQ(e.Line, 1);
    // The cursor, past the token the error is about.
    EXPECT_EQ(e.SourcePos, 10);
    EXPECT_EQ(e.LastLineText, u"  b c");
    EXPECT_EQ(e.Sender, &f.Parser);
  }
}

TEST(ScriptExpression, InATolerantParserCompilingGoesOnAfterAnError) {
  TCompilerFixture f(u"(a + b c");
  std::vector<String> taken;
  // Returning true tells the compiler that the error was taken care of, so it goes on instead of
  // raising.
  f.Parser.Tokenizer->OnError = [&](TScriptTokenizer*, const String& AMessage) {
    taken.push_back(AMessage);
    return true;
  };
  auto e = f.Compile();
  // The items read before the first error are kept, so the expression is still usable as a + b;
  // the missing bracket is then reported as a second error.
  EXPECT_EQ(DumpItems(*e), "a b +");
  EXPECT_EQ(taken, (std::vector<String>{u"Operation expected but c found at line 1", u") expected at line 1"}));
}

TEST(ScriptExpression, WorkIsBounded) {
  // 300 nested brackets are refused and 200 are accepted, so a change of the nesting limit has to
  // stay between the two.
  const String deep = String(300, u'(') + u"1";
  EXPECT_EQ(CompileError(deep), "Expression too complex at line 1");
  EXPECT_EQ(Compiled(String(200, u'(') + u"1" + String(200, u')')), "1");
  String manyNots;
  // No not can be written out before its operand arrives, so they all wait together and exceed the
  // stack by one.
  for (int32_t i = 0; i < kMaxExpressionStack + 1; ++i) manyNots += u"not ";
  EXPECT_EQ(CompileError(manyNots + u"a"), "Expression too complex at line 1");
  String many = u"[";
  // Together with the closing 1 this makes one element more than the item limit.
  for (int32_t i = 0; i < kMaxExpressionItems; ++i) many += u"1,";
  EXPECT_EQ(CompileError(many + u"1]"), "Expression too complex at line 1");
  // The limits hold against a handler that takes every error.
  TCompilerFixture f(deep);
  // A handler that returns true would otherwise keep the compiler going; the limits raise without
  // letting it decide.
  f.Parser.Tokenizer->OnError = [](TScriptTokenizer*, const String&) { return true; };
  EXPECT_EQ(ExceptionMessage([&] { f.Compile(); }), "Expression too complex at line 1");
  // Expressions compiled inside one another.
  TCompilerFixture g(u"1");
  // Acts as if the deepest allowed number of compilations were already running, so one more has to
  // be refused.
  g.Parser.FExpressionDepth = kMaxExpressionDepth;
  EXPECT_EQ(ExceptionMessage([&] { g.Compile(); }), "Expression too complex at line 1");
  // The failed attempt must leave the counter as it found it, or each failure would use up some of
  // the depth.
  EXPECT_EQ(g.Parser.FExpressionDepth, kMaxExpressionDepth);
}

TEST(ScriptExpression, AStandAloneTextCompilesWithAParserOfItsOwn) {
  auto e = TScriptExpression::CreateAndParse(u"value>5");
  EXPECT_EQ(DumpItems(*e), "value 5 >");
  // The expression owns the parser made for its text, so the caller has nothing else to keep
  // alive.
  ASSERT_NE(e->fInternalParser, nullptr);
  EXPECT_EQ(e->Parser(), e->fInternalParser.get());
  // The cursor after the first token: value takes positions 1 to 5.
  EXPECT_EQ(e->ScriptPos, 6);
  // SetVar converts the small integer kinds to Integer and ignores names never used.
  e->SetVar(u"VALUE", Variant::FromByte(7));
  EXPECT_EQ(e->GetItem(0)->Variable->FValue.VType(), varInteger);
  EXPECT_EQ(VarToInteger(e->GetVar(u"value")), 7);
  // A string keeps its kind; the conversion to Integer concerns small integers alone.
  e->SetVar(u"value", Variant(u"x"));
  EXPECT_EQ(e->GetVar(u"value").VType(), varUString);
  e->SetVar(u"other", Variant(int32_t{1}));
  // Setting a name the text does not use creates no variable, so reading it afterwards gives
  // Empty.
  EXPECT_EQ(e->Parser()->FindVariable(u"other", false, false), nullptr);
  EXPECT_EQ(e->GetVar(u"other").VType(), varEmpty);
  // The hooks live on the parser.
  int reads = 0;
  e->SetOnGetVar([&](TExVariable*) { ++reads; });
  // Reading through GetVar runs the hook as well, not just calculating does.
  e->GetVar(u"value");
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(static_cast<bool>(e->Parser()->fOnGetVar));
  EXPECT_TRUE(static_cast<bool>(e->OnGetVar()));
  // A missing right operand is not noticed by the parser, whereas an unclosed bracket is.
  EXPECT_EQ(ExceptionMessage([] { TScriptExpression::CreateAndParse(u"value >"); }), "(no exception)");
  EXPECT_EQ(ExceptionMessage([] { TScriptExpression::CreateAndParse(u"(value"); }), ") expected at line 1");
  // An empty text compiles to nothing.
  auto empty = TScriptExpression::CreateAndParse(u"");
  EXPECT_TRUE(empty->Empty());
  EXPECT_EQ(empty->ScriptPos, 1);
}

TEST(ScriptExpression, SmallOperations) {
  // A constant is a single literal item; 1 + 2 does not count, although its value is fixed.
  EXPECT_TRUE(TScriptExpression::CreateAndParse(u"'abc'")->IsConstant());
  EXPECT_TRUE(TScriptExpression::CreateAndParse(u"1.5")->IsConstant());
  EXPECT_TRUE(TScriptExpression::CreateAndParse(u"false")->IsConstant());
  EXPECT_FALSE(TScriptExpression::CreateAndParse(u"1 + 2")->IsConstant());
  EXPECT_FALSE(TScriptExpression::CreateAndParse(u"x")->IsConstant());
  auto e = TScriptExpression::CreateAndParse(u"1");
  EXPECT_FALSE(e->Empty());
  // Valid indices run from 0 to ItemsCount - 1; anything outside raises ERangeError.
  EXPECT_THROW(e->GetItem(1), ERangeError);
  EXPECT_THROW(e->GetItem(-1), ERangeError);
  EXPECT_EQ(ExceptionMessage([&] { e->GetItem(1); }), "Item index out of range");
  TScriptExpression orphan;
  EXPECT_EQ(ExceptionMessage([&] { orphan.Parser(); }), "Parser not created or assigned to expression");
  EXPECT_EQ(ExceptionMessage([&] { orphan.OnSetVar(); }), "Parser not created or assigned to expression");
  // A higher number binds tighter. Comparison is the weakest, so a = b and c groups as a = (b and
  // c), and a comparison beside and or or needs brackets.
  EXPECT_EQ(OperationPriority(eoEq), 0);
  EXPECT_EQ(OperationPriority(eoOr), 1);
  EXPECT_EQ(OperationPriority(eoAnd), 2);
  EXPECT_EQ(OperationPriority(eoNot), 3);
  EXPECT_EQ(OperationPriority(eoUnarMinus), 3);
  // The parser's stub answers the empty token.
  THtScriptParser parser(u"a");
  const TScriptToken t = parser.GetTokenAt(parser.MainUnit, 1);
  EXPECT_TRUE(t.Name.empty());
  EXPECT_EQ(t.StartPos, 0);
}

TEST(ScriptExpression, StringLiteralsJoinedForAnEditor) {
  // 'ab' + 'c''d' + x: positions 1-4, 8-13, 17.
  auto e = TScriptExpression::CreateAndParse(u"'ab' + 'c''d' + x");
  ASSERT_EQ(DumpItems(*e), "'ab' 'c'd' + x +");
  // The position goes in as a place in the source and comes back as a place in the joined text.
  // Position 9 is the c, third character of abc'd; position 2 is the a, which is the first.
  int32_t pos = 9;
  EXPECT_EQ(e->GetStringAt(pos), u"abc'd");
  EXPECT_EQ(pos, 3);
  pos = 2;
  EXPECT_EQ(e->GetStringAt(pos), u"abc'd");
  EXPECT_EQ(pos, 1);
  // Outside every literal the result is empty and the position is left alone.
  pos = 100;
  EXPECT_EQ(e->GetStringAt(pos), u"");
  EXPECT_EQ(pos, 100);
  // Characters 4 and 5 of the joined text (the quote and the d) in the source.
  const TPoint p = e->StringPostoScriptPos({4, 5}, 0);
  EXPECT_EQ(p.X, 10);
  EXPECT_EQ(p.Y, 12);
  // Character 2 is the b, at source position 3, after the opening quote.
  const TPoint q = e->StringPostoScriptPos({2, 2}, 0);
  EXPECT_EQ(q.X, 3);
  // Nothing found: the first item's own range.
  const TPoint none = e->StringPostoScriptPos({50, 60}, 0);
  EXPECT_EQ(none.X, 1);
  EXPECT_EQ(none.Y, 4);
}

}  // namespace
}  // namespace vyk::tests
