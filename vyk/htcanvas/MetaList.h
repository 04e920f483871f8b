// THtMetaList: a recorded page, the drawing calls made on a recording canvas kept as
// records in drawing order. A list replays onto any canvas (`Play`), lets go of the
// objects its records borrow (`Unify`), and is written to and read from the binary
// page stream: an int32 record count, then per record a uint16 kind and its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/ObjectList.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

class THtPageStreamWriter;
class THtMetaCanvasRec;

// Called before each record is drawn by Play; it cannot skip the record.
using THtMetaRecDrawEvent =
    std::function<void(THtMetaCanvasRec* Sender, THtCanvas* Canvas, float AOpacity, int32_t APage)>;

// The exact class of a record. Loops over every record of every page ask for it
// instead of the run-time type, which costs a library call and often a name
// comparison per record. Each record class answers its own; any other is Other.
enum class THtMetaRecClass : uint8_t {
  Other,
  Text,
  TextEx,
  Path,
  Line,
  Image,
  FillImage,
  Shadow,
  Matrix,
  State,
  Clip,
  Ellipse,
  Rectangle,
  Link,
};

// One recorded drawing call.
class THtMetaCanvasRec : public TObject {
 public:
  // A long document records tens of thousands of them, freed page by page at export:
  // they are carved from the block heap, without a header each.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  // Performs the call again on Canvas, faded by AOpacity (MetaReplay.cpp).
  virtual void Draw(THtCanvas* Canvas, float AOpacity) = 0;
  // Trades borrowed objects for data of its own; nothing here.
  virtual void Unify() {}
  // The kind tag and the body; here the tag 0 alone, which reading skips.
  virtual void SavetoStream(THtPageStreamWriter& ST);
  virtual THtMetaRecClass RecClass() const { return THtMetaRecClass::Other; }
  // A text record or a text-ex record: what a cast to THtMetaTextRec finds.
  bool IsText() const {
    const THtMetaRecClass c = RecClass();
    return c == THtMetaRecClass::Text || c == THtMetaRecClass::TextEx;
  }
  // An image record or a fill-image record: what a cast to THtMetaImageRec finds.
  bool IsImage() const {
    const THtMetaRecClass c = RecClass();
    return c == THtMetaRecClass::Image || c == THtMetaRecClass::FillImage;
  }
};

// An object, so that a picture can hold one as its recording.
class THtMetaList : public TObject {
 public:
  // With AOwnsObjects the records are freed with the list.
  explicit THtMetaList(bool AOwnsObjects);
  ~THtMetaList() override;

  THtMetaCanvasRec* Add(THtMetaCanvasRec* ARec);
  int32_t Count() const { return FRecs.Count(); }
  // 0-based.
  THtMetaCanvasRec* GetRec(int32_t Index) const { return static_cast<THtMetaCanvasRec*>(FRecs.Get(Index)); }
  bool OwnsObjects() const { return FRecs.OwnsObjects(); }
  // Empties the list, freeing the records it owns.
  void Clear() { FRecs.Clear(); }

  // Draws the records that were there when it began, in order.
  void Play(THtCanvas* ACanvas, float AOpacity);
  void Unify();
  void SavetoStream(platform::TStream& ST);
  // Appends the records read; a count below 1 reads nothing more. ACanvasClass makes
  // the brushes, pens, paths and images, AFontCollection (may be none) the fonts.
  // Raises EHtPageStreamError on a stream that ends early, an unknown kind, a value
  // out of range or a count larger than the bytes left; the records read before the
  // fault stay in the list.
  void LoadfromStream(platform::TStream& ST, THtCanvasClass ACanvasClass, THtFontCollection* AFontCollection);

  const THtMetaRecDrawEvent& OnDrawRecord() const { return FOnDrawRec; }
  void SetOnDrawRecord(THtMetaRecDrawEvent Value) { FOnDrawRec = std::move(Value); }

  // The page the list belongs to (0-based), handed to OnDrawRecord.
  int32_t Page = 0;

 private:
  THtMetaRecDrawEvent FOnDrawRec;
  THtObjectList FRecs;
};

// Plays a picture's recording when it is a page list; the canvas's image drawing calls
// it for vector pictures.
void HtPlayMetaRecording(THtCanvas* Canvas, TObject* Recording, float Opacity);

}  // namespace vyk
