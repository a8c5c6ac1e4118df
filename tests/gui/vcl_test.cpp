// The widget layer's own rules, where the main window alone does not show
// them.
#include <QFontMetrics>
#include <QTest>

#include "Unit1.h"
#include "application.h"
#include "button.h"
#include "edit.h"
#include "form.h"
#include "gui_support.h"
#include "label.h"

// Checks how the widget layer derives what it shows: a title from a program path, a shortcut
// letter from a caption, and sizes from fonts and text. Qt Test runs the private slots itself and
// calls a test once for each row of the slot with the same name plus _data, so the names and types
// fetched must match the columns added there. The size tests each build their own form, so nothing
// carries over between them.
class VclTest : public QObject {
  Q_OBJECT

 private slots:
  void title_from_program_path_data();
  void title_from_program_path();
  void mnemonic_data();
  void mnemonic();
  void edit_height_follows_font();
  void label_follows_caption();
};

void VclTest::title_from_program_path_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/pevro" << "pevro";
  QTest::newRow("upper case") << "/opt/PEVRO" << "Pevro";
  QTest::newRow("cut at the first dot") << "/x/Pevro.Setup.exe" << "Pevro";
  QTest::newRow("dot first") << "/x/.pevro" << "";
  // The first character keeps its case and the rest become lower case, so "pevro" stays as it is.
  QTest::newRow("one letter") << "/x/P.EXE" << "P";
  QTest::newRow("beyond ASCII") << "/x/ÄÖÜ查" << "Äöü查";
  QTest::newRow("folder with dots") << "/a.b/c.d/MyTool" << "Mytool";
}

void VclTest::title_from_program_path() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(vcl::TitleFromProgramPath(path), title);
}

void VclTest::mnemonic_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("letter");
  QTest::newRow("after Chinese") << "查询&C" << "C";
  QTest::newRow("lower case") << "&exit" << "e";
  QTest::newRow("doubled ampersand is literal") << "R&&D &x" << "x";
  QTest::newRow("none") << "关于" << "";
  QTest::newRow("trailing ampersand") << "A&" << "";
}

void VclTest::mnemonic() {
  QFETCH(QString, caption);
  QFETCH(QString, letter);
  vcl::TButton button;
  button.setText(caption);
  // A null QChar would make a one-character string, unequal to the empty letter expected.
  QCOMPARE(button.Mnemonic().isNull() ? QString() : QString(button.Mnemonic()), letter);
}

void VclTest::edit_height_follows_font() {
  vcl::TForm form;
  auto* edit = new vcl::TEdit(&form);
  edit->setGeometry(10, 10, 80, 50);  // a stored height the font overrules
  // Polishing settles the font that the edit inherits from the form.
  form.ensurePolished();
  QCOMPARE(edit->height(), QFontMetrics(form.font()).height() + 8);
  for (int pixels : {11, 12, 24}) {
    // A negative height sets the pixel size: -12 gives 12.
    edit->setFontHeight(-pixels);
    QCOMPARE(edit->font().pixelSize(), pixels);
    QCOMPARE(edit->height(), QFontMetrics(edit->font()).height() + 8);
    QCOMPARE(edit->pos(), QPoint(10, 10));
    QCOMPARE(edit->width(), 80);
  }
}

void VclTest::label_follows_caption() {
  vcl::TForm form;
  auto* label = new vcl::TLabel(&form);
  label->setFont(QFont(QString::fromUtf8("宋体")));
  label->setFontHeight(-12);
  label->move(8, 18);
  label->setText(QStringLiteral("手机号"));
  // Three full-width characters at 12 pixels make 36; two make 24.
  QCOMPARE(label->size(), QSize(36, 12));
  label->setText(QStringLiteral("城市"));
  QCOMPARE(label->size(), QSize(24, 12));
  QCOMPARE(label->pos(), QPoint(8, 18));
}

PEVRO_GUI_TEST_MAIN(VclTest)
#include "vcl_test.moc"
