// THtPageGP: a page the raster canvas pages its output into. The page's drawing is kept
// as a recording (Meta, the page's metafile) that a scene draws through the page's
// metafile canvas (MetaCanvas) while paging, so that the page prints at the printer's
// resolution and becomes a picture or an enhanced metafile on demand.
//
// Text that shows the page-count marker "$$|$#" leaves the marker's five places empty
// and notes them on the metafile canvas; when paging ends the count is drawn there
// (PatchPageCount), padded with blanks to five places, before the canvas is freed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Paint.h"
#include "vyk/htcanvas/Page.h"

namespace platform::text {
class TFontFace;
}

namespace vyk {

class THtPageGP;

// The five characters that stand for the page count until paging ends.
inline constexpr std::u16string_view HtPageCountMarker = u"$$|$#";

// Where a glyph run showed the marker: the places of its five characters and how the
// run was drawn.
struct THtPageCountPlace {
  std::shared_ptr<const platform::text::TFontFace> Face;
  double EmSize = 0;
  bool MakeBold = false;
  bool MakeOblique = false;
  // On the baseline, in the run's user space.
  std::array<platform::graphics::TPointD, 5> Origins{};
  platform::graphics::TAffine Transform;
  platform::graphics::TPaint Paint;
  // The box the clip let through, in device units.
  platform::graphics::TRectD DeviceClip;
};

// The page's metafile canvas: the graphics object scenes draw the page with.
class THtPageCanvasGP : public platform::graphics::TGraphics {
 public:
  THtPageCanvasGP(platform::graphics::TSurface& Target, THtPageGP& APage) : TGraphics(Target), Page(APage) {}

  THtPageGP& Page;
  // Marker places noted so far, in drawing order.
  std::vector<THtPageCountPlace> CountPlaces;
};

class THtPageGP : public THtPage {
  HT_PAGE_CLASS(THtPageGP)
 public:
  // A recording of WidthPx x HeightPx pixels with its metafile canvas open, in the
  // identity transform.
  THtPageGP(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI);
  ~THtPageGP() override;

  // The page drawn at its own size on a transparent ground (the arguments are not
  // used); the caller frees it. None for a page without a recording.
  THtImage* AsImage(int32_t AWidth, int32_t ADPI) override;
  // A THtPageMetafile of the page's pixel size holding the drawing as one picture,
  // kept with the page (the caller does not free it); made again on the next call
  // while the metafile canvas is open.
  TObject* AsMetaFile() override;
  // Its bytes.
  THtBytes AsMetaFileBytes() override;

  // Ends the recording: the metafile canvas is freed, its marker places unfilled.
  void CloseMetaCanvas();

  // The page's drawing; none when the page's size cannot be recorded.
  std::shared_ptr<platform::graphics::TSurface> Meta;
  // Open from creation until paging ends.
  std::unique_ptr<THtPageCanvasGP> MetaCanvas;

 private:
  std::unique_ptr<THtPageMetafile> FMetaFile;
  bool FMetaFileComplete = false;
};

// The page count as it replaces the marker: decimal, padded with blanks to five
// characters, cut to the first five.
String HtPageCountText(int32_t PageCount);

// Draws PageCount at every marker place of the page's metafile canvas, then frees the
// canvas; nothing for a page whose canvas is already freed.
void PatchPageCount(THtPageGP& Page, int32_t PageCount);

}  // namespace vyk
