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
          "spheres: 20 | build: win64")

LONG_RUN = f"""caption: 2.13 SphereMap DL (TriStrips) 4 Lights
result lines:
  {HEADER}
  Quarble Marks (M Tri/Sec)
  2.77 Display List (TriStrips)
  2.59 Vertex Array (Triangles)
  2.13 SphereMap DL (TriStrips) 4 Lights
screenshot: /tmp/x.png
exit code: 0
"""

SHORT_RUN = f"""caption: 1.2e+03 Quarble Marks (M Tri/Sec)
result lines:
  {HEADER}\r
  1.2e+03 Quarble Marks (M Tri/Sec)\r
exit code: 0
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

    def test_only_result_lines_count(self):
        text = "caption: 2.5 Quarble Marks (M Tri/Sec)\nexit code: 0\n"
        self.assertEqual(({}, {}), results.parse_run(text))

    def test_record_writes_one_json_line_with_the_conditions(self):
        env = dict(os.environ, MALLOC_TRIM_THRESHOLD_="1073741824", GALLIUM_DRIVER="llvmpipe",
                   UNRELATED="x")
        done = run_script("results.py", "record", "--label=pinned", "--switches=-B",
                          stdin=LONG_RUN, env=env)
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
        self.assertRegex(run["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertTrue(run["host"])

    def test_record_refuses_a_run_without_figures(self):
        done = run_script("results.py", "record", stdin="caption: Counting ...\nexit code: 0\n")
        self.assertEqual(1, done.returncode)
        self.assertEqual("", done.stdout)


def saved_file(lines):
    handle = tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False)
    handle.write("\n".join(lines) + "\n")
    handle.close()
    return handle.name


def run_line(figures, label="", renderer="llvmpipe", build="win64"):
    return json.dumps({"renderer": renderer, "build": build, "label": label,
                       "figures": figures})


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
        self.assertEqual(["phase", "runs", "median", "min", "max", "spread"], lines[0].split())
        self.assertEqual(["B", "phase", "3", "3", "2", "4", "67", "%"], lines[1].split())
        self.assertEqual(["A", "phase", "2", "1", "1", "1", "0", "%"], lines[2].split())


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
