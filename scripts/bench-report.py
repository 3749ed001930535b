#!/usr/bin/env python3
"""bench-report.py BUILD_DIR: the benchmark table from the rounds the bench
binaries wrote (BUILD_DIR/bench-MODULE.tsv, one line per timed run; see
bench/main.cc). Prints one aligned table, a row per case and peer, and writes
it to BUILD_DIR/bench-report.md and, as a bar chart of the ratios on a log
scale, to BUILD_DIR/bench-report.svg.

Each case is named "NAME: WORKLOAD" in bench/*.cc; the workload (what one
iteration does) has a column of its own. A note gives a counter both sides
report, each side's figure named ("bytes per member: portkit 26.3, peer
60.9"). The Markdown file reads as plain text: names with characters that
Markdown would take as markup are code spans, never HTML escapes.

The ratio is peer time / portkit time (CPU time per iteration): above 1,
portkit is faster. Each round ran both sides back to back, so the ratio of a
case is the median of its per-round ratios, and the spread beside it is their
minimum and maximum. Exits non-zero when a run reported an error or a case
has no complete round."""

import math
import pathlib
import statistics
import sys
from xml.sax.saxutils import escape


def sig3(x):
    """X to three significant digits, never in exponent form and never
    rounded away to zero."""
    if x == 0 or not math.isfinite(x):
        return str(x)
    digits = math.floor(math.log10(abs(x)))
    if digits >= 2:
        return str(int(round(x, -(digits - 2))))
    return f"{x:.{2 - digits}f}"


def duration(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{sig3(ns / scale)} {unit}"
    return f"{sig3(ns)} ns"


def read_runs(build):
    """{(module, case): {side: {round: run}}} in the order the runs came."""
    cases = {}
    for path in sorted(build.glob("bench-*.tsv")):
        module = path.stem[len("bench-"):]
        for line in path.read_text(errors="replace").splitlines():
            fields = line.split("\t")
            if len(fields) < 9 or fields[0] != "run":
                continue
            _, case, side, rnd, cpu, real, iters, counters, error = fields[:9]
            run = {
                "cpu": float(cpu),
                "real": float(real),
                "iterations": int(iters),
                "counters": dict(
                    kv.split("=", 1) for kv in counters.split(";") if "=" in kv
                ),
                "error": error,
            }
            cases.setdefault((module, case), {}).setdefault(side, {})[int(rnd)] = run
    return cases


def rows_of(cases):
    rows = []
    for (module, case), sides in cases.items():
        ours = sides.get("portkit", {})
        for peer, theirs in sides.items():
            if peer == "portkit":
                continue
            errors = sorted(
                {r["error"] for r in list(ours.values()) + list(theirs.values()) if r["error"]}
            )
            rounds = sorted(
                r for r in set(ours) & set(theirs)
                if not ours[r]["error"] and not theirs[r]["error"] and ours[r]["cpu"] > 0
            )
            # A case is named "NAME: WORKLOAD" (bench/*.cc), the workload
            # saying what one iteration does.
            name, _, workload = case.partition(": ")
            row = {"module": module, "case": name, "workload": workload, "peer": peer,
                   "errors": errors, "rounds": len(rounds)}
            if rounds:
                ratios = [theirs[r]["cpu"] / ours[r]["cpu"] for r in rounds]
                row.update(
                    ratio=statistics.median(ratios), low=min(ratios), high=max(ratios),
                    ours=statistics.median(ours[r]["cpu"] for r in rounds),
                    theirs=statistics.median(theirs[r]["cpu"] for r in rounds),
                )
                notes = []
                for key in sorted(set().union(*(ours[r]["counters"] for r in rounds))):
                    if key.endswith("_per_second"):
                        continue  # a rate restates the time
                    mine = [float(ours[r]["counters"][key]) for r in rounds
                            if key in ours[r]["counters"]]
                    other = [float(theirs[r]["counters"][key]) for r in rounds
                             if key in theirs[r]["counters"]]
                    if mine and other:
                        notes.append(f"{key.replace('_', ' ')}: portkit "
                                     f"{sig3(statistics.median(mine))}, peer "
                                     f"{sig3(statistics.median(other))}")
                row["notes"] = "; ".join(notes)
            rows.append(row)
    return rows


HEADER = ["module", "case", "workload", "peer", "portkit time", "peer time", "ratio",
          "spread (min-max)", "rounds", "notes"]
NUMERIC = {4, 5, 6, 7, 8}


def cells(row):
    if "ratio" not in row:
        return [row["module"], row["case"], row["workload"], row["peer"], "-", "-", "-", "-",
                str(row["rounds"]),
                "error: " + "; ".join(row["errors"]) if row["errors"] else "no complete round"]
    notes = row["notes"]
    if row["errors"]:
        notes = (notes + "; " if notes else "") + "error: " + "; ".join(row["errors"])
    return [row["module"], row["case"], row["workload"], row["peer"], duration(row["ours"]),
            duration(row["theirs"]), sig3(row["ratio"]),
            f"{sig3(row['low'])}-{sig3(row['high'])}", str(row["rounds"]), notes]


def text_table(rows):
    table = [HEADER] + [cells(r) for r in rows]
    widths = [max(len(line[i]) for line in table) for i in range(len(HEADER))]
    right = NUMERIC
    out = []
    for n, line in enumerate(table):
        out.append("  ".join(
            (c.rjust(w) if i in right else c.ljust(w)) for i, (c, w) in enumerate(zip(line, widths))
        ).rstrip())
        if n == 0:
            out.append("  ".join("-" * w for w in widths))
    return "\n".join(out)


def markdown(rows):
    def md(c, name=False):
        # Names, and any text with characters Markdown would take as markup
        # or HTML, go in code spans, which show them as they are; only a
        # pipe needs escaping.
        c = c.replace("|", "\\|")
        if c and "`" not in c and (name or any(ch in c for ch in "<>*_[]#\\")):
            return f"`{c}`"
        return c
    out = ["# Benchmarks", "",
           "Ratio: peer time / portkit time (CPU time per iteration); above 1, portkit is faster. "
           "Each round runs both sides back to back (the order alternating), after a warm-up; "
           "the ratio is the median of the per-round ratios and the spread their minimum and "
           "maximum.", "",
           "| " + " | ".join(HEADER) + " |",
           "|" + "|".join("---:" if i in NUMERIC else "---" for i in range(len(HEADER)))
           + "|"]
    for r in rows:
        out.append("| " + " | ".join(md(c, name=i in (1, 3)) for i, c in enumerate(cells(r)))
                   + " |")
    return "\n".join(out) + "\n"


def svg(rows):
    drawn = [r for r in rows if "ratio" in r]
    label_w, plot_w, row_h, top = 430, 520, 22, 40
    height = top + row_h * max(len(drawn), 1) + 40
    lo = min([r["low"] for r in drawn] + [0.5])
    hi = max([r["high"] for r in drawn] + [2.0])
    lo_e, hi_e = math.floor(math.log10(lo) * 2) / 2, math.ceil(math.log10(hi) * 2) / 2

    def x(v):
        return label_w + (math.log10(v) - lo_e) / (hi_e - lo_e) * plot_w

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{label_w + plot_w + 80}" '
             f'height="{height}" font-family="sans-serif" font-size="12">',
             '<rect width="100%" height="100%" fill="white"/>',
             f'<text x="10" y="20" font-size="14">peer time / portkit time (log scale; '
             f'right of 1: portkit faster; whiskers: min-max over rounds)</text>']
    ticks = [m * 10 ** e for e in range(-4, 5) for m in (1, 2, 5)]
    for t in ticks:
        if lo_e <= math.log10(t) <= hi_e:
            parts.append(f'<line x1="{x(t):.1f}" y1="{top - 5}" x2="{x(t):.1f}" '
                         f'y2="{height - 30}" stroke="#ddd"/>')
            parts.append(f'<text x="{x(t):.1f}" y="{height - 15}" text-anchor="middle">'
                         f'{t:g}</text>')
    for i, r in enumerate(drawn):
        y = top + i * row_h
        label = f'{r["module"]}: {r["case"]} vs {r["peer"]}'
        parts.append(f'<text x="{label_w - 8}" y="{y + 15}" text-anchor="end">'
                     f'{escape(label)}</text>')
        x0, x1 = sorted((x(1.0), x(r["ratio"])))
        colour = "#3a7d44" if r["ratio"] >= 1 else "#b5443b"
        parts.append(f'<rect x="{x0:.1f}" y="{y + 4}" width="{max(x1 - x0, 1):.1f}" '
                     f'height="{row_h - 8}" fill="{colour}"/>')
        parts.append(f'<line x1="{x(r["low"]):.1f}" y1="{y + row_h / 2}" '
                     f'x2="{x(r["high"]):.1f}" y2="{y + row_h / 2}" stroke="black"/>')
        parts.append(f'<text x="{max(x1, x(r["high"])) + 4:.1f}" y="{y + 15}">'
                     f'{escape(sig3(r["ratio"]))}</text>')
    parts.append(f'<line x1="{x(1.0):.1f}" y1="{top - 5}" x2="{x(1.0):.1f}" '
                 f'y2="{height - 30}" stroke="black" stroke-width="1.5"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench-report.py BUILD_DIR")
    build = pathlib.Path(sys.argv[1])
    rows = rows_of(read_runs(build))
    if not rows:
        sys.exit(f"bench-report: no rounds in {build}/bench-*.tsv")
    print(text_table(rows))
    (build / "bench-report.md").write_text(markdown(rows))
    (build / "bench-report.svg").write_text(svg(rows))
    print(f"\nratio = peer time / portkit time, median of the per-round ratios; "
          f"above 1: portkit is faster.\nwritten: {build}/bench-report.md, {build}/bench-report.svg")
    return 1 if any(r["errors"] or "ratio" not in r for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
