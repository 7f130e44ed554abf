#!/usr/bin/python3
"""picture-margins.py NAME=CHECK_OUTPUT...

How far the picture check's verdicts lie from its limits, from the output
of --validate runs (one file each, named NAME on the command line; a NAME
that starts with "fault " is a run under a fault of the test GL layer, any
other an unfaulted GL). For each unfaulted GL: the largest count of each
of the judge's three counts on any scene, against its limit (the room
left). For each fault: the scenes it turned, and on them the smallest
count that was over its limit, as a multiple of that limit (the
criterion that caught the scene by the most is the one that counts).
Markdown tables on standard output.
"""
import re
import sys

LINE = re.compile(
    r"^(ok|differs) +(\S+) +(\d+) of +(\d+) pixels off by more than \d+ \(at most (\d+)\), "
    r"largest difference \d+(?:; (\d+) off by more than \d+ \(at most (\d+)\); at most (\d+) "
    r"in a block of \d+x\d+ off by more than \d+ \(at most (\d+)\))?")
COUNTS = ("coarse", "fine", "block")


def scenes_of(path):
    """{scene: (verdict, {count: (value, limit)})} from one run's output."""
    scenes = {}
    with open(path, encoding="utf-8", errors="replace") as text:
        for raw in text:
            match = LINE.match(raw.rstrip("\r\n"))
            if not match:
                continue
            verdict, scene = match.group(1), match.group(2)
            counts = {"coarse": (int(match.group(3)), int(match.group(5)))}
            if match.group(6) is not None:
                counts["fine"] = (int(match.group(6)), int(match.group(7)))
                counts["block"] = (int(match.group(8)), int(match.group(9)))
            scenes[scene] = (verdict, counts)
    return scenes


def unfaulted_row(name, scenes):
    cells, wrong = [], [s for s, (v, _) in scenes.items() if v != "ok"]
    for count in COUNTS:
        worst = max(((c[count][0], c[count][1], s) for s, (_, c) in scenes.items()
                     if count in c), default=None)
        cells.append(f"{worst[0]} of {worst[1]} ({worst[2]})" if worst else "-")
    return f"| {name} | {len(scenes)} | " + " | ".join(cells) + \
        f" | {', '.join(wrong) if wrong else 'none'} |"


def past(value, limit):
    """How many times its limit a count is (a limit of 0 counts as one)."""
    return value / max(limit, 1)


def fault_row(name, scenes):
    turned = {s: c for s, (v, c) in scenes.items() if v == "differs"}
    if not turned:
        return f"| {name} | 0 | - | - |"
    # Each turned scene by its most decisive count; the fault by its least.
    closest = None
    for scene, counts in turned.items():
        over = [(past(value, limit), count, value, limit) for count, (value, limit)
                in counts.items() if value > limit]
        if not over:
            continue
        best = max(over)
        if closest is None or best[0] < closest[0][0]:
            closest = (best, scene)
    if closest is None:
        return f"| {name} | {len(turned)} | no count over its limit | - |"
    (ratio, count, value, limit), scene = closest
    return (f"| {name} | {len(turned)} | {scene}: {count} {value} of at most {limit} "
            f"({ratio:.1f} times) | {', '.join(sorted(turned))} |")


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) == 2 else 2
    runs = []
    for arg in argv[1:]:
        name, sep, path = arg.partition("=")
        if not sep:
            print(f"picture-margins.py: {arg} is not NAME=FILE", file=sys.stderr)
            return 2
        runs.append((name, scenes_of(path)))
    print("| unfaulted GL | scenes | coarse (most) | fine (most) | block (most) | differing |")
    print("|---|---|---|---|---|---|")
    for name, scenes in runs:
        if not name.startswith("fault "):
            print(unfaulted_row(name, scenes))
    print()
    print("| fault | scenes turned | closest catch | scenes |")
    print("|---|---|---|---|")
    for name, scenes in runs:
        if name.startswith("fault "):
            print(fault_row(name[len("fault "):], scenes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
