// A static text that sizes itself to its caption, like a label with
// AutoSize on.
#pragma once

#include <QLabel>

#include "font_height.h"

namespace vcl {

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

 public:
  explicit TLabel(QWidget* parent = nullptr);

  int fontHeight() const { return FontHeight(*this); }
  void setFontHeight(int height) { SetFontHeight(*this, height); }
  // Hides QLabel::setText so a new caption resizes the label at once.
  void setText(const QString& text);

  QSize TextExtent() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void AdjustSize();
};

}  // namespace vcl
