#!/usr/bin/python3
"""Benchmark figures: one saved run per JSON line, and what they add up to.

  results.py record [--label TEXT] [--switches TEXT] [conditions] < the program's output
      prints the run as one JSON object (exit 1 if it holds no figure)
  results.py summary FILE...
      the runs grouped by their conditions; per group and phase: runs,
      median, minimum, maximum and spread, and whether the group is reliable
  results.py frames FILE...
      where the scatter of the runs sits: per phase and run, the median frame
      time of each fifth of the run, the p90 and the 1 % low, beside the
      figure; and what share of the runs' spread a whole-run shift explains
  results.py compare [--figure score|median-frame] A.jsonl B.jsonl
      per phase, B's median over A's with a 95 % interval, and a verdict;
      the score (frames over the phase's time, the figure the program reports) unless told to
      compare the median-frame figure (the rate of each run's median frame)

A saved run holds the run header's fields (renderer, vendor, GL version,
client, spheres, build, the program's version, commit and build type, the
heap behaviour), the machine (host, CPU, logical cores, memory, kernel,
distribution, Wine's version), the environment variables that change the
figures, the load average before and after, the CPU time of the process and
of the X server during the run, start and end times, the figure of each
phase in M Tri/Sec and, from programs that write them, the phase's frame
record: median frame time and the figure it implies, percentiles, the 1 %
and 0.1 % low rates, CPU time per frame, notes on the clocks and every
frame's time in microseconds; and the picture check's verdict ("picture":
ok, differs, or not checked, with the scenes that differed in
"picture_differs"). The summary and compare say when runs were not checked
or drew a different picture.
"""
import argparse
import datetime
import json
import os
import platform
import random
import re
import socket
import statistics
import sys

# Variables of the C library's heap and of the GL that move the figures.
ENV_PATTERN = re.compile(r"^(MALLOC_|GLIBC_TUNABLES$|GALLIUM_|LP_|DRAW_|MESA_|LIBGL_|vblank_mode$"
                         r"|QUARBLE_HEAP$|QUARBLE_GL_SWAP$)")
FIGURE = re.compile(r"^([0-9][0-9.e+]*) (.+)$")
# Header field names as the program writes them, and their keys in a saved run.
HEADER_FIELDS = {"renderer": "renderer", "vendor": "vendor", "version": "version",
                 "client": "client", "spheres": "spheres", "build": "build",
                 "quarble": "quarble", "commit": "commit", "build type": "build_type",
                 "heap": "heap", "swap interval": "swap_interval"}

# Every condition that tells two runs apart, with the name a reader sees.
# Anything not listed (dates, loads, CPU time, figures) varies from run to run.
CONDITIONS = (
    ("host", "host"), ("cpu", "CPU"), ("cores", "cores"), ("memory", "memory"),
    ("kernel", "kernel"), ("distribution", "distribution"), ("wine", "Wine"),
    ("renderer", "renderer"), ("vendor", "vendor"), ("version", "GL"),
    ("build", "build"), ("quarble", "Quarble"), ("commit", "commit"),
    ("build_type", "build type"), ("heap", "heap"),
    ("swap_interval", "swap interval"), ("env", "environment"),
    ("client", "client"), ("spheres", "spheres"), ("switches", "switches"),
    ("label", "label"),
)
UNKNOWN = "unknown"
# A group whose figures differ by more than this is not a measurement yet.
SPREAD_LIMIT = 5.0
BOOTSTRAP_ROUNDS = 10000


FRESH_NOTE = ("both sides are runs in fresh processes: this interval is the machine's "
              "run-to-run scatter as much as any difference; a same-process comparison "
              "(quarble_bare -vs, the two settings alternated frame by frame in one window) "
              "gives a far tighter one")
# The frame record's numbers in a saved run, from the program's "# frames" line.
FRAME_FIELDS = {"frames": "frames", "median": "median_ms", "median frame": "median_frame",
                "median rate": "median_fps", "p90": "p90_ms", "p99": "p99_ms", "max": "max_ms",
                "1% low": "low1_fps", "0.1% low": "low01_fps"}
NUMBER_AT_START = re.compile(r"^-?[0-9][0-9.e+-]*")
CPU_PER_FRAME = re.compile(r"^user ([0-9.]+) ms, system ([0-9.]+) ms$")
# The frame record's line with the picture check's verdict.
PICTURE_LINE = "# picture checked: "
# The frame record's line naming a software GL and what that means for the
# figures, in the program's own words: which GLs draw in software is the
# program's knowledge, not this script's.
SOFTWARE_LINE = "# software renderer: "
# Output from before the check existed has no verdict line, and was never checked.
NOT_CHECKED = "not checked"
DIFFERS = "differs"


def comment_fields(line):
    """A '# kind | name: value | ...' line as (kind, {name: value}, [unnamed parts])."""
    parts = line[2:].split(" | ")
    fields, rest = {}, []
    for part in parts[1:]:
        name, sep, value = part.partition(": ")
        if sep:
            fields[name] = value
        else:
            rest.append(part)
    return parts[0], fields, rest


def parse_frames(text):
    """The frame record of a run's output: {phase: {...}}, and the cut-short lines."""
    phases, cuts = {}, []
    for raw in text.splitlines():
        line = raw.rstrip("\r")
        if line.startswith("# cut short"):
            cuts.append(line[2:])
            continue
        if not line.startswith("# frame"):
            continue
        kind, fields, rest = comment_fields(line)
        name = fields.get("phase")
        if not name:
            continue
        phase = phases.setdefault(name, {})
        if kind == "frames":
            for label, key in FRAME_FIELDS.items():
                match = NUMBER_AT_START.match(fields.get(label, ""))
                phase[key] = float(match.group(0)) if match else None
            if phase.get("frames") is not None:
                phase["frames"] = int(phase["frames"])
            match = CPU_PER_FRAME.match(fields.get("cpu per frame", ""))
            phase["cpu_user_ms"] = float(match.group(1)) if match else None
            phase["cpu_system_ms"] = float(match.group(2)) if match else None
        elif kind == "frame notes":
            phase.setdefault("notes", []).extend(
                [part for part in line[2:].split(" | ")[2:]])
        elif kind == "frame times us":
            numbers = line.rpartition("|")[2].split()
            phase.setdefault("times_us", []).extend(int(n) for n in numbers if n.isdigit())
    # A phase whose times did not all arrive is no distribution.
    for phase in phases.values():
        frames = phase.get("frames")
        if frames is not None and len(phase.get("times_us", [])) != frames:
            phase.setdefault("notes", []).append(
                f"{len(phase.get('times_us', []))} of {frames} frame times arrived")
            phase.pop("times_us", None)
    return {name: phase for name, phase in phases.items() if "frames" in phase
            or "notes" in phase}, cuts


def parse_header(line):
    """The run header's fields, from '# renderer: ... | ... | build: ...'."""
    fields = {}
    for part in line[2:].split(" | "):
        name, _, value = part.partition(": ")
        if name in HEADER_FIELDS:
            fields[HEADER_FIELDS[name]] = value
    return fields


def run_lines(text):
    """A run's output from its run header on, without carriage returns."""
    lines = [raw.rstrip("\r") for raw in text.splitlines()]
    # What a program writes before the header (the picture check's line per
    # scene and its verdict, say) is not the run's: none of it is a figure.
    for number, line in enumerate(lines):
        if line.startswith("# renderer: "):
            return lines[number:]
    return []


def parse_run(text):
    """Header fields and figures from the program's own result lines."""
    header, figures = {}, {}
    for line in run_lines(text):
        if line.startswith("# renderer: "):
            header = parse_header(line)
            continue
        if line.startswith("#"):
            continue
        match = FIGURE.match(line)
        if match:
            figures[match.group(2)] = float(match.group(1))
    return header, figures


def parse_software(text):
    """The software GL the program's frame record names and what it says of
    it ("# software renderer: NAME | MEANING"), as (NAME, MEANING); (None,
    None) without that line."""
    for line in run_lines(text):
        if line.startswith(SOFTWARE_LINE):
            name, _, meaning = line[len(SOFTWARE_LINE):].partition(" | ")
            return name.strip() or None, meaning.strip() or None
    return None, None


def parse_picture(text):
    """The picture check's verdict in a run's frame record, and the scenes that differed."""
    for line in run_lines(text):
        if not line.startswith(PICTURE_LINE):
            continue
        kind, fields, _ = comment_fields(line)
        verdict = kind.partition(": ")[2].strip() or NOT_CHECKED
        differing = []
        if verdict == DIFFERS:
            names = fields.get("scenes", "").partition(" differ: ")[2]
            differing = [name.strip() for name in names.split(",") if name.strip()]
        return verdict, differing
    return NOT_CHECKED, []


def read_file(path, default=""):
    try:
        with open(path, encoding="utf-8", errors="replace") as handle:
            return handle.read()
    except OSError:
        return default


def machine():
    """The machine's own conditions: CPU, logical cores, memory, kernel, distribution."""
    cpu = UNKNOWN
    for line in read_file("/proc/cpuinfo").splitlines():
        if line.startswith("model name"):
            cpu = line.partition(":")[2].strip()
            break
    memory = UNKNOWN
    match = re.search(r"^MemTotal:\s+(\d+) kB", read_file("/proc/meminfo"), re.M)
    if match:
        memory = f"{int(match.group(1)) / 1048576:.1f} GiB"
    distribution = UNKNOWN
    match = re.search(r'^PRETTY_NAME="?([^"\n]*)"?$', read_file("/etc/os-release"), re.M)
    if match:
        distribution = match.group(1)
    return {"host": socket.gethostname(), "cpu": cpu, "cores": os.cpu_count() or 0,
            "memory": memory, "kernel": platform.release() or UNKNOWN,
            "distribution": distribution}


def number_or_none(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def record(args):
    text = sys.stdin.read()
    header, figures = parse_run(text)
    if not figures:
        return 1
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    run = {"date": args.end or now, "label": args.label, "switches": args.switches}
    run.update(machine())
    run["wine"] = args.wine or "none"
    for key in HEADER_FIELDS.values():
        run[key] = header.get(key, UNKNOWN)
    if run["spheres"].isdigit():
        run["spheres"] = int(run["spheres"])
    run["env"] = {k: v for k, v in sorted(os.environ.items()) if ENV_PATTERN.match(k)}
    run["start"] = args.start or UNKNOWN
    run["end"] = args.end or now
    run["load_before"] = number_or_none(args.load_before)
    run["load_after"] = number_or_none(args.load_after)
    run["cpu_time"] = number_or_none(args.cpu_time)
    run["display_cpu_time"] = number_or_none(args.display_cpu)
    run["figures"] = figures
    run["picture"], differing = parse_picture(text)
    if run["picture"] == DIFFERS:
        run["picture_differs"] = differing
    software, meaning = parse_software(text)
    if software:
        run["software"] = software
        if meaning:
            run["software_meaning"] = meaning
    run["process"] = "fresh"
    frames, cuts = parse_frames(text)
    if frames:
        run["frames"] = frames
    if cuts:
        run["cut"] = cuts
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


def median_frame_values(runs, phase):
    """The median-frame figures of a phase, from the runs that carry one."""
    values = []
    for run in runs:
        record = run.get("frames")
        if isinstance(record, dict) and isinstance(record.get(phase), dict):
            value = record[phase].get("median_frame")
            if isinstance(value, (int, float)) and value > 0:
                values.append(float(value))
    return values


def figure_values(runs, phase, figure="score"):
    """A phase's figures over runs: the score, or the median-frame figure."""
    if figure == "median-frame":
        return median_frame_values(runs, phase)
    return [run["figures"][phase] for run in runs if phase in run["figures"]]


def software_of(run):
    """The software GL a saved run's program named, or None (a GL it does
    not call a software one, or a run saved before it said so)."""
    named = run.get("software")
    return named if isinstance(named, str) and named else None


def software_line(runs):
    """The line that says the runs' GL is a software one, with what the
    program said that means, or ""."""
    names = sorted({name for name in (software_of(run) for run in runs) if name})
    if not names:
        return ""
    meanings = [run["software_meaning"] for run in runs
                if software_of(run) and isinstance(run.get("software_meaning"), str)]
    line = f"software renderer ({', '.join(names)})"
    return f"{line}: {meanings[0]}" if meanings else line


def stats(values):
    """Median, minimum, maximum and spread ((max - min) / median, in %)."""
    median = statistics.median(values)
    low, high = min(values), max(values)
    spread = (high - low) / median * 100 if median > 0 else 0.0
    return median, low, high, spread


def condition(run, key):
    """A run's condition as text; what a run from before it was recorded lacks is unknown."""
    value = run.get(key)
    if key == "env":
        if not isinstance(value, dict):
            return UNKNOWN
        return " ".join(f"{k}={v}" for k, v in sorted(value.items())) or "none"
    if value is None:
        return UNKNOWN
    return str(value) if value != "" else "none"


def group_runs(runs):
    """[(conditions, runs)], one group per distinct set of conditions, in order of first run."""
    groups = {}
    for run in runs:
        key = tuple(condition(run, name) for name, _ in CONDITIONS)
        groups.setdefault(key, []).append(run)
    return [(dict(zip((name for name, _ in CONDITIONS), key)), members)
            for key, members in groups.items()]


def shared_and_differing(groups):
    """Conditions every group shares ({name: value}) and the names of those that differ."""
    shared, differing = {}, []
    for name, _ in CONDITIONS:
        values = {conditions[name] for conditions, _ in groups}
        if len(values) == 1:
            shared[name] = values.pop()
        else:
            differing.append(name)
    return shared, differing


def describe(conditions, names):
    titles = dict(CONDITIONS)
    return ", ".join(f"{titles[name]}: {conditions[name]}" for name in names)


def picture_of(run):
    """A saved run's picture verdict; a run saved before the check has none."""
    verdict = run.get("picture")
    return verdict if isinstance(verdict, str) and verdict else NOT_CHECKED


def picture_state(runs):
    """The runs' picture verdicts in a few words: ok when every run was checked
    and matched; otherwise each other verdict with its share of the runs (and
    the scenes that differed)."""
    counts, scenes = {}, []
    for run in runs:
        verdict = picture_of(run)
        counts[verdict] = counts.get(verdict, 0) + 1
        named = run.get("picture_differs")
        if verdict == DIFFERS and isinstance(named, list):
            for name in named:
                if isinstance(name, str) and name not in scenes:
                    scenes.append(name)
    if set(counts) == {"ok"}:
        return "ok"
    # The worst first: a different picture, then a verdict this script does
    # not know, then no check at all.
    order = sorted((v for v in counts if v != "ok"),
                   key=lambda v: 0 if v == DIFFERS else 2 if v == NOT_CHECKED else 1)
    parts = []
    for verdict in order:
        share = f"{counts[verdict]} of {len(runs)} runs"
        if verdict == DIFFERS and scenes:
            share += ": " + ", ".join(scenes)
        parts.append(f"{verdict} ({share})")
    return ", ".join(parts)


PACED_NOTE = "paced by the display: "


def paced_phases(runs):
    """The phases whose frames the program found held to a display's refresh
    in any of the runs, each with the refresh it named (from the frame
    notes: "paced by the display: frames of 16.667 ms, a 60 Hz refresh's
    period ...")."""
    found = {}
    for run in runs:
        frames = run.get("frames")
        if not isinstance(frames, dict):
            continue
        for name, phase in frames.items():
            for note in phase.get("notes", []) if isinstance(phase, dict) else []:
                if isinstance(note, str) and note.startswith(PACED_NOTE):
                    match = re.search(r"a ([0-9]+ Hz) refresh", note)
                    found.setdefault(name, match.group(1) if match else "a refresh")
    return found


def paced_line(label, runs):
    """The line that names a side whose figures the display set, or None."""
    phases = paced_phases(runs)
    if not phases:
        return None
    named = ", ".join(f"{name} ({rate})" for name, rate in phases.items())
    return (f"{label} PACED by the display: {named}: the refresh rate set these figures,"
            " not the GL (vertical sync; the programs ask for swap interval 0 without --vsync)")


def unreliable_reasons(runs):
    """Why a group's figures are not to be trusted; empty when they are."""
    reasons = []
    if len(runs) < 2:
        reasons.append("one run, its spread unknown")
    for phase in phases_of(runs):
        values = [run["figures"][phase] for run in runs if phase in run["figures"]]
        spread = stats(values)[3]
        if len(values) > 1 and spread > SPREAD_LIMIT:
            reasons.append(f"{phase}: spread {spread:.0f} % over {SPREAD_LIMIT:.0f} %")
    busiest = None
    for run in runs:
        cores = run.get("cores")
        for key in ("load_before", "load_after"):
            load = run.get(key)
            if isinstance(load, (int, float)) and isinstance(cores, int) and load > cores:
                busiest = max(busiest or 0, load)
    if busiest is not None:
        reasons.append(f"load average {busiest:.2f} above the machine's cores")
    return reasons


def summary(args):
    runs = load_runs(args.files)
    if not runs:
        print("no runs", file=sys.stderr)
        return 1
    groups = group_runs(runs)
    shared, differing = shared_and_differing(groups)
    print("shared by all runs: " + (describe(shared, shared) or "nothing"))
    software = software_line(runs)
    if software:
        print(software)
    width = max(len(name) for name in phases_of(runs) + ["  median frame"])
    for conditions, members in groups:
        print()
        if differing:
            print(describe(conditions, differing))
        reasons = unreliable_reasons(members)
        print("UNRELIABLE: " + "; ".join(reasons) if reasons else "reliable")
        picture = picture_state(members)
        if picture != "ok":
            print("picture: " + picture)
        print(f"{'phase':<{width}}  runs  median     min     max  spread")
        for name in phases_of(members):
            values = [run["figures"][name] for run in members if name in run["figures"]]
            median, low, high, spread = stats(values)
            print(f"{name:<{width}}  {len(values):4d}  {median:6.3g}  {low:6.3g}  {high:6.3g}"
                  f"  {spread:4.0f} %")
            frame_values = median_frame_values(members, name)
            if frame_values:
                median, low, high, spread = stats(frame_values)
                print(f"{'  median frame':<{width}}  {len(frame_values):4d}  {median:6.3g}"
                      f"  {low:6.3g}  {high:6.3g}  {spread:4.0f} %")
        if any(median_frame_values(members, name) for name in phases_of(members)):
            print("(median frame: the figure at the rate of each run's median frame time)")
    return 0


FIFTHS = 5


def frames_report(args):
    runs = load_runs(args.files)
    if not runs:
        print("no runs", file=sys.stderr)
        return 1
    shown = 0
    for phase in phases_of(runs):
        rows = []
        for number, run in enumerate(runs, 1):
            record = (run.get("frames") or {}).get(phase)
            if not isinstance(record, dict) or not record.get("times_us"):
                continue
            times = record["times_us"]
            size = len(times) // FIFTHS
            fifths = [statistics.median(times[k * size:(k + 1) * size]) / 1000.0
                      for k in range(FIFTHS)] if size else []
            rows.append((number, run["figures"].get(phase), record, fifths))
        if not rows:
            continue
        shown += 1
        print(f"{phase}: {len(rows)} runs with frame times")
        print("  run  figure  median frame  median ms  by fifth of the run (median ms)"
              "          p90 ms  1% low fps")
        for number, figure, record, fifths in rows:
            print(f"  {number:3d}  {figure:6.3g}  {record.get('median_frame') or 0:12.4g}"
                  f"  {record.get('median_ms') or 0:9.3f}  "
                  + " ".join(f"{m:6.2f}" for m in fifths)
                  + f"  {record.get('p90_ms') or 0:8.2f}  {record.get('low1_fps') or 0:9.4g}")
        medians = [record.get("median_ms") or 0 for _, _, record, _ in rows]
        overall = statistics.median(medians)
        # A run slow as a whole has every fifth slow alike: the spread of the
        # runs' fifths around their own run's median against the spread of
        # the run medians.
        within = [abs(m - record.get("median_ms")) / record.get("median_ms")
                  for _, _, record, fifths in rows for m in fifths if record.get("median_ms")]
        if overall > 0 and within:
            between = (max(medians) - min(medians)) / overall * 100
            print(f"  run medians spread {between:.0f} %; a fifth of a run lies on average"
                  f" {100 * statistics.mean(within):.1f} % from its own run's median")
        print()
    if not shown:
        print("no run holds frame times (saved before the frame record?)", file=sys.stderr)
        return 1
    return 0


def bootstrap_interval(a, b, rounds=BOOTSTRAP_ROUNDS, seed=1):
    """95 % interval of median(b) / median(a), resampling each side's runs."""
    chance = random.Random(seed)
    ratios = []
    for _ in range(rounds):
        ma = statistics.median(chance.choices(a, k=len(a)))
        mb = statistics.median(chance.choices(b, k=len(b)))
        if ma > 0:
            ratios.append(mb / ma)
    ratios.sort()
    if not ratios:
        return float("nan"), float("nan")
    return ratios[int(0.025 * (len(ratios) - 1))], ratios[int(0.975 * (len(ratios) - 1))]


def verdict(low, high):
    if low > 1.0:
        return f"B faster by {100 * (low - 1):.1f} to {100 * (high - 1):.1f} %"
    if high < 1.0:
        return f"B slower by {100 * (1 - high):.1f} to {100 * (1 - low):.1f} %"
    return "no difference detectable at this spread"


def compare_refusal(path_a, runs_a, path_b, runs_b, figure="score"):
    for path, runs in ((path_a, runs_a), (path_b, runs_b)):
        if not runs:
            return f"{path} holds no runs"
        if len(runs) < 2:
            return f"{path} holds one run: a comparison needs at least two a side"
    phases_a, phases_b = phases_of(runs_a), phases_of(runs_b)
    if phases_a != phases_b:
        return (f"the phases differ: {path_a} has {', '.join(phases_a)}; "
                f"{path_b} has {', '.join(phases_b)}")
    if figure == "median-frame":
        for path, runs in ((path_a, runs_a), (path_b, runs_b)):
            for phase in phases_a:
                if len(median_frame_values(runs, phase)) < 2:
                    return (f"{path} holds fewer than two runs with frame times for {phase}"
                            " (saved before the frame record?): compare the score")
    return ""


def compare(args):
    runs_a, runs_b = load_runs([args.a]), load_runs([args.b])
    refusal = compare_refusal(args.a, runs_a, args.b, runs_b, args.figure)
    if refusal:
        print(f"results.py compare: {refusal}", file=sys.stderr)
        return 2
    groups = group_runs(runs_a + runs_b)
    for path, runs in ((args.a, runs_a), (args.b, runs_b)):
        if len(group_runs(runs)) > 1:
            print(f"note: {path} mixes runs of different conditions", file=sys.stderr)
    shared, differing = shared_and_differing(groups)
    if differing:
        first = group_runs(runs_a)[0][0]
        second = group_runs(runs_b)[0][0]
        print("A: " + describe(first, differing))
        print("B: " + describe(second, differing))
    else:
        print("A and B: the same conditions")
    for path, runs in (("A", runs_a), ("B", runs_b)):
        reasons = unreliable_reasons(runs)
        if reasons:
            print(f"{path} UNRELIABLE: " + "; ".join(reasons))
        paced = paced_line(path, runs)
        if paced:
            print(paced)
    pictures = [(path, picture_state(runs)) for path, runs in ((args.a, runs_a),
                                                               (args.b, runs_b))]
    if all(state == "ok" for _, state in pictures):
        print("picture: checked ok on both sides")
    else:
        print("picture: " + "; ".join(f"{path} {state}" for path, state in pictures))
    if args.figure == "median-frame":
        print("comparing: the median-frame figure (the rate of each run's median frame time)")
    else:
        print("comparing: the score (the phase's frames over its time)")
    software = software_line(runs_a + runs_b)
    if software:
        print(software)
    if all(run.get("process", "fresh") == "fresh" for run in runs_a + runs_b):
        print("note: " + FRESH_NOTE)
    phases = phases_of(runs_a)
    width = max(len(name) for name in phases)
    print(f"{'phase':<{width}}  A median  B median  B/A    95 % interval   verdict")
    for phase in phases:
        a = figure_values(runs_a, phase, args.figure)
        b = figure_values(runs_b, phase, args.figure)
        median_a, median_b = statistics.median(a), statistics.median(b)
        ratio = median_b / median_a if median_a > 0 else float("nan")
        low, high = bootstrap_interval(a, b)
        print(f"{phase:<{width}}  {median_a:8.3g}  {median_b:8.3g}  {ratio:5.3f}"
              f"  {low:5.3f} - {high:5.3f}  {verdict(low, high)}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    rec = commands.add_parser("record")
    rec.add_argument("--label", default="")
    rec.add_argument("--switches", default="")
    rec.add_argument("--wine", default="", help="Wine's version, for runs under Wine")
    rec.add_argument("--start", default="", help="when the run started (UTC, ISO 8601)")
    rec.add_argument("--end", default="", help="when it ended")
    rec.add_argument("--load-before", default="", help="1-minute load average before the run")
    rec.add_argument("--load-after", default="", help="and after it")
    rec.add_argument("--cpu-time", default="", help="the program's CPU seconds")
    rec.add_argument("--display-cpu", default="", help="the X server's CPU seconds in the run")
    summ = commands.add_parser("summary")
    summ.add_argument("files", nargs="+")
    frames = commands.add_parser("frames")
    frames.add_argument("files", nargs="+")
    comp = commands.add_parser("compare")
    comp.add_argument("--figure", choices=("score", "median-frame"), default="score",
                      help="the figure compared: the score (default) or the median frame")
    comp.add_argument("a", metavar="A.jsonl")
    comp.add_argument("b", metavar="B.jsonl")
    args = parser.parse_args()
    try:
        return {"record": record, "summary": summary, "compare": compare,
                "frames": frames_report}[args.command](args)
    except OSError as error:
        print(f"results.py: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
