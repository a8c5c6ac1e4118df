#include "button.h"

#include <QKeyEvent>

#include "application.h"

namespace vcl {

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setToolTipDuration(kHintHidePause);
  setAutoDefault(false);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!OnClick) return;
    if (TApplication* app = Application()) {
      app->Guard([this] { OnClick(this); });
    } else {
      OnClick(this);
    }
  });
}

QChar TButton::Mnemonic() const {
  const QString caption = text();
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1];
    ++i;  // "&&" is a literal ampersand
  }
  return {};
}

void TButton::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button, as Space does.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    animateClick();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace vcl
