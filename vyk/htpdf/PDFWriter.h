// THtPDFWriter: turns values into PDF syntax (ISO 32000-1, 7.2 to 7.5) on a stream that
// belongs to the caller: the header, numbers, raw text, strings, colours, path
// operators and the cross-reference table with the trailer. It does not frame objects:
// callers register an object's offset and write "obj"/"endobj" around it themselves.
// Every write answers the writer, so calls chain.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class THtPDFWriter {
 public:
  // Offsets in the cross-reference table have ten digits: nothing past this fits.
  static constexpr int64_t kMaxXRefOffset = 9'999'999'999;

  struct TXRefEntry {
    int32_t ID;
    int32_t Gen;
    int64_t Offset;
  };

  // The writer never owns or closes the stream.
  explicit THtPDFWriter(platform::TStream& AStream) : FStream(AStream) {}
  THtPDFWriter(const THtPDFWriter&) = delete;
  THtPDFWriter& operator=(const THtPDFWriter&) = delete;

  // "%PDF-1.4", CR, "%" and four bytes above 127 (a binary file), CR LF.
  THtPDFWriter& WriteHeader();
  // Digits and one space.
  THtPDFWriter& Int(int64_t Value);
  // The last Digits digits, zero-padded on the left, and one space.
  THtPDFWriter& PaddedInt(int64_t Value, int32_t Digits);
  // At most five decimals, truncated, no trailing zeros, one space.
  THtPDFWriter& Float(double Value);
  THtPDFWriter& Bool(bool Value);
  // Raw text: the low byte of every unit, nothing added (operators, names with their
  // slash and separators already in the text).
  THtPDFWriter& Name(std::u16string_view Value);
  THtPDFWriter& Name(std::string_view Value);
  // "(...)" with LF, CR, parentheses and backslash escaped.
  THtPDFWriter& LiteralString(std::span<const uint8_t> Value);
  THtPDFWriter& LiteralString(std::u16string_view Value);
  // "<...>": two upper-case hex digits per byte, four per word or UTF-16 unit.
  THtPDFWriter& HexString(std::span<const uint8_t> Value);
  THtPDFWriter& HexString(std::span<const uint16_t> Value);
  THtPDFWriter& HexString(std::u16string_view Value);
  // Red, green and blue of an ARGB colour as three numbers from 0 to 1; alpha ignored.
  THtPDFWriter& Color(uint32_t Value);
  THtPDFWriter& Moveto(float x, float y);
  THtPDFWriter& Lineto(float x, float y);
  THtPDFWriter& Curveto(float x1, float y1, float x2, float y2, float x3, float y3);
  // Four Bézier quarters round the box, closed.
  THtPDFWriter& Ellipse(float X, float Y, float w, float h);

  // Records (or replaces) the entry of an object id; ids may come in any order.
  void AddXRef(int32_t ID, int32_t Gen, int64_t Offset);
  // The cross-reference table, the trailer, "startxref" and "%%EOF".
  void WriteTrailer(int32_t CatalogID);

  platform::TStream& Stream() const { return FStream; }
  const std::vector<TXRefEntry>& XRef() const { return FXRef; }

 private:
  void Write(const void* Data, size_t Count);

  platform::TStream& FStream;
  // Ascending by ID, one entry per id.
  std::vector<TXRefEntry> FXRef;
};

}  // namespace vyk
