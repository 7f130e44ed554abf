#!/usr/bin/python3
"""smaps-split.py [--field NAME] [--boundary HEX | --windows-regions FILE] PID|FILE

Splits a process's resident memory (Rss in /proc/PID/smaps, or a saved copy
of such a file) by who owns it, so that a soak can tell the program's own
memory from the GL driver's:

  windows  the Windows side's anonymous memory: the program's own heaps,
           stacks and data, and Wine's for it
  heap     the Unix brk heap ([heap]): glibc's main malloc arena, where
           Mesa, LLVM and libX11 allocate
  anon     other Unix anonymous memory (mmap'd malloc arenas and large
           blocks, thread stacks, [stack], [vdso]...); "exec" is its
           executable part, which under llvmpipe is mostly generated code
  files    every mapping of a file (libraries, PE images, shared memory)

Prints one line, numbers in KiB:
  rss 107012 KiB | windows 1924 | heap 18000 | anon 5000 (exec 20) | files 80000
or with --field NAME only that number (rss, windows, heap, anon, exec, files).
Exit status 2, with a message, when the input cannot be read or is not smaps.

Which anonymous mapping is the Windows side's, two ways:
- --windows-regions FILE: the regions the process itself reports committed
  ("start-end" in hexadecimal, one a line, as the e2e poke's "regions"
  prints them): a mapping that starts inside one is the Windows side's.
  Right for any process, and the only way for a 32-bit one, where Wine's
  Windows memory and the Unix libraries' share the low 4 GiB.
- otherwise by address, for a 64-bit process: below the boundary
  (0x7f0000000000), where Linux starts placing mmap'd memory top-down just
  below the stack, while Wine allocates the Windows address space
  bottom-up, well below it. A process whose stack lies below 4 GiB is a
  32-bit one: its split needs the regions, and without them it is refused.
The brk heap is recognised by name before the address is looked at.
"""

import re
import sys

FIELDS = ("rss", "windows", "heap", "anon", "exec", "files")
DEFAULT_BOUNDARY = 0x7F0000000000

# start-end perms offset dev inode [path]; the path may hold spaces.
HEADER = re.compile(
    r"^([0-9a-f]+)-([0-9a-f]+)\s+([r-][w-][x-][sp])\s+[0-9a-f]+\s+"
    r"[0-9a-f]+:[0-9a-f]+\s+\d+\s*(.*)$")
# Attribute lines ("Rss:   123 kB", "VmFlags: rd wr") and nothing else.
ATTRIBUTE = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*):\s*(.*)$")


class SmapsError(Exception):
    pass


FOUR_GIB = 1 << 32


def in_regions(start, regions):
    return any(low <= start < high for low, high in regions)


def kind_of(start, perms, path, boundary, regions):
    """The bucket of one mapping, and whether it is executable anon memory."""
    if path == "[heap]":
        return "heap", False
    # Pseudo-files ([stack], [vdso], [anon:name]) are anonymous memory.
    if path and not path.startswith("["):
        return "files", False
    if not path and (in_regions(start, regions) if regions is not None else start < boundary):
        return "windows", False
    return "anon", "x" in perms


def read_regions(lines, name="regions"):
    """The committed regions as (start, end) pairs, end exclusive."""
    regions = []
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line:
            continue
        match = re.fullmatch(r"([0-9a-fA-F]+)-([0-9a-fA-F]+)", line)
        if not match:
            raise SmapsError("%s: line %d: not a region: %r" % (name, number, line[:60]))
        start, end = int(match.group(1), 16), int(match.group(2), 16)
        if end <= start:
            raise SmapsError("%s: line %d: region ends before it starts" % (name, number))
        regions.append((start, end))
    if not regions:
        raise SmapsError("%s: no regions (the process committed nothing, or has ended)" % name)
    return regions


def split(lines, boundary=DEFAULT_BOUNDARY, name="input", regions=None):
    totals = dict.fromkeys(FIELDS, 0)
    current = None  # (kind, executable) of the mapping being read
    has_rss = False
    mappings = 0
    stack_end = None

    def close(number):
        if current is not None and not has_rss:
            raise SmapsError("%s: line %d: a mapping without an Rss line" % (name, number))

    number = 0
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\n")
        if not line.strip():
            continue
        header = HEADER.match(line)
        if header:
            close(number)
            start, end = int(header.group(1), 16), int(header.group(2), 16)
            if end <= start:
                raise SmapsError("%s: line %d: mapping ends before it starts" % (name, number))
            current = kind_of(start, header.group(3), header.group(4).strip(), boundary, regions)
            if header.group(4).strip() == "[stack]":
                stack_end = end
            has_rss = False
            mappings += 1
            continue
        attribute = ATTRIBUTE.match(line)
        if not attribute:
            raise SmapsError("%s: line %d: not smaps: %r" % (name, number, line[:60]))
        if current is None:
            raise SmapsError("%s: line %d: not smaps: %r before any mapping"
                             % (name, number, line[:60]))
        if attribute.group(1) != "Rss":
            continue
        value = re.fullmatch(r"(\d+) kB", attribute.group(2).strip())
        if not value:
            raise SmapsError("%s: line %d: unreadable Rss %r" % (name, number, attribute.group(2)))
        if has_rss:
            raise SmapsError("%s: line %d: a second Rss for one mapping" % (name, number))
        has_rss = True
        kib = int(value.group(1))
        kind, executable = current
        totals["rss"] += kib
        totals[kind] += kib
        if executable:
            totals["exec"] += kib
    close(number + 1)
    if mappings == 0:
        raise SmapsError("%s: no mappings (not smaps, or the process has ended)" % name)
    if regions is None and stack_end is not None and stack_end <= FOUR_GIB:
        raise SmapsError("%s: a 32-bit process: its Windows memory cannot be told from the "
                         "Unix libraries' by address; give --windows-regions" % name)
    return totals


def format_line(t):
    return "rss %d KiB | windows %d | heap %d | anon %d (exec %d) | files %d" % (
        t["rss"], t["windows"], t["heap"], t["anon"], t["exec"], t["files"])


def usage(message):
    sys.stderr.write("smaps-split: %s\n" % message)
    sys.stderr.write("usage: smaps-split.py [--field %s] [--boundary HEX | --windows-regions FILE]"
                     " PID|FILE\n" % "|".join(FIELDS))
    sys.exit(2)


def main(argv):
    field = None
    boundary = DEFAULT_BOUNDARY
    regions_path = None
    source = None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        if arg in ("--field", "--boundary", "--windows-regions"):
            if not args:
                usage("%s needs a value" % arg)
            value = args.pop(0)
            if arg == "--windows-regions":
                regions_path = value
            elif arg == "--field":
                if value not in FIELDS:
                    usage("unknown field %r" % value)
                field = value
            else:
                try:
                    boundary = int(value, 16)
                except ValueError:
                    usage("boundary %r is not hexadecimal" % value)
        elif arg.startswith("-") and arg != "-":
            usage("unknown option %r" % arg)
        elif source is None:
            source = arg
        else:
            usage("one PID or FILE only")
    if source is None:
        usage("no PID or FILE given")

    path = "/proc/%s/smaps" % source if source.isdigit() else source
    reading = regions_path
    try:
        regions = None
        if regions_path is not None:
            with open(regions_path, encoding="utf-8", errors="replace") as f:
                regions = read_regions(f.read().splitlines(), regions_path)
        reading = path
        if path == "-":
            totals = split(sys.stdin, boundary, "stdin", regions)
        else:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            totals = split(text.splitlines(), boundary, path, regions)
    except OSError as error:
        sys.stderr.write("smaps-split: cannot read %s: %s\n" % (reading, error.strerror or error))
        return 2
    except SmapsError as error:
        sys.stderr.write("smaps-split: %s\n" % error)
        return 2
    print(totals[field] if field else format_line(totals))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
