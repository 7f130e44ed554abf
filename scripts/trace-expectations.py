#!/usr/bin/python3
"""trace-expectations.py COMMAND ...: the pictures and the expectations file
of scripts/trace.sh.

  checksum PNG               the picture's checksum as Mesa's trace replayer
                             makes it: the MD5 of its pixels as Pillow reads
                             them (RGB rows, top first), in hex
  same REPLAYED PROGRAM [--flip]
                             0 when the replay's picture has the program's
                             own picture's pixels (--flip: upside down, for a
                             trace drawn with the origin at the top), else 1
                             and how many pixels differ
  renderer STATE.json        GL_RENDERER and GL_VERSION of a replayer's state
                             dump, one line each
  write FILE [--comment TEXT]...
                             writes FILE whole from lines "TRACE DEVICE
                             CHECKSUM" on standard input, in the layout of
                             Mesa's traces files (a mapping from trace to
                             device to checksum); each comment a line above
  expected FILE DEVICE       each trace FILE names with its checksum for
                             DEVICE, "TRACE CHECKSUM" a line
"""

import hashlib
import json
import os
import re
import sys
import tempfile

from PIL import Image, ImageChops


def checksum(path):
    # The pixels as they stand in the file, as the replayer takes them: the
    # replayer's pictures are RGB, and a converted picture would hash alike
    # only by chance.
    with Image.open(path) as image:
        return hashlib.md5(image.tobytes()).hexdigest()


def differing_pixels(replayed, program, flip):
    with Image.open(replayed) as a, Image.open(program) as b:
        a, b = a.convert("RGB"), b.convert("RGB")
        if flip:
            a = a.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
        if a.size != b.size:
            return None
        difference = ImageChops.difference(a, b).convert("L")
        return sum(1 for value in difference.getdata() if value)


def renderer(path):
    with open(path, encoding="utf-8") as f:
        # The dump holds strings as the GL left them, control characters included.
        state = json.loads(f.read(), strict=False)
    parameters = state.get("parameters", {})
    return [str(parameters.get("GL_RENDERER", "unknown")), str(parameters.get("GL_VERSION", "unknown"))]


# Names and checksums as the file holds them plainly, without quotes.
PLAIN = re.compile(r"^[A-Za-z0-9_.\-/]+$")


def expectations_text(entries, comments):
    """The file's text: entries are (trace, device, checksum) in order."""
    lines = ["%YAML 1.2", "---"]
    lines += ["# " + c if c else "#" for c in comments]
    lines.append("traces:")
    traces = {}
    for trace, device, value in entries:
        for word in (trace, device, value):
            if not PLAIN.match(word):
                raise ValueError("not a plain name: %r" % word)
        traces.setdefault(trace, []).append((device, value))
    for trace, devices in traces.items():
        lines.append("  %s:" % trace)
        for device, value in devices:
            lines.append("    %s:" % device)
            lines.append("      checksum: %s" % value)
    return "\n".join(lines) + "\n"


def write_whole(path, text):
    """Writes path whole or not at all: a file of its own beside it first."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def expected(path, device):
    """(trace, checksum) for each trace the file names with a checksum for device."""
    import yaml
    with open(path, encoding="utf-8") as f:
        document = yaml.safe_load(f)
    traces = (document or {}).get("traces") or {}
    found = []
    for trace, devices in traces.items():
        entry = (devices or {}).get(device) or {}
        if "checksum" in entry:
            found.append((str(trace), str(entry["checksum"])))
    return found


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) >= 2 else 2
    command, args = argv[1], argv[2:]
    if command == "checksum" and len(args) == 1:
        print(checksum(args[0]))
        return 0
    if command == "same" and len(args) in (2, 3) and args[2:] in ([], ["--flip"]):
        count = differing_pixels(args[0], args[1], len(args) == 3)
        if count == 0:
            return 0
        print("the sizes differ" if count is None else "%d pixels differ" % count)
        return 1
    if command == "renderer" and len(args) == 1:
        print("\n".join(renderer(args[0])))
        return 0
    if command == "write" and len(args) % 2 == 1 and all(a == "--comment" for a in args[1::2]):
        entries = [tuple(line.split()) for line in sys.stdin if line.strip()]
        if not entries or any(len(e) != 3 for e in entries):
            print("write: no lines of three words on standard input", file=sys.stderr)
            return 1
        write_whole(args[0], expectations_text(entries, args[2::2]))
        return 0
    if command == "expected" and len(args) == 2:
        for trace, value in expected(args[0], args[1]):
            print(trace, value)
        return 0
    print("trace-expectations.py: bad command line; --help says what it takes", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
