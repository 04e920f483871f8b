// The fuzz entry of the recorded page stream's reader, shared by the libFuzzer target
// and the test that replays its corpus. Header-only so both can compile it without a
// library of their own. Answers the first broken invariant, empty when none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PageStream.h"
#include "vyk/htdictionary.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPageStreamFuzzMaxLength = 64 * 1024;

// The base canvas classes, with an empty family list so that generic family names in
// a stream's fonts resolve without a font back end.
class TPageStreamFuzzCanvasClass : public vyk::THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;
  vyk::THtCanvas* Create() const override { return new vyk::THtCanvas(); }
  vyk::THtStringList* AllFonts() const override {
    static vyk::THtStringList fonts(8, false);
    return &fonts;
  }
};

inline const TPageStreamFuzzCanvasClass kPageStreamFuzzCanvasClass{"TPageStreamFuzzCanvas",
                                                                   &vyk::THtCanvas::ClassInfo};

inline std::vector<uint8_t> WrittenPageStream(vyk::THtMetaList& List) {
  platform::TMemoryStream stream;
  List.SavetoStream(stream);
  return stream.Bytes();
}

// Reads Bytes into List; false when the reader raised its own error. Any other
// exception passes.
inline bool ReadPageStream(const std::vector<uint8_t>& Bytes, vyk::THtMetaList& List,
                           vyk::THtFontCollection& Fonts) {
  platform::TMemoryStream stream(Bytes);
  try {
    List.LoadfromStream(stream, &kPageStreamFuzzCanvasClass, &Fonts);
  } catch (const vyk::EHtPageStreamError&) {
    return false;
  }
  return true;
}

// Path text is written in the path's own short form, rounded: read back and written
// again it may move by a last digit each time, so lists with paths are not held to
// the same bytes.
inline bool HoldsPathText(const vyk::THtMetaList& List) {
  for (int32_t i = 0; i < List.Count(); ++i) {
    const vyk::THtMetaCanvasRec* rec = List.GetRec(i);
    if (dynamic_cast<const vyk::THtMetaPathRec*>(rec)) return true;
    if (auto* clip = dynamic_cast<const vyk::THtMetaClipRec*>(rec); clip && clip->Path) return true;
  }
  return false;
}

// The bytes are read as a page stream: the reader either succeeds or raises its own
// error, never another one. A list it read writes out and reads back without error
// into as many records; without paths it then writes the same bytes again (the first
// writing settles what the stream held in other forms: unknown brush kinds, bools
// other than 1, padding, font names).
inline std::string PageStreamForFuzzing(const uint8_t* Data, size_t Size) {
  try {
    if (Size > kPageStreamFuzzMaxLength) Size = kPageStreamFuzzMaxLength;
    vyk::THtFontCollection fonts(&kPageStreamFuzzCanvasClass, false);
    vyk::THtMetaList list(true);
    if (!ReadPageStream(std::vector<uint8_t>(Data, Data + Size), list, fonts)) return {};
    const std::vector<uint8_t> first = WrittenPageStream(list);
    vyk::THtMetaList again(true);
    if (!ReadPageStream(first, again, fonts)) return "a written list does not read back";
    if (again.Count() != list.Count()) return "reading back gave another number of records";
    if (!HoldsPathText(list) && WrittenPageStream(again) != first) return "a list read back writes other bytes";
    again.Unify();
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
