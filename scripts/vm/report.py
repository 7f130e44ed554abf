#!/usr/bin/python3
"""report.py tests|program DIR: what a stage of the emulated 32-bit run
brought back, judged and printed. Exits 1 when anything failed."""
import os
import re
import sys
import xml.etree.ElementTree as ET


def read(path, default=""):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return default


def tail(text, n=15):
    return "\n".join("    " + line for line in text.rstrip("\n").split("\n")[-n:])


def report_tests(folder):
    """One line per test program, its failures under it, a closing count."""
    passed = failed = 0
    programs = []
    for line in read(os.path.join(folder, "programs")).splitlines():
        fields = line.split()
        if len(fields) == 4:
            programs.append((fields[0], int(fields[1]), float(fields[3]) - float(fields[2])))
    if not programs:
        print("win32 guest: no test program reported back")
        return False
    ok = True
    for name, rc, seconds in sorted(programs):
        xml = os.path.join(folder, name + ".xml")
        log = read(os.path.join(folder, name + ".log"))
        if not os.path.exists(xml) and rc == 0 and re.search(r"^\[  PASSED  \] \d+ tests?\.", log, re.M):
            # No report file, but the program's own summary: all passed.
            total = int(re.search(r"^\[==========\] (\d+) tests? from", log.split("Global test environment tear-down")[-1], re.M).group(1))
            passed += total
            print("win32 guest: %s: %d/%d passed in %.0f s (from its output)" % (name, total, total, seconds))
            continue
        if not os.path.exists(xml):
            ok = False
            failed += 1
            why = "ran out of its time" if rc in (124, 137) else "exit code %d" % rc
            print("win32 guest: %s: no report (%s, %.0f s); its output ends:" % (name, why, seconds))
            print(tail(read(os.path.join(folder, name + ".log"))))
            continue
        cases = ET.parse(xml).getroot().iter("testcase")
        total = bad = 0
        lines = []
        for case in cases:
            if case.get("status") == "notrun" or case.find("skipped") is not None:
                continue
            total += 1
            failures = case.findall("failure")
            if failures:
                bad += 1
                lines.append("    FAILED %s.%s" % (case.get("classname"), case.get("name")))
                for failure in failures:
                    message = failure.get("message") or failure.text or ""
                    lines.extend("      " + m for m in message.splitlines()[:6])
        passed += total - bad
        failed += bad
        if bad or rc != 0:
            ok = False
        note = "" if rc == 0 or bad else " (but exit code %d)" % rc
        print("win32 guest: %s: %d/%d passed in %.0f s%s" % (name, total - bad, total, seconds, note))
        for line in lines:
            print(line)
    print("win32 guest tests: %d passed, %d failed" % (passed, failed))
    return ok


def report_program(folder):
    """The window, the final caption, standard output, the exit code and the
    screenshot's colours, each checked."""
    events = read(os.path.join(folder, "program.events"))
    stdout = read(os.path.join(folder, "program.stdout")).replace("\r", "")
    ok = True

    def check(good, what):
        nonlocal ok
        print("win32 guest: program: %s %s" % ("ok    " if good else "FAILED", what))
        ok = ok and good

    start = re.search(r"^start ([\d.]+)", events, re.M)
    window = re.search(r"^window (\S+) ([\d.]+)", events, re.M)
    caption = re.search(r"^caption ([\d.]+) (.*)$", events, re.M)
    exit_line = re.search(r"^exit (-?\d+) ([\d.]+)", events, re.M)
    t0 = float(start.group(1)) if start else 0.0
    check(bool(window) and window.group(1) != "none",
          "window appeared" + (" after %.0f s" % (float(window.group(2)) - t0) if window else ""))
    final = caption.group(2) if caption else ""
    check(bool(re.search(r"^\d+\.\d+ Quarble Marks \(M Tri/Sec\)$", final)),
          "final caption %r" % final + (" after %.0f s" % (float(caption.group(1)) - t0) if caption else ""))
    lines = stdout.splitlines()
    # The picture check's lines come first, its verdict last; then the run.
    first = next((i for i, line in enumerate(lines) if line.startswith("# renderer: ")), len(lines))
    verdict = lines[first - 1] if first > 0 else ""
    check(verdict.startswith("picture check: ok | "), "picture check before the run: %r" % verdict)
    lines = lines[first:]
    header = lines[0] if lines else ""
    check(header.startswith("# renderer: ")
          and re.search(r" \| build: win32( \||$)", header) is not None,
          "standard output: header %r" % header)
    # Readers skip the '#' lines: the result is the one line that is not one,
    # and the short benchmark's frame record (one phase) follows it.
    results = [i for i in range(1, len(lines)) if not lines[i].startswith("#")]
    result = lines[results[0]] if results else ""
    check(len(results) == 1 and result == final,
          "standard output: result %r" % result
          + ("" if len(results) < 2 else " and %d more lines" % (len(results) - 1)))
    record = lines[results[0] + 1:] if results else []
    phases = [line for line in record if line.startswith("# frames | phase: ")]
    check(len(phases) == 1, "standard output: the frame record after it (phases: %d)" % len(phases))
    checked = [line for line in record if line.startswith("# picture checked: ")]
    check(len(checked) == 1 and checked[0].startswith("# picture checked: ok | "),
          "standard output: the record's picture line %r" % (checked[0] if checked else ""))
    colours = read(os.path.join(folder, "screenshot.colours")).strip()
    check(colours.isdigit() and int(colours) >= 50,
          "screenshot %s with %s colours (the scene drawn)" % (os.path.join(folder, "screenshot.png"), colours or "no"))
    code = exit_line.group(1) if exit_line else "none"
    check(code == "0" and "stopped" not in events, "Esc ended it with exit code %s" % code
          + (" after %.0f s in all" % (float(exit_line.group(2)) - t0) if exit_line else ""))
    return ok


def main():
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    if len(sys.argv) != 3 or sys.argv[1] not in ("tests", "program"):
        sys.stderr.write("usage: report.py tests|program DIR\n")
        return 2
    stage, folder = sys.argv[1], sys.argv[2]
    good = report_tests(folder) if stage == "tests" else report_program(folder)
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
