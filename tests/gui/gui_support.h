// What the window tests share: a stand-in user who reads and closes each
// modal box as it comes up, and data folders to query against.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <functional>
#include <string_view>

namespace gui_test {

// One modal box as it was seen while it was up.
struct SeenBox {
  QString object_name;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // texts of the box's buttons
  Qt::WindowModality modality = Qt::NonModal;
  bool has_parent = true;
};

// Polls for the active modal box and presses its OK button, recording what
// it showed. Lives for one test step.
class BoxCloser : public QObject {
  Q_OBJECT

 public:
  // `while_up` runs once per box before it is closed: a test can try to
  // reach the main window from there.
  explicit BoxCloser(std::function<void()> while_up = {});
  const QVector<SeenBox>& seen() const { return seen_; }

 private:
  void Poll();
  void PollOnce();
  bool polling_ = false;
  std::function<void()> while_up_;
  QTimer timer_;
  QVector<SeenBox> seen_;
};

// A throw-away folder; `write_data` stores UTF-8 text as the GBK data file.
class DataFolder {
 public:
  DataFolder();
  QString path() const { return dir_.path(); }
  void write_data(std::string_view utf8_lines) const;
  void write_bytes(const QString& name, const QByteArray& bytes) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace gui_test

// A Qt Test main that runs under our application object, as the program does.
#define PEVRO_GUI_TEST_MAIN(TestClass)                                  \
  int main(int argc, char** argv) {                                      \
    vcl::TApplication application(argc, argv);                           \
    application.SetExceptionText(ErrorDisplayText);                      \
    TestClass test;                                                      \
    return QTest::qExec(&test, argc, argv);                              \
  }
