"""Saved benchmark runs: reading a run's output, the summary, the chart."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
import results  # noqa: E402

HEADER = ("# renderer: llvmpipe (LLVM 15.0.6, 256 bits) | vendor: Mesa/X.org | "
          "version: 4.5 (Compatibility Profile) Mesa 22.3.6 | client: 952x722 | "
          "spheres: 20 | build: win64 | heap: pinned")

# The program's own standard output after a long and a short benchmark.
LONG_RUN = f"""{HEADER}
Quarble Marks (M Tri/Sec)
2.77 Display List (TriStrips)
2.59 Vertex Array (Triangles)
2.13 SphereMap DL (TriStrips) 4 Lights
"""

SHORT_RUN = f"""{HEADER}\r
1.2e+03 Quarble Marks (M Tri/Sec)\r
"""

# A short run with the frame record after its result line: four frames (the
# record of a real run has 500), one of them slow.
FRAMES_RUN = f"""{HEADER}
12.1 Quarble Marks (M Tri/Sec)
# frame record: every timed frame on the monotonic clock | 1% low: frames per second over the slowest 1 % of frames (at least one frame), their number over their summed time | 0.1% low: the same over the slowest 0.1 %
# software renderer: llvmpipe | the GL draws with this machine's CPU
# frames | phase: Quarble Marks (M Tri/Sec) | frames: 4 | median: 10.000 ms | median frame: 12.1 M Tri/Sec | median rate: 100 fps | p90: 30.000 ms | p99: 30.000 ms | max: 30.000 ms | 1% low: 33.33 fps | 0.1% low: 33.33 fps | cpu per frame: user 8.160 ms, system 1.020 ms
# frame notes | phase: Quarble Marks (M Tri/Sec) | 1 frames took no measurable time on the fine clock
# frame times us | phase: Quarble Marks (M Tri/Sec) | from: 1 | 10000 0
# frame times us | phase: Quarble Marks (M Tri/Sec) | from: 3 | 30000 10000
"""


def run_script(name, *args, stdin="", env=None):
    return subprocess.run([sys.executable, os.path.join(SCRIPTS, name), *args], input=stdin,
                          capture_output=True, text=True, env=env)


class ReadingARun(unittest.TestCase):
    def test_header_and_figures_of_long_and_short_runs(self):
        header, figures = results.parse_run(LONG_RUN)
        self.assertEqual("llvmpipe (LLVM 15.0.6, 256 bits)", header["renderer"])
        self.assertEqual("4.5 (Compatibility Profile) Mesa 22.3.6", header["version"])
        self.assertEqual(("952x722", "20", "win64"),
                         (header["client"], header["spheres"], header["build"]))
        self.assertEqual({"Display List (TriStrips)": 2.77, "Vertex Array (Triangles)": 2.59,
                          "SphereMap DL (TriStrips) 4 Lights": 2.13}, figures)
        self.assertEqual(["Display List (TriStrips)", "Vertex Array (Triangles)",
                          "SphereMap DL (TriStrips) 4 Lights"], list(figures))
        _, figures = results.parse_run(SHORT_RUN)
        self.assertEqual({"Quarble Marks (M Tri/Sec)": 1200.0}, figures)

    def test_lines_that_are_no_figure_do_not_count(self):
        text = "Quarble Marks (M Tri/Sec)\nerr:ole: something\n12.5\n"
        self.assertEqual(({}, {}), results.parse_run(text))

    def test_record_writes_one_json_line_with_the_conditions(self):
        env = dict(os.environ, MALLOC_TRIM_THRESHOLD_="1073741824", GALLIUM_DRIVER="llvmpipe",
                   UNRELATED="x")
        done = run_script("results.py", "record", "--label=pinned", "--switches=-B",
                          "--wine=wine-8.0 (Debian 8.0~repack-4)", "--start=2026-12-14T10:00:00Z",
                          "--end=2026-12-14T10:02:00Z", "--load-before=0.31",
                          "--load-after=1.5", "--cpu-time=98.25", stdin=LONG_RUN, env=env)
        self.assertEqual(0, done.returncode, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(1, len(lines))
        run = json.loads(lines[0])
        self.assertEqual(("pinned", "-B", "win64", 20, "952x722"),
                         (run["label"], run["switches"], run["build"], run["spheres"],
                          run["client"]))
        self.assertEqual(2.59, run["figures"]["Vertex Array (Triangles)"])
        self.assertEqual("1073741824", run["env"]["MALLOC_TRIM_THRESHOLD_"])
        self.assertEqual("llvmpipe", run["env"]["GALLIUM_DRIVER"])
        self.assertNotIn("UNRELATED", run["env"])
        self.assertEqual("2026-12-14T10:02:00Z", run["date"])
        self.assertTrue(run["host"])
        self.assertEqual(("pinned", "wine-8.0 (Debian 8.0~repack-4)", "2026-12-14T10:00:00Z",
                          "2026-12-14T10:02:00Z", 0.31, 1.5, 98.25),
                         (run["heap"], run["wine"], run["start"], run["end"],
                          run["load_before"], run["load_after"], run["cpu_time"]))
        self.assertEqual(os.cpu_count(), run["cores"])
        for key in ("cpu", "memory", "kernel", "distribution"):
            self.assertNotIn(run[key], ("", "unknown"), key)
        # What this header does not carry is said to be unknown, not left out.
        self.assertEqual(("unknown", "unknown", "unknown"),
                         (run["quarble"], run["commit"], run["build_type"]))

    def test_record_refuses_a_run_without_figures(self):
        done = run_script("results.py", "record", stdin=HEADER + "\n")
        self.assertEqual(1, done.returncode)
        self.assertEqual("", done.stdout)


def saved_file(lines):
    handle = tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False)
    handle.write("\n".join(lines) + "\n")
    handle.close()
    return handle.name


def run_line(figures, label="", renderer="llvmpipe", build="win64", **conditions):
    return json.dumps({"renderer": renderer, "build": build, "label": label,
                       "figures": figures, **conditions})


# A run as this version saves it, with every condition filled.
FULL_RUN = {
    "date": "2026-12-14T10:02:00Z", "label": "", "switches": "-B", "host": "vm",
    "cpu": "AMD EPYC", "cores": 2, "memory": "23.5 GiB", "kernel": "6.1.0",
    "distribution": "Debian GNU/Linux 12 (bookworm)", "wine": "none",
    "renderer": "llvmpipe (LLVM 15.0.6, 256 bits)", "vendor": "Mesa/X.org",
    "version": "4.5 Mesa 22.3.6", "client": "952x722", "spheres": 20, "build": "linux",
    "quarble": "1.2.0", "commit": "abc1234", "build_type": "Release", "heap": "pinned",
    "swap_interval": "0", "env": {}, "start": "2026-12-14T10:00:00Z", "end": "2026-12-14T10:02:00Z",
    "load_before": 0.2, "load_after": 0.3, "cpu_time": 90.0,
    "figures": {"Display List (TriStrips)": 5.0, "Vertex Array (Triangles)": 4.0},
}


def full_run(scale=1.0, **changes):
    run = dict(FULL_RUN, **changes)
    run["figures"] = {k: v * scale for k, v in run["figures"].items()}
    return run


class SavedRuns(unittest.TestCase):
    def test_stats_give_median_range_and_spread(self):
        cases = [
            ([2.0], (2.0, 2.0, 2.0, 0.0)),
            ([3.0, 1.0, 2.0], (2.0, 1.0, 3.0, 100.0)),
            ([1.0, 2.0, 4.0, 3.0], (2.5, 1.0, 4.0, 120.0)),
            ([0.0, 0.0], (0.0, 0.0, 0.0, 0.0)),
        ]
        for values, expected in cases:
            with self.subTest(values=values):
                got = results.stats(values)
                for g, e in zip(got, expected):
                    self.assertAlmostEqual(e, g)

    def test_damaged_lines_are_named_and_skipped(self):
        good = run_line({"Display List (TriStrips)": 2.5})
        damaged = [
            '{"figures": {"Display List (TriStrips)": 2.5',            # cut short
            '{"renderer": "x"}',                                      # no figures
            '{"figures": {"Display List (TriStrips)": "fast"}}',      # not a number
            '{"figures": {}}',                                        # empty
            '[1, 2]',                                                 # not an object
            '{"figures": {"Display List (TriStrips)": -1}}',          # negative
        ]
        path = saved_file([good, *damaged, "", good])
        with tempfile.TemporaryFile("w+") as warnings:
            runs = results.load_runs([path], warn=warnings)
            warnings.seek(0)
            named = [line.split(":")[1] for line in warnings.read().splitlines()]
        os.unlink(path)
        self.assertEqual(2, len(runs))
        self.assertEqual(["2", "3", "4", "5", "6", "7"], named)

    def test_summary_lists_each_phase_in_run_order(self):
        path = saved_file([run_line({"B phase": 2.0, "A phase": 1.0}),
                           run_line({"B phase": 4.0, "A phase": 1.0}),
                           run_line({"B phase": 3.0})])
        done = run_script("results.py", "summary", path)
        os.unlink(path)
        self.assertEqual(0, done.returncode, done.stderr)
        lines = done.stdout.splitlines()
        lines = lines[[line.split()[:1] for line in lines].index(["phase"]):]
        self.assertEqual(["phase", "runs", "median", "min", "max", "spread"], lines[0].split())
        self.assertEqual(["B", "phase", "3", "3", "2", "4", "67", "%"], lines[1].split())
        self.assertEqual(["A", "phase", "2", "1", "1", "1", "0", "%"], lines[2].split())


def frames_run(figure, median_frame, renderer=FULL_RUN["renderer"], **changes):
    """A saved short run with a frame record, from a GL the program named a
    software one (as FRAMES_RUN's line does)."""
    changes.setdefault("software", "llvmpipe")
    changes.setdefault("software_meaning", "the GL draws with this machine's CPU")
    run = full_run(figures={"Quarble Marks (M Tri/Sec)": figure}, renderer=renderer, **changes)
    run["frames"] = {"Quarble Marks (M Tri/Sec)": {
        "frames": 3, "median_ms": 10.0, "median_frame": median_frame, "low1_fps": 50.0,
        "times_us": [10000, 10000, 20000]}}
    return run


class FrameRecord(unittest.TestCase):
    def test_the_record_follows_the_figures_and_is_saved_with_them(self):
        header, figures = results.parse_run(FRAMES_RUN)
        self.assertEqual("llvmpipe (LLVM 15.0.6, 256 bits)", header["renderer"],
                         "comment lines after the header do not replace it")
        self.assertEqual({"Quarble Marks (M Tri/Sec)": 12.1}, figures)
        done = run_script("results.py", "record", stdin=FRAMES_RUN)
        self.assertEqual(0, done.returncode, done.stderr)
        run = json.loads(done.stdout)
        phase = run["frames"]["Quarble Marks (M Tri/Sec)"]
        self.assertEqual([10000, 0, 30000, 10000], phase["times_us"])
        self.assertEqual((4, 10.0, 12.1, 100.0, 30.0, 30.0, 30.0, 33.33, 33.33, 8.16, 1.02),
                         tuple(phase[k] for k in ("frames", "median_ms", "median_frame",
                                                   "median_fps", "p90_ms", "p99_ms", "max_ms",
                                                   "low1_fps", "low01_fps", "cpu_user_ms",
                                                   "cpu_system_ms")))
        self.assertEqual(["1 frames took no measurable time on the fine clock"], phase["notes"])
        self.assertEqual("fresh", run["process"])

    def test_missing_times_and_unmeasurable_rates_are_not_taken_as_whole(self):
        cases = [
            ("a lost line of times", FRAMES_RUN.replace(
                "# frame times us | phase: Quarble Marks (M Tri/Sec) | from: 3 | 30000 10000\n",
                ""), None, "2 of 4 frame times arrived"),
            ("no measurable time", FRAMES_RUN.replace(
                "median rate: 100 fps", "median rate: n/a (no measurable time)").replace(
                "median frame: 12.1 M Tri/Sec", "median frame: n/a"), None, None),
        ]
        for name, text, median_frame, note in cases:
            with self.subTest(name):
                frames, cuts = results.parse_frames(text)
                phase = frames["Quarble Marks (M Tri/Sec)"]
                self.assertEqual([], cuts)
                if note:
                    self.assertIn(note, phase["notes"])
                    self.assertNotIn("times_us", phase)
                else:
                    self.assertEqual(median_frame, phase["median_frame"])
                    self.assertIsNone(phase["median_fps"])

    def test_a_cut_run_is_no_run(self):
        text = (HEADER + "\n# cut short | by: the space key | run: short | phase 1 of 1: "
                "Quarble Marks (M Tri/Sec) | timed: 123 of 500 frames | written: no figure\n")
        self.assertEqual(1, run_script("results.py", "record", stdin=text).returncode)
        self.assertEqual(["cut short | by: the space key | run: short | phase 1 of 1: "
                          "Quarble Marks (M Tri/Sec) | timed: 123 of 500 frames | written: "
                          "no figure"], results.parse_frames(text)[1])

    def test_summary_shows_the_median_frame_beside_the_figure_and_names_software(self):
        path = saved_file([json.dumps(frames_run(10.0, 11.0)), json.dumps(frames_run(12.0, 11.5)),
                           json.dumps(frames_run(11.0, 12.1))])
        done = run_script("results.py", "summary", path)
        os.unlink(path)
        self.assertEqual(0, done.returncode, done.stderr)
        lines = done.stdout.splitlines()
        row = lines.index(next(line for line in lines if line.startswith("Quarble Marks")))
        self.assertEqual(["3", "11", "10", "12", "18", "%"], lines[row].split()[-6:])
        self.assertEqual(["median", "frame", "3", "11.5", "11", "12.1", "10", "%"],
                         lines[row + 1].split())
        self.assertIn("software renderer (llvmpipe): the GL draws with this machine's CPU",
                      done.stdout)

    def test_frames_report_shows_each_fifth_of_each_run(self):
        slow = frames_run(10.0, 9.0)
        slow["frames"]["Quarble Marks (M Tri/Sec)"].update(
            median_ms=20.0, times_us=[20000] * 8 + [30000, 30000])
        quick = frames_run(12.0, 11.0)
        quick["frames"]["Quarble Marks (M Tri/Sec)"].update(median_ms=10.0, times_us=[10000] * 10)
        path = saved_file([json.dumps(slow), json.dumps(quick)])
        done = run_script("results.py", "frames", path)
        os.unlink(path)
        self.assertEqual(0, done.returncode, done.stderr)
        rows = [line.split() for line in done.stdout.splitlines() if line.startswith("    ")]
        self.assertEqual(["20.00"] * 4 + ["30.00"], rows[0][4:9])
        self.assertEqual(["10.00"] * 5, rows[1][4:9])
        self.assertIn("run medians spread 67 %; a fifth of a run lies on average 5.0 %",
                      done.stdout)
        old = saved_file([json.dumps(full_run())])
        done = run_script("results.py", "frames", old)
        os.unlink(old)
        self.assertEqual(1, done.returncode)

    def test_only_the_programs_word_makes_a_gl_a_software_one(self):
        # The renderer string alone says nothing here: a run whose program
        # wrote no software line is not called one, whatever its GL's name.
        hardware = [frames_run(10.0, 11.0, renderer="NVIDIA GeForce", software=None),
                    frames_run(10.1, 11.0, renderer="NVIDIA GeForce", software=None)]
        self.assertEqual("", results.software_line(hardware))
        unsaid = frames_run(10.0, 11.0, software=None)
        self.assertEqual("llvmpipe (LLVM 15.0.6, 256 bits)", unsaid["renderer"])
        self.assertEqual("", results.software_line([unsaid]))
        # What the program said it means is printed as it said it.
        said = frames_run(10.0, 11.0, software="newpipe", software_meaning="drawn by the CPU")
        self.assertEqual("software renderer (newpipe): drawn by the CPU",
                         results.software_line([unsaid, said]))

    def test_the_programs_own_software_line_is_kept_and_read_first(self):
        # The program names the software GL itself; its name is what is kept,
        # even for a renderer string the reader would not know.
        text = FRAMES_RUN.replace("# software renderer: llvmpipe |",
                                  "# software renderer: Mesa's new one |")
        done = run_script("results.py", "record", stdin=text)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual("Mesa's new one", json.loads(done.stdout)["software"])
        self.assertEqual("the GL draws with this machine's CPU",
                         json.loads(done.stdout)["software_meaning"])
        no_line = "\n".join(line for line in FRAMES_RUN.splitlines()
                            if not line.startswith("# software renderer:"))
        done = run_script("results.py", "record", stdin=no_line + "\n")
        self.assertNotIn("software", json.loads(done.stdout))
        named = frames_run(10.0, 11.0, renderer="Brand new GL")
        named["software"] = "newpipe"
        self.assertIn("software renderer (newpipe):", results.software_line([named]))


class Grouping(unittest.TestCase):
    def test_every_differing_condition_makes_its_own_group(self):
        changes = {"host": "other", "cpu": "Intel", "cores": 4, "memory": "8.0 GiB",
                   "kernel": "6.18", "distribution": "Debian 13", "wine": "wine-8.0",
                   "renderer": "softpipe", "vendor": "VMware", "version": "3.3",
                   "build": "win64", "quarble": "1.3.0", "commit": "def5678",
                   "build_type": "Debug", "heap": "default",
                   "swap_interval": "1, the driver's (--vsync): the display's refresh caps the"
                                    " figures",
                   "env": {"LP_NUM_THREADS": "1"}, "client": "256x256", "spheres": 12,
                   "switches": "-q -B", "label": "mine"}
        self.assertEqual({name for name, _ in results.CONDITIONS}, set(changes))
        for name, value in changes.items():
            with self.subTest(condition=name):
                groups = results.group_runs([full_run(), full_run(1.01),
                                             full_run(**{name: value})])
                self.assertEqual([2, 1], [len(members) for _, members in groups])
                shared, differing = results.shared_and_differing(groups)
                self.assertEqual([name], differing)
                self.assertNotIn(name, shared)

    def test_what_varies_from_run_to_run_does_not_split_a_group(self):
        runs = [full_run(), full_run(2.0, date="2026-12-15T00:00:00Z", start="x", end="y",
                                     load_before=1.9, load_after=0.1, cpu_time=12.0)]
        self.assertEqual(1, len(results.group_runs(runs)))

    def test_old_saved_runs_load_with_unknown_conditions_in_a_group_of_their_own(self):
        old = json.dumps({"date": "2026-12-13T09:00:00Z", "host": "vm", "label": "",
                          "switches": "-B", "renderer": FULL_RUN["renderer"],
                          "vendor": "Mesa/X.org", "version": "4.5 Mesa 22.3.6",
                          "client": "952x722", "spheres": 20, "build": "linux",
                          "figures": {"Display List (TriStrips)": 5.0}, "env": {}})
        path = saved_file([old, json.dumps(full_run())])
        runs = results.load_runs([path])
        groups = results.group_runs(runs)
        self.assertEqual(2, len(groups))
        self.assertEqual("unknown", groups[0][0]["heap"])
        self.assertEqual("unknown", groups[0][0]["cpu"])
        done = run_script("results.py", "summary", path)
        os.unlink(path)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("heap: unknown", done.stdout)
        self.assertIn("heap: pinned", done.stdout)


class Reliability(unittest.TestCase):
    def test_wide_spread_busy_machine_and_single_run_are_named(self):
        cases = [
            ("tight and quiet", [full_run(), full_run(1.04)], []),
            ("wide", [full_run(), full_run(1.06)],
             ["Display List (TriStrips): spread 6 % over 5 %",
              "Vertex Array (Triangles): spread 6 % over 5 %"]),
            ("busy", [full_run(), full_run(load_after=2.5)],
             ["load average 2.50 above the machine's cores"]),
            ("at the cores is not busy", [full_run(load_before=2.0), full_run()], []),
            ("one run", [full_run()], ["one run, its spread unknown"]),
        ]
        for name, runs, reasons in cases:
            with self.subTest(name):
                self.assertEqual(reasons, results.unreliable_reasons(runs))

    def test_summary_and_chart_mark_an_unreliable_group(self):
        path = saved_file([json.dumps(full_run()), json.dumps(full_run(1.2)),
                           json.dumps(full_run(heap="default", load_before=3.0)),
                           json.dumps(full_run(1.01, heap="default"))])
        done = run_script("results.py", "summary", path)
        self.assertEqual(0, done.returncode, done.stderr)
        blocks = done.stdout.split("\n\n")
        self.assertIn("heap: pinned", blocks[1])
        self.assertIn("UNRELIABLE: Display List (TriStrips): spread 18 % over 5 %", blocks[1])
        self.assertIn("heap: default", blocks[2])
        self.assertIn("UNRELIABLE: load average 3.00 above the machine's cores", blocks[2])
        self.assertIn("shared by all runs: host: vm, CPU: AMD EPYC", blocks[0])
        with tempfile.TemporaryDirectory() as folder:
            done = run_script("plot-results.py", path, "-o", os.path.join(folder, "c.png"))
        os.unlink(path)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("4 runs in 2 groups of conditions", done.stdout)
        self.assertEqual(2, done.stdout.count("unreliable: "))


class Compare(unittest.TestCase):
    def compare(self, runs_a, runs_b):
        a = saved_file([json.dumps(run) for run in runs_a])
        b = saved_file([json.dumps(run) for run in runs_b])
        done = run_script("results.py", "compare", a, b)
        os.unlink(a)
        os.unlink(b)
        return done

    def test_verdicts_on_a_clear_difference_and_on_none(self):
        base = [full_run(s) for s in (1.0, 1.01, 0.99, 1.02, 0.98)]
        faster = [full_run(1.2 * s, heap="default") for s in (1.0, 1.01, 0.99, 1.02, 0.98)]
        done = self.compare(base, faster)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("A: heap: pinned", done.stdout)
        self.assertIn("B: heap: default", done.stdout)
        lines = [line for line in done.stdout.splitlines() if line.startswith("Display")]
        self.assertEqual(1, len(lines))
        self.assertIn(" 1.200 ", lines[0])
        self.assertRegex(lines[0], r"B faster by 1[5-9]\.\d to 2[0-5]\.\d %$")
        done = self.compare(faster, base)
        self.assertRegex(done.stdout, r"B slower by 1\d\.\d to 1\d\.\d %")
        same = [full_run(s) for s in (1.03, 0.97, 1.0, 1.02, 0.99)]
        done = self.compare(base, same)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual(2, done.stdout.count("no difference detectable at this spread"))

    def test_either_figure_and_the_fresh_process_note(self):
        a = [frames_run(10.0, 10.0), frames_run(10.1, 10.0), frames_run(9.9, 10.0)]
        b = [frames_run(10.0, 12.0), frames_run(10.1, 12.0), frames_run(9.9, 12.0)]
        cases = [
            ([], "the score", "no difference detectable"),
            (["--figure", "median-frame"], "the median-frame figure", "B faster by 20.0 to 20.0 %"),
        ]
        for options, which, verdict in cases:
            with self.subTest(which):
                pa = saved_file([json.dumps(run) for run in a])
                pb = saved_file([json.dumps(run) for run in b])
                done = run_script("results.py", "compare", *options, pa, pb)
                os.unlink(pa)
                os.unlink(pb)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertIn("comparing: " + which, done.stdout)
                self.assertIn(verdict, done.stdout)
                self.assertIn("the machine's run-to-run scatter", done.stdout)
                self.assertIn("a same-process comparison", done.stdout)

    def test_old_runs_without_frame_times_compare_on_the_score_only(self):
        old = [full_run(), full_run(1.01)]
        new = [dict(full_run(1.2), frames={}), dict(full_run(1.21), frames={})]
        pa = saved_file([json.dumps(run) for run in old])
        pb = saved_file([json.dumps(run) for run in new])
        done = run_script("results.py", "compare", pa, pb)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertRegex(done.stdout, r"B faster by")
        done = run_script("results.py", "compare", "--figure", "median-frame", pa, pb)
        self.assertEqual(2, done.returncode)
        self.assertIn("fewer than two runs with frame times", done.stderr)
        with tempfile.TemporaryDirectory() as folder:
            done = run_script("plot-results.py", pa, "--frames", "-o",
                              os.path.join(folder, "f.png"))
        os.unlink(pa)
        os.unlink(pb)
        self.assertEqual(1, done.returncode)
        self.assertIn("no run holds frame times", done.stderr)

    def test_refusals(self):
        two = [full_run(), full_run(1.01)]
        other_phases = [full_run(figures={"Quarble Marks (M Tri/Sec)": 5.0}),
                        full_run(figures={"Quarble Marks (M Tri/Sec)": 5.1})]
        cases = [
            ("empty", [], two, "holds no runs"),
            ("one run a side", two, [full_run()], "holds one run"),
            ("phases differ", two, other_phases, "the phases differ"),
        ]
        for name, a, b, message in cases:
            with self.subTest(name):
                done = self.compare(a, b)
                self.assertEqual(2, done.returncode)
                self.assertIn(message, done.stderr)
                self.assertEqual("", done.stdout)


# What a --validate run writes before its run header: a line per check scene
# and the check's verdict; none of it is the run's.
CHECK_LINES_OK = "ok lists-1-light\nok checker-texture\npicture check: 36 of 36 scenes match\n"
CHECK_LINES_DIFFER = ("ok lists-1-light\ndiffers lists-2-lights\ndiffers checker-texture\n"
                      "picture check: 2 of 36 scenes differ\n")


def with_picture_line(line):
    """FRAMES_RUN with the picture check's line where the program writes it."""
    record_line = next(text for text in FRAMES_RUN.splitlines()
                       if text.startswith("# frame record: "))
    if line is None:
        return FRAMES_RUN
    return FRAMES_RUN.replace(record_line + "\n", record_line + "\n" + line + "\n")


class PictureCheck(unittest.TestCase):
    def test_the_verdict_line_is_saved_with_the_run(self):
        differs = ("# picture checked: differs | scenes: 2 of 36 differ: lists-2-lights, "
                   "checker-texture")
        cases = [
            # (name, before the header, the frame record's line, picture, picture_differs)
            ("every scene matched", CHECK_LINES_OK,
             "# picture checked: ok | scenes: 36 of 36 match", "ok", None),
            ("two scenes differ", CHECK_LINES_DIFFER, differs, "differs",
             ["lists-2-lights", "checker-texture"]),
            ("started without --validate", "",
             "# picture checked: not checked | start with --validate to check the picture first",
             "not checked", None),
            ("older output, no such line", "", None, "not checked", None),
        ]
        for name, before, line, picture, scenes in cases:
            for ends in ("\n", "\r\n"):
                with self.subTest(name, line_ends=repr(ends)):
                    text = (before + with_picture_line(line)).replace("\n", ends)
                    done = run_script("results.py", "record", stdin=text)
                    self.assertEqual(0, done.returncode, done.stderr)
                    run = json.loads(done.stdout)
                    self.assertEqual(picture, run["picture"])
                    self.assertEqual(scenes, run.get("picture_differs"))
                    # The rest of the run is read as without the check.
                    self.assertEqual({"Quarble Marks (M Tri/Sec)": 12.1}, run["figures"])
                    self.assertEqual("llvmpipe (LLVM 15.0.6, 256 bits)", run["renderer"])
                    self.assertEqual([10000, 0, 30000, 10000],
                                     run["frames"]["Quarble Marks (M Tri/Sec)"]["times_us"])

    def test_nothing_before_the_run_header_is_a_figure(self):
        long_figures = {"Display List (TriStrips)": 2.77, "Vertex Array (Triangles)": 2.59,
                        "SphereMap DL (TriStrips) 4 Lights": 2.13}
        cases = [
            "ok lists-1-light",
            "differs checker-texture",
            "picture check: 2 of 36 scenes differ",
            "36 of 36 scenes match",
            "2.5 checker-texture",
            "# frames | phase: Display List (TriStrips) | frames: 3",
        ]
        for before in cases:
            with self.subTest(before):
                header, figures = results.parse_run(before + "\n" + LONG_RUN)
                self.assertEqual(long_figures, figures)
                self.assertEqual("llvmpipe (LLVM 15.0.6, 256 bits)", header["renderer"])
        # Without a run header nothing the program wrote is a result.
        self.assertEqual(({}, {}), results.parse_run("ok lists-1-light\n12.5 Quarble Marks\n"))

    def test_summary_names_what_was_not_checked_ok_per_group(self):
        checked = full_run(label="checked", picture="ok")
        path = saved_file([
            json.dumps(checked), json.dumps(full_run(1.01, label="checked", picture="ok")),
            json.dumps(full_run(label="mixed", picture="ok")),
            json.dumps(full_run(1.01, label="mixed", picture="differs",
                                picture_differs=["checker-texture"])),
            json.dumps(full_run(1.02, label="mixed")),
        ])
        done = run_script("results.py", "summary", path)
        os.unlink(path)
        self.assertEqual(0, done.returncode, done.stderr)
        blocks = done.stdout.split("\n\n")
        self.assertIn("label: checked", blocks[1])
        self.assertNotIn("picture", blocks[1])
        self.assertIn("label: mixed", blocks[2])
        self.assertIn("\npicture: differs (1 of 3 runs: checker-texture), not checked (1 of 3 runs)\n",
                      blocks[2])

    def test_compare_names_the_side_that_was_not_checked_or_differs(self):
        def side(*pictures):
            runs = []
            for number, picture in enumerate(pictures):
                run = full_run(1.0 + number / 100)
                if isinstance(picture, list):
                    run.update(picture="differs", picture_differs=picture)
                elif picture is not None:
                    run["picture"] = picture
                runs.append(run)
            return runs

        cases = [
            # (A's verdicts, B's, the line; None: a run saved before the check)
            (["ok"] * 3, ["ok"] * 3, "picture: checked ok on both sides"),
            ([None] * 5, ["ok"] * 5, "picture: {a} not checked (5 of 5 runs); {b} ok"),
            (["ok", None, "ok", "not checked", "ok"], ["ok"] * 5,
             "picture: {a} not checked (2 of 5 runs); {b} ok"),
            (["ok"] * 2, [["lists-2-lights"], ["lists-2-lights", "fog"]],
             "picture: {a} ok; {b} differs (2 of 2 runs: lists-2-lights, fog)"),
            (["not checked", ["fog"], "ok"], [None] * 3,
             "picture: {a} differs (1 of 3 runs: fog), not checked (1 of 3 runs);"
             " {b} not checked (3 of 3 runs)"),
        ]
        for a_pictures, b_pictures, expected in cases:
            with self.subTest(expected):
                a = saved_file([json.dumps(run) for run in side(*a_pictures)])
                b = saved_file([json.dumps(run) for run in side(*b_pictures)])
                done = run_script("results.py", "compare", a, b)
                os.unlink(a)
                os.unlink(b)
                self.assertEqual(0, done.returncode, done.stderr)
                lines = done.stdout.splitlines()
                self.assertIn(expected.format(a=a, b=b), lines)
                table = [line.split()[0] for line in lines].index("phase")
                self.assertLess(lines.index(expected.format(a=a, b=b)), table)
                self.assertEqual(2, sum(1 for line in lines[table:]
                                        if line.startswith(("Display", "Vertex"))))


    def test_compare_names_a_side_the_display_paced(self):
        paced_note = ("paced by the display: frames of 16.667 ms, a 60 Hz refresh's period,"
                      " while the CPU was busy 0.168 ms a frame: the refresh rate set this"
                      " figure, not the GL")
        other_note = "the system gave no CPU times"

        def side(note):
            runs = []
            for number in range(3):
                run = frames_run(7.26 + number / 100, 7.26)
                if note:
                    run["frames"]["Quarble Marks (M Tri/Sec)"]["notes"] = [note]
                runs.append(run)
            return runs

        for a_note, b_note, expected in [
            (None, paced_note, ["B PACED by the display: Quarble Marks (M Tri/Sec) (60 Hz): "]),
            (other_note, None, []),
        ]:
            with self.subTest(expected):
                a = saved_file([json.dumps(run) for run in side(a_note)])
                b = saved_file([json.dumps(run) for run in side(b_note)])
                done = run_script("results.py", "compare", a, b)
                os.unlink(a)
                os.unlink(b)
                self.assertEqual(0, done.returncode, done.stderr)
                paced = [line for line in done.stdout.splitlines() if " PACED " in line]
                self.assertEqual(len(expected), len(paced), done.stdout)
                for line, start in zip(paced, expected):
                    self.assertTrue(line.startswith(start), line)


class Chart(unittest.TestCase):
    def test_chart_of_two_configurations_skipping_a_damaged_line(self):
        lines = []
        for label, scale in (("default", 1.0), ("heap pinned", 3.0)):
            for k in range(3):
                lines.append(run_line({"Display List (TriStrips)": scale * (1 + k / 10),
                                       "Vertex Array (Triangles)": scale * 0.9,
                                       "SphereMap DL (TriStrips) 4 Lights": scale * 0.7},
                                      label=label))
        lines.insert(2, "not json at all")
        path = saved_file(lines)
        with tempfile.TemporaryDirectory() as folder:
            chart = os.path.join(folder, "c.png")
            done = run_script("plot-results.py", path, "-o", chart)
            self.assertEqual(0, done.returncode, done.stderr)
            self.assertIn(f"{path}:3: damaged line skipped", done.stderr)
            self.assertIn("6 runs", done.stdout)
            with open(chart, "rb") as image:
                self.assertEqual(b"\x89PNG\r\n\x1a\n", image.read(8))
            self.assertGreater(os.path.getsize(chart), 5000)
        os.unlink(path)

    def test_frame_chart_of_runs_with_a_record_leaving_old_ones_out(self):
        path = saved_file([json.dumps(frames_run(10.0, 11.0)), json.dumps(frames_run(10.5, 11.2)),
                           json.dumps(full_run())])
        with tempfile.TemporaryDirectory() as folder:
            chart = os.path.join(folder, "f.png")
            done = run_script("plot-results.py", path, "--frames", "-o", chart)
            self.assertEqual(0, done.returncode, done.stderr)
            with open(chart, "rb") as image:
                self.assertEqual(b"\x89PNG\r\n\x1a\n", image.read(8))
        os.unlink(path)
        self.assertIn("frame times of 2 runs in 1 phase; 1 runs without frame times left out",
                      done.stdout)
        self.assertIn("software renderer (llvmpipe)", done.stdout)

    def test_nothing_to_draw_or_nowhere_to_write(self):
        empty = saved_file(["garbage"])
        done = run_script("plot-results.py", empty, "-o", "/tmp/never.png")
        self.assertEqual(1, done.returncode)
        self.assertIn("no runs", done.stderr)
        good = saved_file([run_line({"Display List (TriStrips)": 2.0})])
        done = run_script("plot-results.py", good, "-o", "/nonexistent-folder/c.png")
        self.assertEqual(2, done.returncode)
        done = run_script("plot-results.py", "/nonexistent-file.jsonl", "-o", "/tmp/never.png")
        self.assertEqual(2, done.returncode)
        os.unlink(empty)
        os.unlink(good)


if __name__ == "__main__":
    unittest.main()
