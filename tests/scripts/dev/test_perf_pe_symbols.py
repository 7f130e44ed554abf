#!/usr/bin/python3
"""scripts/dev/perf-pe-symbols.py on a made-up Wine process: a maps snapshot,
perf script text and the tables of one .exe (nm) and one .dll (its
exports only), all under perf-pe-sample/. The maps also hold a view of the
.exe's first page below the image (as a program that reads its own file as
data has), which must not be taken for the image."""

import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "..", "scripts", "dev", "perf-pe-symbols.py")
SAMPLE = os.path.join(HERE, "perf-pe-sample")
MAPS = os.path.join(SAMPLE, "maps.txt")
SCRIPT = os.path.join(SAMPLE, "script.txt")
TABLES = os.path.join(SAMPLE, "tables")

# The tool's functions, loaded from its file (its name is no module name).
tool = types.SimpleNamespace(**runpy.run_path(TOOL, run_name="perf_pe_symbols"))


def run(*args):
    # No mingw tools: every table must come from the sample.
    env = dict(os.environ, PATH="/nonexistent")
    done = subprocess.run([sys.executable, TOOL, "--nm", "/nonexistent/nm",
                           "--objdump", "/nonexistent/objdump"] + list(args),
                          capture_output=True, text=True, timeout=60, env=env)
    return done.returncode, done.stdout, done.stderr


def sample_namer():
    with open(MAPS) as f:
        space = tool.AddressSpace(tool.merge_maps([tool.read_maps(f.read().splitlines(), MAPS)]))
    tables = tool.PeTables(TABLES, "/nonexistent/nm", "/nonexistent/objdump")
    return tool.Namer(space, tool.find_pe_images(space, tables, set()))


class Report(unittest.TestCase):
    # By hand, periods in ms: main thread 100 has PaintFrame 1 (called from
    # WinMain), SetSphereColor 1 (DrawSpheres < PaintFrame < WinMain), Mesa 2
    # (its chain cut at a garbage address), malloc 1 (called from
    # DrawSpheres), the kernel 1 (called from user32's NtUserBeginPaint,
    # called from PaintFrame) and win32u.so's NtUserEndPaint 1 (called from
    # user32's NtUserEndPaint, called from PaintFrame); thread 101 has JIT
    # code 1 and Mesa 2 (on one line, as perf prints a sample without chain).
    def test_whole_process(self):
        code, out, err = run("--maps", MAPS, "--tables", TABLES, "--inclusive", SCRIPT)
        self.assertEqual((code, err), (0, ""), out)
        for line in (
                "quarble.exe at 0x140000000 (own exe, symbols)",
                "and 1 of Wine's (1 named by exports only)",
                "all threads: 8 samples, 10 ms of CPU",
                "   20.00  own exe\n   10.00  wine unix\n   40.00  mesa\n   10.00  jit\n"
                "   10.00  libc\n   10.00  kernel\n",
                "   40.00  mesa       [swrast_dri.so]\n",
                "   10.00  own exe    SetSphereColor(unsigned int, int)\n",
                "   10.00  wine unix  NtUserEndPaint\n",
                "own exe, self %: 20.00 in 2 functions",
                "   70.00  100 prog.exe\n   30.00  101 llvmpipe-0\n",
                "50.0 % of the time has callers; 20.0 % was cut",
                "50.0 % has a PE frame among the callers; 50.0 % has an own exe frame anywhere",
                "   40.00  10.00  own exe    PaintFrame()\n"
                "   20.00   0.00  own exe    DrawSpheres(int)\n"
                "   20.00   0.00  own exe    WinMain\n"
                "   10.00  10.00  own exe    SetSphereColor(unsigned int, int)\n"
                "   10.00   0.00  wine PE    NtUserBeginPaint\n"
                "   10.00   0.00  wine PE    NtUserEndPaint\n"
                "   10.00  10.00  wine unix  NtUserEndPaint\n"
                "  any function matching the focus: 20.00 % inclusive\n"):
            self.assertIn(line, out)

    def test_one_thread(self):
        code, out, err = run("--maps", MAPS, "--tables", TABLES, "--inclusive", "--tid", "100",
                             "--top", "2", SCRIPT)
        self.assertEqual((code, err), (0, ""), out)
        self.assertIn("thread 100: 6 samples, 7 ms of CPU", out)
        self.assertIn("   28.57  own exe\n   14.29  wine unix\n   28.57  mesa\n   14.29  libc\n"
                      "   14.29  kernel\n", out)
        self.assertIn("top 2 functions, self %:\n   28.57  mesa       [swrast_dri.so]\n"
                      "   14.29  kernel     clear_page_erms\n\n", out)
        self.assertIn("   57.14  14.29  own exe    PaintFrame()\n", out)
        self.assertNotIn("jit", out)
        self.assertNotIn("threads, self", out)

    def test_refusals(self):
        bad_maps = tempfile.NamedTemporaryFile("w", suffix=".maps", delete=False)
        bad_maps.write("140000000-140001000 r--p 00000000 fe:00 1 /x.exe\nnot a mapping\n")
        bad_maps.close()
        self.addCleanup(os.unlink, bad_maps.name)
        cases = (
            ((SCRIPT,), "no --maps FILE given"),
            (("--maps", bad_maps.name, SCRIPT), "line 2: not a maps line"),
            (("--maps", MAPS, "--tables", TABLES, MAPS), "line 1: not a perf script sample"),
            (("--maps", MAPS, "--tid", "x", SCRIPT), "--tid takes a number"),
            (("--maps", os.path.join(SAMPLE, "missing.txt"), SCRIPT), "cannot read"),
        )
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(message, err)


class Naming(unittest.TestCase):
    """One address each: (address, perf's symbol, symbol offset, perf's file,
    is a return address) -> (module, function)."""

    CASES = (
        # The exe's code copied into anonymous memory, printed as it is.
        (0x140005D10, "", 0, "/tmp/perf-100.map", False, ("own exe", "DrawSpheres(int)")),
        # A return address right after a call that ends a function.
        (0x140005D10, "", 0, "/tmp/perf-100.map", True,
         ("own exe", "SetSphereColor(unsigned int, int)")),
        (0x140006010, "", 0, "//anon", False, ("own exe", "(anonymous namespace)::Helper(float)")),
        # The exe's header, printed as an offset in the file, before any symbol.
        (0x800, "", 0, "/fixture/build/quarble.exe", False, ("own exe", "quarble.exe+0x800")),
        # A file-mapped DLL whose code lies at another offset in the file than
        # in the image: as an offset in the file, and as an address.
        (0x1800, "", 0, "/fixture/wine/x86_64-windows/user32.dll", False,
         ("wine PE", "NtUserBeginPaint")),
        (0x216A02800, "", 0, "/fixture/wine/x86_64-windows/user32.dll", False,
         ("wine PE", "NtUserBeginPaint")),
        # Far past the last export: not that function.
        (0x12A00, "", 0, "/fixture/wine/x86_64-windows/user32.dll", False,
         ("wine PE", "NtUserEndPaint+0x11100")),
        (0x7F0000000010, "", 0, "//anon", False, ("jit", "[jit]")),
        (0x6EA015, "", 0, "/fixture/lib/dri/swrast_dri.so", False, ("mesa", "[swrast_dri.so]")),
        (0x1234, "llvm::foo()", 4, "/fixture/lib/libLLVM-15.so.1", False, ("mesa", "llvm::foo()")),
        (0x980D8, "malloc", 0x88, "/fixture/lib/libc.so.6", False, ("libc", "malloc")),
        (0x34FAB, "NtUserEndPaint", 0x6B, "/fixture/wine/x86_64-unix/win32u.so", False,
         ("wine unix", "NtUserEndPaint")),
        (0x5000, "XPutImage", 0x10, "/fixture/lib/libX11.so.6", False, ("other", "XPutImage")),
        (0xFFFFFFFF81234567, "clear_page_erms", 0x17, "[kernel.kallsyms]", False,
         ("kernel", "clear_page_erms")),
        (0x9ABB00009C32, "", 0, "[unknown]", False, ("other", "[unknown]")),
        # A caller at an address in no executable mapping ends the chain.
        (0x9ABB00009C32, "", 0, "[unknown]", True, None),
        (0x7FFC00000100, "", 0, "[unknown]", True, None),
    )

    def test_cases(self):
        namer = sample_namer()
        for address, sym, offset, dso, caller, expected in self.CASES:
            with self.subTest(address=hex(address), dso=dso, caller=caller):
                self.assertEqual(namer.name((address, sym, offset, dso), caller), expected)


DISASSEMBLY = """
000000007a891460 <glCallList>:
    7a891487:	mov    0x5c742(%rip),%rax        # 7a8edbd0 <.refptr.__wine_unixlib_handle>
    7a891493:	mov    $0x14,%edx
    7a89149b:	mov    0x5c71e(%rip),%rax        # 7a8edbc0 <.refptr.__wine_unix_call_dispatcher>
    7a8914a2:	call   *(%rax)

000000007a8a3650 <wglSwapBuffers>:
    7a8a365e:	mov    $0xb,%edx
    7a8a3663:	mov    %gs:0x30,%rax
    7a8a368e:	mov    0x4a52b(%rip),%rax        # 7a8edbc0 <.refptr.__wine_unix_call_dispatcher>
    7a8a3695:	call   *(%rax)
    7a8a36a0:	mov    $0xc,%edx
    7a8a36a8:	mov    0x4a52b(%rip),%rax        # 7a8edbc0 <.refptr.__wine_unix_call_dispatcher>

000000007a8a3700 <debug_helper>:
    7a8a3700:	mov    $0x5,%edx
    7a8a3705:	call   7a8a4f10 <__wine_dbg_get_channel_flags>

000000007a8a3800 <no_code>:
    7a8a3800:	mov    0x4a52b(%rip),%rax        # 7a8edbc0 <.refptr.__wine_unix_call_dispatcher>

000000007a8a3900 <glCallList_again>:
    7a8a3900:	mov    $0x14,%edx
    7a8a3905:	mov    0x4a52b(%rip),%rax        # 7a8edbc0 <.refptr.__wine_unix_call_dispatcher>
"""


class UnixCalls(unittest.TestCase):
    def test_codes_from_disassembly(self):
        # A function's first call only; none without a code or a call; the
        # first function of a code keeps it.
        self.assertEqual(tool.parse_unix_calls(DISASSEMBLY), "11 wglSwapBuffers\n20 glCallList\n")


PE_DEF = """LIBRARY fixture.dll
EXPORTS
  named_first
  by_ordinal @7 NONAME
  named_last
  forwarded = kernel32.Sleep
"""


class PeHeader(unittest.TestCase):
    """A DLL built with mingw: its image base and size, and its exports by
    name or, without one, by ordinal; a forwarder holds no code of the image
    and is no export to name an address by."""

    @classmethod
    def setUpClass(cls):
        compiler = shutil.which("x86_64-w64-mingw32-gcc")
        if compiler is None:
            raise unittest.SkipTest("no mingw compiler")
        cls.work = tempfile.mkdtemp()
        source, exports = os.path.join(cls.work, "lib.c"), os.path.join(cls.work, "lib.def")
        with open(source, "w") as f:
            f.write("int named_first(int x) { return x + 1; }\n"
                    "int by_ordinal(int x) { return x * 2; }\n"
                    "int named_last(int x) { return x - 3; }\n")
        with open(exports, "w") as f:
            f.write(PE_DEF)
        cls.dll = os.path.join(cls.work, "fixture.dll")
        subprocess.run([compiler, "-O1", "-shared", "-o", cls.dll, source, exports,
                        "-Wl,--image-base,0x230000000"], check=True, timeout=60)
        nm = subprocess.run(["x86_64-w64-mingw32-nm", cls.dll], capture_output=True, text=True,
                            check=True).stdout
        cls.rva = {line.split()[2]: int(line.split()[0], 16) - 0x230000000
                   for line in nm.splitlines() if len(line.split()) == 3}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_header_and_exports(self):
        header = tool.read_pe_header(self.dll)
        self.assertEqual(header["image_base"], 0x230000000)
        # The ordinal base is 4 (the forwarder's), so ordinal 7 is entry 3.
        self.assertEqual(header["exports"], sorted([[self.rva["named_first"], "named_first"],
                                                    [self.rva["by_ordinal"], "ordinal_3"],
                                                    [self.rva["named_last"], "named_last"]]))
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        if objdump:
            text = subprocess.run([objdump, "-p", self.dll], capture_output=True, text=True,
                                  check=True).stdout
            self.assertIn("SizeOfImage\t\t%08x\n" % header["size"], text)

    def test_tables_are_saved_and_read_again(self):
        tables = os.path.join(self.work, "tables")
        os.makedirs(tables, exist_ok=True)
        made = tool.PeTables(tables, "/nonexistent/nm", "/nonexistent/objdump")
        self.assertFalse(made.has(self.dll))
        first = made.load(self.dll)
        self.assertTrue(made.has(self.dll))
        # From the saved table alone, the file gone from where it was.
        moved = os.path.join(self.work, "gone", "fixture.dll")
        self.assertEqual(tool.PeTables(tables, "/nonexistent/nm", "/nonexistent/objdump")
                         .load(moved), first)
        self.assertEqual(first[:2], (0x230000000, tool.read_pe_header(self.dll)["size"]))
        self.assertEqual([], first[2])


C_SOURCE = """
typedef int (*unix_call)(void *);
int exported(int x);
static int __attribute__((noinline)) hidden_a(int x) { return x * 3 + 1; }
static int __attribute__((noinline)) hidden_b(int x) { return hidden_a(x) ^ 5; }
int exported(int x) { return hidden_b(x) + hidden_a(x + 1); }
static int __attribute__((noinline)) hidden_c(int x) { return exported(x) - 7; }
int exported_last(int x) { return hidden_c(x) * 2; }
static int __attribute__((noinline)) call_first(void *p) { return p != 0; }
static int __attribute__((noinline)) call_second(void *p) { return p == 0; }
const unix_call __wine_unix_call_funcs[] = { call_first, call_second };
"""


class StrippedElf(unittest.TestCase):
    """A Wine Unix library as Debian ships one, stripped: it names only its
    exported functions; .eh_frame_hdr shows where the others start, and
    __wine_unix_call_funcs which of them the PE side calls by number."""

    @classmethod
    def setUpClass(cls):
        compiler = next((c for c in ("cc", "gcc") if shutil.which(c)), None)
        if compiler is None:
            raise unittest.SkipTest("no C compiler")
        cls.work = tempfile.mkdtemp()
        source = os.path.join(cls.work, "lib.c")
        with open(source, "w") as f:
            f.write(C_SOURCE)
        os.makedirs(os.path.join(cls.work, "wine", "x86_64-unix"))
        cls.lib = os.path.join(cls.work, "wine", "x86_64-unix", "libfixture.so")
        subprocess.run([compiler, "-O0", "-shared", "-fPIC", "-o", cls.lib, source],
                       check=True, timeout=60)
        nm = subprocess.run(["nm", cls.lib], capture_output=True, text=True, check=True).stdout
        cls.where = {line.split()[2]: int(line.split()[0], 16) for line in nm.splitlines()
                     if len(line.split()) == 3 and line.split()[1] in "Tt"}
        subprocess.run(["strip", "--strip-all", cls.lib], check=True, timeout=60)
        tables = os.path.join(cls.work, "tables")
        os.makedirs(tables)
        with open(os.path.join(tables, "libfixture.dll.unixcalls"), "w") as f:
            f.write("0 wglFirst\n1 glSecond\n")
        maps = ["7f5000000000-7f5000100000 r-xp 00000000 fe:00 77 %s" % cls.lib,
                "10000000-10001000 r--p 00000000 fe:00 78 /w/wine/x86_64-windows/libfixture.dll"]
        space = tool.AddressSpace(tool.read_maps(maps, "maps"))
        pe = tool.PeImage("/w/wine/x86_64-windows/libfixture.dll", 0x10000000, 0x1000,
                          0x10000000, [], [], False)
        cls.namer = tool.Namer(space, [pe], tool.PeTables(tables, "/nonexistent/nm",
                                                          "/nonexistent/objdump"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_function_starts(self):
        starts = tool.elf_function_starts(self.lib)
        ours = ("exported", "exported_last", "hidden_a", "hidden_b", "hidden_c")
        self.assertTrue(set(self.where[n] for n in ours) <= set(starts), (self.where, starts))

    def test_unix_call_table(self):
        self.assertEqual(tool.elf_unix_call_table(self.lib),
                         {0: self.where["call_first"], 1: self.where["call_second"]})

    def test_names(self):
        lib, where = self.lib, self.where
        exported, hidden_c = where["exported"], where["hidden_c"]
        before_a = max(s for s in tool.elf_function_starts(lib) if s < where["hidden_a"])
        # (address, perf's symbol and offset, perf's file), is a return address.
        cases = (
            ((exported + 2, "exported", 2, lib), False, "exported"),
            ((hidden_c + 3, "exported", hidden_c + 3 - exported, lib), False,
             "libfixture.so@0x%x (after exported)" % hidden_c),
            ((hidden_c + 3, "", 0, lib), False, "libfixture.so@0x%x" % hidden_c),
            # The same address as perf prints it on a sample's single line.
            ((0x7F5000000000 + hidden_c + 3, "", 0, lib), False, "libfixture.so@0x%x" % hidden_c),
            # A return address just past a function's last call belongs to it.
            ((where["hidden_a"], "", 0, lib), True, "libfixture.so@0x%x" % before_a),
            # The entry points the PE side calls by number.
            ((where["call_second"] + 1, "exported_last", 0x99, lib), False, "glSecond (unix)"),
            ((where["call_first"] + 1, "", 0, lib), False, "wglFirst (unix)"),
        )
        for frame, caller, expected in cases:
            with self.subTest(frame=frame, caller=caller):
                self.assertEqual(self.namer.name(frame, caller), ("wine unix", expected))


if __name__ == "__main__":
    unittest.main()
