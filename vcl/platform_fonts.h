// The window is described with the Windows font names it was designed with.
// Here they are mapped onto fonts a Linux desktop actually has, keeping the
// pixel sizes, so the layout's measurements still hold.
#pragma once

#include <QString>

namespace vcl {

inline constexpr const char* kSongFont = "宋体";  // UTF-8
inline constexpr const char* kSansFont = "MS Sans Serif";

// Registers the substitutions with Qt's font matching. Call once, after the
// application object exists and before any form is created.
void InstallFontSubstitutions();

}  // namespace vcl
