#!/usr/bin/python3
"""scripts/dev/smaps-split.py run as the soak and the key-storm case run it."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "..", "scripts", "dev", "smaps-split.py")
SAMPLE = os.path.join(HERE, "smaps-sample.txt")
# A 32-bit quarble.exe under 32-bit Wine, seconds into single-buffered frames
# with a GL that piled up its unsent work (Rss lines only), and the regions
# its Windows side reported committed at the same moment.
SAMPLE_32 = os.path.join(HERE, "smaps-32bit.txt")
REGIONS_32 = os.path.join(HERE, "smaps-32bit-regions.txt")


def run(*args):
    done = subprocess.run([sys.executable, TOOL] + list(args),
                          capture_output=True, text=True, timeout=30)
    return done.returncode, done.stdout, done.stderr


def mapping(header, rss):
    return "%s\nSize: %d kB\nRss: %d kB\nVmFlags: rd wr mr mw me\n" % (header, rss, rss)


class TempFiles(unittest.TestCase):
    def write(self, text):
        f = tempfile.NamedTemporaryFile("w", suffix=".smaps", delete=False)
        f.write(text)
        f.close()
        self.addCleanup(os.unlink, f.name)
        return f.name


class Sample(TempFiles):
    # By hand from the sample: windows 8+600+300+8 (the anonymous copy of the
    # exe's code included), heap 180000 (brk heap below the boundary), anon
    # 4+4000+12000+32+0+4 with exec 4000+4 (the JIT block and [vdso]), files
    # 4+8+30000+1024 (the exe, the loader, LLVM, shared memory).
    def test_line(self):
        self.assertEqual(run(SAMPLE), (
            0, "rss 227992 KiB | windows 916 | heap 180000 | anon 16040 (exec 4004) | files 31036\n", ""))

    def test_fields(self):
        for field, value in (("rss", 227992), ("windows", 916), ("heap", 180000),
                             ("anon", 16040), ("exec", 4004), ("files", 31036)):
            with self.subTest(field=field):
                self.assertEqual(run("--field", field, SAMPLE), (0, "%d\n" % value, ""))

    def test_boundary_option_moves_memory_between_sides(self):
        # With the boundary lowered below the two blocks that straddle the
        # default one, both count as Unix anonymous memory.
        code, out, _ = run("--boundary", "7efffff00000", "--field", "windows", SAMPLE)
        self.assertEqual((code, out), (0, "908\n"))

    def test_live_process_adds_up(self):
        code, out, err = run(str(os.getpid()))
        self.assertEqual((code, err), (0, ""), out)
        words = out.split()
        rss = int(words[1])
        parts = [int(words[i].strip("()")) for i in (5, 8, 11, 16)]
        self.assertGreater(rss, 0)
        self.assertEqual(sum(parts), rss, out)


class OneMapping(TempFiles):
    """Where each kind of mapping goes: (header, bucket, counts as exec)."""

    CASES = (
        ("000000140000-000000240000 rw-p 00000000 00:00 0", "windows", False),
        ("7effffffe000-7efffffff000 rw-p 00000000 00:00 0", "windows", False),
        ("7efffffff000-7f0000000000 rwxp 00000000 00:00 0", "windows", False),
        ("7f0000000000-7f0000001000 rw-p 00000000 00:00 0", "anon", False),
        ("7f0000000000-7f0000001000 r-xp 00000000 00:00 0", "anon", True),
        ("00007d410000-00008a510000 rw-p 00000000 00:00 0 [heap]", "heap", False),
        ("5581a0000000-5581a8000000 rw-p 00000000 00:00 0 [heap]", "heap", False),
        ("7ffc12300000-7ffc12321000 rw-p 00000000 00:00 0 [stack]", "anon", False),
        ("7f5500000000-7f5500001000 rw-p 00000000 00:00 0 [anon:glibc malloc]", "anon", False),
        ("000000400000-000000401000 r--p 00000000 fe:00 262661 /work/b/win64/quarble.exe", "files", False),
        ("7f2000000000-7f2000001000 r-xp 00400000 fe:00 399001 /usr/lib/libLLVM-15.so.1", "files", False),
        ("7f3000000000-7f3000001000 rw-s 00000000 00:01 32770 /SYSV00000000 (deleted)", "files", False),
        ("7f3000000000-7f3000001000 rw-s 00000000 00:01 9 /memfd:wine mapping (deleted)", "files", False),
    )

    def test_each_kind(self):
        for header, bucket, executable in self.CASES:
            with self.subTest(header=header):
                want = dict.fromkeys(("windows", "heap", "anon", "files"), 0)
                want[bucket] = 12
                line = ("rss 12 KiB | windows %(windows)d | heap %(heap)d | anon %(anon)d"
                        " (exec %(exec)d) | files %(files)d\n"
                        % dict(want, exec=12 if executable else 0))
                self.assertEqual(run(self.write(mapping(header, 12))), (0, line, ""))

    def test_every_mapping_counts_once(self):
        text = "".join(mapping(header, 4 * (i + 1)) for i, (header, _, _) in enumerate(self.CASES))
        path = self.write(text)
        code, out, _ = run("--field", "rss", path)
        self.assertEqual((code, int(out)), (0, 4 * sum(range(1, len(self.CASES) + 1))))


class Regions(TempFiles):
    """The Windows side told by the regions the process reports committed."""

    def test_saved_32_bit_process(self):
        # The GL's 339 MB of piled-up work lies in the low 4 GiB too; only
        # the committed regions tell it from the program's 1.8 MB.
        self.assertEqual(run("--windows-regions", REGIONS_32, SAMPLE_32), (
            0, "rss 426640 KiB | windows 1788 | heap 3512 | anon 339372 (exec 32) | files 81968\n",
            ""))

    def test_32_bit_process_without_regions_is_refused(self):
        code, out, err = run(SAMPLE_32)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("32-bit process", err)

    def test_a_mapping_counts_by_where_it_starts(self):
        regions = self.write("10000-20000\n30000-40000\n")
        for start, bucket in ((0x10000, "windows"), (0x1f000, "windows"), (0x20000, "anon"),
                              (0x2f000, "anon"), (0x30000, "windows"), (0x40000, "anon"),
                              (0x7f0000000000, "anon")):
            with self.subTest(start=hex(start)):
                header = "%x-%x rw-p 00000000 00:00 0" % (start, start + 0x1000)
                code, out, _ = run("--field", "windows", "--windows-regions", regions,
                                   self.write(mapping(header, 8)))
                self.assertEqual((code, out), (0, "8\n" if bucket == "windows" else "0\n"))

    def test_files_and_the_heap_stay_theirs_inside_regions(self):
        regions = self.write("0-7f0000000000\n")
        text = (mapping("400000-401000 r--p 00000000 fe:00 7 /work/b/win32/quarble.exe", 4) +
                mapping("500000-600000 rw-p 00000000 00:00 0 [heap]", 8))
        self.assertEqual(run("--windows-regions", regions, self.write(text)), (
            0, "rss 12 KiB | windows 0 | heap 8 | anon 0 (exec 0) | files 4\n", ""))

    def test_unusable_regions(self):
        for name, text, message in (("empty", "", "no regions"),
                                    ("not a region", "caption\n", "not a region"),
                                    ("backwards", "20000-10000\n", "ends before it starts")):
            with self.subTest(name):
                code, out, err = run("--windows-regions", self.write(text), SAMPLE)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(message, err)


class Refused(TempFiles):
    """Input that is not a readable smaps: exit 2, a message, nothing on stdout."""

    GOOD = "7f0000000000-7f0000001000 rw-p 00000000 00:00 0\n"
    CASES = (
        ("empty file", "", "no mappings"),
        ("another file", "root:x:0:0:root:/root:/bin/bash\n", "not smaps"),
        ("garbled header", "7f00-zz rw-p 0 00:00 0\nRss: 4 kB\n", "not smaps"),
        ("Rss without a mapping", "Rss: 4 kB\n" + GOOD + "Rss: 4 kB\n", "before any mapping"),
        ("unreadable Rss", GOOD + "Rss: lots\n", "unreadable Rss"),
        ("Rss in MB", GOOD + "Rss: 4 MB\n", "unreadable Rss"),
        ("mapping without Rss", GOOD + "Size: 4 kB\n" + GOOD + "Rss: 4 kB\n", "without an Rss"),
        ("cut off after a header", GOOD + "Rss: 4 kB\n" + GOOD, "without an Rss"),
        ("two Rss lines", GOOD + "Rss: 4 kB\nRss: 4 kB\n", "second Rss"),
        ("end before start", "7f0000001000-7f0000000000 rw-p 00000000 00:00 0\nRss: 4 kB\n",
         "ends before it starts"),
    )

    def test_damaged_files(self):
        for name, text, message in self.CASES:
            with self.subTest(name):
                code, out, err = run(self.write(text))
                self.assertEqual((code, out), (2, ""))
                self.assertIn(message, err)

    def test_unreadable_sources(self):
        missing = os.path.join(tempfile.gettempdir(), "no-such-dir-%d" % os.getpid(), "smaps")
        for args, message in (((missing,), "cannot read"),
                              (("999999999",), "cannot read /proc/999999999/smaps"),
                              ((HERE,), "cannot read")):
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(message, err)

    def test_bad_arguments(self):
        for args in ((), ("--field",), ("--field", "total", SAMPLE), ("--boundary", "xyz", SAMPLE),
                     ("--fast", SAMPLE), (SAMPLE, SAMPLE)):
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual((code, out), (2, ""))
                self.assertIn("usage:", err)


if __name__ == "__main__":
    unittest.main()
