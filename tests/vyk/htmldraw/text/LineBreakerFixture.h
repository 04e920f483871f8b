// Paragraphs broken into lines: text measured 8 px a UTF-16 unit (lines 20 px, ascent
// 16), the boxes built and one element's flow broken at a given width; the lines read as
// a dump.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk::tests {

// One line a row: "|" before the text of its blocks, hanging blocks in brackets, a
// line ending in a hyphen marked "-", then the line's width.
inline std::string LineDump(TFlow* f) {
  std::string out;
  int32_t line = -1;
  std::string text;
  auto close = [&] {
    if (line >= 0) out += "|" + text + "| " + std::to_string(f->Lines[size_t(line)].Width) + "\n";
    text.clear();
  };
  int32_t guard = 0;
  for (const THtLineBlock* b = f->FirstBlock; b && guard < 100000; b = b->NextBlock(), ++guard) {
    if (b->Line != line) {
      close();
      line = b->Line;
    }
    std::string t;
    if (b->IsLineBreak())
      t = "\\n";
    else if (b->IsText()) {
      String shown = b->DisplayText();
      // A soft hyphen shows as "~".
      for (char16_t& c : shown)
        if (c == 0xAD) c = u'~';
      t = ElementU8(shown);
    }
    if (b->LogicalWidth < 0 || b->HangMark) t = "[" + t + "]";
    text += t;
    if (b->Flags.Contains(trfHyphen)) text += "-";
    if (b == f->LastBlock) break;
  }
  close();
  return out;
}

// A parameterized case's name from its Name: letters and digits kept, the rest "_".
template <class TCase>
std::string CaseName(const testing::TestParamInfo<TCase>& I) {
  std::string n;
  for (const char* p = I.param.Name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

struct TBreakDocument : TTextRunsDocument {
  using TTextRunsDocument::TTextRunsDocument;

  // Builds the boxes of the document (800 px wide) and breaks the flow of element Id
  // into lines Width px wide; CalcLines' answer. With Prepare the tree is readied for
  // layout first (margins read).
  bool Break(float Width, std::u16string_view Id = u"owner", bool Prepare = false) const {
    THtDocument* doc = Doc.Doc.get();
    doc->InnerWidth = 800;
    doc->OuterRect = TRectF{0, 0, 800, 600};
    doc->CalcBoxes(nullptr);
    if (Prepare) doc->BeforeCalcLayout();
    TElement* e = Doc.ById(Id);
    TFlow* f = e->SelfFlow.get();
    e->InnerWidth = Width;
    f->Line = 0;
    f->Lines.assign(1, THtLineInfo());
    f->FirstNonPrintedBlock = f->FirstBlock;
    f->StartY = 0;
    return f->CalcLines();
  }

  std::string Lines(std::u16string_view Id = u"owner") const { return LineDump(Doc.ById(Id)->SelfFlow.get()); }
};

}  // namespace vyk::tests
