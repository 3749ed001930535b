#!/usr/bin/env python3
"""report.py BUILD_DIR [TITLE]: the host report of the check programs.

Reads the check cases CTest knows (with their labels) and the verdict each
case's run left in BUILD_DIR/check-results/, prints one row per case grouped
by subsystem, and ends with "N passed, N failed, N skipped". Writes the same
as BUILD_DIR/check-report.md and BUILD_DIR/check-report.xml (JUnit). Exits 1
when a case failed."""
import json
import os
import subprocess
import sys
from xml.sax.saxutils import quoteattr


def subsystems(build):
    """The subsystems in the order of the module map (lib/modules.cmake),
    which configuring writes into the build tree."""
    with open(os.path.join(build, "modules.json"), encoding="utf-8") as f:
        return [(s["key"], s["title"]) for s in json.load(f)["subsystems"]]


def cases(build):
    out = subprocess.run(["ctest", "--test-dir", build, "-L", "^check$", "--show-only=json-v1"],
                         check=True, capture_output=True, text=True).stdout
    for test in json.loads(out).get("tests", []):
        labels = []
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS":
                labels = prop.get("value", [])
        yield test["name"], [l for l in labels if l != "check"]


def verdict(build, name):
    path = os.path.join(build, "check-results", name, "verdict")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            line = f.readline().rstrip("\n")
    except OSError:
        return "FAIL", "not run"
    word, _, reason = line.partition(" ")
    return (word, reason) if word in ("PASS", "SKIP", "FAIL") else ("FAIL", line)


def main():
    build = sys.argv[1]
    title = sys.argv[2] if len(sys.argv) > 2 else "portkit host report"
    known = subsystems(build)
    titles = dict(known)
    groups = {}
    for name, labels in cases(build):
        # Configuring refuses a check whose subsystem is not in the map.
        group = next(l for l in labels if l in titles)
        groups.setdefault(group, []).append((name, *verdict(build, name)))

    order = [key for key, _ in known]
    counts = {"PASS": 0, "FAIL": 0, "SKIP": 0}
    text, md = [title, ""], [f"# {title}", ""]
    xml = []
    for key in order:
        rows = groups.get(key)
        if not rows:
            continue
        heading = titles.get(key, key)
        text.append(heading)
        md += [f"## {heading}", "", "| check | result | reason |", "|---|---|---|"]
        for name, word, reason in sorted(rows):
            counts[word] += 1
            shown = f" ({reason})" if word != "PASS" and reason else ""
            text.append(f"  {word}  {name}{shown}")
            md.append(f"| {name} | {word} | {reason.replace('|', '/') if word != 'PASS' else ''} |")
            body = ""
            if word == "FAIL":
                body = f"<failure message={quoteattr(reason)}/>"
            elif word == "SKIP":
                body = f"<skipped message={quoteattr(reason)}/>"
            xml.append(f'    <testcase classname={quoteattr(key)} name={quoteattr(name)}>{body}</testcase>')
        md.append("")
    closing = f"{counts['PASS']} passed, {counts['FAIL']} failed, {counts['SKIP']} skipped"
    text += ["", closing]
    md += [closing, ""]
    with open(os.path.join(build, "check-report.md"), "w") as f:
        f.write("\n".join(md))
    with open(os.path.join(build, "check-report.xml"), "w") as f:
        total = sum(counts.values())
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(f'<testsuites><testsuite name={quoteattr(title)} tests="{total}" '
                f'failures="{counts["FAIL"]}" skipped="{counts["SKIP"]}">\n')
        f.write("\n".join(xml) + "\n  </testsuite>\n</testsuites>\n")
    with open(os.path.join(build, "check-report.txt"), "w") as f:
        f.write("\n".join(text) + "\n")
    print("\n".join(text))
    return 1 if counts["FAIL"] else 0


sys.exit(main())
