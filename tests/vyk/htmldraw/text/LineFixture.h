// Lines built by hand: blocks of given sizes and flags for the elements of a parsed
// document, chained into the flow of its element of id "owner".
#pragma once

#include <initializer_list>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {

const THtTextRunFlags kLineWord{trfText};
// A space as a text element's box pass leaves it: collapsible, a break on both sides.
const THtTextRunFlags kLineSpace{trfText, trfSpace, trfBlank, trfBreakBefore, trfBreakAfter, trfCollapsible};
const THtTextRunFlags kLineBreak{trfText, trfLineBreak};

struct TLineFixture {
  explicit TLineFixture(const String& Html, const std::function<void(THtDocument&)>& Setup = {}) : Doc(Html, Setup) {
    Owner = Doc.ById(u"owner");
    Owner->EnsureSelfFlow();
    Flow = Owner->SelfFlow.get();
    Flow->Reset();
  }

  // A block of E (the owner's first text when nil) with the given width, flags and
  // vertical metrics.
  THtLineBlock* Block(TElement* E, float Width, THtTextRunFlags Flags, float Height = 20, float Ascent = 16) {
    if (!E) E = Text();
    THtLineBlock* b = E->LineBlocks.CreateBlock(E);
    b->LogicalWidth = Width;
    b->Flags = Flags;
    b->LogicalHeight = Height;
    b->Ascent = Ascent;
    return b;
  }
  // E's own box block, its flags from the element.
  THtLineBlock* Box(TElement* E, float Width = 0) {
    THtLineBlock* b = E->LineBlocks.CreateBlock(E);
    b->LogicalWidth = Width;
    return b;
  }
  TTextElement* Text() const { return TTestDocument::TextIn(Owner); }
  TElement* ById(std::u16string_view Id) const { return Doc.ById(Id); }

  // Links the blocks in order as the whole chain of the flow.
  void Chain(std::initializer_list<THtLineBlock*> Blocks) {
    THtLineBlock* prev = nullptr;
    for (THtLineBlock* b : Blocks) {
      if (prev) prev->SetNextBlock(b);
      prev = b;
    }
    Flow->FirstBlock = *Blocks.begin();
    Flow->LastBlock = prev;
  }

  TTestDocument Doc;
  TElement* Owner;
  TFlow* Flow;
};

}  // namespace vyk::tests
