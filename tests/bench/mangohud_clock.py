#!/usr/bin/python3
"""mangohud_clock.py OUTPUT LOG.csv
The program's frame record against MangoHud's log of the same run, a clock
that is not the program's: the record's frame times of the short run must
be found among MangoHud's, consecutively, and agree within 1 % in sum.
MangoHud's CSV: a line of system names, their values, then the columns
(one of them "frametime", in microseconds in Debian's 0.6.8), a row a
frame. Prints what it found; exits 1 when they disagree.
"""
import sys

PHASE = "Quarble Marks (M Tri/Sec)"


def record_times(path):
    times = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("# frame times us | phase: %s | " % PHASE):
                times.extend(int(n) for n in line.rpartition("|")[2].split())
    return times


def mangohud_times(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if len(lines) < 4 or not lines[0].startswith("os,"):
        sys.exit("FAIL: %s is no MangoHud log: %r" % (path, lines[:3]))
    column = lines[2].split(",").index("frametime")
    return [float(row.split(",")[column]) for row in lines[3:] if row.count(",") >= column]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ours = record_times(sys.argv[1])
    theirs = mangohud_times(sys.argv[2])
    if len(ours) != 500:
        sys.exit("FAIL: %d frame times on record, not 500" % len(ours))
    if len(theirs) < len(ours):
        sys.exit("FAIL: MangoHud logged %d frames, fewer than the %d timed" % (len(theirs), len(ours)))
    # Where the timed frames lie in MangoHud's log: the run of as many rows
    # that differs least from them, frame by frame.
    best = min(range(len(theirs) - len(ours) + 1),
               key=lambda at: sum(abs(a - b) for a, b in zip(ours, theirs[at:at + len(ours)])))
    window = theirs[best:best + len(ours)]
    ours_sum, theirs_sum = sum(ours), sum(window)
    per_frame = sum(abs(a - b) / b for a, b in zip(ours, window) if b > 0) / len(ours)
    print("frame record %.1f ms, MangoHud %.1f ms over the same %d frames (rows %d to %d of %d);"
          " %.2f %% apart in sum, %.2f %% a frame on average"
          % (ours_sum / 1000, theirs_sum / 1000, len(ours), best + 1, best + len(ours), len(theirs),
             abs(ours_sum - theirs_sum) / theirs_sum * 100, per_frame * 100))
    if abs(ours_sum - theirs_sum) > 0.01 * theirs_sum:
        print("FAIL: the sums differ by more than 1 %")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
