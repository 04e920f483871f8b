// What the dialog needs of a widget toolkit: a fixed-size form, labels, a link
// label, edits (with and without a button), a push button, the message box and the
// file dialogs. Built over Qt Widgets; no toolkit header leaks out of here.
// Each control's object name is its design name, so tests can find the real widget.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "platform/rtl/String.h"

class QWidget;

namespace platform::ui {

// The application object; exactly one, created before any form.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  int Run();  // the message loop, until the last window closes

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

class Form;

class Control {
 public:
  virtual ~Control();
  void SetBounds(int left, int top, int width, int height);
  QWidget* Widget() const { return FWidget; }

 protected:
  Control() = default;
  QWidget* FWidget = nullptr;  // owned by the Qt parent
};

class Form : public Control {
 public:
  explicit Form(std::u16string_view name);
  ~Form() override;
  void SetCaption(std::u16string_view caption);
  // A dialog border: fixed client size, no minimise or maximise.
  void SetFixedClientSize(int width, int height);
  void SetFont(std::u16string_view face, int pixelHeight);
  void CenterOnScreen();
  void Show();
};

class Label : public Control {
 public:
  Label(Form& parent, std::u16string_view name, std::u16string_view caption);
  void SetTransparent(bool transparent);
};

class LinkLabel : public Control {
 public:
  LinkLabel(Form& parent, std::u16string_view name, std::u16string_view caption);
  std::function<void()> OnClick;
};

class Edit : public Control {
 public:
  Edit(Form& parent, std::u16string_view name, std::u16string_view text);
  String Text() const;
  void SetText(std::u16string_view text);

 protected:
  Edit() = default;
};

// An edit with a small button at its right edge; the button is the tab stop after
// the edit.
class ButtonEdit : public Edit {
 public:
  ButtonEdit(Form& parent, std::u16string_view name, std::u16string_view text, std::u16string_view buttonCaption,
             int buttonWidth, int buttonHeight);
  std::function<void()> OnButtonClick;
};

class Button : public Control {
 public:
  Button(Form& parent, std::u16string_view name, std::u16string_view caption);
  std::function<void()> OnClick;
};

// A modal message with one OK button, centred on the screen.
void ShowMessage(std::u16string_view text);

// The application's display of an error that escaped an event handler: its
// message in the message box. Every control's event runs under this.
void ShowException(const std::exception& error);

// Modal file dialogs; on confirmation fileName receives the choice and true is
// answered, on cancel fileName is left as it was.
bool ExecuteOpenDialog(std::u16string_view title, String& fileName);
bool ExecuteSaveDialog(std::u16string_view title, String& fileName);

}  // namespace platform::ui
