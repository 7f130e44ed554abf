#!/usr/bin/python3
"""scripts/vm/report.py judging what the emulated 32-bit run brought back."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "..", "scripts", "vm", "report.py")

HEADER = ("# renderer: llvmpipe (LLVM 15.0.6, 256 bits) | vendor: Mesa/X.org | version: 4.5"
          " (Compatibility Profile) Mesa 22.3.6 | client: 256x237 | spheres: 20 | build: win32"
          " | quarble: 1.2.0 | commit: 624695172bba | build type: Release | heap: default")
RESULT = "0.213 Quarble Marks (M Tri/Sec)"
# The picture check's lines, written before the run's.
CHECK = [
    "picture check: 38 scenes of 224x170 pixels (the small window's 192x192), 4 frames each,"
    " judged at half size | renderer: llvmpipe (LLVM 15.0.6, 256 bits) | drawn into: window"
    " 256x237, fully visible",
    "ok       lists                            0 of  9520 pixels off by more than 48 (at most 95),"
    " largest difference 0",
    "picture check: ok | 38 of 38 scenes match",
]
CHECKED = "# picture checked: ok | scenes: 38 of 38 match"
# The short benchmark's frame record as the program writes it after its result.
RECORD = [
    "# frame record: every timed frame on the monotonic clock | 1% low: frames per second",
    "# software renderer: llvmpipe | the GL draws with this machine's CPU, not a graphics card",
    CHECKED,
    "# frames | phase: short | frames: 500 | median: 9.100 ms | median frame: 0.214 M Tri/Sec",
    "# frame times us | phase: short | from: 1 | 9100 9120 9080",
]
EVENTS = ("window 1234 3.0\ncaption 293.0 %s\nexit 0 296.0\nstart 0.0\n" % RESULT)


def judge(stdout_lines, events=EVENTS):
    files = {
        "program.events": events,
        # The program runs under Wine: its lines end in CR LF.
        "program.stdout": "".join(line + "\r\n" for line in stdout_lines),
        "screenshot.colours": "12828\n",
    }
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", newline="") as f:
                f.write(text)
        done = subprocess.run([sys.executable, TOOL, "program", folder],
                              capture_output=True, text=True, timeout=30)
    failed = [line for line in done.stdout.splitlines() if " FAILED " in line]
    return done.returncode, failed, done.stdout


class ProgramStage(unittest.TestCase):
    def test_the_benchmarks_output_with_its_frame_record_passes(self):
        rc, failed, out = judge(CHECK + [HEADER, RESULT] + RECORD)
        self.assertEqual((rc, failed), (0, []), out)
        self.assertIn("frame record after it (phases: 1)", out)

    def test_each_fault_fails_the_check_that_names_it(self):
        cases = [
            ("no frame record", CHECK + [HEADER, RESULT], "the frame record"),
            ("the record before the result", CHECK + [HEADER] + RECORD + [RESULT],
             "the frame record"),
            ("a result unlike the caption", CHECK + [HEADER, "0.5 Quarble Marks (M Tri/Sec)"]
             + RECORD, "standard output: result"),
            ("a second result line", CHECK + [HEADER, RESULT, RESULT] + RECORD,
             "standard output: result"),
            ("the 64-bit build's header", CHECK + [HEADER.replace("build: win32", "build: win64"),
                                                   RESULT] + RECORD, "standard output: header"),
            ("nothing written", [], "standard output: header"),
            ("no picture check", [HEADER, RESULT] + RECORD, "picture check before the run"),
            ("a picture that differs",
             CHECK[:-1] + ["picture check: differs | 1 of 38 scenes differ: lists", HEADER, RESULT]
             + [line.replace(CHECKED, "# picture checked: differs | scenes: 1 of 38 differ: lists")
                for line in RECORD], "picture check before the run"),
            ("the record says it was not checked", CHECK + [HEADER, RESULT]
             + [line.replace(CHECKED, "# picture checked: not checked") for line in RECORD],
             "the record's picture line"),
        ]
        for what, lines, check in cases:
            with self.subTest(what):
                rc, failed, out = judge(lines)
                self.assertEqual(rc, 1, out)
                self.assertTrue(any(check in line for line in failed), out)

    def test_a_run_without_a_final_caption_fails(self):
        events = "window 1234 3.0\ncaption 293.0 Counting ...\nexit 0 296.0\nstart 0.0\n"
        rc, failed, out = judge(CHECK + [HEADER, RESULT] + RECORD, events)
        self.assertEqual(rc, 1, out)
        self.assertTrue(any("final caption" in line for line in failed), out)


if __name__ == "__main__":
    unittest.main()
