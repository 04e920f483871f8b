// The statement side of the JavaScript translation: each statement class writes its
// own text, a script function its declaration and the parser the whole script. Lines
// end with CR LF and blocks indent by two blanks.
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptJS.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

constexpr const char16_t* NL = u"\r\n";

// A missing expression gives an empty text, so the callers can pass optional parts without a test.
// An expression that exists but has no items is another matter: its AsJScript throws.
String JS(TScriptExpression* Ex, const String& Offset) { return Ex ? Ex->AsJScript(Offset, String()) : String(); }

// ReturnVar is the text that an exit without a value returns. It is handed down unchanged through
// the nested statements until a flow control statement uses it.
String S(TScriptStatement* St, const String& Offset, const String& ReturnVar) {
  return St ? St->AsJScript(Offset, ReturnVar) : String();
}

String Decimal(int64_t V) { return platform::Utf8ToString(platform::FormatIntInvariant(V)); }

// An initial value of a local by its type code; empty for a code without a literal.
String InitialValue(const Variant& V) {
  // The type code of the stored value picks the spelling. An empty result tells the caller to
  // declare the variable without an initial value, so a code added here must give a complete
  // JavaScript literal.
  switch (V.VType()) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      return Decimal(platform::VarToInt64(V));
    case 4:
    case 5:
    case 6:
      return platform::Utf8ToString(platform::FormatFloatInvariant(platform::VarToDouble(V), 6));
    case 11:
      return platform::VarToBoolean(V) ? u"true" : u"false";
    case 258:
      return HtJSStringLiteral(platform::VarToString(V));
    default:
      return String();
  }
}

// The operator a compound assignment keeps.
String AssignOperator(uint8_t Operation) {
  // The blanks belong to the result, because the caller joins it directly between target and
  // value. An operation without a case of its own is written as a plain assignment.
  switch (Operation) {
    case eoPlus:
      return u" += ";
    case eoMinus:
      return u" -= ";
    case eoMul:
      return u" *= ";
    case eoDiv:
      return u" /= ";
    default:
      return u" = ";
  }
}

}  // namespace

// The first statement gets no indent here, since the caller has already written it. Offset goes
// only between statements: with two blanks, a; and b; give "a;", a line end, "  b;" and a line
// end.
String TScriptStatementSequence::AsJScript(const String& Offset, const String& ReturnVar) {
  String r;
  for (size_t i = 0; i < List.size(); ++i) {
    r += S(List[i].get(), Offset, ReturnVar) + NL;
    if (i + 1 < List.size()) r += Offset;
  }
  return r;
}

String TAssignStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  (void)ReturnVar;
  // Without a right side the statement is a bare expression, such as a call made for its effect.
  if (!Right) return JS(Left.get(), Offset) + u";";
  const String op = AssignOperator(Operation);
  const TExItem* last =
      Left && Left->ItemsCount > 0 ? &Left->FItems[static_cast<size_t>(Left->ItemsCount - 1)] : nullptr;
  // The last item of the left side decides how the target is written. Indexing is stored as a
  // member call named "[" but can be assigned to in JavaScript, so it takes the plain form a[0] =
  // 5. As a call it would get the value as a second index.
  const bool index = last && last->ItemType == xtFunction && last->FuncType != ftFunction && last->MethodName &&
                     *last->MethodName == u"[";
  if (!last || last->ItemType != xtFunction || index)
    return JS(Left.get(), Offset) + op + JS(Right.get(), Offset) + u";";
  if (last->ParamCount == 0) {
    // A call without arguments is written with empty parentheses, which cannot stand on the left
    // of an assignment. Trailing blanks go first, so that the two characters cut off are the
    // parentheses: o.Text() becomes o.Text = 5.
    String target = JS(Left.get(), Offset);
    while (!target.empty() && target.back() == u' ') target.pop_back();
    if (target.size() >= 2) target.resize(target.size() - 2);
    return target + op + JS(Right.get(), Offset) + u";";
  }
  // A target with arguments stays a call and takes the value as its last argument: o.Cells(1)
  // assigned 5 gives o.Cells(1, 5). This relies on AsJScript adding AssignExp only when the last
  // item is a function, which the tests above have made sure of.
  return Left->AsJScript(Offset, Right->AsJScript(String(), String())) + u";";
}

// The branches are written one level deeper, and each branch's first line gets its indent here. A
// missing then part leaves an empty block, which is still valid. The closing semicolon comes after
// the whole statement, because one before else would cut the else off.
String TIfStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  const String inner = Offset + u"  ";
  String r = u"if (" + JS(Condition.get(), Offset) + u") { " + NL + inner + S(StThen.get(), inner, ReturnVar) + NL +
             Offset + u"}";
  if (StElse) r += u" else {" + String(NL) + inner + S(StElse.get(), inner, ReturnVar) + NL + Offset + u"}";
  return r + u";";
}

// A count from 10 down to 1 gives for (var i=10; i >= 1; i--). The start is an expression if there
// is one, else the stored constant. The name may already be declared among the function's locals,
// which JavaScript allows for var.
String TForStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  const String inner = Offset + u"  ";
  const String name = LoopVar ? HtJSName(LoopVar->Name) : String();
  const String body = Loop ? S(Loop.get(), inner, ReturnVar) : String();
  // A loop over a collection walks its elements: for-of (for-in would give the keys).
  if (IsIn)
    return u"for (var " + name + u" of " + JS(FromValue.get(), Offset) + u") {" + NL + inner + body + NL + u"};";
  const String start = FromValue ? JS(FromValue.get(), Offset) : Decimal(ConstFromValue);
  const String test = IsDownto ? u" >= " : u" <= ";
  const String step = IsDownto ? u"--)" : u"++)";
  return u"for (var " + name + u"=" + start + u"; " + name + test + JS(ToValue.get(), Offset) + u";" + name + step +
         u"{" + NL + inner + body + NL + u"};";
}

String TWhileStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  String r = u"while(" + JS(Condition.get(), Offset) + u"){" + NL + Offset;
  if (Loop) r += S(Loop.get(), Offset + u"  ", ReturnVar) + NL + Offset;
  return r + u"};";
}

// The script's loop ends when its condition holds, while do-while goes on as long as its own does,
// hence the negation. The condition has parentheses of its own so that the ! covers all of it: a >
// 5 gives !(a > 5).
String TRepeatStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  String r = u"do {" + String(NL) + Offset;
  if (Loop) r += S(Loop.get(), Offset + u"  ", ReturnVar) + NL + Offset;
  // The loop runs until the condition holds.
  return r + u"} while(!(" + JS(Condition.get(), Offset) + u"));";
}

// Each value of an item gets its own label, and the labels fall through to one shared body: the
// values 1 and 2 give case 1: and case 2: above the same statement. The break after the body keeps
// it from running on into the next item. The default part comes last and needs none.
String TCaseStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  String r = u"switch (" + JS(Selector.get(), Offset) + u"){" + NL + Offset;
  for (TCaseItem& item : Cases) {
    for (auto& value : item.Values)
      if (value) r += u"  case " + JS(value.get(), Offset) + u":" + NL;
    if (item.Statement) r += u"    " + S(item.Statement.get(), Offset, ReturnVar);
    // Each break on a line of its own, so that the next label starts a line.
    r += NL + Offset + u"    break;" + NL + Offset;
  }
  if (ElseItem) r += u"  default: " + S(ElseItem.get(), Offset, ReturnVar);
  return r + u"};";
}

String TExCaseStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  (void)Offset, (void)ReturnVar;
  // An expression that holds such a statement cannot be written either, since nothing in the
  // writers catches this exception.
  throw platform::Exception(u"Inline case statement cannot be translated into JavaScript");
}

// This text is placed inside expressions, so it ends without a semicolon. It needs its own
// parentheses because the conditional operator binds very weakly and AsJScript pushes the text as
// a plain operand that gets no others.
String TTernaryStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  (void)ReturnVar;
  return u"( " + JS(Condition.get(), Offset) + u" ? " + JS(StThen.get(), Offset) + u" : " + JS(StElse.get(), Offset) +
         u")";
}

// IsFinally decides what StExcept means: the block that runs in either case, or the handler. A
// handler without a variable still gets a name, _e, for the value it catches.
String TTryExceptStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  String r = u"try {" + String(NL) + Offset + S(StTry.get(), Offset, ReturnVar) + u"}";
  if (IsFinally) {
    r += u"finally {" + String(NL) + Offset + u"  " + S(StExcept.get(), Offset, ReturnVar) + u"}";
  } else if (StExcept) {
    const String inner = Offset + u"  ";
    r += u"catch(" + (ExceptVar ? HtJSName(ExceptVar->Name) : String(u"_e")) + u"){ " + NL + inner +
         S(StExcept.get(), inner, ReturnVar) + u"}";
  }
  return r;
}

String TFlowControlStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  switch (Kind) {
    case erExit:
      // An exit with a value returns it directly. One without returns ReturnVar, which is "result"
      // in a function that has a result and empty in a procedure, where a bare return is written.
      return u"return " + (ExitExp ? JS(ExitExp.get(), Offset) : ReturnVar) + u";";
    case erBreak:
      return u"break;";
    case erContinue:
      return u"continue;";
    case erRaise:
      return u"throw 'Exception';";
    default:
      return String();
  }
}

// The test for an empty expression must come before the translation, since AsJScript throws when
// there are no items to write.
String TRaiseStatement::AsJScript(const String& Offset, const String& ReturnVar) {
  (void)ReturnVar;
  // A bare re-raise parses to an empty expression, as the run sees it.
  if (!Ex || Ex->Empty()) return u"throw 'Exception';";
  return u"throw " + JS(Ex.get(), Offset) + u";";
}

String TScriptFunc::AsJScript(bool BodyOnly) {
  String r;
  if (!BodyOnly) {
    r = u"function " + fName + u"(";
    for (int32_t i = 0; i < ParamCount; ++i)
      r += (i ? u", " : u"") + platform::LowerCase(Params[static_cast<size_t>(i)].Name);
    r += u"){" + String(NL) + u"  ";
  }
  const bool hasResult = ResultType != 0;
  // The locals start with the parameters, followed by the result if there is one. Both are skipped
  // here, the parameters because the header declares them and the result because it gets its own
  // line below. With two parameters and a result, the first local written is number 3.
  const int32_t first = (ParamCount > 0 ? ParamCount : 0) + (hasResult ? 1 : 0);
  for (int32_t i = first; i < LocalVars->Count(); ++i) {
    r += u"var " + platform::LowerCase(LocalVars->GetVar(i)->Name);
    // The list of start values may be shorter than the list of locals. A local beyond its end, or
    // one whose value is empty or null, is declared without a value.
    if (static_cast<size_t>(i) < LocalVarsValues.size()) {
      const Variant& v = LocalVarsValues[static_cast<size_t>(i)];
      if (!v.IsEmpty() && !v.IsNull()) {
        const String value = InitialValue(v);
        if (!value.empty()) r += u" = " + value;
      }
    }
    r += u";" + String(NL) + u"  ";
  }
  if (hasResult) r += u"var result;" + String(NL) + u"  ";
  // The name passed here must match the variable declared above and the one returned below,
  // because an exit inside the body returns it by that name.
  if (fBody) r += fBody->AsJScript(u"  ", hasResult ? u"result" : u"");
  if (hasResult) r += u"  return result;" + String(NL);
  if (!BodyOnly) r += u"}";
  return r;
}

// The functions come first, each declared once, and the main program follows without indent.
// References inside expressions write only a function's name and count on these declarations.
String THtScriptParser::AsJScript() {
  String r;
  THtObjectList procs(false);
  ProcList->ListProcs(procs);
  for (int32_t i = 0; i < procs.Count(); ++i) {
    auto* f = static_cast<TScriptFunc*>(procs.Get(i));
    // Registered and magic routines are the host's: they have no script text.
    if (f->IsExternal || f->MagicFunc) continue;
    r += f->AsJScript(false) + NL + NL;
  }
  if (Tree) r += Tree->AsJScript(String(), String());
  return r;
}

}  // namespace vyk
