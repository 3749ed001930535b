#!/bin/sh
# docs.sh: the API reference of the public headers with Doxygen, as HTML
# (build/docs/html) and section-3 man pages (build/docs/man). Fails on any
# Doxygen warning, an undocumented public function among them.
. "$(dirname "$0")/common.sh"
command -v doxygen >/dev/null 2>&1 || die "doxygen is missing; install it with: apt-get install doxygen"
out=build/docs
rm -rf "$out"
mkdir -p "$out/include/portkit"
# The version header is generated from the one version in CMakeLists.txt.
cmake -DIN=cmake/version.h.in -DOUT="$out/include/portkit/version.h" -P scripts/configure-version.cmake ||
  die "generating version.h failed"
version=$(sed -n 's/^#define PORTKIT_VERSION "\(.*\)"$/\1/p' "$out/include/portkit/version.h")
input=$(for h in lib/*.h; do printf '%s ' "$h"; done)
# Doxygen checks the members of documented files only: a public header
# without its file comment would pass with nothing documented.
for h in $input; do
  grep -q '^/\*\* @file' "$h" || die "$h has no file comment (/** @file ...), so Doxygen would not check it"
done
sed -e "s|@PORTKIT_VERSION@|$version|" -e "s|@DOCS_OUT@|$out|" \
    -e "s|@DOCS_INPUT@|$input $out/include/portkit/version.h|" docs/Doxyfile.in >"$out/Doxyfile"
if ! doxygen "$out/Doxyfile" >"$out/doxygen.log" 2>&1 || [ -s "$out/warnings.log" ]; then
  head -n 60 "$out/warnings.log" >&2
  tail -n 5 "$out/doxygen.log" >&2
  die "the API reference has warnings ($(wc -l <"$out/warnings.log") lines; full list: $out/warnings.log)"
fi
# Doxygen links each anonymous enum to a page it never writes ("noname").
rm -f "$out"/man/man3/@*.3
echo "API reference: $out/html/index.html, man pages in $out/man/man3 (portkit $version)"
