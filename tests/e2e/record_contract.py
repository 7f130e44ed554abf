#!/usr/bin/python3
"""record_contract.py OUTPUT T_B T_END CORES

A real program's standard output (a long run cut short by 'b', then the
short run to its result) against what the reader of saved runs keeps of it,
and the program's clocks against time taken out here: T_B when 'b' was
typed, T_END when the final caption was seen (seconds, one clock), CORES the
machine's. Prints what is wrong and exits 1, or says what it checked.
"""
import importlib.util
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESULTS = os.path.join(HERE, "..", "..", "scripts", "results.py")
SHORT_PHASE = "Quarble Marks (M Tri/Sec)"
# Between 'b' and the final caption the short run settles for a second on
# its tick before it times a frame; the key's way in (X, and Wine's queue)
# and the caption's way out (polled every 0.1 s) take less than the margin.
SETTLE_S = 1.0
MARGIN_S = 2.0
# The per-frame CPU times are written to a microsecond.
CPU_ROUNDING_S = 0.000001


def reader():
    found = importlib.util.spec_from_file_location("results", RESULTS)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def frame_labels(text):
    """The labels of the program's own '# frames' lines."""
    labels = set()
    for line in text.splitlines():
        if line.startswith("# frames | "):
            for part in line.rstrip("\r")[2:].split(" | ")[1:]:
                name, sep, _ = part.partition(": ")
                if sep:
                    labels.add(name)
    return labels


def software_named(text):
    for line in text.splitlines():
        if line.startswith("# software renderer: "):
            return line[len("# software renderer: "):].partition(" | ")[0].strip()
    return None


def check(text, t_b, t_end, cores):
    problems = []
    # One list of labels between the program and its reader, read both ways.
    written = frame_labels(text) - {"phase", "cpu per frame"}
    known = set(reader().FRAME_FIELDS)
    if written != known:
        problems.append("labels apart: the program's alone %s, the reader's alone %s"
                        % (sorted(written - known), sorted(known - written)))
    done = subprocess.run([sys.executable, RESULTS, "record", "--label", "contract"], input=text,
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        return problems + ["results.py record kept nothing: " + done.stderr.strip()]
    run = json.loads(done.stdout)
    phase = run.get("frames", {}).get(SHORT_PHASE)
    if not phase:
        return problems + ["no frame record of the short run arrived: %s" % sorted(run)]
    for key in list(reader().FRAME_FIELDS.values()) + ["cpu_user_ms", "cpu_system_ms"]:
        if not isinstance(phase.get(key), (int, float)):
            problems.append("the frame record's %s did not arrive (%r)" % (key, phase.get(key)))
    times = phase.get("times_us") or []
    if len(times) != phase.get("frames"):
        problems.append("%d frame times arrived of %r" % (len(times), phase.get("frames")))
    if run.get("software") != software_named(text):
        problems.append("software renderer %r kept as %r" % (software_named(text), run.get("software")))
    if not any("by: a new run" in cut and "run: long" in cut for cut in run.get("cut", [])):
        problems.append("the cut-short line did not arrive: %r" % run.get("cut"))
    if run.get("picture") != "not checked":
        problems.append("picture %r, not 'not checked'" % run.get("picture"))
    notes = " ".join(phase.get("notes", []))
    if "disagree" in notes:
        problems.append("the program's own clocks disagree: " + notes)

    # The timed frames lie between 'b' and the caption, all but the settling.
    timed = sum(times) / 1e6
    window = t_end - t_b
    if not window - SETTLE_S - MARGIN_S <= timed <= window:
        problems.append("timed frames %.3f s, against %.3f s from 'b' to the caption here"
                        % (timed, window))
    if isinstance(phase.get("cpu_user_ms"), float) and isinstance(phase.get("cpu_system_ms"), float):
        cpu = (phase["cpu_user_ms"] + phase["cpu_system_ms"]) * phase["frames"] / 1000
        if cpu > timed * cores + phase["frames"] * CPU_ROUNDING_S:
            problems.append("CPU time %.3f s in %.3f s of frames on %d cores" % (cpu, timed, cores))
    if not problems:
        print("contract: %d labels, %d frame times, cut short and software renderer kept;"
              " %.3f s of timed frames in %.3f s between 'b' and the caption"
              % (len(written), len(times), timed, window))
    return problems


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\r", "")
    problems = check(text, float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]))
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
