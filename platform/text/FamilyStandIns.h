// Documents name the families of another desktop (Arial, Times New Roman, Calibri,
// the CJK families ...). This table says which installed family stands in for each:
// where a metric-compatible family exists it is that one, so that text keeps its
// widths and line breaks; otherwise a family of the same kind.
#pragma once

#include <span>
#include <string_view>

namespace platform::text {

enum class TStandInFit {
  Metric,     // same advance widths and vertical metrics
  LookAlike,  // same kind of face, other widths
};

struct TFamilyStandIn {
  std::u16string_view Family;   // as documents write it
  std::string_view Installed;   // the family name fontconfig knows
  TStandInFit Fit;
};

std::span<const TFamilyStandIn> FamilyStandIns();

// The table's entry for Family (ASCII letter case ignored), none when it has none.
const TFamilyStandIn* FindStandIn(std::u16string_view Family);

}  // namespace platform::text
