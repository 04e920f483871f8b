// The conditional-format entry and the document profile: cell values against "value",
// the operator and the formula; the spreadsheet's comparison (letter case aside, numbers
// below texts, an empty cell as 0 or an empty text); every refusal with its reason; and
// the step and text bounds of one evaluation.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/CellCondition.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// The reason without the line the tokenizer appends.
std::string Refusal(const String& Text) {
  const std::string m = ExceptionMessage([&] { TScriptExpression::CreateAndParse(Text, TScriptProfile::spDocument); });
  return m.substr(0, m.find(" at line "));
}

TEST(CellCondition, TheOperatorsOfTheRule) {
  EXPECT_EQ(THtCellCondition::OperatorText(u"equal"), u"=");
  EXPECT_EQ(THtCellCondition::OperatorText(u"between"), u"=");
  EXPECT_EQ(THtCellCondition::OperatorText(u"greaterThan"), u">");
  EXPECT_EQ(THtCellCondition::OperatorText(u"lessThanOrEqual"), u"<=");
  EXPECT_EQ(THtCellCondition::OperatorText(u"notEqual"), u"<>");
  EXPECT_EQ(THtCellCondition(u"greaterThanOrEqual", u"900000").Text(), u"value>=900000");
}

TEST(CellCondition, CellValuesAgainstTheRule) {
  struct TCase {
    const char16_t* Operator;
    const char16_t* Formula;
    Variant Value;
    bool Expected;
  };
  const TCase kCases[] = {
      {u"greaterThan", u"5", Variant(int32_t{7}), true},
      {u"greaterThan", u"5", Variant(int32_t{3}), false},
      {u"greaterThan", u"5", Variant(5.0), false},
      {u"greaterThanOrEqual", u"5", Variant(5.0), true},
      {u"lessThan", u"500", Variant(-1.5), true},
      // Letter case aside, as a spreadsheet compares.
      {u"equal", u"\"std red\"", Variant(u"std red"), true},
      {u"equal", u"\"std red\"", Variant(u"STD Red"), true},
      {u"equal", u"'std red'", Variant(u"std red"), true},
      {u"equal", u"\"std red\"", Variant(u"std green"), false},
      {u"equal", u"'\u00e9t\u00e9'", Variant(u"\u00c9T\u00c9"), true},
      {u"lessThan", u"'abc'", Variant(u"AB"), true},
      {u"greaterThan", u"'ab'", Variant(u"ab\u00e9"), true},
      {u"lessThan", u"'b'", Variant(u"A\u00e9"), true},
      {u"equal", u"\"std red\"", Variant(int32_t{0}), false},
      {u"equal", u"\"std red\"", Variant(), false},
      {u"notEqual", u"0", Variant(int32_t{0}), false},
      {u"notEqual", u"0", Variant(int32_t{1}), true},
      {u"notEqual", u"0", Variant(u"x"), true},
      // An empty cell is 0 beside a number and an empty text beside a text.
      {u"notEqual", u"0", Variant(), false},
      {u"equal", u"\"\"", Variant(), true},
      // Texts stand above every number, and a text that looks like a number is a text.
      {u"greaterThan", u"5", Variant(u"abc"), true},
      {u"lessThan", u"5", Variant(u"abc"), false},
      {u"equal", u"10", Variant(u"10"), false},
      {u"equal", u"2*5", Variant(int32_t{10}), true},
      {u"equal", u"(1+2)*3", Variant(9.0), true},
      // and, or and not bind tighter than comparisons, as in scripts: value = (1 or 2).
      {u"equal", u"1 or 2", Variant(int32_t{3}), true},
      {u"equal", u"not 0", Variant(int32_t{-1}), true},
      {u"equal", u"(2 > 1) and (3 > 2)", Variant(true), true},
      {u"equal", u"(2 > 1) and (1 > 2)", Variant(false), true},
      {u"equal", u"(1 > 2) or (2 > 1)", Variant(true), true},
      // A Boolean cell stands above texts and numbers.
      {u"greaterThan", u"\"zzz\"", Variant(false), true},
      {u"equal", u"7 mod 4", Variant(int32_t{3}), true},
      {u"equal", u"7 div 2", Variant(int32_t{3}), true},
  };
  for (const TCase& c : kCases) {
    THtCellCondition rule(c.Operator, c.Formula);
    EXPECT_EQ(rule.Matches(c.Value), c.Expected) << StringToUtf8(rule.Text()) << " with " << StringToUtf8(VarToStr(c.Value));
  }
  // One rule, many cells: compiled once.
  THtCellCondition rule(u"greaterThan", u"5");
  int count = 0;
  for (int32_t i = 0; i < 100; ++i) count += rule.Matches(Variant(i));
  EXPECT_EQ(count, 94);
}

TEST(CellCondition, WhatTheDocumentProfileRefuses) {
  struct TCase {
    const char16_t* Text;
    const char* Reason;
  };
  const TCase kCases[] = {
      {u"DeleteFile('x')", "Not allowed in a document formula: a call (DeleteFile)"},
      {u"value=Eval('1')", "Not allowed in a document formula: a call (Eval)"},
      {u"value=$G$2", "Not allowed in a document formula: a cell reference ($G$2)"},
      {u"value<$B$55", "Not allowed in a document formula: a cell reference ($B$55)"},
      {u"value=$10", "Not allowed in a document formula: a cell reference ($10)"},
      {u"value=B2", "Not allowed in a document formula: a name other than value (B2)"},
      {u"x>1", "Not allowed in a document formula: a name other than value (x)"},
      {u"value=scripter", "Not allowed in a document formula: a name other than value (scripter)"},
      {u"value=nil", "Not allowed in a document formula: a name other than value (nil)"},
      {u"value.Free", "Not allowed in a document formula: member access (.)"},
      {u"value:=1", "Not allowed in a document formula: an assignment (:=)"},
      {u"value=1; DeleteFile('x')", "Not allowed in a document formula: the token (;)"},
      {u"value=function: integer; begin end", "Not allowed in a document formula: an anonymous function (function)"},
      {u"value=external", "Not allowed in a document formula: the word (external)"},
      {u"value in [1]", "Not allowed in a document formula: the operator (in)"},
      {u"value=[1]", "Not allowed in a document formula: the token ([)"},
      {u"value=true", "Not allowed in a document formula: the token (true)"},
      {u"value is string", "Not allowed in a document formula: the operator (is)"},
      {u"value=1 shl 2", "Not allowed in a document formula: the operator (shl)"},
      {u"value=@value", "Not allowed in a document formula: the token (@)"},
      {u"value^", "Not allowed in a document formula: the token (^)"},
      {u"value='a'..'b'", "Not allowed in a document formula: the token (..)"},
  };
  for (const TCase& c : kCases) EXPECT_EQ(Refusal(c.Text), c.Reason) << StringToUtf8(c.Text);
  String reason;
  EXPECT_EQ(THtCellCondition::TryCreate(u"equal", u"$G$2", reason), nullptr);
  EXPECT_EQ(StringToUtf8(reason).substr(0, 61), "Not allowed in a document formula: a cell reference ($G$2) at");
  // Whatever stops the expression early is refused with the rest.
  EXPECT_EQ(Refusal(u"value=1)"), "Not allowed in a document formula: text after the expression");
  EXPECT_NE(THtCellCondition::TryCreate(u"equal", u"1", reason), nullptr);
  EXPECT_TRUE(reason.empty());
  // The same texts are scripts under the script profile.
  EXPECT_NO_THROW(TScriptExpression::CreateAndParse(u"value=B2"));
}

TEST(CellCondition, OneEvaluationIsBounded) {
  // A formula longer than the step budget ends there.
  String longFormula = u"0";
  for (int i = 0; i < kMaxDocumentSteps; ++i) longFormula += u"+1";
  THtCellCondition rule(u"greaterThan", longFormula);
  const std::string steps = ExceptionMessage([&] { rule.Matches(Variant(int32_t{1})); });
  EXPECT_EQ(steps.substr(0, 42), "A document formula takes more than 4096 st");
  // A text past the bound ends the evaluation; the same text within it compares.
  THtCellCondition twice(u"equal", u"value+value+value");
  const String part(12000, u'a');
  const std::string text = ExceptionMessage([&] { twice.Matches(Variant(part)); });
  EXPECT_EQ(text.substr(0, 57), "A document formula's text is longer than 32767 characters");
  EXPECT_FALSE(twice.Matches(Variant(String(100, u'a'))));
  // A division by zero ends the rule with the engine's error.
  THtCellCondition zero(u"equal", u"1 div (value - value)");
  try {
    zero.Matches(Variant(int32_t{4}));
    FAIL();
  } catch (const EHtScriptException& e) {
    EXPECT_EQ(e.Message(), u"Division by zero");
  }
}

}  // namespace
}  // namespace vyk::tests
