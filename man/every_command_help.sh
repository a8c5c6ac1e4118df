#!/usr/bin/env bash
# Stands in for a program with commands (pevro-data) when help2man reads it,
# so its one manual page holds every command's options: --help prints the
# program's own help, then each command's, under a "*PROGRAM COMMAND*" line
# that help2man makes a section of its own. Anything else (--version) goes to
# the program unchanged. The commands are read from the usage lines of its
# --help, so a new command gets its section with no change here.
#
#   PEVRO_HELP_PROGRAM=bin/pevro-data help2man ... man/every_command_help.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help_text.sh"

program=${PEVRO_HELP_PROGRAM:?PEVRO_HELP_PROGRAM names the program}
[[ ${1-} == --help ]] || exec "$program" "$@"

help=$("$program" --help)
printf '%s\n' "$help"
commands=$(help_commands "$help")
if [[ -z $commands ]]; then
  echo "every_command_help.sh: the usage lines of '$program --help' name no command" >&2
  exit 1
fi
for command in $commands; do
  printf '\n*%s %s*\n\n' "${program##*/}" "$command"
  "$program" "$command" --help
done
