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
  fidelity DOCS          after finish: no character of a header's comments
                         is lost between the header and the man pages
                         (as groff renders them)
  finish DOCS VERSION    after Doxygen: header and struct pages (man and
                         HTML) that open with the include line a user
                         writes, one man page per public function (its
                         own contract: synopsis, description, return
                         value, who frees what, errors, an ATTRIBUTES
                         table of thread safety, examples, SEE ALSO the
                         header), a link page per public variable (none
                         for struct members), text that
                         roff would read as a request escaped, and briefs
                         in the HTML as written (Doxygen capitalises them)
"""
import glob
import html
import os
import re
import shutil
import subprocess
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


# One man page per public function, made from Doxygen's XML: the function's
# own contract, in the sections of a Linux manual page.
SECTION_OF = {"Returns": "RETURN VALUE", "Who frees what": "WHO FREES WHAT",
              "errno on failure": "ERRORS", "Thread safety": "ATTRIBUTES"}
# What the @threads paragraph opens with: the attributes of attributes(7).
THREADS_TAG = re.compile(r"(MT-Safe|MT-Unsafe)((?: (?:locale|env|init|race(?::\w+)?|const:\w+|sig:\w+))*)\. ")


def roff_text(s):
    s = s.replace("\\", "\\e")
    return s


def roff_line(s):
    """A line of filled text: no request, whatever it begins with."""
    s = s.strip()
    if s[:1] in (".", "'"):
        s = "\\&" + s
    return s


def inline(node):
    """The roff text of NODE's inline content (its children that are text)."""
    out = [roff_text(node.text or "")]
    for child in node:
        tag = child.tag
        if tag in ("simplesect", "programlisting", "itemizedlist", "orderedlist", "parameterlist"):
            pass
        elif tag == "computeroutput" or tag == "bold":
            out.append("\\fB" + inline(child) + "\\fR")
        elif tag == "emphasis":
            out.append("\\fI" + inline(child) + "\\fR")
        elif tag == "linebreak":
            out.append("\n.br\n")
        elif tag == "sp":
            out.append(" ")
        else:
            out.append(inline(child))
        out.append(roff_text(child.tail or ""))
    return "".join(out)


def code_lines(listing):
    lines = []
    for codeline in listing.iter("codeline"):
        text = []
        for node in codeline.iter():
            if node.tag == "sp":
                text.append(" ")
            elif node.text and node.tag != "sp":
                text.append(node.text)
            if node is not codeline and node.tail:
                text.append(node.tail)
        line = roff_text("".join(text).rstrip())
        lines.append("\\&" + line if line[:1] in (".", "'") else line)
    return lines


def blocks(node, out):
    """Appends to OUT the roff lines of NODE's paragraphs (simplesects left out)."""
    for para in node.findall("para"):
        text = " ".join(inline(para).split())
        if text:
            out.append(".PP")
            out.append(roff_line(text))
        for child in para:
            if child.tag == "programlisting":
                out += [".PP", ".in +4n", ".nf"] + code_lines(child) + [".fi", ".in"]
            elif child.tag in ("itemizedlist", "orderedlist"):
                for n, item in enumerate(child.findall("listitem"), 1):
                    out.append(".IP %s 3" % ("\\(bu" if child.tag == "itemizedlist" else "%d." % n))
                    sub = []
                    blocks(item, sub)
                    out += [l for l in sub if l != ".PP"]
                out.append(".PP")


def simplesects(member):
    """(title, element) of the function's simplesects, in order."""
    found = []
    for sect in member.find("detaileddescription").iter("simplesect"):
        if sect.get("kind") == "return":
            found.append(("Returns", sect))
        elif sect.get("kind") == "par":
            found.append(("".join(sect.find("title").itertext()).strip(), sect))
    return found


def function_page(member, header, version):
    name = member.findtext("name")
    brief = " ".join("".join(member.find("briefdescription").itertext()).split())
    decl = " ".join(("%s %s%s;" % ("".join(member.find("type").itertext()), name,
                                    member.findtext("argsstring"))).split()).replace("* ", "*")
    decl = decl.replace("*%s(" % name, "*%s(" % name)
    out = ["'\\\" t", '.TH "%s" 3 "portkit %s" "portkit" "portkit Library Functions"' % (name, version),
           ".nh", ".ad l", ".SH NAME", "%s \\- %s" % (name, roff_text(brief.rstrip("."))),
           ".SH SYNOPSIS", ".nf", "\\fB#include <portkit/%s>\\fR" % header, ""]
    out += [roff_text(l) for l in synopsis_lines(decl)]
    out += [".fi",
           ".SH DESCRIPTION", ".PP", roff_line(roff_text(brief))]
    blocks(member.find("detaileddescription"), out)
    threads = None
    extra = []
    for title, sect in simplesects(member):
        body = []
        blocks(sect, body)
        if title == "Thread safety":
            threads = (sect, body)
            continue
        section = SECTION_OF.get(title)
        if section:
            out += [".SH " + section] + body
        else:
            extra += [".SH " + ("EXAMPLES" if title == "Example" else title.upper())] + body
    if threads:
        text = " ".join("".join("".join(p.itertext()) for p in threads[0].findall("para")).split())
        m = THREADS_TAG.match(text + " ")
        if not m:
            raise ValueError("%s: the thread safety paragraph does not open with MT-Safe or MT-Unsafe "
                             "and its attributes, then a full stop: %r" % (name, text))
        value = (m.group(1) + m.group(2)).strip()
        out += [".SH ATTRIBUTES",
                "For an explanation of the terms used in this section, see",
                ".BR attributes (7).",
                ".TS", "allbox;", "lbx lb lb", "l l l.", "Interface\tAttribute\tValue",
                "T{", ".na", ".nh", "\\fB%s\\fR()" % name, "T}\tThread safety\tT{", ".na", ".nh", value, "T}",
                ".TE", ".sp 1"] + threads[1]
    out += extra
    out += [".SH SEE ALSO", ".BR %s (3)" % header.replace(".", "\\&.")]
    return "\n".join(out) + "\n"


def function_pages(docs, version):
    """Writes man3/NAME.3 for every public function; returns their names."""
    man3 = os.path.join(docs, "man", "man3")
    written = set()
    faults = []
    for path in sorted(glob.glob(os.path.join(docs, "xml", "*_8h.xml"))):
        for cd in ET.parse(path).getroot().iter("compounddef"):
            header = cd.findtext("compoundname")
            if cd.get("kind") != "file":
                continue
            for m in cd.iter("memberdef"):
                if m.get("kind") != "function":
                    continue
                name = m.findtext("name")
                page = os.path.join(man3, name + ".3")
                if os.path.exists(page):
                    faults.append("%s.3 is already a page; %s of %s would replace it" % (name, name, header))
                    continue
                try:
                    text = function_page(m, os.path.basename(header), version)
                except ValueError as e:
                    faults.append("%s: %s" % (header, e))
                    continue
                with open(page, "w", encoding="utf-8") as f:
                    f.write(text)
                written.add(name)
    if faults:
        sys.exit("reference.py: " + "\n  ".join(faults))
    return written


def synopsis_lines(decl):
    """DECL as the SYNOPSIS shows it: one line, or its parameters one a line
    under the first when it is long."""
    if len(decl) <= 78 or "(" not in decl:
        return [decl]
    head, _, rest = decl.partition("(")
    params = [p.strip() for p in rest.split(",")]
    pad = " " * (len(head) + 1)
    return [head + "(" + params[0] + ","] + [pad + p + "," for p in params[1:-1]] + [pad + params[-1]]


# The check that no character of a contract is lost on its way from the
# header to the manual: every comment of a header, cut at its commands,
# must come out whole, its characters in order, in the pages made of it: a
# function's in the function's own man page, as groff renders it; the
# others in the HTML page of the header or of a struct. Whitespace and the markup that
# stands for formatting (backquotes, the commands themselves) do not count.
COMMAND = re.compile(r"@(?:return|frees|errno|threads|file|endcode|brief)\b|@code(?:\{\.\w+\})?|@par[^\n]*")
RENDERED = str.maketrans({"\u2010": "-", "\u2212": "-", "\u2019": "'", "\u2018": "`",
                          "\u201c": '"', "\u201d": '"', "\u00a0": " "})


def squeeze(text):
    return re.sub(r"\s+", "", text)


def comment_parts(comment):
    body = comment[4:-2] if comment.startswith("/**<") else comment[3:-2]
    body = re.sub(r"\\([\\@%<>&$#.:\"])", r"\1", body)
    body = re.sub(r"`([^`\n]+)`", r"\1", body)
    parts = [squeeze(p) for p in COMMAND.split(body)]
    return [p for p in parts if p]


def comments(text):
    """(line of the end, comment) of every /** ... */ comment of TEXT."""
    found = []
    for m in re.finditer(r"/\*\*.*?\*/", text, re.S):
        found.append((text.count("\n", 0, m.end()) + 1, m.group(0)))
    return found


def render(page):
    run = subprocess.run(["groff", "-t", "-man", "-Tutf8", "-P-cbou", "-rLL=200n", page],
                         capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if run.returncode != 0:
        sys.exit("reference.py: groff could not render %s: %s" % (page, run.stderr.strip()))
    return squeeze(run.stdout.translate(RENDERED))


def html_text(page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"(?s)<(script|style)\b.*?</\1>", "", text)
    text = re.sub(r"(?s)<[^>]*>", "", text)
    return squeeze(html.unescape(text).translate(RENDERED))


def lost_at(part, rendered):
    """How much of PART the rendered text holds, from its start."""
    n = 0
    while n < len(part) and part[:n + 1] in rendered:
        n += 1
    return n


def do_fidelity(docs):
    if shutil.which("groff") is None:
        print("reference.py: groff is not installed: the manual's text is not compared with the headers")
        return
    man3 = os.path.join(docs, "man", "man3")
    headers = os.path.join(docs, "include", "portkit")
    faults = []
    for path in sorted(glob.glob(os.path.join(docs, "xml", "*_8h.xml"))):
        root = ET.parse(path).getroot()
        for cd in root.iter("compounddef"):
            if cd.get("kind") != "file":
                continue
            header = os.path.basename(cd.findtext("compoundname"))
            source = os.path.join(headers, header)
            with open(source, encoding="utf-8") as f:
                text = f.read()
            own = {}  # declaration line -> function
            for m in cd.iter("memberdef"):
                if m.get("kind") == "function":
                    own[int(m.find("location").get("line"))] = m.findtext("name")
            # The comments of types, macros and variables: in the HTML pages
            # of the header and its structs (Doxygen's man pages of them
            # write a double quote as a single one).
            pages = [cd.get("id")] + [inner.get("refid") for inner in cd.iter("innerclass")]
            shared = [html_text(os.path.join(docs, "html", p + ".html")) for p in pages]
            for end, comment in comments(text):
                # The function declared next after the comment, when its
                # declaration begins within a few lines (attributes between).
                name = next((own[l] for l in range(end, end + 4) if l in own), None)
                rendered = [render(os.path.join(man3, name + ".3"))] if name else shared
                for part in comment_parts(comment):
                    if not any(part in r for r in rendered):
                        best = max(lost_at(part, r) for r in rendered)
                        faults.append("%s:%d: %s: lost after %r: %r" % (
                            header, end, name + "(3)" if name else "the header's HTML pages", part[max(0, best - 30):best],
                            part[best:best + 30]))
    if faults:
        sys.exit("reference.py: text of the headers lost on its way into the manual:\n  " + "\n  ".join(faults))


def do_finish(docs, version):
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
    functions = function_pages(docs, version)
    for name, header in sorted(links.items()):
        if name in functions:
            continue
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
    elif args[:1] == ["fidelity"] and len(args) == 2:
        do_fidelity(args[1])
    elif args[:1] == ["finish"] and len(args) == 3:
        do_finish(args[1], args[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
