#!/bin/sh
# deb.sh: the Debian packages of the library, in build/deb: the shared
# library (libportkitSOVERSION, named after its SONAME) and the development
# package (libportkit-dev). The package is built with debhelper from a copy
# of the tree (packaging/debian as its debian/), so the tree itself is
# untouched; only the library and its man pages are built.
#
# PORTKIT_DEB_MAINTAINER overrides the maintainer contact of the packages.
. "$(dirname "$0")/common.sh"

need=
command -v dpkg-buildpackage >/dev/null 2>&1 || need="$need dpkg-dev"
command -v dh >/dev/null 2>&1 || need="$need debhelper"
command -v doxygen >/dev/null 2>&1 || need="$need doxygen"
command -v fakeroot >/dev/null 2>&1 || need="$need fakeroot"
if [ -n "$need" ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "portkit: installing$need"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=900 \
      --no-install-recommends $need </dev/null >/tmp/portkit-apt.log 2>&1 ||
      die "apt-get could not install$need (log: /tmp/portkit-apt.log)"
  else
    die "missing packages:$need; install them with: sudo apt-get install$need"
  fi
fi

# The version and the SONAME's version, as CMakeLists.txt and
# lib/CMakeLists.txt set them: major.minor before 1.0, the major after.
version=$(sed -n 's/^project(portkit VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || die "no version in CMakeLists.txt's project()"
major=${version%%.*}
minor=${version#*.}
minor=${minor%%.*}
if [ "$major" = 0 ]; then soversion=$major.$minor; else soversion=$major; fi
maintainer=${PORTKIT_DEB_MAINTAINER:-portkit maintainers <maintainers@portkit.example.org>}

out=build/deb
src=$out/portkit-$version
rm -rf "$out"
mkdir -p "$src"
# The tree's files (what git tracks, and new files not ignored), or all of
# it outside a git work tree; build/ never.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null | (cd "$src" && tar xf -)
else
  tar --exclude=./build -cf - . | (cd "$src" && tar xf -)
fi
[ -f "$src/CMakeLists.txt" ] || die "copying the tree into $src failed"
rm -rf "$src/debian"
cp -R packaging/debian "$src/debian"
mv "$src/debian/libportkit.install.in" "$src/debian/libportkit$soversion.install"
# The shared library's symbols, checked by dpkg-gensymbols at the build.
[ -f "$src/debian/libportkit$soversion.symbols" ] ||
  die "packaging/debian/libportkit$soversion.symbols is missing: a new SONAME needs a symbols file of its own (scripts/symbols-test.sh LIBRARY prints one)"
sed -i -e "s|@SOVERSION@|$soversion|g" -e "s|@MAINTAINER@|$maintainer|" "$src/debian/control"
# The Debian changelog: this version, dated by the last commit (so a
# rebuild of the same tree gives the same package).
date=$(git log -1 --format=%cD 2>/dev/null || date -R)
cat >"$src/debian/changelog" <<EOF
portkit ($version) unstable; urgency=medium

  * portkit $version; the changes are listed in CHANGELOG.md of the source.

 -- $maintainer  $date
EOF

echo "building the Debian packages of portkit $version (log: $out/build.log)"
(cd "$src" && dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1 || {
  show_failure "$out/build.log" '(error|Error|ERROR|FAILED)'
  die "building the Debian packages failed (full log: $out/build.log)"
}
ls "$out"/*.deb >/dev/null 2>&1 || die "no package was built (log: $out/build.log)"
for deb in "$out"/*.deb; do echo "  $deb"; done
