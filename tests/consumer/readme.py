#!/usr/bin/env python3
"""readme.py WHAT README: prints the lines README.md gives a user for WHAT,
exactly as written, so the install test runs them and the README cannot
drift from what works.

  quickstart    the hello program and its build line, from the quick start
  journey       the quick start's whole block
  uninstall     the `make uninstall` line of the Installing block
  examples      the build lines of the examples table, one per line
  fetchcontent  the FetchContent snippet (CMake)

Fails, naming what it looked for, when the README no longer has it."""
import re
import sys


def blocks(text, lang):
    return re.findall(r"^```" + lang + r"\n(.*?)^```", text, re.S | re.M)


def fail(message):
    sys.exit("readme.py: README.md: " + message)


def quickstart(text):
    start = text.find("## Quick start")
    if start < 0:
        fail('no "## Quick start" section')
    block = blocks(text[start:], "sh")
    if not block:
        fail("the quick start has no sh block")
    lines = block[0].splitlines()
    first = next((i for i, l in enumerate(lines) if l.startswith("cat >hello.c")), None)
    last = next((i for i, l in enumerate(lines) if l.startswith("cc hello.c")), None)
    if first is None or last is None or last < first:
        fail("the quick start lacks the hello program (cat >hello.c ...) or its cc line")
    return "\n".join(lines[first:last + 1]) + "\n"


def journey(text):
    start = text.find("## Quick start")
    if start < 0:
        fail('no "## Quick start" section')
    block = blocks(text[start:], "sh")
    if not block:
        fail("the quick start has no sh block")
    lines = block[0].splitlines()
    if not any(re.match(r"make install\b", l) for l in lines):
        fail("the quick start has no make install line")
    return "\n".join(lines) + "\n"


def uninstall(text):
    start = text.find("### Installing")
    if start < 0:
        fail('no "### Installing" section')
    block = blocks(text[start:], "sh")
    found = [l for l in (block[0].splitlines() if block else []) if re.match(r"make uninstall\b", l)]
    if len(found) != 1:
        fail("expected one make uninstall line in the Installing block, found %d" % len(found))
    return found[0] + "\n"


def examples(text):
    start = text.find("### Examples")
    if start < 0:
        fail('no "### Examples" section')
    found = re.findall(r"^\| `[a-z-]+\.c` \|.*\| `(cc [^`]+)` \|$", text[start:], re.M)
    if not found:
        fail("the examples table has no build lines")
    return "\n".join(found) + "\n"


def fetchcontent(text):
    found = [b for b in blocks(text, "cmake") if "FetchContent_Declare" in b]
    if len(found) != 1:
        fail("expected one cmake block with FetchContent_Declare, found %d" % len(found))
    return found[0]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("quickstart", "journey", "uninstall", "examples", "fetchcontent"):
        sys.exit(__doc__)
    with open(sys.argv[2], encoding="utf-8") as f:
        text = f.read()
    sys.stdout.write(globals()[sys.argv[1]](text))


if __name__ == "__main__":
    main()
