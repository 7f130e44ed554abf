#!/usr/bin/python3
"""perf-pe-symbols.py --maps FILE [options] [PERF_SCRIPT_TEXT|-]

Turns the samples of a Windows program run under Wine, as `perf script`
prints them, into a flat profile per function and per module, naming the
addresses that perf cannot: perf symbolizes ELF files only, and Wine loads
PE images (the program's .exe, Wine's .dll) either by mapping the file or,
when the file's sections are not page-aligned (a mingw-built .exe), by
copying them into anonymous memory.

Input, made by scripts/dev/perf-wine.sh:
  the text of
    perf script -F comm,tid,period,ip,sym,symoff,dso
  (with or without call chains), and one or more snapshots of the process's
  /proc/PID/maps (--maps, repeatable).

How an address is named:
  PE image   a file-backed mapping of a file that starts with "MZ" (or that
             has tables in --tables DIR) at file offset 0 starts an image of
             SizeOfImage bytes (its PE header, read with pefile); an address
             in it gets the nearest preceding text symbol of `nm -C`
             (ImageBase shifted to where the image lies), or, for an image
             without symbols, the nearest preceding export, shown as
             NAME+0xOFF when more than 64 KiB past it.
  ELF        perf's own symbol; where the file's .eh_frame_hdr shows that a
             function starts between perf's symbol and the address (a
             stripped library names only its exported functions), or perf
             has no symbol, the function is named by its start (pyelftools
             finds the segments and symbols):
             FILE@0xSTART (after SYMBOL).
             The entry points of Wine's Unix libraries (opengl32.so...)
             are named after the PE function that calls each, NAME (unix):
             the PE DLL's `objdump -d` gives each function's call code,
             the library's __wine_unix_call_funcs the entry point per code.
  jit        anonymous executable memory outside any PE image: the code
             llvmpipe generates at run time.
  kernel     kernel addresses.

Modules: own exe (the --exe images, by default every .exe that is not
Wine's), wine PE, wine unix (the loader and Wine's ELF .so parts), mesa
(Mesa's driver and the GL libraries around it, LLVM included), jit, libc
(libc, libm, the dynamic loader), kernel, other.

In call chains perf prints an address in a mapped file as its offset in
the file (on a sample's single line, without chain, as the address itself);
the maps snapshot turns either back into the address. Addresses of a call
chain after the sampled one are return addresses: they are looked up one
byte earlier. A chain is cut at its first address that lies in no
executable mapping (a frame-pointer walk through code built without frame
pointers reads garbage); what is left counts for the inclusive view.

Output: the PE images found; self % per module and for the top functions
(weighted by perf's period, the CPU time of each sample); the own exe's
functions; the threads; how far the call chains reach; and with
--inclusive, per function, the share of the time whose chain holds it.

Options:
  --maps FILE      a /proc/PID/maps snapshot (repeatable; later ones add
                   the mappings the earlier ones lack)
  --tables DIR     reads NAME.pe, NAME.nm and NAME.unixcalls (for the PE
                   image NAME: its ImageBase, SizeOfImage and exports as
                   JSON, the output of `nm -C`, and "CODE FUNCTION" lines
                   from its `objdump -d`) from DIR; those missing are made
                   from the file and with the mingw tools, and saved
  --exe PATH       the program's own image (repeatable)
  --tid TID        only the samples of this thread
  --top N          functions in the flat profile and rows of the inclusive
                   view (default 30)
  --inclusive      adds the caller-inclusive view: own exe functions, the
                   Unix side's entry points (NAME (unix): which GL call the
                   time is in) and the functions matching --focus, with the
                   share of the time whose chain holds each
  --focus REGEX    functions of any module for the inclusive view (default:
                   Wine's paint, message and WGL calls)
  --nm CMD, --objdump CMD   the tools (default x86_64-w64-mingw32-nm and
                   x86_64-w64-mingw32-objdump)

Exit status 2 with a message on unreadable input.
"""

import argparse
import bisect
import json
import os
import re
import struct
import subprocess
import sys
from collections import defaultdict

import pefile
from elftools.common.exceptions import ELFError
from elftools.elf.elffile import ELFFile

MODULES = ("own exe", "wine PE", "wine unix", "mesa", "jit", "libc", "kernel", "other")
DEFAULT_FOCUS = (r"BeginPaint|EndPaint|wglGetCurrentDC|SwapBuffers|PeekMessage|"
                 r"DispatchMessage|TranslateMessage|wglMakeCurrent|wglGetCurrentContext|"
                 r"GetMessage|ValidateRect|InvalidateRect")
UNIX_ENTRY = " (unix)"
KERNEL_START = 0xFFFF800000000000
EXPORT_NEAR = 0x10000
PE_SUFFIXES = (".exe", ".dll", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".ax", ".tlb")


class InputError(Exception):
    pass


# ------------------------------------------------------------------ maps

MAPS_LINE = re.compile(
    r"^([0-9a-f]+)-([0-9a-f]+)\s+([r-][w-][x-][sp])\s+([0-9a-f]+)\s+"
    r"[0-9a-f]+:[0-9a-f]+\s+(\d+)\s*(.*)$")


class Mapping(object):
    __slots__ = ("start", "end", "perms", "offset", "inode", "path")

    def __init__(self, start, end, perms, offset, inode, path):
        self.start, self.end, self.perms = start, end, perms
        self.offset, self.inode, self.path = offset, inode, path

    @property
    def executable(self):
        return "x" in self.perms

    @property
    def file_backed(self):
        return self.inode != 0 and self.path.startswith("/")


def read_maps(lines, name):
    found = []
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\n")
        if not line.strip():
            continue
        m = MAPS_LINE.match(line)
        if not m:
            raise InputError("%s: line %d: not a maps line: %r" % (name, number, line[:70]))
        start, end = int(m.group(1), 16), int(m.group(2), 16)
        if end <= start:
            raise InputError("%s: line %d: mapping ends before it starts" % (name, number))
        found.append(Mapping(start, end, m.group(3), int(m.group(4), 16), int(m.group(5)),
                             m.group(6).strip()))
    if not found:
        raise InputError("%s: no mappings" % name)
    return found


def merge_maps(snapshots):
    """The first snapshot's mappings, plus those of later ones that overlap none."""
    merged = []
    for snapshot in snapshots:
        starts = sorted((m.start, m.end) for m in merged)
        for m in snapshot:
            i = bisect.bisect_right(starts, (m.start, float("inf"))) - 1
            overlaps = (i >= 0 and starts[i][1] > m.start) or \
                (i + 1 < len(starts) and starts[i + 1][0] < m.end)
            if not overlaps:
                merged.append(m)
    merged.sort(key=lambda m: m.start)
    return merged


class AddressSpace(object):
    def __init__(self, mappings):
        self.mappings = mappings
        self.starts = [m.start for m in mappings]
        self.by_path = defaultdict(list)
        for m in mappings:
            if m.file_backed:
                self.by_path[m.path].append(m)

    def at(self, address):
        i = bisect.bisect_right(self.starts, address) - 1
        if i >= 0 and address < self.mappings[i].end:
            return self.mappings[i]
        return None

    def from_file_offset(self, path, offset):
        """The address at which a file's OFFSET is mapped (executable first)."""
        best = None
        for m in self.by_path.get(path, ()):
            if m.offset <= offset < m.offset + (m.end - m.start):
                if m.executable:
                    return m.start + offset - m.offset
                if best is None:
                    best = m.start + offset - m.offset
        return best


# ------------------------------------------------------------------ PE tables

def read_pe_header(path):
    """ImageBase, SizeOfImage and the exports [[rva, name]] of a PE file
    (forwarders left out: no code of the image lies at them)."""
    pe = pefile.PE(path, fast_load=True)
    try:
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
        exports = []
        directory = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
        for symbol in directory.symbols if directory else ():
            if symbol.forwarder is None:
                name = symbol.name.decode("utf-8", "replace") if symbol.name else \
                    "ordinal_%d" % (symbol.ordinal - directory.struct.Base)
                exports.append([symbol.address, name])
        return {"image_base": pe.OPTIONAL_HEADER.ImageBase,
                "size": pe.OPTIONAL_HEADER.SizeOfImage, "exports": sorted(exports)}
    finally:
        pe.close()


NM_LINE = re.compile(r"^([0-9a-fA-F]+)\s+([A-Za-z])\s+(.+?)\s*$")


def parse_nm(text, image_base):
    """The text symbols [(rva, name)] of `nm -C` (addresses are ImageBase-based)."""
    symbols = {}
    for line in text.splitlines():
        m = NM_LINE.match(line)
        if not m or m.group(2) not in "TtWw" or m.group(3).startswith("."):
            continue
        rva = int(m.group(1), 16) - image_base
        if rva < 0:
            continue
        # Of several names for one address, the first (usually the global one).
        symbols.setdefault(rva, m.group(3))
    return sorted(symbols.items())


DISASSEMBLY_FUNCTION = re.compile(r"^[0-9a-fA-F]+ <(.+)>:\s*$")
CODE_TO_EDX = re.compile(r"\bmov\s+\$0x([0-9a-fA-F]+),%edx\b")


def parse_unix_calls(text):
    """From `objdump -d` of a Wine PE DLL, "CODE FUNCTION" lines: in each
    function, the constant last put in %edx before the first use of
    __wine_unix_call_dispatcher (how Wine's PE side calls its Unix side: the
    code indexes the Unix library's __wine_unix_call_funcs)."""
    found = {}
    function, code, done = None, None, False
    for line in text.splitlines():
        m = DISASSEMBLY_FUNCTION.match(line)
        if m:
            function, code, done = m.group(1), None, False
            continue
        if function is None or done:
            continue
        m = CODE_TO_EDX.search(line)
        if m:
            code = int(m.group(1), 16)
        elif "__wine_unix_call_dispatcher>" in line and code is not None:
            found.setdefault(code, function)
            done = True
    return "".join("%d %s\n" % (c, f) for c, f in sorted(found.items()))


def read_unix_calls(text):
    calls = {}
    for line in text.splitlines():
        parts = line.split(None, 1)
        if len(parts) == 2 and parts[0].isdigit():
            calls[int(parts[0])] = parts[1].strip()
    return calls


class PeImage(object):
    def __init__(self, path, base, size, image_base, symbols, exports, own):
        self.path, self.base, self.size, self.image_base = path, base, size, image_base
        self.own = own
        self.from_exports = not symbols
        table = symbols or exports
        self.rvas = [r for r, _ in table]
        self.names = [n for _, n in table]
        self.label = os.path.basename(path)

    @property
    def module(self):
        return "own exe" if self.own else "wine PE"

    def name_at(self, address):
        rva = address - self.base
        i = bisect.bisect_right(self.rvas, rva) - 1
        if i < 0:
            return "%s+0x%x" % (self.label, rva)
        if self.from_exports and rva - self.rvas[i] >= EXPORT_NEAR:
            return "%s+0x%x" % (self.names[i], rva - self.rvas[i])
        return self.names[i]


def run_tool(command, path, digest=lambda text: text):
    """DIGEST of the tool's output for PATH; None where the tool fails."""
    try:
        done = subprocess.run(command + [path], capture_output=True, text=True,
                              errors="replace", timeout=120)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return digest(done.stdout) if done.returncode == 0 else None


def pe_header_text(path):
    try:
        return json.dumps(read_pe_header(path))
    except (OSError, pefile.PEFormatError):
        return None


class PeTables(object):
    """Per PE image its header, `nm -C` text and unix calls, from DIR or
    made from the file and by the tools (and then saved in DIR)."""

    def __init__(self, directory, nm, objdump):
        self.directory, self.nm, self.objdump = directory, nm, objdump

    def _saved(self, path, suffix):
        return os.path.join(self.directory, os.path.basename(path) + suffix) \
            if self.directory else None

    def _text(self, path, suffix, make):
        """MAKE(PATH), from DIR when there, else made and saved there; None
        where it cannot be made."""
        saved = self._saved(path, suffix)
        if saved and os.path.exists(saved):
            with open(saved, encoding="utf-8", errors="replace") as f:
                return f.read()
        text = make(path)
        if text is not None and saved:
            with open(saved, "w", encoding="utf-8") as f:
                f.write(text)
        return text

    def unix_calls(self, path):
        """{code: function} of the calls a PE DLL makes to its Unix side."""
        text = self._text(path, ".unixcalls", lambda p: run_tool(
            [self.objdump, "-d", "--no-show-raw-insn"], p, parse_unix_calls))
        return read_unix_calls(text) if text is not None else {}

    def has(self, path):
        saved = self._saved(path, ".pe")
        return bool(saved) and os.path.exists(saved)

    def load(self, path):
        header = self._text(path, ".pe", pe_header_text)
        if header is None:
            return None
        try:
            header = json.loads(header)
            image_base, size = header["image_base"], header["size"]
            exports = [(rva, name) for rva, name in header["exports"]]
        except (ValueError, KeyError, TypeError):
            raise InputError("unreadable table %s" % self._saved(path, ".pe"))
        nm = self._text(path, ".nm", lambda p: run_tool([self.nm, "-C"], p))
        return image_base, size, parse_nm(nm, image_base) if nm else [], exports


def looks_like_pe(path, tables):
    if tables.has(path):
        return True
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"MZ"
    except OSError:
        return path.lower().endswith(PE_SUFFIXES)


def is_wine_file(path):
    return "/wine/" in path or os.path.basename(path).startswith("wine")


def find_pe_images(space, tables, own_paths):
    images = []
    for path, mappings in sorted(space.by_path.items()):
        if not looks_like_pe(path, tables):
            continue
        try:
            loaded = tables.load(path)
        except InputError as error:
            raise InputError("%s: %s" % (path, error))
        if loaded is None:
            sys.stderr.write("perf-pe-symbols: no tables for %s; left unnamed\n" % path)
            continue
        image_base, size, symbols, exports = loaded
        if own_paths:
            own = os.path.realpath(path) in own_paths or path in own_paths
        else:
            own = path.lower().endswith(".exe") and not is_wine_file(path)
        end = None
        for m in sorted(mappings, key=lambda m: m.start):
            # A header mapping starts an image, unless it lies inside the last.
            if m.offset == 0 and (end is None or m.start >= end):
                images.append(PeImage(path, m.start, size, image_base, symbols, exports, own))
                end = m.start + size
    images.sort(key=lambda i: i.base)
    return images


# ------------------------------------------------------------------ ELF starts

# The pointer forms of .eh_frame_hdr's fields: the low four bits of each encoding.
EH_FORMS = {0x00: "Q", 0x02: "H", 0x03: "I", 0x04: "Q", 0x0A: "h", 0x0B: "i", 0x0C: "q"}
# Linkers write the search table as pairs of 4-byte offsets from the header
# (DW_EH_PE_datarel | DW_EH_PE_sdata4), the one table form read here.
EH_TABLE_DATAREL_SDATA4 = 0x3B
R_X86_64_RELATIVE = 8


def elf_function_starts(path):
    """The start addresses (ELF virtual addresses) of the functions that
    .eh_frame_hdr indexes, sorted; [] when there is none."""
    try:
        with open(path, "rb") as f:
            elf = ELFFile(f)
            header = next(elf.iter_segments("PT_GNU_EH_FRAME"), None)
            if header is None or not elf.little_endian:
                return []
            data, base = header.data(), header["p_vaddr"]
        version, pointer_enc, count_enc, table_enc = data[:4]
        if version != 1 or table_enc != EH_TABLE_DATAREL_SDATA4 or count_enc & 0x70:
            return []
        pos = 4 + struct.calcsize(EH_FORMS[pointer_enc & 0x0F])
        count_form = "<" + EH_FORMS[count_enc & 0x0F]
        count = struct.unpack_from(count_form, data, pos)[0]
        pairs = struct.unpack_from("<%di" % (2 * count), data, pos + struct.calcsize(count_form))
    except (OSError, ELFError, KeyError, ValueError, struct.error):
        return []
    return sorted(set((base + start) & 0xFFFFFFFFFFFFFFFF for start in pairs[::2]))


def elf_unix_call_table(path):
    """{index: ELF virtual address} of the functions in a Wine Unix
    library's __wine_unix_call_funcs, read from its dynamic symbols and
    relative relocations; {} when it has none."""
    try:
        with open(path, "rb") as f:
            elf = ELFFile(f)
            found = [symbol for table in elf.iter_sections("SHT_DYNSYM")
                     for symbol in table.get_symbol_by_name("__wine_unix_call_funcs") or ()]
            if not found:
                return {}
            start, size = found[-1]["st_value"], found[-1]["st_size"]
            entries = {}
            for section in elf.iter_sections("SHT_RELA"):
                for r in section.iter_relocations():
                    if r["r_info_type"] == R_X86_64_RELATIVE and start <= r["r_offset"] < start + size:
                        entries[(r["r_offset"] - start) // 8] = r["r_addend"]
            return entries
    except (OSError, ELFError, ValueError, struct.error):
        return {}


# ------------------------------------------------------------------ perf script

HEADER = re.compile(r"^\s*(\S.*?)\s+(\d+)\s+(\d+):?\s*(.*)$")
FRAME = re.compile(r"^\s*([0-9a-fA-F]+)\s+(.*?)\s*\(([^()]*(?: \(deleted\))?)\)\s*$")


def parse_frame(text):
    m = FRAME.match(text)
    if not m:
        return None
    sym, dso = m.group(2), m.group(3)
    offset = 0
    s = re.match(r"^(.*)\+0x([0-9a-fA-F]+)$", sym)
    if s:
        sym, offset = s.group(1), int(s.group(2), 16)
    if sym == "[unknown]":
        sym = ""
    return int(m.group(1), 16), sym, offset, dso


def read_samples(lines, name):
    """[(comm, tid, period, [(address, symbol, symbol offset, dso)...])]"""
    samples = []
    current = None
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\n")
        if not line.strip():
            current = None
            continue
        if line.startswith("\t") and current is not None:
            frame = parse_frame(line)
            if frame is None:
                raise InputError("%s: line %d: not a call chain line: %r" % (name, number, line[:70]))
            current[3].append(frame)
            continue
        m = HEADER.match(line)
        if not m:
            raise InputError("%s: line %d: not a perf script sample: %r" % (name, number, line[:70]))
        current = (m.group(1), int(m.group(2)), int(m.group(3)), [])
        samples.append(current)
        if m.group(4):
            frame = parse_frame(m.group(4))
            if frame is None:
                raise InputError("%s: line %d: unreadable address: %r" % (name, number, line[:70]))
            current[3].append(frame)
    return samples


# ------------------------------------------------------------------ naming

MESA = re.compile(r"(^|/)dri/|_dri\.so|libgallium|libGLX|libGL\.so|libGLdispatch|libglapi|"
                  r"libEGL|libOSMesa|libLLVM|libxatracker|libvulkan_")
LIBC = re.compile(r"^(libc|libm|libpthread|librt|libdl|ld-linux[-\w]*)[.-]")


def elf_module(dso):
    base = os.path.basename(dso)
    if is_wine_file(dso):
        return "wine unix"
    if MESA.search(dso):
        return "mesa"
    if LIBC.match(base):
        return "libc"
    return "other"


def is_file(dso):
    """Whether perf's name for an address's mapping is a file's path (not
    //anon, nor /tmp/perf-PID.map, its name for code outside files)."""
    return dso.startswith("/") and not dso.startswith("//") and not dso.startswith("/tmp/perf-")


def stem(path):
    return os.path.splitext(os.path.basename(path))[0].lower()


class Namer(object):
    def __init__(self, space, images, tables=None):
        self.space = space
        self.images = images
        self.tables = tables
        self.bases = [i.base for i in images]
        self.starts = {}
        self.thunk_names = {}
        self.cache = {}

    def thunks(self, path):
        """{start: name} of a Wine Unix library's unix call entry points,
        named after the PE function that calls each (NAME (unix))."""
        if path not in self.thunk_names:
            names = {}
            pe = [i for i in self.images if not i.own and stem(i.path) == stem(path)]
            if pe and self.tables is not None and path.endswith(".so") and is_wine_file(path):
                table = elf_unix_call_table(path)
                calls = self.tables.unix_calls(pe[0].path) if table else {}
                for index, address in table.items():
                    if index in calls:
                        names[address] = "%s (unix)" % calls[index]
            self.thunk_names[path] = names
        return self.thunk_names[path]

    def image_at(self, address):
        i = bisect.bisect_right(self.bases, address) - 1
        if i >= 0 and address < self.images[i].base + self.images[i].size:
            return self.images[i]
        return None

    def function_starts(self, path):
        if path not in self.starts:
            self.starts[path] = elf_function_starts(path)
        return self.starts[path]

    def name(self, frame, caller):
        """(module, function), or None for an address that lies nowhere."""
        key = (frame, caller)
        if key not in self.cache:
            self.cache[key] = self._name(frame, caller)
        return self.cache[key]

    def _name(self, frame, caller):
        address, sym, offset, dso = frame
        if address >= KERNEL_START or dso.startswith("[kernel") or dso.startswith("[guest.kernel"):
            return "kernel", sym or "[kernel]"
        if dso == "inlined":
            # perf's guess from debug information, printed instead of the
            # frame's own file (perf script --no-inline prints none).
            return "other", sym or "[inlined]"
        back = 1 if caller else 0
        absolute = relative = None
        file_maps = self.space.by_path.get(dso)
        if file_maps:
            # perf prints a file's addresses as offsets in the file in call
            # chains, and as they are on a sample's single line.
            inside = [m for m in file_maps if m.start <= address < m.end]
            if inside:
                absolute, relative = address, address - inside[0].start + inside[0].offset
            else:
                absolute, relative = self.space.from_file_offset(dso, address), address
        elif not is_file(dso):
            absolute = address
        if absolute is not None:
            image = self.image_at(absolute - back)
            if image is not None:
                return image.module, image.name_at(absolute - back)
        if is_file(dso):
            module = elf_module(dso)
            starts = self.function_starts(dso) if relative is not None else []
            if starts:
                i = bisect.bisect_right(starts, relative - back) - 1
                start = starts[i] if i >= 0 else None
                thunk = self.thunks(dso).get(start)
                if thunk:
                    return module, thunk
                sym_start = relative - offset if sym else None
                if start is not None and (sym_start is None or start > sym_start):
                    label = "%s@0x%x" % (os.path.basename(dso), start)
                    return module, label + (" (after %s)" % sym if sym else "")
            return module, sym or "[%s]" % os.path.basename(dso)
        m = self.space.at(absolute if absolute is not None else address)
        if m is not None and m.executable:
            if not m.file_backed:
                return "jit", "[jit]"
            return elf_module(m.path), sym or "[%s]" % os.path.basename(m.path)
        if sym:
            return "other", sym
        if caller:
            return None
        return "other", "[unknown]"


# ------------------------------------------------------------------ profile

class Profile(object):
    def __init__(self):
        self.total = 0
        self.samples = 0
        self.self_fn = defaultdict(int)
        self.self_module = defaultdict(int)
        self.inclusive = defaultdict(int)
        self.threads = defaultdict(int)
        self.comm = {}
        self.chained = 0       # samples with at least one caller
        self.cut = 0           # samples whose chain was cut
        self.pe_caller = 0     # samples with a PE frame among the callers
        self.own_anywhere = 0  # samples with an own exe frame anywhere
        self.focus_anywhere = 0
        self.unix_anywhere = 0  # samples under an entry point of the Unix side


def build(samples, namer, tid=None, focus=None):
    p = Profile()
    for comm, sample_tid, period, frames in samples:
        if tid is not None and sample_tid != tid or not frames:
            continue
        p.total += period
        p.samples += 1
        p.threads[sample_tid] += period
        p.comm[sample_tid] = comm
        named = []
        for index, frame in enumerate(frames):
            n = namer.name(frame, index > 0) if index == 0 or frame[0] else None
            if n is None:
                p.cut += period
                break
            named.append(n)
        module, function = named[0]
        p.self_fn[(module, function)] += period
        p.self_module[module] += period
        if len(named) > 1:
            p.chained += period
        if any(m in ("own exe", "wine PE") for m, _ in named[1:]):
            p.pe_caller += period
        if any(m == "own exe" for m, _ in named):
            p.own_anywhere += period
        hit_focus = hit_unix = False
        for n in set(named):
            p.inclusive[n] += period
            if focus is not None and focus.search(n[1]):
                hit_focus = True
            if n[1].endswith(UNIX_ENTRY):
                hit_unix = True
        if hit_focus:
            p.focus_anywhere += period
        if hit_unix:
            p.unix_anywhere += period
    return p


def pct(part, whole):
    return 100.0 * part / whole if whole else 0.0


def report(p, out, top, inclusive, focus, title):
    w = out.write
    w("%s: %d samples, %.0f ms of CPU\n" % (title, p.samples, p.total / 1e6))
    if not p.samples:
        return
    w("\nmodules, self %:\n")
    for module in MODULES:
        if p.self_module.get(module):
            w("  %6.2f  %s\n" % (pct(p.self_module[module], p.total), module))
    w("\ntop %d functions, self %%:\n" % top)
    ranked = sorted(p.self_fn.items(), key=lambda kv: (-kv[1], kv[0]))
    for (module, function), value in ranked[:top]:
        w("  %6.2f  %-9s  %s\n" % (pct(value, p.total), module, function))
    own = [(k, v) for k, v in ranked if k[0] == "own exe"]
    w("\nown exe, self %%: %.2f in %d functions\n" % (pct(p.self_module.get("own exe", 0), p.total),
                                                    len(own)))
    for (module, function), value in own[:top]:
        w("  %6.2f  %s\n" % (pct(value, p.total), function))
    if len(p.threads) > 1:
        w("\nthreads, self %:\n")
        for t, value in sorted(p.threads.items(), key=lambda kv: (-kv[1], kv[0])):
            w("  %6.2f  %d %s\n" % (pct(value, p.total), t, p.comm[t]))
    w("\ncall chains: %.1f %% of the time has callers; %.1f %% was cut at an address in no "
      "executable mapping;\n  %.1f %% has a PE frame among the callers; %.1f %% has an own exe "
      "frame anywhere\n" % (pct(p.chained, p.total), pct(p.cut, p.total),
                           pct(p.pe_caller, p.total), pct(p.own_anywhere, p.total)))
    if not inclusive:
        return
    if not p.chained:
        w("\ninclusive: no call chains in the input\n")
        return
    w("\ninclusive % (samples whose chain holds the function), self %:\n")
    rows = [(k, v) for k, v in p.inclusive.items()
            if k[0] == "own exe" or k[1].endswith(UNIX_ENTRY) or
            (focus is not None and focus.search(k[1]))]
    rows.sort(key=lambda kv: (-kv[1], kv[0]))
    for (module, function), value in rows[:top]:
        w("  %6.2f %6.2f  %-9s  %s\n" % (pct(value, p.total), pct(p.self_fn.get((module, function), 0),
                                                                 p.total), module, function))
    if len(rows) > top:
        w("  and %d more, each at most %.2f %%\n" % (len(rows) - top, pct(rows[top][1], p.total)))
    if focus is not None:
        w("  any function matching the focus: %.2f %% inclusive\n" % pct(p.focus_anywhere, p.total))
    w("  any entry point of the Unix side (NAME (unix)): %.2f %% inclusive\n"
      % pct(p.unix_anywhere, p.total))


def parse_arguments(argv):
    parser = argparse.ArgumentParser(prog="perf-pe-symbols.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--maps", action="append", default=[])
    parser.add_argument("--tables")
    parser.add_argument("--exe", action="append", default=[])
    parser.add_argument("--tid")
    parser.add_argument("--top", default="30")
    parser.add_argument("--inclusive", action="store_true")
    parser.add_argument("--focus", default=DEFAULT_FOCUS)
    parser.add_argument("--nm", default="x86_64-w64-mingw32-nm")
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("source", nargs="?", metavar="FILE|-")
    args = parser.parse_args(argv)
    if not args.maps:
        parser.error("no --maps FILE given")
    for name in ("tid", "top"):
        value = getattr(args, name)
        if value is not None and not value.isdigit():
            parser.error("--%s takes a number, not %r" % (name, value))
        setattr(args, name, int(value) if value is not None else None)
    try:
        args.focus = re.compile(args.focus) if args.focus else None
    except re.error as error:
        parser.error("bad --focus: %s" % error)
    return args


def main(argv):
    args = parse_arguments(argv)
    maps, own, source, tables_dir = args.maps, args.exe, args.source, args.tables
    tid, top, inclusive, focus = args.tid, args.top, args.inclusive, args.focus
    own_paths = set(own) | set(os.path.realpath(p) for p in own)
    if tables_dir:
        os.makedirs(tables_dir, exist_ok=True)
    try:
        snapshots = []
        for path in maps:
            with open(path, encoding="utf-8", errors="replace") as f:
                snapshots.append(read_maps(f.read().splitlines(), path))
        space = AddressSpace(merge_maps(snapshots))
        tables = PeTables(tables_dir, args.nm, args.objdump)
        images = find_pe_images(space, tables, own_paths)
        if source in (None, "-"):
            samples = read_samples(sys.stdin, "stdin")
        else:
            with open(source, encoding="utf-8", errors="replace") as f:
                samples = read_samples(f, source)
    except OSError as error:
        sys.stderr.write("perf-pe-symbols: cannot read %s: %s\n"
                         % (error.filename, error.strerror or error))
        return 2
    except InputError as error:
        sys.stderr.write("perf-pe-symbols: %s\n" % error)
        return 2
    if not samples:
        sys.stderr.write("perf-pe-symbols: no samples in the input\n")
        return 2
    inlined = sum(1 for s in samples for f in s[3] if f[3] == "inlined")
    if inlined:
        sys.stderr.write("perf-pe-symbols: %d addresses are marked (inlined) and lack their file;"
                         " make the input with perf script --no-inline\n" % inlined)
    namer = Namer(space, images, tables)
    out = sys.stdout
    out.write("PE images: %s\n" % (", ".join(
        "%s at 0x%x (%s, %s)" % (i.label, i.base, i.module,
                                 "exports only" if i.from_exports else "symbols")
        for i in images if i.own) or "none of the program's"))
    wine_images = [i for i in images if not i.own]
    out.write("  and %d of Wine's (%d named by exports only)\n"
              % (len(wine_images), sum(1 for i in wine_images if i.from_exports)))
    title = "thread %d" % tid if tid is not None else "all threads"
    report(build(samples, namer, tid, focus), out, top, inclusive, focus, title)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
