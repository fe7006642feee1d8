"""What the SCPI benchmarks share: starting a program that serves SCPI, and percentiles."""

import re
import subprocess
import time


def start_server(argv, env):
    """Starts a program that says its SCPI port on stderr; returns (process, port)."""
    process = subprocess.Popen(argv, stderr=subprocess.PIPE, env=env, text=True)
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        line = process.stderr.readline()
        if not line:
            break
        found = re.search(r"SCPI server on \S+ port (\d+)", line)
        if found:
            return process, int(found.group(1))
    process.kill()
    raise RuntimeError(f"{argv[0]} did not say its port")


def percentile(values, fraction):
    """The value at fraction of the way through values, by nearest rank."""
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(fraction * (len(ordered) - 1)))))
    return ordered[index]
