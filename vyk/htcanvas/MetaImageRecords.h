// Records of pictures drawn on a recording canvas: an image in a rectangle, and a
// tiled background image (written as an image record). An image record borrows the
// image it was given until `Unify` trades it for the encoded bytes; one read from a
// page stream holds the bytes and an image of its own made from them.
#pragma once

#include <cstdint>

#include "vyk/htcanvas/MetaList.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtPageStreamReader;

class THtMetaImageRec : public THtMetaCanvasRec {
 public:
  // The image is borrowed; no bytes are taken yet.
  THtMetaImageRec(THtImage* AImage, const TRectF& ARSource, const TRectF& ARDest, float AOpacity);
  ~THtMetaImageRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  void Unify() override;
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaImageRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass);

  THtImage* Image = nullptr;
  // Takes no part in drawing.
  TRectF RSource;
  TRectF RDest;
  // The encoded picture, once captured.
  THtBytes ImageData;
  float Opacity = 1;
  // Image was made by the record, which frees it.
  bool FImageSelfCreated = false;

 protected:
  THtMetaImageRec() = default;
  // Frees the image when the record made it, and lets go of it.
  void ReleaseImage();
};

}  // namespace vyk
