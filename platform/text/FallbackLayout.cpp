#include "platform/text/FallbackLayout.h"

#include <unicode/ubidi.h>

#include <algorithm>

#include "platform/text/Coverage.h"

namespace platform::text {

namespace {

struct TLevelRun {
  int32_t Start;
  int32_t Length;
  bool RTL;
};

// Level runs in display order (Unicode Standard Annex #9, through ICU).
std::vector<TLevelRun> DisplayRuns(std::u16string_view Text, bool RTL) {
  const int32_t length = static_cast<int32_t>(Text.size());
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(length, 0, &status);
  std::vector<TLevelRun> runs;
  if (U_SUCCESS(status))
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(Text.data()), length, RTL ? 1 : 0, nullptr, &status);
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    int32_t start = 0, runLength = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi, i, &start, &runLength);
    runs.push_back({start, runLength, direction == UBIDI_RTL});
  }
  if (bidi) ubidi_close(bidi);
  if (U_FAILURE(status) || runs.empty()) return {{0, length, RTL}};
  return runs;
}

}  // namespace

std::vector<TPlacedRun> LayOutWithFallback(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                           const TFaceRequest& Request, bool RTL) {
  std::vector<TPlacedRun> out;
  if (Text.empty() || !Primary) return out;
  int64_t x = 0;
  for (const TLevelRun& level : DisplayRuns(Text, RTL)) {
    const std::u16string_view piece = Text.substr(static_cast<size_t>(level.Start), static_cast<size_t>(level.Length));
    std::vector<TCoverRun> covered = SplitByCoverage(piece, Primary, Request);
    // A right-to-left run shows its last piece first.
    if (level.RTL) std::reverse(covered.begin(), covered.end());
    for (const TCoverRun& c : covered) {
      TPlacedRun run;
      run.Face = c.Face;
      run.Face->PlaceText(piece.substr(static_cast<size_t>(c.Offset), static_cast<size_t>(c.Count)), level.RTL,
                          TShapeFeatures::KerningAndLigatures, run.Glyphs);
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
