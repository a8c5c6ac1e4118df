// A form: a top-level window whose controls sit at fixed pixel positions in
// its client area. Resizing never moves them; when the client area is too
// small to show them all, scroll bars appear instead.
#pragma once

#include <QPoint>
#include <QWidget>

#include "font_height.h"

class QScrollBar;

namespace vcl {

class TForm : public QWidget {
  Q_OBJECT
  // Where the window opens on the screen (outer top-left corner).
  Q_PROPERTY(QPoint screenPosition READ screenPosition WRITE setScreenPosition)
  // The form's font height in the Windows sense: negative is the character
  // height in pixels.
  Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

 public:
  explicit TForm(QWidget* parent = nullptr);

  QPoint screenPosition() const { return pos(); }
  void setScreenPosition(const QPoint& position) { move(position); }
  int fontHeight() const { return FontHeight(*this); }
  void setFontHeight(int height) { SetFontHeight(*this, height); }

  // The rectangle, in unscrolled client coordinates, that the controls cover
  // from the client origin.
  QSize ControlsExtent() const;
  QScrollBar* HorzScrollBar() const { return horz_; }
  QScrollBar* VertScrollBar() const { return vert_; }

 protected:
  // Call at the end of the derived constructor, once the form description
  // has created the controls: sizes controls that size themselves and sets
  // up scrolling.
  void Loaded();

  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateScrollBars();
  void ScrollTo(QPoint offset);
  bool IsControl(const QWidget* widget) const;

  QScrollBar* horz_;
  QScrollBar* vert_;
  QPoint offset_;  // how far the controls are scrolled, >= 0
  bool updating_ = false;
};

}  // namespace vcl
