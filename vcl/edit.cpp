#include "edit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include "application.h"

namespace vcl {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) { AdjustHeight(); }

void TEdit::setParentColor(bool on) {
  parent_color_ = on;
  ApplyColor();
}

int TEdit::AutoHeight() const { return QFontMetrics(font()).height() + kFrameHeight; }

void TEdit::AdjustHeight() {
  const int h = AutoHeight();
  if (height() != h) resize(width(), h);
}

void TEdit::ApplyColor() {
  QPalette palette = this->palette();
  const QWidget* owner = parentWidget();
  if (parent_color_ && owner) {
    // Line edits paint their face with Base; the parent paints with Window.
    const QColor face = owner->palette().color(QPalette::Window);
    palette.setColor(QPalette::Active, QPalette::Base, face);
    palette.setColor(QPalette::Inactive, QPalette::Base, face);
  } else {
    palette.setBrush(QPalette::Base, owner ? owner->palette().base() : QPalette().base());
  }
  setPalette(palette);
}

bool TEdit::event(QEvent* event) {
  const bool result = QLineEdit::event(event);
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::FontChange:
      AdjustHeight();
      break;
    case QEvent::ParentChange:
      ApplyColor();
      break;
    default:
      break;
  }
  return result;
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown) {
    const Word pressed = VirtualKey(event->key());
    Word key = pressed;
    const TShiftState shift = event->modifiers();
    if (TApplication* app = Application()) {
      app->Guard([&] { OnKeyDown(this, key, shift); });
    } else {
      OnKeyDown(this, key, shift);
    }
    // Only a handler that cleared the key keeps it from the box; a key without
    // a code of its own (an arrow, Home, Delete) arrives as 0 and is the box's.
    if (pressed != 0 && key == 0) {
      event->accept();
      return;
    }
  }
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods == Qt::AltModifier) {
    // Alt+letter belongs to the form's mnemonics, never to the text.
    event->ignore();
    return;
  }
  QLineEdit::keyPressEvent(event);
  // A read-only box still owns plain typing: the letters must not fall
  // through to the form and press a button whose mnemonic they match.
  if (isReadOnly() && !event->text().isEmpty() && event->text().at(0).isPrint() &&
      !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
    event->accept();
  }
}

}  // namespace vcl
