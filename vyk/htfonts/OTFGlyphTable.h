// The glyf table: TrueType outlines kept as their bytes, decoded into points on request,
// and pruned to the glyphs in use before an embedded font is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "vyk/htfonts/OTFTable.h"
#include "vyk/htfonts/forward.h"

namespace vyk {

// Components nest at most this deep below a used composite glyph.
inline constexpr int32_t kOTFMaxComponentDepth = 64;

// A glyph's charstring gave no advance.
inline constexpr int32_t kOTFNoAdvance = INT32_MAX;

// Operators and operands one glyph's charstring may run, its subroutines included (the
// largest glyphs of the installed CJK faces run about 2,400).
inline constexpr int64_t kCharStringMaxGlyphSteps = 50'000;
// Operators and operands the charstrings of one font may run together, per glyph of the
// font (those faces run about 450 a glyph), and at least kCharStringMinFontSteps.
inline constexpr int64_t kCharStringFontStepsPerGlyph = 2'000;
inline constexpr int64_t kCharStringMinFontSteps = 500'000;

// The steps the charstrings of a font of Glyphs glyphs may run together.
inline int64_t CharStringFontBudget(size_t Glyphs) {
  const int64_t steps = static_cast<int64_t>(Glyphs) * kCharStringFontStepsPerGlyph;
  return steps > kCharStringMinFontSteps ? steps : kCharStringMinFontSteps;
}

struct TOTFGlyphPoint {
  int16_t x;  // delta from the previous point, as stored
  int16_t y;
  uint8_t OnCurve;
  uint8_t EndOfContour;
};

// Composite glyph record flags.
inline constexpr uint16_t kArg1And2AreWords = 0x0001;
inline constexpr uint16_t kWeHaveAScale = 0x0008;
inline constexpr uint16_t kMoreComponents = 0x0020;
inline constexpr uint16_t kWeHaveAnXAndYScale = 0x0040;
inline constexpr uint16_t kWeHaveATwoByTwo = 0x0080;

// One record of a glyph outline being built: a move, a line, a cubic curve (two control
// points and the end point) or a close, in absolute font units.
enum class TOTFPathKind : uint8_t { Move, Line, Curve, Close };
struct TOTFPathRecord {
  TOTFPathKind Kind;
  double X[3];
  double Y[3];
};
using TOTFPath = std::vector<TOTFPathRecord>;

struct TOTFGlyph {
  int16_t numberOfContours = 0;  // -1 for a composite glyph
  int16_t xMin = 0;
  int16_t yMin = 0;
  int16_t xMax = 0;
  int16_t yMax = 0;
  std::vector<uint16_t> EndPoints;   // filled by Decode
  std::vector<uint8_t> Instructions;  // filled by Decode
  std::vector<uint8_t> Flags;         // as stored, repeats included; filled by Decode
  std::vector<TOTFGlyphPoint> Points;  // filled by Decode
  std::vector<uint8_t> Data;          // the bytes after the 10-byte header
  bool Empty = true;
  bool Used = false;
  int32_t Advance = 0;  // what a charstring gave; kOTFNoAdvance when it gave none
  int32_t LeftSideBearing = 0;
  bool Decoded = false;

  // Decodes a simple glyph once. Raises EHtFontException when the contour end points
  // do not fit the data; coordinates missing at the end of the data stay 0.
  void Decode();
  // The glyph ids of a composite glyph's components, in record order.
  std::vector<uint16_t> ComponentGlyphs() const;
  // The last contour end point, read from the data; -1 when it is not there.
  int32_t LastEndPoint() const;
  // Runs one Type 1 or Type 2 charstring into this glyph: its outline, or a composite of
  // base and accent for endchar with an accent; the advance and left side bearing.
  // FontStepsLeft, when given, is what the font's glyphs may still run together
  // (CharStringFontBudget): the glyph's steps are taken from it, and past it the glyph
  // fails, as it does past kCharStringMaxGlyphSteps of its own.
  void RunCharString(std::span<const uint8_t> CharString, const TByteStrings* GlobalSubrs,
                     const TByteStrings* LocalSubrs, bool IsType2, const TCFFFont& Source,
                     int64_t* FontStepsLeft = nullptr);
  // Encodes moves, lines, cubic curves and closes as a simple glyph, each cubic split
  // once and replaced by two quadratics.
  void SetOutline(const TOTFPath& Path);
};

class TOTFGlyphTable : public TOTFTable {
 public:
  explicit TOTFGlyphTable(TOTFFont* AFont);

  // One record per glyph of maxp, placed by loca; loca and maxp load first.
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Writes the used, non-empty glyphs and fills loca in the format head chose.
  void SaveToStream(platform::TStream& Stream) override;
  // Marks the components of used glyphs, then empties every glyph not used.
  void Update() override;

  // The glyph records the table stands for, held or pending.
  size_t GetCount() const { return FPending ? FPendingCount : Glyphs.size(); }
  // The glyph data, headers included, stays below 65,000 bytes.
  bool FitsShortLoca() const;
  void DecodeAll();
  // Marks the components of every used composite glyph used, through every level of
  // nesting. Raises EHtFontException for a component past the last glyph or nesting
  // deeper than kOTFMaxComponentDepth.
  void MarkComponentsUsed();

  // A font that defers its outlines keeps the table's bytes as read until a glyph is
  // asked for: a subset reads the glyphs it keeps alone (ReadPendingGlyph), anything
  // else reads them all first (LoadPending). Glyphs is empty meanwhile. Outlines built
  // from a CFF program for a subset wait the same way (SetPendingGlyphs).
  bool Pending() const { return FPending; }
  // The glyph records the pending bytes or glyphs stand for (maxp's count).
  size_t PendingCount() const { return FPending ? FPendingCount : 0; }
  TOTFGlyph ReadPendingGlyph(size_t Gid) const;
  void LoadPending();
  // Drops what is pending unread (its glyphs were replaced).
  void ForgetPending();
  // Glyphs built for a subset of a font of Count glyphs, the others empty.
  void SetPendingGlyphs(size_t Count, std::map<uint16_t, TOTFGlyph> Built);
  // A glyph held or built, else an empty one (pending bytes are not read here).
  const TOTFGlyph& HeldGlyph(size_t Gid) const;
  // Marks glyph Gid used, held or pending (a pending glyph is marked as it is read);
  // an id past the last glyph is ignored.
  void MarkUsed(size_t Gid);
  bool IsUsed(size_t Gid) const;

  std::vector<TOTFGlyph> Glyphs;
  bool AllDecoded = false;

 private:
  std::vector<uint8_t> FPendingData;
  std::vector<uint32_t> FPendingOffsets;  // loca's, as read
  std::vector<char> FPendingUsed;         // by glyph id, once a glyph is marked
  std::map<uint16_t, TOTFGlyph> FPendingBuilt;
  size_t FPendingCount = 0;
  bool FPending = false;
};

}  // namespace vyk
