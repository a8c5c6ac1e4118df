#include "application.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "platform_fonts.h"

namespace vcl {

namespace {

TApplication* g_instance = nullptr;

// Tooltip timing of the platform the window was designed on: a 500 ms pause
// before a tip shows. (How long it stays is each control's tool-tip duration;
// moving from a shown tip straight onto another control is Qt's own
// behaviour, and shows the next tip at once.)
class TimingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// A box that has no owner window of ours and so would open wherever Qt
// guesses; it opens centred on the monitor of the window that was active.
class CentredBox : public QMessageBox {
 public:
  explicit CentredBox(QScreen* screen) : screen_(screen) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (screen_ && !event->spontaneous()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen_->availableGeometry().center());
      move(frame.topLeft());
    }
  }

 private:
  QPointer<QScreen> screen_;
};

QString DefaultExceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

}  // namespace

QString TitleFromProgramPath(const QString& path) {
  QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

TApplication::TApplication(int& argc, char** argv)
    : qt_(std::make_unique<QApplication>(argc, argv)), exception_text_(DefaultExceptionText) {
  g_instance = this;
  title_ = TitleFromProgramPath(QCoreApplication::applicationFilePath());
  // The main form decides when the program ends, not the last window.
  qt_->setQuitOnLastWindowClosed(false);
  QApplication::setStyle(new TimingStyle(QApplication::style()->name()));
  InstallFontSubstitutions();
}

TApplication::~TApplication() {
  delete main_form_.data();
  if (g_instance == this) g_instance = nullptr;
}

TApplication* TApplication::Instance() noexcept { return g_instance; }

int TApplication::Run() {
  if (!main_form_) return 0;
  main_form_->show();
  // A window manager gives a new window the keyboard; without one (a bare X
  // server, a kiosk) the window has to ask, or the first keys typed are lost.
  main_form_->activateWindow();
  return QApplication::exec();
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::MessageBox(const QString& text, const QString& caption) {
  ShowModal(QString::fromLatin1(kMessageBoxName), text, caption, QMessageBox::NoIcon);
}

void TApplication::ShowException(const QString& message) {
  ShowModal(QString::fromLatin1(kErrorBoxName), message, title_, QMessageBox::Critical);
}

void TApplication::ShowModal(const QString& name, const QString& text, const QString& caption, int icon) {
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QScreen* screen = active ? active->screen() : nullptr;

  // No parent: the box belongs to the program, not to the main window.
  CentredBox box(screen);
  box.setObjectName(name);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setIcon(static_cast<QMessageBox::Icon>(icon));
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  if (!main_form_.isNull() && !main_form_->windowIcon().isNull()) box.setWindowIcon(main_form_->windowIcon());
  box.exec();

  if (active) {
    active->activateWindow();
    if (focus && focus->window() == active) focus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
  try {
    ShowException(exception_text_ ? exception_text_(error) : DefaultExceptionText(error));
  } catch (...) {
    // The display itself failed (out of memory, say); nothing sensible is
    // left to show, and throwing on would take the program down.
  }
}

}  // namespace vcl
