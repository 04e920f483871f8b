#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "platform/rtl/Exception.h"

namespace platform::ui {

namespace {

QString ToQ(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

String FromQ(const QString& text) {
  return String(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void CenterWidget(QWidget* widget) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    QRect frame = widget->frameGeometry();
    frame.moveCenter(area.center());
    widget->move(frame.topLeft());
  }
}

// Runs an event handler; what escapes it is shown, as the application does.
void Dispatch(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

class ClickLabel : public QLabel {
 public:
  explicit ClickLabel(QWidget* parent, std::function<void()>& onClick) : QLabel(parent), FOnClick(onClick) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Dispatch(FOnClick);
    QLabel::mouseReleaseEvent(event);
  }

 private:
  std::function<void()>& FOnClick;
};

// Keeps the button at the right edge whatever the edit's size.
class LineEditWithButton : public QLineEdit {
 public:
  LineEditWithButton(QWidget* parent, int buttonWidth, int buttonHeight)
      : QLineEdit(parent), FButton(new QToolButton(this)), FWidth(buttonWidth), FHeight(buttonHeight) {
    FButton->setFixedSize(buttonWidth, buttonHeight);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setFocusPolicy(Qt::NoFocus);
    setTextMargins(0, 0, buttonWidth, 0);
  }
  QToolButton* Button() const { return FButton; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    FButton->move(width() - FWidth - 2, (height() - FHeight) / 2);
  }

 private:
  QToolButton* FButton;
  int FWidth;
  int FHeight;
};

}  // namespace

struct Application::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

Application::Application(int& argc, char** argv) : FImpl(std::make_unique<Impl>(argc, argv)) {}
Application::~Application() = default;
int Application::Run() { return FImpl->app.exec(); }

Control::~Control() = default;

void Control::SetBounds(int left, int top, int width, int height) {
  FWidget->setGeometry(left, top, width, height);
}

Form::Form(std::u16string_view name) {
  FWidget = new QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                     Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  FWidget->setObjectName(ToQ(name));
  FWidget->setAttribute(Qt::WA_DeleteOnClose, false);
  // The system's button face.
  FWidget->setBackgroundRole(QPalette::Button);
  FWidget->setAutoFillBackground(true);
}

Form::~Form() { delete FWidget; }

void Form::SetCaption(std::u16string_view caption) { FWidget->setWindowTitle(ToQ(caption)); }

void Form::SetFixedClientSize(int width, int height) { FWidget->setFixedSize(width, height); }

void Form::SetFont(std::u16string_view face, int pixelHeight) {
  // Windows dialog faces are not installed here: take their metric-compatible stand-ins.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont font(ToQ(face));
  font.setPixelSize(pixelHeight);
  FWidget->setFont(font);
}

void Form::CenterOnScreen() { CenterWidget(FWidget); }

void Form::Show() { FWidget->show(); }

Label::Label(Form& parent, std::u16string_view name, std::u16string_view caption) {
  auto* label = new QLabel(ToQ(caption), parent.Widget());
  label->setObjectName(ToQ(name));
  label->setContentsMargins(0, 0, 0, 2);
  FWidget = label;
}

void Label::SetTransparent(bool transparent) {
  FWidget->setAutoFillBackground(!transparent);
  FWidget->setAttribute(Qt::WA_TranslucentBackground, transparent);
}

LinkLabel::LinkLabel(Form& parent, std::u16string_view name, std::u16string_view caption) {
  auto* label = new ClickLabel(parent.Widget(), OnClick);
  label->setObjectName(ToQ(name));
  label->setText(ToQ(caption));
  QFont font = parent.Widget()->font();
  font.setUnderline(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(palette);
  label->setCursor(Qt::PointingHandCursor);
  FWidget = label;
}

Edit::Edit(Form& parent, std::u16string_view name, std::u16string_view text) {
  auto* edit = new QLineEdit(ToQ(text), parent.Widget());
  edit->setObjectName(ToQ(name));
  FWidget = edit;
}

String Edit::Text() const { return FromQ(static_cast<QLineEdit*>(FWidget)->text()); }

void Edit::SetText(std::u16string_view text) { static_cast<QLineEdit*>(FWidget)->setText(ToQ(text)); }

ButtonEdit::ButtonEdit(Form& parent, std::u16string_view name, std::u16string_view text,
                       std::u16string_view buttonCaption, int buttonWidth, int buttonHeight)
{
  auto* edit = new LineEditWithButton(parent.Widget(), buttonWidth, buttonHeight);
  edit->setObjectName(ToQ(name));
  edit->setText(ToQ(text));
  edit->setCursor(Qt::IBeamCursor);
  edit->Button()->setObjectName(ToQ(name) + QStringLiteral("Button"));
  edit->Button()->setText(ToQ(buttonCaption));
  QObject::connect(edit->Button(), &QToolButton::clicked, [this] { Dispatch(OnButtonClick); });
  FWidget = edit;
}

Button::Button(Form& parent, std::u16string_view name, std::u16string_view caption) {
  auto* button = new QPushButton(ToQ(caption), parent.Widget());
  button->setObjectName(ToQ(name));
  QObject::connect(button, &QPushButton::clicked, [this] { Dispatch(OnClick); });
  FWidget = button;
}

void ShowMessage(std::u16string_view text) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(ToQ(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.adjustSize();
  CenterWidget(&box);
  box.exec();
}

void ShowException(const std::exception& error) {
  if (const auto* exception = dynamic_cast<const Exception*>(&error)) {
    ShowMessage(exception->Message());
  } else {
    ShowMessage(Utf8ToString(error.what()));
  }
}

namespace {

bool ExecuteFileDialog(std::u16string_view title, String& fileName, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(nullptr, ToQ(title));
  dialog.setObjectName(QStringLiteral("FileDialog"));
  // Our own dialog, so that it behaves the same everywhere (and offscreen).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Otherwise the toolkit's defaults: the open dialog also takes a name that does not exist yet.
  dialog.setAcceptMode(mode);
  dialog.selectFile(ToQ(fileName));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  fileName = FromQ(files.front());
  return true;
}

}  // namespace

bool ExecuteOpenDialog(std::u16string_view title, String& fileName) {
  return ExecuteFileDialog(title, fileName, QFileDialog::AcceptOpen);
}

bool ExecuteSaveDialog(std::u16string_view title, String& fileName) {
  return ExecuteFileDialog(title, fileName, QFileDialog::AcceptSave);
}

}  // namespace platform::ui
