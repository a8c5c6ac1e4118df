// Key codes and shift states as the form's key handlers see them: the
// Windows virtual-key numbering, so a handler can say "13 is Enter" whatever
// keyboard layer sits underneath.
#pragma once

#include <Qt>
#include <cstdint>

namespace vcl {

using Word = std::uint16_t;
using TShiftState = Qt::KeyboardModifiers;

inline constexpr Word VK_RETURN = 13;

// Return and the keypad's Enter both give VK_RETURN; letters give their
// upper-case ASCII code, digits theirs. Keys a handler here never asks about
// give 0.
Word VirtualKey(int qt_key) noexcept;

}  // namespace vcl
