#include "vyk/htfonts/HtFontService.h"

#include <vector>

#include "vyk/htcanvas/BaseFont.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk {

THtBytes THtFontService::CompleteFontData(const THtBytes& Bytes, THtBaseFont* Font) {
  TOTFSourceMetrics source;
  std::vector<TOTFCodeRange> ranges;
  const std::vector<TOTFCodeRange>* map = nullptr;
  if (Font) {
    source.FontName = Font->FontName;
    source.Ascent = Font->Ascent;
    source.Descent = Font->Descent;
    source.UnderlinePosition = Font->UnderlinePosition;
    source.UnderlineThickness = Font->UnderlineThickness;
    source.ItalicAngle = Font->ItalicAngle;
    // The map's records give a first code, a last code and the glyph of the first.
    if (const THtCMap* cmap = Font->ToUnicode()) {
      ranges.reserve(cmap->List().size());
      for (const THtCMapRec& r : cmap->List()) ranges.push_back({r.CStart, r.CEnd, r.CBase});
      map = &ranges;
    }
  }
  return TOTFFont::CompleteFontData(Bytes, source, map);
}

THtBytes THtFontService::ConvertToSfnt(const THtBytes& Bytes, std::u16string_view Name) {
  return TOTFFont::ConvertToSfnt(Bytes, Name);
}

}  // namespace vyk
