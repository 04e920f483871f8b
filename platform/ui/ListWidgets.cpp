/*
 * Wraps Qt's combo box and list widget as ComboBox and ListBox, translating strings, rectangles
 * and colours at the border and passing the user's choices on to OnChange. Each constructor stores
 * its widget in FWidget, and the methods cast it back to the type made there, so the two must stay
 * in step. The list box is drawn by its owner: a delegate asks the ListBox callbacks for row
 * heights and pictures, and a QListWidget subclass calls them before and after Qt paints the rows.
 * ListBox methods that change items or the choice do so under ProgrammaticScope, which keeps the
 * resulting signals from OnChange.
 */
#include "platform/ui/ListWidgets.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace platform::ui {

namespace {

QString ToQ(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

String FromQ(const QString& text) {
  return String(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The design's toolkit answers colours as 0x00BBGGRR.
int Bgr(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

// Right and Bottom lie one past the last pixel, so they are added up from the width and height:
// left 10 and width 5 give 15, where QRect::right() answers 14.
Rect RectOf(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Font sizes in points are taken at 96 pixels to the inch, whatever the screen says.
int PixelsOfPoints(int points) { return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72))); }
int PointsOfPixels(int pixels) { return static_cast<int>(std::lround(pixels * 72.0 / 96)); }

class OwnerListWidget;

// Asks the list box's owner for each item's height and picture.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(OwnerListWidget* list, ListBox& owner) : QStyledItemDelegate(nullptr), FList(list), FOwner(owner) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  OwnerListWidget* FList;
  ListBox& FOwner;
};

class OwnerListWidget : public QListWidget {
 public:
  OwnerListWidget(QWidget* parent, ListBox& owner) : QListWidget(parent), FOwner(owner) {
    // Rows may differ in height when OnMeasureItem answers per row; with uniform sizes Qt would
    // measure one row and use its height for the rest.
    setUniformItemSizes(false);
    auto* delegate = new OwnerDrawDelegate(this, owner);
    // A view does not take ownership of its delegate, so the parent link is what frees it along
    // with the list.
    delegate->setParent(this);
    setItemDelegate(delegate);
  }
  int FixedItemHeight = 0;
  // Set while the program, not the user, changes the choice.
  bool Programmatic = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The block ends this painter before Qt's own painting starts, since a widget takes only one
    // active painter at a time. What is drawn here lies under the rows, and what OnPaintWindow
    // draws lies over them.
    if (FOwner.OnEraseBackground) {
      QPainter p(viewport());
      ListPainter painter(p);
      FOwner.OnEraseBackground(painter);
    }
    QListWidget::paintEvent(event);
    if (FOwner.OnPaintWindow) {
      QPainter p(viewport());
      ListPainter painter(p);
      FOwner.OnPaintWindow(painter);
    }
  }

 private:
  ListBox& FOwner;
};

// The width is Qt's. The height starts as the fixed one, or as the font's pixel size plus 2 when
// that is not above 0 (a 13 pixel font gives 15), and is then put to OnMeasureItem. A row is at
// least 1 pixel high.
QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize base = QStyledItemDelegate::sizeHint(option, index);
  int height = FList->FixedItemHeight > 0 ? FList->FixedItemHeight : QFontInfo(FList->font()).pixelSize() + 2;
  if (FOwner.OnMeasureItem) FOwner.OnMeasureItem(index.row(), height);
  return QSize(base.width(), std::max(1, height));
}

// With a handler set, Qt draws nothing of the row: text and selection highlight are the handler's
// work, which is why it is told whether the row is selected.
void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!FOwner.OnDrawItem) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  ListPainter p(*painter);
  FOwner.OnDrawItem(index.row(), RectOf(option.rect), (option.state & QStyle::State_Selected) != 0, p);
}

// The choice a program makes is no user's: no change event follows it.
class ProgrammaticScope {
 public:
  // Any other kind of widget leaves the scope without effect. The old flag is saved and put back
  // rather than cleared, so a scope inside another does not let events through before the outer
  // one ends.
  explicit ProgrammaticScope(QWidget* w) : FList(dynamic_cast<OwnerListWidget*>(w)) {
    if (FList) {
      FSaved = FList->Programmatic;
      FList->Programmatic = true;
    }
  }
  ~ProgrammaticScope() {
    if (FList) FList->Programmatic = FSaved;
  }

 private:
  OwnerListWidget* FList;
  bool FSaved = false;
};

}  // namespace

// --- painting

void ListPainter::FillRect(const Rect& r, uint32_t argb) {
  FPainter.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top),
                    QColor::fromRgba(static_cast<QRgb>(argb)));
}

void ListPainter::DrawPixels(const Rect& r, const uint8_t* rows, int width, int height, int stride) {
  if (!rows || width <= 0 || height <= 0) return;
  // The image borrows the caller's rows without copying, so they need to last only for this call
  // and must hold height rows of stride bytes, with premultiplied alpha. Only the corner of r
  // counts: the picture keeps its own size.
  const QImage image(rows, width, height, stride, QImage::Format_ARGB32_Premultiplied);
  FPainter.drawImage(QPoint(r.Left, r.Top), image);
}

// --- the common part

ListControl::~ListControl() {
  // Deleting a QWidget also takes it off its parent's list of children, so the parent does not
  // delete it again. FWidget is cleared first so that it does not name a widget already being
  // destroyed.
  QWidget* widget = FWidget;
  FWidget = nullptr;
  delete widget;
}

Rect ListControl::Bounds() const { return RectOf(FWidget->geometry()); }
void ListControl::SetBounds(const Rect& r) { FWidget->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
// Tells the control's own setting: isVisible() would answer false while a parent is still hidden.
bool ListControl::Visible() const { return !FWidget->isHidden(); }
void ListControl::SetVisible(bool visible) { FWidget->setVisible(visible); }
bool ListControl::Enabled() const { return FWidget->isEnabled(); }
void ListControl::SetEnabled(bool enabled) { FWidget->setEnabled(enabled); }
bool ListControl::Focused() const { return FWidget->hasFocus(); }
void ListControl::SetFocus() { FWidget->setFocus(); }
String ListControl::FontName() const { return FromQ(FWidget->font().family()); }

void ListControl::SetFontName(std::u16string_view face) {
  QFont font = FWidget->font();
  font.setFamily(ToQ(face));
  FWidget->setFont(font);
}

int ListControl::FontSize() const { return PointsOfPixels(FontHeight()); }
void ListControl::SetFontSize(int points) { SetFontHeight(PixelsOfPoints(points)); }

// QFont answers -1 for a font whose size was set in points; QFontInfo then gives the pixels of the
// font really used.
int ListControl::FontHeight() const {
  const int pixels = FWidget->font().pixelSize();
  return pixels > 0 ? pixels : QFontInfo(FWidget->font()).pixelSize();
}

void ListControl::SetFontHeight(int pixels) {
  QFont font = FWidget->font();
  font.setPixelSize(std::max(1, std::abs(pixels)));
  FWidget->setFont(font);
}

int ListControl::Color() const { return Bgr(FWidget->palette().color(QPalette::Base)); }
int ListControl::FontColor() const { return Bgr(FWidget->palette().color(QPalette::Text)); }

// --- the drop-down list

ComboBox::ComboBox(Control& parent) {
  auto* box = new QComboBox(parent.Widget());
  box->setObjectName("ComboBox");
  box->hide();
  box->setEditable(false);
  FWidget = box;
  // Qt sends activated only for a choice the user makes, so this box needs no flag against the
  // program's own changes. It comes even when the user picks the same item again.
  QObject::connect(box, &QComboBox::activated, [this](int) {
    if (OnChange) OnChange();
  });
}

void ComboBox::SetItems(const std::vector<String>& items) {
  auto* box = static_cast<QComboBox*>(FWidget);
  box->clear();
  for (const String& item : items) box->addItem(ToQ(item));
  // Qt makes the first item added to an empty box the current one; this leaves none chosen.
  box->setCurrentIndex(-1);
}

void ComboBox::AddItem(std::u16string_view item) { static_cast<QComboBox*>(FWidget)->addItem(ToQ(item)); }
int ComboBox::ItemCount() const { return static_cast<QComboBox*>(FWidget)->count(); }
String ComboBox::ItemText(int index) const { return FromQ(static_cast<QComboBox*>(FWidget)->itemText(index)); }
int ComboBox::ItemIndex() const { return static_cast<QComboBox*>(FWidget)->currentIndex(); }
void ComboBox::SetItemIndex(int index) { static_cast<QComboBox*>(FWidget)->setCurrentIndex(index); }
String ComboBox::Text() const { return FromQ(static_cast<QComboBox*>(FWidget)->currentText()); }

void ComboBox::SetText(std::u16string_view text) {
  auto* box = static_cast<QComboBox*>(FWidget);
  if (box->isEditable())
    box->setEditText(ToQ(text));
  else
    box->setCurrentIndex(box->findText(ToQ(text)));
}

int ComboBox::DropDownCount() const { return static_cast<QComboBox*>(FWidget)->maxVisibleItems(); }
void ComboBox::SetDropDownCount(int rows) { static_cast<QComboBox*>(FWidget)->setMaxVisibleItems(std::max(1, rows)); }
void ComboBox::SetDropDownList() { static_cast<QComboBox*>(FWidget)->setEditable(false); }
bool ComboBox::DropDownList() const { return !static_cast<QComboBox*>(FWidget)->isEditable(); }
void ComboBox::SetBevelNone() { static_cast<QComboBox*>(FWidget)->setFrame(false); }
bool ComboBox::BevelNone() const { return !static_cast<QComboBox*>(FWidget)->hasFrame(); }

// --- the owner-drawn list box

ListBox::ListBox(Control& parent) {
  auto* list = new OwnerListWidget(parent.Widget(), *this);
  list->setObjectName("ListBox");
  list->hide();
  list->setFrameShape(QFrame::StyledPanel);
  // The owner erases the background when it wants to.
  list->viewport()->setAutoFillBackground(true);
  FWidget = list;
  // Unlike the combo box's signal, this one also follows changes made by the program, and it
  // arrives during the call that causes them, while the scope still holds the flag.
  QObject::connect(list, &QListWidget::itemSelectionChanged, [this, list] {
    if (!list->Programmatic && OnChange) OnChange();
  });
}

void ListBox::SetItems(const std::vector<String>& items) {
  auto* list = static_cast<OwnerListWidget*>(FWidget);
  const ProgrammaticScope scope(list);
  list->clear();
  for (const String& item : items) list->addItem(ToQ(item));
}

void ListBox::AddItem(std::u16string_view item) {
  const ProgrammaticScope scope(FWidget);
  static_cast<QListWidget*>(FWidget)->addItem(ToQ(item));
}

int ListBox::ItemCount() const { return static_cast<QListWidget*>(FWidget)->count(); }

String ListBox::ItemText(int index) const {
  const QListWidgetItem* item = static_cast<QListWidget*>(FWidget)->item(index);
  return item ? FromQ(item->text()) : String();
}

// The current row, -1 for none. With multiple selection it is the row the keyboard is on, which
// need not be selected; Selected answers for each row.
int ListBox::ItemIndex() const { return static_cast<QListWidget*>(FWidget)->currentRow(); }

void ListBox::SetItemIndex(int index) {
  const ProgrammaticScope scope(FWidget);
  static_cast<QListWidget*>(FWidget)->setCurrentRow(index);
}

String ListBox::Text() const { return ItemText(ItemIndex()); }

void ListBox::SetText(std::u16string_view text) {
  auto* list = static_cast<QListWidget*>(FWidget);
  const QList<QListWidgetItem*> found = list->findItems(ToQ(text), Qt::MatchExactly);
  SetItemIndex(found.isEmpty() ? -1 : list->row(found.front()));
}

bool ListBox::MultiSelect() const {
  return static_cast<QListWidget*>(FWidget)->selectionMode() == QAbstractItemView::MultiSelection;
}

void ListBox::SetMultiSelect(bool multi) {
  static_cast<QListWidget*>(FWidget)->setSelectionMode(multi ? QAbstractItemView::MultiSelection
                                                             : QAbstractItemView::SingleSelection);
}

bool ListBox::Selected(int index) const {
  const QListWidgetItem* item = static_cast<QListWidget*>(FWidget)->item(index);
  return item && item->isSelected();
}

void ListBox::SetSelected(int index, bool selected) {
  const ProgrammaticScope scope(FWidget);
  if (QListWidgetItem* item = static_cast<QListWidget*>(FWidget)->item(index)) item->setSelected(selected);
}

bool ListBox::SingleBorder() const { return static_cast<QFrame*>(FWidget)->frameShape() != QFrame::NoFrame; }

void ListBox::SetSingleBorder(bool single) {
  static_cast<QFrame*>(FWidget)->setFrameShape(single ? QFrame::StyledPanel : QFrame::NoFrame);
}

// The bevel is the frame's shadow and the border its shape. Qt keeps the two apart, so setting one
// leaves the other as it was.
void ListBox::SetBevelNone() { static_cast<QFrame*>(FWidget)->setFrameShadow(QFrame::Plain); }
bool ListBox::BevelNone() const { return static_cast<QFrame*>(FWidget)->frameShadow() == QFrame::Plain; }
int ListBox::ItemHeight() const { return static_cast<OwnerListWidget*>(FWidget)->FixedItemHeight; }

void ListBox::SetItemHeight(int pixels) {
  auto* list = static_cast<OwnerListWidget*>(FWidget);
  if (list->FixedItemHeight == pixels) return;
  list->FixedItemHeight = pixels;
  // Makes the view ask the delegate for the row sizes again; without it the rows would keep the
  // heights of the last layout.
  list->doItemsLayout();
}

// The widget stays the same, with its items; only the rows are measured and placed anew, which
// brings OnMeasureItem another round of calls.
void ListBox::Recreate() { static_cast<QListWidget*>(FWidget)->doItemsLayout(); }

Rect ListBox::ClientRect() const { return RectOf(static_cast<QListWidget*>(FWidget)->viewport()->rect()); }

// In the viewport's coordinates, the same as those of the painters handed to the callbacks, so a
// row scrolled off the top has a negative Top. An index without an item gives an empty Rect.
Rect ListBox::ItemRect(int index) const {
  auto* list = static_cast<QListWidget*>(FWidget);
  const QListWidgetItem* item = list->item(index);
  return item ? RectOf(list->visualItemRect(item)) : Rect{};
}

}  // namespace platform::ui
