#include "vyk/htcanvas/MetaImageRecords.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BackgroundSeam.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PageStream.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmlcss/BaseElementStyle.h"

namespace vyk {

namespace {

// An image of the target's class made from encoded bytes; none when the class has no
// images or the bytes do not make one. Deliberately every error: a damaged picture is
// skipped, not fatal to the page.
std::unique_ptr<THtImage> ImageFromBytes(THtCanvas* Canvas, const THtBytes& Bytes) {
  THtImageClass imageClass = Canvas->ClassType()->ImageClass();
  if (!imageClass || Bytes.empty()) return nullptr;
  try {
    return std::unique_ptr<THtImage>(imageClass->CreateFromData(Bytes));
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool OfImageClass(THtImage* Image, THtCanvas* Canvas) {
  return Image->ClassType() == Canvas->ClassType()->ImageClass();
}

// The whole content of a stream, from its start.
THtBytes WholeStream(platform::TStream& Stream) {
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&Stream)) return memory->Bytes();
  THtBytes bytes(static_cast<size_t>(std::max<int64_t>(0, Stream.Size())));
  Stream.Seek(0, platform::SeekOrigin::Beginning);
  if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// Position x and y, size width and height.
std::array<TMeasure*, 4> MeasuresOf(TElementBackground& B) { return {&B.PositionX, &B.PositionY, &B.SizeX, &B.SizeY}; }

}  // namespace

// --- image ---

THtMetaImageRec::THtMetaImageRec(THtImage* AImage, const TRectF& ARSource, const TRectF& ARDest, float AOpacity)
    : Image(AImage), RSource(ARSource), RDest(ARDest), Opacity(AOpacity) {}

THtMetaImageRec::~THtMetaImageRec() { ReleaseImage(); }

void THtMetaImageRec::ReleaseImage() {
  if (FImageSelfCreated) delete Image;
  FImageSelfCreated = false;
  Image = nullptr;
}

bool THtMetaImageRec::CaptureImageData() {
  platform::TStream* stream = Image ? Image->GetStream() : nullptr;
  if (!stream) return false;
  ImageData = WholeStream(*stream);
  return true;
}

void THtMetaImageRec::Unify() {
  CaptureImageData();
  ReleaseImage();
}

void THtMetaImageRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkImage);
  ST.WriteRect(RSource);
  ST.WriteRect(RDest);
  ST.WriteF32(Opacity);
  if (ImageData.empty()) {
    platform::TStream* stream = Image ? Image->GetStream() : nullptr;
    if (auto* memory = dynamic_cast<platform::TMemoryStream*>(stream)) {
      // A byte-array stream is written as it stands.
      const std::vector<uint8_t>& bytes = memory->Bytes();
      ST.WriteI32(static_cast<int32_t>(bytes.size()));
      ST.WriteBytes(bytes.data(), bytes.size());
      return;
    }
    if (stream) ImageData = WholeStream(*stream);
  }
  ST.WriteI32(static_cast<int32_t>(ImageData.size()));
  ST.WriteBytes(ImageData.data(), ImageData.size());
}

THtMetaImageRec* THtMetaImageRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  std::unique_ptr<THtMetaImageRec> rec(new THtMetaImageRec());
  rec->RSource = ST.ReadRect();
  rec->RDest = ST.ReadRect();
  rec->Opacity = ST.ReadF32();
  rec->ImageData.resize(static_cast<size_t>(ST.ReadCount(1, "picture byte")));
  ST.ReadBytes(rec->ImageData.data(), rec->ImageData.size());
  if (THtImageClass imageClass = CanvasClass->ImageClass()) {
    rec->Image = imageClass->CreateFromData(rec->ImageData);
    rec->FImageSelfCreated = true;
  }
  return rec.release();
}

void THtMetaImageRec::Draw(THtCanvas* Canvas, float AOpacity) {
  const float opacity = Opacity * AOpacity;
  if (!Image && !ImageData.empty()) {
    if (!Canvas->DocumentRectInView(RDest)) return;
    std::unique_ptr<THtImage> image = ImageFromBytes(Canvas, ImageData);
    if (image && image->IsLoaded()) Canvas->DrawImage(image.get(), RDest, opacity);
    return;
  }
  if (!Image || !Canvas->DocumentRectInView(RDest)) return;
  if (OfImageClass(Image, Canvas) || Image->IsVector) {
    Canvas->DrawImage(Image, RDest, opacity);
    return;
  }
  const THtBytes bytes = Image->AsBytes();
  THtImageClass imageClass = Canvas->ClassType()->ImageClass();
  if (bytes.empty() || !imageClass) return;
  std::unique_ptr<THtImage> image(imageClass->CreateFromData(bytes));
  image->Width = Image->Width;
  image->Height = Image->Height;
  if (image->IsLoaded()) Canvas->DrawImage(image.get(), RDest, opacity);
}

// --- tiled background image ---

THtMetaFillImageRec::THtMetaFillImageRec(const TRectF& AR, THtImage* AImage, float AOriginDeltaX,
                                         float AOriginDeltaY, const TElementBackground* ABackground, float AOpacity,
                                         float ARadius)
    : THtMetaImageRec(AImage, TRectF{}, AR, AOpacity),
      OriginDeltaX(AOriginDeltaX),
      OriginDeltaY(AOriginDeltaY),
      Radius(ARadius),
      Background(std::make_unique<TElementBackground>()) {
  if (!ABackground) return;
  Background->Assign(*ABackground);
  // Assign leaves the measures' styles; the copy still needs them for zoom and units.
  Background->PositionX.Style = ABackground->PositionX.Style;
  Background->PositionY.Style = ABackground->PositionY.Style;
  Background->SizeX.Style = ABackground->SizeX.Style;
  Background->SizeY.Style = ABackground->SizeY.Style;
  // The copy must not change with the element's style: lengths become pixels now.
  for (TMeasure* m : MeasuresOf(*Background))
    if (!m->GetAuto()) m->SetPx(m->PxF());
  for (TMeasure* m : MeasuresOf(*Background)) {
    if (m->Calc) {
      m->Calc = nullptr;
      if (m->FValue == 0)
        m->Flags.Include(mfZero);
      else
        m->Flags.Exclude(mfZero);
    }
    m->Parent = nullptr;
  }
}

THtMetaFillImageRec::~THtMetaFillImageRec() = default;

void THtMetaFillImageRec::Unify() {
  THtMetaImageRec::Unify();
  for (TMeasure* m : MeasuresOf(*Background)) {
    if (!m->GetAuto() && m->FMUnit == muPX && m->Style && m->Style->Zoom != 1) m->FValue *= m->Style->Zoom;
    m->Style = nullptr;
    m->Calc = nullptr;
    m->Parent = nullptr;
  }
}

void THtMetaFillImageRec::Draw(THtCanvas* Canvas, float AOpacity) {
  const float opacity = Opacity * AOpacity;
  auto fill = [&](THtImage* AImage) {
    Canvas->FillImage(RDest, AImage, OriginDeltaX, OriginDeltaY, Background.get(), opacity, Radius);
  };
  if (!Image) {
    std::unique_ptr<THtImage> image = ImageFromBytes(Canvas, ImageData);
    if (image && image->IsLoaded()) fill(image.get());
    return;
  }
  if (Image->IsVector || OfImageClass(Image, Canvas)) {
    fill(Image);
    return;
  }
  THtImageClass imageClass = Canvas->ClassType()->ImageClass();
  if (!Image->GetStream() || !imageClass) return;
  std::unique_ptr<THtImage> image(imageClass->CreateFromData(Image->AsBytes()));
  fill(image.get());
}

// --- shadow ---

THtMetaShadowRec::THtMetaShadowRec(const THtPath* APath, const THtShadowProps& AProps) : FProps(AProps) {
  if (APath && APath->CustomPath()) FPathData = APath->CustomPath()->AsString();
}

void THtMetaShadowRec::Draw(THtCanvas* Canvas, float) {
  if (FPathData.empty()) {
    Canvas->DrawShadow(nullptr, FProps);
    return;
  }
  std::unique_ptr<THtPath> path(Canvas->ClassType()->PathClass()->Create(false));
  path->Parse(FPathData);
  path->EndPath();
  Canvas->DrawShadow(path.get(), FProps);
}

}  // namespace vyk
