// The built-in metrics of the standard PDF fonts (ISO 32000-1, 9.6.2.2): Times and
// Helvetica in four styles each, for the WinAnsiEncoding codes 32..255. Courier needs
// none: every width is 600.
#pragma once

#include <cstdint>

namespace tarnel {

struct TPdfStandardMetrics {
  int16_t Ascent;
  int16_t Descent;
  uint16_t Widths[224];  // codes 32..255, thousandths of an em
};

// Times regular, bold, italic, bold italic, then Helvetica in the same order.
extern const TPdfStandardMetrics kStandardFontMetrics[8];

}  // namespace tarnel
