#include "vyk/htcanvas/MetaImageRecords.h"

#include <memory>

#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PageStream.h"

namespace vyk {

// IMAGE SEAM: the image classes come with the image side of the canvas. Until then an
// image record carries only its bytes: it writes and reads them, and draws nothing.

THtMetaImageRec::THtMetaImageRec(THtImage* AImage, const TRectF& ARSource, const TRectF& ARDest, float AOpacity)
    : Image(AImage), RSource(ARSource), RDest(ARDest), Opacity(AOpacity) {}

THtMetaImageRec::~THtMetaImageRec() { ReleaseImage(); }

void THtMetaImageRec::ReleaseImage() {
  FImageSelfCreated = false;
  Image = nullptr;
}

void THtMetaImageRec::Draw(THtCanvas*, float) {}

void THtMetaImageRec::Unify() { ReleaseImage(); }

void THtMetaImageRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkImage);
  ST.WriteRect(RSource);
  ST.WriteRect(RDest);
  ST.WriteF32(Opacity);
  ST.WriteI32(static_cast<int32_t>(ImageData.size()));
  ST.WriteBytes(ImageData.data(), ImageData.size());
}

THtMetaImageRec* THtMetaImageRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass) {
  std::unique_ptr<THtMetaImageRec> rec(new THtMetaImageRec());
  rec->RSource = ST.ReadRect();
  rec->RDest = ST.ReadRect();
  rec->Opacity = ST.ReadF32();
  rec->ImageData.resize(static_cast<size_t>(ST.ReadCount(1, "picture byte")));
  ST.ReadBytes(rec->ImageData.data(), rec->ImageData.size());
  return rec.release();
}

}  // namespace vyk
