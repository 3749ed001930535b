#!/bin/sh
# docs.sh: the API reference of the public headers with Doxygen, as HTML
# (build/docs/html) and section-3 man pages (build/docs/man): a main page
# of the library by subsystem, made from the module map (lib/modules.cmake),
# with each module's example (examples/modules/NAME.c);
# one page per header and per public function, each showing the
# `#include <portkit/NAME.h>` a user writes (docs/reference.py does what
# Doxygen cannot). Fails on any Doxygen warning, an undocumented public
# function among them.
. "$(dirname "$0")/common.sh"
command -v doxygen >/dev/null 2>&1 || die "doxygen is missing; install it with: apt-get install doxygen"
out=build/docs
rm -rf "$out"
# The headers as a user has them: one directory, portkit/, the generated
# version header beside copies of the others (so no page shows a source
# directory; a warning names the copy of lib/NAME.h).
mkdir -p "$out/include/portkit"
cmake -DIN=cmake/version.h.in -DOUT="$out/include/portkit/version.h" -P scripts/configure-version.cmake ||
  die "generating version.h failed"
version=$(sed -n 's/^#define PORTKIT_VERSION "\(.*\)"$/\1/p' "$out/include/portkit/version.h")
# Doxygen checks the members of documented files only: a public header
# without its file comment would pass with nothing documented.
for h in lib/*.h; do
  grep -q '^/\*\* @file' "$h" || die "$h has no file comment (/** @file ...), so Doxygen would not check it"
  cp "$h" "$out/include/portkit/"
done
python3 docs/reference.py mainpage lib/modules.cmake "$out/mainpage.md" "$out/include/portkit" checks \
  examples/modules ||
  die "making the main page from lib/modules.cmake failed"
sed -e "s|@PORTKIT_VERSION@|$version|" -e "s|@DOCS_OUT@|$out|g" \
    -e "s|@DOCS_STRIP@|$(pwd)/$out/include|" \
    -e "s|@DOCS_EXAMPLES@|examples/modules|" \
    -e "s|@DOCS_INPUT@|$out/mainpage.md $out/examples.dox $out/include/portkit|" docs/Doxyfile.in >"$out/Doxyfile"
if ! doxygen "$out/Doxyfile" >"$out/doxygen.log" 2>&1 || [ -s "$out/warnings.log" ]; then
  head -n 60 "$out/warnings.log" >&2
  tail -n 5 "$out/doxygen.log" >&2
  die "the API reference has warnings ($(wc -l <"$out/warnings.log") lines; full list: $out/warnings.log)"
fi
# Doxygen links each anonymous enum to a page it never writes ("noname").
rm -f "$out"/man/man3/@*.3
# Every function's contract in one order: @return, @frees, @errno, @threads.
python3 docs/reference.py check "$out" || die "a public function's contract is missing or out of order"
python3 docs/reference.py finish "$out" "$version" || die "finishing the man pages and HTML failed"
# No character of a contract may be lost between the header and its pages.
python3 docs/reference.py fidelity "$out" || die "the man pages do not say what the headers say"
echo "API reference: $out/html/index.html, man pages in $out/man/man3 (portkit $version)"
