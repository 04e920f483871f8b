// Documents for the bidi tests: markup whose element of id "owner" has its boxes built
// (text 8 px a character, "x-pic" elements as atomic pictures), and the chain of its
// flow read back as a dump of each block with its direction.
#pragma once

#include <string>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/element/BoxFixture.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {

struct TBidiDocument : TEightPxFonts, TTestDocument {
  explicit TBidiDocument(const String& Html)
      : TTestDocument(Html, [this](THtDocument& D) {
          RegisterElementClass(u"x-pic", &TTestPicture::ClassInfo);
          D.CanvasClass = &fuzz::FixedPitchCanvasClass;
          D.FontCollection = &Fonts;
        }) {
    Doc->InnerWidth = 800;
    Doc->OuterRect = TRectF{0, 0, 800, 600};
    Doc->CalcBoxes(nullptr);
    Owner = ById(u"owner");
    Flow = Owner ? Owner->SelfFlow.get() : nullptr;
  }

  // The blocks of the owner's flow in chain order.
  std::vector<THtLineBlock*> Blocks() const {
    std::vector<THtLineBlock*> out;
    for (THtLineBlock* b = Flow ? Flow->FirstBlock : nullptr; b && out.size() < 10000; b = b->NextBlock())
      out.push_back(b);
    return out;
  }
  // The first block whose text is Text.
  THtLineBlock* Find(std::u16string_view Text) const {
    for (THtLineBlock* b : Blocks())
      if (b->IsText() && b->DisplayText() == Text) return b;
    return nullptr;
  }

  // Each block: its text (a space as "_"), "<tag" / "tag>" for inline marks, "[tag]"
  // for other boxes; then ":" and L, R, N (neutral) or W (number).
  static std::string Name(const THtLineBlock* B) {
    std::string text;
    if (B->IsText()) {
      for (char16_t c : B->DisplayText()) text += c == u' ' ? std::string("_") : ElementU8(std::u16string(1, c));
    } else if (B->E) {
      const std::string tag = ElementU8(B->E->Tag());
      text = B->Flags.Contains(trfInlineStart) ? "<" + tag : B->Flags.Contains(trfInlineEnd) ? tag + ">" : "[" + tag + "]";
    }
    return text;
  }
  static std::string Dump(const std::vector<THtLineBlock*>& Blocks) {
    std::string out;
    for (const THtLineBlock* b : Blocks) {
      if (!out.empty()) out += ' ';
      out += Name(b) + ":" + "LNWR"[b->Bidi];
    }
    return out;
  }
  std::string Dump() const { return Dump(Blocks()); }

  TElement* Owner = nullptr;
  TFlow* Flow = nullptr;
};

}  // namespace vyk::tests
