#!/usr/bin/env bash
# Makes the Debian packages from a built tree (pevro and libpevro-dev),
# (and python3-pevro, when the build made the Python module), holds them to
# Debian's own checkers (lintian, desktop-file-validate, appstreamcli,
# hardening-check), unpacks them into a temporary root (as `dpkg-deb -x`
# does, without touching the system) and runs the programs, their manual
# pages and their completion from there, away from the build tree, builds a
# program against the library from there and imports the Python module
# from there.
#
#   package/package_test.sh CPACK BUILD_DIR DEBIAN_VERSION hardened|not-hardened [FLAGS [PYTHON]]
#
# "not-hardened" (a sanitizer or debug build) leaves out the hardening checks.
# FLAGS go to the compile and link of a program against the packaged
# library: a sanitizer build's library needs its run-times. PYTHON, the
# interpreter the module was built for, says that the build made it.
#
# Everything is written under a fresh temporary folder, so the test works
# wherever the checkout lies and for any user, root included.
set -euo pipefail

cpack=$1
build=$2
version=$3
hardening=$4
flags=${5:-}
python=${6:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/../tests/shell_checks.sh"

# need PROGRAM DEBIAN_PACKAGE WHY
need() {
  command -v "$1" >/dev/null || { echo "$1 is missing (Debian package $2): $3" >&2; exit 1; }
}
need dpkg-shlibdeps dpkg-dev "the package's Depends are computed with it"
need lintian lintian "Debian's package checker"
need desktop-file-validate desktop-file-utils "checks the desktop entry"
need appstreamcli appstream "checks the AppStream metadata"
need hardening-check devscripts "checks the programs' hardening"
need man man-db "renders the manual pages"
need pkg-config pkg-config "names the folder bash-completion reads"

# cpack first brings the build up to date (its preinstall step), as
# `make package` does; after a full build that is a quick check.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
  exit 1
}
packages=(pevro libpevro-dev)
[[ -z $python ]] || packages+=(python3-pevro)
all=("$work"/out/*.deb)
[[ ${#all[@]} -eq ${#packages[@]} ]] || { fail "expected ${#packages[@]} packages, found: ${all[*]}"; exit 1; }
for package in "${packages[@]}"; do
  debs=("$work"/out/"${package}"_*.deb)
  [[ -f ${debs[0]} ]] || { fail "no ${package}_*.deb among: ${all[*]}"; exit 1; }
  echo "package: $(basename "${debs[0]}")"
  [[ $(dpkg-deb -f "${debs[0]}" Package) == "$package" ]] || fail "$(basename "${debs[0]}") is not named $package"
  [[ $(dpkg-deb -f "${debs[0]}" Version) == "$version" ]] || fail "$package's version is not $version"

  # lintian: no error and no warning; a tag the package overrides carries its
  # reason in usr/share/lintian/overrides/PACKAGE. Its notes are shown; in a
  # hardened build none may be about hardening.
  lintian_status=0
  lintian_report=$(lintian --display-info --fail-on error,warning "${debs[0]}" 2>&1) || lintian_status=$?
  lintian_report=$(grep -v 'running with root privileges is not recommended' <<<"$lintian_report" || true)
  if ((lintian_status)); then
    fail "lintian reports errors or warnings on $package (status $lintian_status):"$'\n'"$lintian_report"
  elif [[ -n $lintian_report ]]; then
    echo "lintian notes on $package:"$'\n'"$lintian_report"
  fi
  if [[ $hardening == hardened && $lintian_report == *hardening-* ]]; then
    fail "lintian finds programs without a hardening feature in $package"
  fi
done
deb=$(echo "$work"/out/pevro_*.deb)
dev_deb=$(echo "$work"/out/libpevro-dev_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6widgets6; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library"
done

# Each file in one package: the library's files are not the programs'.
dev_files=$(dpkg-deb -c "$dev_deb" | awk '{print $NF}' | grep -v '/$')
arch_dir=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for file in ./usr/include/pevro/pevro.h "./usr/lib/$arch_dir/libpevro.a" "./usr/lib/$arch_dir/pkgconfig/pevro.pc" \
    "./usr/lib/$arch_dir/cmake/Pevro/PevroConfig.cmake" "./usr/lib/$arch_dir/cmake/Pevro/PevroTargets.cmake" \
    ./usr/share/doc/libpevro-dev/api.md ./usr/share/doc/libpevro-dev/copyright; do
  grep -qx -- "$file" <<<"$dev_files" || fail "libpevro-dev lacks ${file#./}"
done
! dpkg-deb -c "$deb" | grep -qE 'include/pevro|libpevro|pkgconfig|cmake/Pevro' || fail "pevro holds some of the library's files"
! grep -qE 'bin/|share/pevro/' <<<"$dev_files" || fail "libpevro-dev holds some of the programs' files"
python_dir=usr/lib/python3/dist-packages/pevro
if [[ -n $python ]]; then
  python_deb=$(echo "$work"/out/python3-pevro_*.deb)
  python_files=$(dpkg-deb -c "$python_deb" | awk '{print $NF}' | grep -v '/$')
  for file in __init__.py _values.py _frame.py dask.py "_pevro.cpython-311-$arch_dir.so"; do
    grep -qx -- "./$python_dir/$file" <<<"$python_files" || fail "python3-pevro lacks $python_dir/$file"
  done
  ! grep -qE '__pycache__|\.pyc$|bin/|share/pevro/|include/' <<<"$python_files" ||
    fail "python3-pevro holds byte code or another package's files"
  ! dpkg-deb -c "$deb" "$dev_deb" | grep -q dist-packages || fail "pevro or libpevro-dev holds some of the module's files"
  python_depends=$(dpkg-deb -f "$python_deb" Depends)
  echo "Depends of python3-pevro: $python_depends"
  for wanted in "python3 (>= 3.11~)" "python3 (<< 3.12)" python3-numpy python3-pandas "pevro (= $version)" libstdc++6; do
    [[ $python_depends == *"$wanted"* ]] || fail "python3-pevro does not depend on $wanted"
  done
  [[ $(dpkg-deb -f "$python_deb" Recommends) == "python3-dask, python3-distributed" ]] ||
    fail "python3-pevro does not recommend python3-dask and python3-distributed"
  [[ $(dpkg-deb -f "$python_deb" Section) == python ]] || fail "python3-pevro is not in the section python"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$dev_deb" "$root"
[[ -z $python ]] || dpkg-deb -x "$python_deb" "$root"
prefix=$root/usr
for file in bin/pevro bin/pevro-lookup bin/pevro-data share/pevro/pevro.dat share/pevro/segments.tsv \
    share/applications/pevro.desktop libexec/pevro/pevro-start share/icons/hicolor/32x32/apps/pevro.png \
    share/man/man1/pevro.1.gz share/man/man1/pevro-lookup.1.gz share/man/man1/pevro-data.1.gz \
    share/doc/pevro/copyright share/doc/pevro/changelog.Debian.gz share/lintian/overrides/pevro; do
  [[ -f $prefix/$file ]] || fail "the package lacks usr/$file"
done
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "the package has no AppStream metadata in usr/share/metainfo"
# The window reads the data file from its working folder: the entry must name
# where the package puts it, not a folder of the machine that built it.
grep -qx 'Path=/usr/share/pevro' "$prefix/share/applications/pevro.desktop" ||
  fail "the desktop entry does not start the window in /usr/share/pevro"
# It starts the window through the launcher that moves it to the user's own
# data set, which starts the packaged window.
grep -qx 'Exec=/usr/libexec/pevro/pevro-start' "$prefix/share/applications/pevro.desktop" ||
  fail "the desktop entry does not start the window through /usr/libexec/pevro/pevro-start"
[[ -x $prefix/libexec/pevro/pevro-start ]] || fail "the launcher usr/libexec/pevro/pevro-start cannot be run"
grep -qx "exec '/usr/bin/pevro' \"\$@\"" "$prefix/libexec/pevro/pevro-start" ||
  fail "the launcher does not start /usr/bin/pevro"

# The desktop entry and the AppStream metadata, on their own and together.
checked=$(desktop-file-validate "$prefix/share/applications/pevro.desktop" 2>&1) ||
  fail "desktop-file-validate fails"
[[ -z $checked ]] || fail "desktop-file-validate: $checked"
for validate in "validate --no-net ${metainfo[0]}" "validate-tree --no-net $root"; do
  # shellcheck disable=SC2086  # the words of the command
  checked=$(appstreamcli $validate 2>&1) || fail "appstreamcli $validate fails: $checked"
  ! grep -qE '^[EWI]:' <<<"$checked" || fail "appstreamcli $validate: $checked"
done

# Every hardening feature Debian 12 can give. Control-flow protection cannot
# be had on it: glibc's start files (crt1.o, crti.o) carry no CET note, so
# the linker marks no program IBT/SHSTK, whatever the compiler is told.
if [[ $hardening == hardened ]]; then
  checked=$(hardening-check --nocfprotection "$prefix"/bin/pevro "$prefix"/bin/pevro-lookup "$prefix"/bin/pevro-data \
    ${python:+"$root/$python_dir"/_pevro.*.so} 2>&1) ||
    fail "hardening-check:"$'\n'"$checked"
fi

# The manual pages render and follow the packaged programs' --help; the
# completion is where bash-completion looks, and offers what --help names.
"$here/../man/man_test.sh" "$prefix/share/man/man1" "$prefix/bin" || fail "the packaged manual pages"
completions=$root$(pkg-config --variable=completionsdir bash-completion)
[[ -f $completions/pevro-lookup && -f $completions/pevro-data ]] ||
  fail "the package has no completion in ${completions#"$root"}, where bash-completion looks"
"$here/../completion/completion_test.sh" "$completions" "$prefix/bin" || fail "the packaged completion"

# The programs run from an unrelated folder, with no data file of its own
# and no data set of the user's (an empty $XDG_DATA_HOME).
elsewhere=$work/elsewhere
mkdir "$elsewhere" "$work/no-user-data"
cd "$elsewhere"
# expect PATTERN COMMAND...: COMMAND exits 0 and prints PATTERN.
expect() {
  local pattern=$1 out status=0
  shift
  out=$(env -u PEVRO_DATA XDG_DATA_HOME="$work/no-user-data" "$@" 2>&1) || status=$?
  if ((status)); then
    fail "'${*#"$prefix/bin/"}' exits $status: $out"
  elif [[ $out != *"$pattern"* ]]; then
    fail "'${*#"$prefix/bin/"}' prints '$out', without '$pattern'"
  fi
}
# The programs carry the upstream version, without the package's revision.
expect "pevro-lookup ${version%-*}" "$prefix/bin/pevro-lookup" --version
expect "build" "$prefix/bin/pevro-data" --help
# Found through the installed data set, ../share/pevro/pevro.dat from the program.
expect "北京" "$prefix/bin/pevro-lookup" 13800138000
# pevro-data build reads the installed segment table: a one-line table put in
# its place decides the card type of what it builds.
printf '138\t测试卡\n' >"$prefix/share/pevro/segments.tsv"
expect "" "$prefix/bin/pevro-data" build -o "$elsewhere/built.dat"
expect "测试卡" "$prefix/bin/pevro-lookup" --data "$elsewhere/built.dat" 13800138000
# merge reads the installed default set as "default", and what it writes to
# the user's own data set is what pevro-lookup answers from.
mkdir -p "$work/user-data/pevro"
printf '1380013,北京,北京,010,移动测试\n' >edits.csv
expect "2. default (data file)" "$prefix/bin/pevro-data" merge -o "$work/user-data/pevro/pevro.dat" edits.csv default
expect "移动测试" env XDG_DATA_HOME="$work/user-data" "$prefix/bin/pevro-lookup" 13800138000

# A program built against the unpacked library through its pkg-config file
# answers from the packaged data set, and without one looks where the
# package puts it.
pc=$prefix/lib/$arch_dir/pkgconfig
grep -qx 'prefix=/usr' "$pc/pevro.pc" || fail "pevro.pc does not name the prefix /usr"
# shellcheck disable=SC2046,SC2086  # pkg-config's words, and the flags
if g++ -std=c++20 $flags -o "$work/lookup_numbers" "$here/../examples/lookup_numbers.cpp" \
     $(PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_SYSROOT_DIR=$root pkg-config --cflags --libs pevro) 2>"$work/example.log"; then
  expect "北京" env PEVRO_DATA="$prefix/share/pevro/pevro.dat" "$work/lookup_numbers" 13800138000
  out=$(env -u PEVRO_DATA XDG_DATA_HOME="$work/no-user-data" "$work/lookup_numbers" 13800138000 2>&1) || true
  [[ $out == *"/usr/share/pevro (installed with the library)"* ]] ||
    fail "without a data set, the library does not look where the package installs it: $out"
else
  fail "a program does not build against the packaged library: $(cat "$work/example.log")"
fi

# The module imported from the unpacked tree with Debian's Python, answering
# from the packaged data set, and without one looking where the package
# puts it.
if [[ -n $python ]]; then
  import_check='import pevro; print(pevro.__file__); print(pevro.lookup_many(["13800138000"]).iloc[0].tolist())'
  expect "$root/$python_dir/__init__.py" env PYTHONPATH="$root/usr/lib/python3/dist-packages" \
    PEVRO_DATA="$prefix/share/pevro/pevro.dat" "$python" -c "$import_check"
  expect "['北京', '北京', '010', '中国移动', 'found', nan]" env PYTHONPATH="$root/usr/lib/python3/dist-packages" \
    PEVRO_DATA="$prefix/share/pevro/pevro.dat" "$python" -c "$import_check"
  out=$(env -u PEVRO_DATA XDG_DATA_HOME="$work/no-user-data" PYTHONPATH="$root/usr/lib/python3/dist-packages" \
    "$python" -c "$import_check" 2>&1) || true
  [[ $out == *"pevro.Error: no data file; looked for:"*"/usr/share/pevro (installed with the library)"* ]] ||
    fail "without a data set, the module does not say that it looked where the package installs it: $out"
fi

end_checks package_test "the package installs and its programs run"
