// The dialog's remembered values, through the real widgets (offscreen).
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/ComStatus.h"
#include "frontend/uTessivo.h"
#include "platform/ui/Widgets.h"
#include "tests/frontend/FrontendTestSupport.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { tests::EnsureApplication(); }

  std::unique_ptr<frontend::TForm1> MakeForm() {
    auto form = std::make_unique<frontend::TForm1>(FFolder.Text());
    form->Show();
    return form;
  }
  static QLineEdit* Edit(frontend::TForm1& form, const char* name) {
    auto* edit = form.Form().Widget()->findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name;
    return edit;
  }
  // Clicks Convert; answers the message box's text, empty when none opened.
  static QString Convert(frontend::TForm1& form) {
    QString text;
    tests::WithModal([&] { form.Form().Widget()->findChild<QPushButton*>("bnTest")->click(); },
                     [&](QWidget* modal) { text = tests::TakeMessage(modal); });
    return text;
  }
  std::filesystem::path SettingsFile() const { return FFolder.Path() / "Tessivo.xml"; }

  tests::ProgramFolder FFolder;
};

const char kDesignFile[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<!-- created by Brindlewick XML package -->\r\n"
    "  <ConvertFile Source=\"c:\\Source.PDF\" Dest=\"c:\\Dest.jpg\" Param=\"-cjpg\" />\r\n";

}  // namespace

TEST_F(SettingsTest, FirstStartShowsTheDesignTextsAndCreatesNoFile) {
  auto form = MakeForm();
  EXPECT_EQ(Edit(*form, "edSrc")->text(), "c:\\Source.PDF");
  EXPECT_EQ(Edit(*form, "edDest")->text(), "c:\\Dest.jpg");
  EXPECT_EQ(Edit(*form, "edParams")->text(), "-cjpg");
  form.reset();
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(SettingsTest, AFailingConvertStillSavesAndTheNextStartShowsTheValues) {
  auto form = MakeForm();
  // No converter anywhere: the conversion fails after the settings are written.
  EXPECT_EQ(Convert(*form), "Class not registered, ClassID: {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}");
  EXPECT_EQ(tests::ReadFileText(SettingsFile()), kDesignFile);

  Edit(*form, "edSrc")->setText("/data/in \"1\" & <2>.pdf");
  Edit(*form, "edDest")->setText("/data/out.png");
  Edit(*form, "edParams")->setText("-cpng -r300");
  Convert(*form);
  form.reset();
  EXPECT_EQ(tests::ReadFileText(SettingsFile()),
            "<?xml version=\"1.0\"?>\r\n"
            "<!-- created by Brindlewick XML package -->\r\n"
            "  <ConvertFile Source=\"/data/in &quot;1&quot; &amp; &lt;2&gt;.pdf\" Dest=\"/data/out.png\" "
            "Param=\"-cpng -r300\" />\r\n");

  auto next = MakeForm();
  EXPECT_EQ(Edit(*next, "edSrc")->text(), "/data/in \"1\" & <2>.pdf");
  EXPECT_EQ(Edit(*next, "edDest")->text(), "/data/out.png");
  EXPECT_EQ(Edit(*next, "edParams")->text(), "-cpng -r300");
}

TEST_F(SettingsTest, AnEmptyValueKeepsTheDesignText) {
  tests::WriteFileText(SettingsFile(), "<ConvertFile Source=\"\" Dest=\"d.jpg\"/>");
  auto form = MakeForm();
  EXPECT_EQ(Edit(*form, "edSrc")->text(), "c:\\Source.PDF");
  EXPECT_EQ(Edit(*form, "edDest")->text(), "d.jpg");
  EXPECT_EQ(Edit(*form, "edParams")->text(), "-cjpg");
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenDoesNotStopTheConversion) {
  auto form = MakeForm();
  tests::WriteFileText(FFolder.Path() / "blocker", "x");
  form->SettingsFolder = platform::Utf8ToString((FFolder.Path() / "blocker" / "sub").string());
  EXPECT_EQ(Convert(*form), "Class not registered, ClassID: {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}");
}

TEST_F(SettingsTest, ASettingsFileTooLargeToReadSaysSoAndNamesTheLimit) {
  tests::WriteFileText(SettingsFile(), std::string(4 * 1024 * 1024 + 1, ' '));
  QString created;
  std::unique_ptr<frontend::TForm1> form;
  tests::WithModal([&] { form = MakeForm(); }, [&](QWidget* modal) { created = tests::TakeMessage(modal); });
  EXPECT_TRUE(created.endsWith("Tessivo.xml\". The file is larger than 4194304 bytes.")) << created.toStdString();
  EXPECT_TRUE(created.startsWith("Cannot read file \"")) << created.toStdString();
  ASSERT_TRUE(form);
  EXPECT_EQ(Convert(*form), created);
}

TEST_F(SettingsTest, ASettingsFileThatExistsButCannotBeOpenedGivesCatastrophicFailure) {
  std::filesystem::create_symlink("Tessivo.xml", SettingsFile());  // a link to itself
  // At creation: the application shows the message and the form comes up with its design texts.
  QString created;
  std::unique_ptr<frontend::TForm1> form;
  tests::WithModal([&] { form = MakeForm(); }, [&](QWidget* modal) { created = tests::TakeMessage(modal); });
  EXPECT_EQ(created, "Catastrophic failure");
  ASSERT_TRUE(form);
  EXPECT_EQ(Edit(*form, "edSrc")->text(), "c:\\Source.PDF");

  // At Convert: the handler raises before any conversion...
  try {
    form->bnTestClick();
    ADD_FAILURE() << "no exception";
  } catch (const base::EOleStatusError& e) {
    EXPECT_EQ(e.Message(), u"Catastrophic failure");
  }
  // ...and through the button, the one message shown is the settings error, not a conversion result.
  EXPECT_EQ(Convert(*form), "Catastrophic failure");
}

TEST_F(SettingsTest, NamesOutsideTheCodePageComeBackWhole) {
  // Cyrillic, CJK and an emoji (a surrogate pair), beside characters the code page holds.
  const QString source = QString::fromUtf8("/data/Привет мир.pdf");
  const QString dest = QString::fromUtf8("/data/文件 résumé.png");
  const QString params = QString::fromUtf8("-cpng 😀");
  auto form = MakeForm();
  Edit(*form, "edSrc")->setText(source);
  Edit(*form, "edDest")->setText(dest);
  Edit(*form, "edParams")->setText(params);
  Convert(*form);
  form.reset();
  EXPECT_EQ(tests::ReadFileText(SettingsFile()),
            "<?xml version=\"1.0\"?>\r\n"
            "<!-- created by Brindlewick XML package -->\r\n"
            "  <ConvertFile Source=\"/data/&#x41F;&#x440;&#x438;&#x432;&#x435;&#x442; &#x43C;&#x438;&#x440;.pdf\" "
            "Dest=\"/data/&#x6587;&#x4EF6; r\xE9sum\xE9.png\" Param=\"-cpng &#x1F600;\" />\r\n");

  auto next = MakeForm();
  EXPECT_EQ(Edit(*next, "edSrc")->text(), source);
  EXPECT_EQ(Edit(*next, "edDest")->text(), dest);
  EXPECT_EQ(Edit(*next, "edParams")->text(), params);
}
