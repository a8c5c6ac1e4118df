// The main window: the number input, the three buttons and the four result
// boxes, and the services through which a number query acts on them.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "bevel.h"
#include "button.h"
#include "data_file.h"
#include "edit.h"
#include "form.h"
#include "keys.h"
#include "label.h"
#include "number_query.h"

namespace Ui {
class TForm1;
}

class TForm1 : public vcl::TForm, public pevro::QueryServices {
  Q_OBJECT

 public:
  // `files` is where queries look for the data file; without one they use
  // the current directory, as the program always does.
  explicit TForm1(pevro::DataFileSystem* files = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  vcl::TButton* Button1;
  vcl::TEdit* Edit1;
  vcl::TLabel* Label1;
  vcl::TLabel* Label2;
  vcl::TEdit* Edit2;
  vcl::TEdit* Edit3;
  vcl::TEdit* Edit4;
  vcl::TLabel* Label3;
  vcl::TButton* Button2;
  vcl::TButton* Button3;
  vcl::TLabel* Label5;
  vcl::TEdit* Edit6;
  vcl::TLabel* Label6;
  vcl::TBevel* Bevel1;
  vcl::TBevel* Bevel3;

  void Button3Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Edit1KeyDown(QObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);

  // pevro::QueryServices
  std::string input_text() override;
  void select_and_focus_input() override;
  void show_message(std::string_view text, std::string_view caption) override;
  void show_result(std::string_view province, std::string_view city, std::string_view area_code,
                   std::string_view card_type) override;

 private:
  std::unique_ptr<Ui::TForm1> ui_;
  pevro::PosixDataFileSystem working_directory_;
  pevro::DataFileSystem* files_;
};

// The window's caption, and the about box's caption and text; both captions
// carry the build's version.
QString WindowCaption();
QString AboutCaption();
QString AboutText();

// What the central error display says about an exception that escaped a
// handler: the failure's message, with the full stop the display adds.
QString ErrorDisplayText(std::exception_ptr error);

extern TForm1* Form1;
