// The fuzz entry of the PowerPoint 97-2003 reader, shared by the libFuzzer target and
// the test that replays its corpus. Answers the first broken invariant, empty when
// none: whatever the bytes, the reader opens a presentation or raises one of the input
// errors; an open one has no more slides than the part limit, every slide's master is
// one of the document's masters, every shape's group is a shape of the same slide that
// comes before it, every persist offset lies inside the main stream, and the HTML holds
// one slide div a slide and as many div end tags as start tags.
//
// Input: the bytes of a compound file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/presentation/PowerPointDocument.h"
#include "vyk/htoffice/presentation/PowerPointSlide.h"

namespace fuzz {

inline constexpr size_t kPptFuzzMaxLength = 512 * 1024;
inline constexpr int32_t kPptFuzzPartLimit = 50;

inline std::string PptSlideFault(const vyk::TPowerPointDocument& Doc, const vyk::TPowerPointSlide& Slide) {
  if (Slide.Master && std::none_of(Doc.Masters.begin(), Doc.Masters.end(),
                                   [&Slide](const auto& M) { return M.get() == Slide.Master; }))
    return "a slide whose master is not a master of the document";
  for (int32_t i = 0; i < Slide.Shapes->Count(); ++i) {
    const vyk::TOfficeArtShape* parent = Slide.Shapes->GetShape(i)->Parent;
    if (!parent) continue;
    bool before = false;
    for (int32_t j = 0; j < i && !before; ++j) before = Slide.Shapes->GetShape(j) == parent;
    if (!before) return "a shape whose group is not an earlier shape of its slide";
  }
  return {};
}

inline std::string PPTDocumentForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kPptFuzzMaxLength);
  vyk::TPowerPointDocument doc;
  doc.SetTextMode(true);
  doc.MaxParts = kPptFuzzPartLimit;
  try {
    doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
  } catch (const platform::EInOutError&) {
    // Damaged, encrypted or no compound file: the input errors.
    return {};
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  if (doc.SlideCount() > kPptFuzzPartLimit) return "more slides than the part limit";
  const int64_t streamSize = doc.MainStream ? doc.MainStream->Size() : 0;
  for (const vyk::TPPTPersistRec& rec : doc.PersistDirectory)
    for (int32_t offset : rec.Offsets)
      if (offset >= streamSize) return "a persist offset past the main stream";
  for (const auto& list : {&doc.Masters, &doc.Slides})
    for (const auto& slide : *list) {
      const std::string fault = PptSlideFault(doc, *slide);
      if (!fault.empty()) return fault;
    }
  const std::u16string html = doc.GetHTML();
  const auto count = [&html](std::u16string_view Part) {
    size_t n = 0;
    for (size_t at = html.find(Part); at != std::u16string::npos; at = html.find(Part, at + 1)) ++n;
    return n;
  };
  if (count(u"<div class=\"slide part\"") != size_t(doc.SlideCount())) return "not one slide div a slide";
  if (count(u"<div") != count(u"</div>")) return "unbalanced divs";
  return {};
}

}  // namespace fuzz
