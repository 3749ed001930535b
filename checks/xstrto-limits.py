#!/usr/bin/env python3
"""The limit cases of the suffix checks for one integer width.

xstrto-limits.py OUTDIR BITS: for the signed and the unsigned type of BITS
bits, writes into OUTDIR the expected standard output of the "limits" case
(xstrto-signed-BITS.limits.out, xstrto-unsigned-BITS.limits.out) and the
expected message of each overflow case (xstrto-signed-BITS.CASE.err, ...),
and xstrto-limits-BITS.cmake, which sets for each half the arguments of
the limits case (xstrto_signed_limits_args, ...) and of each overflow case
(xstrto_signed_overflow_arg, ...). Whatever the width, the cases are: both
ends of the range, the largest and smallest multiples of 'M' (2^20) that
fit, and one past each, bare, scaled and with a bad suffix after.
"""
import os
import sys

M = 1 << 20


def halves(bits):
    lo, hi = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    m_hi, m_lo = hi // M, -(-lo // M)  # the multiples of M within the range
    signed = {
        "limits": [str(hi), str(lo), f"{m_hi}M", f"{m_lo}M"],
        "limits_out": [(str(hi), hi), (str(lo), lo), (f"{m_hi}M", m_hi * M), (f"{m_lo}M", m_lo * M)],
        "fails": {
            "overflow": ("too large", str(hi + 1)),
            "negative-overflow": ("too large", str(lo - 1)),
            "scaled-overflow": ("too large", f"{m_hi + 1}M"),
            "negative-scaled-overflow": ("too large", f"{m_lo - 1}M"),
            "overflow-suffix": ("invalid suffix", f"{hi + 1}K"),
            "scaled-overflow-suffix": ("invalid suffix", f"{m_hi + 1}Mx"),
        },
    }
    umax = (1 << bits) - 1
    um = umax // M
    unsigned = {
        "limits": [str(umax), f"{um}M", " 12"],
        "limits_out": [(str(umax), umax), (f"{um}M", um * M), (" 12", 12)],
        "fails": {
            "overflow": ("too large", str(umax + 1)),
            "scaled-overflow": ("too large", f"{um + 1}M"),
            "overflow-suffix": ("invalid suffix", f"{umax + 1}K"),
            "scaled-overflow-suffix": ("invalid suffix", f"{um + 1}Mx"),
        },
    }
    return {"signed": signed, "unsigned": unsigned}


def message(kind, arg):
    # xstrtol_fatal's texts for option X.
    if kind == "too large":
        return f"X argument '{arg}' too large\n"
    return f"invalid suffix in X argument '{arg}'\n"


def cmake_word(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    outdir, bits = sys.argv[1], int(sys.argv[2])
    os.makedirs(outdir, exist_ok=True)
    lines = []
    for half, cases in halves(bits).items():
        stem = f"xstrto-{half}-{bits}"
        with open(os.path.join(outdir, f"{stem}.limits.out"), "w") as f:
            f.writelines(f"{arg}->{value} ()\n" for arg, value in cases["limits_out"])
        lines.append(f"set(xstrto_{half}_limits_args {' '.join(map(cmake_word, cases['limits']))})")
        names = []
        for case, (kind, arg) in cases["fails"].items():
            with open(os.path.join(outdir, f"{stem}.{case}.err"), "w") as f:
                f.write(message(kind, arg))
            var = case.replace("-", "_")
            lines.append(f"set(xstrto_{half}_{var}_arg {cmake_word(arg)})")
            names.append(case)
        lines.append(f"set(xstrto_{half}_fail_cases {' '.join(names)})")
    with open(os.path.join(outdir, f"xstrto-limits-{bits}.cmake"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
