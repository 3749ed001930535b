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
  # clang-format reads a batch of files at a time, batches in parallel, and
  # names each place that would change ("FILE:LINE:COL: error: code should
  # be clang-formatted"). A batch that fails without naming a place (a
  # file it cannot read or parse) fails the gate with what it said.
  out=$(mktemp) || die "mktemp failed"
  trap 'rm -f "$list" "$out"' EXIT
  xargs -r -d '\n' -n 64 -P "$(njobs)" clang-format --dry-run -Werror --style=file <"$list" >"$out" 2>&1
  rc=$?
  differ=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$out" | sort -u)
  if [ "$rc" != 0 ] && [ -z "$differ" ]; then
    head -n 20 "$out" >&2
    die "clang-format failed (exit status $rc)"
  fi
  if [ -n "$differ" ]; then
    printf 'files that differ from .clang-format (make format fixes them):\n%s\n' "$differ" | sed '2,$s/^/  /'
    exit 1
  fi
  echo "every source is formatted ($(wc -l <"$list") files)"
  exit 0
fi
xargs -r -d '\n' -n 16 -P "$(njobs)" clang-format --style=file -i <"$list"
