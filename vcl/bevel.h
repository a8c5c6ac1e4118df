// A decorative frame drawn on the parent's surface. It lies behind the
// controls and lets every mouse event through to them.
#pragma once

#include <QWidget>

namespace vcl {

class TBevel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(Shape bevelShape READ bevelShape WRITE setBevelShape)
  Q_PROPERTY(Style bevelStyle READ bevelStyle WRITE setBevelStyle)

 public:
  enum Shape { bsBox, bsFrame };
  Q_ENUM(Shape)
  enum Style { bsLowered, bsRaised };
  Q_ENUM(Style)

  explicit TBevel(QWidget* parent = nullptr);

  Shape bevelShape() const { return shape_; }
  void setBevelShape(Shape shape);
  Style bevelStyle() const { return style_; }
  void setBevelStyle(Style style);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_ = bsBox;
  Style style_ = bsLowered;
};

}  // namespace vcl
