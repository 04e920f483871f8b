// The fuzz entry of the presentation reader, shared by the libFuzzer target and the test
// that replays its corpus. Answers the first broken invariant, empty when none: whatever
// the bytes, the reader opens a presentation or raises one of the input errors; an open
// one has no more slides than its slide list names, one table-of-contents entry a slide,
// every slide chained to a layout of the document (or none) and each layout to a master
// of the document (or none), a slide size within DrawingML's range, and every slide's
// HTML one slide frame with balanced divs.
//
// Input: the bytes of a package.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace fuzz {

inline constexpr size_t kPptxFuzzMaxLength = 512 * 1024;

inline bool OwnsPart(const std::vector<std::unique_ptr<vyk::TPPTXSlide>>& List, const vyk::TPPTXSlide* Part) {
  return std::any_of(List.begin(), List.end(), [Part](const auto& P) { return P.get() == Part; });
}

inline size_t CountOf(const std::u16string& Text, std::u16string_view Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::u16string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

inline std::string PPTXDocumentForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kPptxFuzzMaxLength);
  vyk::TPPTXDocument doc;
  doc.SetTextMode(true);
  try {
    doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
  } catch (const platform::EInOutError&) {
    // Damaged, encrypted or no package: the input errors.
    return {};
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  const vyk::THtXMLNode* list = doc.DocumentXml ? doc.DocumentXml->NodebyName(u"p:sldIdLst") : nullptr;
  if (doc.SlideCount() > (list ? list->Count() : 0)) return "more slides than the slide list names";
  if (doc.TOC.size() != size_t(doc.SlideCount())) return "the table of contents does not count the slides";
  for (const auto& slide : doc.Slides)
    if (slide->Parent && !OwnsPart(doc.Layouts, slide->Parent)) return "a slide chained to a part not a layout";
  for (const auto& layout : doc.Layouts)
    if (layout->Parent && !OwnsPart(doc.Masters, layout->Parent)) return "a layout chained to a part not a master";
  const bool noLists = doc.SlideWidth == 0 && doc.SlideHeight == 0 && doc.Slides.empty() && doc.Masters.empty();
  if (!noLists && (doc.SlideWidth < 96 || doc.SlideWidth > 5376 || doc.SlideHeight < 96 || doc.SlideHeight > 5376))
    return "a slide size of " + std::to_string(doc.SlideWidth) + " x " + std::to_string(doc.SlideHeight);
  // Every slide renders: one slide frame each, its divs balanced, and the current slide
  // put back afterwards.
  for (const auto& slide : doc.Slides) {
    std::u16string html;
    try {
      html = slide->GetHTML();
    } catch (const platform::EInOutError&) {
      // Past the HTML ceiling.
      return {};
    }
    if (!html.starts_with(u"<div class=\"slide part\"") || !html.ends_with(u"</div>\r\n"))
      return "a slide's HTML is not one slide frame";
    if (CountOf(html, u"<div") != CountOf(html, u"</div>")) return "a slide's divs are not balanced";
    if (doc.CurrentSlide) return "the current slide was not put back";
  }
  if (doc.GetHTML() != doc.GetHTML()) return "the HTML differs from one call to the next";
  return {};
}

}  // namespace fuzz
