// THtGIFFrame: one image block of a GIF file with its place on the logical screen,
// its colour indices, its local colour table and its extensions; it converts to and
// from TGifBitmap.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htgif/GIFColorTable.h"
#include "vyk/htgif/GIFParts.h"
#include "vyk/htgif/GifBitmap.h"

namespace vyk {

class TGIFExtensionList;
class TGIFGraphicControlExtension;

struct TGIFRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TGIFRect&) const = default;
};

class THtGIFFrame : public THtGIFPart {
 public:
  // Joins the image's frame list; freeing the frame leaves it.
  explicit THtGIFFrame(THtGifImage* AImage);
  ~THtGIFFrame() override;

  // Another frame (none clears this one).
  void Assign(const THtGIFFrame* Source);
  // A picture; true-colour pictures are reduced with the image's settings. The
  // source may be changed by the reduction.
  void Assign(TGifBitmap& Source);
  void AssignTo(TGifBitmap& Destination);

  THtGIFVersion Version() const override;
  void SaveToStream(platform::TStream& Stream) override;
  void LoadFromStream(platform::TStream& Stream) override;

  void Clear();

  // ---- geometry
  int32_t Left() const { return FImageDescriptor.Left; }
  int32_t Top() const { return FImageDescriptor.Top; }
  int32_t Width() const { return FImageDescriptor.Width; }
  int32_t Height() const { return FImageDescriptor.Height; }
  void SetLeft(int32_t Value) { SetBounds(Value, Top(), Width(), Height()); }
  void SetTop(int32_t Value) { SetBounds(Left(), Value, Width(), Height()); }
  void SetWidth(int32_t Value) { SetBounds(Left(), Top(), Value, Height()); }
  void SetHeight(int32_t Value) { SetBounds(Left(), Top(), Width(), Value); }
  // "Invalid image size" unless left + width and top + height lie in 0..65535.
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TGIFRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
  void SetBoundsRect(const TGIFRect& R) { SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
  TGIFRect ClientRect() const { return {0, 0, Width(), Height()}; }
  bool Interlaced() const { return (FImageDescriptor.PackedFields & 0x40) != 0; }
  void SetInterlaced(bool Value);
  const TGIFImageDescriptor& ImageDescriptor() const { return FImageDescriptor; }

  // ---- pixels
  uint8_t* Data() const { return FData.get(); }
  int64_t DataSize() const { return FDataSize; }
  void NewImage();
  void ClearImage();
  bool Empty() const { return !FData || FDataSize == 0 || Width() == 0 || Height() == 0; }
  uint8_t* GetScanline(int32_t Y);
  uint8_t GetPixel(int32_t X, int32_t Y);
  void SetPixel(int32_t X, int32_t Y, uint8_t Value);

  // ---- colour
  TGIFLocalColorTable* ColorTable() const { return FColorTable.get(); }
  TGIFColorTable* ActiveColorTable() const;
  int32_t BitsPerPixel() const { return FColorTable->BitsPerPixel(); }
  int32_t ColorResolution() const { return FColorTable->BitsPerPixel() - 1; }
  const TGIFPalette& Palette();
  void SetPalette(const TGIFPalette& Value);

  // ---- timing and transparency
  TGIFExtensionList* Extensions() const { return FExtensions.get(); }
  TGIFGraphicControlExtension* GraphicControlExtension() const { return FGCE; }
  // Kept by the graphic control extensions themselves.
  void SetGraphicControlExtension(TGIFGraphicControlExtension* Value) { FGCE = Value; }
  bool Transparent() const;
  // Hundredths of a second; 10 when there is no delay.
  int32_t Delay() const;
  void SetDelay(int32_t Value);
  void MakeTransparent(int32_t Index);

  // ---- bitmaps
  TGifBitmap* Bitmap();
  void SetBitmap(TGifBitmap* Value);
  bool HasBitmap() const { return FBitmap != nullptr; }
  void SetHasBitmap(bool Value);
  void NewBitmap();

  // ---- optimizing
  // Shrinks a transparent frame to the box of its non-transparent pixels.
  void Crop();
  // Makes pixels that show the same colour as the previous frame transparent.
  void Merge(THtGIFFrame* Previous);

 private:
  // Checks the bounds of loaded pixels and grows the logical screen to cover them.
  void ApplyBounds();
  void BuildBitmap();
  void GrowScreen();

  std::unique_ptr<TGifBitmap> FBitmap;
  TGIFPalette FLocalPalette;
  std::unique_ptr<uint8_t[]> FData;
  int64_t FDataSize = 0;
  std::unique_ptr<TGIFLocalColorTable> FColorTable;
  TGIFImageDescriptor FImageDescriptor;
  std::unique_ptr<TGIFExtensionList> FExtensions;
  TGIFGraphicControlExtension* FGCE = nullptr;
};

}  // namespace vyk
