// The Word binary reader's model of formatting: every fact is a sprm (a property code
// with its operand bytes, [MS-DOC] 2.6) kept in file order; a grpprl is a list of them.
// Later entries win, so single look-ups search from the end. The readers of the byte
// forms never fail on short input: an operand the bytes do not hold is zero-filled.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class TWordDocument;

namespace wsprm {
inline constexpr uint16_t kCFRMarkDel = 0x0800;
inline constexpr uint16_t kPFInTable = 0x2416;
inline constexpr uint16_t kPWr = 0x2423;
inline constexpr uint16_t kPFTtp = 0x2417;
inline constexpr uint16_t kPFInnerTtp = 0x244C;
inline constexpr uint16_t kCIstd = 0x4A30;
inline constexpr uint16_t kPChgTabs = 0xC615;
inline constexpr uint16_t kTDefTable = 0xD608;
inline constexpr uint16_t kPHugePapx = 0x6646;
inline constexpr uint16_t kPTableDepth = 0x6649;
inline constexpr uint16_t kPTableDepthDiff = 0x664A;
}  // namespace wsprm

struct TWordProperty {
  uint16_t Sprm = 0;
  std::vector<uint8_t> Operand;

  // 0 paragraph, 1 character, 2 picture, 3 section, 4 table; 255 for sgc 0 (all Word 6/95 codes).
  uint8_t Group() const { return static_cast<uint8_t>(((Sprm >> 10) & 7) - 1); }
  // A missing byte reads as 0.
  uint8_t Byte(size_t Index) const { return Index < Operand.size() ? Operand[Index] : 0; }
  uint16_t AsWord() const { return static_cast<uint16_t>(Byte(0) | Byte(1) << 8); }
  uint32_t AsDWord() const {
    return static_cast<uint32_t>(Byte(0)) | static_cast<uint32_t>(Byte(1)) << 8 | static_cast<uint32_t>(Byte(2)) << 16 |
           static_cast<uint32_t>(Byte(3)) << 24;
  }
  int32_t AsLong() const { return static_cast<int32_t>(AsDWord()); }
  bool IsOne() const { return Byte(0) == 1; }
  // On, or the opposite of the style's value.
  bool IsOn() const { return Byte(0) == 1 || Byte(0) == 0x81; }
  // The operand as a COLORREF: #rrggbb, empty only for the automatic colour.
  String CvColor() const;
  String IcoColor() const;
};

// The operand size that the spra (bits 13-15) gives; -1 for the variable size.
int32_t SprmOperandSize(uint16_t Sprm);
// The operand size of a Word 6/95 code; -1 for the variable size.
int32_t Sprm6OperandSize(uint8_t Code);

struct TWordPropertyList {
  // Only when read with a leading style index.
  uint16_t Istd = 0;
  std::vector<TWordProperty> Props;

  // The last entry with that code, or none.
  const TWordProperty* Find(uint16_t Sprm) const;
  bool IsTrue(uint16_t Sprm) const;
  bool InTable() const { return IsTrue(wsprm::kPFInTable); }
  bool IsRowEnd() const { return IsTrue(wsprm::kPFTtp); }
  bool IsInnerRowEnd() const { return IsTrue(wsprm::kPFInnerTtp); }
  bool IsDeleted() const;
  // sprmPWr is there with wrap 1: nothing of the text stands beside the frame.
  bool IsWrapNoBeside() const;
  uint16_t WordOr(uint16_t Sprm, uint16_t Default) const;
  const TWordProperty* TableDef() const { return Find(wsprm::kTDefTable); }
  int32_t TableDepth() const;
  void Clear() { Props.clear(); }
  // The other list's entries go under the existing ones.
  void PrependList(const TWordPropertyList& Other);
  // An entry of that code with an operand of two zero bytes; it wins over earlier ones.
  void AddEmpty(uint16_t Sprm) { Props.push_back({Sprm, {0, 0}}); }
  // Append the sprms of Count bytes at Position (advanced past what was read).
  void ReadGrpprl(std::span<const uint8_t> Bytes, size_t& Position, int32_t Count, bool WithIstd);
  void ReadGrpprl6(std::span<const uint8_t> Bytes, size_t& Position, int32_t Count, bool WithIstd);
  // A signed 16-bit length at Offset, then that many bytes of grpprl without istd, in
  // the Word 97 form or, for a Word 6/95 file, in the older one.
  enum class TGrpprlForm { Word97, Word6 };
  void LoadFromStream(int64_t Offset, platform::TStream& Stream, TGrpprlForm Form = TGrpprlForm::Word97);
  // A character property through the character styles that 0x4A30 names, at most 8 levels deep.
  bool CharWordDeep(const TWordDocument& Doc, uint16_t Sprm, uint16_t& Value, int32_t Depth) const;
  bool CharToggleDeep(const TWordDocument& Doc, uint16_t Sprm, bool& Flag, int32_t Depth) const;

  // Facts of a row's table properties (WordTableFacts.cpp).
  // "name:value;" for the row's page-break, direction, height and inside borders.
  String TableRowCss() const;
  // Cell padding in twips from the gap and the padding sprms; true when any applied.
  bool TableCellPadding(int32_t Cell, int32_t& Top, int32_t& Left, int32_t& Bottom, int32_t& Right) const;
  // The table's left offset in twips; false when the table is aligned or placed otherwise.
  bool TableLeftOffset(bool Floating, int32_t& Offset) const;
  // 0 none or left, 1 centred, 2 right.
  int32_t TableAlign() const;
  // For a right-to-left table: the old-style alignment and the left edge in twips.
  bool TableRtlGeometry(int32_t& Jc, int32_t& Left) const;
};

// The CSS letter-spacing of a sprmCDxaSpace operand (signed twips, within +-31680):
// "N.NNpt", or Current unchanged when the spacing is 0 and Current holds no 1-9 digit.
String LetterSpacingCss(const TWordProperty& Property, const String& Current);
// A COLORREF (red in the low byte) as #rrggbb.
String RgbColorText(uint32_t ColorRef);
// [MS-DOC] Ico 1-16; empty for 0 (auto) and above 16.
String IcoColor(uint32_t Ico);
// The same as a COLORREF; false for 0 (auto) and above 16.
bool IcoColorRef(uint32_t Ico, uint32_t& ColorRef);
// Thousandths of the area a shading pattern ([MS-DOC] Ipat) paints in its foreground
// colour; -1 for an index that names no pattern.
int32_t ShadingPatternShare(uint16_t Ipat);
// The colour a pattern shows from afar: Share thousandths of Fore over Back (COLORREFs).
uint32_t BlendShading(uint32_t Fore, uint32_t Back, int32_t Share);
// A 10-byte Shd: cvBack when the foreground is automatic or the pattern clear; else
// the pattern's share of cvFore over cvBack (white when automatic); cvFore alone for an
// unknown pattern.
String ShdColor(std::span<const uint8_t> Shd);

}  // namespace vyk
