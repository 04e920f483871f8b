/*
 * Follows references to the objects they name, and gives the values of the object model as text,
 * matrices or output tokens. Whether the text or the written form of a string is asked for, its
 * bytes pass through GetBytes, which decrypts them in place the first time, so the order of calls
 * does not change the result. Number text and name spelling are worked out in two free functions,
 * which the classes call.
 */
#include "vyk/htoffice/pdf/PDFObject.h"

#include <charconv>
#include <cmath>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk {

// Anything but a reference, null included, comes back unchanged, so a caller may pass a value
// without testing it first. The result still needs a null test when the object exists, because an
// indirect object may have no content.
TPDFObject* PdfResolve(TPDFObject* Value) {
  if (!Value || Value->Kind() != TPDFKind::Ref) return Value;
  IPDFDocument* document = Value->FDocument;
  TPDFObject* target = document ? document->GetObjectByNumber(Value->FObjNum) : nullptr;
  if (auto* indirect = PdfCast<TPDFIndirectObject>(target)) return indirect->Content();
  return target;
}

void TPDFObject::AsMatrix(THtMatrixData& Matrix) {
  auto* array = PdfCast<TPDFArray>(this);
  if (!array || array->Count() < 6) {
    Matrix = HtIdentityMatrix();
    return;
  }
  for (size_t i = 0; i < 6; ++i) {
    // An empty slot in the array counts as 0 and does not shift the items after it.
    TPDFObject* item = array->Items(i);
    Matrix.Data[i] = item ? static_cast<float>(item->AsNumber()) : 0.0f;
  }
  Matrix.UpdateFlags();
}

// --- strings ---

const THtBytes& TPDFStringObject::GetBytes() {
  if (!FDecrypted) {
    // The flag is set even when nothing gets decrypted, so the object and generation numbers must
    // be in place before the first call; numbers given later have no effect on these bytes.
    FDecrypted = true;
    if (FDocument && FObjNum != 0 && FDocument->HasSecurity()) FDocument->DecryptObjectBytes(FBytes, FObjNum, FGenNum);
  }
  return FBytes;
}

std::string TPDFStringObject::AsString() {
  const THtBytes& bytes = GetBytes();
  return {bytes.begin(), bytes.end()};
}

void TPDFStringObject::SetString(std::string_view Text) {
  FBytes.assign(Text.begin(), Text.end());
  // The new bytes are plain already; without the flag the next GetBytes could run the decryption
  // over them.
  FDecrypted = true;
}

void TPDFStringObject::WriteTo(THtPDFWriter& Writer) { Writer.LiteralString(GetBytes()); }

const THtBytes& TPDFHexString::GetBytes() {
  if (!FDecrypted) {
    FDecrypted = true;
    if (FDocument && FObjNum != 0 && FDocument->HasSecurity()) FDocument->DecryptObjectBytes(FBytes, FObjNum, FGenNum);
  }
  return FBytes;
}

std::string TPDFHexString::AsString() {
  const THtBytes& bytes = GetBytes();
  return {bytes.begin(), bytes.end()};
}

void TPDFHexString::WriteTo(THtPDFWriter& Writer) { Writer.HexString(std::span<const uint8_t>(GetBytes())); }

// --- numbers, names, booleans ---

std::string PdfFloatToStr(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";
  // Rounded to 15 significant digits first, so 999999999999999.9 becomes 1E15.
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 14);
  const std::string_view s(buffer, static_cast<size_t>(r.ptr - buffer));
  const size_t e = s.find('e');
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over: "e+20" gives 20 and "e-07"
  // gives -7.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = Value < 0 ? "-" : "";
  // With exponent 14 the value 1E14 is still written out in full, and with -5 the result is
  // 0.00001; 0.00000015 has exponent -7 and becomes 1.5E-7.
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // For 0.00015 the exponent is -4 and the digits are "15", so three zeros go between the point
    // and the digits.
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    // The point falls after exponent + 1 digits: 1200 has digits "12" and exponent 3, so two zeros
    // are added, while 1234.5 is split after its fourth digit.
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return out;
}

std::string TPDFNumberObject::AsString() { return PdfFloatToStr(FValue); }

void TPDFNumberObject::WriteTo(THtPDFWriter& Writer) {
  // Whole values within the range of a 64-bit integer are written as one.
  if (std::isfinite(FValue) && std::trunc(FValue) == FValue && std::fabs(FValue) < 9.2e18)
    Writer.Int(static_cast<int64_t>(FValue));
  else
    Writer.Float(FValue);
}

// ISO 32000-1 7.3.5: a byte outside "!" to "~", "#" and the delimiters are written as
// "#" and two hexadecimal digits, so that no name ends early or runs into the next token.
void PdfWriteName(THtPDFWriter& Writer, std::string_view Name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "/";
  text.reserve(Name.size() + 1);
  for (const char ch : Name) {
    // Where char is signed, a byte from 0x80 up would be negative, and the shift below would index
    // before the start of kHex.
    const auto b = static_cast<uint8_t>(ch);
    const bool plain = b > 0x20 && b < 0x7F && std::string_view("#()<>[]{}/%").find(ch) == std::string_view::npos;
    if (plain) {
      text += ch;
    } else {
      text += '#';
      text += kHex[b >> 4];
      text += kHex[b & 15];
    }
  }
  Writer.Name(std::string_view(text));
}

void TPDFNameObject::WriteTo(THtPDFWriter& Writer) {
  PdfWriteName(Writer, FName);
  // PdfWriteName adds no separator; without this blank a number or keyword written next would be
  // read as part of the name.
  Writer.Name(" ");
}

// Overrides the inherited form, which would write the name /true and not the keyword.
void TPDFBooleanObject::WriteTo(THtPDFWriter& Writer) { Writer.Bool(Value()); }

// --- indirect objects and references ---

void TPDFIndirectObject::WriteTo(THtPDFWriter& Writer) {
  if (FContent) FContent->WriteTo(Writer);
}

// The numbers go out as stored, without looking up the target, so a reference to a number that has
// no object is written all the same.
void TPDFObjectRef::WriteTo(THtPDFWriter& Writer) { Writer.Int(FObjNum).Int(FGenNum).Name("R "); }

}  // namespace vyk
