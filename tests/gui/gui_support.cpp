#include "gui_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>
#include <string>

#include "gbk_text.h"

namespace gui_test {

BoxCloser::BoxCloser(std::function<void()> while_up) : while_up_(std::move(while_up)) {
  connect(&timer_, &QTimer::timeout, this, &BoxCloser::Poll);
  timer_.start(10);
}

void BoxCloser::Poll() {
  if (polling_) return;  // a box opened by `while_up` is a failure to see, not to recurse into
  polling_ = true;
  PollOnce();
  polling_ = false;
}

void BoxCloser::PollOnce() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  SeenBox seen;
  seen.object_name = box->objectName();
  seen.caption = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  for (QAbstractButton* button : box->buttons()) seen.buttons << button->text().remove(QLatin1Char('&'));
  seen.modality = box->windowModality();
  seen.has_parent = box->parentWidget() != nullptr;
  seen_.push_back(seen);
  if (while_up_) while_up_();
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box->reject();
  }
}

DataFolder::DataFolder() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

void DataFolder::write_data(std::string_view utf8_lines) const {
  std::string gbk;
  if (!pevro::utf8_to_gbk(utf8_lines, gbk)) throw std::runtime_error("fixture text is not GBK");
  write_bytes(QStringLiteral("pevro.dat"), QByteArray::fromStdString(gbk));
}

void DataFolder::write_bytes(const QString& name, const QByteArray& bytes) const {
  QFile file(QDir(dir_.path()).filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write fixture");
  }
}

}  // namespace gui_test
