#include "vyk/htoffice/pdf/PDFObject.h"

#include <charconv>
#include <cmath>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk {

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
    TPDFObject* item = array->Items(i);
    Matrix.Data[i] = item ? static_cast<float>(item->AsNumber()) : 0.0f;
  }
  Matrix.UpdateFlags();
}

// --- strings ---

const THtBytes& TPDFStringObject::GetBytes() {
  if (!FDecrypted) {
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
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = Value < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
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

void TPDFNameObject::WriteTo(THtPDFWriter& Writer) { Writer.Name("/").Name(std::string_view(FName)).Name(" "); }

void TPDFBooleanObject::WriteTo(THtPDFWriter& Writer) { Writer.Bool(Value()); }

// --- indirect objects and references ---

void TPDFIndirectObject::WriteTo(THtPDFWriter& Writer) {
  if (FContent) FContent->WriteTo(Writer);
}

void TPDFObjectRef::WriteTo(THtPDFWriter& Writer) { Writer.Int(FObjNum).Int(FGenNum).Name("R "); }

}  // namespace vyk
