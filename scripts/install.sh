#!/bin/sh
# install.sh PREFIX: builds the library (release preset) and installs it with
# its headers, CMake package and pkg-config file under PREFIX, staged under
# $DESTDIR when that is set. The list of installed files is kept for
# uninstall.sh.
. "$(dirname "$0")/common.sh"
prefix=${1:-/usr/local}
case $prefix in /*) ;; *) die "PREFIX must be an absolute path (got '$prefix')" ;; esac
if [ -f build/release/CMakeCache.txt ]; then
  build_preset release --target portkit
else
  build_preset release --target portkit -DPORTKIT_TESTS=OFF
fi
cmake --install build/release --prefix "$prefix" >build/release/install.log 2>&1 || {
  tail -n 20 build/release/install.log >&2
  die "installing into ${DESTDIR-}$prefix failed (full log: build/release/install.log)"
}
# CMake's manifest leaves DESTDIR out; the one kept names the files where
# they really are, and the DESTDIR goes beside it for the clean-up.
awk -v d="${DESTDIR-}" '{ print d $0 }' build/release/install_manifest.txt >build/install-manifest.txt
printf '%s\n' "${DESTDIR-}" >build/install-destdir.txt
echo "installed into ${DESTDIR-}$prefix ($(wc -l <build/install-manifest.txt | tr -d ' ') files; make uninstall removes them)"
