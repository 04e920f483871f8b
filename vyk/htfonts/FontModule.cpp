#include "vyk/htfonts/FontModule.h"

#include <memory>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htfonts/BinaryCMap.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/HtFontService.h"
#include "vyk/htfonts/OTFLayoutTables.h"
#include "vyk/htfonts/PdfEncoding.h"
#include "vyk/htfonts/UnicodeTables.h"

namespace vyk {

std::shared_mutex& FontTablesLock() {
  static std::shared_mutex lock;
  return lock;
}

void InitializeFonts() {
  FontTablesLock();
  // The PDF encodings, the glyph tables and the Unicode tables are built on first use.
  THtCanvas::RegisterFontService(std::make_shared<THtFontService>());
}

void FinalizeFonts() {
  if (THtCanvas::FontService() && dynamic_cast<THtFontService*>(THtCanvas::FontService().get()))
    THtCanvas::RegisterFontService(nullptr);
  FreeGlyphTables();
  FreeFeatureNumbers();
  FreePdfEncodings();
  FreeCMapCache();
}

}  // namespace vyk
