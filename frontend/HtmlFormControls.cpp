/*
 * Lends toolkit combo boxes and list boxes to a document's form elements through the shared form
 * control seams. The installed factory builds a wrapper that holds its widget as a member, so the
 * two are created and destroyed together. Calls from the element go through the wrapper straight
 * to the widget; change events and, for a list box, owner-draw requests come back through
 * callbacks set on the widget. The factory keeps a reference to Host, so it must not be called
 * once Host is gone.
 */
#include "frontend/HtmlFormControls.h"

#include <memory>

#include "platform/graphics/Surface.h"
#include "platform/ui/ListWidgets.h"

namespace frontend {

namespace {

using platform::ui::Rect;
using vyk::String;
using vyk::TRect;

// Both rectangle types hold edges, not a size, so the four values pass unchanged: {4, 16, 120, 32}
// stays {4, 16, 120, 32}, an area 116 wide and 16 high.
Rect ToUi(const TRect& R) { return Rect{R.Left, R.Top, R.Right, R.Bottom}; }
TRect FromUi(const Rect& R) { return TRect{R.Left, R.Top, R.Right, R.Bottom}; }

// The toolkit's painting as the owner of a list box draws with it.
class TPainterCanvas : public vyk::THtWidgetCanvas {
 public:
  // The painter is held by reference, so a canvas must not be kept beyond the paint callback that
  // received the painter.
  explicit TPainterCanvas(platform::ui::ListPainter& APainter) : FPainter(APainter) {}
  void FillRect(const TRect& R, uint32_t Color) override { FPainter.FillRect(ToUi(R), Color); }
  void DrawPixels(const TRect& R, const platform::graphics::TSurface& Pixels) override {
    // The stride goes along with the width because the step from one row to the next may be larger
    // than the visible pixels.
    FPainter.DrawPixels(ToUi(R), Pixels.Rows(), Pixels.Width(), Pixels.Height(), Pixels.Stride());
  }

 private:
  platform::ui::ListPainter& FPainter;
};

// What both controls answer alike, over their toolkit widget W.
template <class TWidget>
class TToolkitControl : public vyk::THtFormControl {
 public:
  explicit TToolkitControl(platform::ui::Control& Host) : W(Host) {
    // The callback captures this, so the control must stay at one address; the factory's
    // unique_ptr keeps it on the heap. OnChange is looked up at each event, so it can be set or
    // cleared after construction, and an empty one is skipped.
    W.OnChange = [this] {
      if (OnChange) OnChange();
    };
  }
  String Text() const override { return W.Text(); }
  void SetText(const String& Value) override { W.SetText(Value); }
  bool Enabled() const override { return W.Enabled(); }
  void SetEnabled(bool Value) override { W.SetEnabled(Value); }
  bool Visible() const override { return W.Visible(); }
  void SetVisible(bool Value) override { W.SetVisible(Value); }
  bool Focused() const override { return W.Focused(); }
  void SetFocus() override { W.SetFocus(); }
  TRect Bounds() const override { return FromUi(W.Bounds()); }
  void SetBounds(const TRect& Value) override { W.SetBounds(ToUi(Value)); }
  void SetItems(const std::vector<String>& Items) override { W.SetItems(Items); }
  int32_t ItemIndex() const override { return W.ItemIndex(); }
  void SetItemIndex(int32_t Value) override { W.SetItemIndex(Value); }
  int32_t ItemCount() const override { return W.ItemCount(); }
  void AddItem(const String& Item) override { W.AddItem(Item); }
  String ItemText(int32_t Index) const override { return W.ItemText(Index); }
  void SetFontName(const String& Value) override { W.SetFontName(Value); }
  String FontName() const override { return W.FontName(); }
  void SetFontSize(int32_t Value) override { W.SetFontSize(Value); }
  int32_t FontSize() const override { return W.FontSize(); }
  void SetFontHeight(int32_t Value) override { W.SetFontHeight(Value); }
  int32_t FontHeight() const override { return W.FontHeight(); }
  int32_t Color() const override { return W.Color(); }
  int32_t FontColor() const override { return W.FontColor(); }
  void SetBevelNone() override { W.SetBevelNone(); }
  bool BevelNone() const override { return W.BevelNone(); }

  TWidget W;
};

class TComboBoxControl : public TToolkitControl<platform::ui::ComboBox> {
 public:
  using TToolkitControl::TToolkitControl;
  void SetDropDownCount(int32_t Value) override { W.SetDropDownCount(Value); }
  int32_t DropDownCount() const override { return W.DropDownCount(); }
  void SetDropDownList() override { W.SetDropDownList(); }
};

class TListBoxControl : public TToolkitControl<platform::ui::ListBox> {
 public:
  using TToolkitControl::TToolkitControl;
  void SetMultiSelect(bool Value) override { W.SetMultiSelect(Value); }
  bool MultiSelect() const override { return W.MultiSelect(); }
  bool Selected(int32_t Index) const override { return W.Selected(Index); }
  void SetSelected(int32_t Index, bool Value) override { W.SetSelected(Index, Value); }
  void SetSingleBorder(bool Value) override { W.SetSingleBorder(Value); }
  bool SingleBorder() const override { return W.SingleBorder(); }
  void SetItemHeight(int32_t Value) override { W.SetItemHeight(Value); }
  int32_t ItemHeight() const override { return W.ItemHeight(); }
  void RecreateWnd() override { W.Recreate(); }
  TRect ClientRect() const override { return FromUi(W.ClientRect()); }
  TRect ItemRect(int32_t Index) const override { return FromUi(W.ItemRect(Index)); }
  // Routes the widget's four owner-draw events to Owner. The lambdas keep the bare pointer, so
  // Owner must outlive the list box or be detached first by a call with null.
  void SetOwnerDraw(vyk::THtOwnerDraw* Owner) override {
    if (!Owner) {
      // All four are cleared together: one left set would still call the former owner.
      W.OnMeasureItem = nullptr;
      W.OnDrawItem = nullptr;
      W.OnPaintWindow = nullptr;
      W.OnEraseBackground = nullptr;
      return;
    }
    // The height travels both ways: it goes in as the toolkit's value and comes back as the owner
    // left it, so a 16 the owner does not touch stays 16.
    W.OnMeasureItem = [Owner](int Index, int& Height) {
      int32_t h = Height;
      Owner->MeasureItem(Index, h);
      Height = h;
    };
    W.OnDrawItem = [Owner](int Index, const Rect& R, bool Selected, platform::ui::ListPainter& P) {
      TPainterCanvas canvas(P);
      Owner->DrawItem(Index, FromUi(R), Selected, canvas);
    };
    W.OnPaintWindow = [Owner](platform::ui::ListPainter& P) {
      TPainterCanvas canvas(P);
      Owner->PaintWindow(canvas);
    };
    // Unlike the other three events this one returns a value, and the owner's answer goes back to
    // the toolkit.
    W.OnEraseBackground = [Owner](platform::ui::ListPainter& P) {
      TPainterCanvas canvas(P);
      return Owner->EraseBackground(canvas);
    };
  }
};

}  // namespace

vyk::THtFormControlSeams InstallHtmlFormControls(platform::ui::Control& Host) {
  // The copy must be taken before Create is replaced, or the caller would get the new factory
  // back. With nested installs, the saved seams have to be put back in reverse order.
  vyk::THtFormControlSeams saved = vyk::FormControlSeams();
  vyk::FormControlSeams().Create = [&Host](vyk::TElement*,
                                           vyk::THtFormControlKind Kind) -> std::unique_ptr<vyk::THtFormControl> {
    // The choice rests on Kind alone; the element argument is ignored. A kind other than these two
    // gives null.
    if (Kind == vyk::fckComboBox) return std::make_unique<TComboBoxControl>(Host);
    if (Kind == vyk::fckListBox) return std::make_unique<TListBoxControl>(Host);
    return nullptr;
  };
  return saved;
}

}  // namespace frontend
