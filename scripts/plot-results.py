#!/usr/bin/python3
"""plot-results.py FILE... -o chart.png [--title TEXT] [--frames]

Draws the runs saved by `run.sh --save` as a bar chart: one group of bars per
benchmark phase, one bar per set of conditions (runs that differ in any
recorded condition never share a bar), each bar the median of its runs with
every run drawn as a dot over it. What all runs share goes into the
subtitle, what differs into the legend; a set of conditions whose figures
are not to be trusted (wide spread, busy machine, one run) is marked
unreliable in the legend, with the reason, and its bars are hatched.
A damaged line is named on standard error and left out.

With --frames it draws instead the frame record of the saved runs: one panel
per phase, the time of every timed frame in order, one line per run, and
each run's 1 % low (the mean time of its slowest 1 % of frames) as a dashed
line in the run's colour. Runs saved without frame times are left out and
counted.
"""
import argparse
import os
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from results import (describe, group_runs, load_runs, phases_of, shared_and_differing,  # noqa: E402
                     software_line, stats, unreliable_reasons)

# Conditions too long or too plain to help a reader of the subtitle.
SUBTITLE_LEFT_OUT = ("vendor", "switches", "label", "commit")


def subtitle(shared):
    names = [name for name in shared if name not in SUBTITLE_LEFT_OUT]
    return "\n".join(textwrap.wrap(describe(shared, names), 150))


def legend_text(conditions, differing, members, reasons):
    name = describe(conditions, differing) or "all runs"
    counts = sorted({sum(1 for run in members if phase in run["figures"])
                     for phase in phases_of(members)})
    runs_text = f"{counts[0]}" if len(counts) == 1 else f"{counts[0]}-{counts[-1]}"
    text = f"{name}: {runs_text} runs"
    if reasons:
        text += " - UNRELIABLE: " + "; ".join(reasons)
    return "\n".join(textwrap.wrap(text, 130))


def draw(runs, output, title):
    phases = phases_of(runs)
    groups = group_runs(runs)
    shared, differing = shared_and_differing(groups)
    width = 0.8 / len(groups)
    figure, axes = plt.subplots(figsize=(max(7.0, 2.4 * len(phases) + 2.0), 5.6))
    for index, (conditions, members) in enumerate(groups):
        reasons = unreliable_reasons(members)
        xs, medians = [], []
        for p, phase in enumerate(phases):
            values = [run["figures"][phase] for run in members if phase in run["figures"]]
            if not values:
                continue
            x = p - 0.4 + width * (index + 0.5)
            xs.append(x)
            medians.append(stats(values)[0])
            offsets = [(k - (len(values) - 1) / 2) * width * 0.5 / max(1, len(values))
                       for k in range(len(values))]
            axes.scatter([x + o for o in offsets], values, s=12, color="black", zorder=3)
        bars = axes.bar(xs, medians, width * 0.92, hatch="//" if reasons else None,
                        alpha=0.6 if reasons else 1.0,
                        label=legend_text(conditions, differing, members, reasons))
        axes.bar_label(bars, labels=[f"{m:.3g}" for m in medians], padding=2, fontsize=8)
    axes.set_xticks(range(len(phases)))
    axes.set_xticklabels([phase.replace(" (", "\n(", 1) for phase in phases], fontsize=9)
    axes.set_ylabel("M Tri/Sec, higher is better\n(bar: median; dots: each run)")
    figure.suptitle(title, fontsize=11)
    axes.set_title(subtitle(shared), fontsize=7)
    axes.set_ylim(bottom=0)
    axes.margins(y=0.15)
    axes.legend(fontsize=7, loc="upper center", bbox_to_anchor=(0.5, -0.16), ncol=1)
    figure.tight_layout()
    figure.savefig(output, dpi=100)


def frame_runs(runs, phase):
    """(run, times in ms, 1 % low frame time in ms or None) of the runs with a whole record."""
    found = []
    for run in runs:
        record = run.get("frames")
        if not isinstance(record, dict) or not isinstance(record.get(phase), dict):
            continue
        times = record[phase].get("times_us")
        if not isinstance(times, list) or not times:
            continue
        low = record[phase].get("low1_fps")
        low_ms = 1000.0 / low if isinstance(low, (int, float)) and low > 0 else None
        found.append((run, [t / 1000.0 for t in times], low_ms))
    return found


def draw_frames(runs, output, title):
    phases = [phase for phase in phases_of(runs) if frame_runs(runs, phase)]
    groups = group_runs(runs)
    shared, differing = shared_and_differing(groups)
    figure, panels = plt.subplots(len(phases), 1, figsize=(10.0, 2.2 + 2.6 * len(phases)),
                                  squeeze=False)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for panel, phase in zip(panels[:, 0], phases):
        found = frame_runs(runs, phase)
        for index, (run, times, low_ms) in enumerate(found):
            colour = colours[index % len(colours)]
            name = f"run {index + 1}"
            if differing:
                name += ": " + describe(dict((k, str(run.get(k, "unknown"))) for k in differing),
                                        differing)
            panel.plot(range(1, len(times) + 1), times, linewidth=0.7, color=colour,
                       label=name)
            if low_ms is not None:
                panel.axhline(low_ms, color=colour, linestyle="--", linewidth=0.8)
        panel.set_title(f"{phase}: {len(found)} runs; dashed: each run's 1 % low"
                        " (mean time of its slowest 1 % of frames)", fontsize=9)
        panel.set_ylabel("frame time, ms")
        panel.set_ylim(bottom=0)
        panel.margins(x=0.01)
        panel.legend(fontsize=6, loc="upper right", ncol=2)
    panels[-1, 0].set_xlabel("timed frame")
    software = software_line(runs)
    heading = title + ("\n" + "\n".join(textwrap.wrap(software, 140)) if software else "")
    figure.suptitle(heading, fontsize=10)
    figure.text(0.5, 0.005, subtitle(shared), ha="center", va="bottom", fontsize=6)
    figure.tight_layout(rect=(0, 0.04, 1, 1))
    figure.savefig(output, dpi=100)
    return phases


def main():
    parser = argparse.ArgumentParser(description="Bar chart of saved benchmark runs.")
    parser.add_argument("files", nargs="+", help="files written by run.sh --save")
    parser.add_argument("-o", "--output", required=True, help="the chart, a .png")
    parser.add_argument("--title", default=None)
    parser.add_argument("--frames", action="store_true",
                        help="frame time over each run, per phase, from the frame record")
    args = parser.parse_args()
    try:
        runs = load_runs(args.files)
    except OSError as error:
        print(f"plot-results.py: {error}", file=sys.stderr)
        return 2
    if not runs:
        print("plot-results.py: no runs to draw", file=sys.stderr)
        return 1
    if args.frames:
        return main_frames(runs, args)
    try:
        draw(runs, args.output, args.title or "Quarble Marks (M Tri/Sec)")
    except OSError as error:
        print(f"plot-results.py: {error}", file=sys.stderr)
        return 2
    software = software_line(runs)
    if software:
        print(software)
    groups = group_runs(runs)
    print(f"wrote {args.output}: {len(runs)} runs in {len(groups)} "
          f"{'group' if len(groups) == 1 else 'groups'} of conditions")
    for conditions, members in groups:
        reasons = unreliable_reasons(members)
        if reasons:
            print("unreliable: " + "; ".join(reasons))
    return 0


def main_frames(runs, args):
    with_frames = [run for run in runs if any(frame_runs([run], phase)
                                              for phase in phases_of([run]))]
    if not with_frames:
        print("plot-results.py: no run holds frame times (saved before the frame record?)",
              file=sys.stderr)
        return 1
    try:
        phases = draw_frames(with_frames, args.output, args.title or "Frame times per phase")
    except OSError as error:
        print(f"plot-results.py: {error}", file=sys.stderr)
        return 2
    software = software_line(with_frames)
    if software:
        print(software)
    left_out = len(runs) - len(with_frames)
    print(f"wrote {args.output}: frame times of {len(with_frames)} runs in {len(phases)} "
          f"{'phase' if len(phases) == 1 else 'phases'}"
          + (f"; {left_out} runs without frame times left out" if left_out else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
