#!/bin/sh
# format.sh [--check]: formats the C and C++ sources with clang-format and the
# project's .clang-format; with --check, changes nothing, lists the files that
# differ and fails when there are any (the gate of make test).
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
command -v clang-format >/dev/null 2>&1 ||
  die "clang-format is missing; install it with: sudo apt-get install clang-format"
files=$(git ls-files '*.c' '*.cc' '*.h' 2>/dev/null) ||
  files=$(find lib checks tests bench fuzz examples -name '*.c' -o -name '*.cc' -o -name '*.h')
if [ "${1-}" = --check ]; then
  differ=
  for f in $files; do
    clang-format --style=file "$f" | cmp -s - "$f" || differ="$differ
  $f"
  done
  if [ -n "$differ" ]; then
    echo "files that differ from .clang-format (make format fixes them):$differ"
    exit 1
  fi
  echo "every source is formatted"
  exit 0
fi
# shellcheck disable=SC2086
clang-format --style=file -i $files
