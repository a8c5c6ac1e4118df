#include "form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>

#include "application.h"
#include "button.h"

namespace vcl {

TForm::TForm(QWidget* parent)
    : QWidget(parent),
      horz_(new QScrollBar(Qt::Horizontal, this)),
      vert_(new QScrollBar(Qt::Vertical, this)) {
  // The whole client area is button face, like the dialogs the layout was
  // drawn for; controls with ParentColor take this colour too.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  for (QScrollBar* bar : {horz_, vert_}) {
    bar->setObjectName(bar == horz_ ? QStringLiteral("vclHorzScrollBar") : QStringLiteral("vclVertScrollBar"));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
  }
  connect(horz_, &QScrollBar::valueChanged, this, [this](int x) { ScrollTo({x, offset_.y()}); });
  connect(vert_, &QScrollBar::valueChanged, this, [this](int y) { ScrollTo({offset_.x(), y}); });
}

bool TForm::IsControl(const QWidget* widget) const {
  return widget != horz_ && widget != vert_ && !widget->isWindow();
}

QSize TForm::ControlsExtent() const {
  QSize extent;
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || !IsControl(widget) || widget->isHidden()) continue;
    const QRect r = widget->geometry().translated(offset_);
    extent = extent.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
  }
  return extent;
}

void TForm::Loaded() {
  ensurePolished();  // also polishes the controls, which then size themselves
  UpdateScrollBars();
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateScrollBars();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateScrollBars();
}

void TForm::UpdateScrollBars() {
  if (updating_) return;
  updating_ = true;
  const QSize extent = ControlsExtent();
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // A bar takes room from the other direction, which may then need its own.
  bool need_h = width() < extent.width();
  bool need_v = height() < extent.height();
  if (need_h && !need_v) need_v = height() - thickness < extent.height();
  if (need_v && !need_h) need_h = width() - thickness < extent.width();
  const int view_w = width() - (need_v ? thickness : 0);
  const int view_h = height() - (need_h ? thickness : 0);

  horz_->setRange(0, need_h ? extent.width() - view_w : 0);
  horz_->setPageStep(qMax(1, view_w));
  horz_->setSingleStep(8);
  horz_->setGeometry(0, height() - thickness, view_w, thickness);
  horz_->setVisible(need_h);
  vert_->setRange(0, need_v ? extent.height() - view_h : 0);
  vert_->setPageStep(qMax(1, view_h));
  vert_->setSingleStep(8);
  vert_->setGeometry(width() - thickness, 0, thickness, view_h);
  vert_->setVisible(need_v);
  horz_->raise();
  vert_->raise();
  updating_ = false;
  // A shrinking range may have clamped a bar's value; follow it.
  ScrollTo({horz_->value(), vert_->value()});
}

void TForm::ScrollTo(QPoint offset) {
  const QPoint delta = offset_ - offset;
  if (delta.isNull()) return;
  offset_ = offset;
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && IsControl(widget)) widget->move(widget->pos() + delta);
  }
}

void TForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  TApplication* app = Application();
  if (event->isAccepted() && app && app->MainForm() == this) app->Terminate();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // Keys no control wanted arrive here: a letter typed while a button has
  // the focus, or Alt with Shift held (the exact Alt+letter is a Qt
  // shortcut and never gets this far). Both press the button whose caption
  // marks that letter.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if ((mods == Qt::NoModifier || mods == Qt::AltModifier) && !event->text().isEmpty()) {
    const QChar letter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z
                             ? QChar(event->key())
                             : event->text().at(0);
    for (TButton* button : findChildren<TButton*>()) {
      if (button->window() == this && button->isVisible() && button->isEnabled() &&
          button->Mnemonic() != QChar() && button->Mnemonic().toUpper() == letter.toUpper()) {
        event->accept();
        button->animateClick();  // as Qt presses a button for its Alt+letter
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vcl
