// The application object: owns Qt's application, names the program, runs the
// message loop until the main form closes, and shows the program's modal
// boxes, the central error display among them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QApplication;

namespace vcl {

// "C:/x/Pevro.Setup.exe" gives "Pevro": the file name without its folder,
// cut before the first ".", every character after the first in lower case.
QString TitleFromProgramPath(const QString& path);

class TApplication : public QObject {
  Q_OBJECT

 public:
  // Object names of the boxes, so a test (or an accessibility tool) can tell
  // a plain message from the error display.
  static constexpr const char* kMessageBoxName = "vclMessageBox";
  static constexpr const char* kErrorBoxName = "vclErrorBox";

  // Turns an escaped exception into the text of the error display.
  using ExceptionText = std::function<QString(std::exception_ptr)>;

  TApplication(int& argc, char** argv);
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  static TApplication* Instance() noexcept;

  QString Title() const { return title_; }

  // Creates a form; the first one created becomes the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = new Form();
    if (!main_form_) main_form_ = reference;
  }
  QWidget* MainForm() const { return main_form_; }

  // Shows the main form and dispatches events until the main form closes.
  int Run();
  // Ends the message loop; a closing main form calls this.
  void Terminate();

  // Modal box: the text, the caption, an OK button, no icon. Every window of
  // the program is disabled while it is up; afterwards the window that was
  // active and its focused control get the focus back.
  void MessageBox(const QString& text, const QString& caption);

  // The central error display: captioned with the title, stop icon, OK.
  void ShowException(const QString& message);

  // Runs an event handler. Whatever it throws goes to the error display and
  // the program carries on: an exception must never unwind through Qt.
  void Guard(const std::function<void()>& handler) noexcept;

  void SetExceptionText(ExceptionText text) { exception_text_ = std::move(text); }

 private:
  void ShowModal(const QString& name, const QString& text, const QString& caption, int icon);
  void HandleException(std::exception_ptr error) noexcept;

  std::unique_ptr<QApplication> qt_;
  QString title_;
  QPointer<QWidget> main_form_;
  ExceptionText exception_text_;
};

// The one application object, as handlers reach it.
inline TApplication* Application() noexcept { return TApplication::Instance(); }

}  // namespace vcl
