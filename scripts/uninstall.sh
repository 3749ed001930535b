#!/bin/sh
# uninstall.sh: removes what the last install.sh installed, as listed in
# build/install-manifest.txt (paths there include the DESTDIR of that
# install, kept in build/install-destdir.txt), and the directories that
# held only those files.
. "$(dirname "$0")/common.sh"
manifest=build/install-manifest.txt
[ -f "$manifest" ] || die "nothing to uninstall: no $manifest (make install writes it)"
DESTDIR=$(cat build/install-destdir.txt 2>/dev/null)
removed=0
while IFS= read -r file; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f "$file" || die "could not remove $file"
    removed=$((removed + 1))
  fi
done <"$manifest"
# Empty directories left behind, deepest first. Under a staging DESTDIR
# every one goes (DESTDIR itself stays); in a live prefix only portkit's
# own (include/portkit, lib/cmake/portkit), never shared ones like lib/.
sed 's|/[^/]*$||' "$manifest" | sort -u | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2- |
while IFS= read -r d; do
  while [ -n "$d" ] && [ "$d" != / ]; do
    if [ -n "${DESTDIR-}" ]; then
      case $d in "${DESTDIR%/}"/?*) ;; *) break ;; esac
    else
      case $d in */portkit) ;; *) break ;; esac
    fi
    rmdir "$d" 2>/dev/null || break
    d=${d%/*}
  done
done
rm -f "$manifest" build/install-destdir.txt
if [ -z "${DESTDIR-}" ] && [ "$(id -u)" = 0 ] && command -v ldconfig >/dev/null 2>&1; then
  ldconfig || true
fi
echo "uninstalled: $removed files removed"
