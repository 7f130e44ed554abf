#!/usr/bin/python3
"""The README and docs/: every relative link and image resolves (the file,
and the heading a #fragment names in a Markdown file), and the README's key
table lists the same keys, in the same rows, as the manual page's KEYS; and
docs/commands.md lists every setting a script reads from its environment."""

import glob
import os
import re
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def prose(text):
    """The text outside fenced code blocks and inline code."""
    out, fence = [], False
    for line in text.split("\n"):
        if line.lstrip().startswith("```"):
            fence = not fence
            continue
        if not fence:
            out.append(re.sub(r"`[^`]*`", "", line))
    return out


def anchors(path):
    """The fragments of a Markdown file's headings, as rendered pages name them."""
    with open(path, encoding="utf-8") as f:
        found = set()
        for line in prose(f.read()):
            m = re.match(r"#+ (.*)", line)
            if m:
                slug = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower())
                found.add(slug.replace(" ", "-"))
        return found


def broken_links(path):
    """Each relative link or image in a Markdown file that leads nowhere."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    broken = []
    for line in prose(text):
        for target in LINK.findall(line):
            if re.match(r"[a-z]+:", target):
                continue
            name, _, fragment = target.partition("#")
            dest = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
            if not os.path.exists(dest):
                broken.append(target)
            elif fragment and dest.endswith(".md") and fragment not in anchors(dest):
                broken.append(target)
    return broken


def readme_keys(text):
    """The rows of the README's key table, each as its tuple of keys."""
    section = text.split("\n## Keys\n", 1)[1].split("\n## ", 1)[0]
    rows = []
    for line in section.split("\n"):
        cells = line.split("|")
        if len(cells) < 3 or not cells[1].strip() or cells[1].strip() in ("key", "---"):
            continue
        first = cells[1].strip()
        rows.append(tuple(["space"] if first == "space" else re.findall(r"`([^`]+)`", first)))
    return rows


def man_keys(text):
    """The rows of the manual page's KEYS section, each as its tuple of keys."""
    section = text.split("\n.SH KEYS\n", 1)[1].split("\n.SH ", 1)[0]
    lines = section.split("\n")
    rows = []
    for i, line in enumerate(lines):
        if line.startswith(".TP") and i + 1 < len(lines):
            tag = lines[i + 1]
            if tag.startswith(".BR "):
                words = re.findall(r'"[^"]*"|\S+', tag[4:])
                keys = [w for w in words if not w.startswith('"')]
            else:
                keys = [tag[3:].strip()]
            rows.append(tuple(k.replace("\\-", "-") for k in keys))
    return rows


class Links(unittest.TestCase):
    def test_readme_and_docs_resolve(self):
        files = [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
        self.assertGreater(len(files), 1)
        for path in files:
            with self.subTest(path=os.path.relpath(path, ROOT)):
                self.assertEqual(broken_links(path), [])

    def test_the_check_finds_what_leads_nowhere(self):
        cases = [
            # (text of a/page.md, what is broken)
            ("[there](other.md)", []),
            ("![chart](chart.png)", []),
            ("[up](../top.md#top-heading)", []),
            ("[here](#a-heading-here)", []),
            ("[web](https://example.org/x.md)", []),
            ("`[not a link](gone.md)`", []),
            ("```\n[not a link](gone.md)\n```", []),
            ("[gone](gone.md)", ["gone.md"]),
            ("![gone](gone.png)", ["gone.png"]),
            ("[moved](other.md#a-heading-here)", ["other.md#a-heading-here"]),
            ("[moved](#elsewhere)", ["#elsewhere"]),
            ("[old place](page.md) and [new](../a/gone.md)", ["../a/gone.md"]),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "a"))
            for name, text in (("a/other.md", "# Other\n"), ("a/chart.png", ""), ("top.md", "# Top heading\n")):
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(text)
            page = os.path.join(tmp, "a", "page.md")
            for text, broken in cases:
                with self.subTest(text=text):
                    with open(page, "w", encoding="utf-8") as f:
                        f.write("## A heading, here\n\n" + text + "\n")
                    self.assertEqual(broken_links(page), broken)


class Keys(unittest.TestCase):
    def test_readme_and_manual_page_list_the_same_keys(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = readme_keys(f.read())
        with open(os.path.join(ROOT, "res", "quarble.1.in"), encoding="utf-8") as f:
            man = man_keys(f.read())
        self.assertGreater(len(readme), 20)
        # F1 and F2 belong to the native program only; the README names them
        # below its table.
        self.assertEqual(man[-2:], [("F1",), ("F2",)])
        self.assertEqual(readme, man[:-2])

    def test_the_rows_read_as_a_reader_reads_them(self):
        man = ('.TH X\n.SH KEYS\n.TP 12\n.B Esc\nExit.\n.TP\n.BR + " / " \\-\nMore.\n'
               '.TP\n.BR X " / " x ", " Y " / " y\nMove.\n.SH OUTPUT\n')
        readme = ('\n## Keys\n\n| key | what |\n|---|---|\n| `Esc` | exit |\n| space | stop |\n'
                  '| `X` / `x`, `Y` / `y` | move |\n\n## Next\n')
        self.assertEqual(man_keys(man), [("Esc",), ("+", "-"), ("X", "x", "Y", "y")])
        self.assertEqual(readme_keys(readme), [("Esc",), ("space",), ("X", "x", "Y", "y")])


# Variables the scripts hand to one another, never set by a user.
INTERNAL = {"QUARBLE_CHILD", "QUARBLE_EXIT_HOOK", "QUARBLE_XVFB_PID", "QUARBLE_WINE_STARTED",
            "QUARBLE_RUN_BUILD", "QUARBLE_ROOT"}
# A variable read with a fallback: ${NAME:-...}, ${NAME-...}, ${NAME:+...}.
READ_WITH_DEFAULT = re.compile(r"\$\{((?:QUARBLE|OVERHEAD|SOAK|STORM)_[A-Z0-9_]+|[A-Z][A-Z0-9_]*)"
                               r":?[-+]")


def settings_read(paths):
    """The settings that shell scripts read with a fallback, by name."""
    names = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            names |= set(READ_WITH_DEFAULT.findall(f.read()))
    return {name for name in names if re.match(r"(QUARBLE|OVERHEAD|SOAK|STORM)_", name)} - INTERNAL


class Settings(unittest.TestCase):
    def test_every_setting_a_script_reads_is_documented(self):
        paths = [p for p in glob.glob(os.path.join(ROOT, "scripts", "**", "*"), recursive=True)
                 if p.endswith(".sh")] + glob.glob(os.path.join(ROOT, "tests", "e2e", "*.sh")) \
            + glob.glob(os.path.join(ROOT, "packaging", "**", "*.sh"), recursive=True)
        names = settings_read(paths)
        # The ones a user meets first, so that a broken search finds nothing.
        self.assertLessEqual({"QUARBLE_ARCH", "QUARBLE_SHOTS", "QUARBLE_BENCH_LIMIT"}, names)
        with open(os.path.join(ROOT, "docs", "commands.md"), encoding="utf-8") as f:
            documented = set(re.findall(r"^\| `([A-Z][A-Z0-9_]*)` \|", f.read(), re.M))
        self.assertEqual(set(), names - documented)

    def test_the_search_finds_reads_with_a_fallback_only(self):
        page = ('x=${QUARBLE_ONE:-1} y="${OVERHEAD_TWO-2}" z=${QUARBLE_THREE:+3} '
                '$QUARBLE_PLAIN ${QUARBLE_CHILD:-} ${HOME:-/}')
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.sh")
            with open(path, "w", encoding="utf-8") as f:
                f.write(page)
            self.assertEqual({"QUARBLE_ONE", "OVERHEAD_TWO", "QUARBLE_THREE"}, settings_read([path]))


if __name__ == "__main__":
    unittest.main()
