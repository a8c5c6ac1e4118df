#!/usr/bin/env bash
# Loads the bash completion of pevro-lookup and pevro-data the way
# bash-completion loads it on the first <TAB> (a file named after the
# command, in a completions folder), asks it for completions, and holds it
# to the programs' --help: every command and every option a --help names is
# offered.
#
#   completion/completion_test.sh COMPLETIONS_DIR BIN_DIR
#
# COMPLETIONS_DIR holds the files (this folder, or the one a package
# installs); BIN_DIR the programs whose --help is read.
set -uo pipefail

completions=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
for program in pevro-lookup pevro-data; do
  [[ -x $bin_dir/$program ]] || { echo "no $program in $bin_dir" >&2; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/../man/help_text.sh"
framework=/usr/share/bash-completion/bash_completion
[[ -r $framework ]] || { echo "$framework is missing (Debian package bash-completion)" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/../tests/shell_checks.sh"

# Only our folder is searched: the user's and the system's are left out.
ln -s "$completions" "$work/completions"
export BASH_COMPLETION_USER_DIR=$work XDG_DATA_DIRS=$work/none
source "$framework"
for program in pevro-lookup pevro-data; do
  __load_completion "$program" || fail "bash-completion finds no completion for $program in $completions"
done

# offered LINE: what <TAB> at the end of LINE offers, one a line, sorted.
# The words are split as bash splits them for completion, "=" standing alone.
offered() {
  local line=$1 word
  local -a words=()
  local - # the words are split, never globbed
  set -f
  for word in $line; do
    if [[ $word == --*=* ]]; then
      words+=("${word%%=*}" = "${word#*=}")
    else
      words+=("$word")
    fi
  done
  [[ $line == *' ' || $line == *= ]] && words+=('')
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${words[0]}" | sed -E 's/.* -F ([^ ]+) .*/\1/')
  # compopt complains outside a real <TAB>; what it sets is not under test.
  "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}" 2>/dev/null
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}

# The cases: a line, then what <TAB> at its end offers.
cd "$work"
touch numbers.dat numbers.csv
cases=(
  'pevro-data '                             'build check diff export import merge stats'
  'pevro-data --'                           '--help --version'
  'pevro-data im'                           'import'
  'pevro-data import --format '             'csv data phonedat'
  'pevro-data merge --format '              'csv data phonedat'
  'pevro-data merge --f'                    '--fill --format'
  'pevro-data merge --report numbers.c'     'numbers.csv'
  'pevro-data merge numbers.csv d'          'default'
  'pevro-data diff --'                      '--columns --csv --encoding --format --help'
  'pevro-data diff --format '               'csv data phonedat'
  'pevro-data merge a.csv --encoding '      'auto gbk utf-8'
  'pevro-data diff numbers.dat d'           'default'
  'pevro-data diff default numbers.c'       'numbers.csv'
  'pevro-data import --encoding '           'auto gbk utf-8'
  'pevro-data import --columns low,high,pr' 'low,high,prefix low,high,province'
  'pevro-data import -o numbers.d'          'numbers.dat'
  'pevro-data import --skip-bad numbers.c'  'numbers.csv'
  'pevro-data export --b'                   '--bom'
  'pevro-data check --strict numbers.d'     'numbers.dat'
  'pevro-data stats numbers.d'              'numbers.dat'
  'pevro-data build --segments numbers.c'   'numbers.csv'
  'pevro-data build numbers.'               ''
  'pevro-data check -- --'                  ''
  'pevro-lookup --cs'                       '--csv'
  'pevro-lookup --x'                        '--xlsx'
  'pevro-lookup --delimiter '               'tab'
  'pevro-lookup -o numbers.c'               'numbers.csv'
  'pevro-lookup --input=numbers.c'          'numbers.csv'
  'pevro-lookup --encoding '                'auto gbk utf-8'
  'pevro-lookup --encoding=g'               'gbk'
  'pevro-lookup --data numbers.d'           'numbers.dat'
  'pevro-lookup --data=numbers.d'           'numbers.dat'
  'pevro-lookup --csv --column '            ''
  'pevro-lookup 13800138000 numbers.'       ''
  'pevro-lookup -- --'                      ''
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  line=${cases[i]}
  want=${cases[i + 1]}
  got=$(offered "$line" | tr '\n' ' ')
  [[ ${got% } == "$want" ]] || fail "'$line<TAB>' offers '${got% }', not '$want'"
done

# Every command and option a --help names is offered.
# expect_offered LINE WORD...: <TAB> after LINE offers each WORD.
expect_offered() {
  local line=$1 word got
  shift
  got=$(offered "$line")
  for word in "$@"; do
    grep -qxF -- "$word" <<<"$got" || fail "'$line<TAB>' does not offer $word, which --help names"
  done
}
expect_offered 'pevro-lookup -' $(help_options "$("$bin_dir/pevro-lookup" --help)")
data_help=$("$bin_dir/pevro-data" --help)
commands=$(help_commands "$data_help")
[[ -n $commands ]] || fail "pevro-data --help names no command"
expect_offered 'pevro-data ' $commands
for command in $commands; do
  expect_offered "pevro-data $command -" $(help_options "$("$bin_dir/pevro-data" "$command" --help)")
done

end_checks completion_test "$((${#cases[@]} / 2)) cases, and every command and option of --help offered"
