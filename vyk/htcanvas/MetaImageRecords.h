// Records of pictures and shadows drawn on a recording canvas: an image in a rectangle,
// a tiled background image (written as an image record), and a shadow (not kept by the
// page stream). An image record borrows the image it was given until `Unify` trades it
// for the encoded bytes; one read from a page stream holds the bytes and an image of
// its own made from them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/Shadows.h"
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
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Image; }
  // Keeps the image's encoded bytes and lets go of the image.
  void Unify() override;
  // The kept bytes, else the image's encoded bytes (kept from then on), else none.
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
  // Copies the whole content of the image's encoded-data stream into ImageData; false
  // when the image has no stream.
  bool CaptureImageData();
};

// A background image tiled over a rectangle; its background description is a copy
// that no longer depends on the element it came from.
class THtMetaFillImageRec : public THtMetaImageRec {
 public:
  THtMetaFillImageRec(const TRectF& AR, THtImage* AImage, float AOriginDeltaX, float AOriginDeltaY,
                      const TElementBackground* ABackground, float AOpacity, float ARadius);
  ~THtMetaFillImageRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::FillImage; }
  // As an image record, then the background's measures lose their style, calc and
  // percentage base (a style's zoom multiplied in first).
  void Unify() override;

  float OriginDeltaX = 0, OriginDeltaY = 0, Radius = 0;
  std::unique_ptr<TElementBackground> Background;
};

// A box or path shadow; the page stream keeps no shadows.
class THtMetaShadowRec : public THtMetaCanvasRec {
 public:
  // The path is kept as its path text.
  THtMetaShadowRec(const THtPath* APath, const THtShadowProps& AProps);

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Shadow; }

  // SVG path data of the shadow's shape; empty for none.
  String FPathData;
  THtShadowProps FProps;
};

}  // namespace vyk
