#!/usr/bin/python3
"""test_readme_header.py PROGRAM: the run header the README shows as an
example names the same fields, in the same order, as the first line that
`quarble-offscreen -b -q` writes, so that the example follows the program
when a field is added."""

import os
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else None


def header_fields(line):
    """The field names of a run header line, in order: "# a: 1 | b c: 2"
    names a and b c."""
    if not line.startswith("# "):
        return []
    return [field.split(":", 1)[0].strip() for field in line[2:].split(" | ")]


def readme_headers(text):
    """Each run header in the README's fenced code blocks, as written there."""
    headers, fence = [], False
    for line in text.split("\n"):
        stripped = line.strip()
        if stripped.startswith("```"):
            fence = not fence
        elif fence and stripped.startswith("# renderer: "):
            headers.append(stripped)
    return headers


class Reading(unittest.TestCase):
    def test_fields_are_read_as_a_reader_reads_them(self):
        self.assertEqual(header_fields("# renderer: a (b: c) | build type: Release | heap: x=1"),
                         ["renderer", "build type", "heap"])
        self.assertEqual(header_fields("Quarble Marks (M Tri/Sec)"), [])

    def test_only_headers_in_code_blocks_count(self):
        text = ("# renderer: in prose\n\n  ```\n  # renderer: x | client: 1x1\n  2.77 Display List\n"
                "  ```\n`# renderer: inline`\n")
        self.assertEqual(readme_headers(text), ["# renderer: x | client: 1x1"])


@unittest.skipIf(PROGRAM is None, "needs the off-screen program's path")
class ReadmeHeader(unittest.TestCase):
    def test_the_example_names_the_programs_fields_in_order(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            examples = readme_headers(f.read())
        self.assertEqual(len(examples), 1, "the README shows one run header")
        run = subprocess.run([PROGRAM, "-b", "-q"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             universal_newlines=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        first = run.stdout.split("\n", 1)[0]
        written = header_fields(first)
        self.assertGreater(len(written), 6, first)
        self.assertEqual(header_fields(examples[0]), written)


if __name__ == "__main__":
    unittest.main()
