// The JavaScript translation: the layout of functions and statements, the expression
// writer's operators, parentheses and literals, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/String.h"
#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptJS.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Feeds scripts through parsing, compiling and AsJScript and compares the JavaScript text, without
// running it. Js returns the translation in UTF-8, while JsFailure returns the message of a
// translation that is refused. Many expected strings pin blanks and CR LF line ends too, so a
// change of layout in the writer shows here even where the meaning stays the same. The last tests
// call the string literal writer and the expression's item listing directly.
std::string Js(const String& Script) {
  THtScriptParser p(Script);
  p.Parse();
  p.Compile();
  return StringToUtf8(p.AsJScript());
}

// Parse and Compile stay outside the captured call, so a script that fails there ends the test
// with its exception instead of passing for a refusal by the translator.
std::string JsFailure(const String& Script) {
  THtScriptParser p(Script);
  p.Parse();
  p.Compile();
  return ExceptionMessage([&] { p.AsJScript(); });
}

TEST(ScriptJS, FunctionLayout) {
  // Parameters and Result come out in lower case while the function keeps its declared spelling.
  // Result becomes a local variable that the last line returns.
  EXPECT_EQ(Js(u"function Add(A, B: Integer): Integer; begin Result := A + B; end; begin end"),
            "function Add(a, b){\r\n  var result;\r\n  result = a + b;\r\n  return result;\r\n}\r\n\r\n"
            // The empty main block.
            "\r\n");
  const std::string proc = Js(u"procedure P; var S: string = 'x'; begin S := S + 'y'; end; begin end");
  // rfind with position 0 is a prefix test, so what follows the closing brace is not compared.
  EXPECT_EQ(proc.rfind("function P(){\r\n  var s = 'x';\r\n  s = s + 'y';\r\n}", 0), 0u) << proc;
  EXPECT_EQ(proc.find("var result"), std::string::npos);
  EXPECT_EQ(proc.find("return"), std::string::npos);
}

// Each main block is one assignment to x whose right side is written as given.
TEST(ScriptJS, ExpressionTable) {
  struct TCase {
    const char16_t* Script;
    const char* Js;
  };
  // Backslashes are doubled once more for C++: the script holds a\b, and JavaScript has to get
  // a\\b to mean the same text. In (a / b|0) the division comes first and |0 then drops the
  // fraction, so 7 and 2 give 3. New becomes xnew because new is a reserved word in JavaScript.
  const TCase kCases[] = {
      {u"x := a - (b - c);", "x = a - (b - c);"},
      {u"x := (a + b) * c;", "x = (a + b) * c;"},
      {u"x := a * b + c;", "x = a * b + c;"},
      {u"x := a - b - c;", "x = a - b - c;"},
      {u"x := a div b;", "x = (a / b|0);"},
      {u"x := a mod b;", "x = a%b;"},
      {u"x := not a;", "x = !a;"},
      {u"x := -a;", "x =  -a;"},
      {u"x := -(a + b);", "x =  -(a + b);"},
      {u"x := a and b or c;", "x = a && b || c;"},
      {u"x := (a > 1) and (b < 2) or c;", "x = (a > 1) && (b < 2) || c;"},
      {u"x := a <> b;", "x = a !== b;"},
      {u"x := a = b;", "x = a == b;"},
      {u"x := 'a\\b' + #9;", "x = 'a\\\\b' + '\\t';"},
      {u"x := 'it''s' + #13#10 + #$2028 + #$2029 + '\"';", "x = 'it\\'s' + '\\r\\n' + '\\u2028' + '\\u2029' + '\\\"';"},
      {u"x := 1.5 + 2;", "x = 1.5 + 2;"},
      {u"x := True;", "x = true;"},
      {u"x := [1, 2, 3];", "x = [1, 2, 3];"},
      {u"x := New + 1;", "x = xnew + 1;"},
      {u"x := a in [1, 2];", "x = [1, 2].includes(a);"},
      {u"x := a not in [1, 2];", "x = !([1, 2].includes(a));"},
      {u"x := a is string;", "x = (typeof a === 'string');"},
      {u"x := a is boolean;", "x = (typeof a === 'boolean');"},
      {u"x := if a then 1 else 2;", "x = ( a ? 1 : 2);"},
      {u"x += 1;", "x += 1;"},
      {u"x -= a * 2;", "x -= a * 2;"},
  };
  // The line end that closes the main block is added here, so the table can leave it out.
  for (const TCase& c : kCases) EXPECT_EQ(Js(c.Script), std::string(c.Js) + "\r\n") << StringToUtf8(c.Script);
}

TEST(ScriptJS, CallsByDeclaredName) {
  // The call is spelled in lower case. Scripts ignore case and JavaScript does not, so the writer
  // has to take the name from the declaration.
  const std::string js =
      Js(u"function AddUp(A, B: Integer): Integer; begin Result := A + B; end; begin x := addup(1, 2); end");
  EXPECT_NE(js.find("x = AddUp(1, 2);"), std::string::npos) << js;
}

TEST(ScriptJS, StatementLayouts) {
  EXPECT_EQ(Js(u"if a then b := 1 else b := 2;"), "if (a) { \r\n  b = 1;\r\n} else {\r\n  b = 2;\r\n};\r\n");
  EXPECT_EQ(Js(u"for i := 1 to 3 do s := s + i;"), "for (var i=1; i <= 3;i++){\r\n  s = s + i;\r\n};\r\n");
  EXPECT_EQ(Js(u"for i := 3 downto 1 do s := s + i;"), "for (var i=3; i >= 1;i--){\r\n  s = s + i;\r\n};\r\n");
  EXPECT_EQ(Js(u"while i < 3 do i := i + 1;"), "while(i < 3){\r\ni = i + 1;\r\n};\r\n");
  // The statements of a repeat loop are a block, which ends its last line itself.
  EXPECT_EQ(Js(u"repeat i := i + 1 until i > 3;"), "do {\r\ni = i + 1;\r\n\r\n} while(!(i > 3));\r\n");
  // The labels 1 and 2 share one body, reached by falling through from the first to the second.
  // The breaks keep a body from running into the next label; default stands last and needs none.
  const std::string cases = Js(u"case i of 1, 2: s := 'a'; 3: s := 'b'; else s := 'c'; end;");
  EXPECT_EQ(cases,
            "switch (i){\r\n  case 1:\r\n  case 2:\r\n    s = 'a';\r\n    break;\r\n  case 3:\r\n    s = 'b';\r\n"
            "    break;\r\n  default: s = 'c';};\r\n");
  const std::string fin = Js(u"try a := 1; finally a := 2; end;");
  EXPECT_NE(fin.find("}finally {"), std::string::npos) << fin;
  const std::string exc = Js(u"try a := 1; except a := 2; end;");
  EXPECT_NE(exc.find("catch(_e){ "), std::string::npos) << exc;
  // A bare re-raise in a handler.
  const std::string reraise = Js(u"try a := 1; except a := 3; raise; end;");
  EXPECT_NE(reraise.find("throw 'Exception';"), std::string::npos) << reraise;
  const std::string exits = Js(u"function F: Integer; begin exit(2); end; procedure G; begin exit; end; begin end");
  EXPECT_NE(exits.find("return 2;"), std::string::npos) << exits;
  EXPECT_NE(exits.find("return ;"), std::string::npos) << exits;
}

// A declared function is named where it is referenced, so that one that names itself
// is written once.
TEST(ScriptJS, AReferenceNamesADeclaredFunction) {
  const std::string js = Js(u"procedure P; begin x := @P; end; begin y := @P; end");
  EXPECT_NE(js.find("x = P;"), std::string::npos) << js;
  EXPECT_NE(js.find("y = P;"), std::string::npos) << js;
  // A function without a name cannot be referred to, so its text is written in place.
  const std::string anonymous = Js(u"f := function(a: integer): integer begin result := a * 2; end;");
  EXPECT_NE(anonymous.find("f = function (a){"), std::string::npos) << anonymous;
}

TEST(ScriptJS, Refusals) {
  EXPECT_EQ(JsFailure(u"x := case a of 1: 'a'; else 'b' end;"),
            "Inline case statement cannot be translated into JavaScript");
  EXPECT_EQ(JsFailure(u"x := a in [1..5];"), "Range is not supported in JS");
  EXPECT_EQ(JsFailure(u"x := a is integer;"), "Type test is not supported in JS");
  // An expression without items has nothing to write.
  TScriptExpression empty;
  EXPECT_EQ(ExceptionMessage([&] { empty.AsJScript(String(), String()); }), "Infix stack is empty");
}

TEST(ScriptJS, StringLiteralEscapes) {
  // The input holds a backslash followed by b and, after d, a real backspace. The first has to
  // become two backslashes and b, the second one backslash and b. U+2028 and U+2029 are escaped
  // because older JavaScript takes them as line ends, which a literal may not contain.
  EXPECT_EQ(StringToUtf8(HtJSStringLiteral(u"a\\b\"c\td\be'f\r\n\u2028\u2029")),
            "'a\\\\b\\\"c\\td\\be\\'f\\r\\n\\u2028\\u2029'");
  EXPECT_EQ(StringToUtf8(HtJSStringLiteral(String())), "''");
}

TEST(ScriptJS, AsStringListsTheItems) {
  auto ex = TScriptExpression::CreateAndParse(u"a + 2 * 1.5 - 'q' + True");
  // The items stand in postfix order: 2 and 1.5 come before eoMul, and eoPlus then adds the
  // product. The variable a leaves no text here, and True prints as -1.
  EXPECT_EQ(StringToUtf8(ex->AsString()), "2 1.5 eoMul eoPlus q eoMinus -1 eoPlus ");
}

}  // namespace
}  // namespace vyk::tests
