// THtFontService: the font unit's implementation of the canvas's IHtFontService.
#pragma once

#include "vyk/htcanvas/FontService.h"

namespace vyk {

class THtFontService : public IHtFontService {
 public:
  // The sfnt font in Bytes completed with Font's metrics and code map, as WOFF.
  THtBytes CompleteFontData(const THtBytes& Bytes, THtBaseFont* Font) override;
  // WOFF or sfnt bytes as sfnt, the family renamed to Name when it is given.
  THtBytes ConvertToSfnt(const THtBytes& Bytes, std::u16string_view Name) override;
};

}  // namespace vyk
