#include "vyk/htfonts/PSProcessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "vyk/htfonts/HtFontException.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// https://adobe-type-tools.github.io/font-tech-notes/pdfs/T1_SPEC.pdf, 7.1: the eexec
// and charstring keys and the two constants of the cipher.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharStringKey = 4330;
constexpr uint16_t kCipherC1 = 52845;
constexpr uint16_t kCipherC2 = 22719;
// Bytes that, 512 of them in a row, end an eexec section.
constexpr size_t kEexecTrailer = 512;
// Memory counted for one dictionary entry and one array slot.
constexpr int64_t kEntryCost = 96;
constexpr int64_t kSlotCost = 16;

bool IsTrailerByte(uint8_t B) { return B == 0x00 || B == 0x09 || B == 0x0A || B == 0x0D || B == 0x20 || B == 0x30; }

std::string FormatNumber(double X) {
  if (!std::isfinite(X)) return std::isnan(X) ? "NAN" : X > 0 ? "INF" : "-INF";
  const bool negative = X < 0;
  const double scaled = std::floor(std::fabs(X) * 10000 + 0.5);  // halves away from zero
  char buf[400];
  if (scaled >= 9e18) {
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(X), std::chars_format::fixed, 0);
    return (negative ? "-" : "") + std::string(buf, r.ptr);
  }
  const uint64_t v = static_cast<uint64_t>(scaled);
  std::string s = std::to_string(v / 10000);
  uint64_t fraction = v % 10000;
  if (fraction) {
    std::string f = std::to_string(fraction);
    f.insert(0, 4 - f.size(), '0');
    while (f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return (negative && v ? "-" : "") + s;
}

}  // namespace

// --- TPSStackItem ---

std::string TPSStackItem::AsString() const {
  switch (Kind) {
    case pkNumber: return FormatNumber(Number);
    case pkString: return std::string(Data.begin(), Data.end());
    case pkName:
    case pkExecutableName: return Text;
    default: return {};
  }
}

int32_t TPSStackItem::AsInteger() const {
  const double r = HtRoundHalfEven(Number);
  if (!(r >= INT32_MIN)) return std::isnan(r) ? 0 : INT32_MIN;
  if (r > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(r);
}

void TPSStackItem::Assign(const TPSStackItem& Item) {
  if (Processor) Processor->Step(static_cast<int64_t>(Item.Items.size()));
  Kind = Item.Kind;
  Text = Item.Text;
  Data = Item.Data;
  Number = Item.Number;
  Object = Item.Object;
  Items = Item.Items;
}

void TPSStackItem::AddToken(const TPSToken& Token) {
  uint8_t kind;
  switch (Token.Kind) {
    case ptString:
    case ptHexString: kind = pkString; break;
    case ptLiteralName: kind = pkName; break;
    case ptNumber: kind = pkNumber; break;
    case ptName: kind = pkExecutableName; break;
    default: return;
  }
  auto item = std::make_shared<TPSStackItem>(Processor, kind);
  item->Text = Token.Text;
  item->Data = Token.Data;
  item->Number = Token.Number;
  Items.push_back(std::move(item));
}

// --- objects ---

TPSArray::TPSArray(TPSProcessor* AProcessor, int32_t N) : Processor(AProcessor) {
  if (N < 0) throw EPSException("PS array size " + std::to_string(N) + " is negative");
  if (N > kPSMaxObjectLength) throw EPSException("PS array size " + std::to_string(N) + " is past the limit");
  Processor->Charge(int64_t{N} * kSlotCost);
  Items.resize(static_cast<size_t>(N));
}

void TPSArray::Reach(int32_t Index) {
  if (Index < 0) throw EPSException("PS array index " + std::to_string(Index) + " is negative");
  if (Index >= kPSMaxObjectLength) throw EPSException("PS array index " + std::to_string(Index) + " is past the limit");
  if (size_t(Index) >= Items.size()) {
    Processor->Charge((int64_t{Index} + 1 - int64_t(Items.size())) * kSlotCost);
    Items.resize(size_t(Index) + 1);
  }
}

IPSStackItem TPSArray::GetItem(int32_t Index) {
  Reach(Index);
  IPSStackItem& slot = Items[size_t(Index)];
  if (!slot) slot = Processor->NewItem(pkNumber);
  return slot;
}

void TPSArray::SetItem(int32_t Index, IPSStackItem Item) {
  Reach(Index);
  Items[size_t(Index)] = std::move(Item);
}

TPSDictionaryItem* TPSDictionary::FindItem(std::string_view Name) {
  const auto it = Index.find(std::string(Name));
  return it == Index.end() ? nullptr : it->second;
}

IPSStackItem TPSDictionary::Find(std::string_view Name) {
  TPSDictionaryItem* e = FindItem(Name);
  return e ? e->Value : nullptr;
}

double TPSDictionary::GetNumber(std::string_view Name, double Default) {
  TPSDictionaryItem* e = FindItem(Name);
  return e && e->Value ? e->Value->Number : Default;
}

void TPSDictionary::SetValue(std::string_view Name, const IPSStackItem& Item) {
  TPSDictionaryItem* e = FindItem(Name);
  if (!e) {
    Processor->Charge(kEntryCost + int64_t(Name.size()));
    auto entry = std::make_unique<TPSDictionaryItem>();
    entry->Name = Name;
    entry->Value = Item;
    e = entry.get();
    Entries.push_back(std::move(entry));
    Index.emplace(e->Name, e);
    return;
  }
  if (!e->Value) {
    e->Value = Item;
    return;
  }
  if (e->Value == Item) return;
  TPSStackItem& v = *e->Value;
  switch (Item->Kind) {
    case pkNumber: v.Number = Item->Number; break;
    case pkString: v.Data = Item->Data; break;
    case pkProcedure:
    case pkArray:
      Processor->Step(static_cast<int64_t>(Item->Items.size()));
      v.Items = Item->Items;
      break;
    case pkName:
    case pkExecutableName: v.Text = Item->Text; break;
    case pkDictionary: v.Object = Item->Object; break;
    default: break;
  }
}

TPSDictionary* PSDictionaryOf(const TPSStackItem& Item, std::string_view What) {
  auto* d = dynamic_cast<TPSDictionary*>(Item.Object);
  if (!d) throw EPSException(std::string(What) + ": operand is not a dictionary");
  return d;
}

TPSArray* PSArrayOf(const TPSStackItem& Item, std::string_view What) {
  auto* a = dynamic_cast<TPSArray*>(Item.Object);
  if (!a) throw EPSException(std::string(What) + ": operand is not an array");
  return a;
}

TPSString* PSStringOf(const TPSStackItem& Item, std::string_view What) {
  auto* s = dynamic_cast<TPSString*>(Item.Object);
  if (!s) throw EPSException(std::string(What) + ": operand is not a string buffer");
  return s;
}

// --- TPSStack ---

const IPSStackItem& TPSStack::Peek(int64_t Offset) const {
  const int64_t at = int64_t(Items.size()) + Offset - 1;
  if (at < 0 || Offset > 0) throw EPSException(std::string_view("PS stack index out of bounds"));
  return Items[size_t(at)];
}

IPSStackItem TPSStack::Pop() {
  if (Items.empty()) throw EHtFontException(std::string_view("Pop from empty PS stack"));
  IPSStackItem item = std::move(Items.back());
  Items.pop_back();
  return item;
}

void TPSStack::PushItem(IPSStackItem Item) {
  if (Items.size() >= kPSMaxStackDepth)
    throw EPSException("PS stack holds more than " + std::to_string(kPSMaxStackDepth) + " items");
  Items.push_back(std::move(Item));
}

TPSStackItem& TPSStack::Push(uint8_t Kind) {
  PushItem(Processor->NewItem(Kind));
  return *Items.back();
}

TPSStackItem& TPSStack::PushText(uint8_t Kind, std::string Text) {
  TPSStackItem& item = Push(Kind);
  item.Text = std::move(Text);
  return item;
}

TPSStackItem& TPSStack::PushNumber(uint8_t Kind, double Number) {
  TPSStackItem& item = Push(Kind);
  item.Number = Number;
  return item;
}

// --- TPSProcessor ---

TPSCallGuard::TPSCallGuard(TPSProcessor& P) : FProcessor(P) {
  if (P.FCallDepth >= kPSMaxCallDepth)
    throw EPSException("PS procedures nest deeper than " + std::to_string(kPSMaxCallDepth));
  if (P.FCallDepth == 0) P.FSteps = 0;
  ++P.FCallDepth;
}

TPSProcessor::TPSProcessor(std::vector<uint8_t> AData) : Program(std::move(AData)) {
  (void)PSCommands();
  FMainTokenizer = std::make_unique<TPSTokenizer>(Program);
  Tokenizer = FMainTokenizer.get();
  SystemDict = NewDictionary();
  FontDirectory = NewDictionary();
  DictStack.push_back(SystemDict);
  CurrentDict = SystemDict;
}

TPSProcessor::~TPSProcessor() {
  // Items refer to objects, and arrays and dictionaries to items: the stack goes
  // first, then every object once.
  Stack.Clear();
  OwnedObjects.clear();
}

void TPSProcessor::Charge(int64_t Bytes) {
  FMemory += Bytes;
  if (FMemory > kPSMaxMemory)
    throw EPSException("PS program needs more than " + std::to_string(kPSMaxMemory >> 20) + " MiB");
}

void TPSProcessor::Step(int64_t Steps) {
  FSteps += Steps;
  if (FSteps > kPSMaxSteps) throw EPSException("PS program runs past " + std::to_string(kPSMaxSteps) + " steps");
}

TPSStackItem& TPSProcessor::PushBool(bool Value) { return Stack.PushText(pkName, Value ? "true" : "false"); }

TPSDictionary* TPSProcessor::NewDictionary() {
  Charge(kEntryCost);
  return AddObject(std::make_unique<TPSDictionary>(this));
}

void TPSProcessor::PushDict(TPSDictionary* Dict) {
  if (DictStack.size() >= kPSMaxDictStackDepth)
    throw EPSException("PS dictionary stack holds more than " + std::to_string(kPSMaxDictStackDepth) + " dictionaries");
  DictStack.push_back(Dict);
  CurrentDict = Dict;
}

void TPSProcessor::PopDict() {
  if (DictStack.empty()) throw EPSException(std::string_view("PS dictionary stack is empty"));
  DictStack.pop_back();
  if (!DictStack.empty()) CurrentDict = DictStack.back();
}

void TPSProcessor::Execute() {
  TPSCallGuard guard(*this);
  Run(*Tokenizer);
}

void TPSProcessor::Run(TPSTokenizer& Source) {
  Source.Cursor = 0;
  Source.EndOfData = false;
  int64_t depth = 0;
  // Finds the nearest open bracket or brace of Kind and closes it over the items above.
  auto close = [this](uint8_t OpenKind, uint8_t Kind, const char* Message) {
    auto& items = Stack.Items;
    size_t at = items.size();
    while (at > 0 && items[at - 1]->Kind != OpenKind) --at;
    if (at == 0) throw EPSException(std::string_view(Message));
    TPSStackItem& open = *items[at - 1];
    open.Items.assign(std::make_move_iterator(items.begin() + std::ptrdiff_t(at)),
                      std::make_move_iterator(items.end()));
    items.resize(at);
    open.Kind = Kind;
  };
  while (Source.NextToken(true)) {
    Step();
    const TPSToken& t = *Source.Token;
    switch (t.Kind) {
      case ptNumber: Stack.PushNumber(pkNumber, t.Number); break;
      case ptString:
      case ptHexString: Stack.Push(pkString).Data = t.Data; break;
      case ptLiteralName:
      case ptTrue:
      case ptFalse: Stack.PushText(pkName, t.Text); break;
      case ptArrayStart:
        Stack.Push(pkOpenArray);
        ++depth;
        break;
      case ptProcStart:
        Stack.Push(pkOpenProcedure);
        ++depth;
        break;
      case ptArrayEnd:
        close(pkOpenArray, pkArray, "Array end without start");
        --depth;
        break;
      case ptProcEnd:
        close(pkOpenProcedure, pkProcedure, "Proc end witjout start");
        --depth;
        break;
      case ptName:
        if (depth > 0) {
          Stack.PushText(pkExecutableName, t.Text);
        } else {
          IPSStackItem item = NewItem(pkExecutableName);
          item->Text = t.Text;
          ExecuteItem(item);
        }
        break;
      default: break;  // comments, tabs, line ends, <<, >>, PDF keywords
    }
  }
}

void TPSProcessor::ExecuteItem(const IPSStackItem& Item) {
  Step();
  const TPSStackItem& item = *Item;
  switch (item.Kind) {
    case pkNumber: Stack.PushNumber(pkNumber, item.Number); break;
    case pkString: Stack.Push(pkString).Data = item.Data; break;
    case pkProcedure:
      if (PushProcedures)
        Stack.PushItem(Item);
      else
        ExecuteArray(Item);
      break;
    case pkArray:
      Step(static_cast<int64_t>(item.Items.size()));
      Stack.Push(pkArray).Items = item.Items;
      break;
    case pkName: Stack.PushText(pkName, item.Text); break;
    case pkExecutableName: {
      // Operators come first: a program cannot redefine them.
      const auto& commands = PSCommands();
      if (const auto it = commands.find(item.Text); it != commands.end()) {
        it->second(*this);
        break;
      }
      IPSStackItem value = CurrentDict ? CurrentDict->Find(item.Text) : nullptr;
      for (size_t i = DictStack.size(); !value && i > 0; --i) value = DictStack[i - 1]->Find(item.Text);
      if (!value) throw EPSException("Unknown command " + item.Text);
      ExecuteArray(value);
      break;
    }
    case pkDictionary: Stack.Push(pkDictionary).Object = item.Object; break;
    default: throw EPSException(std::string_view("Incorrect item"));
  }
}

void TPSProcessor::ExecuteArray(const IPSStackItem& Item) {
  if (!Item) return;
  TPSCallGuard guard(*this);
  // A copy of the references: running an element may change the list.
  const TPSStackItemArray elements = Item->Items;
  for (const IPSStackItem& e : elements)
    if (e) ExecuteItem(e);
}

// https://adobe-type-tools.github.io/font-tech-notes/pdfs/T1_SPEC.pdf, 7.2.
void TPSProcessor::ExecuteEexec() {
  TPSCallGuard guard(*this);
  TPSTokenizer& source = *Tokenizer;
  size_t at = source.Cursor;
  const uint8_t* data = source.Data;
  const size_t end = source.DataEnd;
  // One line end after eexec; unlike taking only the CR of a CR LF pair, the pair is
  // skipped whole, as files written with CR LF line ends hold it.
  if (at < end && (data[at] == '\r' || data[at] == '\n')) {
    if (data[at] == '\r' && at + 1 < end && data[at + 1] == '\n') ++at;
    ++at;
  }
  std::vector<uint8_t> plain;
  uint16_t r = kEexecKey;
  while (at < end) {
    if (IsTrailerByte(data[at])) {
      const size_t stop = std::min(end, at + kEexecTrailer);
      size_t k = at;
      while (k < stop && IsTrailerByte(data[k])) ++k;
      if (k == stop) {
        at = stop;
        while (at < end && IsTrailerByte(data[at])) ++at;
        break;
      }
    }
    const uint8_t c = data[at++];
    plain.push_back(uint8_t(c ^ (r >> 8)));
    r = uint16_t((c + r) * kCipherC1 + kCipherC2);
  }
  source.Cursor = at;
  Charge(int64_t(plain.size()));
  plain.erase(plain.begin(), plain.begin() + std::ptrdiff_t(std::min<size_t>(4, plain.size())));
  Step(static_cast<int64_t>(plain.size() / 16));

  TPSTokenizer section(plain);
  TPSTokenizer* previous = Tokenizer;
  Tokenizer = &section;
  try {
    Run(section);
  } catch (...) {
    Tokenizer = previous;
    throw;
  }
  Tokenizer = previous;
}

void TPSProcessor::DecryptCharString(std::vector<uint8_t>& Data, int32_t LenIV) {
  if (LenIV < 0) return;
  uint16_t r = kCharStringKey;
  for (uint8_t& b : Data) {
    const uint8_t c = b;
    b = uint8_t(c ^ (r >> 8));
    r = uint16_t((c + r) * kCipherC1 + kCipherC2);
  }
  Data.erase(Data.begin(), Data.begin() + std::ptrdiff_t(std::min<size_t>(size_t(LenIV), Data.size())));
}

void TPSProcessor::LoadFont() {
  Execute();
  for (size_t i = EndedDicts.size(); i > 0 && !FontDict; --i)
    if (EndedDicts[i - 1]->Find("CharStrings") || EndedDicts[i - 1]->Find("Private")) FontDict = EndedDicts[i - 1];
  if (!FontDict) return;
  auto dictionaryOf = [](const IPSStackItem& Item, const char* What) -> TPSDictionary* {
    return Item && Item->Object ? PSDictionaryOf(*Item, What) : nullptr;
  };
  auto arrayOf = [](const IPSStackItem& Item, const char* What) -> TPSArray* {
    return Item && Item->Object ? PSArrayOf(*Item, What) : nullptr;
  };
  FontInfoDict = dictionaryOf(FontDict->Find("FontInfo"), "FontInfo");
  if (IPSStackItem encoding = FontDict->Find("Encoding")) {
    if (encoding->Object)
      EncodingArray = PSArrayOf(*encoding, "Encoding");
    else if (encoding->Kind == pkName)
      EncodingName = encoding->Text;
  }
  PrivateDict = dictionaryOf(FontDict->Find("Private"), "Private");
  CharStringsDict = dictionaryOf(FontDict->Find("CharStrings"), "CharStrings");
  if (PrivateDict) {
    SubrsArray = arrayOf(PrivateDict->Find("Subrs"), "Subrs");
    OtherSubrsArray = arrayOf(PrivateDict->Find("OtherSubrs"), "OtherSubrs");
  }
  // Unlike always dropping four bytes, lenIV says how many lead each charstring, and -1
  // that charstrings are not encrypted.
  int32_t lenIV = 4;
  if (PrivateDict) {
    if (IPSStackItem v = PrivateDict->Find("lenIV"); v && v->Kind == pkNumber) lenIV = v->AsInteger();
  }
  // A buffer shared by several entries is decrypted once.
  std::unordered_set<const TPSString*> done;
  auto decrypt = [lenIV, &done](const IPSStackItem& Item) {
    if (!Item) return;
    auto* s = dynamic_cast<TPSString*>(Item->Object);
    if (!s || !done.insert(s).second) return;
    DecryptCharString(s->Data, lenIV);
  };
  if (CharStringsDict)
    for (size_t i = 0; i < CharStringsDict->Count(); ++i) decrypt(CharStringsDict->Entry(i).Value);
  for (TPSArray* a : {SubrsArray, OtherSubrsArray})
    if (a)
      for (const IPSStackItem& e : a->Items) decrypt(e);
}

}  // namespace vyk
