#!/usr/bin/python3
"""test_offscreen_manual.py PROGRAM: what `quarble-offscreen --help` prints
and its manual page's OPTIONS name the same options with the same values,
and each option's line of the help is word for word in the page's entry."""

import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PAGE = os.path.join(ROOT, "res", "quarble-offscreen.1.in")
PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else None


def help_options(text):
    """{option: (the option with its value, its description)} of a --help
    text: option lines start with "  -", descriptions stand in one column
    (where the first one set apart by two spaces or more stands), and run on
    in lines indented to it."""
    options, current, column = {}, None, None
    for line in text.split("\n"):
        if line.startswith("  -"):
            gap = re.match(r"  -.*? {2,}(?=\S)", line)
            if column is None and gap:
                column = len(gap.group(0))
            head, tail = line, ""
            # A description shares the line when the option ends short of its column.
            if column and len(line) > column and line[column - 1] == " " and line[column] != " ":
                head, tail = line[:column], line[column:]
            usage = " ".join(head.split())
            current = usage.split(" ", 1)[0]
            options[current] = [usage, tail.strip()]
        elif current and column and line.startswith(" " * column) and line.strip():
            options[current][1] = (options[current][1] + " " + line.strip()).strip()
        else:
            current = None
    return {name: tuple(value) for name, value in options.items()}


def roff_text(line):
    """A line of a manual page's source as the reader sees its words."""
    if line.startswith("."):
        macro, _, rest = line.partition(" ")
        args = [a.strip('"') for a in re.findall(r'"[^"]*"|\S+', rest)]
        if macro in (".B", ".I"):
            line = " ".join(args)
        elif macro in (".BR", ".RB", ".BI", ".IB", ".IR", ".RI"):
            line = "".join(args)
        else:
            return ""
    line = re.sub(r"\\f[BIRP]", "", line)
    for escape, text in (("\\-", "-"), ("\\(lq", '"'), ("\\(rq", '"'), ("\\&", "")):
        line = line.replace(escape, text)
    return line


def page_options(text):
    """{option: (the option with its value, its entry's text)} of the OPTIONS
    section of a manual page's source: each .TP's tag line and the lines
    after it, up to the next paragraph."""
    section = text.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    options, current = {}, None
    lines = iter(section.split("\n"))
    for line in lines:
        if line.startswith(".TP"):
            usage = " ".join(roff_text(next(lines, "")).split())
            current = usage.split(" ", 1)[0]
            options[current] = [usage, ""]
        elif line.startswith((".PP", ".SH")):
            current = None
        elif current:
            options[current][1] = " ".join((options[current][1] + " " + roff_text(line)).split())
    return {name: tuple(value) for name, value in options.items()}


def words(text):
    return re.findall(r"[a-z0-9]+", text.lower())


def says(entry, description):
    """Whether the entry holds the description's words, in order, together."""
    want, have = words(description), words(entry)
    return bool(want) and any(have[i:i + len(want)] == want for i in range(len(have) - len(want) + 1))


def mismatches(help_text, page_text):
    """What a reader of the one finds otherwise in the other."""
    helped, paged = help_options(help_text), page_options(page_text)
    found = []
    for name in sorted(set(helped) | set(paged)):
        if name not in paged:
            found.append("not in the page: " + name)
        elif name not in helped:
            found.append("not in --help: " + name)
        elif helped[name][0] != paged[name][0]:
            found.append("value: --help '%s', page '%s'" % (helped[name][0], paged[name][0]))
        elif not says(paged[name][1], helped[name][1]):
            found.append("described otherwise: " + name)
    return found


class HelpAndPage(unittest.TestCase):
    @unittest.skipUnless(PROGRAM, "give the program: test_offscreen_manual.py PROGRAM")
    def test_help_and_page_name_the_same_options_alike(self):
        run = subprocess.run([PROGRAM, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             universal_newlines=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(PAGE, encoding="utf-8") as f:
            page = f.read()
        helped = help_options(run.stdout)
        # Every option the program reads, with the values of those that take one.
        self.assertEqual(sorted(usage for usage, _ in helped.values()),
                         sorted(["-b", "-B", "-q", "--frames N", "--size WxH", "--keys TEXT",
                                 "--png FILE", "--validate", "--record-checks DIR", "--device N",
                                 "--frame-end finish | copy", "--frame-log NAME", "--time-limit S", "--help",
                                 "--version"]))
        self.assertEqual(mismatches(run.stdout, page), [])


class TheComparison(unittest.TestCase):
    HELP = ("usage: x -b\n\n"
            "  -b             run the short\n"
            "                 benchmark, then end\n"
            "  --size WxH     the size (default 952x722)\n"
            "  --time-limit S stop after S seconds\n"
            "  --frame-end finish | copy\n"
            "                 how a frame ends\n")
    PAGE = (".TH X 1\n.SH OPTIONS\n.TP\n.B \\-b\nRun the short benchmark,\nthen end.\nMore.\n"
            ".TP\n.B \\-\\-size \\fIW\\fPx\\fIH\\fP\nThe size (default 952x722).\n"
            ".TP\n.BI \\-\\-time\\-limit \" S\"\nStop after S seconds.\n"
            ".TP\n.BR \\-\\-frame\\-end \" finish | copy\"\nHow a frame ends.\n"
            ".PP\nNot an entry.\n.SH NEXT\n")

    def test_the_texts_read_as_a_reader_reads_them(self):
        self.assertEqual(help_options(self.HELP), {
            "-b": ("-b", "run the short benchmark, then end"),
            "--size": ("--size WxH", "the size (default 952x722)"),
            "--time-limit": ("--time-limit S", "stop after S seconds"),
            "--frame-end": ("--frame-end finish | copy", "how a frame ends")})
        self.assertEqual(page_options(self.PAGE), {
            "-b": ("-b", "Run the short benchmark, then end. More."),
            "--size": ("--size WxH", "The size (default 952x722)."),
            "--time-limit": ("--time-limit S", "Stop after S seconds."),
            "--frame-end": ("--frame-end finish | copy", "How a frame ends.")})
        self.assertEqual(mismatches(self.HELP, self.PAGE), [])

    def test_a_difference_is_found(self):
        cases = [
            # (what the help says instead, what is found)
            (("  --size WxH     the size (default 952x722)\n",
              "  --size WxH     the size (default 640x480)\n"), ["described otherwise: --size"]),
            (("--time-limit S stop", "--time-limit T stop"),
             ["value: --help '--time-limit T', page '--time-limit S'"]),
            (("  -b             run the short\n                 benchmark, then end\n", ""),
             ["not in --help: -b"]),
            (("how a frame ends\n", "how a frame ends\n  --png FILE     write the picture\n"),
             ["not in the page: --png"]),
            (("run the short\n", "run the long\n"), ["described otherwise: -b"]),
        ]
        for (old, new), found in cases:
            with self.subTest(new=new):
                self.assertIn(old, self.HELP)
                self.assertEqual(mismatches(self.HELP.replace(old, new), self.PAGE), found)


if __name__ == "__main__":
    unittest.main()
