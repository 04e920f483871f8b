// The seam through which a host window lends form elements live controls of its widget
// toolkit. The library has no toolkit: without an installed factory no live control
// exists and every form element paints itself.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/StringUtils.h"

namespace platform::graphics {
class TSurface;
}

namespace vyk {

class TElement;

enum THtFormControlKind : uint8_t { fckEdit, fckNumber, fckDate, fckTime, fckMemo, fckComboBox, fckListBox };

// A live control placed over an element's content box, in device pixels of the host.
class THtFormControl : public TObject {
 public:
  ~THtFormControl() override = default;
  virtual String Text() const = 0;
  virtual void SetText(const String& Value) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual bool Focused() const = 0;
  virtual void SetFocus() = 0;
  virtual TRect Bounds() const = 0;
  virtual void SetBounds(const TRect& Value) = 0;
  // Lists (drop-downs and list boxes): their items and the chosen one, -1 for none.
  virtual void SetItems(const std::vector<String>&) {}
  virtual int32_t ItemIndex() const { return -1; }
  virtual void SetItemIndex(int32_t) {}
  // List boxes with multiple selection: each item selected on its own.
  virtual void SetMultiSelect(bool) {}
  virtual bool MultiSelect() const { return false; }
  virtual bool Selected(int32_t) const { return false; }
  virtual void SetSelected(int32_t, bool) {}
  virtual int32_t ItemCount() const { return 0; }
  virtual void AddItem(const String&) {}
  // The text of item Index, empty outside the items.
  virtual String ItemText(int32_t) const { return {}; }

  // The user changed the choice: a drop-down's change, a list box's click.
  std::function<void()> OnChange;

  // The control's font: its face, its size in points, and its height in pixels
  // (negative: the character height without the leading, as the toolkit keeps it).
  virtual void SetFontName(const String&) {}
  virtual String FontName() const { return {}; }
  virtual void SetFontSize(int32_t) {}
  virtual int32_t FontSize() const { return 0; }
  virtual void SetFontHeight(int32_t) {}
  virtual int32_t FontHeight() const { return 0; }
  // Colours as 0x00BBGGRR, as the toolkit answers them: the control's and its font's.
  virtual int32_t Color() const { return 0x00FFFFFF; }
  virtual int32_t FontColor() const { return 0; }
  // A drop-down: the rows it shows open, and the style that only chooses (no typing).
  virtual void SetDropDownCount(int32_t) {}
  virtual int32_t DropDownCount() const { return 0; }
  virtual void SetDropDownList() {}
  // A list box's single-line border (else none), and a control without bevel.
  virtual void SetSingleBorder(bool) {}
  virtual bool SingleBorder() const { return false; }
  virtual void SetBevelNone() {}
  virtual bool BevelNone() const { return false; }
  // A list box's fixed item height; its window made again (items measured anew).
  virtual void SetItemHeight(int32_t) {}
  virtual int32_t ItemHeight() const { return 0; }
  virtual void RecreateWnd() {}
  // A list box's client area and item rectangles, in its own pixels.
  virtual TRect ClientRect() const { return {}; }
  virtual TRect ItemRect(int32_t) const { return {}; }
  // A list box whose items the owner measures and draws (THtOwnerDraw).
  virtual void SetOwnerDraw(class THtOwnerDraw*) {}
};

// What the toolkit's painting offers the one who draws a list box's items.
class THtWidgetCanvas {
 public:
  virtual ~THtWidgetCanvas() = default;
  // Colour 0xAARRGGBB.
  virtual void FillRect(const TRect& R, uint32_t Color) = 0;
  // Pixels of R's size put at R.
  virtual void DrawPixels(const TRect& R, const platform::graphics::TSurface& Pixels) = 0;
};

// The owner of an owner-drawn list box of variable item heights: the toolkit asks it for
// each item's height and picture, and lets it finish the painting of the window.
class THtOwnerDraw {
 public:
  virtual ~THtOwnerDraw() = default;
  virtual void MeasureItem(int32_t Index, int32_t& Height) = 0;
  virtual void DrawItem(int32_t Index, const TRect& Rect, bool Selected, THtWidgetCanvas& Canvas) = 0;
  // After the toolkit painted its items.
  virtual void PaintWindow(THtWidgetCanvas& Canvas) = 0;
  // The background is to be erased: true when the owner did it.
  virtual bool EraseBackground(THtWidgetCanvas& Canvas) = 0;
};

struct THtFormControlSeams {
  // Makes a control of Kind for Owner, hidden and parented to the document's host;
  // empty: no toolkit.
  std::function<std::unique_ptr<THtFormControl>(TElement* Owner, THtFormControlKind Kind)> Create;
};

THtFormControlSeams& FormControlSeams();

// Owner's document has a host window that can lend live controls: it is shown in a host,
// is not paged or in design state, and a factory is installed.
bool HtCanHostControls(TElement* Owner);

}  // namespace vyk
