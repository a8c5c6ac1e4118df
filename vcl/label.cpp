#include "label.h"

#include <QEvent>
#include <QFontMetrics>

namespace vcl {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(0, 0, 0, 0);
  setIndent(0);
  setMargin(0);
}

void TLabel::setText(const QString& text) {
  QLabel::setText(text);
  AdjustSize();
}

QSize TLabel::TextExtent() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()), metrics.height()};
}

void TLabel::AdjustSize() {
  const QSize extent = TextExtent();
  if (size() != extent) resize(extent);
}

bool TLabel::event(QEvent* event) {
  const bool result = QLabel::event(event);
  if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) AdjustSize();
  return result;
}

}  // namespace vcl
