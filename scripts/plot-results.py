#!/usr/bin/python3
"""plot-results.py FILE... -o chart.png [--title TEXT]

Draws the runs saved by `run.sh --save` as a bar chart: one group of bars per
benchmark phase, one bar per set of conditions (runs that differ in any
recorded condition never share a bar), each bar the median of its runs with
every run drawn as a dot over it. What all runs share goes into the
subtitle, what differs into the legend; a set of conditions whose figures
are not to be trusted (wide spread, busy machine, one run) is marked
unreliable in the legend, with the reason, and its bars are hatched.
A damaged line is named on standard error and left out.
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
                     stats, unreliable_reasons)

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


def main():
    parser = argparse.ArgumentParser(description="Bar chart of saved benchmark runs.")
    parser.add_argument("files", nargs="+", help="files written by run.sh --save")
    parser.add_argument("-o", "--output", required=True, help="the chart, a .png")
    parser.add_argument("--title", default="Quarble Marks (M Tri/Sec)")
    args = parser.parse_args()
    try:
        runs = load_runs(args.files)
    except OSError as error:
        print(f"plot-results.py: {error}", file=sys.stderr)
        return 2
    if not runs:
        print("plot-results.py: no runs to draw", file=sys.stderr)
        return 1
    try:
        draw(runs, args.output, args.title)
    except OSError as error:
        print(f"plot-results.py: {error}", file=sys.stderr)
        return 2
    groups = group_runs(runs)
    print(f"wrote {args.output}: {len(runs)} runs in {len(groups)} "
          f"{'group' if len(groups) == 1 else 'groups'} of conditions")
    for conditions, members in groups:
        reasons = unreliable_reasons(members)
        if reasons:
            print("unreliable: " + "; ".join(reasons))
    return 0


if __name__ == "__main__":
    sys.exit(main())
