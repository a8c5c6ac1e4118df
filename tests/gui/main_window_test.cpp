// The main window as a user meets it: its layout, its keys, its boxes and
// what a query leaves behind.
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <memory>
#include <stdexcept>

#include "Unit1.h"
#include "application.h"
#include "gui_support.h"
#include "io_failure.h"
#include "pevro_version.h"

#include <cerrno>

using gui_test::BoxCloser;
using gui_test::DataFolder;

namespace {

constexpr std::string_view kData =
    "1300000 1300999 广东 深圳 0755 中国联通\n"
    "1391234 1391234 江苏 南京 025 中国移动\n";

// A file system whose open fails the way `fail` says.
class FailingFiles final : public pevro::DataFileSystem {
 public:
  explicit FailingFiles(std::function<void()> fail) : fail_(std::move(fail)) {}
  std::optional<std::string> find_data_file() override { return std::string("pevro.dat"); }
  std::unique_ptr<pevro::ByteSource> open(const std::string&) override {
    fail_();
    return nullptr;
  }

 private:
  std::function<void()> fail_;
};

struct Window {
  explicit Window(pevro::DataFileSystem* files) : form(files) {
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
  }
  TForm1 form;
};

QStringList Results(const TForm1& f) {
  return {f.Edit2->text(), f.Edit6->text(), f.Edit3->text(), f.Edit4->text()};
}

const QStringList kFound = {"江苏", "南京", "025", "中国移动"};

// The build's version, as both captions show it.
QString Version() {
  return QString::fromUtf8(pevro::kVersion.data(), static_cast<qsizetype>(pevro::kVersion.size()));
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void layout_data();
  void layout();
  void window();
  void tab_order();
  void triggers_run_the_query_data();
  void triggers_run_the_query();
  void plain_letters_in_edit_boxes_are_typing();
  void input_box_keeps_its_editing_keys();
  void outcomes_data();
  void outcomes();
  void failures_reach_the_error_display_data();
  void failures_reach_the_error_display();
  void about_box();
  void exit_ends_the_program_data();
  void exit_ends_the_program();
  void result_boxes_refuse_typing_but_copy();
  void resizing_moves_nothing();
  void tooltips();
};

void MainWindowTest::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("pixels");  // font height; 0 for the bevels
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<QString>("hint");

  auto row = [](const char* name, QRect r, const char* text, int px, bool ro = false, const char* hint = "") {
    QTest::newRow(name) << QString::fromLatin1(name) << r << QString::fromUtf8(text) << px << ro
                        << QString::fromLatin1(hint);
  };
  row("Bevel1", {1, 8, 169, 33}, "", 0);
  row("Bevel3", {1, 48, 264, 73}, "", 0);
  row("Label5", {8, 18, 36, 12}, "手机号", 12);
  row("Edit1", {48, 16, 105, 20}, "", 12);
  row("Button1", {176, 11, 43, 25}, "查询&C", 12, false, "^_^");
  row("Button2", {218, 11, 43, 25}, "退出&X", 12, false, "^o^");
  row("Label3", {8, 60, 24, 12}, "省份", 12);
  row("Edit2", {40, 56, 41, 20}, "", 12, true);
  row("Label6", {88, 60, 24, 12}, "城市", 12);
  row("Edit6", {120, 56, 81, 21}, "", 11, true);
  row("Button3", {208, 56, 49, 22}, "关于&A", 12);
  row("Label1", {8, 96, 24, 12}, "区号", 12);
  row("Edit3", {40, 88, 41, 20}, "", 12, true);
  row("Label2", {88, 96, 24, 12}, "卡型", 12);
  row("Edit4", {120, 88, 137, 20}, "", 12, true);
}

void MainWindowTest::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  QFETCH(int, pixels);
  QFETCH(bool, readOnly);
  QFETCH(QString, hint);

  Window w(nullptr);
  auto* control = w.form.findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->toolTip(), hint);
  if (pixels == 0) {
    QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    QVERIFY(control->testAttribute(Qt::WA_TransparentForMouseEvents));
    return;
  }
  QCOMPARE(control->font().pixelSize(), pixels);
  const QFontInfo resolved(control->font());
  QCOMPARE(resolved.pixelSize(), pixels);
  if (pixels == 12) {
    QCOMPARE(control->font().family(), QString::fromUtf8("宋体"));
    QVERIFY2(QFontDatabase::writingSystems(resolved.family()).contains(QFontDatabase::SimplifiedChinese),
             qPrintable(resolved.family()));
  } else {
    QCOMPARE(control->font().family(), QString::fromLatin1("MS Sans Serif"));
    QVERIFY(!control->font().resolveMask() || control->font() == w.form.font());
  }

  const QColor face = QApplication::palette().color(QPalette::Button);
  if (auto* edit = qobject_cast<vcl::TEdit*>(control)) {
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->isReadOnly(), readOnly);
    QCOMPARE(edit->hasFrame(), true);
    const QColor base = edit->palette().color(QPalette::Active, QPalette::Base);
    QCOMPARE(base == face, readOnly);
  } else if (auto* button = qobject_cast<vcl::TButton*>(control)) {
    QCOMPARE(button->text(), text);
  } else {
    auto* label = qobject_cast<vcl::TLabel*>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
  }
  QCOMPARE(w.form.palette().color(QPalette::Window), face);
}

void MainWindowTest::window() {
  Window w(nullptr);
  QCOMPARE(w.form.windowTitle(), QString::fromUtf8("PEVRO V") + Version() + QString::fromUtf8(" 澜栖手机归属地离线查看器"));
  QCOMPARE(w.form.pos(), QPoint(304, 220));
  QCOMPARE(w.form.size(), QSize(270, 131));
  QCOMPARE(w.form.font().pixelSize(), 11);
  QCOMPARE(QApplication::focusWidget(), w.form.Edit1);

  const QImage icon(QStringLiteral(":/pevro/MAINICON.png"));
  QCOMPARE(icon.size(), QSize(32, 32));
  QVERIFY(!icon.hasAlphaChannel());
  QCOMPARE(icon.depth() >= 24, true);
  QVERIFY(w.form.windowIcon().cacheKey() != QIcon().cacheKey());
  QVERIFY(!w.form.windowIcon().availableSizes().isEmpty());

  // Fields in their declared order, each bound to the control of that name.
  const QList<QWidget*> fields = {w.form.Button1, w.form.Edit1, w.form.Label1, w.form.Label2, w.form.Edit2,
                                  w.form.Edit3,   w.form.Edit4, w.form.Label3, w.form.Button2, w.form.Button3,
                                  w.form.Label5,  w.form.Edit6, w.form.Label6, w.form.Bevel1, w.form.Bevel3};
  const QStringList names = {"Button1", "Edit1", "Label1", "Label2", "Edit2", "Edit3", "Edit4", "Label3",
                             "Button2", "Button3", "Label5", "Edit6", "Label6", "Bevel1", "Bevel3"};
  for (int i = 0; i < fields.size(); ++i) QCOMPARE(fields[i]->objectName(), names[i]);
}

void MainWindowTest::tab_order() {
  Window w(nullptr);
  const QList<QWidget*> expected = {w.form.Edit1, w.form.Button1, w.form.Edit2, w.form.Edit3, w.form.Edit4,
                                    w.form.Button2, w.form.Button3, w.form.Edit6, w.form.Edit1};
  QCOMPARE(QApplication::focusWidget(), expected.first());
  for (int i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected[i]->objectName());
  }
  for (int i = expected.size() - 2; i >= 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected[i]->objectName());
  }
}

using Trigger = std::function<void(TForm1&)>;
Q_DECLARE_METATYPE(Trigger)

void MainWindowTest::triggers_run_the_query_data() {
  QTest::addColumn<Trigger>("trigger");
  auto key_in = [](const char* widget, Qt::Key key, Qt::KeyboardModifiers mods) {
    return Trigger([=](TForm1& f) {
      auto* target = f.findChild<QWidget*>(QString::fromLatin1(widget));
      target->setFocus();
      QTest::keyClick(target, key, mods);
    });
  };
  QTest::newRow("click") << Trigger([](TForm1& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); });
  QTest::newRow("click via window system") << Trigger([](TForm1& f) {
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, f.Button1->geometry().center());
  });
  QTest::newRow("Enter") << key_in("Edit1", Qt::Key_Return, Qt::NoModifier);
  QTest::newRow("keypad Enter") << key_in("Edit1", Qt::Key_Enter, Qt::KeypadModifier);
  QTest::newRow("Shift+Enter") << key_in("Edit1", Qt::Key_Return, Qt::ShiftModifier);
  QTest::newRow("Ctrl+Enter") << key_in("Edit1", Qt::Key_Return, Qt::ControlModifier);
  QTest::newRow("Alt+Enter") << key_in("Edit1", Qt::Key_Return, Qt::AltModifier);
  QTest::newRow("Alt+C in input") << key_in("Edit1", Qt::Key_C, Qt::AltModifier);
  QTest::newRow("Alt+C in result box") << key_in("Edit4", Qt::Key_C, Qt::AltModifier);
  QTest::newRow("Alt+Shift+C") << key_in("Edit1", Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier);
  QTest::newRow("C on focused button") << key_in("Button2", Qt::Key_C, Qt::NoModifier);
  QTest::newRow("Enter on query button") << key_in("Button1", Qt::Key_Return, Qt::NoModifier);
}

void MainWindowTest::triggers_run_the_query() {
  QFETCH(Trigger, trigger);
  DataFolder folder;
  folder.write_data(kData);
  pevro::PosixDataFileSystem files(folder.path().toStdString());
  Window w(&files);
  w.form.Edit1->setText(QStringLiteral("13912345678"));

  BoxCloser closer;
  trigger(w.form);
  QTRY_COMPARE(Results(w.form), kFound);
  QVERIFY(closer.seen().isEmpty());
  QVERIFY(w.form.isVisible());
  QCOMPARE(w.form.Edit1->text(), QStringLiteral("13912345678"));
}

void MainWindowTest::plain_letters_in_edit_boxes_are_typing() {
  DataFolder folder;
  folder.write_data(kData);
  pevro::PosixDataFileSystem files(folder.path().toStdString());
  Window w(&files);
  BoxCloser closer;
  w.form.Edit1->setFocus();
  QTest::keyClicks(w.form.Edit1, QStringLiteral("cxa"));
  QCOMPARE(w.form.Edit1->text(), QStringLiteral("cxa"));
  w.form.Edit2->setFocus();
  QTest::keyClicks(w.form.Edit2, QStringLiteral("cxa"));
  QTest::qWait(300);  // a pressed button would have clicked by now
  QVERIFY(closer.seen().isEmpty());
  QVERIFY(w.form.isVisible());
  QCOMPARE(Results(w.form), QStringList({"", "", "", ""}));
}

// The input box's key handler looks only at Enter; every other key edits the
// text as in any line edit, the ones without a character code included.
void MainWindowTest::input_box_keeps_its_editing_keys() {
  Window w(nullptr);
  BoxCloser closer;
  w.form.Edit1->setFocus();
  QTest::keyClicks(w.form.Edit1, QStringLiteral("13912"));
  for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Home})
    QTest::keyClick(w.form.Edit1, key);
  QTest::keyClicks(w.form.Edit1, QStringLiteral("0"));
  QTest::keyClick(w.form.Edit1, Qt::Key_End);
  QTest::keyClicks(w.form.Edit1, QStringLiteral("8 "));
  QCOMPARE(w.form.Edit1->text(), QStringLiteral("01328 "));
  QVERIFY(closer.seen().isEmpty());
}

void MainWindowTest::outcomes_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("data");  // "-" for no data file, "dir" for a folder in its place
  QTest::addColumn<QString>("caption");  // of the expected message box, empty for none
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("results");

  const QStringList old = {"旧1", "旧2", "旧3", "旧4"};
  const QString data = QString::fromUtf8(kData.data(), kData.size());
  QTest::newRow("found") << "13912345678" << data << "" << "" << kFound;
  QTest::newRow("not found") << "13500000000" << data << "" << ""
                             << QStringList({"未知", "未知", "未知", "未知"});
  QTest::newRow("rejected") << "139123" << data << "请检查(号码要有效)" << "输入错误" << old;
  QTest::newRow("rejected empty") << "" << data << "请检查(号码要有效)" << "输入错误" << old;
  QTest::newRow("non-GBK input") << "1391234€" << data << "" << "" << kFound;
  QTest::newRow("data file missing") << "13912345678" << "-" << "请检查" << "数据文件丢失" << old;
  QTest::newRow("folder instead of file") << "13912345678" << "dir" << "请检查" << "数据文件丢失" << old;
}

void MainWindowTest::outcomes() {
  QFETCH(QString, input);
  QFETCH(QString, data);
  QFETCH(QString, caption);
  QFETCH(QString, message);
  QFETCH(QStringList, results);

  DataFolder folder;
  if (data == QLatin1String("dir")) {
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pevro.dat")));
  } else if (data != QLatin1String("-")) {
    folder.write_data(data.toStdString());
  }
  pevro::PosixDataFileSystem files(folder.path().toStdString());
  Window w(&files);
  w.form.Edit2->setText(QStringLiteral("旧1"));
  w.form.Edit6->setText(QStringLiteral("旧2"));
  w.form.Edit3->setText(QStringLiteral("旧3"));
  w.form.Edit4->setText(QStringLiteral("旧4"));
  w.form.Edit1->setText(input);

  // While a box is up, clicks and Enter on the main window must not start a
  // second query: the closer would then see a second box.
  // (Sent through the window system, which is where a modal box blocks.)
  BoxCloser closer([&] {
    QTest::mouseClick(w.form.windowHandle(), Qt::LeftButton, {}, w.form.Button1->geometry().center());
  });
  QTest::mouseClick(w.form.Button1, Qt::LeftButton);  // takes the focus from the input
  QTRY_COMPARE(Results(w.form), results);
  if (caption.isEmpty()) {
    QVERIFY(closer.seen().isEmpty());
  } else {
    QTRY_COMPARE(closer.seen().size(), 1);
    QTest::qWait(50);
    QCOMPARE(closer.seen().size(), 1);
    const gui_test::SeenBox& box = closer.seen().first();
    QCOMPARE(box.object_name, QString::fromLatin1(vcl::TApplication::kMessageBoxName));
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QVERIFY(!box.has_parent);
  }
  QTRY_COMPARE(QApplication::focusWidget(), w.form.Edit1);
  QCOMPARE(w.form.Edit1->selectedText(), input);
}

using Failure = std::function<void()>;
Q_DECLARE_METATYPE(Failure)

void MainWindowTest::failures_reach_the_error_display_data() {
  QTest::addColumn<QByteArray>("file");  // data file bytes, or empty to use `fail`
  QTest::addColumn<Failure>("fail");
  QTest::addColumn<QString>("text");

  QTest::newRow("malformed number") << QByteArray("13O0000 1300999 A B C D\n") << Failure() << "Invalid numeric input.";
  QTest::newRow("access denied") << QByteArray() << Failure([] { throw pevro::IoFailure(5); })
                                 << "File access denied.";
  QTest::newRow("unlisted code") << QByteArray() << Failure([] { throw pevro::IoFailure(1234); })
                                 << "I/O error 1234.";
  // EIO is 5 on Linux: its own message, not the table's "File access denied".
  QTest::newRow("read error") << QByteArray() << Failure([] { throw pevro::IoFailure::from_errno(EIO); })
                              << "I/O error 5.";
  QTest::newRow("any other exception") << QByteArray() << Failure([] { throw std::runtime_error("out of luck"); })
                                       << "out of luck.";
  QTest::newRow("message already ends in a stop")
      << QByteArray() << Failure([] { throw std::runtime_error("stop."); }) << "stop.";
}

void MainWindowTest::failures_reach_the_error_display() {
  QFETCH(QByteArray, file);
  QFETCH(Failure, fail);
  QFETCH(QString, text);

  DataFolder folder;
  std::unique_ptr<pevro::DataFileSystem> files;
  if (!file.isEmpty()) {
    folder.write_bytes(QStringLiteral("pevro.dat"), file);
    files = std::make_unique<pevro::PosixDataFileSystem>(folder.path().toStdString());
  } else {
    files = std::make_unique<FailingFiles>(fail);
  }
  Window w(files.get());
  w.form.Edit2->setText(QStringLiteral("旧"));
  w.form.Edit1->setText(QStringLiteral("13001234567"));

  for (int round = 0; round < 2; ++round) {  // and the window goes on as before
    BoxCloser closer;
    QTest::keyClick(w.form.Edit1, Qt::Key_Return);
    QTRY_COMPARE(closer.seen().size(), 1);
    const gui_test::SeenBox& box = closer.seen().first();
    QCOMPARE(box.object_name, QString::fromLatin1(vcl::TApplication::kErrorBoxName));
    QCOMPARE(box.caption, vcl::Application()->Title());
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(w.form.Edit2->text(), QStringLiteral("旧"));
    QTRY_COMPARE(QApplication::focusWidget(), w.form.Edit1);
    QCOMPARE(w.form.Edit1->selectedText(), w.form.Edit1->text());
  }
}

void MainWindowTest::about_box() {
  Window w(nullptr);
  const QString expected = QStringLiteral(
      "功能特色:\n"
      "离线查询手机号码的所属地,与同类软件相比\n"
      "具有小巧澜栖(261KB的RAR压缩包),免费绿色的特点.\n"
      "\n");
  for (QWidget* from : {static_cast<QWidget*>(w.form.Edit1), static_cast<QWidget*>(w.form.Edit3),
                        static_cast<QWidget*>(w.form.Button1)}) {
    from->setFocus();
    BoxCloser closer;
    QTest::keyClick(from, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(closer.seen().size(), 1);
    const gui_test::SeenBox& box = closer.seen().first();
    QCOMPARE(box.object_name, QString::fromLatin1(vcl::TApplication::kMessageBoxName));
    QCOMPARE(box.caption, QString::fromUtf8("PEVRO 澜栖手机归属地查看器 v") + Version());
    QCOMPARE(box.text, AboutText());
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QVERIFY(!box.has_parent);
    QTRY_COMPARE(QApplication::focusWidget(), from);
  }
  const QString text = AboutText();
  QVERIFY(text.startsWith(expected));
  const QStringList lines = text.mid(expected.size()).split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 4);
  QVERIFY(!lines[0].isEmpty());
  QVERIFY(lines[1].startsWith(QStringLiteral("主页:")) && lines[1].size() > 3);
  QCOMPARE(lines[2], QStringLiteral("欢迎来信交流,提出意见"));
  QVERIFY(lines[3].startsWith(QStringLiteral("E-mail: ")) && lines[3].contains(QLatin1Char('@')));
  QVERIFY(!text.endsWith(QLatin1Char('\n')));
  QVERIFY(!text.contains(QLatin1Char('\r')));
}

void MainWindowTest::exit_ends_the_program_data() {
  QTest::addColumn<Trigger>("trigger");
  QTest::newRow("Alt+X in input") << Trigger([](TForm1& f) { QTest::keyClick(f.Edit1, Qt::Key_X, Qt::AltModifier); });
  QTest::newRow("Alt+X in result box") << Trigger([](TForm1& f) {
    f.Edit6->setFocus();
    QTest::keyClick(f.Edit6, Qt::Key_X, Qt::AltModifier);
  });
  QTest::newRow("click") << Trigger([](TForm1& f) { QTest::mouseClick(f.Button2, Qt::LeftButton); });
  QTest::newRow("close box") << Trigger([](TForm1& f) { f.close(); });
}

void MainWindowTest::exit_ends_the_program() {
  QFETCH(Trigger, trigger);
  vcl::TApplication* app = vcl::Application();
  TForm1* form = nullptr;
  app->CreateForm(form);
  QCOMPARE(app->MainForm(), form);
  bool gave_up = false;
  QTimer::singleShot(0, form, [&] {
    QVERIFY(QTest::qWaitForWindowActive(form));
    trigger(*form);
  });
  QTimer::singleShot(10000, qApp, [&] {
    gave_up = true;
    QCoreApplication::quit();
  });
  app->Run();
  QVERIFY(!gave_up);
  QVERIFY(!form->isVisible());
  delete form;
  QCOMPARE(app->MainForm(), nullptr);
}

void MainWindowTest::result_boxes_refuse_typing_but_copy() {
  DataFolder folder;
  folder.write_data(kData);
  pevro::PosixDataFileSystem files(folder.path().toStdString());
  Window w(&files);
  w.form.Edit1->setText(QStringLiteral("13912345678"));
  QTest::keyClick(w.form.Edit1, Qt::Key_Return);
  QCOMPARE(Results(w.form), kFound);

  for (vcl::TEdit* box : {w.form.Edit2, w.form.Edit6, w.form.Edit3, w.form.Edit4}) {
    const QString before = box->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    while (QApplication::focusWidget() != box) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(box, QStringLiteral("9z"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box->text(), before);

    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box->selectedText(), before);
    QApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), before);
  }
}

void MainWindowTest::resizing_moves_nothing() {
  Window w(nullptr);
  QHash<QWidget*, QRect> before;
  for (QWidget* c : w.form.findChildren<QWidget*>(QRegularExpression("^(Edit|Button|Label|Bevel)\\d$"))) {
    before[c] = c->geometry();
  }
  QCOMPARE(before.size(), 15);
  struct Case { QSize size; bool horz; bool vert; };
  for (const Case& c : {Case{{600, 400}, false, false}, Case{{100, 60}, true, true},
                        Case{{400, 60}, false, true}, Case{{120, 300}, true, false},
                        Case{{270, 131}, false, false}}) {
    w.form.resize(c.size);
    QTRY_COMPARE(w.form.size(), c.size);
    for (auto it = before.cbegin(); it != before.cend(); ++it) QCOMPARE(it.key()->geometry(), it.value());
    QCOMPARE(w.form.HorzScrollBar()->isVisible(), c.horz);
    QCOMPARE(w.form.VertScrollBar()->isVisible(), c.vert);
  }

  // Scrolling, though, does move them, and scrolling back puts them back.
  w.form.resize(100, 60);
  w.form.HorzScrollBar()->setValue(40);
  w.form.VertScrollBar()->setValue(30);
  QCOMPARE(w.form.Edit4->geometry(), before[w.form.Edit4].translated(-40, -30));
  QCOMPARE(w.form.HorzScrollBar()->maximum(), 265 - (100 - w.form.VertScrollBar()->width()));
  w.form.resize(600, 400);  // the bars go and the controls return home
  for (auto it = before.cbegin(); it != before.cend(); ++it) QCOMPARE(it.key()->geometry(), it.value());
}

void MainWindowTest::tooltips() {
  Window w(nullptr);
  QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
  for (vcl::TButton* b : {w.form.Button1, w.form.Button2, w.form.Button3}) QCOMPARE(b->toolTipDuration(), 2500);

  QTest::mouseMove(&w.form, QPoint(5, 5));
  QTest::mouseMove(w.form.Button1);
  QElapsedTimer clock;
  clock.start();
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
  QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(QToolTip::text(), QStringLiteral("^_^"));

  // Straight onto the other hinted button: its tip shows without the pause.
  QTest::mouseMove(w.form.Button2);
  clock.restart();
  QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("^o^"), 3000);
  QVERIFY2(clock.elapsed() < 450, qPrintable(QString::number(clock.elapsed())));
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);

  QTest::mouseMove(w.form.Button3);
  QTest::qWait(900);
  QVERIFY(!QToolTip::isVisible());
}

PEVRO_GUI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
