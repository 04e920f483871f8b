/*
 * Drives the converter dialog through its real widgets: design values, tab order, conversions and
 * the two file dialogs. The fixture gives each test its own program folder and a form already
 * shown; a test fills the edits, calls Convert and compares the text of the message box, and often
 * the file written. Converters are placed after the form exists, so the library has to be looked
 * for at the click and not when the form is built. The conversion tests also run qpdf, pdftotext
 * and pdfimages to judge the output independently.
 */
#include <filesystem>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/uTessivo.h"
#include "platform/ui/Widgets.h"
#include "tests/frontend/FrontendTestSupport.h"

using platform::String;

namespace {

// Holds one folder and one form per test, so edits changed by one test are back at their design
// values in the next.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built, so this comes before the
    // form.
    tests::EnsureApplication();
    FForm = std::make_unique<frontend::TForm1>(FFolder.Text());
    FForm->Show();
  }
  template <class T>
  T* Find(const char* name) {
    // Searches all descendants by object name and type, so a renamed widget or one of another
    // class counts as missing. EXPECT is used because ASSERT returns without a value and cannot
    // stand in a function that returns one.
    T* widget = FForm->Form().Widget()->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Clicks Convert and answers the message box's text.
  QString Convert() {
    QString text;
    // The click does not return while the message box is open, so the box is read by the second
    // function, which runs during the click and leaves its text in the captured variable.
    tests::WithModal([&] { Find<QPushButton>("bnTest")->click(); },
                     [&](QWidget* modal) { text = tests::TakeMessage(modal); });
    return text;
  }

  // Declared before the form so that it is destroyed after it: the folder is still there while the
  // form is torn down.
  tests::ProgramFolder FFolder;
  std::unique_ptr<frontend::TForm1> FForm;
};

}  // namespace

TEST_F(DialogTest, StartsWithItsDesignValues) {
  QWidget* form = FForm->Form().Widget();
  EXPECT_EQ(form->windowTitle(), "Kestrova ActiveX test");
  EXPECT_EQ(form->size(), QSize(454, 186));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());  // not resizable
  // Later tests rely on this value: the converter's error text quotes it, and cancelling the file
  // dialog must leave it in place.
  EXPECT_EQ(Find<QLineEdit>("edSrc")->text(), "c:\\Source.PDF");
  EXPECT_EQ(Find<QLineEdit>("edDest")->text(), "c:\\Dest.jpg");
  EXPECT_EQ(Find<QLineEdit>("edParams")->text(), "-cjpg");
  EXPECT_EQ(Find<QPushButton>("bnTest")->text(), "Convert");
  EXPECT_EQ(Find<QPushButton>("bnTest")->geometry(), QRect(368, 132, 75, 25));
  EXPECT_EQ(Find<QLineEdit>("edSrc")->geometry(), QRect(56, 8, 385, 21));
  EXPECT_EQ(Find<QToolButton>("edSrcButton")->size(), QSize(19, 17));
  EXPECT_EQ(Find<QToolButton>("edDestButton")->text(), "...");
  EXPECT_EQ(Find<QLabel>("Label10")->text(), "Please, find the full list of command line parameters");
  EXPECT_EQ(Find<QLabel>("ElURLLabel1")->text(), "here");
  EXPECT_TRUE(Find<QLabel>("ElURLLabel1")->font().underline());
  EXPECT_EQ(Find<QLabel>("Label11")->text(), "launch KestrovaX.exe");
}

TEST_F(DialogTest, TabOrderRunsParamsSourceDestConvert) {
  // The next widget that Tab reaches; each file button comes right after its edit.
  auto nextTabStop = [](QWidget* widget) {
    // The focus chain also holds labels and other widgets that Tab skips, so it is followed until
    // one accepts Tab. The mask is compared with TabFocus itself because policies combine bits:
    // StrongFocus contains TabFocus and passes, ClickFocus does not. The chain is a ring, so the
    // search ends at the latest on the widget it began with, if that one takes Tab.
    do widget = widget->nextInFocusChain();
    while ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus);
    return widget;
  };
  // The walk starts at the parameters edit, although the source edit is the one placed near the
  // top of the form.
  EXPECT_EQ(nextTabStop(Find<QLineEdit>("edParams")), Find<QLineEdit>("edSrc"));
  EXPECT_EQ(nextTabStop(Find<QLineEdit>("edSrc")), Find<QToolButton>("edSrcButton"));
  EXPECT_EQ(nextTabStop(Find<QToolButton>("edSrcButton")), Find<QLineEdit>("edDest"));
  EXPECT_EQ(nextTabStop(Find<QLineEdit>("edDest")), Find<QToolButton>("edDestButton"));
  EXPECT_EQ(nextTabStop(Find<QToolButton>("edDestButton")), Find<QPushButton>("bnTest"));
}

TEST_F(DialogTest, ConvertShowsCompleteAndWritesTheDestination) {
  FFolder.PlaceConverter("kestrova_plugin");
  // A few bytes are enough, since the plugin copies this source to the .jpg destination unchanged.
  tests::WriteFileText(FFolder.Path() / "in.pdf", "%PDF");
  Find<QLineEdit>("edSrc")->setText(QString::fromStdString((FFolder.Path() / "in.pdf").string()));
  Find<QLineEdit>("edDest")->setText(QString::fromStdString((FFolder.Path() / "out.jpg").string()));
  EXPECT_EQ(Convert(), "Convert complete!");
  EXPECT_EQ(tests::ReadFileText(FFolder.Path() / "out.jpg"), "%PDF");
}

// The whole road: an HTML file in, "Convert complete!", a valid PDF file out.
TEST_F(DialogTest, ConvertTurnsAnHtmlFileIntoAValidPdf) {
  FFolder.PlaceConverter("kestrova_plugin");
  const std::filesystem::path src = FFolder.Path() / "notes.html", dst = FFolder.Path() / "notes.pdf";
  tests::WriteFileText(src, "<html><body><h1>Meeting notes</h1><p>Budget approved for the spring term.</p></body></html>");
  Find<QLineEdit>("edSrc")->setText(QString::fromStdString(src.string()));
  Find<QLineEdit>("edDest")->setText(QString::fromStdString(dst.string()));
  // The design value -cjpg would otherwise go along with a conversion meant to give a PDF.
  Find<QLineEdit>("edParams")->setText("");
  EXPECT_EQ(Convert(), "Convert complete!");
  EXPECT_EQ(tests::ReadFileText(dst).substr(0, 5), "%PDF-");
  // 2>&1 joins both output streams, so the sentence is found whichever one qpdf writes it to.
  EXPECT_NE(tests::CommandOutput("qpdf --check '" + dst.string() + "' 2>&1")
                .find("No syntax or stream encoding errors found"),
            std::string::npos);
  // The final dash makes pdftotext write to standard output, where the test can read it.
  const std::string text = tests::CommandOutput("pdftotext '" + dst.string() + "' -");
  EXPECT_NE(text.find("Meeting notes"), std::string::npos) << text;
  EXPECT_NE(text.find("Budget approved for the spring term."), std::string::npos) << text;
  // A source the library cannot read gives the converter's error text.
  tests::WriteFileText(src, "");
  // Removes the PDF of the first conversion, so that the second starts without a destination file.
  std::filesystem::remove(dst);
  EXPECT_EQ(Convert(), QString::fromStdString("Cannot convert " + src.string()));
}

// Any source a reader is registered for takes the same road: a two-page TIFF becomes a
// PDF of two pictures, and an HTML file of them.
TEST_F(DialogTest, ConvertTurnsATiffPictureIntoAPdfAndHtml) {
  FFolder.PlaceConverter("kestrova_plugin");
  const std::filesystem::path src = FFolder.Path() / "scan.tif", dst = FFolder.Path() / "scan.pdf";
  // Works on a copy in the temporary folder, so the shared test data is never the file being
  // converted.
  tests::WriteFileText(src, tests::ReadFileText(tests::DataDir() / "office" / "two-pages.tif"));
  Find<QLineEdit>("edSrc")->setText(QString::fromStdString(src.string()));
  Find<QLineEdit>("edDest")->setText(QString::fromStdString(dst.string()));
  Find<QLineEdit>("edParams")->setText("");
  EXPECT_EQ(Convert(), "Convert complete!");
  EXPECT_NE(tests::CommandOutput("qpdf --check '" + dst.string() + "' 2>&1")
                .find("No syntax or stream encoding errors found"),
            std::string::npos);
  const std::string images = tests::CommandOutput("pdfimages -list '" + dst.string() + "'");
  // One row per picture after the two heading lines.
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 4) << images;
  const std::filesystem::path html = FFolder.Path() / "scan.html";
  // Only the destination differs from the first click, so its name alone must turn the output from
  // PDF into HTML.
  Find<QLineEdit>("edDest")->setText(QString::fromStdString(html.string()));
  EXPECT_EQ(Convert(), "Convert complete!");
  // The three bytes are the UTF-8 byte order mark, which has to come before the first tag.
  EXPECT_TRUE(tests::ReadFileText(html).starts_with("\xEF\xBB\xBF<style>")) << tests::ReadFileText(html).substr(0, 40);
}

// A .docx source takes the conversion entry too: its text comes back from the PDF.
TEST_F(DialogTest, ConvertTurnsADocxFileIntoAValidPdf) {
  FFolder.PlaceConverter("kestrova_plugin");
  const std::filesystem::path src = FFolder.Path() / "report.docx", dst = FFolder.Path() / "report.pdf";
  tests::WriteFileText(src, tests::ReadFileText(tests::DataDir() / "office" / "docx" / "python-docx.docx"));
  Find<QLineEdit>("edSrc")->setText(QString::fromStdString(src.string()));
  Find<QLineEdit>("edDest")->setText(QString::fromStdString(dst.string()));
  Find<QLineEdit>("edParams")->setText("");
  EXPECT_EQ(Convert(), "Convert complete!");
  EXPECT_EQ(tests::ReadFileText(dst).substr(0, 5), "%PDF-");
  // The signature above shows only how the file begins; qpdf reads its whole structure.
  EXPECT_NE(tests::CommandOutput("qpdf --check '" + dst.string() + "' 2>&1")
                .find("No syntax or stream encoding errors found"),
            std::string::npos);
  const std::string text = tests::CommandOutput("pdftotext '" + dst.string() + "' -");
  // Finding the words again shows that the PDF holds real text and not just a picture of the page.
  EXPECT_NE(text.find("Heading one"), std::string::npos) << text;
  EXPECT_NE(text.find("Last paragraph"), std::string::npos) << text;
}

TEST_F(DialogTest, ConvertShowsTheConverterErrorTextUnchanged) {
  FFolder.PlaceConverter("kestrova_plugin");
  // Nothing is typed first: the design source path names no existing file here, and the
  // converter's text must appear without any addition.
  EXPECT_EQ(Convert(), "Source file not found: c:\\Source.PDF");
  Find<QLineEdit>("edParams")->setText("-counting");
  EXPECT_EQ(Convert(), "error text 2");
}

TEST_F(DialogTest, UnregisteredConverterShowsTheCreationMessage) {
  // No converter is placed and the folder's registration is empty, so both ways to an object fail
  // and the message of the second is shown.
  EXPECT_EQ(Convert(), "Class not registered, ClassID: {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}");
}

TEST_F(DialogTest, CancellingAFileDialogLeavesTheEdit) {
  tests::WithModal([&] { Find<QToolButton>("edSrcButton")->click(); },
                   [](QWidget* modal) {
                     // The cast works only while the form opens Qt's own QFileDialog as the modal
                     // window; any other window gives null and stops the handler.
                     auto* dialog = qobject_cast<QFileDialog*>(modal);
                     ASSERT_NE(dialog, nullptr);
                     EXPECT_EQ(dialog->windowTitle(), "Open file to convert");
                     dialog->reject();
                   });
  EXPECT_EQ(Find<QLineEdit>("edSrc")->text(), "c:\\Source.PDF");
}

TEST_F(DialogTest, ConfirmingASaveDialogFillsTheEdit) {
  // This file does not exist, as is usual for a destination: the save dialog must accept a new
  // name and hand back its full path.
  const QString chosen = QString::fromStdString((FFolder.Path() / "chosen.png").string());
  tests::WithModal([&] { Find<QToolButton>("edDestButton")->click(); },
                   [&](QWidget* modal) {
                     auto* dialog = qobject_cast<QFileDialog*>(modal);
                     ASSERT_NE(dialog, nullptr);
                     EXPECT_EQ(dialog->windowTitle(), "Save converted file as");
                     dialog->selectFile(chosen);
                     static_cast<QDialog*>(dialog)->accept();  // public in QDialog; runs QFileDialog's override
                   });
  EXPECT_EQ(Find<QLineEdit>("edDest")->text(), chosen);
}
