#!/bin/sh
# format.sh [--check]: formats the C and C++ sources with clang-format and the
# project's .clang-format; with --check, changes nothing, lists the files that
# differ and fails when there are any (the gate of make test). Both take the
# tracked sources and the new ones not yet added, and run over every core.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
command -v clang-format >/dev/null 2>&1 ||
  die "clang-format is missing; install it with: sudo apt-get install clang-format"
list=$(mktemp) || die "mktemp failed"
trap 'rm -f "$list"' EXIT
source_files '*.c' '*.cc' '*.h' >"$list"
if [ "${1-}" = --check ]; then
  # One clang-format per file, a batch of files per shell, the shells in
  # parallel; a file whose formatting fails counts as differing.
  # shellcheck disable=SC2016
  differ=$(xargs -r -d '\n' -n 16 -P "$(njobs)" sh -c \
    'for f; do clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"; done' sh <"$list" | sort)
  if [ -n "$differ" ]; then
    printf 'files that differ from .clang-format (make format fixes them):\n%s\n' "$differ" | sed '2,$s/^/  /'
    exit 1
  fi
  echo "every source is formatted ($(wc -l <"$list") files)"
  exit 0
fi
xargs -r -d '\n' -n 16 -P "$(njobs)" clang-format --style=file -i <"$list"
