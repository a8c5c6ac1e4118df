#include "font_height.h"

#include <QFont>
#include <QWidget>

namespace vcl {

int FontHeight(const QWidget& widget) { return -widget.font().pixelSize(); }

void SetFontHeight(QWidget& widget, int height) {
  QFont font = widget.font();
  font.setPixelSize(height < 0 ? -height : height);
  widget.setFont(font);
}

}  // namespace vcl
