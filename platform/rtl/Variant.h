// Variants: one value of any of the platform's kinds, with its type code, and the
// conversions between kinds. The codes are those of the automation type system (0 to
// 21), 256 for 8-bit text with its code page and 258 for UTF-16 text; 0x2000 marks a
// one-dimensional array with its bounds. A code the platform gives no meaning (a
// script engine's own codes) is held as 8 raw payload bytes and converts to nothing.
//
// Text reads and writes under one fixed English format, whatever the machine's locale:
// a point as decimal separator, a comma between thousands, dates as mm/dd/yyyy and times
// as hh:nn:ss. Currency is a 64-bit integer of ten-thousandths; a Date is a double of
// days since 1899-12-30.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace platform {

using TVarType = uint16_t;

constexpr TVarType varEmpty = 0;
constexpr TVarType varNull = 1;
constexpr TVarType varSmallint = 2;
constexpr TVarType varInteger = 3;
constexpr TVarType varSingle = 4;
constexpr TVarType varDouble = 5;
constexpr TVarType varCurrency = 6;
constexpr TVarType varDate = 7;
constexpr TVarType varOleStr = 8;
constexpr TVarType varDispatch = 9;
constexpr TVarType varError = 10;
constexpr TVarType varBoolean = 11;
constexpr TVarType varVariant = 12;
constexpr TVarType varUnknown = 13;
constexpr TVarType varDecimal = 14;
constexpr TVarType varShortInt = 16;
constexpr TVarType varByte = 17;
constexpr TVarType varWord = 18;
constexpr TVarType varLongWord = 19;
constexpr TVarType varInt64 = 20;
constexpr TVarType varUInt64 = 21;
constexpr TVarType varString = 256;
constexpr TVarType varAny = 257;
constexpr TVarType varUString = 258;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

// The first and last Date the conversions accept: 01/01/0001 and just before 01/01/10000.
constexpr double kMinVarDate = -693593.0;
constexpr double kMaxVarDate = 2958466.0;  // exclusive

class EVariantError : public Exception {
 public:
  using Exception::Exception;
};
// "Could not convert variant of type (X) into type (Y)", "Invalid variant type conversion".
class EVariantTypeCastError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};
// "Variant overflow": the value does not fit the kind asked for.
class EVariantOverflowError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};
// "Variant or safe array index out of bounds".
class EVariantBadIndexError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};

class Variant;
struct TVarArrayData;

class Variant {
 public:
  // Inline: values are copied and dropped on every step of an evaluation.
  Variant() noexcept = default;
  Variant(const Variant& Other) = default;
  Variant(Variant&& Other) noexcept
      : FType(Other.FType), FCodePage(Other.FCodePage), FData(Other.FData), FHeap(std::move(Other.FHeap)) {
    Other.FType = 0;
    Other.FData.UInt = 0;
  }
  Variant& operator=(const Variant& Other) = default;
  Variant& operator=(Variant&& Other) noexcept {
    if (this != &Other) {
      FType = Other.FType;
      FCodePage = Other.FCodePage;
      FData = Other.FData;
      // Scalars, the common case, hold no heap on either side: nothing to hand over.
      if (FHeap || Other.FHeap) FHeap = std::move(Other.FHeap);
      Other.FType = 0;
      Other.FData.UInt = 0;
    }
    return *this;
  }
  ~Variant() = default;

  Variant(bool Value) noexcept : FType(varBoolean) { FData.Bool = Value; }
  Variant(int32_t Value) noexcept : FType(varInteger) { FData.Int = Value; }
  Variant(int64_t Value) noexcept : FType(varInt64) { FData.Int = Value; }
  Variant(double Value) noexcept : FType(varDouble) { FData.Double = Value; }
  Variant(const String& Value);
  // Takes the text over without copying it.
  Variant(String&& Value);
  Variant(std::u16string_view Value);
  Variant(const char16_t* Value) : Variant(std::u16string_view(Value)) {}

  static Variant Null() noexcept;
  static Variant FromSmallInt(int16_t Value) noexcept;
  static Variant FromShortInt(int8_t Value) noexcept;
  static Variant FromByte(uint8_t Value) noexcept;
  static Variant FromWord(uint16_t Value) noexcept;
  static Variant FromLongWord(uint32_t Value) noexcept;
  static Variant FromUInt64(uint64_t Value) noexcept;
  static Variant FromSingle(float Value) noexcept;
  // Ten-thousandths: 12345 is 1.2345.
  static Variant FromCurrency(int64_t Scaled) noexcept;
  static Variant FromDate(double Days) noexcept;
  // UTF-16 text under code 8 (the automation kind) instead of 258.
  static Variant FromOleStr(std::u16string_view Value);
  // 8-bit text (code 256) in a code page, 1252 being the system's "ANSI" one.
  static Variant FromAnsi(std::string_view Bytes, int CodePage = 1252);
  // A code the platform does not know, with its payload bytes as they are.
  static Variant FromRaw(TVarType Code, uint64_t Payload) noexcept;
  // One-dimensional array Low..High of Element (varVariant for mixed values); every
  // element starts Empty, or as the zero of Element. High below Low gives an empty array.
  static Variant CreateArray(int32_t Low, int32_t High, TVarType Element = varVariant);

  TVarType VType() const noexcept { return FType; }
  bool IsEmpty() const noexcept { return FType == varEmpty; }
  bool IsNull() const noexcept { return FType == varNull; }
  bool IsArray() const noexcept { return (FType & varArray) != 0; }
  // Codes 8, 256 and 258.
  bool IsText() const noexcept { return FType == varOleStr || FType == varString || FType == varUString; }
  // The 8 payload bytes of a scalar kind (integers zero-extended from their width, a
  // float's bits); for text and arrays 0 when empty, non-zero otherwise.
  uint64_t Payload() const noexcept;
  bool PayloadIsNil() const noexcept { return Payload() == 0; }
  // Overwrites the type code of a scalar value, keeping the payload bytes (the engine
  // turns its object code into Integer so, and back). Text and arrays cannot change so.
  void SetVType(TVarType Code);

  // The stored value of the kind at hand, no conversion; asserting the kind.
  int64_t RawInt() const noexcept { return FData.Int; }
  double RawDouble() const noexcept { return FData.Double; }
  float RawSingle() const noexcept { return FData.Single; }
  bool RawBool() const noexcept { return FData.Bool; }
  // Text of codes 8 and 258; empty for every other kind.
  const String& RawText() const noexcept;
  // The text of code 258 for a change in place, when no other Variant shares it; null
  // for a shared text or another kind (the caller then builds a new value).
  String* UnsharedText() noexcept;
  // Bytes and code page of code 256.
  const std::string& RawAnsi() const noexcept;
  int CodePage() const noexcept { return FCodePage; }

  // Arrays. Bounds of a non-array raise "Variant is not an array".
  int32_t ArrayLow() const;
  int32_t ArrayHigh() const;
  TVarType ArrayElementType() const;
  Variant GetElement(int32_t Index) const;
  // Converts Value to the array's element type first (unless it holds Variants).
  void PutElement(int32_t Index, const Variant& Value);
  // New high bound; elements past the old end start as the element type's zero.
  void ArrayRedim(int32_t High);
  // The elements of an array whose element kind keeps no heap part (IsSlotKind), read
  // and written in place: none for any other value. The writable form unshares the
  // array first.
  const TVarArrayData* SlotArray() const noexcept;
  TVarArrayData* WritableSlotArray();
  // The 8 payload bytes as the value holds them, and the value of kind Code they make
  // (whole numbers sign- or zero-extended to 64 bits as their kind says, floats' bits):
  // how a slot of a typed array keeps an element.
  uint64_t SlotBits() const noexcept { return FData.UInt; }
  // The slot of an Integer and of a Boolean, as Variant(Value).SlotBits() gives them.
  static constexpr uint64_t SlotBitsOf(int32_t Value) noexcept { return static_cast<uint64_t>(int64_t{Value}); }
  static constexpr uint64_t SlotBitsOf(bool Value) noexcept { return Value ? 1 : 0; }
  static Variant FromSlot(TVarType Code, uint64_t Bits) noexcept {
    Variant v;
    v.FType = Code;
    v.FData.UInt = Bits;
    return v;
  }

  void Clear() noexcept;
  // Whether the value keeps a part on the heap (a text, an array): a value without one
  // is copied and moved as its bytes.
  bool HasHeapPart() const noexcept { return FHeap != nullptr; }
  // Becomes the Integer or the Boolean Value in place, as assigning Variant(Value) does.
  void SetInteger(int32_t Value) noexcept {
    if (FHeap) FHeap.reset();
    FType = varInteger;
    FCodePage = 0;
    FData.Int = Value;
  }
  void SetBoolean(bool Value) noexcept {
    if (FHeap) FHeap.reset();
    FType = varBoolean;
    FCodePage = 0;
    FData.UInt = 0;
    FData.Bool = Value;
  }

 private:
  union TPayload {
    int64_t Int;
    uint64_t UInt;
    double Double;
    float Single;
    bool Bool;
  };
  // What a text or an array keeps on the heap, shared between copies and copied before
  // a change when shared.
  struct THeap {
    virtual ~THeap() = default;
  };
  struct TWideText;
  struct TAnsiText;
  friend struct TVarArrayData;

  TVarArrayData& WritableArray();
  const TVarArrayData& ReadArray() const;

  TVarType FType = varEmpty;
  uint16_t FCodePage = 0;
  TPayload FData{};
  std::shared_ptr<THeap> FHeap;
};

// Whether an array of elements of kind Element keeps them as 8-byte slots instead of
// Variants: the whole numbers, the floats, Booleans, Currency and Dates.
[[gnu::always_inline]] constexpr bool IsSlotKind(TVarType Element) noexcept {
  constexpr uint32_t kSlotKinds = 1u << varSmallint | 1u << varInteger | 1u << varSingle | 1u << varDouble |
                                  1u << varCurrency | 1u << varDate | 1u << varBoolean | 1u << varShortInt |
                                  1u << varByte | 1u << varWord | 1u << varLongWord | 1u << varInt64 |
                                  1u << varUInt64;
  return Element < 32 && ((kSlotKinds >> Element) & 1u) != 0;
}

// What an array keeps on the heap: its low bound, its element kind and its elements,
// as slots (IsSlotKind) or as Variants (Items), the other vector staying empty.
struct TVarArrayData : Variant::THeap {
  int32_t Low = 0;
  TVarType Element = varVariant;
  std::vector<Variant> Items;
  std::vector<uint64_t> Slots;
  size_t Count() const noexcept { return IsSlotKind(Element) ? Slots.size() : Items.size(); }
};

[[gnu::always_inline]] inline const TVarArrayData* Variant::SlotArray() const noexcept {
  return IsArray() && IsSlotKind(static_cast<TVarType>(FType & varTypeMask))
             ? static_cast<const TVarArrayData*>(FHeap.get())
             : nullptr;
}

[[gnu::always_inline]] inline TVarArrayData* Variant::WritableSlotArray() {
  if (!IsArray() || !IsSlotKind(static_cast<TVarType>(FType & varTypeMask))) return nullptr;
  // Copies share the array until one of them changes it.
  if (FHeap.use_count() > 1) return &WritableArray();
  return static_cast<TVarArrayData*>(FHeap.get());
}

// The name of a type code ("Integer", "UnicodeString", "Array Variant" ...), as the
// conversion errors give it.
String VarTypeAsText(TVarType Code);

// Implicit conversions: what a variable of the kind receives from V. Whole numbers read
// from floats, Currency and Dates round half to even; a value that fits no 64-bit integer
// overflows; narrower kinds keep the low bits of the 64-bit value. True is -1. Text reads
// whole: whole numbers (decimal, "$" or "0x" hexadecimal) after leading blanks, floats with
// commas between thousands, Booleans as "true"/"false" or a number, Dates as mm/dd/yyyy
// and hh:nn[:ss]. Null converts to none of them (EVariantTypeCastError); Empty gives 0,
// False or an empty text.
int32_t VarToInteger(const Variant& V);
int64_t VarToInt64(const Variant& V);
uint64_t VarToUInt64(const Variant& V);
double VarToDouble(const Variant& V);
// Ten-thousandths.
int64_t VarToCurrency(const Variant& V);
// Days, within kMinVarDate .. kMaxVarDate.
double VarToDate(const Variant& V);
bool VarToBoolean(const Variant& V);
String VarToString(const Variant& V);
// The system code page's bytes of VarToString.
std::string VarToAnsiString(const Variant& V);
// As VarToString, but Null gives an empty text.
String VarToStr(const Variant& V);

// A Variant of kind Code holding V converted (Code 0 gives Empty, 1 Null; 12 V itself).
Variant VarAsType(const Variant& V, TVarType Code);

// The equality assignments and lookups rely on: Empty equals Empty and Null equals Null,
// neither equals anything else; numbers (Booleans, Currency and Dates among them) compare
// by value, texts exactly, a text and a number by the number the text reads as (false
// when it reads as none); arrays element by element; codes the platform does not know
// by code and payload. Ordering and the operators live with the script engine.
bool VarSameValue(const Variant& A, const Variant& B);

// The text conversions the Variant uses, for callers that read or write the same forms.
// Each answers false (or raises the conversion error, the Variant ones) for text it
// cannot read.
bool TextToInt64(std::u16string_view Text, int64_t& Value);
bool TextToUInt64(std::u16string_view Text, uint64_t& Value);
bool TextToDouble(std::u16string_view Text, double& Value);
// Ten-thousandths; plain decimals exactly.
bool TextToCurrency(std::u16string_view Text, int64_t& Value);
bool TextToBoolean(std::u16string_view Text, bool& Value);
bool TextToDate(std::u16string_view Text, double& Value);
// 15 significant digits, exponent form ("1E20", "1.5E-10") below 1E-5 and from 1E15 on.
String FloatToText(double Value);
// Up to four decimals, no trailing zeros.
String CurrencyToText(int64_t Scaled);
// mm/dd/yyyy hh:nn:ss; the date left out for times of day 0, the time for midnight.
String DateToText(double Days);

}  // namespace platform
