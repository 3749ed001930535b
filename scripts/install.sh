#!/bin/sh
# install.sh [PREFIX]: builds the library and installs it under PREFIX (staged
# under $DESTDIR when that is set): the static library (release preset) and
# the shared one (shared preset), as LIBRARY says (both, static or shared;
# default both), with the headers, the CMake package, the pkg-config files,
# the licence and, when doxygen is there to make them, the man pages.
#
# Everything is first installed into a staging tree of the build
# (build/install-stage), then copied file by file into the prefix, each
# through a temporary name and a rename, so that a program running the old
# shared library keeps its mapping and a failed copy leaves no half file.
# Every file copied, and every directory made for one, goes into the
# manifest PREFIX/share/portkit/install-manifest.txt as it is done, so a
# failed install leaves a manifest of what it did copy and uninstall.sh
# removes exactly that, from any clone and after make clean. A line of the
# manifest is "KIND DIGEST PATH", PATH relative to the prefix: "f SHA256"
# a file, "l SHA256" a symbolic link (the digest of its target's text),
# "d -" a directory this install created.
#
# The shared library goes in last, so portkit.pc and the CMake package
# describe it when both are installed; portkit-static.pc links the archive.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
prefix=${1-${PREFIX-/usr/local}}
library=${LIBRARY:-both}
destdir=${DESTDIR-}
nl='
'
case $prefix in /*) ;; *) die "PREFIX must be an absolute path (got '$prefix')" ;; esac
case $destdir in ''|/*) ;; *) die "DESTDIR must be an absolute path (got '$destdir')" ;; esac
case $prefix$destdir in *"$nl"*) die "PREFIX and DESTDIR must not hold a newline" ;; esac
case $library in
  both) presets="release shared" ;;
  static) presets=release ;;
  shared) presets=shared ;;
  *) die "LIBRARY must be both, static or shared (got '$library')" ;;
esac
prefix=${prefix%/}
root=${destdir%/}$prefix
[ -n "$root" ] || root=/

stage=build/install-stage
rm -rf "$stage"
mkdir -p "$stage" || die "cannot create $stage"
stage=$(cd "$stage" && pwd)
for preset in $presets; do
  dir=$(preset_dir "$preset") || exit 1
  # A new tree is configured for the library alone: without the checks,
  # tests and benchmarks it needs neither their packages nor the locales
  # they run in, which configuring would otherwise generate. make check,
  # make test and make bench turn on in it what each of them needs.
  if [ -f "$dir/CMakeCache.txt" ]; then
    build_preset "$preset" --target portkit
  else
    build_preset "$preset" --target portkit -DPORTKIT_TESTS=OFF -DPORTKIT_CHECKS=OFF -DPORTKIT_BENCH=OFF
  fi
  DESTDIR=$stage cmake --install "$dir" --prefix "$prefix" >"$dir/install.log" 2>&1 || {
    tail -n 20 "$dir/install.log" >&2
    die "staging the $preset build for $prefix failed (full log: $dir/install.log)"
  }
done

# Man pages: one per header and per public function (scripts/docs.sh).
if command -v doxygen >/dev/null 2>&1; then
  sh scripts/docs.sh >/dev/null || die "building the man pages failed (make docs shows why)"
  mkdir -p "$stage$prefix/share/man/man3" && cp build/docs/man/man3/*.3 "$stage$prefix/share/man/man3/" ||
    die "staging the man pages failed"
else
  echo "doxygen is not installed: no man pages (apt-get install doxygen, then make install again)"
fi
# `sudo make install` in a user's clone builds as root: what it built goes
# back to the clone's owner, so that user's next make check or make clean
# does not meet files of root's in build/.
owner=$(stat -c %u:%g .) || die "cannot read the owner of $(pwd)"
if [ "$(id -u)" = 0 ] && [ "$owner" != 0:0 ]; then
  chown -R "$owner" build || die "cannot give build/ back to its owner ($owner)"
fi

# The files to copy, relative to the prefix, parents before children.
staged=$stage$prefix
(cd "$staged" && find . \( -type f -o -type l \) -print | sed 's|^\./||' | LC_ALL=C sort) >"$stage.files" ||
  die "listing $staged failed"

manifest_dir=share/portkit
manifest=$root/$manifest_dir/install-manifest.txt
new=$root/$manifest_dir/.install-manifest.new

# ensure_dir REL: makes the directory REL of the prefix and each missing
# parent ("." is the prefix itself), recording in the manifest those it made.
made_dirs=
ensure_dir() {
  [ -d "$root/$1" ] && return 0
  case $1 in */*) ensure_dir "${1%/*}" ;; .) ;; *) ensure_dir . ;; esac
  if [ "$1" = . ]; then mkdir -p "$root" || fail "cannot create $root"
  else mkdir "$root/$1" || fail "cannot create $root/$1"
  fi
  # Readable by all whatever the umask, as the files are.
  chmod 755 "$root/$1" || fail "cannot set the mode of $root/$1"
  if [ -f "$new" ]; then record "d - $1"; else made_dirs="$made_dirs$1$nl"; fi
}
record() { printf '%s\n' "$1" >>"$new" || die "cannot write the manifest $new"; }
# finish_manifest: the entries so far become the prefix's manifest, one a
# path (the last entry of a path wins, the order of first appearance kept).
finish_manifest() {
  awk '{ k = substr($0, index($0, " ") + 1); k = substr(k, index(k, " ") + 1)
         if (!(k in seen)) order[n++] = k; seen[k] = $0 }
       END { for (i = 0; i < n; i++) print seen[order[i]] }' "$new" >"$new.sorted" &&
    mv -f "$new.sorted" "$new" && mv -f "$new" "$manifest"
}
# fail MESSAGE: a failure once copying has begun keeps the manifest of what
# was copied, so that uninstall.sh can still remove it.
fail() {
  trap - HUP INT TERM
  [ ! -f "$new" ] || finish_manifest || echo "portkit: cannot write the manifest $manifest" >&2
  die "$*"
}
digest() { sha256sum <"$1" | cut -d' ' -f1; }

ensure_dir "$manifest_dir"
: >"$new" || die "cannot write the manifest $new"
old_ifs=$IFS IFS=$nl
for d in $made_dirs; do record "d - $d"; done
IFS=$old_ifs
# A second install into the prefix keeps what the first one recorded, so
# the directories it made are still removed and files it alone installed
# (a library left out this time) are still known.
if [ -f "$manifest" ]; then
  cat "$manifest" >>"$new" || die "cannot write the manifest $new"
fi

trap 'fail "interrupted"' HUP INT TERM
copied=0
while IFS= read -r rel; do
  case $rel in */*) ensure_dir "${rel%/*}" ;; esac
  src=$staged/$rel dst=$root/$rel
  tmp=${dst%/*}/.${dst##*/}.portkit-new
  if [ -L "$src" ]; then
    target=$(readlink "$src")
    entry="l $(printf '%s' "$target" | sha256sum | cut -d' ' -f1) $rel"
    rm -f "$tmp" && ln -s "$target" "$tmp" 2>"$stage.err" && mv -f "$tmp" "$dst" 2>>"$stage.err"
  else
    entry="f $(digest "$src") $rel"
    rm -f "$tmp" && cp "$src" "$tmp" 2>"$stage.err" && chmod 644 "$tmp" 2>>"$stage.err" &&
      { [ ! -x "$src" ] || chmod 755 "$tmp"; } && mv -f "$tmp" "$dst" 2>>"$stage.err"
  fi
  if [ $? != 0 ]; then
    rm -f "$tmp"
    sed 's/^/  /' "$stage.err" >&2
    fail "installing $dst failed after $copied files; those are listed in $manifest (make uninstall with the same PREFIX and DESTDIR removes them)"
  fi
  record "$entry"
  copied=$((copied + 1))
done <"$stage.files"
trap - HUP INT TERM
finish_manifest || die "cannot write the manifest $manifest"
rm -rf "$stage" "$stage.files" "$stage.err"

# A shared library installed for real into the system's directories is
# found at run time once the loader's cache knows it.
if [ -z "$destdir" ] && [ "$library" != static ] && [ "$(id -u)" = 0 ] && command -v ldconfig >/dev/null 2>&1; then
  ldconfig || echo "ldconfig failed: run it before starting programs linked with the shared library"
fi
echo "installed $copied files into $root (listed in $manifest; make uninstall with the same PREFIX and DESTDIR removes them)"
