#include "vyk/htpdf/PDFWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"

namespace vyk {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Raw text is narrowed and written in pieces of this size.
constexpr size_t kNameChunk = 65536;

// The decimal digits of V (not negative) at the end of Buffer; answers the first digit.
char* FormatDigits(uint64_t V, char* End) {
  char* p = End;
  do {
    *--p = static_cast<char>('0' + V % 10);
    V /= 10;
  } while (V);
  return p;
}

}  // namespace

void THtPDFWriter::Write(const void* Data, size_t Count) {
  if (Count) FStream.WriteBuffer(Data, Count);
}

THtPDFWriter& THtPDFWriter::WriteHeader() {
  static constexpr uint8_t kHeader[] = {'%', 'P', 'D', 'F', '-', '1', '.', '4', 0x0D,
                                        '%', 0xE2, 0xE3, 0xCF, 0xD3, 0x0D, 0x0A};
  Write(kHeader, sizeof kHeader);
  return *this;
}

THtPDFWriter& THtPDFWriter::Int(int64_t Value) {
  char buffer[24];
  char* end = buffer + sizeof buffer;
  *--end = ' ';
  const uint64_t magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  char* p = FormatDigits(magnitude, end);
  if (Value < 0) *--p = '-';
  Write(p, static_cast<size_t>(buffer + sizeof buffer - p));
  return *this;
}

THtPDFWriter& THtPDFWriter::PaddedInt(int64_t Value, int32_t Digits) {
  char buffer[24];
  Digits = std::clamp(Digits, 0, 20);
  char* end = buffer + sizeof buffer;
  *--end = ' ';
  uint64_t v = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  for (int32_t i = 0; i < Digits; ++i) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  Write(end, static_cast<size_t>(buffer + sizeof buffer - end));
  return *this;
}

THtPDFWriter& THtPDFWriter::Float(double Value) {
  // Deliberately 0 for NaN and infinities: PDF has no syntax for them.
  if (!std::isfinite(Value)) Value = 0;
  double v = std::fabs(Value);
  // The integer part is 64-bit here, so large magnitudes keep their digits; beyond
  // that range the number is held at the largest integer.
  constexpr double kMaxInteger = 9.2e18;
  if (v > kMaxInteger) v = kMaxInteger;
  const double whole = std::trunc(v);
  const uint64_t integer = static_cast<uint64_t>(whole);
  uint32_t fraction = static_cast<uint32_t>(std::trunc((v - whole) * 100000));
  if (fraction > 99999) fraction = 99999;
  char buffer[40];
  char* end = buffer + sizeof buffer;
  *--end = ' ';
  if (fraction) {
    int32_t decimals = 5;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --decimals;
    }
    for (int32_t i = 0; i < decimals; ++i) {
      *--end = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--end = '.';
  }
  char* p = FormatDigits(integer, end);
  if (Value < 0) *--p = '-';
  Write(p, static_cast<size_t>(buffer + sizeof buffer - p));
  return *this;
}

THtPDFWriter& THtPDFWriter::Bool(bool Value) {
  return Name(Value ? std::string_view("true ") : std::string_view("false "));
}

THtPDFWriter& THtPDFWriter::Name(std::u16string_view Value) {
  char chunk[kNameChunk];
  while (!Value.empty()) {
    const size_t n = std::min(Value.size(), kNameChunk);
    for (size_t i = 0; i < n; ++i) chunk[i] = static_cast<char>(Value[i] & 0xFF);
    Write(chunk, n);
    Value.remove_prefix(n);
  }
  return *this;
}

THtPDFWriter& THtPDFWriter::Name(std::string_view Value) {
  Write(Value.data(), Value.size());
  return *this;
}

THtPDFWriter& THtPDFWriter::LiteralString(std::span<const uint8_t> Value) {
  std::string out;
  out.reserve(Value.size() * 2 + 2);
  out += '(';
  for (const uint8_t b : Value) {
    switch (b) {
      case 0x0A:
        out += "\\n";
        break;
      case 0x0D:
        out += "\\r";
        break;
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += static_cast<char>(b);
        break;
      default:
        out += static_cast<char>(b);
    }
  }
  out += ')';
  Write(out.data(), out.size());
  return *this;
}

THtPDFWriter& THtPDFWriter::LiteralString(std::u16string_view Value) {
  std::vector<uint8_t> bytes(Value.size());
  for (size_t i = 0; i < Value.size(); ++i) bytes[i] = static_cast<uint8_t>(Value[i] & 0xFF);
  return LiteralString(bytes);
}

// Unlike a fixed output buffer, the whole string is assembled at once, however long.
THtPDFWriter& THtPDFWriter::HexString(std::span<const uint8_t> Value) {
  std::string out(Value.size() * 2 + 2, '<');
  size_t at = 1;
  for (const uint8_t b : Value) {
    out[at++] = kHexDigits[b >> 4];
    out[at++] = kHexDigits[b & 15];
  }
  out[at] = '>';
  Write(out.data(), out.size());
  return *this;
}

THtPDFWriter& THtPDFWriter::HexString(std::span<const uint16_t> Value) {
  std::string out(Value.size() * 4 + 2, '<');
  size_t at = 1;
  for (const uint16_t w : Value) {
    out[at++] = kHexDigits[(w >> 12) & 15];
    out[at++] = kHexDigits[(w >> 8) & 15];
    out[at++] = kHexDigits[(w >> 4) & 15];
    out[at++] = kHexDigits[w & 15];
  }
  out[at] = '>';
  Write(out.data(), out.size());
  return *this;
}

THtPDFWriter& THtPDFWriter::HexString(std::u16string_view Value) {
  return HexString(std::span<const uint16_t>(reinterpret_cast<const uint16_t*>(Value.data()), Value.size()));
}

THtPDFWriter& THtPDFWriter::Color(uint32_t Value) {
  return Float(((Value >> 16) & 0xFF) / 255.0).Float(((Value >> 8) & 0xFF) / 255.0).Float((Value & 0xFF) / 255.0);
}

THtPDFWriter& THtPDFWriter::Moveto(float x, float y) { return Float(x).Float(y).Name("m "); }

THtPDFWriter& THtPDFWriter::Lineto(float x, float y) { return Float(x).Float(y).Name("l "); }

THtPDFWriter& THtPDFWriter::Curveto(float x1, float y1, float x2, float y2, float x3, float y3) {
  return Float(x1).Float(y1).Float(x2).Float(y2).Float(x3).Float(y3).Name("c ");
}

THtPDFWriter& THtPDFWriter::Ellipse(float X, float Y, float w, float h) {
  // The control-point distance of a quarter circle drawn as one cubic Bézier.
  constexpr float k = 0.5522848f;
  const float a = h / 2, e = w / 2;
  const float cx = X + e, cy = Y + a;
  Moveto(X, cy);
  Curveto(X, cy - a * k, cx - e * k, Y, cx, Y);
  Curveto(cx + e * k, Y, X + w, cy - a * k, X + w, cy);
  Curveto(X + w, cy + a * k, cx + e * k, Y + h, cx, Y + h);
  Curveto(cx - e * k, Y + h, X, cy + a * k, X, cy);
  return Name("h ");
}

void THtPDFWriter::AddXRef(int32_t ID, int32_t Gen, int64_t Offset) {
  auto it = std::lower_bound(FXRef.begin(), FXRef.end(), ID,
                             [](const TXRefEntry& E, int32_t Id) { return E.ID < Id; });
  if (it != FXRef.end() && it->ID == ID) {
    it->Gen = Gen;
    it->Offset = Offset;
    return;
  }
  FXRef.insert(it, TXRefEntry{ID, Gen, Offset});
}

// ISO 32000-1, 7.5.4: subsections of consecutive ids, each entry exactly 20 bytes; the
// free entry of object 0 heads the first subsection.
void THtPDFWriter::WriteTrailer(int32_t CatalogID) {
  const int64_t start = FStream.Position();
  Name("xref\n");
  size_t i = 0;
  bool freeWritten = false;
  while (i < FXRef.size()) {
    size_t j = i + 1;
    while (j < FXRef.size() && FXRef[j].ID == FXRef[j - 1].ID + 1) ++j;
    const auto run = static_cast<int64_t>(j - i);
    if (!freeWritten) {
      // Deliberately a subsection of its own for object 0 when the first run does not
      // start at id 1 (or 0): the table stays valid for any set of ids.
      if (FXRef[i].ID == 1) {
        Int(0).Int(run + 1).Name("\n0000000000 65535 f \n");
      } else if (FXRef[i].ID > 1) {
        Int(0).Int(1).Name("\n0000000000 65535 f \n");
        Int(FXRef[i].ID).Int(run).Name("\n");
      } else {
        Int(FXRef[i].ID).Int(run).Name("\n");
      }
      freeWritten = true;
    } else {
      Int(FXRef[i].ID).Int(run).Name("\n");
    }
    for (size_t k = i; k < j; ++k) {
      if (FXRef[k].Offset < 0 || FXRef[k].Offset > kMaxXRefOffset)
        throw platform::Exception(std::string_view("PDF object offset does not fit the cross-reference table"));
      PaddedInt(FXRef[k].Offset, 10).PaddedInt(FXRef[k].Gen, 5).Name("n \n");
    }
    i = j;
  }
  // Size is one more than the highest id, so that ids after a gap stay inside it.
  const int64_t size = FXRef.empty() ? 1 : int64_t{FXRef.back().ID} + 1;
  Name("trailer\n<</Size ");
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = FormatDigits(static_cast<uint64_t>(size), end);
  Write(p, static_cast<size_t>(end - p));
  Name("\n/Root ").Int(CatalogID).Name("0 R>>\nstartxref\n");
  p = FormatDigits(static_cast<uint64_t>(start), end);
  Write(p, static_cast<size_t>(end - p));
  Name("\n%%EOF");
}

}  // namespace vyk
