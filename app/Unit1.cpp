#include "Unit1.h"

#include <QGuiApplication>
#include <exception>

#include "application.h"
#include "gbk_text.h"
#include "io_failure.h"
#include "pevro_version.h"
#include "ui_Unit1.h"

#ifndef PEVRO_ABOUT_CREDIT
#error "PEVRO_ABOUT_CREDIT comes from the build settings"
#endif

TForm1* Form1 = nullptr;

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromGbk(std::string_view bytes) { return FromUtf8(pevro::gbk_to_utf8(bytes)); }

// The query reads the input as the code-page 936 bytes the user typed. A
// character GBK lacks becomes "?", the system's default character; the
// number conversion stops there as it would at any other non-digit.
std::string ToGbk(const QString& text) {
  std::string out;
  std::string one;
  for (const uint code_point : text.toUcs4()) {
    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code_point), 1);
    if (pevro::utf8_to_gbk(character.toStdString(), one)) {
      out += one;
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace

QString WindowCaption() {
  return QStringLiteral("PEVRO V") + FromUtf8(pevro::kVersion) + QStringLiteral(" 澜栖手机归属地离线查看器");
}

QString AboutCaption() { return QStringLiteral("PEVRO 澜栖手机归属地查看器 v") + FromUtf8(pevro::kVersion); }

QString AboutText() {
  const QStringList lines = {
      QStringLiteral("功能特色:"),
      QStringLiteral("离线查询手机号码的所属地,与同类软件相比"),
      QStringLiteral("具有小巧澜栖(261KB的RAR压缩包),免费绿色的特点."),
      QString(),
      QStringLiteral(PEVRO_ABOUT_CREDIT),
      QStringLiteral("主页:") + QStringLiteral(PEVRO_HOME_PAGE),
      QStringLiteral("欢迎来信交流,提出意见"),
      QStringLiteral("E-mail: ") + QStringLiteral(PEVRO_MAIL_ADDRESS),
  };
  return lines.join(QLatin1Char('\n'));
}

QString ErrorDisplayText(std::exception_ptr error) {
  // An I/O failure's what() is its message: the code table's, or "I/O error
  // N" for an operating-system error outside the table.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& other) {
    return FromUtf8(pevro::error_display_text(other.what()));
  } catch (...) {
    return FromUtf8(pevro::error_display_text("Unknown exception"));
  }
}

TForm1::TForm1(pevro::DataFileSystem* files, QWidget* parent)
    : vcl::TForm(parent), ui_(std::make_unique<Ui::TForm1>()), files_(files ? files : &working_directory_) {
  ui_->setupUi(this);
  // The caption carries the build's version, so it is set here rather than in
  // the form description.
  setWindowTitle(WindowCaption());
  Button1 = ui_->Button1;
  Edit1 = ui_->Edit1;
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  Edit2 = ui_->Edit2;
  Edit3 = ui_->Edit3;
  Edit4 = ui_->Edit4;
  Label3 = ui_->Label3;
  Button2 = ui_->Button2;
  Button3 = ui_->Button3;
  Label5 = ui_->Label5;
  Edit6 = ui_->Edit6;
  Label6 = ui_->Label6;
  Bevel1 = ui_->Bevel1;
  Bevel3 = ui_->Bevel3;

  Button3->OnClick = [this](QObject* sender) { Button3Click(sender); };
  Button2->OnClick = [this](QObject* sender) { Button2Click(sender); };
  Button1->OnClick = [this](QObject* sender) { Button1Click(sender); };
  Edit1->OnKeyDown = [this](QObject* sender, vcl::Word& key, vcl::TShiftState shift) {
    Edit1KeyDown(sender, key, shift);
  };
  Loaded();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Button3Click(QObject*) { vcl::Application()->MessageBox(AboutText(), AboutCaption()); }

void TForm1::Button2Click(QObject*) { close(); }

void TForm1::Button1Click(QObject*) { pevro::run_number_query(*this, *files_); }

void TForm1::Edit1KeyDown(QObject*, vcl::Word& Key, vcl::TShiftState) {
  if (Key == vcl::VK_RETURN) Button1->Click();
}

std::string TForm1::input_text() { return ToGbk(Edit1->text()); }

void TForm1::select_and_focus_input() {
  Edit1->selectAll();
  Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::show_message(std::string_view text, std::string_view caption) {
  vcl::Application()->MessageBox(FromUtf8(text), FromUtf8(caption));
}

void TForm1::show_result(std::string_view province, std::string_view city, std::string_view area_code,
                         std::string_view card_type) {
  Edit2->setText(FromGbk(province));
  Edit3->setText(FromGbk(area_code));
  Edit4->setText(FromGbk(card_type));
  Edit6->setText(FromGbk(city));
}
