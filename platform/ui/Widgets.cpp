#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/rtl/Exception.h"

namespace platform::ui {

namespace {

QString ToQ(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

String FromQ(const QString& text) {
  return String(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

QRect ScreenArea() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return QRect(0, 0, 800, 600);
}

void CenterWidget(QWidget* widget) {
  QRect frame = widget->frameGeometry();
  frame.moveCenter(ScreenArea().center());
  widget->move(frame.topLeft());
}

// The Windows dialog faces are not installed here. Each is drawn with an installed
// face, loaded from its file so that the choice does not depend on the font
// configuration, at the height at which the design's texts fit the boxes the design
// made for them. "MS Sans Serif" is a bitmap face narrower than Liberation Sans
// (Arial's metrics): at the design's 11 pixels the longest text of the dialog runs
// 252 pixels in its 239-pixel box, at 10 pixels 228.
struct StandInFace {
  std::u16string_view face;
  const char* file;
  const char* family;
  int heightNumerator;  // stand-in height = design height * numerator / denominator
  int heightDenominator;
};

constexpr StandInFace kStandInFaces[] = {
    {u"MS Sans Serif", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "Liberation Sans", 10, 11},
};

QString LoadedFamily(const StandInFace& standIn) {
  // Loaded once per process; when the file is missing the family is taken by name.
  static QHash<QString, QString> loaded;
  const QString file = QString::fromUtf8(standIn.file);
  auto it = loaded.find(file);
  if (it == loaded.end()) {
    QString family = QString::fromUtf8(standIn.family);
    const int id = QFontDatabase::addApplicationFont(file);
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
      family = QFontDatabase::applicationFontFamilies(id).front();
    it = loaded.insert(file, family);
  }
  return *it;
}

QFont StandInFont(std::u16string_view face, int pixelHeight) {
  for (const StandInFace& standIn : kStandInFaces) {
    if (face != standIn.face) continue;
    QFont font(LoadedFamily(standIn));
    font.setPixelSize(std::max(1, pixelHeight * standIn.heightNumerator / standIn.heightDenominator));
    return font;
  }
  QFont font(ToQ(face));
  font.setPixelSize(pixelHeight);
  return font;
}

// Enter and keypad Enter press the focused button, as they do on the platform
// the dialog comes from; the toolkit leaves them to a dialog's default button.
template <class ButtonBase>
class EnterPressButton : public ButtonBase {
 public:
  using ButtonBase::ButtonBase;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (!event->isAutoRepeat()) this->click();
      event->accept();
      return;
    }
    ButtonBase::keyPressEvent(event);
  }
};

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
      : QLineEdit(parent), FButton(new EnterPressButton<QToolButton>(this)), FWidth(buttonWidth), FHeight(buttonHeight) {
    FButton->setFixedSize(buttonWidth, buttonHeight);
    FButton->setCursor(Qt::ArrowCursor);
    // Reached with Tab right after its edit and pressed with Enter or Space, so that
    // the file dialogs need no mouse; a click leaves the focus in the edit.
    FButton->setFocusPolicy(Qt::TabFocus);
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

void Form::SetFont(std::u16string_view face, int pixelHeight) { FWidget->setFont(StandInFont(face, pixelHeight)); }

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
  // The form's button face would otherwise make the label draw in the button-text colour.
  label->setForegroundRole(QPalette::WindowText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(palette);
  label->setCursor(Qt::PointingHandCursor);
  // Centred on the line of the plain labels beside it, which keep 2 pixels free below.
  label->setContentsMargins(0, 0, 0, 2);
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
  QWidget::setTabOrder(edit, edit->Button());
  FWidget = edit;
}

Button::Button(Form& parent, std::u16string_view name, std::u16string_view caption) {
  auto* button = new EnterPressButton<QPushButton>(ToQ(caption), parent.Widget());
  button->setObjectName(ToQ(name));
  QObject::connect(button, &QPushButton::clicked, [this] { Dispatch(OnClick); });
  FWidget = button;
}

namespace {

// Room kept free for a window manager's frame around the message box.
constexpr int kWindowFrameAllowance = 48;

// The message box: the text wraps between words, and anywhere inside a word longer
// than the line (a long path); the box never grows past the screen, and a text
// taller than the screen scrolls. The text can be selected and copied.
class MessageDialog : public QDialog {
 public:
  explicit MessageDialog(const QString& text) {
    setObjectName(QStringLiteral("MessageBox"));
    setWindowTitle(QApplication::applicationDisplayName());
    FText = new QTextEdit(this);
    FText->setObjectName(QStringLiteral("MessageText"));
    FText->setReadOnly(true);
    FText->setFrameShape(QFrame::NoFrame);
    FText->setFocusPolicy(Qt::ClickFocus);  // Tab and Enter stay with the OK button
    FText->setLineWrapMode(QTextEdit::WidgetWidth);
    FText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FText->viewport()->setAutoFillBackground(false);
    FText->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitText(*layout, *buttons);
  }

 private:
  void FitText(const QVBoxLayout& layout, const QDialogButtonBox& buttons) {
    const QRect area = ScreenArea();
    const QMargins margins = layout.contentsMargins();
    const int chromeWidth = margins.left() + margins.right() + kWindowFrameAllowance;
    const int chromeHeight =
        margins.top() + margins.bottom() + layout.spacing() + buttons.sizeHint().height() + kWindowFrameAllowance;
    // Half the screen's width reads well; a small screen gives what it has.
    const int maxWidth = std::max(1, std::min(std::max(area.width() / 2, 240), area.width() - chromeWidth));
    const int maxHeight = std::max(1, area.height() - chromeHeight);

    // Measured on a copy: the edit lays its own document out at the edit's width.
    std::unique_ptr<QTextDocument> document(FText->document()->clone());
    document->setDefaultFont(FText->font());
    document->setTextWidth(-1);
    int width = std::min(static_cast<int>(std::ceil(document->size().width())), maxWidth);
    document->setTextWidth(width);
    int height = static_cast<int>(std::ceil(document->size().height()));
    if (height > maxHeight) {
      // The scroll bar takes its width from the text, not from the screen.
      const int bar = FText->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FText);
      width = std::max(1, width - bar);
      document->setTextWidth(width);
      FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      FText->setFixedSize(width + bar, maxHeight);
    } else {
      FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      FText->setFixedSize(width, height);
    }
  }

  QTextEdit* FText;
};

}  // namespace

void ShowMessage(std::u16string_view text) {
  MessageDialog box(ToQ(text));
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
