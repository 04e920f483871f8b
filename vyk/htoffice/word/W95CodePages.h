// The code pages of a Word 6/95 document's 8-bit text, chosen byte by byte: each byte's
// character run and paragraph give a font (its charset), a character style, a paragraph
// style and a language, and the first of them that names a code page decides. The model
// is built from the FIB-addressed font table, style sheet and bin tables of the
// WordDocument stream, and only used when it could be built whole.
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

using TW95Fcs = std::vector<int64_t>;
using TW95Ints = std::vector<int32_t>;

struct TW95CpStyle {
  bool Exists = false;
  bool HasFont = false;
  // sgc: 1 paragraph, 2 character.
  int32_t Kind = 0;
  int32_t BaseIstd = 0;
  int32_t FontCodePage = 0;
  int32_t Lid = -1;
  // 0 not resolved, 1 being resolved, 2 resolved.
  int32_t State = 0;
  int32_t ResolvedCodePage = 0;
  int32_t ResolvedLid = -1;
};

struct TW95CpRun {
  int64_t FcStart = 0;
  // Exclusive.
  int64_t FcEnd = 0;
  int32_t ChsCodePage = 0;
  int32_t FontCodePage = 0;
  int32_t Istd = -1;
  int32_t Lid = -1;
  int32_t ParaIstd = 0;
};
using TW95CpRuns = std::vector<TW95CpRun>;

struct TW95CodePages {
  static constexpr size_t kFibSize = 402;
  static constexpr size_t kMaxRuns = 1048576;
  static constexpr int64_t kMaxPageNumber = 65536;
  static constexpr int32_t kMaxStyleDepth = 20;
  static constexpr int32_t kPageSize = 512;

  bool Built = false;
  int32_t DefaultCodePage = 0;
  int32_t Lid = 0;
  // 256: Macintosh.
  int32_t CharSet = 0;
  int32_t DefaultFtc = 0;
  TW95Ints FontCodePages;
  std::vector<TW95CpStyle> Styles;
  TW95CpRuns CharRuns;
  TW95CpRuns ParaRuns;
  // For index i the largest FcEnd of runs 0..i.
  TW95Fcs CharRunEnds;
  TW95Fcs ParaRunEnds;

  // Never raises; the stream's position is kept.
  void Build(platform::TStream& WordStream, int32_t CodePage);
  void ResolveStyle(int32_t Istd, int32_t Depth, int32_t& CodePage, int32_t& ResolvedLid);
  int32_t RunCodePage(int32_t Run, int32_t ParaIstd);

 private:
  bool BuildModel(platform::TStream& WordStream);
  void ReadFonts(platform::TStream& WordStream, std::span<const uint8_t> Fib);
  void ReadStyles(platform::TStream& WordStream, std::span<const uint8_t> Fib);
  size_t ScanUpx(std::span<const uint8_t> Bytes, size_t Position, size_t StdStart, size_t StdEnd, bool Scan,
                 TW95CpStyle& Style) const;
  bool ReadRuns(platform::TStream& WordStream, std::span<const uint8_t> Fib, bool Paragraphs);
  void Clear();
};

// Count characters of the stream's bytes at its position; one code page (Default) when
// the model is not built or a piece does not decode one character per byte.
String W95DecodeText(platform::TStream& Stream, int32_t Count, TW95CodePages& Model, int32_t DefaultCodePage);

// The next sprm of a Word 6/95 grpprl in [Position, End): its code, where its operand
// starts and its length; Position moves past it. False when no further sprm fits.
bool W95NextSprm(std::span<const uint8_t> Bytes, size_t& Position, size_t End, uint8_t& Code, size_t& Operand,
                 size_t& Length);
// The operand size of a Word 6/95 sprm code: kW95Variable for a length byte, kW95TabsRule
// (23) and kW95WordRule (188, 190) for their own rules.
inline constexpr int32_t kW95Variable = -1;
inline constexpr int32_t kW95TabsRule = -2;
inline constexpr int32_t kW95WordRule = -3;
int32_t W95SprmOperandSize(uint8_t Code);

// The page numbers of a bin table: from its PLC, or pnFirst, pnFirst + 1, ... when the
// PLC holds fewer than cpnBte.
std::vector<int64_t> W95ReadBinTable(platform::TStream& Stream, uint32_t Fc, uint32_t Lcb, int32_t PnFirst,
                                     int32_t CpnBte);
// -1 for the ids that mean no language.
int32_t W95ValidLid(int32_t Lid);
// -2 is the symbol charset; 0 an unknown one.
int32_t W95CharsetCodePage(int32_t Charset);
int32_t W95FontCodePage(int32_t Charset, int32_t FileCharSet, int32_t Lid);
int32_t LidToCodePage(int32_t Lid);

// Little-endian values; 0 when they do not lie wholly in the bytes.
uint32_t ReadU16At(std::span<const uint8_t> Bytes, int64_t Position);
uint32_t ReadU32At(std::span<const uint8_t> Bytes, int64_t Position);
// Up to Count bytes from Position, clipped to the stream's end; the stream's position ends after them.
std::vector<uint8_t> ReadStreamBytes(platform::TStream& Stream, int64_t Position, int64_t Count);

}  // namespace vyk
