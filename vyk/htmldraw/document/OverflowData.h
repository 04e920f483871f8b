// TOverflowData: the scroll state of an element whose overflow scrolls: its scroll
// offsets and its two scroll bars. Without a native host the bars are values: layout
// sets their ranges, Updatepos their place and visibility, and a host that shows them
// moves Position and calls Change.
#pragma once

#include <cstdint>

#include "vyk/htutils/Object.h"

namespace vyk {

class TElement;

// One scroll bar: its range as layout sets it, its place in device pixels and whether it
// is shown; Width and Height are the bar's own size.
struct TOverflowScrollBar {
  int32_t Max = 0;
  int32_t PageSize = 0;
  int32_t LargeChange = 1;
  int32_t Width = 17;
  int32_t Height = 17;
  int32_t Position = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  bool Shown = false;
};

class TOverflowData : public TObject {
 public:
  TOverflowData() = default;
  explicit TOverflowData(TElement* E) : Element(E) {}

  int32_t HOffset = 0;
  int32_t VOffset = 0;
  // The thickness of a bar as the toolkit makes it.
  int32_t FBarThickness = 17;
  TOverflowScrollBar HBar;
  TOverflowScrollBar VBar;
  // The element that scrolls; not owned.
  TElement* Element = nullptr;
  // Layout found content to scroll to on that axis.
  bool VVisible = false;
  bool HVisible = false;

  // The offset limited to 0 .. Max - PageSize of its bar; a change moves the bar and
  // repaints the document.
  void SetHOffset(int32_t Value);
  void SetVOffset(int32_t Value);
  // The host moved a bar: the offsets follow its positions, and the element's "scroll"
  // event runs at once.
  void Change();
  // Shows, hides and places the bars over the element's border box.
  void Updatepos();

 private:
  void SetOffset(TOverflowScrollBar& Bar, int32_t& Offset, int32_t Value);
};

}  // namespace vyk
