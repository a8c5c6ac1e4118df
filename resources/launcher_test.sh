#!/usr/bin/env bash
# Holds the desktop entry's launcher (pevro-start) to where it starts the
# window: in the user's own data set's folder when that holds a pevro.dat,
# else where the desktop entry started it. The window is a stand-in that
# prints its working folder.
#
#   resources/launcher_test.sh LAUNCHER_TEMPLATE
set -uo pipefail

template=$1
source "$(dirname "${BASH_SOURCE[0]}")/../tests/shell_checks.sh"

printf '#!/bin/sh\npwd\n' >"$work/window"
chmod +x "$work/window"
sed "s|@PEVRO_WINDOW_PROGRAM@|$work/window|" "$template" >"$work/pevro-start"
chmod +x "$work/pevro-start"
mkdir -p "$work/installed" "$work/xdg/pevro" "$work/home/.local/share/pevro" "$work/linked/pevro" \
  "$work/dangling/pevro" "$work/folder/pevro/pevro.dat" "$work/other/pevro"
touch "$work/xdg/pevro/PEVRO.DAT" "$work/home/.local/share/pevro/pevro.dat" "$work/other/pevro/pevro.dat.old"
ln -s ../../xdg/pevro/PEVRO.DAT "$work/linked/pevro/Pevro.Dat"
ln -s ../../nowhere "$work/dangling/pevro/pevro.dat"

# Each case: the environment, then the folder the window must start in.
cases=(
  "XDG_DATA_HOME=$work/xdg HOME=$work/home"     "$work/xdg/pevro"
  "HOME=$work/home"                             "$work/home/.local/share/pevro"
  "XDG_DATA_HOME= HOME=$work/home"              "$work/home/.local/share/pevro"
  "XDG_DATA_HOME=xdg HOME=$work/home"           "$work/home/.local/share/pevro"
  "XDG_DATA_HOME=$work/linked HOME=$work/home"  "$work/linked/pevro"
  "XDG_DATA_HOME=$work/dangling"                "$work/installed"
  "XDG_DATA_HOME=$work/folder"                  "$work/installed"
  "XDG_DATA_HOME=$work/other"                   "$work/installed"
  "XDG_DATA_HOME=$work/none HOME=$work/home"    "$work/installed"
  ""                                            "$work/installed"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  # shellcheck disable=SC2086  # the assignments are words of env
  got=$(cd "$work/installed" && env -i ${cases[i]} "$work/pevro-start")
  [[ $got == "${cases[i + 1]}" ]] || fail "with '${cases[i]}' the window starts in $got, not ${cases[i + 1]}"
done

# Arguments reach the window unchanged.
printf '#!/bin/sh\nprintf "%%s|" "$@"\n' >"$work/window"
got=$(env -i "$work/pevro-start" "a b" "" c)
[[ $got == "a b||c|" ]] || fail "the window gets the arguments '$got'"

end_checks launcher_test "$((${#cases[@]} / 2)) cases"
