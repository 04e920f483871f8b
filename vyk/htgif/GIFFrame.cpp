#include "vyk/htgif/GIFFrame.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/ColorReduction.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GIFLZW.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {
constexpr int32_t kMaxCoordinate = 65535;
}

THtGIFFrame::THtGIFFrame(THtGifImage* AImage)
    : THtGIFPart(AImage), FColorTable(new TGIFLocalColorTable(this)), FExtensions(new TGIFExtensionList(this)) {
  FImageDescriptor.Separator = bsImageSeparator;
  FImage->Frames()->Append(this);
}

THtGIFFrame::~THtGIFFrame() {
  FImage->Frames()->Remove(this);
  Clear();
  FExtensions.reset();
  FColorTable.reset();
}

void THtGIFFrame::Clear() {
  FExtensions->Clear();
  FColorTable->Clear();
  FData.reset();
  FDataSize = 0;
  FImageDescriptor.Left = FImageDescriptor.Top = FImageDescriptor.Width = FImageDescriptor.Height = 0;
  FGCE = nullptr;
  FBitmap.reset();
  FLocalPalette.clear();
}

// ---- geometry

void THtGIFFrame::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  const int64_t right = static_cast<int64_t>(ALeft) + AWidth;
  const int64_t bottom = static_cast<int64_t>(ATop) + AHeight;
  if (ALeft < 0 || ATop < 0 || AWidth < 0 || AHeight < 0 || right > kMaxCoordinate || bottom > kMaxCoordinate)
    GIFError("Invalid image size");
  const bool resized = AWidth != Width() || AHeight != Height();
  if (resized) CheckGIFPixelCount(AWidth, AHeight);
  FImageDescriptor.Left = static_cast<uint16_t>(ALeft);
  FImageDescriptor.Top = static_cast<uint16_t>(ATop);
  FImageDescriptor.Width = static_cast<uint16_t>(AWidth);
  FImageDescriptor.Height = static_cast<uint16_t>(AHeight);
  if (resized) {
    FBitmap.reset();
    NewImage();
    ClearImage();
  }
  GrowScreen();
}

void THtGIFFrame::GrowScreen() {
  if (FImage->Width() < Left() + Width()) FImage->SetWidth(Left() + Width());
  if (FImage->Height() < Top() + Height()) FImage->SetHeight(Top() + Height());
}

void THtGIFFrame::ApplyBounds() {
  if (Left() + Width() > kMaxCoordinate || Top() + Height() > kMaxCoordinate) GIFError("Invalid image size");
  GrowScreen();
}

void THtGIFFrame::SetInterlaced(bool Value) {
  FImageDescriptor.PackedFields =
      Value ? (FImageDescriptor.PackedFields | 0x40) : (FImageDescriptor.PackedFields & ~0x40);
}

// ---- pixels

// The size is checked first: a hostile descriptor asks for up to 65535 x 65535.
void THtGIFFrame::NewImage() {
  FData.reset();
  FDataSize = 0;
  const int64_t size = static_cast<int64_t>(Width()) * Height();
  CheckGIFPixelCount(Width(), Height());
  if (size > 0) {
    FData.reset(new uint8_t[static_cast<size_t>(size)]);
    FDataSize = size;
  }
}

void THtGIFFrame::ClearImage() {
  if (!FData) return;
  const uint8_t value = Transparent() ? static_cast<uint8_t>(FGCE->TransparentColorIndex()) : 0;
  std::memset(FData.get(), value, static_cast<size_t>(FDataSize));
}

uint8_t* THtGIFFrame::GetScanline(int32_t Y) {
  if (Y < 0 || Y >= Height()) GIFError("Invalid pixel coordinates");
  if (!FData) {
    NewImage();
    ClearImage();
  }
  if (FDataSize == 0) GIFError("Image is empty");
  return FData.get() + static_cast<int64_t>(Y) * Width();
}

uint8_t THtGIFFrame::GetPixel(int32_t X, int32_t Y) {
  if (X < 0 || X >= Width()) GIFError("Invalid pixel coordinates");
  return GetScanline(Y)[X];
}

void THtGIFFrame::SetPixel(int32_t X, int32_t Y, uint8_t Value) {
  if (X < 0 || X >= Width()) GIFError("Invalid pixel coordinates");
  uint8_t* row = GetScanline(Y);
  if (row[X] == Value) return;
  if (Value >= ActiveColorTable()->Count()) GIFError("Color not in color table");
  FBitmap.reset();
  row[X] = Value;
}

// ---- colour

TGIFColorTable* THtGIFFrame::ActiveColorTable() const {
  if (FColorTable->Count() > 0) return FColorTable.get();
  TGIFColorTable* global = FImage->GlobalColorTable();
  if (global->Count() > 0) return global;
  return FColorTable.get();
}

const TGIFPalette& THtGIFFrame::Palette() {
  if (FBitmap && !FBitmap->Palette().empty()) return FBitmap->Palette();
  if (FColorTable->Count() == 0) return FImage->Palette();
  if (FLocalPalette.empty()) FLocalPalette.assign(FColorTable->Data().begin(), FColorTable->Data().begin() + FColorTable->Count());
  return FLocalPalette;
}

void THtGIFFrame::SetPalette(const TGIFPalette& Value) {
  if (Value == FLocalPalette) return;
  if (FBitmap && FBitmap->Palette() != Value) FBitmap.reset();
  FLocalPalette = Value;
}

THtGIFVersion THtGIFFrame::Version() const {
  return FColorTable->Optimized() || FExtensions->Count() > 0 ? gv89a : gv87a;
}

// ---- timing and transparency

bool THtGIFFrame::Transparent() const {
  return FGCE && FGCE->Transparent();
}

int32_t THtGIFFrame::Delay() const {
  return FGCE && FGCE->Delay() != 0 ? FGCE->Delay() : 10;
}

void THtGIFFrame::SetDelay(int32_t Value) {
  if (!FGCE) new TGIFGraphicControlExtension(this);
  FGCE->SetDelay(static_cast<uint16_t>(Value));
}

void THtGIFFrame::MakeTransparent(int32_t Index) {
  if (!FGCE) new TGIFGraphicControlExtension(this);
  FGCE->SetRawTransparent(true);
  FGCE->SetTransparentColorIndex(Index);
}

// ---- bitmaps

TGifBitmap* THtGIFFrame::Bitmap() {
  if (!FBitmap && !Empty()) BuildBitmap();
  return FBitmap.get();
}

// Values past the palette's end are drawn with its last colour.
void THtGIFFrame::BuildBitmap() {
  auto bitmap = std::make_unique<TGifBitmap>();
  const TGIFPalette palette = Palette();
  TDIBWriter writer(*bitmap, gpf8bit, Width(), Height(), palette);
  bitmap->SetTransparent(Transparent());
  if (Transparent()) bitmap->SetTransparentIndex(FGCE->TransparentColorIndex());
  const int32_t last = static_cast<int32_t>(palette.size()) - 1;
  for (int32_t y = 0; y < Height(); ++y) {
    const uint8_t* src = FData.get() + static_cast<int64_t>(y) * Width();
    uint8_t* dst = bitmap->GetScanLine(y);
    std::memcpy(dst, src, static_cast<size_t>(Width()));
    if (last >= 0 && last < 255)
      for (int32_t x = 0; x < Width(); ++x)
        if (dst[x] > last) dst[x] = static_cast<uint8_t>(last);
  }
  FBitmap = std::move(bitmap);
}

void THtGIFFrame::SetBitmap(TGifBitmap* Value) {
  FBitmap.reset();
  if (Value) Assign(*Value);
}

void THtGIFFrame::SetHasBitmap(bool Value) {
  if (Value)
    Bitmap();
  else
    FBitmap.reset();
}

void THtGIFFrame::NewBitmap() {
  FBitmap = std::make_unique<TGifBitmap>();
}

void THtGIFFrame::AssignTo(TGifBitmap& Destination) {
  if (TGifBitmap* bitmap = Bitmap()) Destination.Assign(*bitmap);
}

// ---- assigning

void THtGIFFrame::Assign(const THtGIFFrame* Source) {
  if (Source == this) return;
  if (!Source) {
    Clear();
    return;
  }
  Clear();
  if (Source->Empty()) return;
  FImageDescriptor = Source->FImageDescriptor;
  NewImage();
  std::memcpy(FData.get(), Source->FData.get(), static_cast<size_t>(FDataSize));
  FColorTable->Assign(*Source->ActiveColorTable());
  FExtensions->Assign(*Source->FExtensions);
  if (Source->FBitmap) {
    FBitmap = std::make_unique<TGifBitmap>();
    FBitmap->Assign(*Source->FBitmap);
  }
}

void THtGIFFrame::Assign(TGifBitmap& Source) {
  Clear();
  SetWidth(std::abs(Source.Width()));
  SetHeight(std::abs(Source.Height()));
  const THtGIFPixelFormat sourceFormat = Source.PixelFormat();
  if (sourceFormat == gpf1bit || sourceFormat == gpf4bit || sourceFormat == gpf8bit) {
    FBitmap = std::make_unique<TGifBitmap>();
    FBitmap->Assign(Source);
  } else {
    const TColorReduction reduction = FImage->ColorReduction();
    FBitmap = ReduceColors(Source, reduction, FImage->DitherMode(), FImage->ReductionBits(),
                           reduction == rmPalette ? Source.Palette() : TGIFPalette{});
  }
  NewImage();
  THtGIFPixelFormat format = FBitmap->PixelFormat();
  if (format != gpf1bit && format != gpf4bit && format != gpf8bit) format = gpf24bit;
  TDIBReader reader(*FBitmap, format);
  const int32_t width = Width();
  const int32_t height = std::min(Height(), FBitmap->Height());
  const int32_t columns = std::min(width, FBitmap->Width());
  switch (format) {
    case gpf1bit:
    case gpf4bit: {
      // Packed rows, the leftmost pixel in the most significant bits (4-bit pictures
      // are unpacked two pixels a byte).
      FColorTable->ImportPalette(FBitmap->Palette());
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = FBitmap->GetScanLine(y);
        uint8_t* dst = FData.get() + static_cast<int64_t>(y) * width;
        for (int32_t x = 0; x < columns; ++x)
          dst[x] = format == gpf1bit ? (src[x >> 3] >> (7 - (x & 7))) & 1
                                     : ((x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4));
      }
      break;
    }
    case gpf8bit: {
      FColorTable->ImportPalette(FBitmap->Palette());
      const int32_t count = FColorTable->Count();
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = FBitmap->GetScanLine(y);
        uint8_t* dst = FData.get() + static_cast<int64_t>(y) * width;
        std::memcpy(dst, src, static_cast<size_t>(columns));
        if (count < 256)
          for (int32_t x = 0; x < columns; ++x)
            if (dst[x] >= count) dst[x] = 0;
      }
      break;
    }
    default: {
      // Colours in order of first appearance; the last 8 met are searched first.
      TGIFPalette palette;
      uint32_t recent[8];
      uint8_t recentIndex[8];
      int32_t recentCount = 0;
      int32_t recentNext = 0;
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = FBitmap->GetScanLine(y);
        uint8_t* dst = FData.get() + static_cast<int64_t>(y) * width;
        for (int32_t x = 0; x < columns; ++x, src += 3) {
          const uint32_t color = static_cast<uint32_t>(src[2]) | (static_cast<uint32_t>(src[1]) << 8) |
                                 (static_cast<uint32_t>(src[0]) << 16);
          int32_t index = -1;
          for (int32_t k = 0; k < recentCount && index < 0; ++k) {
            const int32_t slot = (recentNext - 1 - k + 8) & 7;
            if (recent[slot] == color) index = recentIndex[slot];
          }
          if (index < 0) {
            const TGIFColor c = ColorToGIFColor(color);
            const auto found = std::find(palette.begin(), palette.end(), c);
            if (found != palette.end()) {
              index = static_cast<int32_t>(found - palette.begin());
            } else {
              if (palette.size() >= 256) GIFError("Too many colors");
              index = static_cast<int32_t>(palette.size());
              palette.push_back(c);
            }
            recent[recentNext] = color;
            recentIndex[recentNext] = static_cast<uint8_t>(index);
            recentNext = (recentNext + 1) & 7;
            recentCount = std::min(recentCount + 1, 8);
          }
          dst[x] = static_cast<uint8_t>(index);
        }
      }
      FColorTable->ImportPalette(palette);
    }
  }
  if (Source.Transparent() && (format == gpf1bit || format == gpf4bit || format == gpf8bit)) {
    const int32_t index = FColorTable->IndexOf(Source.TransparentColor());
    if (index >= 0) MakeTransparent(index);
  }
}

// ---- streams

void THtGIFFrame::LoadFromStream(platform::TStream& Stream) {
  Clear();
  FExtensions->LoadFromStream(Stream);
  uint8_t next = 0;
  if (!ReadGIFByte(Stream, next)) return;
  UnreadGIFByte(Stream);
  if (next == bsTrailer || next == 0) return;
  uint8_t d[10];
  ReadCheck(Stream, d, 10);
  if (d[0] != bsImageSeparator) GIFError("Invalid GIF data");
  FImageDescriptor = {d[0], GIFWord(d + 1), GIFWord(d + 3), GIFWord(d + 5), GIFWord(d + 7), d[9]};
  TGIFImageDescriptor& id = FImageDescriptor;
  if (id.Left + id.Width > kMaxCoordinate) id.Width = static_cast<uint16_t>((id.Left + id.Width) % 65536);
  if (id.Top + id.Height > kMaxCoordinate) id.Height = static_cast<uint16_t>((id.Top + id.Height) % 65536);
  if (id.Width == 0 || id.Height == 0) {
    id.Width = static_cast<uint16_t>(FImage->Width());
    id.Height = static_cast<uint16_t>(FImage->Height());
  }
  if (id.PackedFields & 0x80) FColorTable->LoadFromStream(Stream, 2 << (id.PackedFields & 7));
  DecodeGIFImageData(Stream, *this);
  if (!Empty()) ApplyBounds();
}

void THtGIFFrame::SaveToStream(platform::TStream& Stream) {
  FExtensions->SaveToStream(Stream);
  if (Empty()) return;
  uint8_t packed = FImageDescriptor.PackedFields & 0x50;
  if (FColorTable->Count() > 0) {
    packed |= 0x80;
    if (FColorTable->Optimized()) packed |= 0x20;
    packed |= static_cast<uint8_t>((FColorTable->BitsPerPixel() - 1) & 7);
  }
  FImageDescriptor.PackedFields = packed;
  WriteGIFByte(Stream, bsImageSeparator);
  WriteGIFWord(Stream, FImageDescriptor.Left);
  WriteGIFWord(Stream, FImageDescriptor.Top);
  WriteGIFWord(Stream, FImageDescriptor.Width);
  WriteGIFWord(Stream, FImageDescriptor.Height);
  WriteGIFByte(Stream, packed);
  FColorTable->SaveToStream(Stream);
  EncodeGIFImageData(Stream, *this);
}

// ---- optimizing

void THtGIFFrame::Crop() {
  if (Empty() || !Transparent()) return;
  const uint8_t t = static_cast<uint8_t>(FGCE->TransparentColorIndex());
  const int32_t width = Width(), height = Height();
  auto pixel = [&](int32_t X, int32_t Y) { return FData[static_cast<int64_t>(Y) * width + X]; };
  int32_t left = width, right = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (pixel(x, y) != t) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (right < 0) {
    // Fully transparent: a lone frame, or one that carries a delay, keeps its timing
    // as a 1 x 1 frame.
    if ((FImage->Frames()->Count() > 1 && FGCE->Delay() != 0) || FImage->Frames()->Count() == 1) {
      FImageDescriptor.Left = FImageDescriptor.Top = 0;
      FImageDescriptor.Width = FImageDescriptor.Height = 1;
      NewImage();
      FData[0] = t;
      FBitmap.reset();
    } else {
      Clear();
    }
    return;
  }
  int32_t top = height, bottom = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = left; x <= right; ++x)
      if (pixel(x, y) != t) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  const int32_t w = right - left + 1, h = bottom - top + 1;
  std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(data.get() + static_cast<int64_t>(y) * w, FData.get() + static_cast<int64_t>(top + y) * width + left,
                static_cast<size_t>(w));
  FData = std::move(data);
  FDataSize = static_cast<int64_t>(w) * h;
  FImageDescriptor.Left = static_cast<uint16_t>(Left() + left);
  FImageDescriptor.Top = static_cast<uint16_t>(Top() + top);
  FImageDescriptor.Width = static_cast<uint16_t>(w);
  FImageDescriptor.Height = static_cast<uint16_t>(h);
  FBitmap.reset();
}

void THtGIFFrame::Merge(THtGIFFrame* Previous) {
  if (!Previous || Empty() || Previous->Empty()) return;
  if (TGIFGraphicControlExtension* gce = Previous->GraphicControlExtension())
    if (gce->Disposal() == fdmBackground || gce->Disposal() == fdmPreviousFrame) return;
  const TGIFRect a = BoundsRect(), b = Previous->BoundsRect();
  const TGIFRect r = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                      std::min(a.Bottom, b.Bottom)};
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  int32_t t = -1;
  if (Transparent()) {
    t = FGCE->TransparentColorIndex();
  } else {
    const int32_t count = ActiveColorTable()->Count();
    if (count == 0 || count == 256) return;
  }
  const bool chosenHere = t < 0;
  TGIFColorTable* mine = ActiveColorTable();
  TGIFColorTable* theirs = Previous->ActiveColorTable();
  const int32_t previousT = Previous->Transparent() ? Previous->GraphicControlExtension()->TransparentColorIndex() : -1;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint8_t* row = FData.get() + static_cast<int64_t>(y - Top()) * Width();
    const uint8_t* prow = Previous->FData.get() + static_cast<int64_t>(y - Previous->Top()) * Previous->Width();
    for (int32_t x = r.Left; x < r.Right; ++x) {
      uint8_t& p = row[x - Left()];
      const uint8_t q = prow[x - Previous->Left()];
      if (t >= 0 && p == t) continue;
      if (q == previousT) continue;
      const bool same = mine == theirs ? p == q : mine->SafeColor(p) == theirs->SafeColor(q);
      if (!same) continue;
      if (t < 0) {
        if (FColorTable->Count() == 0) {
          for (int32_t i = 0; i < FImage->Frames()->Count() && t < 0; ++i) {
            THtGIFFrame* other = FImage->Frames()->Frames(i);
            if (other != this && other->Transparent() && other->ColorTable()->Count() == 0)
              t = other->GraphicControlExtension()->TransparentColorIndex();
          }
          if (t < 0) t = FImage->GlobalColorTable()->Add(0);
        } else {
          t = FColorTable->Add(0);
        }
      }
      p = static_cast<uint8_t>(t);
    }
  }
  if (chosenHere && t >= 0) MakeTransparent(t);
  FBitmap.reset();
}

}  // namespace vyk
