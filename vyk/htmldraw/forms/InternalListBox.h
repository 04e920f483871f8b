// TInternalListBox: the list box a select with a "size" shows in a host window. Its items
// are HTML: each is measured and drawn by a small document of its own, in the list's
// font and colours (a chosen item in the system's highlight colours). The toolkit's list
// box is the host's (FormControlSeams, kind fckListBox): this object owns it, forwards
// the list operations to it and answers its owner-draw questions.
#pragma once

#include <memory>

#include "vyk/htmldraw/forms/FormControl.h"

namespace vyk {

class TInternalListBox : public THtFormControl, public THtOwnerDraw {
 public:
  // Create: the host's list box, made owner-drawn with items of variable height.
  explicit TInternalListBox(std::unique_ptr<THtFormControl> AListBox);
  ~TInternalListBox() override;

  // The document surface's scale factor when the list was made.
  float SurfaceScale = 1;

  // --- the owner-draw answers
  // The item's text laid out as HTML in the client width less 16 pixels: its height,
  // plus 6 pixels at the surface's scale. A failure leaves Height as it was.
  void MeasureItem(int32_t Index, int32_t& Height) override;
  // The item's text drawn as HTML over the item's rectangle, in the highlight colours
  // when chosen; a failure draws nothing more.
  void DrawItem(int32_t Index, const TRect& Rect, bool Selected, THtWidgetCanvas& Canvas) override;
  // The client area below the last item (all of it without items) in the list's colour.
  void PaintWindow(THtWidgetCanvas& Canvas) override;
  bool EraseBackground(THtWidgetCanvas& Canvas) override;

  // --- the list box, forwarded
  String Text() const override;
  void SetText(const String& Value) override;
  bool Enabled() const override;
  void SetEnabled(bool Value) override;
  bool Visible() const override;
  void SetVisible(bool Value) override;
  bool Focused() const override;
  void SetFocus() override;
  TRect Bounds() const override;
  void SetBounds(const TRect& Value) override;
  void SetItems(const std::vector<String>& Items) override;
  int32_t ItemIndex() const override;
  void SetItemIndex(int32_t Value) override;
  void SetMultiSelect(bool Value) override;
  bool MultiSelect() const override;
  bool Selected(int32_t Index) const override;
  void SetSelected(int32_t Index, bool Value) override;
  int32_t ItemCount() const override;
  void AddItem(const String& Item) override;
  String ItemText(int32_t Index) const override;
  void SetFontName(const String& Value) override;
  String FontName() const override;
  void SetFontSize(int32_t Value) override;
  int32_t FontSize() const override;
  void SetFontHeight(int32_t Value) override;
  int32_t FontHeight() const override;
  int32_t Color() const override;
  int32_t FontColor() const override;
  void SetSingleBorder(bool Value) override;
  bool SingleBorder() const override;
  void SetBevelNone() override;
  bool BevelNone() const override;
  void SetItemHeight(int32_t Value) override;
  int32_t ItemHeight() const override;
  void RecreateWnd() override;
  TRect ClientRect() const override;
  TRect ItemRect(int32_t Index) const override;

  THtFormControl* ListBox() const { return FListBox.get(); }

 private:
  // The client area below the last item, empty when less than a pixel is left.
  TRect AreaBelowItems() const;
  std::unique_ptr<THtFormControl> FListBox;
};

}  // namespace vyk
