// Pieces of Word tables the row and table routines share: the flags of a TC80 cell
// record ([MS-DOC] 2.9.328), px values of the table writer's style texts, and the
// column grid a table's cell widths make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// vertAlign, bits 7-8 of the TC80 flags: 1 "middle", 2 "bottom", any other "top".
String Tc80VertAlignCss(uint16_t Flags);
// horzMerge, bits 0-1: 1 starts a merged range, 2 and 3 continue one.
inline bool Tc80HorzMergeStart(uint16_t Flags) { return (Flags & 3) == 1; }
inline bool Tc80HorzMergeContinue(uint16_t Flags) { return (Flags & 3) >= 2; }
// vertMerge, bits 5-6: 3 starts a merged range, 1 continues one.
inline bool Tc80VertMergeStart(uint16_t Flags) { return ((Flags >> 5) & 3) == 3; }
inline bool Tc80VertMergeContinue(uint16_t Flags) { return ((Flags >> 5) & 3) == 1; }

// The last "Name:" declaration of Style: Start is its value's first character and End
// the ";" after it (or the end) in ";" + Style. True when the trimmed value is a px
// length, Value then its number; Value is 0 otherwise.
bool CssFindPx(std::u16string_view Style, std::u16string_view Name, double& Value, size_t& Start, size_t& End);
// "12px", "12.7px", "-3.5px": the whole part; "px", "-px" and ".5px" read as 0. False
// for a text of fewer than 3 characters, without "px" or with another number.
bool ParsePxTrunc(std::u16string_view Text, int32_t& Value);

// Column boundaries in pixels from the table's left edge, starting with 0: an edge within
// kJoin of a boundary joins it. Sorted throughout, so that a table of many rows stays
// near linear.
class TWordTableGrid {
 public:
  static constexpr double kJoin = 2;
  TWordTableGrid() : FAdded{0} {}
  // Adds X unless a boundary lies within kJoin of it.
  void Add(double X);
  // Ends the adding: the boundaries in order, for the queries below.
  const std::vector<double>& Close();
  const std::vector<double>& Bounds() const { return FBounds; }
  // The first boundary within kJoin of Edge, -1 when there is none.
  int32_t StartOf(double Edge) const;
  // The first boundary after Start closer than kJoin to Edge, -1 when there is none.
  int32_t EndOf(int32_t Start, double Edge) const;

 private:
  std::set<double> FAdded;
  std::vector<double> FBounds;
};

}  // namespace vyk
