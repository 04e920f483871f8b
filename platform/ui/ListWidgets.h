// The drop-down list and the owner-drawn list box that documents shown in a window place
// over their select elements. Built over Qt Widgets; no toolkit header leaks out of here.
// Unlike the dialog's controls these belong to their creator, not to the parent window:
// destroying one removes its widget. Colours are 0x00BBGGRR, as the design's toolkit
// answers them; rectangles are left, top, right, bottom in the control's own pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/ui/Widgets.h"

class QPainter;

namespace platform::ui {

struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The toolkit's painting, handed to a list box's owner while it paints.
class ListPainter {
 public:
  explicit ListPainter(QPainter& painter) : FPainter(painter) {}
  // Colour 0xAARRGGBB.
  void FillRect(const Rect& r, uint32_t argb);
  // 32-bit premultiplied ARGB rows (Width x Height, Stride bytes apart) put at r's top left.
  void DrawPixels(const Rect& r, const uint8_t* rows, int width, int height, int stride);

 private:
  QPainter& FPainter;
};

// A control of a document's window: hidden until shown, with its font and state.
class ListControl : public Control {
 public:
  ~ListControl() override;
  Rect Bounds() const;
  void SetBounds(const Rect& r);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Focused() const;
  void SetFocus();
  String FontName() const;
  void SetFontName(std::u16string_view face);
  int FontSize() const;  // points
  void SetFontSize(int points);
  int FontHeight() const;  // pixels
  void SetFontHeight(int pixels);
  int Color() const;
  int FontColor() const;
  // The user's choice changed (a drop-down's choice, a list box's click).
  std::function<void()> OnChange;

 protected:
  ListControl() = default;
};

class ComboBox : public ListControl {
 public:
  // A drop-down list inside parent's widget, hidden.
  explicit ComboBox(Control& parent);
  void SetItems(const std::vector<String>& items);
  void AddItem(std::u16string_view item);
  int ItemCount() const;
  String ItemText(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  String Text() const;
  void SetText(std::u16string_view text);
  int DropDownCount() const;
  void SetDropDownCount(int rows);
  // Only the items can be chosen: no text is typed.
  void SetDropDownList();
  bool DropDownList() const;
  void SetBevelNone();
  bool BevelNone() const;
};

class ListBox : public ListControl {
 public:
  // An owner-drawn list box of variable item heights inside parent's widget, hidden.
  explicit ListBox(Control& parent);
  void SetItems(const std::vector<String>& items);
  void AddItem(std::u16string_view item);
  int ItemCount() const;
  String ItemText(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The chosen item's text; setting it chooses the first item of that text.
  String Text() const;
  void SetText(std::u16string_view text);
  bool MultiSelect() const;
  void SetMultiSelect(bool multi);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  bool SingleBorder() const;
  void SetSingleBorder(bool single);
  void SetBevelNone();
  bool BevelNone() const;
  int ItemHeight() const;
  void SetItemHeight(int pixels);
  // The items are measured again.
  void Recreate();
  Rect ClientRect() const;
  Rect ItemRect(int index) const;

  // The owner's answers: an item's height (given the toolkit's, to change), its
  // picture, what follows the toolkit's painting, and the erasing of the background
  // (true: done).
  std::function<void(int index, int& height)> OnMeasureItem;
  std::function<void(int index, const Rect& r, bool selected, ListPainter& painter)> OnDrawItem;
  std::function<void(ListPainter& painter)> OnPaintWindow;
  std::function<bool(ListPainter& painter)> OnEraseBackground;
};

}  // namespace platform::ui
