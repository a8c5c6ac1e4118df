// Font heights in the Windows sense, as the form description gives them:
// negative is the character height in pixels (positive is read the same way).
// Every control with a fontHeight property reads and writes it through these.
#pragma once

class QWidget;

namespace vcl {

int FontHeight(const QWidget& widget);
void SetFontHeight(QWidget& widget, int height);

}  // namespace vcl
