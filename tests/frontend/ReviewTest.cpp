// The dialog's design values, control by control, and the loader's failure roads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "frontend/Kestrova_TLB.h"
#include "frontend/uTessivo.h"
#include "frontend/xTypeLib.h"
#include "platform/ui/Widgets.h"
#include "tests/frontend/FrontendTestSupport.h"

using platform::String;

namespace {

class DialogDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tests::EnsureApplication();
    FForm = std::make_unique<frontend::TForm1>(FFolder.Text());
    FForm->Show();
  }
  QWidget* Find(const char* name) {
    auto* widget = FForm->Form().Widget()->findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  tests::ProgramFolder FFolder;
  std::unique_ptr<frontend::TForm1> FForm;
};

QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  return {};
}

bool IsLoaded(const std::filesystem::path& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace

TEST_F(DialogDesignTest, EveryControlHasItsPlaceAndText) {
  struct Case {
    const char* name;
    QRect bounds;
    const char* text;
  } cases[] = {
      {"edParams", {56, 100, 385, 21}, "-cjpg"},
      {"edSrc", {56, 8, 385, 21}, "c:\\Source.PDF"},
      {"edDest", {56, 40, 385, 21}, "c:\\Dest.jpg"},
      {"bnTest", {368, 132, 75, 25}, "Convert"},
      {"Label2", {16, 11, 34, 13}, "Source"},
      {"Label3", {26, 42, 22, 13}, "Dest"},
      {"Label1", {16, 103, 35, 13}, "Params"},
      {"Label10", {56, 72, 239, 13}, "Please, find the full list of command line parameters"},
      {"Label12", {322, 72, 9, 13}, "or"},
      {"Label11", {56, 85, 129, 13}, "launch KestrovaX.exe"},
      {"ElURLLabel1", {298, 69, 27, 19}, "here"},
  };
  for (const Case& c : cases) {
    QWidget* widget = Find(c.name);
    if (!widget) continue;
    EXPECT_EQ(widget->geometry(), c.bounds) << c.name;
    EXPECT_EQ(TextOf(widget), QString::fromUtf8(c.text)) << c.name;
  }
  QWidget* form = FForm->Form().Widget();
  EXPECT_EQ(form->windowTitle(), "Kestrova ActiveX test");
  EXPECT_EQ(form->size(), QSize(454, 186));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

TEST_F(DialogDesignTest, FontsCursorsAndLabelLooks) {
  // "MS Sans Serif" at 11 pixels is drawn by its stand-in: Liberation Sans at 10.
  const QFont formFont = FForm->Form().Widget()->font();
  EXPECT_EQ(formFont.family(), "Liberation Sans");
  EXPECT_EQ(formFont.pixelSize(), 10);
  for (const char* name : {"edParams", "edSrc", "bnTest", "Label2", "Label10"})
    EXPECT_EQ(Find(name)->font(), formFont) << name;
  // The link reads as part of the sentence: the form's face and height, underlined, blue.
  QWidget* link = Find("ElURLLabel1");
  EXPECT_EQ(link->font().family(), formFont.family());
  EXPECT_EQ(link->font().pixelSize(), formFont.pixelSize());
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  for (const char* name : {"Label10", "Label11", "Label12"})
    EXPECT_TRUE(Find(name)->testAttribute(Qt::WA_TranslucentBackground)) << name;
  EXPECT_EQ(Find("edSrc")->cursor().shape(), Qt::IBeamCursor);
  EXPECT_EQ(Find("edDest")->cursor().shape(), Qt::IBeamCursor);
  auto* button = FForm->Form().Widget()->findChild<QToolButton*>("edDestButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->size(), QSize(19, 17));
  // Aligned to the edit's right edge.
  EXPECT_GE(button->geometry().right(), Find("edDest")->width() - 1 - 4);
}

TEST_F(DialogDesignTest, TabOrderIsParamsSourceDestConvertAndAround) {
  std::vector<QWidget*> stops;
  QWidget* widget = Find("edParams");
  for (int i = 0; i < 6; ++i) {
    stops.push_back(widget);
    do widget = widget->nextInFocusChain();
    while ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus);
  }
  // The file buttons stand right after their edits.
  EXPECT_EQ(stops, (std::vector<QWidget*>{Find("edParams"), Find("edSrc"), Find("edSrcButton"), Find("edDest"),
                                          Find("edDestButton"), Find("bnTest")}));
  EXPECT_EQ(widget, Find("edParams"));  // nothing else takes the focus by Tab
}

TEST_F(DialogDesignTest, OpenDialogTakesANameThatDoesNotExistYet) {
  // The open dialog sets no options of its own: a typed name is taken as it is.
  const QString typed = QString::fromStdString((FFolder.Path() / "not-there-yet.pdf").string());
  auto* button = FForm->Form().Widget()->findChild<QToolButton*>("edSrcButton");
  ASSERT_NE(button, nullptr);
  tests::WithModal([&] { button->click(); },
                   [&](QWidget* modal) {
                     auto* dialog = qobject_cast<QFileDialog*>(modal);
                     if (!dialog) {
                       ADD_FAILURE() << "no file dialog";
                       modal->close();
                       return;
                     }
                     if (dialog->fileMode() != QFileDialog::AnyFile) {
                       // It would refuse the name with a message box of its own.
                       ADD_FAILURE() << "the open dialog insists on an existing file";
                       dialog->reject();
                       return;
                     }
                     EXPECT_TRUE(dialog->nameFilters().join("").isEmpty() ||
                                 dialog->nameFilters() == QStringList{QFileDialog::tr("All Files (*)")});
                     EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
                     dialog->selectFile(typed);
                     static_cast<QDialog*>(dialog)->accept();  // still QFileDialog::accept
                   });
  EXPECT_EQ(static_cast<QLineEdit*>(Find("edSrc"))->text(), typed);
}

TEST(CreateComObjectFromDllFailures, EachFailureGivesNoObjectAndOnlyALoadFailureGivesText) {
  tests::ProgramFolder folder;
  // The class the library's type library lacks: nothing is loaded.
  folder.PlaceConverter("kestrova_plugin", "Absent.so");
  String error = u"stale";
  EXPECT_FALSE(frontend::CreateComObjectFromDll(folder.Text(), u"Kestrova.OtherClass", error, u"Absent.so"));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(IsLoaded(folder.Path() / "Absent.so"));
  // The first entry that matches whatever its case decides the class id; here it
  // is one the library's factory does not know.
  folder.PlaceConverter("kestrova_plugin_twoclasses", "Two.so");
  error = u"stale";
  EXPECT_FALSE(frontend::CreateComObjectFromDll(folder.Text(), frontend::kKestrovaProgID, error, u"Two.so"));
  EXPECT_TRUE(error.empty());
  // A factory that refuses the instance.
  folder.PlaceConverter("kestrova_plugin_nofactory", "NoInstance.so");
  error = u"stale";
  EXPECT_FALSE(frontend::CreateComObjectFromDll(folder.Text(), frontend::kKestrovaProgID, error, u"NoInstance.so"));
  EXPECT_TRUE(error.empty());
  // A folder without a trailing delimiter gets one.
  String folderText = folder.Text();
  folderText.pop_back();
  folder.PlaceConverter("kestrova_plugin", "Kestrova.64.dll");
  EXPECT_TRUE(frontend::CreateComObjectFromDll(folderText, frontend::kKestrovaProgID, frontend::kConverterDllName));
}

TEST(RunConversionReview, FolderWithoutDelimiterStillFindsTheLibrary) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin");
  tests::WriteFileText(folder.Path() / "in.pdf", "bytes");
  String folderText = folder.Text();
  folderText.pop_back();
  const String src = platform::Utf8ToString((folder.Path() / "in.pdf").string());
  const String dst = platform::Utf8ToString((folder.Path() / "out.jpg").string());
  EXPECT_EQ(frontend::RunConversion(folderText, src, dst, u"-cjpg"), u"Convert complete!");
  EXPECT_EQ(tests::ReadFileText(folder.Path() / "out.jpg"), "bytes");
}

TEST(RunConversionReview, ObjectWithoutTheInterfaceIsReported) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin_nointerface");
  EXPECT_EQ(frontend::RunConversion(folder.Text(), u"a", u"b", u"-cjpg"), u"Interface not supported");
}
