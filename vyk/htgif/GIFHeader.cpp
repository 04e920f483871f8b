#include "vyk/htgif/GIFHeader.h"

#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {

bool IsGIFSignature(const uint8_t* P) {
  return (P[0] | 0x20) == 'g' && (P[1] | 0x20) == 'i' && (P[2] | 0x20) == 'f';
}

}  // namespace

TGIFHeader::TGIFHeader(THtGifImage* AImage) : THtGIFPart(AImage), FColorTable(new TGIFGlobalColorTable(this)) {
  Clear();
}

void TGIFHeader::Clear() {
  FColorTable->Clear();
  FScreenDescriptor = {};
}

void TGIFHeader::Prepare() {
  uint8_t packed = 0;
  if (FColorTable->Count() > 0) {
    packed |= 0x80;
    if (FColorTable->Optimized()) packed |= 0x08;
  }
  const uint8_t bits = static_cast<uint8_t>((BitsPerPixel() - 1) & 7);
  packed |= static_cast<uint8_t>(bits << 4) | bits;
  FScreenDescriptor.PackedFields = packed;
}

THtGIFVersion TGIFHeader::Version() const {
  return FColorTable->Optimized() || FScreenDescriptor.AspectRatio != 0 ? gv89a : gv87a;
}

// The signature may be in any letter case, and may stand 4 bytes into the data
// (some writers put a length before it); the version letters are not examined.
void TGIFHeader::LoadFromStream(platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  uint8_t signature[6];
  ReadCheck(Stream, signature, 6);
  if (!IsGIFSignature(signature)) {
    Stream.Seek(start + 4, platform::SeekOrigin::Beginning);
    ReadCheck(Stream, signature, 6);
    if (!IsGIFSignature(signature)) GIFError("Bad GIF signature");
  }
  uint8_t d[7];
  ReadCheck(Stream, d, 7);
  FScreenDescriptor = {GIFWord(d), GIFWord(d + 2), d[4], d[5], d[6]};
  if (d[4] & 0x80)
    FColorTable->LoadFromStream(Stream, 2 << (d[4] & 7));
  else
    FColorTable->Clear();
}

void TGIFHeader::SaveToStream(platform::TStream& Stream) {
  const THtGIFVersion version = FImage ? FImage->Version() : Version();
  if (version == gvUnknown) GIFError("Cannot save empty GIF");
  Stream.WriteBuffer(version == gv89a ? "GIF89a" : "GIF87a", 6);
  Prepare();
  WriteGIFWord(Stream, FScreenDescriptor.ScreenWidth);
  WriteGIFWord(Stream, FScreenDescriptor.ScreenHeight);
  const uint8_t rest[3] = {FScreenDescriptor.PackedFields, FScreenDescriptor.BackgroundColorIndex,
                           FScreenDescriptor.AspectRatio};
  Stream.WriteBuffer(rest, 3);
  if (FScreenDescriptor.PackedFields & 0x80) FColorTable->SaveToStream(Stream);
}

void TGIFHeader::Assign(const TGIFHeader& Source) {
  if (&Source == this) return;
  FColorTable->Assign(*Source.FColorTable);
  FScreenDescriptor = Source.FScreenDescriptor;
}

void TGIFHeader::Assign(const TGIFColorTable& Source) {
  Clear();
  FColorTable->Assign(Source);
}

void TGIFHeader::SetBackgroundColorIndex(int32_t Value) {
  if (Value >= FColorTable->Count() && FColorTable->Count() > 0) Value = 0;
  FScreenDescriptor.BackgroundColorIndex = static_cast<uint8_t>(Value);
}

uint32_t TGIFHeader::BackgroundColor() const {
  return FColorTable->Colors(FScreenDescriptor.BackgroundColorIndex);
}

void TGIFHeader::SetBackgroundColor(uint32_t Color) {
  FScreenDescriptor.BackgroundColorIndex = static_cast<uint8_t>(FColorTable->AddUnique(Color));
}

}  // namespace vyk
