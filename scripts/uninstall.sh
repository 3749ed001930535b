#!/bin/sh
# uninstall.sh [PREFIX]: removes what install.sh installed under PREFIX (under
# $DESTDIR when that is set), as its manifest there lists it
# (PREFIX/share/portkit/install-manifest.txt), then the directories that
# install made, when they are empty. Needs no build tree: it works from any
# clone and after make clean.
#
# Nothing is removed unless every entry is sound: a path that leaves the
# prefix, a file changed since it was installed (its digest differs), one
# that is no longer a file of its kind, or one the caller may not remove
# ends the run with a message naming it. A file already gone is skipped.
. "$(dirname "$0")/common.sh"
prefix=${1-${PREFIX-/usr/local}}
destdir=${DESTDIR-}
case $prefix in /*) ;; *) die "PREFIX must be an absolute path (got '$prefix')" ;; esac
case $destdir in ''|/*) ;; *) die "DESTDIR must be an absolute path (got '$destdir')" ;; esac
prefix=${prefix%/}
root=${destdir%/}$prefix
[ -n "$root" ] || root=/
manifest=$root/share/portkit/install-manifest.txt
[ -d "$root" ] || die "nothing to uninstall: $root does not exist"
[ -f "$manifest" ] || die "nothing of portkit is installed in $root (no $manifest)"

# Every entry first, before anything is removed.
plan=$(mktemp) || die "mktemp failed"
trap 'rm -f "$plan"' EXIT
line=0
while IFS= read -r entry || [ -n "$entry" ]; do
  line=$((line + 1))
  kind=${entry%% *} rest=${entry#* }
  sum=${rest%% *} rel=${rest#* }
  case $kind:$entry in
    f:"f "?*" "?* | l:"l "?*" "?* | d:"d - "?*) ;;
    *) die "$manifest:$line: not an entry of a portkit manifest: $entry" ;;
  esac
  if [ "$kind:$rel" != d:. ]; then
    case /$rel/ in
      //* | */../* | */./* | *//*) die "$manifest:$line: '$rel' is not a path inside $root; nothing removed" ;;
    esac
  fi
  path=$root/$rel
  case $kind in
    f)
      if [ -L "$path" ] || { [ -e "$path" ] && [ ! -f "$path" ]; }; then
        die "$path is no longer the file portkit installed; nothing removed"
      elif [ -f "$path" ]; then
        [ "$(sha256sum <"$path" | cut -d' ' -f1)" = "$sum" ] ||
          die "$path was changed since it was installed; nothing removed (remove or restore it first)"
      fi ;;
    l)
      if [ -L "$path" ]; then
        [ "$(readlink "$path" | tr -d '\n' | sha256sum | cut -d' ' -f1)" = "$sum" ] ||
          die "$path points elsewhere than when it was installed; nothing removed"
      elif [ -e "$path" ]; then
        die "$path is no longer the link portkit installed; nothing removed"
      fi ;;
  esac
  if [ "$kind" != d ] && { [ -e "$path" ] || [ -L "$path" ]; } && [ ! -w "${path%/*}" ]; then
    die "no permission to remove $path; nothing removed (uninstall as the user who installed it)"
  fi
  printf '%s %s\n' "$kind" "$rel" >>"$plan"
done <"$manifest"
[ -w "${manifest%/*}" ] || die "no permission to remove $manifest; nothing removed"

removed=0
while IFS= read -r entry; do
  kind=${entry%% *} rel=${entry#* }
  case $kind in f|l)
    if [ -e "$root/$rel" ] || [ -L "$root/$rel" ]; then
      rm -f "$root/$rel" || die "could not remove $root/$rel"
      removed=$((removed + 1))
    fi ;;
  esac
done <"$plan"
rm -f "$manifest" || die "could not remove $manifest"
# The directories the install made, deepest first, each only when empty.
# The directories other software shares (lib, include) were there before.
grep '^d ' "$plan" | cut -c3- | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2- |
while IFS= read -r rel; do
  if [ "$rel" = . ]; then rmdir "$root" 2>/dev/null; else rmdir "$root/$rel" 2>/dev/null; fi
done
left=$(grep '^d ' "$plan" | cut -c3- | while IFS= read -r rel; do
  if [ "$rel" = . ]; then d=$root; else d=$root/$rel; fi
  [ ! -d "$d" ] || printf ' %s' "$d"
done)

if [ -z "$destdir" ] && [ "$(id -u)" = 0 ] && command -v ldconfig >/dev/null 2>&1; then
  ldconfig || true
fi
echo "uninstalled portkit from $root: $removed files removed${left:+; not empty, so kept:$left}"
