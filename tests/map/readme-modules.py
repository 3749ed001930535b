#!/usr/bin/env python3
"""readme-modules.py MODULES_JSON README: the README's module table must
place every module under the subsystem the module map gives it, with its
header, and list nothing else. Prints each disagreement; exits 1 on any."""
import json
import re
import sys


def readme_table(path):
    """{module: (subsystem title, header)} from the README's Modules section."""
    text = open(path, encoding="utf-8").read()
    section = re.search(r"^## Modules\n(.*?)(?=^## )", text, re.S | re.M)
    if not section:
        sys.exit(f"{path}: no '## Modules' section")
    table, title = {}, None
    for line in section.group(1).splitlines():
        if line.startswith("### "):
            title = line[4:].strip()
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not line.startswith("|") or len(cells) < 3 or cells[0] in ("module", "---"):
            continue
        if cells[0] in table:
            print(f"README: {cells[0]} is listed twice")
        table[cells[0]] = (title, cells[1])
    return table


def main():
    modules_json, readme = sys.argv[1:3]
    with open(modules_json, encoding="utf-8") as f:
        mapped = json.load(f)
    titles = {s["key"]: s["title"] for s in mapped["subsystems"]}
    table = readme_table(readme)
    errors = 0
    for m in mapped["modules"]:
        name, want = m["name"], titles[m["subsystem"]]
        if name not in table:
            print(f"README: module {name} is missing (the map puts it under '{want}')")
            errors += 1
            continue
        title, header = table.pop(name)
        if title != want:
            print(f"README: {name} is under '{title}', the map puts it under '{want}'")
            errors += 1
        if header != f"`<portkit/{name}.h>`":
            print(f"README: {name}'s header is {header}, not `<portkit/{name}.h>`")
            errors += 1
    for name, (title, _) in sorted(table.items()):
        print(f"README: {name} (under '{title}') is no module of lib/modules.cmake")
        errors += 1
    return 1 if errors else 0


sys.exit(main())
