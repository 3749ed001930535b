#!/bin/sh
# symbols-test.sh LIBRARY: the shared library exports exactly the symbols
# its Debian symbols file lists (packaging/debian/PACKAGE.symbols, PACKAGE
# named after the SONAME), as dpkg-gensymbols -c4 checks them when the
# package is built: a symbol that disappears while the SONAME stays, or a
# new one not yet listed, fails. A new SONAME (a version that may break
# the ABI) needs a symbols file of its own; without one this prints the
# file dpkg-gensymbols makes, to start it from. Exit status 77: skipped
# (no dpkg-gensymbols).
set -u
lib=$1
here=$(cd "$(dirname "$0")/.." && pwd)
fail() { printf 'symbols-test: %s\n' "$*" >&2; exit 1; }
command -v dpkg-gensymbols >/dev/null 2>&1 || { echo "symbols-test: skipped: dpkg-gensymbols is missing (Debian: dpkg-dev)"; exit 77; }
[ -f "$lib" ] || fail "no library $lib"
soname=$(objdump -p "$lib" | sed -n 's/^ *SONAME *//p')
[ -n "$soname" ] || fail "$lib has no SONAME"
# Debian's name for the package of libNAME.so.V: libNAMEV (libNAME-V when
# NAME ends in a digit).
base=${soname%%.so.*} v=${soname#*.so.}
case $base in *[0-9]) package=$base-$v ;; *) package=$base$v ;; esac
version=$(sed -n 's/^project(portkit VERSION \([0-9.]*\) .*/\1/p' "$here/CMakeLists.txt")
symbols=$here/packaging/debian/$package.symbols

work=$(mktemp -d) || fail "mktemp failed"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian" "$work/pkg"
printf 'Source: portkit\n\nPackage: %s\nArchitecture: any\n' "$package" >"$work/debian/control"
cp "$lib" "$work/pkg/$soname" || fail "copying $lib failed"
if [ ! -f "$symbols" ]; then
  (cd "$work" && dpkg-gensymbols -p"$package" -v"$version" -Ppkg -e"pkg/$soname" -O"$work/new.symbols") >/dev/null 2>&1
  cat "$work/new.symbols" >&2
  fail "the SONAME is $soname and packaging/debian/$package.symbols does not exist: a new SONAME needs its own symbols file (above, as dpkg-gensymbols makes it), and the old one goes"
fi
others=$(cd "$here/packaging/debian" && ls ./*.symbols | grep -v -x "./$package.symbols")
[ -z "$others" ] || fail "packaging/debian holds symbols files of another SONAME than $soname: $others"
# Checked as a later version than the current one: dpkg-gensymbols forgives
# the loss of a symbol first listed in the version being built, and here
# every symbol of this SONAME may be that.
if ! (cd "$work" && dpkg-gensymbols -c4 -p"$package" -v"$version+later" -Ppkg -e"pkg/$soname" -I"$symbols" \
      -O"$work/out.symbols") >"$work/diff" 2>&1; then
  cat "$work/diff" >&2
  fail "the exports of $soname differ from packaging/debian/$package.symbols (- lost: a removed symbol needs a new SONAME; + new: list it with the version that adds it, $version, not the one shown)"
fi
echo "symbols-test: $soname exports exactly the $(grep -c '^ ' "$symbols") symbols of packaging/debian/$package.symbols"
