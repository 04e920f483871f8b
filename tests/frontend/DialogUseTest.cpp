// The dialog as a user meets it: whole texts, a blue link, Enter on buttons and
// messages that wrap, all through the real widgets (offscreen).
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frontend/uTessivo.h"
#include "platform/ui/Widgets.h"
#include "tests/frontend/FrontendTestSupport.h"

namespace {

class DialogUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tests::EnsureApplication();
    FForm = std::make_unique<frontend::TForm1>(FFolder.Text());
    FForm->Show();
  }
  QWidget* FormWidget() const { return FForm->Form().Widget(); }
  template <class T>
  T* Find(const char* name) {
    T* widget = FormWidget()->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Gives widget the focus and presses key as the keyboard would: through the
  // window, which hands it to whatever has the focus.
  void PressOn(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    FormWidget()->activateWindow();
    QApplication::setActiveWindow(FormWidget());
    widget->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), widget);
    QTest::keyClick(FormWidget()->windowHandle(), key, modifiers);
  }

  tests::ProgramFolder FFolder;
  std::unique_ptr<frontend::TForm1> FForm;
};

// Pixels that differ from the background: the strokes of text, anti-aliased edges included.
struct Ink {
  int count = 0;
  int blue = 0;  // of them, pixels whose colour leans to blue
};

Ink InkIn(const QImage& image, const QRect& area, QColor background) {
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                           std::abs(c.blue() - background.blue());
      if (distance < 120) continue;
      ++ink.count;
      // Blue blended into a grey face: blue rises above red and green by about half the distance.
      if (c.blue() - std::max(c.red(), c.green()) > distance / 4) ++ink.blue;
    }
  }
  return ink;
}

}  // namespace

TEST_F(DialogUseTest, EveryDesignTextShowsWholeInItsBox) {
  // The stand-in face, loaded from its file, at the height at which the texts fit.
  const QFont font = FormWidget()->font();
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
  EXPECT_EQ(font.pixelSize(), 10);
  for (const char* name : {"Label2", "Label3", "Label1", "Label10", "Label12", "Label11", "ElURLLabel1"}) {
    auto* label = Find<QLabel>(name);
    if (!label) continue;
    const QFontMetrics metrics(label->font());
    const QRect box = label->contentsRect();
    EXPECT_LE(metrics.horizontalAdvance(label->text()), box.width()) << name << " \"" << label->text().toStdString() << "\"";
    EXPECT_LE(metrics.height(), box.height()) << name;
  }
  // Buttons: the text inside the rectangle the style draws a button's label in.
  if (auto* button = Find<QPushButton>("bnTest")) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics(button->font());
    EXPECT_LE(metrics.horizontalAdvance(button->text()), box.width());
    EXPECT_LE(metrics.height(), box.height());
  }
  for (const char* name : {"edSrcButton", "edDestButton"}) {
    auto* button = Find<QToolButton>(name);
    if (!button) continue;
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.text = button->text();
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const QRect box = button->style()
                          ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button)
                          .adjusted(frame, frame, -frame, -frame);
    const QFontMetrics metrics(button->font());
    EXPECT_LE(metrics.horizontalAdvance(button->text()), box.width()) << name;
    EXPECT_LE(metrics.height(), box.height()) << name;
  }
}

TEST_F(DialogUseTest, TheLinkIsDrawnBlueAndTheSentenceAroundItIsNot) {
  const QImage image = FormWidget()->grab().toImage();
  const QColor face = image.pixelColor(4, FormWidget()->height() - 4);  // a blank spot of the form
  auto* link = Find<QLabel>("ElURLLabel1");
  auto* sentence = Find<QLabel>("Label10");
  auto* orLabel = Find<QLabel>("Label12");
  ASSERT_TRUE(link && sentence && orLabel);
  // The design lets the link's box reach over the start of "or".
  QRect linkArea = link->geometry();
  linkArea.setRight(std::min(linkArea.right(), orLabel->x() - 1));

  const Ink linkInk = InkIn(image, linkArea, face);
  EXPECT_GE(linkInk.count, 30);  // "here" and its underline
  EXPECT_EQ(linkInk.blue, linkInk.count);
  // The underline: a run of blue below the letters.
  int longestRun = 0;
  for (int y = linkArea.center().y(); y <= linkArea.bottom(); ++y) {
    int run = 0;
    for (int x = linkArea.left(); x <= linkArea.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      run = c.blue() > 150 && c.red() < 100 && c.green() < 100 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GE(longestRun, 15);

  const Ink sentenceInk = InkIn(image, sentence->geometry(), face);
  EXPECT_GE(sentenceInk.count, 200);
  EXPECT_EQ(sentenceInk.blue, 0);
}

TEST_F(DialogUseTest, EnterAndKeypadEnterPressTheFocusedConvertButton) {
  for (auto [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier)},
                                std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
    QString message;
    tests::WithModal([&] { PressOn(Find<QPushButton>("bnTest"), key, modifiers); },
                     [&](QWidget* modal) { message = tests::TakeMessage(modal); });
    EXPECT_EQ(message, "Class not registered, ClassID: {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}") << key;
  }
  EXPECT_TRUE(std::filesystem::exists(FFolder.Path() / "Tessivo.xml"));  // Convert ran, settings first
}

TEST_F(DialogUseTest, EnterPressesAFocusedFileButtonButNotAnEdit) {
  QString title;
  tests::WithModal([&] { PressOn(Find<QToolButton>("edSrcButton"), Qt::Key_Return); },
                   [&](QWidget* modal) {
                     title = modal->windowTitle();
                     modal->close();
                   });
  EXPECT_EQ(title, "Open file to convert");

  // In an edit Enter presses nothing: no default button takes it.
  bool opened = false;
  tests::WithModal([&] { PressOn(Find<QLineEdit>("edParams"), Qt::Key_Return); },
                   [&](QWidget* modal) {
                     opened = true;
                     modal->close();
                   });
  EXPECT_FALSE(opened);
  EXPECT_FALSE(std::filesystem::exists(FFolder.Path() / "Tessivo.xml"));
}

// The file pickers need no mouse: Tab goes from an edit to its "..." button, and Enter
// or Space on the button opens the edit's file dialog.
TEST_F(DialogUseTest, TheFileButtonsAreReachedWithTabAndOpenWithEnterOrSpace) {
  const struct {
    const char* edit;
    const char* button;
    const char* title;
  } pickers[] = {{"edSrc", "edSrcButton", "Open file to convert"}, {"edDest", "edDestButton", "Save converted file as"}};
  for (const auto& picker : pickers) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
      PressOn(Find<QLineEdit>(picker.edit), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), Find<QToolButton>(picker.button)) << picker.edit;
      QString title;
      tests::WithModal([&] { QTest::keyClick(FormWidget()->windowHandle(), key); },
                       [&](QWidget* modal) {
                         title = modal->windowTitle();
                         modal->close();
                       });
      EXPECT_EQ(title, picker.title) << picker.button << " " << key;
    }
  }
  // A click on a button does not take the focus from where the user types.
  for (const auto& picker : pickers) EXPECT_EQ(Find<QToolButton>(picker.button)->focusPolicy(), Qt::TabFocus);
}

// The link opens its page through xdg-open; when there is no page to open, or nothing
// to open it with, a message says so.
TEST_F(DialogUseTest, TheLinkOpensItsPageOrSaysWhyItCannot) {
  tests::TempDir bin;
  const std::filesystem::path opened = bin / "opened";
  tests::WriteFileText(bin / "xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$@\" > '" + opened.string() +
                                             ".part' && mv '" + opened.string() + ".part' '" + opened.string() + "'\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  tests::TempDir empty;
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const struct {
    std::u16string page;
    std::string path;  // PATH while the link is clicked
    QString message;   // empty: no message, the page opens
  } cases[] = {
      {frontend::kParametersPage, savedPath, QString::fromUtf16(frontend::kNoParametersPage)},
      {u"https://example.org/parameters", empty.Path().string(),
       "Could not open https://example.org/parameters: xdg-open, which opens web pages in the browser, was not found."},
      {u"https://example.org/parameters", bin.Path().string(), ""},
  };
  for (const auto& c : cases) {
    FForm->ParametersPage = c.page;
    setenv("PATH", c.path.c_str(), 1);
    QString message;
    tests::WithModal([&] { QTest::mouseClick(Find<QLabel>("ElURLLabel1"), Qt::LeftButton); },
                     [&](QWidget* modal) { message = tests::TakeMessage(modal); });
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(message, c.message) << c.path;
  }
  tests::WaitUntil([&] { return std::filesystem::exists(opened); });
  EXPECT_EQ(tests::ReadFileText(opened), "https://example.org/parameters\n");
}

TEST_F(DialogUseTest, ALongPathInTheConvertersMessageWrapsInsideTheScreen) {
  FFolder.PlaceConverter("kestrova_plugin");
  QString source = "c:\\";
  while (source.size() < 200) source += "VeryLongFolderName_";
  source += ".pdf";
  Find<QLineEdit>("edSrc")->setText(source);

  QString message;
  int lines = 0;
  bool fits = true;
  QRect frame;
  tests::WithModal([&] { Find<QPushButton>("bnTest")->click(); },
                   [&](QWidget* modal) {
                     frame = modal->frameGeometry();
                     if (auto* text = modal->findChild<QTextEdit*>("MessageText")) {
                       const int width = text->viewport()->width();
                       for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
                         QTextLayout* layout = block.layout();
                         for (int i = 0; i < layout->lineCount(); ++i) {
                           ++lines;
                           fits = fits && layout->lineAt(i).naturalTextRect().right() <= width;
                         }
                       }
                       EXPECT_FALSE(text->verticalScrollBar()->isVisible());
                     }
                     message = tests::TakeMessage(modal);
                   });
  EXPECT_EQ(message, "Source file not found: " + source);
  EXPECT_GE(lines, 2);
  EXPECT_TRUE(fits);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame)) << frame.width() << "x"
                                                                                     << frame.height();
}

TEST_F(DialogUseTest, AMessageTallerThanTheScreenScrolls) {
  QString text;
  for (int i = 0; i < 400; ++i) text += QString("line %1 of a long report\n").arg(i);
  bool scrolls = false;
  QRect frame;
  QString shown;
  tests::WithModal([&] { platform::ui::ShowMessage(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size())); },
                   [&](QWidget* modal) {
                     frame = modal->frameGeometry();
                     if (auto* edit = modal->findChild<QTextEdit*>("MessageText"))
                       scrolls = edit->verticalScrollBar()->isVisible() && edit->verticalScrollBar()->maximum() > 0;
                     shown = tests::TakeMessage(modal);
                   });
  EXPECT_EQ(shown, text);
  EXPECT_TRUE(scrolls);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame)) << frame.height();
}

TEST_F(DialogUseTest, AShortMessageKeepsItsOneLineAndEnterClosesIt) {
  QString text;
  int lines = 0;
  tests::WithModal([&] { platform::ui::ShowMessage(u"Convert complete!"); },
                   [&](QWidget* modal) {
                     if (auto* edit = modal->findChild<QTextEdit*>("MessageText")) {
                       text = edit->toPlainText();
                       lines = edit->document()->begin().layout()->lineCount();
                     }
                     // The OK button has the focus: Enter closes the box.
                     QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
                   });
  EXPECT_EQ(text, "Convert complete!");
  EXPECT_EQ(lines, 1);
}

namespace {

// The first block of the README opened with `opening` that follows `after`.
std::string ReadmeBlock(const std::string& after, const std::string& opening) {
  const std::string readme = tests::ReadFileText(tests::DataDir().parent_path().parent_path() / "README.md");
  const size_t section = readme.find(after);
  const size_t start = section == std::string::npos ? section : readme.find(opening, section);
  if (start == std::string::npos) return {};
  const size_t end = readme.find("```", start + opening.size());
  return end == std::string::npos ? std::string() : readme.substr(start + opening.size(), end - start - opening.size());
}

void ReplaceOnce(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  ASSERT_NE(at, std::string::npos) << what;
  text.replace(at, what.size(), with);
}

}  // namespace

TEST_F(DialogUseTest, TheRegistrationTheReadmeShowsCreatesTheConverter) {
  // The README's example, with the stand-in converter's path in place of its example path.
  std::string registration = ReadmeBlock("## Registering a converter", "```ini\n");
  ASSERT_FALSE(registration.empty());
  ReplaceOnce(registration, "/opt/kestrova/libkestrova.so", tests::PluginPath("kestrova_plugin").string());
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  std::filesystem::create_directories(std::filesystem::path(config) / "tessivo");
  tests::WriteFileText(std::filesystem::path(config) / "tessivo" / "registry.ini", registration);

  tests::WriteFileText(FFolder.Path() / "in.pdf", "%PDF");
  Find<QLineEdit>("edSrc")->setText(QString::fromStdString((FFolder.Path() / "in.pdf").string()));
  Find<QLineEdit>("edDest")->setText(QString::fromStdString((FFolder.Path() / "out.jpg").string()));
  QString message;
  tests::WithModal([&] { Find<QPushButton>("bnTest")->click(); },
                   [&](QWidget* modal) { message = tests::TakeMessage(modal); });
  EXPECT_EQ(message, "Convert complete!");
  EXPECT_EQ(tests::ReadFileText(FFolder.Path() / "out.jpg"), "%PDF");
}

// The README's way to try a conversion without the converter: its commands register the
// tests' stand-in (building and starting are left out; the build folder is this one),
// Convert copies the source, and the settings file appears only then.
TEST_F(DialogUseTest, TheReadmesTryItCommandsRegisterTheStandIn) {
  std::string commands = ReadmeBlock("### Trying a conversion without the converter", "```sh\n");
  ASSERT_FALSE(commands.empty());
  ReplaceOnce(commands, "scripts/build.sh kestrova_plugin\n", "");
  ReplaceOnce(commands, "scripts/run.sh\n", "");
  ReplaceOnce(commands, "$PWD/build/tests/plugins/kestrova_plugin.so", tests::PluginPath("kestrova_plugin").string());
  if (HasFailure()) return;  // never run commands we did not recognise
  tests::TempDir scriptDir;
  tests::WriteFileText(scriptDir / "try.sh", commands);
  ASSERT_EQ(std::system(("bash " + (scriptDir / "try.sh").string()).c_str()), 0) << commands;

  tests::WriteFileText(FFolder.Path() / "any.txt", "some text");
  Find<QLineEdit>("edSrc")->setText(QString::fromStdString((FFolder.Path() / "any.txt").string()));
  Find<QLineEdit>("edDest")->setText(QString::fromStdString((FFolder.Path() / "copy.txt").string()));
  EXPECT_FALSE(std::filesystem::exists(FFolder.Path() / "Tessivo.xml"));
  QString message;
  tests::WithModal([&] { Find<QPushButton>("bnTest")->click(); },
                   [&](QWidget* modal) { message = tests::TakeMessage(modal); });
  EXPECT_EQ(message, "Convert complete!");
  EXPECT_EQ(tests::ReadFileText(FFolder.Path() / "copy.txt"), "some text");
  EXPECT_TRUE(std::filesystem::exists(FFolder.Path() / "Tessivo.xml"));
}
