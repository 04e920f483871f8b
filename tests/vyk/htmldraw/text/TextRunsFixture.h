// Documents whose text is measured by a stand-in canvas class: every character 8 px
// wide, a space 8 px, lines 20 px with an ascent of 16, whatever the font. The box pass
// of an owner's text children fills its flow; the flow's chain reads as a short dump.
#pragma once

#include <functional>
#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk::tests {

class TEightPxFont : public THtFont {
  HT_FONT_CLASS(TEightPxFont, THtFontClassInfo)

 public:
  TEightPxFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
      : THtFont(AOwner, AFamily, AHeight, AStyle) {
    SpaceWidth = 8;
    LineHeight = 20;
    Ascent = 16;
    Descent = 4;
  }
};
inline constinit const THtFontClassOf<TEightPxFont, THtFontClassInfo> TEightPxFont::ClassInfo{"TEightPxFont",
                                                                                              &THtFont::ClassInfo};

class TEightPxCanvasClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  THtCanvas* Create() const override { return nullptr; }
  THtFontClass FontClass() const override { return &TEightPxFont::ClassInfo; }
  float MeasureString(const String& s, THtFont*, const THtTextStyle&, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override {
    return float(HtTextRange(s, AFirstChar, ALength).size()) * 8 * Scale;
  }
};
inline const TEightPxCanvasClass EightPxCanvasClass{"TEightPxCanvas", &THtCanvas::ClassInfo};

// The layout budget seam answers "set" and then *Spent while the object lives.
class TBudgetSeam {
 public:
  explicit TBudgetSeam(const bool* Spent) : FSaved(TextLayoutSeams()) {
    FSpent() = Spent;
    TextLayoutSeams().HasLayoutBudget = [](THtDocument*) { return true; };
    TextLayoutSeams().LayoutBudgetSpent = [](THtDocument*) { return *FSpent(); };
  }
  ~TBudgetSeam() {
    TextLayoutSeams() = FSaved;
    FSpent() = nullptr;
  }

 private:
  static const bool*& FSpent() {
    static const bool* spent = nullptr;
    return spent;
  }
  TTextLayoutSeams FSaved;
};

// Markup with an element of id "owner" whose text children are built into its flow.
struct TTextRunsDocument {
  explicit TTextRunsDocument(const String& Html, const std::function<void(THtDocument&)>& Setup = {})
      : Fonts(&EightPxCanvasClass, false), Doc(Html, [&](THtDocument& D) {
          D.CanvasClass = &EightPxCanvasClass;
          D.FontCollection = &Fonts;
          if (Setup) Setup(D);
        }) {}

  TElement* Owner() const { return Doc.ById(u"owner"); }
  TTextElement* Text() const { return TTestDocument::TextIn(Owner()); }
  TFlow* Flow() const {
    Owner()->EnsureSelfFlow();
    return Owner()->SelfFlow.get();
  }

  // The box pass of the owner's text children, then the flow's widths settled.
  void Build() const {
    TFlow* flow = Flow();
    flow->Reset();
    for (int32_t i = 0; i < Owner()->Count(); ++i)
      if (TTextElement* t = HtAsTextElement(Owner()->ChildNodes(i))) t->CalcBoxes(flow);
    flow->UpdateMinMax();
  }

  // The chain: each block's display text (quoted when blank), its width and flags: H
  // hidden, C collapsible, L forced break, < break before, > break after.
  std::string Blocks() const {
    std::string out;
    int32_t guard = 0;
    for (const THtLineBlock* b = Flow()->FirstBlock; b && guard < 10000; b = b->NextBlock(), ++guard) {
      std::string text;
      bool blank = true;
      for (char16_t c : b->DisplayText()) {
        blank = blank && c <= u' ';
        text += c == u'\n' ? std::string("\\n") : c == u'\t' ? std::string("\\t") : ElementU8(std::u16string(1, c));
      }
      if (blank) text = "'" + text + "'";
      std::string flags;
      const std::pair<THtTextRunFlag, char> marks[] = {
          {trfHidden, 'H'}, {trfCollapsible, 'C'}, {trfLineBreak, 'L'}, {trfBreakBefore, '<'}, {trfBreakAfter, '>'}};
      for (const auto& [flag, mark] : marks)
        if (b->Flags.Contains(flag)) flags += mark;
      if (!out.empty()) out += ' ';
      out += text + ":" + std::to_string(int(b->LogicalWidth)) + (flags.empty() ? "" : " " + flags);
    }
    return out;
  }

  THtFontCollection Fonts;
  TTestDocument Doc;
};

}  // namespace vyk::tests
