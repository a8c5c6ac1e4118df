# What a program's --help names, read the way help2man reads it: for the
# manual page of pevro-data (one section per command) and for the tests that
# hold the manual pages and the completion to --help. Sourced, not run.

# help_commands HELP_TEXT: the commands the usage lines name, one a line.
# The usage lines run from "usage:" to the first blank line; a command is the
# word after the program's name ("usage: pevro-data build [-o FILE]",
# "       pevro-data import ..."), not an option or a [placeholder].
help_commands() {
  awk 'tolower($0) ~ /^usage:/ { usage = 1 }
       /^[[:space:]]*$/ { usage = 0 }
       usage {
         sub(/^[Uu]sage:[[:space:]]*/, ""); sub(/^[[:space:]]*(or:[[:space:]]*)?/, "")
         if ($2 ~ /^[a-z][a-z0-9-]*$/) print $2
       }' <<<"$1"
}

# help_options HELP_TEXT: the options HELP_TEXT names, one a line, sorted:
# those in the usage lines ("[-o FILE]", "[--json]", "pevro-data --version")
# and those that begin an option line ("  -o, --output FILE  where ...").
# A bare "--" (end of options) is no option.
help_options() {
  awk 'function options_in(text, words, n, i) {
         n = split(text, words, /[][ |]+/)
         for (i = 1; i <= n; i++)
           if (words[i] ~ /^--?[[:alnum:]][[:alnum:]-]*$/) print words[i]
       }
       tolower($0) ~ /^usage:/ { usage = 1 }
       /^[[:space:]]*$/ { usage = 0 }
       usage { sub(/^[Uu]sage:/, ""); sub(/^[[:space:]]*or:/, ""); options_in($0); next }
       /^ +-/ && match($0, /^ +/) && RLENGTH <= 10 {
         sub(/^ +/, ""); split($0, lead, /  /)
         gsub(/,/, " ", lead[1]); split(lead[1], names, / +/)
         for (i in names) if (names[i] ~ /^-/) options_in(names[i])
       }' <<<"$1" | sort -u
}
