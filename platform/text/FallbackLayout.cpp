#include "platform/text/FallbackLayout.h"

#include <algorithm>

#include "platform/text/Coverage.h"
#include "platform/text/DisplayOrder.h"

namespace platform::text {

std::vector<TPlacedRun> LayOutWithFallback(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                           const TFaceRequest& Request, bool RTL, TShapeFeatures Features) {
  std::vector<TPlacedRun> out;
  if (Text.empty() || !Primary) return out;
  int64_t x = 0;
  for (const TDisplayRun& level : DisplayRuns(Text, RTL)) {
    const std::u16string_view piece = Text.substr(static_cast<size_t>(level.Start), static_cast<size_t>(level.Length));
    std::vector<TCoverRun> covered = SplitByCoverage(piece, Primary, Request);
    // A right-to-left run shows its last piece first.
    if (level.RTL) std::reverse(covered.begin(), covered.end());
    for (const TCoverRun& c : covered) {
      TPlacedRun run;
      run.Face = c.Face;
      run.Face->PlaceText(piece.substr(static_cast<size_t>(c.Offset), static_cast<size_t>(c.Count)), level.RTL, Features,
                          run.Glyphs);
      for (int32_t& cluster : run.Glyphs.Clusters) cluster += level.Start + c.Offset;
      run.X = x;
      for (int32_t advance : run.Glyphs.Advances) run.Width += advance;
      x += run.Width;
      out.push_back(std::move(run));
    }
  }
  return out;
}

int64_t LineWidth(const std::vector<TPlacedRun>& Runs) {
  int64_t width = 0;
  for (const TPlacedRun& r : Runs) width += r.Width;
  return width;
}

}  // namespace platform::text
