// The expression's items, its small public operations and its editor services.
#include "vyk/htscriptparse/ScriptExpression.h"

#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

using namespace platform;

namespace {

// With nothing allocated, a request for slot 130 grows the stacks to 64, 128 and then 192 slots.
constexpr size_t kStackGrowth = 64;

// Indexed by the enum's value, so the rows must keep the order of TExOperation. As "and" ranks
// with the multiplying operators and the relational ones rank lowest, a = 1 and b = 2 groups as a
// = (1 and b) = 2 unless brackets are written.
constexpr int32_t kPriorities[] = {
    0,  // eoNone
    1,  // eoPlus
    1,  // eoMinus
    2,  // eoMul
    2,  // eoDiv
    2,  // eoDivInt
    2,  // eoMod
    2,  // eoAnd
    1,  // eoOr
    1,  // eoXor
    2,  // eoShl
    2,  // eoShr
    0,  // eoEq
    0,  // eoNotEQ
    0,  // eoAbove
    0,  // eoAboveEq
    0,  // eoLess
    0,  // eoLessEq
    0,  // eoIndex
    0,  // eoIs
    0,  // eoIn
    0,  // eoNotIn
    0,  // eoRange
    3,  // eoNot
    0,  // eoRef
    3,  // eoAddress
    3,  // eoUnarMinus
};
// Catches an operation added without a row here, but only by count: two rows in the wrong order
// still compile.
static_assert(std::size(kPriorities) == eoUnarMinus + 1);

// How many quote characters a literal's text holds; each stands doubled in the source.
int32_t QuoteCount(const String& Text) {
  int32_t n = 0;
  for (char16_t c : Text) n += c == u'\'';
  return n;
}

// The offset from a literal's start to its character N (1-based): the opening quote, then
// two for each quote and one for any other character before it.
int32_t SourceOffset(const String& Text, int32_t N) {
  int32_t offset = 1;
  // Counts the characters before N and stops at the end of the text. For the text it's and N = 4,
  // the steps are 1 + 1 + 1 + 2 = 5, which is where the s stands in 'it''s'.
  for (int32_t i = 0; i + 1 < N && i < static_cast<int32_t>(Text.size()); ++i)
    offset += Text[static_cast<size_t>(i)] == u'\'' ? 2 : 1;
  return offset;
}

}  // namespace

int32_t OperationPriority(TExOperation Op) {
  // A value past the last operation gets the lowest priority instead of reading beyond the table.
  return Op <= eoUnarMinus ? kPriorities[Op] : 0;
}

// --- items ---

TExItem::~TExItem() { ReleaseOwned(); }

// Serves both the destructor and move assignment, so it leaves every owner empty and may run
// twice. FuncType and IsAnonymous decide what is freed, so they must still describe the pointers
// held when this runs.
void TExItem::ReleaseOwned() noexcept {
  if (FuncType == ftHtMethod) delete FFunc;
  FFunc = nullptr;
  if (IsAnonymous) delete SF;
  SF = nullptr;
  IsAnonymous = false;
  delete Statement;
  Statement = nullptr;
  MethodName.reset();
  StringValue.reset();
}

// The default member initializers run first, so the assignment finds nothing to release.
TExItem::TExItem(TExItem&& Other) noexcept { *this = std::move(Other); }

// A field added to TExItem must be added here too, or it is lost whenever a vector of items grows
// and moves them.
TExItem& TExItem::operator=(TExItem&& Other) noexcept {
  if (this == &Other) return *this;
  // Must come before the copies below: it needs this item's old FuncType and IsAnonymous to know
  // what to free.
  ReleaseOwned();
  // Owning pointers are exchanged for null, so the source's destructor frees nothing, even though
  // its FuncType still says ftHtMethod.
  FFunc = std::exchange(Other.FFunc, nullptr);
  ItemType = Other.ItemType;
  Proc = Other.Proc;
  ScriptPos = Other.ScriptPos;
  Variable = Other.Variable;
  ScriptClass = Other.ScriptClass;
  GenericHandlerClass = Other.GenericHandlerClass;
  LastClass = Other.LastClass;
  LastKey = Other.LastKey;
  RttiMember = Other.RttiMember;
  RttiIndexed = Other.RttiIndexed;
  SF = std::exchange(Other.SF, nullptr);
  IsAnonymous = std::exchange(Other.IsAnonymous, false);
  Getter = Other.Getter;
  Setter = Other.Setter;
  TokenType = Other.TokenType;
  Statement = std::exchange(Other.Statement, nullptr);
  Nullable = Other.Nullable;
  MethodName = std::move(Other.MethodName);
  StringValue = std::move(Other.StringValue);
  Operation = Other.Operation;
  IntValue = Other.IntValue;
  Int64Value = Other.Int64Value;
  FloatValue = Other.FloatValue;
  BoolValue = Other.BoolValue;
  FuncType = Other.FuncType;
  ParamCount = Other.ParamCount;
  ContextType = Other.ContextType;
  ContextClass = Other.ContextClass;
  LeftIndex = Other.LeftIndex;
  return *this;
}

void TExItem::SetFunc(TObject* Func) {
  // Ownership is judged by the FuncType of the old callee, so a caller changes FuncType after this
  // call, not before. Binding the same object again must not free it.
  if (FuncType == ftHtMethod && FFunc != Func) delete FFunc;
  FFunc = Func;
}

void TExItem::ClearMemberCache() {
  // Goes first, while FuncType still tells whether the callee is owned; with ftMethod set earlier,
  // an owned callee would leak.
  SetFunc(nullptr);
  FuncType = ftMethod;
  RttiMember = nullptr;
  RttiIndexed = nullptr;
  Setter = nullptr;
  GenericHandlerClass = nullptr;
}

// --- the expression ---

TScriptExpression::TScriptExpression(THtScriptParser* AParser) : fParser(AParser) {}

// The destructor reads fParser, so a parser passed in from outside must outlive the expression.
TScriptExpression::~TScriptExpression() {
  // The parser forgets an expression that dies as its current one (a temporary evaluated
  // while compiling): a later warning asked the freed expression for its unit.
  if (fParser && fParser->CurrentExpression == this) fParser->CurrentExpression = nullptr;
  // 1. The run stack's variables are borrowed; the temporaries are the expression's.
  RunStack.clear();
  TempStack.clear();
  // 2. The output items, then whatever is left on the operator stack.
  FItems.clear();
  Stack.clear();
  KeepResultRecord(nullptr);
  // 3. Last, as the items may point into it.
  fInternalParser.reset();
}

std::unique_ptr<TScriptExpression> TScriptExpression::CreateAndParse(const String& Text, TScriptProfile AProfile) {
  auto e = std::make_unique<TScriptExpression>();
  e->Parse(Text, AProfile);
  return e;
}

void TScriptExpression::Parse(const String& Text, TScriptProfile AProfile) {
  // Called for its effect alone: the global parser has to exist before this expression's own
  // parser is made.
  HtScriptGlobal();
  Profile = AProfile;
  fInternalParser = std::make_unique<THtScriptParser>(Text);
  fInternalParser->Profile = AProfile;
  // ParseExpression starts from the current token, so the first one has to be read here.
  fInternalParser->Tokenizer->NextNonSpace();
  ParseExpression(fInternalParser.get());
  // A document formula is the whole text: nothing may follow it.
  if (Profile == TScriptProfile::spDocument && !Tokenizer->Empty)
    Tokenizer->RaiseError(u"Not allowed in a document formula: text after the expression");
}

void TScriptExpression::NoParser() { throw EHtScriptException(u"Parser not created or assigned to expression"); }

// The hooks belong to the parser, so setting one here changes it for every expression that shares
// that parser. Without a parser all four accessors raise.
const THtGetSetVarEvent& TScriptExpression::OnGetVar() const { return Parser()->fOnGetVar; }
void TScriptExpression::SetOnGetVar(THtGetSetVarEvent Value) { Parser()->SetOnGetVar(std::move(Value)); }
const THtGetSetVarEvent& TScriptExpression::OnSetVar() const { return Parser()->fOnSetVar; }
void TScriptExpression::SetOnSetVar(THtGetSetVarEvent Value) { Parser()->SetOnSetVar(std::move(Value)); }

TExItem* TScriptExpression::GetItem(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= ItemsCount) throw ERangeError("Item index out of range");
  // Points into the vector, so the pointer is good only until FItems grows or is cleared.
  return &FItems[static_cast<size_t>(AIndex)];
}

TExVariable* TScriptExpression::LookUpVar(const String& VarName) {
  THtScriptParser* parser = Parser();
  // The same name can mean another variable inside another function, so a cached hit also needs
  // both scopes unchanged. The cheap pointer comparisons come before the text comparison.
  if (FLastVar && FLastScopes[0] == parser->MainLocalFunc && FLastScopes[1] == parser->LocalFunc &&
      FLastVarName == VarName)
    return FLastVar;
  TExVariable* v = parser->FindVariable(VarName, false, false);
  // Variables live as long as their scope: only a found one is kept.
  if (v) {
    // A miss is not remembered, so a variable declared later is found by the next call.
    FLastVarName = VarName;
    FLastVar = v;
    FLastScopes[0] = parser->MainLocalFunc;
    FLastScopes[1] = parser->LocalFunc;
  }
  return v;
}

Variant TScriptExpression::GetVar(const String& VarName) {
  TExVariable* v = LookUpVar(VarName);
  if (!v) return Variant();
  Variant value;
  v->ReadValue(value);
  return value;
}

void TScriptExpression::SetVar(const String& VarName, const Variant& Value) {
  TExVariable* v = LookUpVar(VarName);
  if (!v) return;
  switch (Value.VType()) {
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
      // Small integer kinds are widened first: a Byte 200 reaches the variable as the Integer 200.
      // Other kinds go to SetValue as they are.
      v->SetValue(Variant(VarToInteger(Value)));
      break;
    default:
      v->SetValue(Value);
      break;
  }
}

bool TScriptExpression::IsConstant() const {
  // Also keeps an empty list away from FItems[0].
  if (ItemsCount != 1) return false;
  switch (FItems[0].ItemType) {
    case xtString:
    case xtInteger:
    case xtInt64:
    case xtFloat:
    case xtBoolean:
      return true;
    default:
      return false;
  }
}

void TScriptExpression::MarkCodeLine(int32_t ALine, uint8_t Value) {
  THtScriptUnit* unit = fParser && fParser->Tokenizer ? fParser->Tokenizer->ScriptUnit : nullptr;
  if (!unit || ALine < 0) return;
  std::vector<uint8_t>& lines = unit->fCodeLines;
  if (static_cast<size_t>(ALine) >= lines.size()) lines.resize(static_cast<size_t>(ALine) + 100, 0);
  // Replaces an earlier mark of the line; the values are not combined.
  lines[static_cast<size_t>(ALine)] = Value;
}

// --- editor services ---

String TScriptExpression::GetStringAt(int32_t& AScriptPos) {
  // 1.
  int32_t found = -1;
  // Both ends of an item's range count as inside, and the first item that matches wins. When none
  // does, AScriptPos is left unchanged.
  for (int32_t i = 0; i < ItemsCount && found < 0; ++i) {
    const TPoint& r = FItems[static_cast<size_t>(i)].ScriptPos;
    if (AScriptPos >= r.X && AScriptPos <= r.Y) found = i;
  }
  if (found < 0) return String();
  // 2.
  auto isString = [&](int32_t i) { return FItems[static_cast<size_t>(i)].ItemType == xtString; };
  auto isOperator = [&](int32_t i) { return FItems[static_cast<size_t>(i)].ItemType == xtOperation; };
  auto isPlus = [&](int32_t i) { return isOperator(i) && FItems[static_cast<size_t>(i)].Operation == eoPlus; };
  // The list is postfix, so a plus follows its operands. For v + 'a' + 'b' the items are v a + b
  // +; from 'a' the walk goes right to the last plus, then left until v stops it, then right again
  // over texts and pluses only, which leaves a + b +.
  int32_t last = found;
  while (last + 1 < ItemsCount && (isString(last + 1) || isOperator(last + 1))) ++last;
  int32_t first = last;
  while (first > 0 && (isString(first - 1) || isPlus(first - 1))) --first;
  last = first;
  while (last + 1 < ItemsCount && (isString(last + 1) || isPlus(last + 1))) ++last;
  // 3.
  if (isOperator(first) && first < last) ++first;
  // Drops the plus that closes the chain; pluses between the literals are skipped in the loop
  // below.
  if (isOperator(last) && last > first) --last;
  String joined;
  int32_t at = 0;
  for (int32_t i = first; i <= last; ++i) {
    const TExItem& item = FItems[static_cast<size_t>(i)];
    if (item.ItemType != xtString) continue;
    // The distance is taken from the opening quote, which makes the result 1-based. With two
    // characters already joined and the position 2 past this literal's start, the answer is 4.
    if (AScriptPos >= item.ScriptPos.X && AScriptPos <= item.ScriptPos.Y)
      at = static_cast<int32_t>(joined.size()) + AScriptPos - item.ScriptPos.X;
    joined += item.Text();
  }
  // 4.
  AScriptPos = at;
  return joined;
}

TPoint TScriptExpression::StringPostoScriptPos(TPoint P, int32_t FirstItemIndex) {
  // Raises for a bad index before the loop, and supplies the fallback range below.
  const TExItem* first = GetItem(FirstItemIndex);
  TPoint result;
  bool foundFirst = false, foundSecond = false;
  int32_t joined = 0;
  for (int32_t i = FirstItemIndex; i < ItemsCount; ++i) {
    const TExItem& item = FItems[static_cast<size_t>(i)];
    if (item.ItemType != xtString) continue;
    const String text = item.Text();
    const int32_t length = static_cast<int32_t>(text.size());
    // Positions are 1-based. With 'ab' starting at 10 and 'cd' at 17, P = (3, 4) misses the first
    // literal and falls in the second as its characters 1 and 2, giving (18, 19).
    if (!foundFirst && P.X > joined && length >= P.X - joined) {
      result.X = item.ScriptPos.X + SourceOffset(text, P.X - joined);
      foundFirst = true;
    }
    if (!foundSecond && P.Y > joined && length >= P.Y - joined) {
      result.Y = item.ScriptPos.X + SourceOffset(text, P.Y - joined);
      foundSecond = true;
    }
    joined += length - QuoteCount(text);
  }
  // A start of 0, or one beyond the joined text, matches no literal, so the first item's whole
  // range is answered.
  if (!foundFirst) return first->ScriptPos;
  return result;
}

// --- the run stack's temporaries ---

TExVariable* TScriptExpression::TempAt(int32_t Index) {
  // Index must not be negative: the cast would turn it into a huge slot number.
  const size_t at = static_cast<size_t>(Index);
  while (at >= TempStack.size()) {
    TempStack.resize(TempStack.size() + kStackGrowth);
    // Grown together with TempStack, because the callers index RunStack with the same slot right
    // after TempAt and make no check of their own.
    RunStack.resize(RunStack.size() + kStackGrowth, nullptr);
  }
  // Slots hold pointers, so temporaries already handed out stay where they are when the vector
  // grows.
  std::unique_ptr<TExVariable>& slot = TempStack[at];
  if (!slot) {
    slot = std::make_unique<TExVariable>(String(), 0, true);
  } else {
    slot->ClearObject();
  }
  return slot.get();
}

TExVariable* TScriptExpression::TempVarOf(int32_t Index) {
  TExVariable* temp = TempAt(Index);
  RunStack[static_cast<size_t>(Index)] = temp;
  return temp;
}

TExVariable* TScriptExpression::TempCopyOf(int32_t Index) {
  const size_t at = static_cast<size_t>(Index);
  // Read before TempAt, which may enlarge RunStack; a slot past the end counts as empty.
  TExVariable* current = at < RunStack.size() ? RunStack[at] : nullptr;
  TExVariable* temp = TempAt(Index);
  if (current) temp->FValue = current->FValue;
  // From here on the slot names the copy, so an operator that writes its result there, as in a +
  // 1, leaves the variable a itself unchanged.
  RunStack[at] = temp;
  return temp;
}

}  // namespace vyk
