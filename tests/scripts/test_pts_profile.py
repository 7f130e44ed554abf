#!/usr/bin/python3
"""The Phoronix Test Suite profile (packaging/pts/quarble): its XML holds the
elements, in the order and with the values, that PTS's published schemas
allow; its install script installs and refuses as it says; and its run
script's logs, read by the rules PTS's result parser follows, give each
phase's figure as the program printed it, nothing else, and every timed frame
as the frame-time data. The programs run for real: the off-screen program
and the X11 one (on a private Xvfb display) through the profile's own
install and run scripts; the Windows program under Wine through
scripts/headless-run.sh.

  test_pts_profile.py --offscreen PATH --x11 PATH   (the native tests)
  test_pts_profile.py --windows PATH.exe            (a Windows test stage)
"""

import decimal
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PROFILE = os.path.join(ROOT, "packaging", "pts", "quarble")
PROGRAMS = {}


def take_programs(argv):
    """The --offscreen, --x11 and --windows paths, out of argv."""
    rest = [argv[0]]
    i = 1
    while i < len(argv):
        if argv[i] in ("--offscreen", "--x11", "--windows") and i + 1 < len(argv):
            PROGRAMS[argv[i][2:]] = os.path.abspath(argv[i + 1])
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    return rest


ARGV = take_programs(sys.argv)


# --- PHP's string functions, as the parser calls them (False where PHP
# returns false; a false position counts as 0 where PHP does arithmetic). ---

PHP_TRIM = " \t\n\r\0\x0b"
NUMERIC = re.compile(r"^[ \t\n\r\v\f]*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?[ \t\n\r\v\f]*$")


def is_numeric(value):
    """PHP 8's is_numeric for strings (whitespace either side allowed)."""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return True
    return isinstance(value, str) and NUMERIC.match(value) is not None


def strpos(haystack, needle, offset=0):
    i = haystack.find(needle, int(offset))
    return False if i < 0 else i


def strrpos(haystack, needle):
    i = haystack.rfind(needle)
    return False if i < 0 else i


def substr(string, start, length=None):
    start = int(start)
    if start < 0:
        start = max(len(string) + start, 0)
    if start > len(string):
        return ""
    rest = string[start:]
    if length is None:
        return rest
    length = int(length)
    return rest[:length] if length >= 0 else rest[:max(len(rest) + length, 0)]


def trim_spaces(string):
    """pts_strings::trim_spaces: runs of spaces made one, then PHP's trim()."""
    return re.sub(" {2,}", " ", string).strip(PHP_TRIM)


def str_replace(search, replace, subject):
    for s in search if isinstance(search, list) else [search]:
        subject = subject.replace(s, replace)
    return subject


def is_null(value):
    """PHP's `$x == null` for the strings the parser compares so."""
    return value is None or value is False or value == ""


def precision_of(number):
    """pts_math::get_precision: the digits after the last '.' of its text."""
    text = php_string(number)
    return len(text[text.rfind(".") + 1:]) if "." in text else 0


def php_string(value):
    """A number as PHP writes a float or keeps a string (precision 14)."""
    if isinstance(value, str):
        return value
    text = format(value, ".14G")
    if "E" in text:
        mantissa, exponent = text.split("E")
        text = "%s.0E%+d" % (mantissa, int(exponent)) if "." not in mantissa else \
            "%sE%+d" % (mantissa, int(exponent))
    return text


def php_round(value, places):
    """PHP's round(): halves away from zero, on the value's shortest text."""
    q = decimal.Decimal(1).scaleb(-places)
    return float(decimal.Decimal(repr(float(value))).quantize(q, rounding=decimal.ROUND_HALF_UP))


# --- The result parser: parse_result_process_entry of PTS's
# pts_test_result_parser for a text log, with its search-key, hint, string,
# strip, multi-match and arithmetic rules. The frame-time templates, XML and
# CSV files are left out: the profile uses none. ---

def valid_numeric_input(value, line):
    """valid_numeric_input_handler: a number, or a time it turns into seconds."""
    if is_numeric(value):
        return True, value
    if is_numeric(re.sub("[mhs]", "", value, flags=re.I)):
        seconds, rest = 0, value
        for mul, unit in ((3600, "h"), (60, "m"), (1, "s")):
            x = rest.lower().find(unit)
            if x >= 0:
                part, rest = rest[:x], rest[x + 1:]
                if not is_numeric(part):
                    return False, value
                seconds += float(part) * mul
        return (True, seconds) if seconds > 0 else (False, value)
    return False, value


def strip_result(value, e):
    """strip_result_cleaner: StripFromResult, StripResultPostfix, k/M suffixes."""
    if not isinstance(value, str):
        return value
    if e.get("StripFromResult"):
        value = value.replace(e["StripFromResult"], "")
    postfix = e.get("StripResultPostfix")
    if postfix and value.endswith(postfix):
        value = value[:-len(postfix)]
    if not is_numeric(value) and is_numeric(value[:-1]):
        unit = value[-1].lower()
        if unit == "k":
            value = float(value[:-1]) * 1000
        elif unit == "m":
            value = float(value[:-1]) * 1000000
    return value


def determine_search_key(output, e, template_line, template, template_r, key):
    line_hint = e.get("LineHint")
    if not is_null(line_hint) and strpos(template_line, line_hint) is not False:
        return line_hint
    if (e.get("LineBeforeHint") or e.get("LineAfterHint")) and line_hint and line_hint in template:
        return None
    first = substr(template_line, 0, strpos(template_line, key))
    if not is_null(first) and first in output:
        return first
    for part in template_r:
        if ":" in part and len(part) > 1:
            return part
    return substr(template_line, 0, strpos(template_line, key))


def parse_entry(e, output, pts_arguments, user_arguments="", prefix=""):
    """One ResultsParser entry against a log: (result, the lines it came from),
    or (None, []) where PTS finds no result."""
    match = e.get("MatchToTestArguments")
    if match and strpos(pts_arguments, match) is False:
        return None, []
    if e.get("ResultKey") == "PTS_TEST_ARGUMENTS":
        key = "#_" + prefix + pts_arguments.replace(" ", "") + "_#"
    elif e.get("ResultKey") == "PTS_USER_SET_ARGUMENTS":
        key = "#_" + prefix + user_arguments.replace(" ", "") + "_#"
    else:
        key = "#_" + prefix + "RESULT_#"
    template = e["OutputTemplate"]
    if template in ("libframetime-output", "libframetime-output-no-limit", "csv-dump-frame-latencies") \
            or e.get("FileFormat"):
        raise NotImplementedError("frame-time templates and file formats are not ported")
    start = strrpos(template, key)
    if prefix and start is False:
        return None, []
    start = int(start)
    space_out = ["(", ")", "\t"]
    before = start - 1
    after = start + len(key)
    if (-len(template) <= before < len(template) and template[before] == "/") or \
            (after < len(template) and template[after] == "/"):
        space_out.append("/")
    end_line = strpos(template, "\n", after) if after <= len(template) else False
    template_line = substr(template, 0, len(template) if end_line is False else end_line)
    template_line = substr(template_line, strrpos(template_line, "\n"))
    template_r = trim_spaces(str_replace(space_out, " ", template_line.replace("=", " = "))).split(" ")
    pos = template_r.index(key) if key in template_r else False
    if pos is False:
        for x, part in enumerate(template_r):
            if x < len(key) and key[x] in part:
                pos = x
                break

    if e.get("DeleteOutputBefore") and strpos(output, e["DeleteOutputBefore"]) is not False:
        output = output[output.find(e["DeleteOutputBefore"]):]
    if e.get("DeleteOutputAfter") and strpos(output, e["DeleteOutputAfter"]) is not False:
        output = output[:output.find(e["DeleteOutputAfter"])]
    before_hint, after_hint = e.get("LineBeforeHint"), e.get("LineAfterHint")
    multi = e.get("MultiMatch")
    search_key = determine_search_key(output, e, template_line, template, template_r, key)
    results, lines = [], []
    if is_null(search_key) and not before_hint and not after_hint and template_r[0] != key:
        return None, []
    is_multi = not is_null(multi) and multi != "NONE"
    while True:
        count = len(results)
        possible = []
        if before_hint:
            at = int(strrpos(output, before_hint))
            line = substr(output, strpos(output, "\n", at))
            line = substr(line, 0, strpos(line, "\n", 1 if len(line) > 2 else 0))
            nl = output.rfind("\n", at)
            output = substr(output, 0, nl if nl >= 0 else False) + "\n"
        elif after_hint:
            at = int(strrpos(output, after_hint))
            nl = output.rfind("\n", at)
            line = substr(output, 0, nl if nl >= 0 else False)
            nl = line.rfind("\n", 1 if len(line) > 2 else 0)
            line = substr(line, (nl if nl >= 0 else 0) + 1)
            output = None
        elif not is_null(search_key):
            if not is_null(search_key.strip(PHP_TRIM)):
                search_key = search_key.strip(PHP_TRIM)
            while strrpos(output, search_key) is not False:
                at = strrpos(output, search_key)
                line = substr(output, 0, strpos(output, "\n", at))
                start_of_line = strrpos(line, "\n")
                output = substr(line, 0, start_of_line) + "\n"
                # PHP: false + 1 is 1, so a first line loses its first character.
                possible.append(substr(line, int(start_of_line) + 1))
                if multi == "REPORT_ALL":
                    break
            line = possible.pop(0) if possible else None
        else:
            line = output.strip(PHP_TRIM)
        if e.get("TurnCharsToSpace") and line:
            line = line.replace(e["TurnCharsToSpace"], " ")
        colon_tried = False
        while True:
            again = False
            r = trim_spaces(str_replace(space_out, " ", line.replace("=", " = "))).split(" ") \
                if not is_null(line) else []
            found = None
            if e.get("ResultBeforeString"):
                b = r.index(e["ResultBeforeString"]) if e["ResultBeforeString"] in r else False
                if b and b - 1 < len(r):
                    found = strip_result(r[b - 1], e)
            elif e.get("ResultAfterString"):
                if e["ResultAfterString"] in r:
                    for f in range(r.index(e["ResultAfterString"]) + 1, len(r)):
                        if r[f] in (":", ",", "-", "="):
                            continue
                        found = strip_result(r[f], e)
                        break
            elif int(pos) < len(r):
                found = strip_result(r[int(pos)], e)
            elif not colon_tried and line and ":" in line:
                line = line.replace(":", ": ")
                colon_tried = again = True
            if found is not None:
                ok, found = valid_numeric_input(found, line) if isinstance(found, str) else (True, found)
                if ok:
                    results.append(found)
                    lines.append(line)
            if not again and not results and possible:
                line = possible.pop(0)
                if e.get("TurnCharsToSpace") and line:
                    line = line.replace(e["TurnCharsToSpace"], " ")
                again = True
            elif results and is_multi and possible and not is_null(search_key):
                output = "\n".join(reversed(possible)) + "\n"
            if not again:
                break
        if not (is_multi and len(results) != count and output):
            break

    kept = []
    for value in results:
        value = strip_result(value, e)
        if not is_numeric(value):
            continue
        for name in ("DivideResultBy", "DivideResultDivisor", "MultiplyResultBy"):
            n = e.get(name)
            if n and is_numeric(n) and float(n) != 0:
                if name == "DivideResultBy":
                    value = float(value) / float(n)
                elif name == "DivideResultDivisor" and float(value) != 0:
                    value = float(n) / float(value)
                elif name == "MultiplyResultBy":
                    value = float(value) * float(n)
        kept.append(value)
    if not kept:
        return None, []
    # The precision is that of the values as they stand now (strings, unless
    # arithmetic made them numbers).
    places = max(precision_of(v) for v in kept)
    kept = [float(v) for v in kept]
    if multi == "REPORT_ALL":
        return ",".join(php_string(v) for v in kept), lines
    if multi == "GEOMETRIC_MEAN":
        mean = 1.0
        for v in kept:
            mean *= v ** (1 / len(kept))
    elif multi == "HARMONIC_MEAN":
        mean = len(kept) / sum(1 / v for v in kept)
    else:
        mean = sum(kept) / len(kept)
    return php_string(php_round(mean, places)), lines


def parse_all(entries, log, arguments):
    """parse_result_process: every entry in turn, each result under its
    description; a figure equal to one already found is dropped as a
    duplicate unless an entry appended to the description."""
    found, seen, appended = [], [], False
    for e in entries:
        value, _ = parse_entry(e, log, arguments)
        if value is None:
            continue
        appended = appended or bool(e.get("AppendToArgumentsDescription"))
        if value in seen and not appended:
            continue
        seen.append(value)
        found.append((e.get("AppendToArgumentsDescription", ""), value))
    return found


def frame_times(log):
    """generate_extra_data's csv-individual-frame-times: the numbers after
    "individual frame times (ms): ", comma and space apart, up to the first
    that is not one; PTS keeps them when there are more than 60."""
    x = strpos(log, "individual frame times (ms):")
    if x is False:
        return []
    rest = log[x + len("individual frame times (ms): "):].replace("\n", " ").strip(PHP_TRIM)
    times = []
    for value in rest.split(", "):
        if not (is_numeric(value) and float(value) > 0):
            break
        times.append(float(value))
    return times if len(times) > 60 else []


def parser_entries():
    tree = ET.parse(os.path.join(PROFILE, "results-definition.xml"))
    return [{child.tag: child.text or "" for child in entry} for entry in tree.getroot().iter("ResultsParser")]


# --- What the profile's own files say. ---

def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(Quarble VERSION ([0-9.]+)", f.read(), re.M).group(1)


def phase_names():
    """The result lines' words, from the manual page's OUTPUT section, and the
    short benchmark's from the README's result caption."""
    with open(os.path.join(ROOT, "res", "quarble.1.in"), encoding="utf-8") as f:
        section = f.read().split("\n.SH OUTPUT\n", 1)[1].split("\n.SH ", 1)[0]
    return re.findall(r"^[0-9.]+ (.+)$", section, re.M)


SHORT = "Quarble Marks (M Tri/Sec)"


def figure_lines(text):
    """The program's result lines in its output: {words: figure}."""
    lines = {}
    for line in text.replace("\r", "").split("\n"):
        m = re.match(r"^([0-9][0-9.e+-]*) (.+)$", line)
        if m:
            lines[m.group(2)] = m.group(1)
    return lines


# --- Runs. ---

def pts_environment(home):
    """The environment PTS gives its scripts (pts_tests::extra_environment_variables)."""
    env = dict(os.environ, HOME=home, DEBUG_HOME=home, LC_ALL="", LC_NUMERIC="", LC_CTYPE="",
               LC_MESSAGES="", LANG="en_US.utf8", vblank_mode="0", __GL_SYNC_TO_VBLANK="0")
    for name in ("QUARBLE_PROGRAMS", "QUARBLE_DEB", "QUARBLE_SOURCE"):
        env.pop(name, None)
    return env


class PrivateDisplay:
    """An Xvfb display of its own, on the first free number of 170 to 180."""

    def __enter__(self):
        for n in range(170, 181):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            self.proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp", "-noreset"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists("/tmp/.X11-unix/X%d" % n) or self.proc.poll() is not None:
                    break
                time.sleep(0.05)
            if self.proc.poll() is None:
                self.name = ":%d" % n
                return self
        raise RuntimeError("no free display among :170 to :180")

    def __exit__(self, *_):
        self.proc.terminate()
        self.proc.wait()


def install(into, **settings):
    """The profile copied where PTS keeps it, and its install script run as PTS
    runs it: from the install folder, which is also HOME, with that folder as
    its argument. (The status, what it printed.)"""
    profiles = os.path.join(into, "test-profiles", "local", "quarble-" + project_version())
    shutil.copytree(PROFILE, profiles)
    home = os.path.join(into, "installed-tests", "local", "quarble-" + project_version())
    os.makedirs(home)
    env = pts_environment(home)
    env.update(settings)
    done = subprocess.run(["bash", os.path.join(profiles, "install.sh"), home], cwd=home, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=600)
    return done.returncode, done.stdout, home


def run(home, arguments, display=None):
    """One run as PTS makes it: `./quarble ARGUMENTS` in the install folder with
    LOG_FILE set; the log, what it printed, and the status it left."""
    log = os.path.join(home, "quarble-1-1.log")
    env = pts_environment(home)
    env["LOG_FILE"] = log
    if display:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    done = subprocess.run("exec ./quarble %s 2>&1" % arguments, shell=True, cwd=home, env=env,
                          stdout=subprocess.PIPE, text=True, timeout=1000)
    with open(os.path.join(home, "test-exit-status"), encoding="utf-8") as f:
        status = f.read().strip()
    os.unlink(os.path.join(home, "test-exit-status"))
    text = ""
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        os.unlink(log)
    return text, done.stdout, status


def make_deb(programs, into):
    """A package shaped as the release's (its programs in usr/bin)."""
    tree = os.path.join(into, "deb")
    os.makedirs(os.path.join(tree, "usr", "bin"))
    os.makedirs(os.path.join(tree, "DEBIAN"))
    for program in programs:
        shutil.copy2(program, os.path.join(tree, "usr", "bin"))
    with open(os.path.join(tree, "DEBIAN", "control"), "w", encoding="utf-8") as f:
        f.write("Package: quarble\nVersion: %s\nArchitecture: amd64\nMaintainer: test <t@example.org>\n"
                "Description: test\n" % project_version())
    deb = os.path.join(into, "quarble_%s_amd64.deb" % project_version())
    subprocess.run(["dpkg-deb", "--build", "--root-owner-group", tree, deb], check=True,
                   stdout=subprocess.DEVNULL)
    return deb


class Reading(unittest.TestCase):
    """What PTS makes of a log, checked against what the program printed."""

    def check_log(self, log, arguments, expected_names):
        printed = figure_lines(log)
        self.assertEqual(sorted(printed), sorted(expected_names), log[:2000])
        found = {}
        for e in parser_entries():
            value, lines = parse_entry(e, log, arguments)
            words = e["OutputTemplate"].replace("#_RESULT_# ", "")
            if value is not None:
                found[words] = value
                # The figure came from its own result line, not a comment line.
                self.assertEqual([line.strip() for line in lines], ["%s %s" % (printed[words], words)])
            # Any entry, whichever arguments it were matched to, finds only its
            # own line's figure, or nothing: never the header or comments.
            unmatched = dict(e, MatchToTestArguments="")
            value, lines = parse_entry(unmatched, log, arguments)
            if words in printed:
                self.assertEqual(float(value), float(printed[words]))
            else:
                self.assertIsNone(value, lines)
        self.assertEqual(sorted(found), sorted(expected_names))
        for words, value in found.items():
            self.assertEqual(float(value), float(printed[words]), words)
        # The results as PTS keeps them, each under its own description.
        self.assertEqual(len(parse_all(parser_entries(), log, arguments)), len(expected_names))

    def check_frames(self, log):
        """The frame-time data: every timed frame, in order, in milliseconds."""
        us = []
        frames = 0
        for line in log.split("\n"):
            if line.startswith("# frame times us |"):
                us += [int(v) for v in line.split(" | ")[3].split()]
            m = re.match(r"# frames \| .* \| frames: ([0-9]+) \|", line)
            if m:
                frames += int(m.group(1))
        self.assertGreater(frames, 60)
        self.assertEqual(len(us), frames)
        self.assertEqual(frame_times(log), [v / 1000 for v in us])

    def test_the_parser_as_pts_reads_odd_lines(self):
        entry = {"OutputTemplate": "#_RESULT_# Display List (TriStrips)",
                 "LineHint": "Display List (TriStrips)"}
        cases = [
            # (log, what PTS's rules give)
            ("# phase: Display List (TriStrips)\n12.5 Display List (TriStrips)\n", "12.5"),
            # A figure of four digits or more, as %.3g writes it.
            ("# h\n1.23e+03 Display List (TriStrips)\n", "1230"),
            # The Windows program's line ends.
            ("# h\r\n7.5 Display List (TriStrips)\r\n# frame record: x\r\n", "7.5"),
            # The last comment line holds the words: PTS tries the lines before.
            ("# h\n3.25 Display List (TriStrips)\n# frame times us | phase: Display List (TriStrips) | 1 2\n",
             "3.25"),
            ("# h\n# frames | phase: Display List (TriStrips) | frames: 500\n", None),
            # A figure on the log's first line loses its first character (the
            # line's start is counted one past "no newline"): the programs'
            # header line comes first.
            ("4.5 Display List (TriStrips)\n", "0.5"),
        ]
        for log, expected in cases:
            with self.subTest(log=log):
                self.assertEqual(parse_entry(entry, log, "")[0], expected)
        # Two phases of the same figure stay two results.
        log = "Quarble Marks (M Tri/Sec)\n" + "".join("2.5 %s\n" % p for p in phase_names())
        self.assertEqual(parse_all(parser_entries(), log, "offscreen long full"),
                         [(p, "2.5") for p in phase_names()])

    @unittest.skipUnless("offscreen" in PROGRAMS and "x11" in PROGRAMS, "needs --offscreen and --x11")
    def test_native_programs_through_the_profile(self):
        programs = os.path.dirname(PROGRAMS["offscreen"])
        self.assertEqual(os.path.dirname(PROGRAMS["x11"]), programs)
        phases = phase_names()
        self.assertEqual(len(phases), 3)
        with tempfile.TemporaryDirectory() as tmp:
            deb = make_deb([PROGRAMS["x11"], PROGRAMS["offscreen"]], tmp)
            cases = [
                # (how it is installed, the run's arguments, on a display, result lines)
                ({"QUARBLE_DEB": deb}, "offscreen long small", False, phases),
                ({"QUARBLE_PROGRAMS": programs}, "offscreen short small", False, [SHORT]),
                ({"QUARBLE_PROGRAMS": programs}, "windowed short small", True, [SHORT]),
            ]
            for n, (settings, arguments, windowed, names) in enumerate(cases):
                with self.subTest(arguments=arguments, settings=sorted(settings)):
                    rc, said, home = install(os.path.join(tmp, str(n)), **settings)
                    self.assertEqual(rc, 0, said)
                    if windowed:
                        with PrivateDisplay() as display:
                            log, shown, status = run(home, arguments, display.name)
                    else:
                        log, shown, status = run(home, arguments)
                    self.assertEqual(status, "0", shown)
                    self.assertTrue(log.startswith("# renderer: "), log[:200])
                    self.check_log(log, arguments, names)
                    self.check_frames(log)
                    # What PTS shows of the run: the figures.
                    self.assertEqual(figure_lines(shown), figure_lines(log))
                    if shutil.which("shellcheck"):
                        lint = subprocess.run(["shellcheck", os.path.join(home, "quarble")],
                                              stdout=subprocess.PIPE, text=True)
                        self.assertEqual(lint.returncode, 0, lint.stdout)

    @unittest.skipUnless("offscreen" in PROGRAMS, "needs --offscreen")
    def test_runs_and_installs_that_cannot_be(self):
        with tempfile.TemporaryDirectory() as tmp:
            rc, said, home = install(os.path.join(tmp, "ok"),
                                     QUARBLE_PROGRAMS=os.path.dirname(PROGRAMS["offscreen"]))
            self.assertEqual(rc, 0, said)
            for arguments, message in [
                ("windowed short small", "the windowed run needs a display"),
                ("offscreen medium small", "the benchmark is long or short, not 'medium'"),
                ("offscreen short huge", "the size is full or small, not 'huge'"),
                ("onscreen short small", "the program is offscreen or windowed, not 'onscreen'"),
            ]:
                with self.subTest(arguments=arguments):
                    log, shown, status = run(home, arguments)
                    self.assertEqual(status, "1")
                    self.assertIn(message, shown)
                    self.assertEqual(figure_lines(log), {})
            installed = os.access("/usr/bin/quarble-offscreen", os.X_OK) and os.access("/usr/bin/quarble", os.X_OK)
            for n, (settings, rc_expected, message) in enumerate([
                ({"QUARBLE_DEB": os.path.join(tmp, "none.deb")}, 1, "QUARBLE_DEB: no such file"),
                ({"QUARBLE_SOURCE": tmp}, 1, "QUARBLE_SOURCE: not a Quarble source tree"),
                ({"QUARBLE_PROGRAMS": tmp}, 1, "no quarble in "),
                # Nothing said, the profile away from the sources: the package,
                # where one is installed.
                ({}, 0 if installed else 1,
                 "the installed package's programs" if installed else "no Quarble to install"),
            ]):
                with self.subTest(settings=settings):
                    rc, said, _ = install(os.path.join(tmp, str(n)), **settings)
                    self.assertEqual(rc, rc_expected, said)
                    self.assertIn(message, said)

    @unittest.skipUnless("windows" in PROGRAMS, "needs --windows")
    def test_windows_program_under_wine(self):
        with tempfile.TemporaryDirectory() as tmp:
            lines = os.path.join(tmp, "lines.txt")
            env = dict(os.environ, QUARBLE_RESULT_LINES=lines, QUARBLE_SHOT=os.path.join(tmp, "shot.png"))
            with PrivateDisplay() as display:
                env["DISPLAY"] = display.name
                done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "headless-run.sh"),
                                       PROGRAMS["windows"], "-q", "-b"], env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True, timeout=900)
            self.assertEqual(done.returncode, 0, done.stdout)
            with open(lines, encoding="utf-8", errors="replace") as f:
                log = f.read()
            self.assertTrue(log.startswith("# renderer: "), log[:200])
            self.check_log(log, "windowed short small", [SHORT])


# --- The XML against the elements, order and values of PTS's published
# schemas (pts-core/openbenchmarking.org/schemas/test-profile.xsd,
# results-parser.xsd and types.xsd), checked by hand: the schemas are GPL-3
# and this project's licence is MIT, so no copy of them is kept here. ---

INFORMATION = ["Title", "AppVersion", "Description", "ResultScale", "Proportion", "ResultQuantifier",
               "DisplayFormat", "SubTitle", "Executable", "TimesToRun", "IgnoreRuns",
               "InstallationAgreement", "PreInstallMessage", "PostInstallMessage"]
TEST_PROFILE = ["Version", "SupportedPlatforms", "SoftwareType", "TestType", "License", "Status",
                "SupportedArchitectures", "ExternalDependencies", "Extends", "RequiresRoot",
                "RequiresRootInstall", "RequiresDisplay", "RequiresNetwork", "InstallRequiresInternet",
                "RequiresInternet", "EnvironmentSize", "EnvironmentTestingSize", "EstimatedTimePerRun",
                "ProjectURL", "RepositoryURL", "RequiresCoreVersionMin", "RequiresCoreVersionMax",
                "InternalTags", "Maintainer", "AllowResultsSharing", "AutoSaveResults",
                "RemoveInstallDirectoryOnReinstall", "SystemDependencies"]
OPTION = ["DisplayName", "Identifier", "ArgumentPrefix", "ArgumentPostfix", "DefaultEntry", "Message", "Menu"]
ENTRY = ["Name", "Value", "Message"]
RESULTS_PARSER = ["OutputTemplate", "MatchToTestArguments", "ResultKey", "LineHint", "LineBeforeHint",
                  "LineAfterHint", "ResultBeforeString", "ResultAfterString", "StripFromResult",
                  "StripResultPostfix", "MultiMatch", "DivideResultBy", "DivideResultDivisor",
                  "MultiplyResultBy", "ResultScale", "ResultProportion", "DisplayFormat",
                  "ResultPrecision", "ArgumentsDescription", "AppendToArgumentsDescription",
                  "FileFormat", "TurnCharsToSpace", "DeleteOutputBefore", "DeleteOutputAfter", "Importance"]
ENUMS = {
    "Proportion": {"LIB", "HIB", "ABSTRACT", "", " "},
    "ResultProportion": {"LIB", "HIB", "ABSTRACT", "", " "},
    "TestType": {"System", "Processor", "Disk", "Graphics", "Memory", "Network", "OS", "Other"},
    "SoftwareType": {"BaseTestProfile", "Utility", "Simulator", "Scientific", "Benchmark", "Application",
                     "Game"},
    "License": {"Free", "Non-Free", "Retail", "Restricted"},
    "Status": {"Verified", "Unverified", "Private", "Broken", "Experimental", "Deprecated"},
    "DisplayFormat": {"NO_RESULT", "BAR_GRAPH", "LINE_GRAPH", "SCATTER_PLOT", "PASS_FAIL", "MULTI_PASS_FAIL",
                      "IMAGE_COMPARISON", "BAR_ANALYZE_GRAPH"},
}
BOOLEANS = {"RequiresRoot", "RequiresRootInstall", "RequiresDisplay", "RequiresNetwork",
            "InstallRequiresInternet", "RequiresInternet", "AllowResultsSharing", "AutoSaveResults",
            "RemoveInstallDirectoryOnReinstall"}
# The identifiers generate_extra_data knows.
EXTRA_DATA = {"libframetime-output", "libframetime-output-no-limit", "csv-dump-frame-latencies",
              "com-speeds-frame-latency-totals", "cpu-frames-space-delimited", "gpu-frames-space-delimited",
              "valve-source-frame-times", "csv-f1-frame-times", "csv-individual-frame-times"}


class Schema(unittest.TestCase):
    def in_order(self, element, allowed, required=(), repeated=()):
        """ELEMENT's children: known, in the schema's order, once each but for
        those it lets repeat."""
        names = [child.tag for child in element]
        for name in names:
            self.assertIn(name, allowed, element.tag)
        self.assertEqual(names, sorted(names, key=allowed.index), element.tag)
        once = [name for name in names if name not in repeated]
        self.assertEqual(len(once), len(set(once)), element.tag)
        for name in required:
            self.assertIn(name, names, element.tag)
        for child in element:
            text = child.text or ""
            if child.tag in ENUMS:
                self.assertIn(text, ENUMS[child.tag], child.tag)
            if child.tag in BOOLEANS:
                self.assertIn(text, ("TRUE", "FALSE"), child.tag)

    def test_test_definition(self):
        root = ET.parse(os.path.join(PROFILE, "test-definition.xml")).getroot()
        self.assertEqual(root.tag, "PhoronixTestSuite")
        self.in_order(root, ["TestInformation", "TestProfile", "TestSettings"], ["TestProfile"])
        info, profile = root.find("TestInformation"), root.find("TestProfile")
        self.in_order(info, INFORMATION)
        self.in_order(profile, TEST_PROFILE, ["Version"])
        self.assertRegex(profile.findtext("Version"), r"^[0-9]\.[0-9]{1,2}\.[0-9]{1,2}$")
        self.assertEqual(profile.findtext("Version"), project_version())
        self.assertEqual(info.findtext("AppVersion"), project_version())
        self.assertTrue(2 <= len(info.findtext("Title")) <= 50)
        self.assertLessEqual(len(info.findtext("Description")), 2048)
        self.assertLessEqual(len(profile.findtext("SupportedPlatforms")), 95)
        self.assertGreaterEqual(int(info.findtext("TimesToRun")), 1)
        self.assertGreaterEqual(int(profile.findtext("EstimatedTimePerRun")), 1)
        self.assertGreaterEqual(float(profile.findtext("EnvironmentSize")), 0)
        self.assertEqual((info.findtext("ResultScale"), info.findtext("Proportion")), ("M Tri/Sec", "HIB"))
        # A graphics test would otherwise need a display, off-screen runs too
        # (pts_test_profile::is_display_required).
        self.assertEqual((profile.findtext("TestType"), profile.findtext("RequiresDisplay")),
                         ("Graphics", "FALSE"))
        settings = root.find("TestSettings")
        self.in_order(settings, ["Default", "Option"], repeated=["Option"])
        values = []
        for option in settings.findall("Option"):
            self.in_order(option, OPTION, ["DisplayName"])
            self.assertGreaterEqual(len(option.find("Menu")), 1)
            for entry in option.find("Menu"):
                self.assertEqual(entry.tag, "Entry")
                self.in_order(entry, ENTRY)
            values.append([entry.findtext("Value") for entry in option.find("Menu")])
        # The run script's three words, in its order.
        self.assertEqual(values, [["offscreen", "windowed"], ["long", "short"], ["full", "small"]])

    def test_results_definition(self):
        root = ET.parse(os.path.join(PROFILE, "results-definition.xml")).getroot()
        self.assertEqual(root.tag, "PhoronixTestSuite")
        names = [child.tag for child in root]
        order = ["ResultsParser", "ImageParser", "SystemMonitor", "ExtraData"]
        self.assertEqual(names, sorted(names, key=order.index))
        for entry in root.findall("ResultsParser"):
            self.in_order(entry, RESULTS_PARSER, ["OutputTemplate"])
        for extra in root.findall("ExtraData"):
            self.assertEqual([child.tag for child in extra], ["Identifier"])
            self.assertIn(extra.findtext("Identifier"), EXTRA_DATA)
        # One entry per result line the manual page names.
        templates = [e["OutputTemplate"] for e in parser_entries()]
        self.assertEqual(templates, ["#_RESULT_# " + w for w in [SHORT] + phase_names()])

    def test_the_folder(self):
        # No downloads.xml: the downloads schema wants at least one Package,
        # and there is nothing to download.
        self.assertEqual(sorted(os.listdir(PROFILE)), ["install.sh", "results-definition.xml",
                                                       "test-definition.xml"])
        self.assertTrue(os.access(os.path.join(PROFILE, "install.sh"), os.X_OK))


def stop(signum, _frame):
    raise SystemExit(128 + signum)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, stop)
    unittest.main(argv=ARGV)
