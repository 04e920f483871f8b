#include "vyk/htmlcss/CSSCalc.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool NameIs(const TCSSToken& T, char16_t C) { return T.Name.size() == 1 && T.Name[0] == C; }

// The evaluator's stacks; popping an empty one is a fault of the evaluator itself.
template <class T>
class TCalcStack {
 public:
  explicit TCalcStack(const char16_t* AEmptyMessage) : FEmptyMessage(AEmptyMessage) {}
  bool Empty() const { return FItems.empty(); }
  size_t Size() const { return FItems.size(); }
  void Push(T Item) { FItems.push_back(Item); }
  T Top() const { return FItems.back(); }
  T Pop() {
    if (FItems.empty()) throw platform::Exception(String(FEmptyMessage));
    T item = FItems.back();
    FItems.pop_back();
    return item;
  }

 private:
  std::vector<T> FItems;
  const char16_t* FEmptyMessage;
};

// Binding levels: a lower number binds more tightly.
int Level(char16_t Op) {
  switch (Op) {
    case u'(': return -1;
    case u'm': return 0;
    case u'*':
    case u'/': return 1;
    case u'+':
    case u'-': return 2;
    default: return 3;  // ")"
  }
}

// Nesting of DecodeCalc through math-function arguments on this thread.
thread_local int32_t CalcNesting = 0;

// The index of the token that closes the function at At (the function itself when no
// "(" or "[" follows).
size_t FunctionExtentEnd(const TCSSTokens& L, size_t At) {
  if (At + 1 >= L.size()) return At;
  const TCSSToken& open = L[At + 1];
  if (!(open.CType == ctOpenBr || NameIs(open, u'(') || NameIs(open, u'['))) return At;
  int32_t depth = 0;
  size_t i = At + 1;
  for (; i < L.size(); ++i) {
    const TCSSToken& t = L[i];
    if (NameIs(t, u'(') || NameIs(t, u'[')) ++depth;
    else if ((NameIs(t, u')') || NameIs(t, u']')) && --depth == 0) return i;
  }
  return L.size() - 1;
}

bool IsMinMaxClamp(const TCSSToken& T) {
  return T.CType == ctFunction && (CSSKeywordIs(T.Name, u"min") || CSSKeywordIs(T.Name, u"max") || CSSKeywordIs(T.Name, u"clamp"));
}

// calc() by operator precedence over the tokens from index 2 (after the function and
// its "("); the ")" that closes the calc() applies what is pending.
void EvaluateCalc(TMeasure& M, const TCSSTokens& L) {
  TCalcStack<float> values(u"Pop from empty val stack");
  TCalcStack<char16_t> ops(u"Pop from empty op stack");
  bool expectOperand = true;
  bool allNumbers = true;
  auto apply = [&](char16_t Op) {
    if (Op == u'm') {
      if (!values.Empty()) values.Push(-values.Pop());
      return;
    }
    if (values.Size() < 2) return;  // an operator without its operands has no effect
    const float b = values.Pop();
    const float a = values.Pop();
    switch (Op) {
      case u'+': values.Push(a + b); break;
      case u'-': values.Push(a - b); break;
      case u'*': values.Push(a * b); break;
      default: values.Push(b != 0 ? a / b : a); break;  // x / 0 is x
    }
  };
  auto pushOperator = [&](char16_t Op) {
    while (!ops.Empty() && Level(ops.Top()) <= Level(Op)) {
      if (Op != u')' && ops.Top() == u'(') break;
      const char16_t top = ops.Pop();
      if (top == u'(') break;
      apply(top);
    }
    if (Op == u')') {
      expectOperand = false;
    } else {
      ops.Push(Op);
      expectOperand = true;
    }
  };
  try {
    TCSSTokenSequence ts;
    ts.Init(&L);
    for (size_t i = 2; i < L.size(); ++i) {
      const TCSSToken& t = L[i];
      if (t.CType == ctOpenBr) {
        ops.Push(u'(');
        continue;
      }
      if (t.Name.size() == 1 && std::u16string_view(u"+-*/()]").find(t.Name[0]) != std::u16string_view::npos) {
        // "]" closes what "[" opened, as ")" does.
        const char16_t ch = t.Name[0] == u']' ? u')' : t.Name[0];
        if (ch == u'-' && expectOperand) {
          // Deliberately pushed without popping: a sign binds to what follows, so
          // 2 * -(3px) keeps its product.
          ops.Push(u'm');
          continue;
        }
        pushOperator(ch);
        continue;
      }
      // A sign against the operand before it ("10px+5px") still adds, as it did when a
      // "+" never started a number.
      if (!expectOperand && !t.Name.empty() && t.Name[0] == u'+' &&
          (t.CType == ctNumber || t.CType == ctPercentage || t.CType == ctDimension))
        pushOperator(u'+');
      if (t.CType == ctFunction && CSSKeywordIs(t.Name, u"calc")) continue;  // its "(" groups
      if (t.CType == ctFunction) {
        const size_t end = FunctionExtentEnd(L, i);
        if (IsMinMaxClamp(t)) {
          const TCSSTokens inner(L.begin() + static_cast<ptrdiff_t>(i), L.begin() + static_cast<ptrdiff_t>(end) + 1);
          values.Push(MathFunctionValue(M, inner));
        } else {
          values.Push(0);  // var(), env() and the rest count as 0
        }
        allNumbers = false;
        expectOperand = false;
        i = end;
        continue;
      }
      expectOperand = false;
      if (t.CType != ctNumber) allNumbers = false;
      ts.Next(static_cast<int32_t>(i) - ts.Index);
      M.Decode(ts);
      values.Push(M.PxF());
    }
  } catch (const platform::Exception&) {
    // What was computed so far stands.
  }
  M.FValue = values.Empty() ? 0 : values.Top();
  M.FMUnit = allNumbers ? muNone : muPX;
}

}  // namespace

void TMeasure::DecodeCalc() {
  const PCSSTokens L = Calc;
  Calc = nullptr;
  if (CalcNesting >= kMaxCalcNesting) {
    FValue = 0;
    FMUnit = muPX;
  } else {
    ++CalcNesting;
    if (L && !L->empty() && IsMinMaxClamp((*L)[0])) {
      FValue = MathFunctionValue(*this, *L);
      FMUnit = muPX;
    } else if (L) {
      EvaluateCalc(*this, *L);
    } else {
      FValue = 0;
      FMUnit = muNone;
    }
    --CalcNesting;
  }
  Calc = L;
  Flags.Include(mfNotAuto);
}

float MathFunctionValue(TMeasure& M, const TCSSTokens& Tokens) {
  if (Tokens.size() < 2 || CalcNesting >= kMaxCalcNesting) return 0;
  std::vector<TCSSTokens> args;
  TCSSTokens current;
  int32_t depth = 0;
  bool closed = false;
  for (size_t i = 2; i < Tokens.size() && !closed; ++i) {
    const TCSSToken& t = Tokens[i];
    if (NameIs(t, u'(') || NameIs(t, u'[')) {
      ++depth;
    } else if (NameIs(t, u')') || NameIs(t, u']')) {
      if (depth == 0) {
        closed = true;
        continue;
      }
      --depth;
    } else if (t.CType == ctComma && depth == 0) {
      args.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(t);
  }
  if (!current.empty() || !args.empty()) args.push_back(std::move(current));
  const TCSSToken& fn = Tokens[0];
  const bool isClamp = CSSKeywordIs(fn.Name, u"clamp");
  if (args.empty() || (isClamp && args.size() != 3)) return 0;

  const PCSSTokens savedCalc = M.Calc;
  std::vector<float> values;
  values.reserve(args.size());
  ++CalcNesting;
  for (const TCSSTokens& arg : args) {
    if (arg.empty()) {
      values.clear();
      break;
    }
    // Only the argument's first token counts; a math function there evaluates over the
    // argument's own tokens.
    TCSSTokenSequence ts;
    ts.Init(&arg);
    M.Decode(ts);
    values.push_back(M.PxF());
  }
  --CalcNesting;
  M.Calc = savedCalc;
  if (values.size() != args.size()) return 0;
  if (isClamp) {
    float r = values[1];
    if (r > values[2]) r = values[2];
    if (values[0] > r) r = values[0];
    return r;
  }
  const bool isMin = CSSKeywordIs(fn.Name, u"min");
  float r = values[0];
  for (size_t i = 1; i < values.size(); ++i)
    if (isMin ? values[i] < r : values[i] > r) r = values[i];
  return r;
}

// ---- alpha values

double NaNMin(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return std::numeric_limits<double>::quiet_NaN();
  return A < B ? A : B;
}

double NaNMax(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return std::numeric_limits<double>::quiet_NaN();
  return A > B ? A : B;
}

double AlphaDivide(double A, double B) {
  if (B != 0) return A / B;
  if (std::isnan(A) || A == 0) return std::numeric_limits<double>::quiet_NaN();
  return A > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

bool THtAlphaCalc::IsOperator(char16_t Ch) const {
  if (Pos < 0 || Pos >= static_cast<int32_t>(Tokens.size())) return false;
  const TCSSToken& t = Tokens[static_cast<size_t>(Pos)];
  switch (t.CType) {
    case ctString:
    case ctHash:
    case ctNumber:
    case ctPercentage:
    case ctDimension: return false;
    default: return NameIs(t, Ch);
  }
}

bool THtAlphaCalc::HasGap(int32_t A, int32_t B) const {
  if (!CheckSpacing) return true;
  return Tokens[static_cast<size_t>(B)].StartPos > Tokens[static_cast<size_t>(A)].EndPos + 1;
}

bool THtAlphaCalc::IsAdjacent(int32_t A, int32_t B) const {
  return CheckSpacing && Tokens[static_cast<size_t>(B)].StartPos == Tokens[static_cast<size_t>(A)].EndPos + 1;
}

bool THtAlphaCalc::ReadPrimary(THtAlphaValue& Out) {
  const int32_t n = static_cast<int32_t>(Tokens.size());
  if (Pos >= n) return false;
  const TCSSToken& t = Tokens[static_cast<size_t>(Pos)];
  switch (t.CType) {
    case ctNumber:
    case ctPercentage:
      Out.Value = t.AsFloat;
      Out.IsPercent = t.CType == ctPercentage;
      ++Pos;
      return true;
    case ctFunction: return ReadMathFunction(Out);
    case ctOpenPar: {
      if (Depth >= kMaxAlphaDepth) return false;
      ++Depth;
      ++Pos;
      if (!ReadSum(Out)) return false;
      if (Pos >= n || Tokens[static_cast<size_t>(Pos)].CType != ctClosePar) return false;
      ++Pos;
      --Depth;
      return true;
    }
    default:
      break;
  }
  if (IsOperator(u'+') && Pos + 1 < n) {
    const TCSSTokenType next = Tokens[static_cast<size_t>(Pos) + 1].CType;
    if ((next == ctNumber || next == ctPercentage) && (!CheckSpacing || IsAdjacent(Pos, Pos + 1))) {
      ++Pos;
      return ReadPrimary(Out);
    }
  }
  return false;
}

bool THtAlphaCalc::ReadProduct(THtAlphaValue& Out) {
  if (!ReadPrimary(Out)) return false;
  while (IsOperator(u'*') || IsOperator(u'/')) {
    const bool multiply = IsOperator(u'*');
    ++Pos;
    THtAlphaValue right;
    if (!ReadPrimary(right)) return false;
    if (multiply) {
      if (Out.IsPercent && right.IsPercent) return false;
      Out.Value *= right.Value;
      Out.IsPercent = Out.IsPercent || right.IsPercent;
    } else {
      if (right.IsPercent) {
        if (!Out.IsPercent) return false;
        Out.IsPercent = false;
      }
      Out.Value = AlphaDivide(Out.Value, right.Value);
    }
  }
  return true;
}

bool THtAlphaCalc::ReadSum(THtAlphaValue& Out) {
  if (!ReadProduct(Out)) return false;
  const int32_t n = static_cast<int32_t>(Tokens.size());
  while (IsOperator(u'+') || IsOperator(u'-')) {
    const bool add = IsOperator(u'+');
    // A sign between terms needs white space on both sides.
    if (Pos + 1 >= n || Pos == 0 || !HasGap(Pos - 1, Pos) || !HasGap(Pos, Pos + 1)) return false;
    ++Pos;
    THtAlphaValue right;
    if (!ReadProduct(right)) return false;
    if (right.IsPercent != Out.IsPercent) return false;
    Out.Value = add ? Out.Value + right.Value : Out.Value - right.Value;
  }
  return true;
}

bool THtAlphaCalc::ReadMathFunction(THtAlphaValue& Out) {
  const int32_t n = static_cast<int32_t>(Tokens.size());
  if (Pos >= n) return false;
  const TCSSToken& fn = Tokens[static_cast<size_t>(Pos)];
  if (fn.CType != ctFunction || !IsMathFunctionName(fn.Name)) return false;
  String name = fn.Name;
  for (char16_t& c : name) c = CSSLower(c);
  ++Pos;
  if (Pos >= n || Tokens[static_cast<size_t>(Pos)].CType != ctOpenPar || Depth >= kMaxAlphaDepth) return false;
  ++Depth;
  ++Pos;
  THtAlphaValue first;
  if (!ReadSum(first)) return false;
  Out = first;
  int32_t count = 1;
  THtAlphaValue args[3] = {first, {}, {}};
  if (name != u"calc") {
    while (Pos < n && Tokens[static_cast<size_t>(Pos)].CType == ctComma) {
      ++Pos;
      THtAlphaValue next;
      if (!ReadSum(next) || next.IsPercent != first.IsPercent) return false;
      if (count < 3) args[count] = next;
      ++count;
      if (name == u"min") Out.Value = NaNMin(Out.Value, next.Value);
      else if (name == u"max") Out.Value = NaNMax(Out.Value, next.Value);
    }
  }
  if (Pos >= n || Tokens[static_cast<size_t>(Pos)].CType != ctClosePar) return false;
  ++Pos;
  if (name == u"clamp") {
    if (count != 3) return false;
    Out.Value = NaNMax(args[0].Value, NaNMin(args[1].Value, args[2].Value));
  }
  --Depth;
  Out.IsPercent = first.IsPercent;
  return true;
}

bool ReadAlphaValue(const TCSSTokens& Tokens, float& Value) {
  Value = 1;
  auto blank = [](const TCSSToken& t) { return t.CType == ctComment || t.CType == ctSpace; };
  size_t a = 0, b = Tokens.size();
  while (a < b && blank(Tokens[a])) ++a;
  while (b > a && blank(Tokens[b - 1])) --b;
  if (b - a == 2 && Tokens[a].CType == ctDelimiter && NameIs(Tokens[a], u'+') &&
      (Tokens[a + 1].CType == ctNumber || Tokens[a + 1].CType == ctPercentage) &&
      Tokens[a + 1].StartPos == Tokens[a].EndPos + 1)
    ++a;
  auto clamp01 = [](double v) { return std::isnan(v) || v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
  if (b - a == 1) {
    const TCSSToken& t = Tokens[a];
    double v;
    if (t.CType == ctNumber) v = t.AsFloat;
    else if (t.CType == ctPercentage) v = t.AsFloat / 100.0;
    else return false;
    Value = static_cast<float>(clamp01(v));
    return true;
  }
  if (b == a || Tokens[a].CType != ctFunction || !IsMathFunctionName(Tokens[a].Name)) return false;
  THtAlphaCalc calc;
  calc.CheckSpacing = true;
  for (size_t i = a; i < b; ++i) {
    if (blank(Tokens[i])) continue;
    if (!calc.Tokens.empty() && Tokens[i].StartPos <= calc.Tokens.back().EndPos) calc.CheckSpacing = false;
    calc.Tokens.push_back(Tokens[i]);
  }
  // Floating-point exceptions stay masked here (the default): division by zero gives
  // infinities and NaN, which the clamp below settles.
  THtAlphaValue result;
  if (!calc.ReadMathFunction(result) || calc.Pos != static_cast<int32_t>(calc.Tokens.size())) return false;
  double v = result.IsPercent ? result.Value / 100 : result.Value;
  Value = static_cast<float>(clamp01(v));
  return true;
}

bool NormalizeAlphaValue(TCSSTokens& Tokens) {
  float value = 0;
  if (!ReadAlphaValue(Tokens, value)) return false;
  if (Tokens.size() == 1 && Tokens[0].CType == ctNumber && Tokens[0].AsFloat == value && Tokens[0].Name[0] != u'+')
    return true;
  TCSSToken t = Tokens[0];
  t.CType = ctNumber;
  t.AsFloat = value;
  t.MUnit = muNone;
  t.Flags = 0;
  t.Name = HtFormatFloat(u"0.####", value);
  Tokens.assign(1, std::move(t));
  return true;
}

}  // namespace vyk
