// The dialog's toolkit lending select elements live controls (offscreen Qt): a drop-down
// of 20 rows that only chooses, and an owner-drawn list box whose items the element's
// TInternalListBox lays out and draws as HTML, of variable heights, the chosen one in
// the highlight colours, the client area below the last item in the list's colour.
#include "frontend/HtmlFormControls.h"
#include "platform/ui/Widgets.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/forms/InternalListBox.h"
#include "vyk/htmldraw/forms/SelectElement.h"
#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htutils/Colors.h"

// Qt after the library: its keyword macros would meet the library's names.
#include "tests/frontend/FrontendTestSupport.h"
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <cstdlib>

namespace {

using vyk::TSelectElement;

class HtmlFormControls : public ::testing::Test {
 protected:
  void SetUp() override {
    tests::EnsureApplication();
    FHost = std::make_unique<platform::ui::Form>(u"Host");
    FHost->SetFixedClientSize(400, 300);
    FSaved = frontend::InstallHtmlFormControls(*FHost);
  }
  void TearDown() override {
    FDoc.reset();
    vyk::FormControlSeams() = FSaved;
    FHost.reset();
  }
  TSelectElement* Load(const std::u16string& Html) {
    FDoc = std::make_unique<vyk::THtDocument>(&vyk::THtCanvasGP::ClassInfo, false);
    FDoc->HasHostControl = true;
    FDoc->Parse(Html);
    FDoc->CalcSize(400, 300);
    return nullptr;
  }
  TSelectElement* Select(const char16_t* Id) {
    for (vyk::THtNode* n = FDoc.get(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == Id) return dynamic_cast<TSelectElement*>(n);
    return nullptr;
  }
  std::unique_ptr<platform::ui::Form> FHost;
  vyk::THtFormControlSeams FSaved;
  std::unique_ptr<vyk::THtDocument> FDoc;
};

uint32_t Rgb(const QImage& I, int X, int Y) { return I.pixel(X, Y) & 0xFFFFFF; }

TEST_F(HtmlFormControls, ADropDownOfTwentyRowsChoosesAndMarksTheOption) {
  Load(u"<select id=c><option value=a>A</option><option value=b selected>B</option><option value=c>C</option>"
       u"</select>");
  TSelectElement* c = Select(u"c");
  ASSERT_TRUE(c && c->Control());
  auto* box = FHost->Widget()->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->maxVisibleItems(), 20);
  EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(c->Value(), u"b");
  // The user chooses C.
  box->setCurrentIndex(2);
  emit box->activated(2);
  EXPECT_TRUE(c->OptionNode(2)->HasAttribute(u"selected"));
  EXPECT_FALSE(c->OptionNode(1)->HasAttribute(u"selected"));
  // The element frees its control, and the widget with it.
  FDoc.reset();
  EXPECT_EQ(FHost->Widget()->findChild<QComboBox*>(), nullptr);
}

TEST_F(HtmlFormControls, TheListBoxDrawsItsItemsAsHtml) {
  Load(u"<select id=l size=4 style=\"font: 16px 'DejaVu Sans'; width: 200px\"><option value=1>one</option>"
       u"<option value=2 selected>two<br>lines</option><option value=3><b>three</b></option></select>");
  TSelectElement* l = Select(u"l");
  ASSERT_TRUE(l && l->FListBox);
  auto* list = FHost->Widget()->findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->height(), 64);  // 4 rows of 16 px
  // Heights from the items' own layout plus 6: the two-line item is a line taller.
  list->show();
  list->doItemsLayout();
  const int h0 = list->visualItemRect(list->item(0)).height();
  const int h1 = list->visualItemRect(list->item(1)).height();
  int32_t measured = 0;
  l->FListBox->MeasureItem(0, measured);
  EXPECT_EQ(h0, measured);
  EXPECT_GE(h0, 16 + 6);
  EXPECT_GE(h1 - h0, 14);
  const QImage shot = list->viewport()->grab().toImage();
  const QRect r0 = list->visualItemRect(list->item(0)), r1 = list->visualItemRect(list->item(1));
  const uint32_t paper = vyk::StyledColorToARGB(l->FListBox->Color()) & 0xFFFFFF;
  const uint32_t highlight = vyk::HtSystemColorByName(u"highlight") & 0xFFFFFF;
  // The chosen item on the highlight colour, the others on the list's, with dark text.
  EXPECT_EQ(Rgb(shot, r1.right() - 2, r1.top() + 2), highlight);
  EXPECT_EQ(Rgb(shot, r0.right() - 2, r0.top() + 2), paper);
  int dark = 0, light = 0;
  for (int y = r0.top(); y <= r0.bottom(); ++y)
    for (int x = r0.left(); x < r0.left() + 60; ++x) dark += qGray(shot.pixel(x, y)) < 100;
  EXPECT_GT(dark, 10);
  // The chosen item's text in the highlight text colour (white) wherever its style says.
  for (int y = r1.top(); y <= r1.bottom(); ++y)
    for (int x = r1.left(); x < r1.left() + 60; ++x) light += qGray(shot.pixel(x, y)) > 200;
  EXPECT_GT(light, 10);
  // Below the last item, the list's colour.
  const QRect r2 = list->visualItemRect(list->item(2));
  if (r2.bottom() + 3 < shot.height()) { EXPECT_EQ(Rgb(shot, 5, r2.bottom() + 2), paper); }
  if (const char* keep = std::getenv("HTML_FORM_CONTROLS_KEEP")) shot.save(QString::fromUtf8(keep));
  // A click on the third item is the user's choice.
  list->setCurrentRow(2);
  EXPECT_EQ(l->Value(), u"3");
  EXPECT_TRUE(l->OptionNode(2)->HasAttribute(u"selected"));
}

}  // namespace
