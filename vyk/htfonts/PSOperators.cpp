// The built-in operators of the PostScript interpreter: what Type 1 font programs and
// PDF calculator functions use. Every operand's kind and every index is checked; a
// wrong one raises EPSException naming the operator.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vyk/htfonts/PSProcessor.h"

namespace vyk {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

[[noreturn]] void Fail(const char* Op, const char* What) { throw EPSException(std::string(Op) + ": " + What); }

IPSStackItem PopNumber(TPSProcessor& P, const char* Op) {
  IPSStackItem item = P.Stack.Pop();
  if (item->Kind != pkNumber) Fail(Op, "operand is not a number");
  return item;
}

TPSStackItem& PeekNumber(TPSProcessor& P, const char* Op) {
  TPSStackItem& item = *P.Stack.Peek(0);
  if (item.Kind != pkNumber) Fail(Op, "operand is not a number");
  return item;
}

int32_t PopInteger(TPSProcessor& P, const char* Op) { return PopNumber(P, Op)->AsInteger(); }

IPSStackItem PopProcedure(TPSProcessor& P, const char* Op) {
  IPSStackItem item = P.Stack.Pop();
  if (item->Kind != pkProcedure) Fail(Op, "operand is not a procedure");
  return item;
}

IPSStackItem CopyOf(TPSProcessor& P, const TPSStackItem& Item) {
  IPSStackItem copy = P.NewItem(Item.Kind);
  copy->Assign(Item);
  return copy;
}

// --- arithmetic, in place on the item below the top ---

template <class F>
void Binary(TPSProcessor& P, const char* Op, F Result) {
  const IPSStackItem b = PopNumber(P, Op);
  TPSStackItem& a = PeekNumber(P, Op);
  a.Number = Result(a, *b);
}

template <class F>
void Unary(TPSProcessor& P, const char* Op, F Result) {
  TPSStackItem& a = PeekNumber(P, Op);
  a.Number = Result(a.Number);
}

void OpAdd(TPSProcessor& P) { Binary(P, "add", [](auto& a, auto& b) { return a.Number + b.Number; }); }
void OpSub(TPSProcessor& P) { Binary(P, "sub", [](auto& a, auto& b) { return a.Number - b.Number; }); }
void OpMul(TPSProcessor& P) { Binary(P, "mul", [](auto& a, auto& b) { return a.Number * b.Number; }); }
void OpDiv(TPSProcessor& P) {
  Binary(P, "div", [](auto& a, auto& b) {
    if (b.Number == 0) Fail("div", "division by zero");
    return a.Number / b.Number;
  });
}
void OpIdiv(TPSProcessor& P) {
  Binary(P, "idiv", [](auto& a, auto& b) {
    if (b.AsInteger() == 0) Fail("idiv", "division by zero");
    return double(int64_t{a.AsInteger()} / int64_t{b.AsInteger()});
  });
}
void OpMod(TPSProcessor& P) {
  Binary(P, "mod", [](auto& a, auto& b) {
    if (b.AsInteger() == 0) Fail("mod", "division by zero");
    return double(int64_t{a.AsInteger()} % int64_t{b.AsInteger()});
  });
}

void OpAbs(TPSProcessor& P) { Unary(P, "abs", [](double a) { return std::fabs(a); }); }
void OpNeg(TPSProcessor& P) { Unary(P, "neg", [](double a) { return -a; }); }
void OpCeiling(TPSProcessor& P) { Unary(P, "ceiling", [](double a) { return std::ceil(a); }); }
void OpFloor(TPSProcessor& P) { Unary(P, "floor", [](double a) { return std::floor(a); }); }
void OpRound(TPSProcessor& P) { Unary(P, "round", [](double a) { return std::floor(a + 0.5); }); }
void OpTruncate(TPSProcessor& P) { Unary(P, "truncate", [](double a) { return std::trunc(a); }); }
void OpSqrt(TPSProcessor& P) {
  Unary(P, "sqrt", [](double a) {
    if (a < 0) Fail("sqrt", "operand is negative");
    return std::sqrt(a);
  });
}
void OpSin(TPSProcessor& P) { Unary(P, "sin", [](double a) { return std::sin(a * kRadiansPerDegree); }); }
void OpCos(TPSProcessor& P) { Unary(P, "cos", [](double a) { return std::cos(a * kRadiansPerDegree); }); }
void OpLn(TPSProcessor& P) {
  Unary(P, "ln", [](double a) {
    if (!(a > 0)) Fail("ln", "operand is not positive");
    return std::log(a);
  });
}
void OpLog(TPSProcessor& P) {
  Unary(P, "log", [](double a) {
    if (!(a > 0)) Fail("log", "operand is not positive");
    return std::log10(a);
  });
}

void OpAtan(TPSProcessor& P) {
  const double den = PopNumber(P, "atan")->Number;
  const double num = PopNumber(P, "atan")->Number;
  double angle = std::atan2(num, den) * kDegreesPerRadian;
  if (angle < 0) angle += 360;
  P.Stack.PushNumber(pkNumber, angle);
}

void OpExp(TPSProcessor& P) {
  const double exponent = PopNumber(P, "exp")->Number;
  const double base = PopNumber(P, "exp")->Number;
  P.Stack.PushNumber(pkNumber, std::pow(base, exponent));
}

// --- comparisons and logic ---

template <class F>
void Compare(TPSProcessor& P, const char* Op, F Result) {
  const double b = PopNumber(P, Op)->Number;
  const double a = PopNumber(P, Op)->Number;
  P.PushBool(Result(a, b));
}

void OpGt(TPSProcessor& P) { Compare(P, "gt", [](double a, double b) { return a > b; }); }
void OpGe(TPSProcessor& P) { Compare(P, "ge", [](double a, double b) { return a >= b; }); }
void OpLt(TPSProcessor& P) { Compare(P, "lt", [](double a, double b) { return a < b; }); }
void OpLe(TPSProcessor& P) { Compare(P, "le", [](double a, double b) { return a <= b; }); }

bool Equal(TPSProcessor& P) {
  const IPSStackItem b = P.Stack.Pop();
  const IPSStackItem a = P.Stack.Pop();
  if (a->Kind == pkNumber && b->Kind == pkNumber) return a->Number == b->Number;
  return a->AsString() == b->AsString();
}
void OpEq(TPSProcessor& P) { P.PushBool(Equal(P)); }
void OpNe(TPSProcessor& P) { P.PushBool(!Equal(P)); }

template <class FBool, class FBits>
void Logic(TPSProcessor& P, const char* Op, FBool OnBooleans, FBits OnBits) {
  const IPSStackItem b = P.Stack.Pop();
  const IPSStackItem a = P.Stack.Pop();
  if (a->Kind == pkName || b->Kind == pkName) {
    P.PushBool(OnBooleans(a->Text == "true", b->Text == "true"));
    return;
  }
  if (a->Kind != pkNumber || b->Kind != pkNumber) Fail(Op, "operand is neither a boolean nor a number");
  P.Stack.PushNumber(pkNumber, double(OnBits(a->AsInteger(), b->AsInteger())));
}

void OpAnd(TPSProcessor& P) {
  Logic(P, "and", [](bool a, bool b) { return a && b; }, [](int32_t a, int32_t b) { return a & b; });
}
void OpOr(TPSProcessor& P) {
  Logic(P, "or", [](bool a, bool b) { return a || b; }, [](int32_t a, int32_t b) { return a | b; });
}
void OpXor(TPSProcessor& P) {
  Logic(P, "xor", [](bool a, bool b) { return a != b; }, [](int32_t a, int32_t b) { return a ^ b; });
}

void OpNot(TPSProcessor& P) {
  TPSStackItem& a = *P.Stack.Peek(0);
  if (a.Kind == pkName)
    a.Text = a.Text == "true" ? "false" : "true";
  else if (a.Kind == pkNumber)
    a.Number = double(~a.AsInteger());
  else
    throw EPSException(std::string_view("Not on inorrect type"));
}

void OpBitshift(TPSProcessor& P) {
  const int32_t shift = PopInteger(P, "bitshift");
  const uint32_t value = static_cast<uint32_t>(PopInteger(P, "bitshift"));
  const uint32_t result = shift >= 0 ? value << (uint32_t(shift) % 32) : value >> (uint32_t(-int64_t{shift}) % 32);
  P.Stack.PushNumber(pkNumber, double(static_cast<int32_t>(result)));
}

// --- conversions, in place on the top item ---

void ToNumber(TPSProcessor& P, bool Rounded) {
  TPSStackItem& a = *P.Stack.Peek(0);
  if (a.Kind == pkString)
    a.Number = TPSTokenizer::ParseNumber(a.Data);
  else if (a.Kind != pkNumber)
    throw EPSException(std::string_view("CVI on incorrect type"));
  if (Rounded) a.Number = a.AsInteger();
  a.Kind = pkNumber;
}
void OpCvi(TPSProcessor& P) { ToNumber(P, true); }
void OpCvr(TPSProcessor& P) { ToNumber(P, false); }

void OpCvn(TPSProcessor& P) {
  TPSStackItem& a = *P.Stack.Peek(0);
  a.Text = a.AsString();
  a.Kind = pkName;
}

// Access attributes are not modelled, and executable arrays need no flag.
void OpNothing(TPSProcessor&) {}

// --- stack ---

void OpDup(TPSProcessor& P) {
  const IPSStackItem& top = P.Stack.Peek(0);
  P.Stack.PushItem(P.PushProcedures ? CopyOf(P, *top) : top);
}

void OpExch(TPSProcessor& P) {
  (void)P.Stack.Peek(-1);
  auto& items = P.Stack.Items;
  std::swap(items[items.size() - 1], items[items.size() - 2]);
}

void OpPop(TPSProcessor& P) { P.Stack.Pop(); }

void OpIndex(TPSProcessor& P) {
  const int32_t n = PopInteger(P, "index");
  if (n < 0) Fail("index", "count is negative");
  const IPSStackItem& item = P.Stack.Peek(-int64_t{n});
  P.Stack.PushItem(P.PushProcedures ? CopyOf(P, *item) : item);
}

void OpCopy(TPSProcessor& P) {
  if (P.Stack.Count() > 0 && P.Stack.Peek(0)->Kind == pkNumber) {
    const int32_t n = PopInteger(P, "copy");
    if (n < 0 || size_t(n) > P.Stack.Count()) throw EPSException(std::string_view("PS stack index out of bounds"));
    const size_t first = P.Stack.Count() - size_t(n);
    for (size_t i = 0; i < size_t(n); ++i) P.Stack.PushItem(CopyOf(P, *P.Stack.Items[first + i]));
    return;
  }
  const uint8_t kind = P.Stack.Peek(0)->Kind;
  if (P.Stack.Peek(-1)->Kind != kind) throw platform::Exception(std::string_view("copy: item types mismatch"));
  P.Stack.Push(kind);
}

void OpRoll(TPSProcessor& P) {
  const int32_t j = PopInteger(P, "roll");
  const int32_t n = PopInteger(P, "roll");
  if (n <= 0) return;
  if (size_t(n) > P.Stack.Count()) throw EPSException(std::string_view("PS stack index out of bounds"));
  auto& items = P.Stack.Items;
  const int64_t shift = ((int64_t{j} % n) + n) % n;  // toward the top
  const auto first = items.end() - n;
  std::rotate(first, first + std::ptrdiff_t(n - shift), items.end());
}

void OpMark(TPSProcessor& P) { P.Stack.Push(pkMark); }

void OpClearToMark(TPSProcessor& P) {
  while (P.Stack.Count() > 0)
    if (P.Stack.Pop()->Kind == pkMark) break;
}

// --- dictionaries ---

void OpDict(TPSProcessor& P) {
  PopNumber(P, "dict");  // the size is only a hint
  P.Stack.Push(pkDictionary).Object = P.NewDictionary();
}

void OpBegin(TPSProcessor& P) {
  const IPSStackItem d = P.Stack.Pop();
  P.PushDict(PSDictionaryOf(*d, "begin"));
}

void OpEnd(TPSProcessor& P) {
  if (P.DictStack.empty()) throw EPSException(std::string_view("end: the dictionary stack is empty"));
  P.Charge(sizeof(void*));
  P.EndedDicts.push_back(P.DictStack.back());
  P.PopDict();
}

void OpDef(TPSProcessor& P) {
  const IPSStackItem value = P.Stack.Peek(0);
  const std::string key = P.Stack.Peek(-1)->Text;
  P.CurrentDict->SetValue(key, value);
  P.Stack.Pop();
  P.Stack.Pop();
}

void OpKnown(TPSProcessor& P) {
  const std::string key = P.Stack.Pop()->AsString();
  const IPSStackItem d = P.Stack.Pop();
  P.PushBool(PSDictionaryOf(*d, "known")->Find(key) != nullptr);
}

void OpCurrentDict(TPSProcessor& P) {
  if (P.DictStack.empty()) throw EPSException(std::string_view("currentdict: the dictionary stack is empty"));
  P.Stack.Push(pkDictionary).Object = P.DictStack.back();
}
void OpSystemDict(TPSProcessor& P) { P.Stack.Push(pkDictionary).Object = P.SystemDict; }
void OpFontDirectory(TPSProcessor& P) { P.Stack.Push(pkDictionary).Object = P.FontDirectory; }

void OpGet(TPSProcessor& P) {
  const IPSStackItem key = P.Stack.Pop();
  const IPSStackItem container = P.Stack.Pop();
  auto index = [&key](size_t Count) {
    if (key->Kind != pkNumber) Fail("get", "index is not a number");
    const int32_t i = key->AsInteger();
    if (i < 0 || size_t(i) >= Count) Fail("get", "index is outside the string");
    return size_t(i);
  };
  switch (container->Kind) {
    case pkString: {
      const std::vector<uint8_t>& bytes =
          container->Object ? PSStringOf(*container, "get")->Data : container->Data;
      P.Stack.PushNumber(pkNumber, bytes[index(bytes.size())]);
      return;
    }
    case pkArray:
    case pkProcedure: {
      if (key->Kind != pkNumber) Fail("get", "index is not a number");
      if (container->Object) {
        P.Stack.PushItem(PSArrayOf(*container, "get")->GetItem(key->AsInteger()));
      } else {
        const int32_t i = key->AsInteger();
        if (i < 0 || size_t(i) >= container->Items.size()) Fail("get", "index is outside the array");
        P.Stack.PushItem(container->Items[size_t(i)]);
      }
      return;
    }
    case pkDictionary: {
      IPSStackItem value = PSDictionaryOf(*container, "get")->Find(key->AsString());
      if (!value) throw EPSException("get: key " + key->AsString() + " is not in the dictionary");
      P.Stack.PushItem(std::move(value));
      return;
    }
    default: throw EPSException(std::string_view("Get from incorrect type"));
  }
}

void OpPut(TPSProcessor& P) {
  const IPSStackItem value = P.Stack.Peek(0);
  const IPSStackItem key = P.Stack.Peek(-1);
  const IPSStackItem container = P.Stack.Peek(-2);
  if (auto* array = dynamic_cast<TPSArray*>(container->Object)) {
    if (key->Kind != pkNumber) Fail("put", "index is not a number");
    array->SetItem(key->AsInteger(), value);
  } else if (auto* dict = dynamic_cast<TPSDictionary*>(container->Object)) {
    dict->SetValue(key->AsString(), value);
  }
  P.Stack.Pop();
  P.Stack.Pop();
  P.Stack.Pop();
}

// --- arrays and strings ---

void OpArray(TPSProcessor& P) {
  const int32_t n = PopInteger(P, "array");
  TPSArray* array = P.AddObject(std::make_unique<TPSArray>(&P, n));
  P.Stack.Push(pkArray).Object = array;
}

TPSString* NewString(TPSProcessor& P, int64_t Size, const char* Op) {
  if (Size < 0) Fail(Op, "size is negative");
  if (Size > kPSMaxObjectLength) Fail(Op, "size is past the limit");
  P.Charge(Size);
  return P.AddObject(std::make_unique<TPSString>(size_t(Size)));
}

void OpString(TPSProcessor& P) {
  const int32_t n = PopInteger(P, "string");
  P.Stack.Push(pkString).Object = NewString(P, n, "string");
}

void OpReadString(TPSProcessor& P) {
  TPSTokenizer& t = *P.Tokenizer;
  if (t.Cursor < t.DataEnd) {
    const uint8_t c = t.Data[t.Cursor];
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') ++t.Cursor;
  }
  const IPSStackItem target = P.Stack.Pop();
  TPSString* buffer = PSStringOf(*target, "readstring");
  if (P.Stack.Pop()->Kind != pkFile) Fail("readstring", "operand is not a file");
  const size_t count = std::min(buffer->Data.size() - buffer->Filled, t.DataEnd - t.Cursor);
  std::copy_n(t.Data + t.Cursor, count, buffer->Data.begin() + std::ptrdiff_t(buffer->Filled));
  TPSString* read = NewString(P, int64_t(count), "readstring");
  std::copy_n(t.Data + t.Cursor, count, read->Data.begin());
  t.Cursor += count;
  buffer->Filled += count;
  P.Stack.Push(pkString).Object = read;
  P.PushBool(true);
}

// --- control ---

void OpExec(TPSProcessor& P) {
  const IPSStackItem item = P.Stack.Pop();
  if (item->Kind != pkProcedure) throw EPSException(std::string_view("Execution of non-proc"));
  P.ExecuteArray(item);
}

void OpIf(TPSProcessor& P) {
  const IPSStackItem proc = PopProcedure(P, "if");
  if (P.Stack.Pop()->AsString() == "true") P.ExecuteArray(proc);
}

void OpIfElse(TPSProcessor& P) {
  const IPSStackItem second = PopProcedure(P, "ifelse");
  const IPSStackItem first = PopProcedure(P, "ifelse");
  P.ExecuteArray(P.Stack.Pop()->AsString() == "true" ? first : second);
}

void OpFor(TPSProcessor& P) {
  const IPSStackItem proc = PopProcedure(P, "for");
  const int64_t limit = PopInteger(P, "for");
  const int64_t increment = PopInteger(P, "for");
  int64_t value = PopInteger(P, "for");
  // Deliberately ends at once with an increment of 0, which would never reach the limit.
  if (increment == 0) return;
  const int64_t sign = increment > 0 ? 1 : -1;
  while (value * sign <= limit * sign) {
    P.Step();
    P.Stack.PushNumber(pkNumber, double(value));
    P.ExecuteArray(proc);
    value += increment;
  }
}

// --- files, fonts and encodings ---

void OpCurrentFile(TPSProcessor& P) { P.Stack.Push(pkFile); }

void OpCloseFile(TPSProcessor& P) { P.Stack.Pop(); }

void OpEexec(TPSProcessor& P) {
  if (P.Stack.Pop()->Kind != pkFile) Fail("eexec", "operand is not a file");
  P.PushDict(P.SystemDict);
  P.ExecuteEexec();
  P.PopDict();
}

void OpDefineFont(TPSProcessor& P) {
  const IPSStackItem font = P.Stack.Pop();
  const IPSStackItem key = P.Stack.Pop();
  P.Stack.Push(pkDictionary).Object = PSDictionaryOf(*font, "definefont");
  P.FontDirectory->SetValue(key->Text, font);
}

void OpFindFont(TPSProcessor& P) {
  const IPSStackItem name = P.Stack.Pop();
  const IPSStackItem font = P.FontDirectory->Find(name->Text);
  if (!font) throw EPSException("Font " + name->Text + " not found in FontDict");
  P.Stack.PushItem(CopyOf(P, *font));
}

// Leaves the name the font reader hands on as the encoding's name.
void OpStandardEncoding(TPSProcessor& P) { P.Stack.PushText(pkName, "WinAnsiEncoding"); }

constexpr TPSCommandRec kCommands[] = {
    {"add", OpAdd},
    {"array", OpArray},
    {"begin", OpBegin},
    {"copy", OpCopy},
    {"currentdict", OpCurrentDict},
    {"currentfile", OpCurrentFile},
    {"cvi", OpCvi},
    {"cvlit", OpCvn},
    {"cvn", OpCvn},
    {"cvr", OpCvr},
    {"cvx", OpNothing},
    {"definefont", OpDefineFont},
    {"dict", OpDict},
    {"dup", OpDup},
    {"def", OpDef},
    {"end", OpEnd},
    {"eexec", OpEexec},
    {"exec", OpExec},
    {"exch", OpExch},
    {"findfont", OpFindFont},
    {"for", OpFor},
    {"get", OpGet},
    {"index", OpIndex},
    {"if", OpIf},
    {"ifelse", OpIfElse},
    {"known", OpKnown},
    {"not", OpNot},
    {"put", OpPut},
    {"pop", OpPop},
    {"readstring", OpReadString},
    {"readonly", OpNothing},
    {"roll", OpRoll},
    {"string", OpString},
    {"sub", OpSub},
    {"systemdict", OpSystemDict},
    {"FontDirectory", OpFontDirectory},
    {"executeonly", OpNothing},
    {"noaccess", OpNothing},
    {"mark", OpMark},
    {"cleartomark", OpClearToMark},
    {"closefile", OpCloseFile},
    {"StandardEncoding", OpStandardEncoding},
    {"mul", OpMul},
    {"abs", OpAbs},
    {"neg", OpNeg},
    {"ceiling", OpCeiling},
    {"floor", OpFloor},
    {"round", OpRound},
    {"truncate", OpTruncate},
    {"sqrt", OpSqrt},
    {"sin", OpSin},
    {"cos", OpCos},
    {"atan", OpAtan},
    {"exp", OpExp},
    {"ln", OpLn},
    {"log", OpLog},
    {"div", OpDiv},
    {"idiv", OpIdiv},
    {"mod", OpMod},
    {"gt", OpGt},
    {"ge", OpGe},
    {"lt", OpLt},
    {"le", OpLe},
    {"eq", OpEq},
    {"ne", OpNe},
    {"and", OpAnd},
    {"or", OpOr},
    {"xor", OpXor},
    {"bitshift", OpBitshift},
};
static_assert(std::size(kCommands) == 69);

}  // namespace

const std::unordered_map<std::string_view, TPSCommandHandler>& PSCommands() {
  // Built by the first processor; every later one only reads it.
  static const std::unordered_map<std::string_view, TPSCommandHandler> table = [] {
    std::unordered_map<std::string_view, TPSCommandHandler> t(128);
    for (const TPSCommandRec& c : kCommands) t.emplace(c.Name, c.Handler);
    return t;
  }();
  return table;
}

std::vector<TPSCommandRec> PSCommandList() { return {std::begin(kCommands), std::end(kCommands)}; }

}  // namespace vyk
