#include "keys.h"

namespace vcl {

Word VirtualKey(int qt_key) noexcept {
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    default:
      break;
  }
  if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) {
    return static_cast<Word>(qt_key);  // Qt uses the ASCII codes for these
  }
  return 0;
}

}  // namespace vcl
