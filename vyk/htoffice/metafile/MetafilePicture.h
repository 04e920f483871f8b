// Metafile pictures the canvases draw: EMF and WMF bytes converted to svg by
// THtEMFImage, and that svg read into drawing steps that play onto any canvas (the
// raster, device, recording and PDF ones alike). Only what the converter writes is
// read: rectangles, ellipses, paths, text, images, groups with a transform or a clip
// rectangle, colours and two-stop linear gradients.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class THtCanvas;
class THtImage;
struct TPictureStep;

class THtMetafilePicture {
 public:
  THtMetafilePicture();
  ~THtMetafilePicture();
  THtMetafilePicture(const THtMetafilePicture&) = delete;
  THtMetafilePicture& operator=(const THtMetafilePicture&) = delete;

  // The picture of an svg element as the metafile converter writes it; none when the
  // text does not read or has no size.
  static std::unique_ptr<THtMetafilePicture> FromSvg(std::u16string_view Svg);

  // Draws the picture at its own size, its top left corner at the origin, faded by
  // Opacity.
  void Draw(THtCanvas& Canvas, float Opacity);

  // The picture's size in pixels (the svg element's width and height).
  float Width = 0;
  float Height = 0;

 private:
  std::vector<TPictureStep> FSteps;
};

// Loads EMF or WMF bytes into Image as a picture canvases play (its recording, size
// and sizing): the metafile loader the canvases' image classes call. False leaves the
// image as it was.
bool HtLoadMetafilePicture(const THtBytes& Bytes, THtImage& Image);

}  // namespace vyk
