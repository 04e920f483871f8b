// The GIF header: the signature, the logical screen descriptor and the global
// colour table.
#pragma once

#include <memory>

#include "vyk/htgif/GIFColorTable.h"
#include "vyk/htgif/GIFParts.h"

namespace vyk {

class TGIFHeader : public THtGIFPart {
 public:
  explicit TGIFHeader(THtGifImage* AImage);

  THtGIFVersion Version() const override;
  void SaveToStream(platform::TStream& Stream) override;
  void LoadFromStream(platform::TStream& Stream) override;

  void Clear();
  // Recomputes the screen's packed fields from the global table.
  void Prepare();
  void Assign(const TGIFHeader& Source);
  void Assign(const TGIFColorTable& Source);

  int32_t Width() const { return FScreenDescriptor.ScreenWidth; }
  int32_t Height() const { return FScreenDescriptor.ScreenHeight; }
  void SetWidth(int32_t Value) { FScreenDescriptor.ScreenWidth = static_cast<uint16_t>(Value); }
  void SetHeight(int32_t Value) { FScreenDescriptor.ScreenHeight = static_cast<uint16_t>(Value); }
  int32_t BackgroundColorIndex() const { return FScreenDescriptor.BackgroundColorIndex; }
  void SetBackgroundColorIndex(int32_t Value);
  uint32_t BackgroundColor() const;
  void SetBackgroundColor(uint32_t Color);
  int32_t AspectRatio() const { return FScreenDescriptor.AspectRatio; }
  void SetAspectRatio(int32_t Value) { FScreenDescriptor.AspectRatio = static_cast<uint8_t>(Value); }
  uint8_t PackedFields() const { return FScreenDescriptor.PackedFields; }
  TGIFGlobalColorTable* ColorTable() const { return FColorTable.get(); }
  int32_t BitsPerPixel() const { return FColorTable->BitsPerPixel(); }

 private:
  TGIFScreenDescriptor FScreenDescriptor;
  std::unique_ptr<TGIFGlobalColorTable> FColorTable;
};

}  // namespace vyk
