#include "keys.h"

namespace vcl {

Word VirtualKey(int qt_key) noexcept {
  if (qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter) return VK_RETURN;
  if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) {
    return static_cast<Word>(qt_key);  // Qt uses the ASCII codes for these
  }
  return 0;
}

}  // namespace vcl
