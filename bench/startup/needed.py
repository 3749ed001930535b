#!/usr/bin/env python3
"""needed.py PROGRAM NAME

PROGRAM was linked with -Wl,-soname,PATH, PATH the absolute file name of
the shared library whose SONAME is NAME. Its NEEDED entry NAME is pointed
at the string PATH and its own SONAME entry is dropped (a program whose
SONAME is a NEEDED name is taken for that library), so that the dynamic
loader opens PATH directly, as it opens an installed library that its
cache names, with no search of a library path. The file keeps its size
and layout: only entries of the dynamic section change.
"""
import struct
import sys

DT_NULL, DT_NEEDED, DT_STRTAB, DT_SONAME = 0, 1, 5, 14
PT_LOAD, PT_DYNAMIC = 1, 2


def main(path, name):
    data = bytearray(open(path, "rb").read())
    if data[:4] != b"\x7fELF" or data[4] not in (1, 2) or data[5] not in (1, 2):
        sys.exit(f"needed.py: {path} is not an ELF file")
    wide = data[4] == 2
    order = "<" if data[5] == 1 else ">"
    if wide:
        phoff, = struct.unpack_from(order + "Q", data, 0x20)
        phentsize, phnum = struct.unpack_from(order + "HH", data, 0x36)
        phdr, dyn_entry = order + "IIQQQQ", order + "qQ"
    else:
        phoff, = struct.unpack_from(order + "I", data, 0x1C)
        phentsize, phnum = struct.unpack_from(order + "HH", data, 0x2A)
        phdr, dyn_entry = order + "IIIIII", order + "iI"
    loads, dynamic = [], None
    for i in range(phnum):
        fields = struct.unpack_from(phdr, data, phoff + i * phentsize)
        if wide:
            p_type, _, p_offset, p_vaddr, _, p_filesz = fields
        else:
            p_type, p_offset, p_vaddr, _, p_filesz, _ = fields
        if p_type == PT_LOAD:
            loads.append((p_vaddr, p_offset, p_filesz))
        elif p_type == PT_DYNAMIC:
            dynamic = (p_offset, p_filesz)
    if dynamic is None:
        sys.exit(f"needed.py: {path} has no dynamic section")

    size = struct.calcsize(dyn_entry)
    entries = []  # (file offset, tag, value), up to and with DT_NULL
    for off in range(dynamic[0], dynamic[0] + dynamic[1], size):
        tag, value = struct.unpack_from(dyn_entry, data, off)
        entries.append((off, tag, value))
        if tag == DT_NULL:
            break

    def tag_value(tag):
        return next((v for _, t, v in entries if t == tag), None)

    strtab = tag_value(DT_STRTAB)
    base = next((o + strtab - v for v, o, n in loads if v <= strtab < v + n), None)
    if base is None:
        sys.exit(f"needed.py: the string table of {path} is in no loaded segment")

    def string(off):
        return bytes(data[base + off:data.index(b"\0", base + off)])

    soname = tag_value(DT_SONAME)
    if soname is None or not string(soname).startswith(b"/"):
        sys.exit(f"needed.py: {path} was not linked with -Wl,-soname,ABSOLUTE-PATH")
    target = next((i for i, (_, t, v) in enumerate(entries) if t == DT_NEEDED and string(v) == name.encode()), None)
    if target is None:
        sys.exit(f"needed.py: {path} does not need {name}")
    struct.pack_into(dyn_entry, data, entries[target][0], DT_NEEDED, soname)
    at = next(i for i, (_, t, _) in enumerate(entries) if t == DT_SONAME)
    rest = [(t, v) for _, t, v in entries[at + 1:]] + [(DT_NULL, 0)]
    for k, (t, v) in enumerate(rest):
        struct.pack_into(dyn_entry, data, entries[at + k][0], t, v)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: needed.py PROGRAM NAME")
    main(sys.argv[1], sys.argv[2])
