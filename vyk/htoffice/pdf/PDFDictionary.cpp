/*
 * Keeps a PDF dictionary as a list of key and value pairs in file order and finds a key by a
 * linear search, so the first of several equal keys is the one that counts. The typed getters
 * follow references before they convert a value, while writing uses the stored values as they are.
 * Most setters change the resolved object in place and create a pair only when there is none to
 * change. Parsing works one token ahead: it starts on the opening bracket and leaves the token
 * after the closing one current.
 */
#include "vyk/htoffice/pdf/PDFDictionary.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htpdf/PDFWriter.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

String Widened(std::string_view Text) { return String(Text.begin(), Text.end()); }

// The platform's strict 64-bit conversion: leading blanks, a sign, decimal digits or
// "$" / "0x" hexadecimal, nothing after them.
int64_t StrictInt64(std::string_view Text) {
  std::string_view s = Text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  // The negative side reaches one further, to 2^63. The negation below is done unsigned so that
  // this value does not overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || magnitude > limit)
    throw platform::EConvertError(u"'" + Widened(Text) + u"' is not a valid integer value");
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// Halves to even, held inside the 64-bit range.
int64_t RoundedInt(double Value) {
  const double r = HtRoundHalfEven(Value);
  if (std::isnan(r)) return 0;
  // The bound lies just under 2^63 (about 9.223e18), because casting a double outside the integer
  // range is undefined.
  if (r >= 9.2e18) return static_cast<int64_t>(9.2e18);
  if (r <= -9.2e18) return -static_cast<int64_t>(9.2e18);
  return static_cast<int64_t>(r);
}

// A key is a name's text or a keyword's characters; anything else gives an empty key.
std::string KeyText(const TPDFToken& T) {
  if (T.Kind == tkName) return T.Name;
  switch (T.Kind) {
    case tkStream:
    case tkEndStream:
    case tkNull:
    case tkObj:
    case tkEndObj:
    case tkRef:
    case tkTrue:
    case tkFalse:
    case tkKeyword:
      return std::string(T.Text());
    default:
      return {};
  }
}

}  // namespace

TPDFDictionaryRec* TPDFDictionary::Find(std::string_view Key) {
  for (TPDFDictionaryRec& pair : FPairs)
    if (pair.Key == Key) return &pair;
  return nullptr;
}

const TPDFDictionaryRec* TPDFDictionary::Find(std::string_view Key) const {
  for (const TPDFDictionaryRec& pair : FPairs)
    if (pair.Key == Key) return &pair;
  return nullptr;
}

// Does not look for the key first: a pair added behind one with the same key is written out but
// never found. SetObject is the call that replaces.
void TPDFDictionary::Add(std::string_view Key, std::unique_ptr<TPDFObject> Value) {
  FPairs.push_back({std::string(Key), std::move(Value)});
}

// Integers pass through double, which is exact up to 2^53. Text items become names, not strings.
void TPDFDictionary::AddArray(std::string_view Key, std::initializer_list<TPDFConstant> Items) {
  auto array = std::make_unique<TPDFArray>(FDocument);
  for (const TPDFConstant& item : Items) {
    if (const auto* i = std::get_if<int64_t>(&item)) array->AddNumber(static_cast<double>(*i));
    else if (const auto* d = std::get_if<double>(&item)) array->AddNumber(*d);
    else if (const auto* s = std::get_if<std::string_view>(&item)) array->AddName(*s);
    else if (const auto* b = std::get_if<bool>(&item)) array->Add(std::make_unique<TPDFBooleanObject>(FDocument, *b));
  }
  Add(Key, std::move(array));
}

// True also for a key whose value is empty, where GetObject gives null.
bool TPDFDictionary::HasKey(std::string_view Key) const { return Find(Key) != nullptr; }

TPDFObject* TPDFDictionary::GetRaw(std::string_view Key) const {
  const TPDFDictionaryRec* pair = Find(Key);
  return pair ? pair->Value.get() : nullptr;
}

TPDFObject* TPDFDictionary::GetObject(std::string_view Key) const { return PdfResolve(GetRaw(Key)); }

// An array is joined with commas, and an empty slot keeps its place: the names A and B around an
// empty slot give "A,,B".
std::string TPDFDictionary::GetString(std::string_view Key) const {
  TPDFObject* value = GetObject(Key);
  if (!value) return {};
  auto* array = PdfCast<TPDFArray>(value);
  if (!array) return value->AsString();
  std::string text;
  for (size_t i = 0; i < array->Count(); ++i) {
    if (i) text += ',';
    if (TPDFObject* item = array->Items(i)) text += item->AsString();
  }
  return text;
}

// Numbers are rounded half to even, so 2.5 gives 2. An array answers with its first item; other
// kinds are converted from their text, and text that is no integer raises EConvertError instead of
// giving Default.
int64_t TPDFDictionary::GetInt(std::string_view Key, int64_t Default) const {
  TPDFObject* value = GetObject(Key);
  if (!value) return Default;
  if (value->Kind() == TPDFKind::Number) return RoundedInt(value->AsNumber());
  if (auto* array = PdfCast<TPDFArray>(value)) {
    // Deliberately the default for an empty array or an empty first slot.
    TPDFObject* first = array->Items(0);
    return first ? RoundedInt(first->AsNumber()) : Default;
  }
  const std::string text = value->AsString();
  return text.empty() ? Default : StrictInt64(text);
}

double TPDFDictionary::GetFloat(std::string_view Key, double Default) const {
  const std::string text = GetString(Key);
  return text.empty() ? Default : HtStrToFloat(Widened(text));
}

bool TPDFDictionary::GetBool(std::string_view Key, bool Default) const {
  const std::string text = GetString(Key);
  // Default covers only missing or empty text; any other text than "true" is false.
  return text.empty() ? Default : text == "true";
}

// An array of exactly one item stands for that item. The span owns nothing, so it must not outlive
// the value or a change to it.
std::span<const uint8_t> TPDFDictionary::GetBytes(std::string_view Key) const {
  TPDFObject* value = GetObject(Key);
  if (!value) return {};
  if (auto* array = PdfCast<TPDFArray>(value); array && array->Count() == 1) {
    TPDFObject* item = array->Items(0);
    return item ? item->AsBytes() : std::span<const uint8_t>();
  }
  return value->AsBytes();
}

// Deliberately a pair whose value is empty or unresolvable takes the new object in
// place: appended behind it, the new pair would never answer a lookup.
void TPDFDictionary::SetInt(std::string_view Key, int64_t Value) { SetFloat(Key, static_cast<double>(Value)); }

void TPDFDictionary::SetFloat(std::string_view Key, double Value) {
  // The lookup follows references, so the shared target is changed, and whatever else refers to it
  // sees the new number. A new object is made only when nothing resolves.
  if (TPDFObject* found = GetObject(Key)) found->SetNumber(Value);
  else SetObject(Key, std::make_unique<TPDFNumberObject>(FDocument, Value));
}

// Differs from SetTextString only in the kind of object made for a missing value; an existing one
// keeps its kind of object and takes the new text.
void TPDFDictionary::SetName(std::string_view Key, std::string_view Value) {
  if (TPDFObject* found = GetObject(Key)) found->SetString(Value);
  else SetObject(Key, std::make_unique<TPDFNameObject>(FDocument, std::string(Value)));
}

void TPDFDictionary::SetTextString(std::string_view Key, std::string_view Value) {
  if (TPDFObject* found = GetObject(Key)) {
    found->SetString(Value);
  } else {
    auto text = std::make_unique<TPDFStringObject>(FDocument);
    text->SetString(Value);
    SetObject(Key, std::move(text));
  }
}

void TPDFDictionary::SetObject(std::string_view Key, std::unique_ptr<TPDFObject> Value) {
  // The old value is destroyed here, so pointers got earlier from GetRaw or GetObject become
  // invalid. A reference is itself replaced; its target stays untouched.
  if (TPDFDictionaryRec* pair = Find(Key)) pair->Value = std::move(Value);
  else Add(Key, std::move(Value));
}

void TPDFDictionary::SetRef(std::string_view Key, const TPDFObject* Target) {
  const uint32_t number = Target ? Target->FObjNum : 0;
  const uint32_t generation = Target ? Target->FGenNum : 0;
  TPDFDictionaryRec* pair = Find(Key);
  // The stored value is tested, not the resolved one, since resolving would yield the target and
  // its numbers would be changed instead. A null Target gives the reference 0 0.
  if (pair && pair->Value && pair->Value->Kind() == TPDFKind::Ref) {
    pair->Value->FObjNum = number;
    pair->Value->FGenNum = generation;
    return;
  }
  Add(Key, std::make_unique<TPDFObjectRef>(FDocument, number, generation));
}

void TPDFDictionary::SetRect(std::string_view Key, const TRectF& Rect) {
  auto* array = PdfCast<TPDFArray>(GetObject(Key));
  if (!array) {
    auto made = std::make_unique<TPDFArray>(FDocument);
    // The plain pointer stays valid after the move, because only the ownership passes to the pair.
    array = made.get();
    SetObject(Key, std::move(made));
  }
  array->SetNumberAt(0, Rect.Left);
  array->SetNumberAt(1, Rect.Top);
  array->SetNumberAt(2, Rect.Right);
  array->SetNumberAt(3, Rect.Bottom);
}

std::string TPDFDictionary::AsString() {
  std::string text;
  for (TPDFDictionaryRec& pair : FPairs) {
    text += pair.Key;
    text += ": ";
    if (pair.Value) text += pair.Value->AsString();
    text += "\r\n";
  }
  return text;
}

void TPDFDictionary::WriteTo(THtPDFWriter& Writer) {
  Writer.Name("<<");
  for (TPDFDictionaryRec& pair : FPairs) {
    PdfWriteName(Writer, pair.Key);
    Writer.Name(" ");
    // The stored value is written without resolving it, so a reference is not expanded into its
    // target. An empty value is written as null to keep keys and values paired.
    if (pair.Value) pair.Value->WriteTo(Writer);
    else Writer.Name("null\r\n");
  }
  Writer.Name(">>\r\n");
}

void TPDFDictionary::Parse(TPDFTokenizer& Tokenizer) {
  if (!Tokenizer.NextToken()) return;
  while (Tokenizer.Current().Kind != tkDictEnd) {
    Tokenizer.ResetHistory();
    // The pair is stored before its value is read, so input that ends after a key keeps that key
    // with an empty value. A token that cannot be a key still takes a pair, under an empty key.
    FPairs.push_back({KeyText(Tokenizer.Current()), nullptr});
    if (!Tokenizer.NextToken()) return;
    std::unique_ptr<TPDFObject> value = ParsePDFObject(Tokenizer, FDocument);
    // Nested dictionaries fill their own lists, so the last pair here is still the one whose value
    // was just read.
    FPairs.back().Value = std::move(value);
  }
  // A document's dictionaries stay parsed: the room their pairs grew into is let go.
  if (FPairs.capacity() > FPairs.size()) FPairs.shrink_to_fit();
  Tokenizer.NextToken();
}

}  // namespace vyk
