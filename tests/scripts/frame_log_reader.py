#!/usr/bin/python3
"""Frame logs read back as their viewers read them, and held against the
frame record a run printed.

MangoHud's viewers (its own log uploads, and the viewers that import its
logs) take: a first line that is exactly the system header, a line of its
values, then a header row whose columns they find by name ("fps",
"frametime", "elapsed"), then one row per frame, split at every comma with
no quoting. Newer MangoHud writes the frame time in milliseconds, elapsed in
nanoseconds since logging began.

PresentMon's readers find their columns by name in the first line
("Application", "ProcessID", "Dropped", "TimeInSeconds", "MsBetweenPresents",
"MsBetweenDisplayChange") and want more than 20 rows to draw anything.

  frame_log_reader.py check STDOUT PHASE...
checks that the run whose standard output is STDOUT named a MangoHud and a
PresentMon log for each PHASE, in order, and that each holds that phase's
frame times as its frame record has them; exit 1 with what differs.
"""

import re
import sys

MANGO_SYSTEM = "os,cpu,gpu,ram,kernel,driver,cpuscheduler"
PRESENTMON_COLUMNS = ("Application", "ProcessID", "Dropped", "TimeInSeconds",
                      "MsBetweenPresents", "MsBetweenDisplayChange")


class LogError(Exception):
    pass


def lines_of(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    if "\r" in text:
        raise LogError(f"{path}: carriage returns in a log")
    if not text.endswith("\n"):
        raise LogError(f"{path}: the last line is not whole")
    return text[:-1].split("\n")


def columns(header, names, path):
    found = header.split(",")
    where = {}
    for name in names:
        if name not in found:
            raise LogError(f"{path}: no column {name!r} in {header!r}")
        where[name] = found.index(name)
    return found, where


def rows(lines, first, header, path):
    """(line number, cells) of each row from lines[first], one cell per column."""
    for number, row in enumerate(lines[first:], start=first + 1):
        cells = row.split(",")
        if len(cells) != len(header):
            raise LogError(f"{path}:{number}: {len(cells)} cells under {len(header)} columns")
        yield number, cells


def read_mangohud(path):
    """The frame times in milliseconds, after every rule of the layout."""
    lines = lines_of(path)
    if len(lines) < 3 or lines[0] != MANGO_SYSTEM:
        raise LogError(f"{path}: the first line is not {MANGO_SYSTEM!r}")
    if len(lines[1].split(",")) != len(MANGO_SYSTEM.split(",")):
        raise LogError(f"{path}: the system's values are not one to a column: {lines[1]!r}")
    header, at = columns(lines[2], ("fps", "frametime", "elapsed"), path)
    times, elapsed_before = [], 0
    for number, cells in rows(lines, 3, header, path):
        ms = float(cells[at["frametime"]])
        fps = float(cells[at["fps"]])
        elapsed = int(cells[at["elapsed"]])
        if ms > 0 and abs(fps - 1000.0 / ms) > 0.01 * fps:
            raise LogError(f"{path}:{number}: fps {fps} is not 1000 over {ms} ms")
        if abs((elapsed - elapsed_before) / 1e6 - ms) > 0.001:
            raise LogError(f"{path}:{number}: elapsed steps by other than the frame time")
        elapsed_before = elapsed
        times.append(ms)
    return times


def read_presentmon(path):
    lines = lines_of(path)
    header, at = columns(lines[0], PRESENTMON_COLUMNS, path)
    times, before = [], 0.0
    for number, cells in rows(lines, 1, header, path):
        ms = float(cells[at["MsBetweenPresents"]])
        if float(cells[at["MsBetweenDisplayChange"]]) != ms or cells[at["Dropped"]] != "0":
            raise LogError(f"{path}:{number}: a frame that was not shown as swapped: {cells!r}")
        now = float(cells[at["TimeInSeconds"]])
        if abs((now - before) * 1000.0 - ms) > 0.001:
            raise LogError(f"{path}:{number}: TimeInSeconds steps by other than the frame time")
        before = now
        times.append(ms)
    if len(times) <= 20:
        raise LogError(f"{path}: {len(times)} rows, too few for a viewer")
    return times


def frame_record(text):
    """Each phase's frame times in whole microseconds, as the run printed them."""
    record = {}
    for line in text.splitlines():
        m = re.match(r"# frame times us \| phase: (.+) \| from: (\d+) \|((?: \d+)+)$", line)
        if m:
            times = record.setdefault(m.group(1), [])
            if int(m.group(2)) != len(times) + 1:
                raise LogError(f"the record's line for {m.group(1)} from {m.group(2)} is out of order")
            times.extend(int(t) for t in m.group(3).split())
    return record


def named_logs(text):
    """(phase, layout, frames, path) of each "# frame log" line, in order."""
    pattern = (r"# frame log \| phase: (.+) \| frames: (\d+) \| layout: (mangohud|presentmon)"
               r" \| file: (.+)$")
    return [(m.group(1), m.group(3), int(m.group(2)), m.group(4))
            for m in (re.match(pattern, line) for line in text.splitlines()) if m]


def check(stdout_text, phases, path_of=lambda path: path):
    record = frame_record(stdout_text)
    logs = named_logs(stdout_text)
    wanted = [(phase, layout) for phase in phases for layout in ("mangohud", "presentmon")]
    if [(phase, layout) for phase, layout, _, _ in logs] != wanted:
        raise LogError(f"the logs named: {logs}, wanted {wanted}")
    for phase, layout, frames, path in logs:
        reader = read_mangohud if layout == "mangohud" else read_presentmon
        times = reader(path_of(path))
        us = record.get(phase, [])
        if not len(times) == frames == len(us):
            raise LogError(f"{path}: {len(times)} rows, {frames} frames named, {len(us)} on record")
        for i, (ms, recorded) in enumerate(zip(times, us)):
            if abs(ms * 1000.0 - recorded) > 0.5 + 1e-6:
                raise LogError(f"{path}: frame {i + 1}: {ms} ms against {recorded} us on record")


def main(argv):
    if len(argv) < 4 or argv[1] != "check":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[2], encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\r\n", "\n")
    try:
        check(text, argv[3:])
    except (LogError, OSError, ValueError) as e:
        print(f"frame_log_reader.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
