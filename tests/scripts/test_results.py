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
    "env": {}, "start": "2026-12-14T10:00:00Z", "end": "2026-12-14T10:02:00Z",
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


class Grouping(unittest.TestCase):
    def test_every_differing_condition_makes_its_own_group(self):
        changes = {"host": "other", "cpu": "Intel", "cores": 4, "memory": "8.0 GiB",
                   "kernel": "6.18", "distribution": "Debian 13", "wine": "wine-8.0",
                   "renderer": "softpipe", "vendor": "VMware", "version": "3.3",
                   "build": "win64", "quarble": "1.3.0", "commit": "def5678",
                   "build_type": "Debug", "heap": "default",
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
