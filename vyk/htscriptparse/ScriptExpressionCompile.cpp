// The expression compiler: one left-to-right pass over the tokens in the manner of the
// shunting-yard method, and the Compile step that binds functions declared later.
#include <initializer_list>
#include <string>

#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptSeams.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

using namespace platform;

namespace {

bool IsOneOf(TScriptTokenType T, std::initializer_list<TScriptTokenType> Types) {
  for (TScriptTokenType k : Types)
    if (T == k) return true;
  return false;
}

String Decimal(int64_t Value) { return AsciiToString(std::to_string(Value)); }

String AsciiLower(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

// The next capacity of a full growable array: half as much again, at least 4 more.
int32_t Grown(int32_t Capacity) { return Capacity + (Capacity / 2 > 4 ? Capacity / 2 : 4); }

bool IsPrefixOperation(TExOperation Op) { return Op == eoNot || Op == eoUnarMinus || Op == eoAddress; }

// Counts the expressions being compiled inside one another on a parser.
class TDepthGuard {
 public:
  explicit TDepthGuard(int32_t& Depth) : FDepth(Depth) { ++FDepth; }
  ~TDepthGuard() { --FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int32_t& FDepth;
};

}  // namespace

// --- item lists ---

void TScriptExpression::TooComplex() { Tokenizer->RaiseError(u"Expression too complex"); }

TExItem& TScriptExpression::AppendItem(TExItemType T) {
  if (ItemsCount >= kMaxExpressionItems) TooComplex();
  if (ItemsCount >= ItemsLength) {
    ItemsLength = Grown(ItemsLength);
    FItems.reserve(static_cast<size_t>(ItemsLength));
  }
  TExItem& item = FItems.emplace_back();
  ++ItemsCount;
  item.ItemType = T;
  item.ScriptPos = {Tokenizer->Token.StartPos, Tokenizer->Token.EndPos};
  return item;
}

TExItem& TScriptExpression::PushItem(TExItemType T) {
  if (StackCount >= kMaxExpressionStack) TooComplex();
  if (T == xtBracket && FNesting >= kMaxExpressionNesting) TooComplex();
  if (StackCount >= StackLength) {
    StackLength = Grown(StackLength);
    Stack.reserve(static_cast<size_t>(StackLength));
  }
  TExItem& item = Stack.emplace_back();
  ++StackCount;
  FEverPushed = true;
  if (T == xtBracket) ++FNesting;
  item.ItemType = T;
  item.ScriptPos = {Tokenizer->Token.StartPos, Tokenizer->Token.EndPos};
  item.TokenType = Tokenizer->Token.TokenType;
  if (T == xtOperation) item.Proc = &TScriptExpression::OpGeneral;
  return item;
}

void TScriptExpression::ForgetTop(TExItemType T) {
  if (T == xtBracket) --FNesting;
  // A call that leaves the stack, by whatever road, is no longer open.
  if (T == xtFunction && FuncCount > 0 && FuncStack.back() == StackCount - 1) {
    FuncStack.pop_back();
    --FuncCount;
  }
  Stack.pop_back();
  --StackCount;
}

void TScriptExpression::DropTop() { ForgetTop(Stack.back().ItemType); }

void TScriptExpression::MoveTopToOutput() {
  if (ItemsCount >= kMaxExpressionItems) TooComplex();
  if (ItemsCount >= ItemsLength) {
    ItemsLength = Grown(ItemsLength);
    FItems.reserve(static_cast<size_t>(ItemsLength));
  }
  const TExItemType type = Stack.back().ItemType;
  FItems.push_back(std::move(Stack.back()));
  ++ItemsCount;
  ForgetTop(type);
}

void TScriptExpression::PopUntil(TExItemType T) {
  while (StackCount > 0 && Stack.back().ItemType != T) MoveTopToOutput();
}

void TScriptExpression::PopByPriority(int32_t P) {
  while (StackCount > 0) {
    const TExItem& top = Stack.back();
    int32_t priority;
    if (top.ItemType == xtOperation) {
      priority = OperationPriority(top.Operation);
    } else if (top.ItemType == xtFunction || top.ItemType == xtBracket) {
      priority = -1;
    } else {
      Tokenizer->Error(u"Invalid item in expression stack");
      // Taken by the handler: the item goes out as an operand would, so that the loop ends.
      MoveTopToOutput();
      continue;
    }
    if (priority < P) break;
    MoveTopToOutput();
  }
}

TExItem* TScriptExpression::InnermostCall() {
  if (FuncCount == 0) return nullptr;
  return &Stack[static_cast<size_t>(FuncStack.back())];
}

TExItem& TScriptExpression::PushCall(TFuncType Kind) {
  TExItem& call = PushItem(xtFunction);
  call.FuncType = Kind;
  if (FuncCount >= FuncLength) {
    FuncLength = Grown(FuncLength);
    FuncStack.reserve(static_cast<size_t>(FuncLength));
  }
  FuncStack.push_back(StackCount - 1);
  ++FuncCount;
  return call;
}

void TScriptExpression::PushMemberCall(const String& Name) {
  TExItem& call = PushCall(ftMethod);
  call.MethodName = std::make_unique<String>(Name);
  call.Nullable = false;
  // A member of a class name: the class becomes the call's own, its operand nothing.
  if (ItemsCount > 0 && FItems.back().ItemType == xtClass) {
    call.ScriptClass = FItems.back().ScriptClass;
    FItems.back().ItemType = xtNone;
  }
}

void TScriptExpression::PushFunctionCall() {
  const TScriptToken& token = Tokenizer->Token;
  TExItem& call = PushCall(ftFunction);
  if (TScriptFunc* f = fParser->FindAnyFunction(token.Name)) {
    call.FFunc = f;
    return;
  }
  // "$(" sets no identifier: its name is its own.
  const bool dollar = !Tokenizer->TokenText().empty() && Tokenizer->TokenText()[0] == u'$';
  call.MethodName = std::make_unique<String>(dollar ? token.Name : token.OriginalName);
}

// --- the compiler ---

void TScriptExpression::ParseExpression(THtScriptParser* AParser) {
  // Setup 1.
  fParser = AParser;
  Tokenizer = AParser->Tokenizer.get();
  TDepthGuard depth(AParser->FExpressionDepth);
  if (AParser->FExpressionDepth > kMaxExpressionDepth) TooComplex();
  Line = Tokenizer->Line;
  ScriptPos = Tokenizer->CursorPos();
  ScriptUnit = Tokenizer->ScriptUnit;
  MarkCodeLine(Line, 1);
  // Setup 2.
  TScriptTokenType prev = ttSpace;
  bool afterCall = false;
  TScriptToken& token = Tokenizer->Token;
  while (!Tokenizer->Empty) {
    const TScriptTokenType current = token.TokenType;
    // A.
    // Deliberately a colon too may follow a bracket: it ends a case label that is a call.
    if (prev == ttCloseBr && !IsOneOf(current, {ttReserved, ttDelimiter, ttParamdiv, ttOperation, ttBool, ttBoolOp,
                                                ttCloseBr, ttSquare, ttCloseSquare, ttRef, ttMethod, ttComment, ttSpace,
                                                ttTypePref}))
      Tokenizer->Error(u"; expected");
    // B.
    if (IsOneOf(prev, {ttVar, ttStr, ttNum, ttInt, ttBoolValue}) &&
        IsOneOf(current, {ttVar, ttStr, ttNum, ttInt, ttFunc, ttBoolValue}) && AsciiLower(token.Name) != u"index")
      Tokenizer->ErrorFmt(u"Operation expected but %s found", {Tokenizer->TokenText()}, -1);
    // C.
    if (prev == ttBool && current == ttBool) Tokenizer->Error(u"Expression expected");
    // D.
    if (IsOneOf(prev, {ttVar, ttStr, ttNum, ttInt, ttBoolValue, ttVarType, ttTypePref, ttMethod}) &&
        IsOneOf(current, {ttVar, ttStr, ttNum, ttInt, ttBoolValue, ttVarType}))
      break;
    // E. A member read without arguments.
    if (prev == ttMethod && current != ttBracket && current != ttSquare && StackCount > 0 &&
        Stack.back().ItemType == xtFunction)
      MoveTopToOutput();
    // F.
    if (afterCall && (prev == ttBracket || prev == ttSquare) && !IsOneOf(current, {ttBracket, ttCloseBr, ttCloseSquare}))
      if (TExItem* call = InnermostCall()) call->ParamCount = 1;
    // G.
    if (current != ttBracket && current != ttSquare) afterCall = false;

    if (Profile == TScriptProfile::spDocument) CheckDocumentToken();
    bool end = false;
    bool move = true;
    bool keepPrev = false;
    switch (current) {
      case ttReserved:
        switch (token.ReservedType) {
          case rtFunc:
          case rtProc: {
            TExItem& item = PushItem(xtProcRef);
            item.IsAnonymous = true;
            TScriptFunc* f = fParser->ParseFunctionFrom(*Tokenizer, false, true);
            // The push may have moved the stack's items: the item is the top one.
            Stack.back().SF = f;
            if (!f) Stack.back().IsAnonymous = false;
            prev = ttReserved;
            move = false;
            keepPrev = true;
            break;
          }
          case rtIf:
          case rtCase: {
            // The statement reads itself from the token stream up to its end. Deliberately
            // it goes straight to the output, as an operand does, rather than onto the
            // operator stack, where an operator after it would meet an item it cannot
            // order.
            const TPoint at{token.StartPos, token.EndPos};
            std::unique_ptr<TScriptStatement> inline_;
            if (token.ReservedType == rtIf) {
              inline_ = std::make_unique<TTernaryStatement>(stIf, fParser, nullptr);
            } else {
              inline_ = std::make_unique<TExCaseStatement>(stCase, fParser, nullptr);
            }
            inline_->Parse();
            TExItem& item = AppendItem(xtStatement);
            item.Statement = inline_.release();
            item.ScriptPos = at;
            prev = ttReserved;
            move = false;
            keepPrev = true;
            break;
          }
          case rtFor:
          case rtTry:
          case rtWhile:
          case rtRepeat:
            Tokenizer->Error(u"; expected");
            end = true;
            break;
          default:
            end = true;
            break;
        }
        break;
      case ttDelimiter:
      case ttAssign:
      case ttTypePref:
        end = true;
        break;
      case ttParamdiv: {
        if (!FEverPushed) {
          end = true;
          break;
        }
        PopUntil(xtBracket);
        TExItem* call = InnermostCall();
        if (!call) {
          end = true;
          break;
        }
        if (call->FuncType == ftMethod && call->MethodName && *call->MethodName == u"[")
          Tokenizer->Error(u"Multidimension arrays are not supported");
        ++call->ParamCount;
        break;
      }
      case ttOperation:
      case ttRange:
      case ttBool:
      case ttBoolOp:
        ReadOperator(prev, keepPrev);
        break;
      case ttVar:
        ReadName();
        break;
      case ttStr: {
        TExItem& item = AppendItem(xtString);
        // Even when empty: a literal '' is the empty text, not Null.
        item.StringValue = std::make_unique<String>(token.Name);
        break;
      }
      case ttNum:
        AppendItem(xtFloat).FloatValue = token.AsNumber;
        break;
      case ttInt: {
        const int64_t v = token.AsInt64;
        if (v >= 2147483647 || v <= -2147483647) {
          AppendItem(xtInt64).Int64Value = v;
        } else {
          AppendItem(xtInteger).IntValue = static_cast<int32_t>(v);
        }
        break;
      }
      case ttBracket:
        PushItem(xtBracket);
        break;
      case ttSquare:
        if (IsOneOf(prev, {ttVar, ttCloseBr, ttCloseSquare})) {
          // Indexing of what precedes.
          PushMemberCall(token.OriginalName);
          afterCall = true;
        } else if (!IsOneOf(prev, {ttTypePref, ttMethod})) {
          // The array constructor.
          PushCall(ftFunction).FFunc = fParser->FindAnyFunction(u"_createarray");
          afterCall = true;
        }
        PushItem(xtBracket);
        break;
      case ttCloseBr:
      case ttCloseSquare:
        end = !CloseBracket();
        break;
      case ttFunc:
        PushFunctionCall();
        afterCall = true;
        break;
      case ttRef:
        if (ItemsCount == 0) {
          Tokenizer->Error(u"Item index out of range");
          break;
        }
        if (FItems.back().ItemType != xtVar && FItems.back().ItemType != xtFunction)
          Tokenizer->Error(u"Variable expected");
        {
          TExItem& item = AppendItem(xtOperation);
          item.Operation = eoRef;
          item.Proc = &TScriptExpression::OpGeneral;
        }
        break;
      case ttAddress: {
        TExItem& item = PushItem(xtOperation);
        item.Operation = eoAddress;
        item.LeftIndex = ItemsCount - 1;
        break;
      }
      case ttBoolValue:
        AppendItem(xtBoolean).BoolValue = AsciiLower(token.Name) == u"true";
        break;
      case ttVarType:
        if (Tokenizer->SP->Current() == u'(') {
          // A cast.
          token.TokenType = ttFunc;
          PushFunctionCall();
          afterCall = true;
        } else {
          AppendItem(xtInteger).IntValue = TypeCodeOfName(token.Name);
        }
        break;
      case ttMethod: {
        const int32_t dot = token.StartPos;
        if (!Tokenizer->NextNonSpace()) {
          Tokenizer->Error(u"Method name expected");
          end = true;
          break;
        }
        if (token.TokenType != ttVar && token.TokenType != ttFunc) Tokenizer->Error(u"Method name expected");
        PushMemberCall(token.OriginalName);
        Stack.back().ScriptPos.X = dot;
        token.TokenType = token.TokenType == ttFunc ? ttBracket : ttMethod;
        afterCall = true;
        break;
      }
      case ttComment:
      case ttSpace:
      case ttGenericLeft:
      case ttGenericRight:
        break;
    }
    if (end) break;
    if (!keepPrev) prev = token.TokenType;
    if (move) Tokenizer->NextNonSpace();
  }
  FinishExpression();
}

void TScriptExpression::CheckDocumentToken() {
  const TScriptToken& token = Tokenizer->Token;
  const std::u16string_view text = Tokenizer->TokenText();
  auto refuse = [&](std::u16string_view What) {
    Tokenizer->RaiseError(u"Not allowed in a document formula: " + String(What) + u" (" + String(text) + u")");
  };
  // "$" starts a hexadecimal number in scripts and an absolute cell reference in formulas;
  // the reason names the whole reference, which the tokenizer cuts at its second "$".
  if (!text.empty() && text[0] == u'$') {
    const std::u16string_view source = Tokenizer->SP->Text();
    size_t end = static_cast<size_t>(token.StartPos - 1);
    auto isPart = [](char16_t c) {
      return c == u'$' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    while (end < source.size() && isPart(source[end])) ++end;
    const std::u16string_view reference = source.substr(static_cast<size_t>(token.StartPos - 1),
                                                        end - static_cast<size_t>(token.StartPos - 1));
    Tokenizer->RaiseError(u"Not allowed in a document formula: a cell reference (" + String(reference) + u")");
  }
  const String lower = AsciiLower(token.Name);
  switch (token.TokenType) {
    case ttStr:
    case ttNum:
    case ttInt:
    case ttBracket:
    case ttCloseBr:
    case ttComment:
    case ttSpace:
      return;
    case ttVar:
      if (lower != u"value") refuse(u"a name other than value");
      return;
    case ttOperation:
      if (lower == u"+" || lower == u"-" || lower == u"*" || lower == u"/" || lower == u"div" || lower == u"mod") return;
      refuse(u"the operator");
      return;
    case ttBool:
      return;
    case ttBoolOp:
      if (lower == u"and" || lower == u"or" || lower == u"not") return;
      refuse(u"the operator");
      return;
    case ttFunc:
      refuse(u"a call");
      return;
    case ttMethod:
      refuse(u"member access");
      return;
    case ttAssign:
      refuse(u"an assignment");
      return;
    case ttReserved:
      refuse(token.ReservedType == rtFunc || token.ReservedType == rtProc ? u"an anonymous function" : u"the word");
      return;
    default:
      refuse(u"the token");
      return;
  }
}

void TScriptExpression::ReadOperator(TScriptTokenType PrevType, bool& KeepPrev) {
  const TScriptToken& token = Tokenizer->Token;
  const String& n = token.Name;
  auto at = [&](size_t i) { return i < n.size() ? n[i] : u'\0'; };
  // 1.
  TExOperation op = eoNone;
  switch (token.TokenType) {
    case ttOperation:
      if (n == u"*") op = eoMul;
      else if (n == u"+") op = eoPlus;
      else if (n == u"-") op = eoMinus;
      else if (n == u"/") op = eoDiv;
      else if (at(0) == u'd') op = eoDivInt;
      else if (at(0) == u'i') op = at(1) == u's' ? eoIs : eoIn;
      else if (at(0) == u'm') op = eoMod;
      else if (at(0) == u's') op = at(2) == u'l' ? eoShl : eoShr;
      else if (at(0) == u'x') op = eoXor;
      break;
    case ttRange:
      op = eoRange;
      break;
    case ttBool:
      if (at(0) == u'<') op = at(1) == u'>' ? eoNotEQ : at(1) == u'=' ? eoLessEq : eoLess;
      else if (at(0) == u'=') op = eoEq;
      else if (at(0) == u'>') op = at(1) == u'=' ? eoAboveEq : eoAbove;
      break;
    case ttBoolOp:
      if (at(0) == u'a') op = eoAnd;
      else if (at(0) == u'n') op = eoNot;
      else if (at(0) == u'o') op = eoOr;
      break;
    default:
      break;
  }
  if (op == eoNone) {
    // Taken by the handler, the token is left out.
    Tokenizer->ErrorFmt(u"Unknown Operation %s", {n}, -1);
    return;
  }
  // 2.
  if (op == eoIn && PrevType == ttBoolOp && StackCount > 0 && Stack.back().ItemType == xtOperation &&
      Stack.back().Operation == eoNot) {
    DropTop();
    op = eoNotIn;
  } else if (IsOneOf(PrevType, {ttParamdiv, ttOperation, ttBracket, ttSquare, ttSpace, ttBool, ttBoolOp, ttRange})) {
    // 3. A sign in prefix position. Deliberately also after a comparison, and, or, not
    // and "..": there a two-operand minus has no left operand, so a = -x would compile
    // into a list that subtracts x from a and then compares one value.
    if (op == eoMinus) {
      op = eoUnarMinus;
    } else if (op == eoPlus) {
      KeepPrev = true;
      return;
    }
  }
  // 4. Deliberately not for a prefix operator: it has no left operand to finish, and
  // moving an equal-priority prefix operator out first would put "not not a" out as
  // not, a, not.
  if (!IsPrefixOperation(op)) PopByPriority(OperationPriority(op));
  // 5.
  TExItem& item = PushItem(xtOperation);
  item.Operation = op;
  switch (op) {
    case eoPlus:
      item.Proc = &TScriptExpression::OpPlus;
      break;
    case eoMinus:
      item.Proc = &TScriptExpression::OpMinus;
      break;
    case eoMul:
      item.Proc = &TScriptExpression::OpMul;
      break;
    case eoDiv:
      item.Proc = &TScriptExpression::OpDiv;
      break;
    default:
      item.Proc = &TScriptExpression::OpGeneral;
      break;
  }
  item.LeftIndex = ItemsCount - 1;
}

void TScriptExpression::ReadName() {
  const TScriptToken& token = Tokenizer->Token;
  // A document formula's one name is its own variable, never a constant, class or global.
  if (Profile == TScriptProfile::spDocument) {
    AppendItem(xtVar).Variable = fParser->FindVariable(u"value", true, false);
    return;
  }
  // 1.
  Variant value;
  if (fParser->FindAnyConst(token.Name, value)) {
    AppendConstant(value);
    return;
  }
  // 2.
  if (TScriptClass* c = fParser->FindClassbyName(token.Name)) {
    AppendItem(xtClass).ScriptClass = c;
    return;
  }
  // 3.
  if (StackCount > 0 && Stack.back().ItemType == xtOperation && Stack.back().Operation == eoAddress) {
    if (TScriptFunc* f = fParser->FindAnyFunction(token.Name)) {
      DropTop();
      AppendItem(xtProcRef).SF = f;
      return;
    }
  }
  // 4. A new global keeps the name as written.
  TExVariable* v = fParser->FindVariable(token.OriginalName, true, false);
  AppendItem(xtVar).Variable = v;
}

void TScriptExpression::AppendConstant(const Variant& Value) {
  switch (Value.VType()) {
    case varEmpty:
    case varNull:
      AppendItem(xtString);
      break;
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
      AppendItem(xtInteger).IntValue = static_cast<int32_t>(VarToInt64(Value));
      break;
    case varInt64:
      AppendItem(xtInt64).Int64Value = VarToInt64(Value);
      break;
    case varUInt64:
      AppendItem(xtInt64).Int64Value = static_cast<int64_t>(VarToUInt64(Value));
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
      AppendItem(xtFloat).FloatValue = VarToDouble(Value);
      break;
    case varOleStr:
    case varString:
    case varUString: {
      // Even when empty: a constant '' is the empty text, not Null.
      AppendItem(xtString).StringValue = std::make_unique<String>(VarToString(Value));
      break;
    }
    case varBoolean:
      AppendItem(xtBoolean).BoolValue = VarToBoolean(Value);
      break;
    default:
      // nil: an object value that names nothing.
      if (Value.VType() == kScriptObjectType && (static_cast<uint64_t>(Value.RawInt()) & 0xFFFFFFFFu) == 0) {
        AppendItem(xtInteger).IntValue = 0;
        break;
      }
      Tokenizer->Error(u"Incorrect const type");
      break;
  }
}

bool TScriptExpression::CloseBracket() {
  const TScriptToken& token = Tokenizer->Token;
  // 1.
  PopUntil(xtBracket);
  if (StackCount == 0) return false;
  // 2.
  const TScriptTokenType opened = Stack.back().TokenType;
  if (token.TokenType == ttCloseBr && opened == ttSquare) Tokenizer->Error(u"] expected");
  if (token.TokenType == ttCloseSquare && opened == ttBracket) Tokenizer->Error(u") expected");
  // 3.
  DropTop();
  // 4.
  if (StackCount > 0 && Stack.back().ItemType == xtFunction) {
    const TExItem& call = Stack.back();
    if (call.FuncType == ftFunction && call.FFunc) {
      const auto* f = static_cast<const TScriptFunc*>(call.FFunc);
      if (f->ParamCount >= 0 && (call.ParamCount < f->MinParamCount || call.ParamCount > f->ParamCount))
        Tokenizer->Error(FormatScriptMessage(u"Parameter count mismatch for function %s. Expected %d found %d\r\n",
                                             {f->Name(), Decimal(f->ParamCount), Decimal(call.ParamCount)}) +
                         f->Declaration);
    }
    MoveTopToOutput();
  }
  return true;
}

void TScriptExpression::FinishExpression() {
  // 1.
  bool bracket = false;
  for (const TExItem& item : Stack) bracket = bracket || item.ItemType == xtBracket;
  if (bracket) Tokenizer->Error(u") expected");
  while (StackCount > 0) {
    // Taken by the handler, an unclosed bracket is dropped: the output has no use for it.
    if (Stack.back().ItemType == xtBracket) {
      DropTop();
    } else {
      MoveTopToOutput();
    }
  }
  // 2.
  InsertShortCircuitMarkers();
  // 3.
  ScriptEnd = Tokenizer->Token.StartPos - 1;
}

void TScriptExpression::InsertShortCircuitMarkers() {
  // Deliberately every and and every or gets a marker, not only the last and: with one
  // marker, Assigned(o) and o.X and y would read o.X of a nil o. A marker stands in
  // front of its operator's right operand and names the operator; the evaluator skips to
  // the operator when the left operand already decides (False for and, True for or).
  std::vector<int32_t> operators;
  for (int32_t i = 0; i < ItemsCount; ++i) {
    const TExItem& item = FItems[static_cast<size_t>(i)];
    if (item.ItemType == xtOperation && (item.Operation == eoAnd || item.Operation == eoOr)) operators.push_back(i);
  }
  if (operators.empty()) return;
  if (ItemsCount + static_cast<int32_t>(operators.size()) > kMaxExpressionItems) TooComplex();
  // Where each marker goes: after the end of its operator's left operand.
  std::vector<std::vector<int32_t>> markersBefore(static_cast<size_t>(ItemsCount) + 1);
  for (int32_t op : operators) {
    int32_t at = FItems[static_cast<size_t>(op)].LeftIndex + 1;
    if (at < 0) at = 0;
    if (at > op) at = op;
    markersBefore[static_cast<size_t>(at)].push_back(op);
  }
  std::vector<int32_t> newIndex(static_cast<size_t>(ItemsCount));
  TExItems items;
  items.reserve(static_cast<size_t>(ItemsCount) + operators.size());
  std::vector<size_t> markers;
  for (int32_t i = 0; i < ItemsCount; ++i) {
    for (int32_t op : markersBefore[static_cast<size_t>(i)]) {
      TExItem& marker = items.emplace_back();
      marker.ItemType = xtIncompleteBool;
      marker.ScriptPos = FItems[static_cast<size_t>(op)].ScriptPos;
      marker.LeftIndex = op;
      markers.push_back(items.size() - 1);
    }
    newIndex[static_cast<size_t>(i)] = static_cast<int32_t>(items.size());
    items.push_back(std::move(FItems[static_cast<size_t>(i)]));
  }
  // Every index into the list follows its item to its new place.
  for (size_t m : markers) items[m].LeftIndex = newIndex[static_cast<size_t>(items[m].LeftIndex)];
  for (TExItem& item : items)
    if (item.ItemType == xtOperation && item.LeftIndex >= 0 && item.LeftIndex < ItemsCount)
      item.LeftIndex = newIndex[static_cast<size_t>(item.LeftIndex)];
  FItems = std::move(items);
  ItemsCount = static_cast<int32_t>(FItems.size());
  ItemsLength = static_cast<int32_t>(FItems.capacity());
}

void TScriptExpression::Compile(THtTypeStackItem* ResultType) {
  THtScriptParser* parser = Parser();
  THtScriptGlobal* global = parser->ScriptGlobal();
  // 1.
  for (TExItem& item : FItems) {
    if (item.ItemType != xtFunction || !item.MethodName) continue;
    if (item.FuncType == ftFunction && !item.FFunc) {
      item.FFunc = parser->FindAnyFunction(*item.MethodName);
    } else if (item.FuncType == ftMethod && global && AsciiLower(*item.MethodName) == u"free") {
      item.SetFunc(global->fFreeMethod);
    }
  }
  // 2.
  if (parser->TolerantMode) CheckTypes(ResultType);
  // 3. The run's tables of literals and Integer pairs are made again on the next Calc.
  FLiterals.clear();
  FIntegerList = 0;
  FElementTarget = 0;
  fCompiled = true;
}

}  // namespace vyk
