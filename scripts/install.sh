#!/bin/sh
# install.sh PREFIX: builds the library and installs it under PREFIX (staged
# under $DESTDIR when that is set): the static library (release preset) and
# the shared one (shared preset), as LIBRARY says (both, static or shared;
# default both), with the headers, the CMake package, the pkg-config file,
# the licence and, when doxygen is there to make them, the man pages. The
# list of installed files is kept for uninstall.sh.
#
# The shared library goes in last, so the .pc and the CMake package
# describe it when both are installed; each file on its own links a C
# program with nothing added.
. "$(dirname "$0")/common.sh"
prefix=${1:-/usr/local}
library=${LIBRARY:-both}
case $prefix in /*) ;; *) die "PREFIX must be an absolute path (got '$prefix')" ;; esac
case $library in
  both) presets="release shared" ;;
  static) presets=release ;;
  shared) presets=shared ;;
  *) die "LIBRARY must be both, static or shared (got '$library')" ;;
esac
mkdir -p build
: >build/install-manifest.new
for preset in $presets; do
  if [ -f "build/$preset/CMakeCache.txt" ]; then
    build_preset "$preset" --target portkit
  else
    build_preset "$preset" --target portkit -DPORTKIT_TESTS=OFF
  fi
  cmake --install "build/$preset" --prefix "$prefix" >"build/$preset/install.log" 2>&1 || {
    tail -n 20 "build/$preset/install.log" >&2
    die "installing into ${DESTDIR-}$prefix failed (full log: build/$preset/install.log)"
  }
  # CMake's manifest leaves DESTDIR out; the one kept names the files where
  # they really are, and the DESTDIR goes beside it for the clean-up.
  awk -v d="${DESTDIR-}" '{ print d $0 }' "build/$preset/install_manifest.txt" >>build/install-manifest.new
done

# Man pages: one per header and per public function (scripts/docs.sh).
if command -v doxygen >/dev/null 2>&1; then
  sh scripts/docs.sh >/dev/null || die "building the man pages failed (make docs shows why)"
  man3=${DESTDIR-}$prefix/share/man/man3
  mkdir -p "$man3" || die "cannot create $man3"
  for page in build/docs/man/man3/*.3; do
    cp "$page" "$man3/" || die "cannot install $page into $man3"
    printf '%s\n' "$man3/${page##*/}" >>build/install-manifest.new
  done
else
  echo "doxygen is not installed: no man pages (apt-get install doxygen, then make install again)"
fi
sort -u build/install-manifest.new >build/install-manifest.txt
rm -f build/install-manifest.new
printf '%s\n' "${DESTDIR-}" >build/install-destdir.txt

# A shared library installed for real into the system's directories is
# found at run time once the loader's cache knows it.
if [ -z "${DESTDIR-}" ] && [ "$library" != static ] && [ "$(id -u)" = 0 ] && command -v ldconfig >/dev/null 2>&1; then
  ldconfig || echo "ldconfig failed: run it before starting programs linked with the shared library"
fi
echo "installed into ${DESTDIR-}$prefix ($(wc -l <build/install-manifest.txt | tr -d ' ') files; make uninstall removes them)"
