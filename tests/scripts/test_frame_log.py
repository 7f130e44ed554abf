#!/usr/bin/python3
"""The frame logs' reader against logs written by hand, each breaking one of
the viewers' rules, and the off-screen program's long benchmark read back
through it.

  test_frame_log.py [QUARBLE_OFFSCREEN]
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frame_log_reader as reader  # noqa: E402

PROGRAM = sys.argv.pop(1) if __name__ == "__main__" and len(sys.argv) > 1 else None

SYSTEM = "os,cpu,gpu,ram,kernel,driver,cpuscheduler\nLinux,,llvmpipe,,,4.5 Mesa,\n"
MANGO_HEADER = "fps,frametime,cpu_load,elapsed\n"
# Two frames of 10 ms and 20 ms, as MangoHud writes them today.
MANGO_ROWS = "100,10.0,0,10000000\n50,20.0,0,30000000\n"
PRESENTMON_HEADER = ("Application,ProcessID,Dropped,TimeInSeconds,MsBetweenPresents,"
                     "MsBetweenDisplayChange\n")


def presentmon_rows(count):
    return "".join(f"quarble,0,0,{0.01 * (i + 1):.2f},10.0,10.0\n" for i in range(count))


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return path


class ReaderRules(unittest.TestCase):
    def test_well_formed_logs_read_as_their_frames(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write(folder, "m.csv", SYSTEM + MANGO_HEADER + MANGO_ROWS)
            self.assertEqual([10.0, 20.0], reader.read_mangohud(path))
            path = write(folder, "p.csv", PRESENTMON_HEADER + presentmon_rows(21))
            self.assertEqual([10.0] * 21, reader.read_presentmon(path))

    def test_each_broken_rule_is_refused(self):
        broken = [
            ("mangohud", "system header of old MangoHud",
             SYSTEM.replace(",cpuscheduler", "") + MANGO_HEADER + MANGO_ROWS),
            ("mangohud", "a comma inside a value",
             SYSTEM.replace("llvmpipe", "llvmpipe (LLVM, 256 bits)") + MANGO_HEADER + MANGO_ROWS),
            ("mangohud", "no frametime column", SYSTEM + "fps,cpu_load,elapsed\n100,0,1\n"),
            ("mangohud", "frame time in microseconds",
             SYSTEM + MANGO_HEADER + "100,10000,0,10000000\n"),
            ("mangohud", "a row short of a cell", SYSTEM + MANGO_HEADER + "100,10.0,10000000\n"),
            ("mangohud", "carriage returns", (SYSTEM + MANGO_HEADER + MANGO_ROWS).replace("\n", "\r\n")),
            ("mangohud", "a last line cut short", SYSTEM + MANGO_HEADER + MANGO_ROWS[:-1]),
            ("presentmon", "twenty rows", PRESENTMON_HEADER + presentmon_rows(20)),
            ("presentmon", "no MsBetweenDisplayChange",
             PRESENTMON_HEADER.replace(",MsBetweenDisplayChange", "") +
             "".join(f"quarble,0,0,{0.01 * (i + 1):.2f},10.0\n" for i in range(21))),
            ("presentmon", "a dropped frame",
             PRESENTMON_HEADER + presentmon_rows(21).replace("quarble,0,0,0.05", "quarble,0,1,0.05")),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for layout, what, text in broken:
                with self.subTest(what):
                    path = write(folder, "log.csv", text)
                    read = reader.read_mangohud if layout == "mangohud" else reader.read_presentmon
                    with self.assertRaises((reader.LogError, ValueError)):
                        read(path)

    def test_logs_are_held_against_the_record(self):
        with tempfile.TemporaryDirectory() as folder:
            mango = write(folder, "m.csv", SYSTEM + MANGO_HEADER +
                          "".join(f"100,10.0,0,{10000000 * (i + 1)}\n" for i in range(21)))
            presentmon = write(folder, "p.csv", PRESENTMON_HEADER + presentmon_rows(21))
            named = (f"# frame log | phase: P | frames: 21 | layout: mangohud | file: {mango}\n"
                     f"# frame log | phase: P | frames: 21 | layout: presentmon | file: {presentmon}\n")
            times = " ".join(["10000"] * 21)
            reader.check(f"# frame times us | phase: P | from: 1 | {times}\n" + named, ["P"])
            for record, why in [(" ".join(["10000"] * 20), "a frame fewer on record"),
                                (" ".join(["10000"] * 20 + ["10002"]), "a frame 2 us longer")]:
                with self.subTest(why), self.assertRaises(reader.LogError):
                    reader.check(f"# frame times us | phase: P | from: 1 | {record}\n" + named, ["P"])
            with self.assertRaises(reader.LogError):
                reader.check(f"# frame times us | phase: P | from: 1 | {times}\n" + named, ["P", "Q"])


@unittest.skipUnless(PROGRAM, "give the off-screen program")
class OffscreenLongBenchmark(unittest.TestCase):
    def test_every_phase_logged_as_its_record_has_it(self):
        with tempfile.TemporaryDirectory() as folder:
            name = os.path.join(folder, "long run.csv")
            run = subprocess.run([PROGRAM, "-B", "-q", "--frame-log", name],
                                 capture_output=True, text=True, timeout=600,
                                 env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
            self.assertEqual(0, run.returncode, run.stderr)
            reader.check(run.stdout, ["Display List (TriStrips)", "Vertex Array (Triangles)",
                                      "SphereMap DL (TriStrips) 4 Lights"])
            # The name's ".csv" is not doubled, and nothing but the logs is left.
            self.assertEqual(sorted(["long run-1-display-list-tristrips.csv",
                                     "long run-1-display-list-tristrips-presentmon.csv",
                                     "long run-2-vertex-array-triangles.csv",
                                     "long run-2-vertex-array-triangles-presentmon.csv",
                                     "long run-3-spheremap-dl-tristrips-4-lights.csv",
                                     "long run-3-spheremap-dl-tristrips-4-lights-presentmon.csv"]),
                             sorted(os.listdir(folder)))


if __name__ == "__main__":
    unittest.main()
