#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Round trips of a PyVISA client (pyvisa-py, TCPIP::HOST::PORT::SOCKET, which leaves
Nagle's algorithm on) through dds-ctl serve and through the window (dds-panel --scpi), each
on its simulated generator.

Usage: scpi_latency.py DDS_CTL DDS_PANEL [PAIRS]

For each program: PAIRS write("FREQ ...") + query("*OPC?") pairs, then PAIRS *IDN? and
SYST:STAT? queries; prints p50, p99 and worst in ms. Exits 1 when a write+*OPC? pair misses
the goal (p50 under 1 ms, p99 under 5 ms).
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import pyvisa

from scpi_programs import percentile, start_server

GOAL = {"p50_ms": 1.0, "p99_ms": 5.0}
WARM_UP = 20


def stop(process):
    process.send_signal(signal.SIGINT if "dds-ctl" in process.args[0] else signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def timed(count, action):
    """Milliseconds of each of count calls, sorted."""
    times = []
    for i in range(count):
        start = time.perf_counter()
        action(i)
        times.append((time.perf_counter() - start) * 1000)
    return sorted(times)


def measure(port, pairs):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET", read_termination="\n",
                            write_termination="\n", timeout=5000)
    try:
        def pair(i):
            inst.write(f"FREQ {10 + i % 50}MHZ")
            if inst.query("*OPC?") != "1":
                raise RuntimeError("*OPC? did not answer 1")

        timed(WARM_UP, pair)
        if inst.query("SYST:ERR?") != '0,"No error"':
            raise RuntimeError("the sets raised an error")
        return {
            "write+*OPC?": timed(pairs, pair),
            "*IDN?": timed(pairs, lambda i: inst.query("*IDN?")),
            "SYST:STAT?": timed(pairs, lambda i: inst.query("SYST:STAT?")),
        }
    finally:
        inst.close()
        rm.close()


def main():
    dds_ctl, dds_panel = sys.argv[1], sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    ok = True
    with tempfile.TemporaryDirectory() as runtime:
        # A lock folder of its own: another program's simulated generator is no concern here.
        env["XDG_RUNTIME_DIR"] = runtime
        programs = [
            ("dds-ctl serve", [dds_ctl, "serve", "--simulate", "--port", "0"]),
            ("dds-panel --scpi", [dds_panel, "--simulate", "--scpi=0"]),
        ]
        print(f"SCPI round trips, PyVISA (pyvisa-py socket, Nagle on), {pairs} of each, ms")
        print(f"{'program':<18} {'what':<12} {'p50':>7} {'p99':>7} {'worst':>7}")
        for name, argv in programs:
            process, port = start_server(argv, env)
            try:
                results = measure(port, pairs)
            finally:
                stop(process)
            for what, times in results.items():
                p50, p99 = percentile(times, 0.50), percentile(times, 0.99)
                print(f"{name:<18} {what:<12} {p50:7.3f} {p99:7.3f} {times[-1]:7.3f}")
                if what == "write+*OPC?" and (p50 >= GOAL["p50_ms"] or p99 >= GOAL["p99_ms"]):
                    ok = False
    print(f"goal for write+*OPC?: p50 < {GOAL['p50_ms']} ms, p99 < {GOAL['p99_ms']} ms:",
          "met" if ok else "missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
