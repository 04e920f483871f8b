#include "vyk/htgif/GIFParts.h"

#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GIFFrame.h"

namespace vyk {

void THtGIFPartList::SaveToStream(platform::TStream& Stream) {
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SaveToStream(Stream);
}

int32_t THtGIFPartList::Add(THtGIFPart* Part) {
  const int32_t index = FItems.IndexOf(Part);
  return index >= 0 ? index : FItems.Add(Part);
}

void THtGIFPartList::Delete(int32_t Index) {
  THtGIFPart* part = Items(Index);
  FItems.Delete(Index);
  THtGIFPart* const outer = FFreeing;
  FFreeing = part;
  delete part;
  FFreeing = outer;
}

int32_t THtGIFPartList::Remove(THtGIFPart* Part) {
  if (Part == FFreeing) return -1;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (FItems.Get(i) == Part) {
      FItems.Delete(i);
      return i;
    }
  }
  return -1;
}

void THtGIFPartList::Clear() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    // A part may take others with it when freed; the index is checked again.
    if (i < Count()) Delete(i);
  }
}

THtGIFFrame* TGIFImageList::Frames(int32_t Index) const {
  return static_cast<THtGIFFrame*>(Items(Index));
}

void TGIFImageList::SetFrames(int32_t Index, THtGIFFrame* Frame) {
  SetItems(Index, Frame);
}

// Frames follow one another, zero bytes between them passed over; the trailer, the
// stream's end or any byte that opens no block ends the list.
void TGIFImageList::LoadFromStream(platform::TStream& Stream) {
  for (;;) {
    uint8_t b = 0;
    if (!ReadGIFByte(Stream, b)) return;
    if (b == 0) continue;
    if (b == bsTrailer) {
      UnreadGIFByte(Stream);
      return;
    }
    if (b != bsExtensionIntroducer && b != bsImageSeparator) return;
    UnreadGIFByte(Stream);
    auto* frame = new THtGIFFrame(FImage);
    try {
      frame->LoadFromStream(Stream);
    } catch (...) {
      delete frame;
      throw;
    }
    if (frame->Empty() && frame->Extensions()->Count() == 0) delete frame;
  }
}

}  // namespace vyk
