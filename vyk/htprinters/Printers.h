// THtPrinter: class functions over the current printer and its device mode: the
// papers and input bins the printer offers, a paper found by its size, and the paper
// (by identifier or as a size of the user's own), the bin and the orientation set.
// Without a printer the lists are empty and the setters change nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

struct THtPaper {
  uint16_t ID = 0;
  String Name;     // at most 64 characters
  TPointF SizeMM;  // width, height
};
using THtPapers = std::vector<THtPaper>;

// An input bin: its name (at most 24 characters) and identifier.
struct THtBin {
  String Name;
  int32_t ID = 0;
};

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// The identifier of a paper of the user's own size.
constexpr uint16_t kHtCustomPaper = 256;

class THtPrinter {
 public:
  static THtPapers ListPapers();
  // Replaces the list's items with the printer's bins; leaves it alone without bins.
  static void ListBins(std::vector<THtBin>& List);
  // The first paper, in the driver's order, of width W and height H (each within
  // Epsilon millimetres; sizes are not turned).
  static bool HasPaperSize(float W, float H, uint16_t& PaperID, float& Width, float& Height, float Epsilon);
  static bool SupportsCustomPaperSize();
  static void SetPaperSize(uint16_t PaperID);
  // Millimetres, kept in tenths (halves to even).
  static void SetCustomPaperSize(float Width, float Height);
  static void SetOrientation(TPrinterOrientation Orientation);
  static void SelectBin(int32_t BinID);
  static void Reset() {}
};

}  // namespace vyk
