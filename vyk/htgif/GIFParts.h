// The base classes of the GIF object model: a part belongs to one image and reads
// and writes itself; a part list keeps parts in file order and frees them itself.
#pragma once

#include <cstdint>

#include "vyk/htgif/GIFTypes.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

class THtGIFPart : public TObject {
 public:
  explicit THtGIFPart(THtGifImage* AImage) : FImage(AImage) {}

  virtual THtGIFVersion Version() const { return gv87a; }
  virtual void SaveToStream(platform::TStream& Stream) = 0;
  virtual void LoadFromStream(platform::TStream& Stream) = 0;

  THtGifImage* Image() const { return FImage; }

 protected:
  THtGifImage* FImage;
};

class THtGIFPartList : public TObject {
 public:
  THtGIFPartList() : FItems(false) {}
  ~THtGIFPartList() override { Clear(); }

  virtual THtGifImage* Image() const = 0;
  virtual void SaveToStream(platform::TStream& Stream);
  virtual void LoadFromStream(platform::TStream& Stream) = 0;

  // The part's index when listed already, else the index it is appended at.
  int32_t Add(THtGIFPart* Part);
  // A part being made is not listed yet: it goes at the end without a search.
  int32_t Append(THtGIFPart* Part) { return FItems.Add(Part); }
  void Insert(int32_t Index, THtGIFPart* Part) { FItems.Insert(Index, Part); }
  int32_t IndexOf(const THtGIFPart* Part) const { return FItems.IndexOf(Part); }
  THtGIFPart* Items(int32_t Index) const { return static_cast<THtGIFPart*>(FItems.Get(Index)); }
  void SetItems(int32_t Index, THtGIFPart* Part) { FItems.Put(Index, Part); }
  int32_t Count() const { return FItems.Count(); }
  // Takes the part out, then frees it.
  void Delete(int32_t Index);
  // Takes the part out without freeing it; answers its former index (-1: not listed).
  // Searched from the end: parts are freed and taken out from the last.
  int32_t Remove(THtGIFPart* Part);
  // Frees the parts from the last to the first.
  void Clear();

 protected:
  THtObjectList FItems;

 private:
  // The part Delete is freeing, already out of the list: its destructor's Remove
  // answers at once instead of searching every part.
  THtGIFPart* FFreeing = nullptr;
};

// The frames of an image, in file order.
class TGIFImageList : public THtGIFPartList {
 public:
  explicit TGIFImageList(THtGifImage* AImage) : FImage(AImage) {}

  THtGifImage* Image() const override { return FImage; }
  void LoadFromStream(platform::TStream& Stream) override;
  THtGIFFrame* Frames(int32_t Index) const;
  void SetFrames(int32_t Index, THtGIFFrame* Frame);

 private:
  THtGifImage* FImage;
};

}  // namespace vyk
