#include "import/read_ahead_input.h"

namespace pevro::tools {

bool ReadAheadInput::rewind() {
  if (ahead_.restart()) return true;
  if (!input_.rewind()) return false;
  ahead_.forget();
  return true;
}

}  // namespace pevro::tools
