#include "vyk/htcanvas/MetaList.h"

#include <memory>
#include <string>

#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PageStream.h"

namespace vyk {

void THtMetaCanvasRec::SavetoStream(THtPageStreamWriter& ST) { ST.WriteU16(mrkNone); }

THtMetaList::THtMetaList(bool AOwnsObjects) : FRecs(AOwnsObjects) {}

THtMetaList::~THtMetaList() = default;

THtMetaCanvasRec* THtMetaList::Add(THtMetaCanvasRec* ARec) {
  FRecs.Add(ARec);
  return ARec;
}

void THtMetaList::Play(THtCanvas* ACanvas, float AOpacity) {
  // Records a handler or a draw appends are not played in this pass.
  const int32_t count = Count();
  for (int32_t i = 0; i < count; ++i) {
    THtMetaCanvasRec* rec = GetRec(i);
    if (FOnDrawRec) FOnDrawRec(rec, ACanvas, AOpacity, Page);
    rec->Draw(ACanvas, AOpacity);
  }
}

void HtPlayMetaRecording(THtCanvas* Canvas, TObject* Recording, float Opacity) {
  if (auto* list = dynamic_cast<THtMetaList*>(Recording)) list->Play(Canvas, Opacity);
}

void THtMetaList::Unify() {
  for (int32_t i = 0; i < Count(); ++i) GetRec(i)->Unify();
}

void THtMetaList::SavetoStream(platform::TStream& ST) {
  THtPageStreamWriter writer;
  writer.WriteI32(Count());
  for (int32_t i = 0; i < Count(); ++i) GetRec(i)->SavetoStream(writer);
  writer.FlushTo(ST);
}

void THtMetaList::LoadfromStream(platform::TStream& ST, THtCanvasClass ACanvasClass,
                                 THtFontCollection* AFontCollection) {
  THtPageStreamReader reader(ST);
  const int32_t count = reader.ReadI32();
  if (count < 1) return;
  // Every entry takes at least its two-byte tag.
  if (static_cast<int64_t>(count) * 2 > reader.BytesLeft())
    reader.FailAt(0, "record count " + std::to_string(count) + " larger than the bytes left allow");
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t tag = reader.ReadU16();
    // Links and shadows leave a bare tag 0: nothing to make.
    if (tag == mrkNone) continue;
    std::unique_ptr<THtMetaCanvasRec> rec(HtReadMetaRecord(tag, reader, ACanvasClass, AFontCollection));
    Add(rec.release());
  }
}

}  // namespace vyk
