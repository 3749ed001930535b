#!/usr/bin/env python3
"""exported-symbols.py LIBRARY CC INCLUDE_DIR... -- HEADER...

Compares the dynamic symbols LIBRARY defines with the functions and objects
the public HEADERs declare: every declaration must be exported and nothing
else may be. The declarations come from the compiler itself (gcc -aux-info
lists every prototype with the file that declared it), the objects from the
preprocessed headers."""
import os
import re
import subprocess
import sys
import tempfile


def main():
    args = sys.argv[1:]
    sep = args.index('--')
    library, cc, include_dirs = args[0], args[1], args[2:sep]
    headers = [os.path.realpath(h) for h in args[sep + 1:]]
    header_set = set(headers)

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, 'all.c')
        with open(source, 'w') as f:
            for h in headers:
                f.write('#include <portkit/%s>\n' % os.path.basename(h))
        inc = ['-I' + d for d in include_dirs]
        aux = os.path.join(tmp, 'aux.txt')
        subprocess.run([cc, '-std=c11', *inc, '-aux-info', aux, '-c', source,
                        '-o', os.path.join(tmp, 'all.o')], check=True)
        pre = subprocess.run([cc, '-std=c11', *inc, '-E', source], check=True,
                             capture_output=True, text=True).stdout
        with open(aux) as f:
            prototypes = f.readlines()

    declared = set()
    for line in prototypes:
        m = re.match(r'/\* (.*):\d+:[A-Z][A-Z] \*/ (.*)', line)
        if not m or os.path.realpath(m.group(1)) not in header_set:
            continue
        decl = m.group(2)
        if not decl.startswith('extern '):
            continue  # static inline helpers live in the caller
        name = re.match(r'extern .*?\b([A-Za-z_]\w*) \(', decl)
        declared.add(name.group(1))

    # Objects: the extern declarations without a parameter list, taken from
    # the preprocessed text of the public headers only.
    text, keep = [], False
    for line in pre.splitlines():
        marker = re.match(r'# \d+ "(.*)"', line)
        if marker:
            keep = os.path.realpath(marker.group(1)) in header_set
            continue
        if keep and not line.startswith('#'):  # pragmas
            text.append(line)
    for stmt in re.split(r'[;{}]', ' '.join(text)):
        stmt = stmt.strip()
        if stmt.startswith('extern ') and '(' not in stmt:
            name = re.search(r'([A-Za-z_]\w*)\s*(\[[^\]]*\])?\s*$', stmt)
            declared.add(name.group(1))

    nm = subprocess.run(['nm', '-D', '--defined-only', library], check=True,
                        capture_output=True, text=True).stdout
    exported = set()
    for line in nm.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] != 'A':
            name = fields[2].split('@')[0]
            # AddressSanitizer's one-definition-rule markers of global
            # variables come with an instrumented build, not from the API.
            if not name.startswith('__odr_asan'):
                exported.add(name)

    extra = sorted(exported - declared)
    missing = sorted(declared - exported)
    for name in extra:
        print('exported but not declared in a public header: %s' % name)
    for name in missing:
        print('declared in a public header but not exported: %s' % name)
    print('%d declarations, %d exported symbols' % (len(declared), len(exported)))
    return 1 if extra or missing or not declared else 0


if __name__ == '__main__':
    sys.exit(main())
