// A one-line edit box. Its height follows its font (character cell plus 8
// pixels of frame); a read-only box can take its parent's colour and still
// lets the user select and copy.
#pragma once

#include <QLineEdit>
#include <functional>

#include "font_height.h"
#include "keys.h"

namespace vcl {

// The handler may set `key` to 0 to keep the key from the box.
using TKeyEvent = std::function<void(QObject* sender, Word& key, TShiftState shift)>;

class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)
  Q_PROPERTY(bool parentColor READ parentColor WRITE setParentColor)

 public:
  static constexpr int kFrameHeight = 8;

  explicit TEdit(QWidget* parent = nullptr);

  // Runs under the application's guard before the box sees the key.
  TKeyEvent OnKeyDown;

  int fontHeight() const { return FontHeight(*this); }
  void setFontHeight(int height) { SetFontHeight(*this, height); }
  bool parentColor() const { return parent_color_; }
  void setParentColor(bool on);

  // The height the font asks for.
  int AutoHeight() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AdjustHeight();
  void ApplyColor();

  bool parent_color_ = false;
};

}  // namespace vcl
