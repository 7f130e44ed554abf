#!/usr/bin/env python3
"""The tables of gl-matrix.sh, in Markdown.

  gl-matrix-table.py RUNS.jsonl      each cell's median score of each phase,
                                     its spread over fresh runs, each phase's
                                     median duration, and how many runs were
                                     named paced
  gl-matrix-table.py --callgrind DIR the callgrind dumps of one run: each timed
                                     phase's instructions a frame, and their
                                     share by whose code ran them
"""
import os
import re
import statistics
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import results  # noqa: E402  (the saved runs' reader, one level up)

PHASES = ("Display List (TriStrips)", "Vertex Array (Triangles)",
          "SphereMap DL (TriStrips) 4 Lights")
SHORT = ("display list", "vertex array", "sphere map")
ROUNDS_NOTE = re.compile(r"^timed in \d+ rounds of \d+ frames, .*: (\d+) frames in ([0-9.]+) ms "
                         r"on the fine clock")
PACED_NOTE = "paced by the display: "


def phase_seconds(phase):
    """A timed phase's length on the fine clock: the rounds' total where it
    was timed in rounds (its frame times are the last round's), else the sum
    of its frame times."""
    for note in phase.get("notes", []):
        match = ROUNDS_NOTE.match(note)
        if match:
            return float(match.group(2)) / 1000.0
    times = phase.get("times_us")
    return sum(times) / 1e6 if times else None


def phase_frames(phase):
    for note in phase.get("notes", []):
        match = ROUNDS_NOTE.match(note)
        if match:
            return int(match.group(1))
    return phase.get("frames")


def spread(values):
    middle = statistics.median(values)
    return 100.0 * (max(values) - min(values)) / middle if middle else 0.0


def cell_row(label, runs):
    program, gl, pacing = (label.split(" ") + ["", "", ""])[:3]
    scores, spreads, lengths = [], [], []
    for name in PHASES:
        values = [run["figures"][name] for run in runs if name in run.get("figures", {})]
        if values:
            scores.append(f"{statistics.median(values):.3g}")
            spreads.append(f"{spread(values):.0f}")
        else:
            scores.append("-")
            spreads.append("-")
        seconds = [phase_seconds(run["frames"][name]) for run in runs
                   if name in run.get("frames", {})]
        seconds = [s for s in seconds if s is not None]
        lengths.append(f"{statistics.median(seconds):.1f}" if seconds else "-")
    paced = sum(1 for run in runs
                if any(note.startswith(PACED_NOTE)
                       for phase in run.get("frames", {}).values()
                       for note in phase.get("notes", [])))
    interval = runs[0].get("swap_interval", "").split(",")[0]
    return (f"| {program} | {gl} | {pacing} | {len(runs)} | " + " | ".join(scores) +
            f" | {' / '.join(spreads)} | {' / '.join(lengths)} | {paced} of {len(runs)} |"
            f" {interval} |")


def matrix(path):
    runs = results.load_runs([path])
    if not runs:
        print(f"no runs in {path}", file=sys.stderr)
        return 1
    cells = {}
    for run in runs:
        cells.setdefault(run.get("label", ""), []).append(run)
    print("| program | GL | pacing | runs | " + " | ".join(SHORT) +
          " | spread % | phase s | named paced | swap interval |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for label, members in cells.items():
        print(cell_row(label, members))
    loads = [run[key] for run in runs for key in ("load_before", "load_after")
             if run.get(key) is not None]
    if loads:
        print(f"\n{len(runs)} runs, {runs[0].get('start', '?')} to {runs[-1].get('end', '?')};"
              f" load average {min(loads):.2f} to {max(loads):.2f} before and after them")
    return 0


def object_kind(name):
    """Whose code an object file holds."""
    base = os.path.basename(name)
    if base in ("quarble", "quarble-offscreen"):
        return "program"
    if re.match(r"^(libGL|libEGL|libglapi|libgallium|libLLVM|libdrm|libxshmfence|libexpat)", base) \
            or base.endswith("_dri.so"):
        return "GL"
    if re.match(r"^(libc|libm|libstdc\+\+|libgcc_s|ld-linux)", base):
        return "C and C++ libraries"
    if re.match(r"^(libX|libxcb)", base):
        return "X libraries"
    return "other"


KINDS = ("program", "GL", "C and C++ libraries", "X libraries", "other")


def dump_costs(path):
    """Self instructions by kind of object in one callgrind dump. The cost
    line after a calls= line is the call's inclusive cost, not the caller's
    own: it is skipped."""
    names, costs, current, after_call = {}, dict.fromkeys(KINDS, 0), "other", False
    with open(path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            if line.startswith("ob="):
                match = re.match(r"^ob=(\((\d+)\))? ?(.*)$", line.rstrip("\n"))
                if match.group(2) and match.group(3):
                    names[match.group(2)] = match.group(3)
                name = match.group(3) or names.get(match.group(2), "")
                current = object_kind(name)
            elif line.startswith("calls="):
                after_call = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                if after_call:
                    after_call = False
                    continue
                fields = line.split()
                if len(fields) >= 2 and fields[1].isdigit():
                    costs[current] += int(fields[1])
            elif line.startswith(("cob=", "cfn=", "cfi=", "cfl=")):
                continue
            elif line.startswith("c") and "=" in line[:5]:
                continue
    return costs


def callgrind(folder):
    """Each timed phase's dump: they are the second, fourth and sixth."""
    base = os.path.join(folder, "callgrind.out")
    text = ""
    try:
        with open(os.path.join(folder, "result.txt"), encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        pass
    frames, _ = results.parse_frames(text)
    print("| phase | frames | instructions a frame | " + " | ".join(KINDS) + " |")
    print("|---|---|---|" + "---|" * len(KINDS))
    for number, (name, short) in enumerate(zip(PHASES, SHORT)):
        path = f"{base}.{2 * number + 2}"
        if not os.path.exists(path):
            print(f"| {short} | no dump ({path}) |")
            continue
        costs = dump_costs(path)
        total = sum(costs.values())
        count = phase_frames(frames.get(name, {}))
        each = f"{total / count:,.0f}" if count else "-"
        shares = " | ".join(f"{100.0 * costs[k] / total:.1f} %" if total else "-" for k in KINDS)
        print(f"| {short} | {count or '-'} | {each} | {shares} |")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] not in ("-h", "--help"):
        return matrix(argv[1])
    if len(argv) == 3 and argv[1] == "--callgrind":
        return callgrind(argv[2])
    print(__doc__.strip(), file=sys.stderr if len(argv) != 2 else sys.stdout)
    return 0 if len(argv) == 2 else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
