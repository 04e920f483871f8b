#include "vyk/htgif/GifImage.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/ColorTableOptimizer.h"
#include "vyk/htgif/GIFExtensions.h"

namespace vyk {

namespace {
constexpr int32_t kMaxCoordinate = 65535;
constexpr uint32_t kOpaque = 0xFF000000;
}  // namespace

THtGifImage::THtGifImage() : FFrames(new TGIFImageList(this)), FHeader(new TGIFHeader(this)) {
  Clear();
}

THtGifImage::~THtGifImage() {
  Clear();
}

void THtGifImage::Clear() {
  FBitmap.reset();
  FFrames->Clear();
  FHeader->ColorTable()->Clear();
  FHeader->SetWidth(0);
  FHeader->SetHeight(0);
  FHeader->Prepare();
  FGlobalPalette.clear();
  FFrameIndex = -1;
  FRestore.clear();
  FLoadedPixels = 0;
}

void THtGifImage::ReservePixels(int64_t Count) {
  if (Count > MaxPixels - FLoadedPixels) GIFError("Invalid image size");
  FLoadedPixels += Count;
}

void THtGifImage::FreeComposed() {
  FBitmap.reset();
  FFrameIndex = -1;
}

// ---- files and streams

void THtGifImage::LoadFromStream(platform::TStream& Stream) {
  Clear();
  FHeader->LoadFromStream(Stream);
  FFrames->LoadFromStream(Stream);
  uint8_t trailer = 0;
  ReadGIFByte(Stream, trailer);
}

void THtGifImage::SaveToStream(platform::TStream& Stream) {
  struct TSavingBits {
    int32_t& Bits;
    ~TSavingBits() { Bits = 0; }
  } saving{FSavingBitsPerPixel};
  FSavingBitsPerPixel = BitsPerPixel();
  FHeader->SaveToStream(Stream);
  FFrames->SaveToStream(Stream);
  WriteGIFByte(Stream, bsTrailer);
  Modified = false;
}

void THtGifImage::LoadfromFile(const std::filesystem::path& FileName) {
  platform::TFileStream stream(FileName, platform::FileMode::OpenRead);
  LoadFromStream(stream);
}

void THtGifImage::SaveToFile(const std::filesystem::path& FileName) {
  platform::TFileStream stream(FileName, platform::FileMode::Create);
  SaveToStream(stream);
}

// ---- frames

THtGIFFrame* THtGifImage::Add(const THtGIFFrame& Source) {
  auto* frame = new THtGIFFrame(this);
  try {
    frame->Assign(&Source);
  } catch (...) {
    delete frame;
    throw;
  }
  FreeComposed();
  return frame;
}

THtGIFFrame* THtGifImage::Add(TGifBitmap& Source) {
  auto* frame = new THtGIFFrame(this);
  try {
    frame->Assign(Source);
  } catch (...) {
    delete frame;
    throw;
  }
  FreeComposed();
  return frame;
}

THtGIFFrame* THtGifImage::Add(THtGifImage& Source) {
  THtGIFFrame* last = nullptr;
  const int32_t count = Source.FFrames->Count();
  for (int32_t i = 0; i < count; ++i) last = Add(*Source.FFrames->Frames(i));
  FreeComposed();
  return last;
}

void THtGifImage::Assign(THtGifImage* Source) {
  if (Source == this) return;
  Clear();
  if (!Source) return;
  FHeader->Assign(*Source->FHeader);
  FDrawBackgroundColor = Source->FDrawBackgroundColor;
  FColorReduction = Source->FColorReduction;
  FDitherMode = Source->FDitherMode;
  FTransparent = Source->IsTransparent();
  Add(*Source);
}

void THtGifImage::Assign(TGifBitmap& Source) {
  Clear();
  Add(Source);
}

void THtGifImage::Assign(const THtGIFFrame& Source) {
  Clear();
  Add(Source);
}

// ---- answers

THtGIFVersion THtGifImage::Version() const {
  THtGIFVersion version = gvUnknown;
  for (int32_t i = 0; i < FFrames->Count() && version != gv89a; ++i)
    version = std::max(version, FFrames->Frames(i)->Version());
  return version;
}

int32_t THtGifImage::BitsPerPixel() const {
  if (FSavingBitsPerPixel > 0) return FSavingBitsPerPixel;
  int32_t bits = FHeader->BitsPerPixel();
  for (int32_t i = 0; i < FFrames->Count(); ++i) bits = std::max(bits, FFrames->Frames(i)->BitsPerPixel());
  return bits;
}

int32_t THtGifImage::ColorResolution() const {
  int32_t bits = FHeader->BitsPerPixel() - 1;
  for (int32_t i = 0; i < FFrames->Count(); ++i) bits = std::max(bits, FFrames->Frames(i)->ColorResolution());
  return bits;
}

bool THtGifImage::IsTransparent() const {
  for (int32_t i = 0; i < FFrames->Count(); ++i)
    if (FFrames->Frames(i)->Transparent()) return true;
  return false;
}

int32_t THtGifImage::LoopCount() const {
  for (int32_t i = 0; i < FFrames->Count(); ++i) {
    TGIFExtensionList* extensions = FFrames->Frames(i)->Extensions();
    for (int32_t k = 0; k < extensions->Count(); ++k)
      if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extensions->Extensions(k)))
        return loop->Loops() == 0 ? 0 : loop->Loops() + 1;
  }
  return 1;
}

uint32_t THtGifImage::EffectiveBackgroundColor() const {
  if (FDrawBackgroundColor != kGIFColorNone) return FDrawBackgroundColor;
  // Deliberately transparent: without a global table the screen has no background
  // colour, and viewers show what lies under the picture there.
  if (FHeader->ColorTable()->Count() == 0) return 0;
  return BackgroundColor();
}

const TGIFPalette& THtGifImage::Palette() {
  if (IsInsideGetPalette) GIFError("No global or local color table defined");
  if (FBitmap && !FBitmap->Palette().empty()) return FBitmap->Palette();
  const TGIFColorTable* global = FHeader->ColorTable();
  if (global->Count() > 0) {
    if (FGlobalPalette.empty()) FGlobalPalette.assign(global->Data().begin(), global->Data().begin() + global->Count());
    return FGlobalPalette;
  }
  if (FFrames->Count() == 0) return FGlobalPalette;
  IsInsideGetPalette = true;
  try {
    const TGIFPalette& palette = FFrames->Frames(0)->Palette();
    IsInsideGetPalette = false;
    return palette;
  } catch (...) {
    IsInsideGetPalette = false;
    throw;
  }
}

// ---- header properties

void THtGifImage::SetBackgroundColorIndex(int32_t Value) {
  if (Value == BackgroundColorIndex()) return;
  FHeader->SetBackgroundColorIndex(Value);
  Pack();
}

void THtGifImage::SetBackgroundColor(uint32_t Value) {
  if (FHeader->ColorTable()->Count() > 0 && Value == BackgroundColor()) return;
  FHeader->SetBackgroundColor(Value);
  Pack();
}

void THtGifImage::SetAspectRatio(int32_t Value) {
  if (Value == AspectRatio()) return;
  FHeader->SetAspectRatio(Value);
  Pack();
}

void THtGifImage::SetReductionBits(int32_t Value) {
  if (Value < 3 || Value > 8) GIFError("Invalid Bits Per Pixel value");
  FReductionBits = Value;
}

void THtGifImage::SetWidth(int32_t Value) {
  if (Value < 0 || Value > kMaxCoordinate) Value = 0;
  // A frame without pixels covers nothing; its descriptor may even reach past the
  // 16-bit screen field (a zero size takes the screen's).
  for (int32_t i = 0; i < FFrames->Count(); ++i)
    if (!FFrames->Frames(i)->Empty()) Value = std::max(Value, FFrames->Frames(i)->Left() + FFrames->Frames(i)->Width());
  if (Value != FHeader->Width()) {
    FHeader->SetWidth(Value);
    FreeComposed();
  }
}

void THtGifImage::SetHeight(int32_t Value) {
  if (Value < 0 || Value > kMaxCoordinate) Value = 0;
  // Frames without pixels count for nothing, as in SetWidth.
  for (int32_t i = 0; i < FFrames->Count(); ++i)
    if (!FFrames->Frames(i)->Empty()) Value = std::max(Value, FFrames->Frames(i)->Top() + FFrames->Frames(i)->Height());
  if (Value != FHeader->Height()) {
    FHeader->SetHeight(Value);
    FreeComposed();
  }
}

// ---- composing

TGifBitmap* THtGifImage::Bitmap() {
  if (Empty()) return nullptr;
  if (!FBitmap) SetFrameIndex(0);
  return FBitmap.get();
}

void THtGifImage::SaveRestoreArea(const TGIFRect& R) {
  FRestoreRect = {std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Width()), std::min(R.Bottom, Height())};
  FRestore.clear();
  for (int32_t y = FRestoreRect.Top; y < FRestoreRect.Bottom; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(FBitmap->GetScanLine(y));
    FRestore.insert(FRestore.end(), row + FRestoreRect.Left, row + FRestoreRect.Right);
  }
}

// One frame onto the composed picture: first the previous frame's disposal, then
// the frame's pixels, its transparent index leaving the picture as it is.
void THtGifImage::ComposeFrame(int32_t Index) {
  THtGIFFrame* frame = FFrames->Frames(Index);
  TGifBitmap* bitmap = frame->Bitmap();
  if (!bitmap) return;
  const TGIFRect r = frame->BoundsRect();
  if (Index > 0) {
    THtGIFFrame* previous = FFrames->Frames(Index - 1);
    const TGIFGraphicControlExtension* gce = previous->GraphicControlExtension();
    const TFrameDisposalMethod disposal = gce ? gce->Disposal() : fdmUnspecified;
    const TGIFRect p = previous->BoundsRect();
    if (disposal == fdmBackground) {
      FBitmap->FillRect(p.Left, p.Top, p.Right, p.Bottom, frame->Transparent() ? 0 : EffectiveBackgroundColor());
    } else if (disposal == fdmPreviousFrame && FRestoreRect == p) {
      // Deliberately restores what the previous frame covered, as the format means,
      // instead of clearing it.
      const TGIFRect& s = FRestoreRect;
      const uint32_t* from = FRestore.data();
      TGIFRect clipped = {std::max(s.Left, 0), std::max(s.Top, 0), std::min(s.Right, Width()), std::min(s.Bottom, Height())};
      for (int32_t y = clipped.Top; y < clipped.Bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FBitmap->GetScanLine(y));
        const int32_t n = std::max(clipped.Right - clipped.Left, 0);
        std::copy(from, from + n, row + clipped.Left);
        from += n;
      }
    }
  }
  FRestore.clear();
  FRestoreRect = {};
  const TGIFGraphicControlExtension* own = frame->GraphicControlExtension();
  if (own && own->Disposal() == fdmPreviousFrame) {
    SaveRestoreArea(r);
    FRestoreRect = r;
  }
  const TGIFPalette& palette = bitmap->Palette();
  uint32_t colors[256];
  for (int32_t i = 0; i < 256; ++i) {
    // Values past the palette's end are painted black.
    const TGIFColor c = i < static_cast<int32_t>(palette.size()) ? palette[static_cast<size_t>(i)] : TGIFColor{};
    colors[i] = kOpaque | (static_cast<uint32_t>(c.Blue) << 16) | (static_cast<uint32_t>(c.Green) << 8) | c.Red;
  }
  const int32_t transparent = bitmap->Transparent() ? bitmap->TransparentIndex() : -1;
  const int32_t left = std::max(r.Left, 0), right = std::min(r.Right, Width());
  const int32_t bottom = std::min(r.Bottom, Height());
  const int32_t rows = std::min(bitmap->Height(), bottom - r.Top);
  const int32_t columns = std::min(bitmap->Width() + r.Left, right);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* src = bitmap->GetScanLine(y);
    auto* dst = reinterpret_cast<uint32_t*>(FBitmap->GetScanLine(r.Top + y));
    for (int32_t x = left; x < columns; ++x) {
      const uint8_t v = src[x - r.Left];
      if (v != transparent) dst[x] = colors[v];
    }
  }
}

void THtGifImage::SetFrameIndex(int32_t Index) {
  const int32_t count = FFrames->Count();
  if (count == 0) return;
  Index = std::clamp(Index, 0, count - 1);
  if (count == 1) {
    // A lone frame is its own picture, in its palette format.
    TGifBitmap* bitmap = FFrames->Frames(0)->Bitmap();
    FBitmap = std::make_unique<TGifBitmap>();
    if (bitmap) {
      FBitmap->Assign(*bitmap);
      FBitmap->SetTransparent(bitmap->Transparent());
      FBitmap->SetTransparentIndex(bitmap->TransparentIndex());
    }
    FFrameIndex = 0;
    return;
  }
  if (Index < FFrameIndex) FFrameIndex = -1;
  if (!FBitmap || FBitmap->PixelFormat() != gpf32bit) {
    CheckGIFPixelCount(Width(), Height());
    auto bitmap = std::make_unique<TGifBitmap>();
    bitmap->SetPixelFormat(gpf32bit);
    bitmap->SetWidth(Width());
    bitmap->SetHeight(Height());
    FBitmap = std::move(bitmap);
    FFrameIndex = -1;
  }
  if (FFrameIndex == -1) {
    std::fill(FBitmap->Bits().begin(), FBitmap->Bits().end(), uint8_t{0});
    FRestore.clear();
    FRestoreRect = {};
  }
  while (FFrameIndex < Index) {
    ++FFrameIndex;
    ComposeFrame(FFrameIndex);
  }
}

// ---- upkeep

void THtGifImage::Pack() {
  FreeComposed();
  FGlobalPalette.clear();
  for (int32_t i = 0; i < FFrames->Count(); ++i) {
    FFrames->Frames(i)->SetHasBitmap(false);
    FFrames->Frames(i)->SetPalette({});
  }
  if (FHeader->ColorTable()->Count() == 0 && FFrames->Count() == 1) {
    THtGIFFrame* frame = FFrames->Frames(0);
    FHeader->ColorTable()->Assign(*frame->ColorTable());
    frame->ColorTable()->Clear();
  }
}

void THtGifImage::OptimizeColorTable() {
  TColorTableOptimizer optimizer(this);
  optimizer.Optimize();
}

}  // namespace vyk
