// Takes the README's picture: the real window, after typing a number and
// pressing Enter as a user would, captured from the display server.
// Usage: pevro_screenshot NUMBER OUTPUT.png (run in the data file's folder).
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "Unit1.h"
#include "application.h"

int main(int argc, char** argv) {
  vcl::TApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NUMBER OUTPUT.png\n", argv[0]);
    return 2;
  }
  application.SetExceptionText(ErrorDisplayText);
  application.CreateForm(Form1);
  Form1->show();
  if (!QTest::qWaitForWindowExposed(Form1)) return 1;
  Form1->activateWindow();
  Form1->Edit1->setFocus();
  QTest::keyClicks(Form1->Edit1, QString::fromLocal8Bit(argv[1]));
  QTest::keyClick(Form1->Edit1, Qt::Key_Return);
  QTest::qWait(300);
  const QPixmap shot = Form1->screen()->grabWindow(Form1->winId());
  if (!shot.save(QString::fromLocal8Bit(argv[2]))) return 1;
  std::printf("%s: %s %s %s %s\n", argv[2], qPrintable(Form1->Edit2->text()), qPrintable(Form1->Edit6->text()),
              qPrintable(Form1->Edit3->text()), qPrintable(Form1->Edit4->text()));
  return 0;
}
