#!/usr/bin/python3
"""plot-results.py FILE... -o chart.png [--title TEXT]

Draws the runs saved by `run.sh --save` as a bar chart: one group per
benchmark phase, one bar per configuration (renderer, build and label), each
bar the median of its runs with a whisker from the slowest to the fastest.
A damaged line is named on standard error and left out.
"""
import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from results import load_runs, phases_of, stats  # noqa: E402


def configuration(run):
    """What tells one configuration from another in the chart's legend."""
    name = f"{run.get('renderer', '?')}, {run.get('build', '?')}"
    label = run.get("label") or ""
    return f"{label} ({name})" if label else name


def group_figures(runs):
    """{configuration: {phase: [figures]}}, configurations in order of first run."""
    groups = {}
    for run in runs:
        phases = groups.setdefault(configuration(run), {})
        for phase, figure in run["figures"].items():
            phases.setdefault(phase, []).append(figure)
    return groups


def draw(runs, output, title):
    phases = phases_of(runs)
    groups = group_figures(runs)
    count = len(groups)
    width = 0.8 / count
    figure, axes = plt.subplots(figsize=(max(6.0, 2.2 * len(phases) + 1.5), 4.8))
    for index, (name, figures) in enumerate(groups.items()):
        xs, medians, below, above, counts = [], [], [], [], []
        for p, phase in enumerate(phases):
            if phase not in figures:
                continue
            median, low, high, _ = stats(figures[phase])
            xs.append(p - 0.4 + width * (index + 0.5))
            medians.append(median)
            below.append(median - low)
            above.append(high - median)
            counts.append(len(figures[phase]))
        runs_text = f"{min(counts)}" if min(counts) == max(counts) else f"{min(counts)}-{max(counts)}"
        bars = axes.bar(xs, medians, width * 0.92, yerr=[below, above], capsize=4,
                        label=f"{name}: {runs_text} runs")
        axes.bar_label(bars, labels=[f"{m:.3g}" for m in medians], padding=2, fontsize=8)
    axes.set_xticks(range(len(phases)))
    axes.set_xticklabels([phase.replace(" (", "\n(", 1) for phase in phases], fontsize=9)
    axes.set_ylabel("M Tri/Sec (median; whiskers: min to max)")
    axes.set_title(title, fontsize=10)
    axes.set_ylim(bottom=0)
    axes.margins(y=0.15)
    axes.legend(fontsize=8, loc="upper center", bbox_to_anchor=(0.5, -0.16), ncol=1)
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
    print(f"wrote {args.output}: {len(runs)} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
