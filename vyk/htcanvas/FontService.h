// IHtFontService: the font module's service, kept by the canvas for the rest of the
// library so that font files can be completed or rebuilt without depending on that
// module. Shared ownership stands in for the interface's reference count.
#pragma once

#include <string_view>

#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class IHtFontService {
 public:
  virtual ~IHtFontService() = default;

  // The font in Bytes completed with the metrics and code map of Font.
  virtual THtBytes CompleteFontData(const THtBytes& Bytes, THtBaseFont* Font) = 0;
  // The font in Bytes rebuilt, with Name written in as its family when not empty.
  virtual THtBytes ConvertToSfnt(const THtBytes& Bytes, std::u16string_view Name) = 0;
};

}  // namespace vyk
