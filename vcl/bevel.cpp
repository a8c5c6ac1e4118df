#include "bevel.h"

#include <QEvent>
#include <QPainter>

namespace vcl {

TBevel::TBevel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  lower();
}

void TBevel::setBevelShape(Shape shape) {
  shape_ = shape;
  update();
}

void TBevel::setBevelStyle(Style style) {
  style_ = style;
  update();
}

bool TBevel::event(QEvent* event) {
  // Siblings created later would otherwise be stacked below the frame.
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) lower();
  return QWidget::event(event);
}

void TBevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  const QColor& first = style_ == bsLowered ? shadow : light;
  const QColor& second = style_ == bsLowered ? light : shadow;
  const int w = width();
  const int h = height();
  if (shape_ == bsFrame) {
    // Two rectangles one pixel apart: an etched groove.
    painter.setPen(first);
    painter.drawRect(0, 0, w - 2, h - 2);
    painter.setPen(second);
    painter.drawRect(1, 1, w - 2, h - 2);
  } else {
    // Lit from the top left: a lowered box is dark above and left.
    painter.setPen(first);
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.setPen(second);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
  }
}

}  // namespace vcl
