// The expression writer of the JavaScript translation: the postfix items turned back
// into infix text over a stack of partial texts, with parentheses where priorities
// need them; and the items' diagnostic listing.
#include <iterator>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptJS.h"
#include "vyk/htscriptparse/ScriptStatement.h"

namespace vyk {

// Lower-casing comes first, so "New" and "NEW" meet the same test as "new" and all give "xnew".
String HtJSName(const String& Name) {
  String n = platform::LowerCase(Name);
  return n == u"new" ? String(u"xnew") : n;
}

// The text is copied in one pass, one UTF-16 unit at a time, so a backslash added here is not
// itself escaped again. For example, it's becomes 'it\'s'. The quotation mark is escaped too,
// although the literal is bounded by apostrophes.
String HtJSStringLiteral(const String& Text) {
  String r = u"'";
  for (char16_t c : Text) {
    switch (c) {
      case u'\\':
        r += u"\\\\";
        break;
      case u'"':
        r += u"\\\"";
        break;
      case u'\t':
        r += u"\\t";
        break;
      case u'\b':
        r += u"\\b";
        break;
      case u'\'':
        r += u"\\'";
        break;
      case u'\r':
        r += u"\\r";
        break;
      case u'\n':
        r += u"\\n";
        break;
      case u'\u2028':
        r += u"\\u2028";
        break;
      case u'\u2029':
        r += u"\\u2029";
        break;
      default:
        r += c;
        break;
    }
  }
  return r + u"'";
}

namespace {

// A piece of finished infix text together with the operation applied last in it. That operation
// decides whether the text needs parentheses once it becomes an operand itself. Literals, names
// and calls carry eoNot, so they rank as high as a negated operand.
struct TInfixItem {
  TExOperation Op = eoNot;
  String Expression;
  // The type code of an integer literal (the right side of "x is string"), else -1.
  int32_t TypeCode = -1;
};

using TInfixStack = std::vector<TInfixItem>;

// An empty stack means that an item wanted more operands than the items before it left. It must be
// tested first, because back() on an empty vector is undefined.
TInfixItem Pop(TInfixStack& Stack) {
  if (Stack.empty()) throw platform::Exception(u"Infix stack is empty");
  TInfixItem r = std::move(Stack.back());
  Stack.pop_back();
  return r;
}

// Parentheses go around an operand that binds more weakly than the operator it joins. On the right
// side equal priority needs them as well, because the operators group from the left. The items a b
// c - - give a - (b - c), while a b - c - gives a - b - c.
String Enclosed(const TInfixItem& Operand, int32_t Priority, bool Right) {
  const int32_t p = OperationPriority(Operand.Op);
  if (p < Priority || (Right && p == Priority)) return u"(" + Operand.Expression + u")";
  return Operand.Expression;
}

String Decimal(int64_t V) { return platform::Utf8ToString(platform::FormatIntInvariant(V)); }

// "x is T" for a type code: the typeof tests JavaScript has for the engine's types.
String TypeTest(const String& Operand, int32_t Code) {
  // A code outside these groups stops the translation with an exception, so no wrong test gets
  // into the script.
  switch (Code) {
    case 8:
    case 256:
    case 258:
      return u"(typeof " + Operand + u" === 'string')";
    case 11:
      return u"(typeof " + Operand + u" === 'boolean')";
    default:
      throw platform::Exception(u"Type test is not supported in JS");
  }
}

// Both operands are enclosed against the priority of the operator that joins them. The cases that
// place an operand inside parentheses of their own use the bare Expression instead of l or r.
String BinaryText(TExOperation Op, const TInfixItem& Left, const TInfixItem& Right) {
  const int32_t p = OperationPriority(Op);
  const String l = Enclosed(Left, p, false);
  const String r = Enclosed(Right, p, true);
  switch (Op) {
    case eoPlus:
      return l + u" + " + r;
    case eoMinus:
      return l + u" - " + r;
    case eoMul:
      return l + u" * " + r;
    case eoDiv:
      return l + u" / " + r;
    case eoDivInt:
      // JavaScript's division yields a fraction, and |0 cuts it off toward zero: 7 / 2 gives 3 and
      // -7 / 2 gives -3. The outer parentheses are needed because | binds more weakly than the
      // arithmetic operators that may surround the text.
      return u"(" + l + u" / " + r + u"|0)";
    case eoMod:
      return l + u"%" + r;
    case eoAnd:
      return l + u" && " + r;
    case eoOr:
      return l + u" || " + r;
    case eoXor:
      return l + u" ^ " + r;
    case eoShl:
      return l + u" << " + r;
    case eoShr:
      return l + u" >> " + r;
    case eoEq:
      return l + u" == " + r;
    case eoNotEQ:
      return l + u" !== " + r;
    case eoAbove:
      return l + u" > " + r;
    case eoAboveEq:
      return l + u" >= " + r;
    case eoLess:
      return l + u" < " + r;
    case eoLessEq:
      return l + u" <= " + r;
    case eoIs:
      // An integer literal on the right is a type code and selects a typeof test, and its text is
      // dropped. Anything else on the right has TypeCode -1 and is written as the operand of
      // instanceof.
      if (Right.TypeCode >= 0) return TypeTest(Left.Expression, Right.TypeCode);
      return Left.Expression + u" instanceof " + Right.Expression;
    // JavaScript's "in" asks for a key, not an element: membership is includes().
    case eoIn:
      // The sides change places: the collection on the right becomes the object and the element on
      // the left its argument. The argument stands inside the call's parentheses, so it needs none
      // of its own.
      return Enclosed(Right, 3, false) + u".includes(" + Left.Expression + u")";
    case eoNotIn:
      return u"!(" + Enclosed(Right, 3, false) + u".includes(" + Left.Expression + u"))";
    // [a-b] would be a one-element array of a difference.
    case eoRange:
      throw platform::Exception(u"Range is not supported in JS");
    default:
      return String();
  }
}

// Tells AsJScript whether to take one operand off the stack or two. eoRef and eoAddress do not get
// this far, since they are refused before the question is asked.
bool IsUnary(TExOperation Op) { return Op == eoNot || Op == eoUnarMinus || Op == eoIndex; }

// AsString indexes this table by the operation's numeric value, so the names must stand in the
// order of TExOperation. The assertion below checks only the number of entries, not their order.
const char16_t* const kOperationNames[] = {
    u"eoNone",    u"eoPlus",    u"eoMinus", u"eoMul",     u"eoDiv",   u"eoDivInt",  u"eoMod",
    u"eoAnd",     u"eoOr",      u"eoXor",   u"eoShl",     u"eoShr",   u"eoEq",      u"eoNotEQ",
    u"eoAbove",   u"eoAboveEq", u"eoLess",  u"eoLessEq",  u"eoIndex", u"eoIs",      u"eoIn",
    u"eoNotIn",   u"eoRange",   u"eoNot",   u"eoRef",     u"eoAddress", u"eoUnarMinus",
};
static_assert(std::size(kOperationNames) == eoUnarMinus + 1);

}  // namespace

// Each operand pushes its text, and each operator or call replaces its operands with one joined
// text. The items a b c * + leave first a, b * c and then a + b * c. The last text on top is the
// result, so an expression without items ends in the exception of Pop.
String TScriptExpression::AsJScript(const String& Offset, const String& AssignExp) {
  TInfixStack stack;
  for (int32_t i = 0; i < ItemsCount; ++i) {
    TExItem& item = FItems[static_cast<size_t>(i)];
    switch (item.ItemType) {
      case xtString:
        stack.push_back({eoNot, HtJSStringLiteral(item.Text())});
        break;
      case xtInteger:
        // The value is kept as the type code too, in case the literal turns out to be the right
        // side of a type test. The item that an operation pushes falls back to -1.
        stack.push_back({eoNot, Decimal(item.IntValue), item.IntValue});
        break;
      case xtInt64:
        stack.push_back({eoNot, Decimal(item.Int64Value)});
        break;
      case xtFloat:
        stack.push_back({eoNot, platform::Utf8ToString(platform::FormatFloatInvariant(item.FloatValue, 8))});
        break;
      case xtBoolean:
        stack.push_back({eoNot, item.BoolValue ? u"true" : u"false"});
        break;
      case xtVar:
        stack.push_back({eoNot, HtJSName(item.Variable ? item.Variable->Name : item.Text())});
        break;
      case xtClass:
        stack.push_back({eoNot, item.ScriptClass ? item.ScriptClass->Name : String()});
        break;
      // A declared function is written once, among the parser's: a reference names it
      // (its whole text here would never end for a function that names itself). An
      // inline anonymous one is written where it stands.
      case xtProcRef:
        if (!item.SF)
          stack.push_back({eoNot, String()});
        else
          stack.push_back({eoNot, item.IsAnonymous ? item.SF->AsJScript(false) : item.SF->Name()});
        break;
      case xtStatement:
        stack.push_back({eoNot, item.Statement ? item.Statement->AsJScript(Offset, String()) : String()});
        break;
      case xtOperation: {
        const TExOperation op = item.Operation;
        if (op == eoNone) break;
        if (op == eoRef) throw platform::Exception(u"Pointer reference is not supported in JS");
        if (op == eoAddress) throw platform::Exception(u"Object is not supported in JS");
        if (IsUnary(op)) {
          const TInfixItem x = Pop(stack);
          String text;
          // The index operation turns its operand into a bracketed text, so x becomes [x]. The
          // minus sign starts with a blank because two minus signs in a row would read as
          // JavaScript's decrement: a doubly negated x gives - -x.
          if (op == eoIndex)
            text = u"[" + x.Expression + u"]";
          else
            text = (op == eoNot ? u"!" : u" -") + Enclosed(x, OperationPriority(op), false);
          stack.push_back({op, std::move(text)});
        } else {
          // The right operand was pushed last, so it comes off first. Changing the order of these
          // two lines would turn a - b into b - a.
          const TInfixItem right = Pop(stack);
          const TInfixItem left = Pop(stack);
          stack.push_back({op, BinaryText(op, left, right)});
        }
        break;
      }
      case xtFunction: {
        std::vector<String> args(static_cast<size_t>(item.ParamCount > 0 ? item.ParamCount : 0));
        // The arguments come off in reverse, so the array is filled from its end. They must all be
        // off before the object of a member call is popped below, because the object was pushed
        // before them.
        for (size_t k = args.size(); k > 0; --k) args[k - 1] = Pop(stack).Expression;
        // The assigned value becomes one more argument, and only of the last item, which is the
        // call the assignment is aimed at. A call further inside the target keeps its own
        // arguments.
        if (i == ItemsCount - 1 && !AssignExp.empty()) args.push_back(AssignExp);
        String joined;
        for (size_t k = 0; k < args.size(); ++k) joined += (k ? u", " : u"") + args[k];
        String text;
        auto* f = dynamic_cast<TScriptFunc*>(item.FFunc);
        const bool member = item.FuncType != ftFunction;
        if (member && item.MethodName && *item.MethodName == u"[") {
          // Indexing is a member call named "[": JavaScript's own brackets.
          text = u"[" + joined + u"]";
        } else if (f && !member) {
          // The array constructor is a function to the script but a literal in JavaScript:
          // _createarray with 1 and 2 gives [1, 2].
          text = f->Name() == u"_createarray" ? u"[" + joined + u"]" : f->Name() + u"(" + joined + u")";
        } else {
          text = (item.MethodName ? *item.MethodName : String()) + u"(" + joined + u")";
        }
        if (member) {
          // A member of a class name carries its class; any other has its object below.
          const String object = item.ScriptClass ? item.ScriptClass->Name : Pop(stack).Expression;
          // A text that starts with a bracket follows its object directly, any other after a dot:
          // a and [0] give a[0], a and Add(1) give a.Add(1).
          text = object + (text[0] == u'[' ? u"" : u".") + text;
        }
        stack.push_back({eoNot, std::move(text)});
        break;
      }
      default:
        break;
    }
  }
  return Pop(stack).Expression;
}

// Lists the items in their stored postfix order, each followed by a blank, so 1 + 2 reads "1 2
// eoPlus ". Item kinds without a case here, such as variables and calls, are left out together
// with their blank.
String TScriptExpression::AsString() const {
  String r;
  for (int32_t i = 0; i < ItemsCount; ++i) {
    const TExItem& item = FItems[static_cast<size_t>(i)];
    switch (item.ItemType) {
      case xtOperation:
        r += kOperationNames[item.Operation];
        break;
      case xtString:
        r += item.Text();
        break;
      case xtInteger:
        r += Decimal(item.IntValue);
        break;
      case xtInt64:
        r += Decimal(item.Int64Value);
        break;
      case xtFloat:
        r += platform::VarToString(Variant(item.FloatValue));
        break;
      case xtBoolean:
        r += item.BoolValue ? u"-1" : u"0";
        break;
      default:
        continue;
    }
    r += u' ';
  }
  return r;
}

}  // namespace vyk
