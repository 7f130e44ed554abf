#!/usr/bin/python3
"""Benchmark figures: one saved run per JSON line, and what they add up to.

  results.py record [--label TEXT] [--switches TEXT] < headless-run output
      prints the run as one JSON object (exit 1 if it holds no figure)
  results.py summary FILE...
      per phase: runs, median, minimum, maximum and spread of the saved runs

A saved run holds the date, the host, the run header's fields (renderer,
vendor, version, client, spheres, build), the figure of each phase in
M Tri/Sec, and the environment variables that change the figures.
"""
import argparse
import datetime
import json
import os
import re
import socket
import statistics
import sys

# Variables of the C library's heap and of the GL that move the figures.
ENV_PATTERN = re.compile(r"^(MALLOC_|GLIBC_TUNABLES$|GALLIUM_|LP_|DRAW_|MESA_|LIBGL_|vblank_mode$)")
FIGURE = re.compile(r"^([0-9][0-9.e+]*) (.+)$")
HEADER_FIELDS = ("renderer", "vendor", "version", "client", "spheres", "build")


def parse_header(line):
    """The run header's fields, from '# renderer: ... | ... | build: ...'."""
    fields = {}
    for part in line[2:].split(" | "):
        name, _, value = part.partition(": ")
        if name in HEADER_FIELDS:
            fields[name] = value
    return fields


def parse_run(text):
    """Header fields and figures from a headless run's printed result lines."""
    header, figures, inside = {}, {}, False
    for raw in text.splitlines():
        line = raw.rstrip("\r")
        if line == "result lines:":
            inside = True
            continue
        if not inside or not line.startswith("  "):
            inside = False
            continue
        line = line[2:]
        if line.startswith("# "):
            header = parse_header(line)
            continue
        match = FIGURE.match(line)
        if match:
            figures[match.group(2)] = float(match.group(1))
    return header, figures


def record(args):
    header, figures = parse_run(sys.stdin.read())
    if not figures:
        return 1
    run = {
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
        "host": socket.gethostname(),
        "label": args.label,
        "switches": args.switches,
    }
    for name in HEADER_FIELDS:
        run[name] = header.get(name, "")
    if run["spheres"].isdigit():
        run["spheres"] = int(run["spheres"])
    run["figures"] = figures
    run["env"] = {k: v for k, v in sorted(os.environ.items()) if ENV_PATTERN.match(k)}
    print(json.dumps(run, sort_keys=False))
    return 0


def load_runs(paths, warn=sys.stderr):
    """Every readable run of the files; a damaged line is named and skipped."""
    runs = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as saved:
            for number, line in enumerate(saved, 1):
                if not line.strip():
                    continue
                try:
                    run = json.loads(line)
                    figures = run["figures"]
                    if not isinstance(figures, dict) or not figures or not all(
                        isinstance(v, (int, float)) and not isinstance(v, bool) and v >= 0
                        for v in figures.values()
                    ):
                        raise ValueError("no figures")
                except (ValueError, KeyError, TypeError) as error:
                    print(f"{path}:{number}: damaged line skipped ({error})", file=warn)
                    continue
                runs.append(run)
    return runs


def phases_of(runs):
    """Phase names in the order the runs first give them."""
    names = []
    for run in runs:
        for name in run["figures"]:
            if name not in names:
                names.append(name)
    return names


def stats(values):
    """Median, minimum, maximum and spread ((max - min) / median, in %)."""
    median = statistics.median(values)
    low, high = min(values), max(values)
    spread = (high - low) / median * 100 if median > 0 else 0.0
    return median, low, high, spread


def summary(args):
    runs = load_runs(args.files)
    if not runs:
        print("no runs", file=sys.stderr)
        return 1
    width = max(len(name) for name in phases_of(runs))
    print(f"{'phase':<{width}}  runs  median     min     max  spread")
    for name in phases_of(runs):
        values = [run["figures"][name] for run in runs if name in run["figures"]]
        median, low, high, spread = stats(values)
        print(f"{name:<{width}}  {len(values):4d}  {median:6.3g}  {low:6.3g}  {high:6.3g}  {spread:4.0f} %")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    rec = commands.add_parser("record")
    rec.add_argument("--label", default="")
    rec.add_argument("--switches", default="")
    summ = commands.add_parser("summary")
    summ.add_argument("files", nargs="+")
    args = parser.parse_args()
    try:
        return record(args) if args.command == "record" else summary(args)
    except OSError as error:
        print(f"results.py: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
