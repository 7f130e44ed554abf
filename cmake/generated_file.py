"""Writing a file the build generates: whole or not at all.

The text goes into a temporary file of this run's own, beside the output,
and is renamed over the output only when it is complete. A reader (the
compiler, make checking a time stamp) never sees half a file, a run stopped
half-way leaves the old output as it was, and two runs at once cannot take
each other's temporary file.
"""
import os
import tempfile


def write_whole(output, text):
    folder = os.path.dirname(os.path.abspath(output))
    fd, temporary = tempfile.mkstemp(prefix=os.path.basename(output) + ".", suffix=".tmp",
                                     dir=folder)
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
        # mkstemp makes the file readable by its owner only; an output
        # gets the permissions any new file would.
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, output)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
