#!/usr/bin/env python3
"""reference.py: the parts of the API reference Doxygen cannot make on its
own, for scripts/docs.sh.

  mainpage MAP OUT HEADERS CHECKS EXAMPLES
                         the main page: every subsystem of the module map
                         (lib/modules.cmake) with its headers, linked, each
                         header's brief as written and its example; and
                         OUT's sibling examples.dox, which makes a page of
                         each example (examples/modules/NAME.c)
  check DOCS [HEADER...]  after Doxygen: every public function states what it
                         returns, who frees what, errno on failure and
                         thread safety, in that order (the HEADERs exempted)
  finish DOCS            after Doxygen: header and struct pages (man and
                         HTML) that open with the include line a user
                         writes, one man link page per public function
                         and variable (none for struct members), text that
                         roff would read as a request escaped, and briefs
                         in the HTML as written (Doxygen capitalises them)
"""
import glob
import html
import os
import re
import sys
import xml.etree.ElementTree as ET


def file_comment(text):
    """The file comment (/** @file ... */) of a header: (start, end) or None."""
    m = re.search(r"/\*\*\s*@file\b.*?\*/", text, re.S)
    return (m.start(), m.end()) if m else None


def brief(text):
    """The first sentence of the file comment, as written."""
    span = file_comment(text)
    if not span:
        return ""
    body = text[span[0]:span[1]]
    body = re.sub(r"^/\*\*\s*@file[^\n]*\n", "", body)[:-2]
    first = re.split(r"\n\s*\n", body.strip())[0]
    first = " ".join(first.split())
    m = re.match(r"(.*?\.)(\s|$)", first)
    return m.group(1) if m else first


def modules_map(path):
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    subsystems = re.findall(r'portkit_subsystem\(\s*([\w-]+)\s+"([^"]*)"', text)
    modules = re.findall(r"portkit_module\(\s*([\w-]+)\s+([\w-]+)", text)
    return subsystems, modules


def do_mainpage(map_path, out, headers_dir, checks_dir, examples_dir):
    subsystems, modules = modules_map(map_path)
    lines = [
        "@mainpage portkit",
        "",
        "A portability and utility library for POSIX hosts with a C-linkage API. Every header",
        "is a C header, included as `<portkit/NAME.h>`; link with",
        "`$(pkg-config --cflags --libs portkit)` or `portkit::portkit` from CMake. Results",
        "returned in fresh memory belong to the caller, who frees them with `free`. Each",
        "function's page says what it returns, who frees what, `errno` on failure and thread",
        "safety, in that order.",
        "",
        "The library by subsystem, as the module map (`lib/modules.cmake`) places it:",
        "",
    ]
    for key, title in subsystems:
        number, _, name = title.partition(" ")
        lines.append("@section subsystem_%s %s. %s" % (key.replace("-", "_"), number, name))
        lines.append("")
        mods = [m for m, s in modules if s == key]
        if not mods:
            # Subsystems of check programs alone: what the host report shows.
            cmake = os.path.join(checks_dir, key + ".cmake")
            progs = []
            if os.path.exists(cmake):
                with open(cmake, encoding="utf-8") as f:
                    text = re.sub(r"#[^\n]*", "", f.read())
                    progs = sorted(set(p for p in re.findall(r"\bcheck-[\w.-]*\w", text) if "." not in p))
            lines.append("No library module: the check programs of the host report%s." %
                         (" (" + ", ".join("`%s`" % p for p in progs) + ")" if progs else ""))
            lines.append("")
            continue
        lines.append("| header | what it gives | example |")
        lines.append("|---|---|---|")
        for m in mods:
            header = os.path.join(headers_dir, m + ".h")
            if not os.path.exists(header):
                continue
            with open(header, encoding="utf-8") as f:
                b = brief(f.read())
            b = re.sub(r"^%s:\s*" % re.escape(m), "", b)
            example = ('@ref %s.c "%s.c"' % (m, m)
                       if os.path.exists(os.path.join(examples_dir, m + ".c")) else "")
            lines.append('| @ref %s.h "<portkit/%s.h>" | %s | %s |' % (m, m, b.replace("|", "\\|"), example))
        lines.append("")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    dox = []
    for m, _ in modules:
        if os.path.exists(os.path.join(examples_dir, m + ".c")):
            dox.append("/** @example %s.c */" % m)
    with open(os.path.join(os.path.dirname(out), "examples.dox"), "w", encoding="utf-8") as f:
        f.write("\n".join(dox) + "\n")


def roff_safe(line):
    # A line starting with ' or . is a request to roff; text is escaped.
    if line.startswith("'") or (line.startswith(".") and not re.match(r"\.[A-Za-z]{1,2}\b|\.\\\"", line)):
        return "\\&" + line
    return line


CONTRACT = ["Returns", "Who frees what", "errno on failure", "Thread safety"]


def contract_of(member):
    """The titles of the contract sections of a function's documentation,
    in their order; @return counts as "Returns"."""
    titles = []
    for sect in member.find("detaileddescription").iter("simplesect"):
        if sect.get("kind") == "return":
            titles.append("Returns")
        elif sect.get("kind") == "par":
            titles.append("".join(sect.find("title").itertext()).strip())
    return [t for t in titles if t in CONTRACT]


def do_check(docs, pending):
    """Every public function states its contract: what it returns, who frees
    what, errno on failure and thread safety, once each, in that order
    (@return, @frees, @errno, @threads). PENDING names headers exempted."""
    faults = []
    for path in sorted(glob.glob(os.path.join(docs, "xml", "*_8h.xml"))):
        for cd in ET.parse(path).getroot().iter("compounddef"):
            header = cd.findtext("compoundname")
            if cd.get("kind") != "file" or os.path.basename(header) in pending:
                continue
            for m in cd.iter("memberdef"):
                if m.get("kind") == "function" and contract_of(m) != CONTRACT:
                    faults.append("%s: %s: has %s, wants %s" % (
                        header, m.findtext("name"), contract_of(m) or "none", CONTRACT))
    if faults:
        sys.exit("reference.py: functions without their contract in order:\n  " + "\n  ".join(faults))


def do_finish(docs):
    xml_dir = os.path.join(docs, "xml")
    man3 = os.path.join(docs, "man", "man3")
    header_of = {}   # struct name -> header
    links = {}       # function or variable -> header
    briefs = {}
    html_pages = {}  # HTML page of a header or struct -> header
    for path in glob.glob(os.path.join(xml_dir, "*.xml")):
        root = ET.parse(path).getroot()
        for cd in root.iter("compounddef"):
            if cd.get("kind") == "struct":
                location = cd.find("location")
                if location is not None:
                    html_pages[cd.get("id")] = os.path.basename(location.get("file"))
            name = cd.findtext("compoundname")
            if cd.get("kind") != "file" or not name.endswith(".h"):
                continue
            html_pages[cd.get("id")] = name
            for inner in cd.iter("innerclass"):
                header_of[inner.text] = name
            for m in cd.iter("memberdef"):
                if m.get("kind") in ("function", "variable"):
                    links[m.findtext("name")] = name
            b = "".join(cd.find("briefdescription").itertext()).strip()
            if b:
                briefs[name] = b
    for page in glob.glob(os.path.join(man3, "*.3")):
        base = os.path.basename(page)[:-2]
        header = base if base.endswith(".h") else header_of.get(base)
        with open(page, encoding="utf-8") as f:
            lines = f.read().split("\n")
        out = []
        in_synopsis = False
        for line in lines:
            if line.startswith(".SH "):
                if in_synopsis is None:
                    in_synopsis = False
                if line == ".SH SYNOPSIS":
                    in_synopsis = True
                    out.append(line)
                    out.append(".br")
                    out.append(".PP")
                    if header:
                        out.append("\\fC#include <portkit/%s>\\fP" % header.replace(".", "\\&."))
                        out.append(".br")
                    continue
                in_synopsis = False
            # Doxygen's own include lines (the header's includes, or the
            # file a struct is declared in) are not what a user writes.
            if in_synopsis and line.startswith("\\fC#include"):
                continue
            out.append(roff_safe(line))
        with open(page, "w", encoding="utf-8") as f:
            f.write("\n".join(out))
    for name, header in sorted(links.items()):
        page = os.path.join(man3, name + ".3")
        if os.path.exists(page):
            sys.exit("reference.py: %s.3 is already a page; %s of %s would replace it" % (name, name, header))
        with open(page, "w", encoding="utf-8") as f:
            f.write(".so man3/%s.3\n" % header)
    for page_id, header in html_pages.items():
        page = os.path.join(docs, "html", page_id + ".html")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        anchor = '<div class="contents">\n'
        if anchor not in text:
            sys.exit("reference.py: %s has no contents to put the include line before" % page)
        line = '<div class="fragment"><div class="line">#include &lt;portkit/%s&gt;</div></div>\n' % header
        with open(page, "w", encoding="utf-8") as f:
            f.write(text.replace(anchor, anchor + line, 1))
    # Briefs as written: Doxygen capitalises the first letter in its lists.
    for page in glob.glob(os.path.join(docs, "html", "*.html")):
        with open(page, encoding="utf-8") as f:
            text = f.read()
        new = text
        for b in briefs.values():
            escaped = html.escape(b, quote=False)
            capital = escaped[:1].upper() + escaped[1:]
            if capital != escaped:
                new = new.replace(">" + capital, ">" + escaped)
        if new != text:
            with open(page, "w", encoding="utf-8") as f:
                f.write(new)


def main():
    args = sys.argv[1:]
    if args[:1] == ["mainpage"] and len(args) == 6:
        do_mainpage(*args[1:])
    elif args[:1] == ["check"] and len(args) >= 2:
        do_check(args[1], set(args[2:]))
    elif args[:1] == ["finish"] and len(args) == 2:
        do_finish(args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
