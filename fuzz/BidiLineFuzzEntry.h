// Mixed-direction lines under fuzzing, shared by the libFuzzer target and the test that
// replays the corpus; header-only. The first byte chooses the paragraph's direction,
// white-space and whether the paragraph holds right-to-left text; every further byte
// picks one piece of markup (Latin, Hebrew, Arabic, digits, terminators, brackets, marks,
// formatting characters, emoji, spans with dir attributes, bidi isolates and overrides,
// boxed inlines, images, inline-blocks, tabs, breaks). The paragraph's chain is resolved
// and laid out as one line: every block leaves with a direction, the chain stays sound,
// positions stay finite, and resolving again gives the same directions.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/TextRunsFuzzEntry.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/BidiResolve.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineSize.h"

namespace fuzz {

inline constexpr size_t kMaxBidiPieces = 300;

inline std::string BidiLineForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  static const char16_t* const kPieces[] = {
      u"a", u"bc", u"\u05D0", u"\u05D1\u05D2", u"\u0627\u0644", u"\u0661\u0662", u"12", u"3.5", u"1,2", u"%", u"$",
      u" ", u"  ", u"(", u")", u"[", u"]", u"{", u"}", u"!", u"-", u"\u200E", u"\u200F", u"\u061C", u"\u202A",
      u"\u202B", u"\u202D", u"\u202E", u"\u202C", u"\u2066", u"\u2067", u"\u2068", u"\u2069", u"\U0001F600",
      u"\U00010400", u"\u00B2", u"\u06F1", u"\u2003", u"\u200B", u"\u00AD", u"\u2010", u"<span dir=rtl>",
      u"<span dir=ltr>", u"<span dir=auto>", u"</span>", u"<b style='padding:0 3px 0 5px;border:1px solid'>", u"</b>",
      u"<i style='margin:0 -2px'>", u"</i>", u"<bdi>", u"</bdi>", u"<bdo dir=rtl>", u"</bdo>",
      u"<span style='unicode-bidi:bidi-override;direction:rtl'>", u"<span style='unicode-bidi:embed;direction:rtl'>",
      u"<span style='background:yellow'> </span>", u"<span style='display:grid'>", u"<output>", u"</output>",
      u"<img style='width:5px;height:5px'>", u"<span style='display:inline-block'>x</span>", u"<wbr>", u"\t",
      u"<br>",
  };
  constexpr size_t kCount = sizeof(kPieces) / sizeof(kPieces[0]);
  if (Size < 1) return {};
  const uint8_t options = Data[0];
  platform::String markup;
  for (size_t i = 1; i < Size && i <= kMaxBidiPieces; ++i) markup += kPieces[Data[i] % kCount];
  THtFontCollection fonts(&FixedPitchCanvasClass, false);
  auto doc = std::make_unique<THtDocument>();
  doc->CanvasClass = &FixedPitchCanvasClass;
  doc->FontCollection = &fonts;
  const platform::String style = platform::String(options & 1 ? u"direction:rtl" : u"direction:ltr") +
                                 (options & 2 ? u";white-space:pre" : u"") + (options & 8 ? u";text-align:justify" : u"");
  doc->Parse(u"<p id=owner" + platform::String(options & 1 ? u" dir=rtl" : u"") + u" style='" + style + u"'>" +
             markup + u"</p>");
  doc->InnerWidth = 800;
  doc->OuterRect = TRectF{0, 0, 800, 600};
  doc->CalcBoxes(nullptr);
  TElement* owner = nullptr;
  for (THtNode* n = doc.get(); n && !owner; n = n->NextNode())
    if (n->Tag() == u"p") owner = TElement::From(n);
  TFlow* flow = owner ? owner->SelfFlow.get() : nullptr;
  if (!flow || !flow->FirstBlock) return {};
  std::vector<THtLineBlock*> blocks;
  for (THtLineBlock* b = flow->FirstBlock; b; b = b->NextBlock()) {
    if (blocks.size() > 100000) return "the chain runs in a circle";
    blocks.push_back(b);
  }
  std::string fault;
  const auto directions = [&]() {
    std::string out;
    for (const THtLineBlock* b : blocks) {
      if (b->Bidi != bdLTR && b->Bidi != bdRTL) fault = "a block left without a direction";
      out += b->Bidi == bdRTL ? 'R' : 'L';
    }
    return out;
  };
  // Resolution works from the blocks' classes; the second time from its own result.
  std::vector<THtTextRunBidi> classes;
  for (const THtLineBlock* b : blocks) classes.push_back(b->Bidi);
  ResolveBidiRuns(flow, blocks.front(), blocks.back());
  const std::string first = directions();
  if (!fault.empty()) return fault;
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i]->Bidi = classes[i];
  ResolveBidiRuns(flow, blocks.front(), blocks.back());
  if (directions() != first) return "resolving again gives other directions";
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i]->Bidi = classes[i];
    blocks[i]->ResetIsolation();
  }
  THtLineSize ls;
  for (THtLineBlock* b : blocks) flow->AddToLineSize(flow->CurrentLine(), b, ls);
  flow->CalcCurrentLine(blocks.front(), blocks.back(), ls, 400, 0, true, (options & 4) != 0);
  TextRunsChain(flow, int32_t(blocks.size()), fault);
  for (const THtLineBlock* b : blocks) {
    if (!std::isfinite(b->Left) || !std::isfinite(b->LogicalWidth)) fault = "a position that is no position";
    if (b->NestLvl < 0 || b->NestLvl > 4) fault = "a nesting level out of range";
  }
  return fault;
}

}  // namespace fuzz
