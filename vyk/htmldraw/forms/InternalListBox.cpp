/*
 * Draws the rows of a list box as HTML and passes the other list operations on to the toolkit's
 * list box it owns. The toolkit calls back for a row's height and picture; MeasureItem and
 * DrawItem each build a short-lived document from the row's current text and font, so no layout is
 * kept that could go stale. PaintWindow fills what the rows leave free. Without a list box the
 * forwarded setters do nothing and the getters answer a neutral value.
 */
#include "vyk/htmldraw/forms/InternalListBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

// An item is at most this large: a list box no window holds is no list box.
constexpr int32_t kMaxItemPixels = 16384;

// A small document of the default canvas class in the list's font (and the colours
// Setup gives before the text is read): the item's text as HTML.
template <class TSetup>
std::unique_ptr<THtDocument> ItemDocument(const THtFormControl& List, const String& Html, TSetup Setup) {
  auto doc = std::make_unique<THtDocument>(nullptr, false);
  doc->DoubleBuffered = false;
  doc->FDefaultFontName = List.FontName();
  // The height may carry either sign; the document wants the plain size.
  doc->FDefaultFontSize = float(std::abs(List.FontHeight()));
  Setup(*doc);
  doc->Parse(Html);
  return doc;
}

}  // namespace

// The relay reads OnChange when it fires, so a handler set after construction is still reached.
// Capturing this is sound because the list box belongs to this object.
TInternalListBox::TInternalListBox(std::unique_ptr<THtFormControl> AListBox) : FListBox(std::move(AListBox)) {
  if (FListBox) {
    FListBox->SetOwnerDraw(this);
    FListBox->OnChange = [this] {
      if (OnChange) OnChange();
    };
  }
}

TInternalListBox::~TInternalListBox() {
  // The member is destroyed after this body has run, so the list box must first forget this
  // object, or it could call back into one that is half gone.
  if (FListBox) FListBox->SetOwnerDraw(nullptr);
}

void TInternalListBox::MeasureItem(int32_t Index, int32_t& Height) {
  try {
    // The item spans the client width; its place is what is being measured, so the
    // toolkit is not asked for it.
    const TRect client = ClientRect();
    // No colours are set, since they do not change the height.
    std::unique_ptr<THtDocument> doc = ItemDocument(*this, ItemText(Index), [](THtDocument&) {});
    // The rectangle is one pixel high because the height wanted is read from DocumentHeight after
    // the layout.
    doc->CalcSize(TRectF{float(client.Left), float(client.Top), float(client.Right - 16), float(client.Top + 1)});
    // Height is assigned as the last step, so an exception before it leaves the old value whole. A
    // document 18.4 high at scale 1.5 gives 18 + 9 = 27.
    Height = int32_t(std::nearbyint(double(doc->DocumentHeight))) + int32_t(std::nearbyint(SurfaceScale * 6));
  } catch (const std::exception&) {
    // The toolkit's height stands.
  }
}

void TInternalListBox::DrawItem(int32_t Index, const TRect& Rect, bool Selected, THtWidgetCanvas& Canvas) {
  const int32_t w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
  // Tested before the surface is allocated, so an empty or absurdly large rectangle costs no
  // memory.
  if (w <= 0 || h <= 0 || w > kMaxItemPixels || h > kMaxItemPixels) return;
  try {
    std::unique_ptr<THtDocument> doc = ItemDocument(*this, ItemText(Index), [&](THtDocument& D) {
      if (Selected) {
        // The added top byte makes the system colour fully opaque.
        D.DefaultBackgroundColor = HtSystemColorByName(u"highlight") | 0xFF000000u;
        D.FDefaultTextColor = HtSystemColorByName(u"highlighttext") | 0xFF000000u;
        D.DefaultColorOnly = true;
      } else {
        D.DefaultBackgroundColor = StyledColorToARGB(Color());
        D.FDefaultTextColor = StyledColorToARGB(FontColor());
      }
    });
    // The list's canvas is the toolkit's; the item is drawn on pixels of its own size and
    // handed over.
    platform::graphics::TSurface pixels(w, h);
    std::unique_ptr<THtCanvas> canvas(doc->GetCanvasClass()->Create());
    // The canvas borrows the surface; it is detached again below, before the pixels are handed
    // over.
    canvas->Scene.Canvas = static_cast<platform::graphics::TPaintTarget*>(&pixels);
    doc->Draw(canvas.get(), TRect{0, 0, w, h}, TRect{0, 0, w, h}, 0, 0, 0);
    canvas->Scene.Canvas = nullptr;
    pixels.Flush();
    // Comes last, after the flush, so an item whose drawing failed half way never reaches the
    // toolkit's canvas.
    Canvas.DrawPixels(Rect, pixels);
  } catch (const std::exception&) {
    // Nothing more is drawn.
  }
}

// The last item's bottom is enough, as the items lie one below the other. A client area from 0 to
// 100 with the last item ending at 60 gives 60 to 100; one ending at 130 gives an empty rectangle.
// The larger top is taken so that the area never starts above the client area.
TRect TInternalListBox::AreaBelowItems() const {
  TRect area = ClientRect();
  const int32_t n = ItemCount();
  if (n > 0) area.Top = std::max(area.Top, ItemRect(n - 1).Bottom);
  if (area.Bottom - area.Top < 1 || area.Right <= area.Left) return {};
  return area;
}

void TInternalListBox::PaintWindow(THtWidgetCanvas& Canvas) {
  const TRect area = AreaBelowItems();
  if (area.Bottom > area.Top) Canvas.FillRect(area, StyledColorToARGB(Color()));
}

// Fills just the part below the items, since DrawItem covers each item's own rectangle, and
// answers true to say that the background is dealt with.
bool TInternalListBox::EraseBackground(THtWidgetCanvas& Canvas) {
  PaintWindow(Canvas);
  return true;
}

// --- forwarded to the toolkit's list box

String TInternalListBox::Text() const { return FListBox ? FListBox->Text() : String(); }
void TInternalListBox::SetText(const String& Value) {
  if (FListBox) FListBox->SetText(Value);
}
bool TInternalListBox::Enabled() const { return FListBox && FListBox->Enabled(); }
void TInternalListBox::SetEnabled(bool Value) {
  if (FListBox) FListBox->SetEnabled(Value);
}
bool TInternalListBox::Visible() const { return FListBox && FListBox->Visible(); }
void TInternalListBox::SetVisible(bool Value) {
  if (FListBox) FListBox->SetVisible(Value);
}
bool TInternalListBox::Focused() const { return FListBox && FListBox->Focused(); }
void TInternalListBox::SetFocus() {
  if (FListBox) FListBox->SetFocus();
}
TRect TInternalListBox::Bounds() const { return FListBox ? FListBox->Bounds() : TRect{}; }
void TInternalListBox::SetBounds(const TRect& Value) {
  if (FListBox) FListBox->SetBounds(Value);
}
void TInternalListBox::SetItems(const std::vector<String>& Items) {
  if (FListBox) FListBox->SetItems(Items);
}
// Without a list box the answer is -1, which stands for no choice.
int32_t TInternalListBox::ItemIndex() const { return FListBox ? FListBox->ItemIndex() : -1; }
void TInternalListBox::SetItemIndex(int32_t Value) {
  if (FListBox) FListBox->SetItemIndex(Value);
}
void TInternalListBox::SetMultiSelect(bool Value) {
  if (FListBox) FListBox->SetMultiSelect(Value);
}
bool TInternalListBox::MultiSelect() const { return FListBox && FListBox->MultiSelect(); }
bool TInternalListBox::Selected(int32_t Index) const { return FListBox && FListBox->Selected(Index); }
void TInternalListBox::SetSelected(int32_t Index, bool Value) {
  if (FListBox) FListBox->SetSelected(Index, Value);
}
// A count of 0 keeps AreaBelowItems from asking for the rectangle of an item that does not exist.
int32_t TInternalListBox::ItemCount() const { return FListBox ? FListBox->ItemCount() : 0; }
void TInternalListBox::AddItem(const String& Item) {
  if (FListBox) FListBox->AddItem(Item);
}
String TInternalListBox::ItemText(int32_t Index) const { return FListBox ? FListBox->ItemText(Index) : String(); }
void TInternalListBox::SetFontName(const String& Value) {
  if (FListBox) FListBox->SetFontName(Value);
}
String TInternalListBox::FontName() const { return FListBox ? FListBox->FontName() : String(); }
void TInternalListBox::SetFontSize(int32_t Value) {
  if (FListBox) FListBox->SetFontSize(Value);
}
int32_t TInternalListBox::FontSize() const { return FListBox ? FListBox->FontSize() : 0; }
void TInternalListBox::SetFontHeight(int32_t Value) {
  if (FListBox) FListBox->SetFontHeight(Value);
}
int32_t TInternalListBox::FontHeight() const { return FListBox ? FListBox->FontHeight() : 0; }
// White stands in when there is no list box, and FontColor answers 0, so the two stay apart.
int32_t TInternalListBox::Color() const { return FListBox ? FListBox->Color() : 0x00FFFFFF; }
int32_t TInternalListBox::FontColor() const { return FListBox ? FListBox->FontColor() : 0; }
void TInternalListBox::SetSingleBorder(bool Value) {
  if (FListBox) FListBox->SetSingleBorder(Value);
}
bool TInternalListBox::SingleBorder() const { return FListBox && FListBox->SingleBorder(); }
void TInternalListBox::SetBevelNone() {
  if (FListBox) FListBox->SetBevelNone();
}
bool TInternalListBox::BevelNone() const { return FListBox && FListBox->BevelNone(); }
void TInternalListBox::SetItemHeight(int32_t Value) {
  if (FListBox) FListBox->SetItemHeight(Value);
}
int32_t TInternalListBox::ItemHeight() const { return FListBox ? FListBox->ItemHeight() : 0; }
void TInternalListBox::RecreateWnd() {
  if (FListBox) FListBox->RecreateWnd();
}
// The empty rectangle given without a list box makes AreaBelowItems empty too, so PaintWindow
// fills nothing.
TRect TInternalListBox::ClientRect() const { return FListBox ? FListBox->ClientRect() : TRect{}; }
TRect TInternalListBox::ItemRect(int32_t Index) const { return FListBox ? FListBox->ItemRect(Index) : TRect{}; }

}  // namespace vyk
