// A push button with a click event, an "&" mnemonic and the platform's
// tooltip timing.
#pragma once

#include <QChar>
#include <QPushButton>
#include <functional>

#include "font_height.h"

namespace vcl {

using TNotifyEvent = std::function<void(QObject* sender)>;

class TButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

 public:
  // How long a hint stays up once shown.
  static constexpr int kHintHidePause = 2500;

  explicit TButton(QWidget* parent = nullptr);

  // Runs under the application's guard, so what it throws reaches the
  // central error display.
  TNotifyEvent OnClick;

  // Presses the button in code, as a user's click would.
  void Click() { click(); }

  // The letter after the first single "&" of the caption, or a null QChar.
  QChar Mnemonic() const;

  int fontHeight() const { return FontHeight(*this); }
  void setFontHeight(int height) { SetFontHeight(*this, height); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vcl
