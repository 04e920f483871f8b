// Shared by the front end's tests: the application object, the stand-in
// converters, a private registration file, and driving modal windows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace tests {

inline QApplication& EnsureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "frontend_tests";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

// variant: "kestrova_plugin", "kestrova_plugin_case" or "kestrova_plugin_noexport".
inline std::filesystem::path PluginPath(const std::string& variant) {
  return std::filesystem::path(TEST_PLUGIN_DIR) / (variant + ".so");
}

// A program folder with nothing in it, and a registration file of its own.
class ProgramFolder {
 public:
  ProgramFolder() {
    std::filesystem::create_directories(FConfig.Path());
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
  }
  ~ProgramFolder() { unsetenv("XDG_CONFIG_HOME"); }
  const std::filesystem::path& Path() const { return FFolder.Path(); }
  std::u16string Text() const;
  // Puts a stand-in converter beside the program under the given name.
  void PlaceConverter(const std::string& variant, const std::string& name = "Kestrova.64.dll") const {
    std::filesystem::copy_file(PluginPath(variant), FFolder.Path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  TempDir FFolder;
  TempDir FConfig;
};

inline std::u16string ProgramFolder::Text() const {
  QString path = QString::fromStdString(FFolder.Path().string() + "/");
  return std::u16string(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
}

// Runs action; when a modal window opens, handle gets it (and must close it).
inline void WithModal(const std::function<void()>& action, const std::function<void(QWidget*)>& handle) {
  bool handled = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !handled) {
      handled = true;
      handle(modal);
    }
  });
  poll.start();
  action();
  poll.stop();
}

// The text of the program's message box, closed then with its OK button. Any other
// modal window is a failure, and is closed too so that the test goes on.
inline QString TakeMessage(QWidget* modal) {
  auto* text = modal->objectName() == "MessageBox" ? modal->findChild<QTextEdit*>("MessageText") : nullptr;
  auto* buttons = modal->findChild<QDialogButtonBox*>();
  QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
  if (!text || !ok) {
    ADD_FAILURE() << "not the message box: " << modal->metaObject()->className();
    modal->close();
    return {};
  }
  const QString message = text->toPlainText();
  ok->click();
  return message;
}

}  // namespace tests
