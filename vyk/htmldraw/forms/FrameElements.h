// The smaller elements of forms and frames: field sets that open their border where the
// legend sits, frame sets with their rows or cols lists and frame sizes, frames that
// keep their "src" as text (they load nothing), labels that pass clicks and hover to
// their input, and comments, which never show.
#pragma once

#include <vector>

#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TFieldSetElement : public TElement {
  HT_NODE_CLASS(TFieldSetElement)

 public:
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void CalcBoxes(TFlow* Flow) override;
  void DrawBorder(const THtDrawInfo& DI) override;
  // The first "legend" child, looked up while it is still a child.
  TElement* Legend();
  // The span of the top border, from the border box's left edge, that the legend opens.
  bool LegendGap(float& G1, float& G2);

 private:
  TElement* FLegend = nullptr;
};

class TFrameElement : public TElement {
  HT_NODE_CLASS(TFrameElement)

 public:
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  // After the user resized the frame from OldW x OldH: the frame set hears of it.
  void NoteUserResize(int32_t OldW, int32_t OldH);
};

class TFrameSetElement : public TFrameElement {
  HT_NODE_CLASS(TFrameSetElement)

 public:
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  // Counting only frame children (frames and frame sets); for another child the index
  // of the last frame before it; -1 when Frame is not a child.
  int32_t FrameIndex(TElement* Frame);
  int32_t FrameSize(TElement* Frame);
  int32_t FrameLeft(TElement* Frame);
  // Frame takes W (cols) or H (rows); its following neighbour gives or takes the rest.
  void UpdateSize(TElement* Frame, int32_t W, int32_t H);
  void ParseSizes(const String& Text, bool AsRows);

  std::vector<TMeasure> Rows;
  std::vector<int32_t> Sizes;
  bool IsRows = false;
};

class THtLabelElement : public TElement {
  HT_NODE_CLASS(THtLabelElement)

 public:
  void StyleChanged(bool ForceRecalc) override;
  // The element named by "for", else the first input inside; nil when none.
  TElement* Target();
  // A press goes to a target that is not active, a release to one that is.
  void DoMouseDown(int32_t X, int32_t Y, bool Down);
  // The target hovers while the label does.
  void SyncHover();
};

class THtCommentElement : public TElement {
  HT_NODE_CLASS(THtCommentElement)

 public:
  void CreateStyle() override;
};

// The form and frame classes join the element-class table; counted, once per process.
void InitializeHtmlForms();
void FinalizeHtmlForms();

}  // namespace vyk
