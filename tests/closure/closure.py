#!/usr/bin/env python3
"""What the library needs from below it: the C library and libacl, nothing else.

closure.py archive ARCHIVE CC NM ACL_LIBRARY
    Every symbol that the archive's members leave undefined and no member
    defines must be defined by the C library (the files of the C
    compiler's libc.so link script: libc.so.6, libc_nonshared.a and the
    dynamic loader) or by ACL_LIBRARY, or be one the linker itself
    defines. Otherwise the symbol and the members that need it are listed.

closure.py shared LIBRARY READELF
    The shared library's NEEDED entries are exactly libc.so.6 and
    libacl.so.1.

closure.py c-program CC SOURCE WORK ARCHIVE_OR_LIBDIR ACL_LIBRARY INCLUDE_DIRS [EMULATOR...]
    A C program (headers from INCLUDE_DIRS, separated by ';') linked with
    the C compiler's driver and -lacl alone:
    against every member of the archive (--whole-archive), or against the
    shared library in a directory; then run, and its output checked.
"""
import os
import re
import subprocess
import sys

# Symbols the static linker itself defines for a program.
LINKER_DEFINED = {
    "_GLOBAL_OFFSET_TABLE_", "_DYNAMIC", "__ehdr_start", "__executable_start", "__bss_start",
    "_edata", "_end", "__init_array_start", "__init_array_end", "__fini_array_start",
    "__fini_array_end", "__preinit_array_start", "__preinit_array_end",
}


def run(cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def defined_symbols(nm, path):
    """Global symbols PATH defines: the dynamic table of a shared object, the
    symbol tables of an archive's members."""
    dynamic = not path.endswith(".a")
    out = run([nm, "-D" if dynamic else "-g", "--defined-only", path])
    names = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 3:
            names.add(fields[2].split("@")[0])
    return names


def libc_files(cc):
    """The files the C compiler's libc.so link script names (or libc.so.6
    itself where there is no script)."""
    script = run([cc, "-print-file-name=libc.so"]).strip()
    sysroot = run([cc, "-print-sysroot"]).strip()
    try:
        with open(script, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        text = ""
    files = re.findall(r"(/[^\s()]+)", text.split("GROUP", 1)[1]) if "GROUP" in text else []
    if not files:
        files = [run([cc, "-print-file-name=libc.so.6"]).strip()]
    found = []
    for f in files:
        for candidate in (f, sysroot + f if sysroot else None):
            if candidate and os.path.exists(candidate):
                found.append(candidate)
                break
        else:
            sys.exit(f"closure: {f}, named by {script}, is not there")
    return found


def check_archive(archive, cc, nm, acl):
    out = run([nm, "-A", "-u", archive])
    needed = {}
    for line in out.splitlines():
        # "ARCHIVE:MEMBER:                 U symbol"
        where, _, rest = line.rpartition(": ")
        fields = rest.split()
        if len(fields) == 2 and fields[0] in ("U", "w"):
            if fields[0] == "w":
                continue  # a weak reference needs no definition
            member = where.split(":")[-1]
            needed.setdefault(fields[1], set()).add(member)
    own = defined_symbols(nm, archive)
    allowed = set(LINKER_DEFINED)
    sources = libc_files(cc) + [os.path.realpath(acl)]
    for path in sources:
        allowed |= defined_symbols(nm, path)
    foreign = sorted(s for s in needed if s not in own and s not in allowed)
    print(f"{len(needed)} symbols needed by members, {len(allowed)} defined by "
          + ", ".join(os.path.basename(p) for p in sources))
    for s in foreign:
        print(f"FOREIGN {s}: needed by {', '.join(sorted(needed[s]))}")
    return 1 if foreign else 0


def check_shared(library, readelf):
    out = run([readelf, "-d", "-W", library])
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)
    want = ["libacl.so.1", "libc.so.6"]
    print("NEEDED: " + " ".join(needed))
    if sorted(needed) != want:
        extra = sorted(set(needed) - set(want))
        missing = sorted(set(want) - set(needed))
        print(f"FAIL: want exactly {' '.join(want)}; extra: {' '.join(extra) or '-'}; "
              f"missing: {' '.join(missing) or '-'}")
        return 1
    return 0


def check_c_program(cc, source, work, lib, acl, includes, emulator):
    os.makedirs(work, exist_ok=True)
    exe = os.path.join(work, "closure-c-program")
    acl_dir = os.path.dirname(os.path.realpath(acl))
    if lib.endswith(".a"):
        link = ["-Wl,--whole-archive", lib, "-Wl,--no-whole-archive"]
        env_path = None
    else:
        link = ["-L" + lib, "-lportkit"]
        env_path = lib
    cmd = [cc, "-o", exe, source] + ["-I" + d for d in includes.split(";") if d] + link
    cmd += ["-L" + acl_dir, "-lacl"]
    print(" ".join(cmd))
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stdout + result.stderr)
        print("FAIL: the C program does not link with the C compiler's driver and -lacl alone")
        return 1
    env = dict(os.environ)
    if env_path:
        env["LD_LIBRARY_PATH"] = env_path + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    ran = subprocess.run(emulator + [exe], capture_output=True, text=True, env=env)
    print(ran.stdout + ran.stderr, end="")
    if ran.returncode != 0 or ran.stdout != "portkit from C: 42 text w 7\n":
        print(f"FAIL: the C program exited {ran.returncode}")
        return 1
    return 0


def main(argv):
    if len(argv) == 6 and argv[1] == "archive":
        return check_archive(*argv[2:])
    if len(argv) == 4 and argv[1] == "shared":
        return check_shared(*argv[2:])
    if len(argv) >= 8 and argv[1] == "c-program":
        return check_c_program(*argv[2:8], [a for a in argv[8:] if a])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
