/*
 * Stores a value as a type code with either eight payload bytes or a shared heap block. FType
 * alone says how both are read: the static_casts to the text and array blocks rest on it, so code
 * and block must change together. Copies share a block, and array writes go through WritableArray,
 * which clones it when another value holds it. Elements of plain kinds lie in the array as bare
 * 64-bit slots, taken with SlotBits and read back through FromSlot.
 */
#include "platform/rtl/Variant.h"

#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

// Serves codes 8 and 258 alike, which is why FromOleStr can build an ordinary text and then change
// only the code.
struct Variant::TWideText : Variant::THeap {
  explicit TWideText(std::u16string_view AText) : Text(AText) {}
  explicit TWideText(String&& AText) noexcept : Text(std::move(AText)) {}
  String Text;
};

struct Variant::TAnsiText : Variant::THeap {
  explicit TAnsiText(std::string_view ABytes) : Bytes(ABytes) {}
  std::string Bytes;
};

namespace {

const String kNoText;
const std::string kNoBytes;

[[noreturn]] void RaiseNotArray() { throw EVariantError(std::string_view("Variant is not an array")); }

// The zero a new element of a typed array starts as.
Variant ZeroOf(TVarType Element) {
  // VarAsType to varVariant would hand back the Integer 0 itself, while a mixed array starts with
  // Empty.
  if (Element == varVariant) return Variant();
  return VarAsType(Variant(int32_t{0}), Element);
}

}  // namespace


Variant::Variant(const String& Value) : FType(varUString), FHeap(std::make_shared<TWideText>(Value)) {}
Variant::Variant(String&& Value) : FType(varUString), FHeap(std::make_shared<TWideText>(std::move(Value))) {}
Variant::Variant(std::u16string_view Value) : FType(varUString), FHeap(std::make_shared<TWideText>(Value)) {}

Variant Variant::Null() noexcept {
  Variant v;
  v.FType = varNull;
  return v;
}

// Whole numbers are kept sign- or zero-extended to 64 bits as their kind says.
Variant Variant::FromSmallInt(int16_t Value) noexcept {
  return FromRaw(varSmallint, static_cast<uint64_t>(int64_t{Value}));
}
Variant Variant::FromShortInt(int8_t Value) noexcept {
  return FromRaw(varShortInt, static_cast<uint64_t>(int64_t{Value}));
}
Variant Variant::FromByte(uint8_t Value) noexcept { return FromRaw(varByte, Value); }
Variant Variant::FromWord(uint16_t Value) noexcept { return FromRaw(varWord, Value); }
Variant Variant::FromLongWord(uint32_t Value) noexcept { return FromRaw(varLongWord, Value); }
Variant Variant::FromUInt64(uint64_t Value) noexcept { return FromRaw(varUInt64, Value); }
Variant Variant::FromCurrency(int64_t Scaled) noexcept { return FromRaw(varCurrency, static_cast<uint64_t>(Scaled)); }
Variant Variant::FromDate(double Days) noexcept { return FromRaw(varDate, std::bit_cast<uint64_t>(Days)); }
Variant Variant::FromSingle(float Value) noexcept {
  Variant v = FromRaw(varSingle, 0);
  v.FData.Single = Value;
  return v;
}
Variant Variant::FromOleStr(std::u16string_view Value) {
  Variant v(Value);
  v.FType = varOleStr;
  return v;
}
Variant Variant::FromAnsi(std::string_view Bytes, int CodePage) {
  Variant v;
  v.FType = varString;
  v.FCodePage = static_cast<uint16_t>(CodePage);
  v.FHeap = std::make_shared<TAnsiText>(Bytes);
  return v;
}
Variant Variant::FromRaw(TVarType Code, uint64_t Payload) noexcept {
  Variant v;
  v.FType = Code;
  v.FData.UInt = Payload;
  return v;
}

Variant Variant::CreateArray(int32_t Low, int32_t High, TVarType Element) {
  if (Element != varVariant && (Element == varEmpty || Element == varNull || (Element & ~varTypeMask) != 0))
    throw EVariantError(std::string_view("Error creating variant or safe array"));
  auto data = std::make_shared<TVarArrayData>();
  data->Low = Low;
  data->Element = Element;
  // Worked out in 64 bits, as High - Low may not fit 32. Bounds 0 and 4 give 5 elements, 0 and -1
  // give none.
  const int64_t count = static_cast<int64_t>(High) - Low + 1;
  if (count > 0) {
    if (IsSlotKind(Element)) {
      data->Slots.assign(static_cast<size_t>(count), ZeroOf(Element).SlotBits());
    } else {
      data->Items.assign(static_cast<size_t>(count), ZeroOf(Element));
    }
  }
  Variant v;
  // SlotArray chooses between slots and Variants from these low bits without looking at the block,
  // so they must match data->Element.
  v.FType = static_cast<TVarType>(varArray | Element);
  v.FHeap = std::move(data);
  return v;
}

uint64_t Variant::Payload() const noexcept {
  switch (FType) {
    case varEmpty:
    case varNull:
      return 0;
    case varSingle: {
      uint32_t bits;
      std::memcpy(&bits, &FData.Single, sizeof bits);
      return bits;
    }
    case varBoolean:
      return FData.Bool ? 1 : 0;
    // Narrow integers are held extended to 64 bits: a Smallint -1 has every bit set, and the cut
    // to its own width returns 0xFFFF.
    case varSmallint:
      return static_cast<uint16_t>(FData.Int);
    case varShortInt:
      return static_cast<uint8_t>(FData.Int);
    case varInteger:
      return static_cast<uint32_t>(FData.Int);
    case varOleStr:
    case varUString:
      return RawText().empty() ? 0 : 1;
    case varString:
      return RawAnsi().empty() ? 0 : 1;
    default:
      if (IsArray()) return ReadArray().Count() == 0 ? 0 : 1;
      return FData.UInt;
  }
}

// Text and array codes are refused on both sides: a block would be misread under a scalar code,
// and a scalar given a text code would have no block for RawText to read.
void Variant::SetVType(TVarType Code) {
  if (FHeap || IsText() || IsArray() || Code == varOleStr || Code == varString || Code == varUString ||
      (Code & varArray))
    throw EVariantTypeCastError(std::string_view("Invalid variant type conversion"));
  // The payload keeps its bytes; a narrower integer reads the low ones, sign-extended
  // as its kind says.
  const uint64_t bits = FData.UInt;
  FType = Code;
  switch (Code) {
    case varInteger:
      FData.Int = static_cast<int32_t>(static_cast<uint32_t>(bits));
      break;
    case varSmallint:
      FData.Int = static_cast<int16_t>(static_cast<uint16_t>(bits));
      break;
    case varShortInt:
      FData.Int = static_cast<int8_t>(static_cast<uint8_t>(bits));
      break;
    case varByte:
      FData.Int = static_cast<uint8_t>(bits);
      break;
    case varWord:
      FData.Int = static_cast<uint16_t>(bits);
      break;
    case varLongWord:
      FData.Int = static_cast<uint32_t>(bits);
      break;
    case varBoolean:
      // Bool covers one byte, so all eight are cleared first for SlotBits to give plain 0 or 1.
      // The test uses the full old payload: 256 becomes True although its low byte is zero.
      FData.UInt = 0;
      FData.Bool = bits != 0;
      break;
    default:
      break;
  }
}

// The pointer is good only while this value stays unshared and unchanged: a copy made later shares
// the same text, and a write through the pointer would show in both.
String* Variant::UnsharedText() noexcept {
  if (FType != varUString || !FHeap || FHeap.use_count() != 1) return nullptr;
  return &static_cast<TWideText*>(FHeap.get())->Text;
}

const String& Variant::RawText() const noexcept {
  if (FType == varOleStr || FType == varUString) return static_cast<const TWideText*>(FHeap.get())->Text;
  return kNoText;
}

const std::string& Variant::RawAnsi() const noexcept {
  if (FType == varString) return static_cast<const TAnsiText*>(FHeap.get())->Bytes;
  return kNoBytes;
}

const TVarArrayData& Variant::ReadArray() const {
  if (!IsArray()) RaiseNotArray();
  return *static_cast<const TVarArrayData*>(FHeap.get());
}

// The clone is one level deep: nested texts and arrays stay shared until changed themselves. A
// reference taken from ReadArray before this call may still point to the old block.
TVarArrayData& Variant::WritableArray() {
  if (!IsArray()) RaiseNotArray();
  // Copies share the array until one of them changes it.
  if (FHeap.use_count() > 1) FHeap = std::make_shared<TVarArrayData>(ReadArray());
  return *static_cast<TVarArrayData*>(FHeap.get());
}

int32_t Variant::ArrayLow() const { return ReadArray().Low; }
// An empty array answers Low - 1, so a loop from low to high takes no steps.
int32_t Variant::ArrayHigh() const {
  const TVarArrayData& a = ReadArray();
  return static_cast<int32_t>(a.Low + static_cast<int64_t>(a.Count()) - 1);
}
TVarType Variant::ArrayElementType() const { return ReadArray().Element; }

namespace {

[[noreturn]] void RaiseBadIndex() {
  throw EVariantBadIndexError(std::string_view("Variant or safe array index out of bounds"));
}

}  // namespace

Variant Variant::GetElement(int32_t Index) const {
  const TVarArrayData& a = ReadArray();
  const int64_t at = static_cast<int64_t>(Index) - a.Low;
  if (at < 0 || at >= static_cast<int64_t>(a.Count())) RaiseBadIndex();
  if (IsSlotKind(a.Element)) return FromSlot(a.Element, a.Slots[static_cast<size_t>(at)]);
  return a.Items[static_cast<size_t>(at)];
}

void Variant::PutElement(int32_t Index, const Variant& Value) {
  const TVarArrayData& read = ReadArray();
  const int64_t at = static_cast<int64_t>(Index) - read.Low;
  if (at < 0 || at >= static_cast<int64_t>(read.Count())) RaiseBadIndex();
  if (IsSlotKind(read.Element)) {
    // Conversion comes before WritableArray, so when it throws the array is neither changed nor
    // cloned.
    const uint64_t bits = Value.VType() == read.Element ? Value.SlotBits() : VarAsType(Value, read.Element).SlotBits();
    WritableArray().Slots[static_cast<size_t>(at)] = bits;
    return;
  }
  // The local copy also covers an array put into itself: it raises the use count, WritableArray
  // then clones, and the new element holds the old block instead of forming a cycle.
  Variant converted = read.Element == varVariant ? Value : VarAsType(Value, read.Element);
  WritableArray().Items[static_cast<size_t>(at)] = std::move(converted);
}

// Low stays fixed: with Low 1, High 3 leaves three elements, and a High below Low empties the
// array. Elements within the new bounds keep their values.
void Variant::ArrayRedim(int32_t High) {
  TVarArrayData& a = WritableArray();
  const int64_t count = static_cast<int64_t>(High) - a.Low + 1;
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  if (IsSlotKind(a.Element)) {
    a.Slots.resize(n, ZeroOf(a.Element).SlotBits());
  } else {
    a.Items.resize(n, ZeroOf(a.Element));
  }
}

void Variant::Clear() noexcept {
  FType = varEmpty;
  FCodePage = 0;
  FData.UInt = 0;
  FHeap.reset();
}

}  // namespace platform
