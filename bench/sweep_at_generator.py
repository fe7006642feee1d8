#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A 10 ms sweep started over SCPI, timed at the generator, through dds-ctl serve and through
the window (dds-panel --scpi), each without and with two busy processes beside it.

Usage: sweep_at_generator.py DDS_CTL DDS_PANEL WORK_DIR [SECONDS]

The programs run on their simulated generator with a wire log; the time of each output
setting in the log is when the writer thread handed it to the generator. Prints points/s,
p50, p99 and worst interval, and the priority the sweep got, for the four runs; exits 1 when
a run misses the goal (at least 99.5 points/s, p99 at most 11 ms, worst at most 13 ms).
Run as root, it adds the loaded runs as an unprivileged user without RealtimeKit, where the
sweep keeps normal priority, for comparison (no goal for those).
"""
import os
import signal
import socket
import subprocess
import sys
import time

from scpi_programs import percentile, start_server

INTERVAL_MS = 10
# How each kind of sweep is started over SCPI; the list and log sweeps run once through their
# points again and again (until stopped), as the step sweep does.
LIST_POINTS = ",".join(f"{mhz}MHZ" for mhz in range(1, 150))
LIST_POWERS = ",".join("0" for _ in range(1, 150))
STARTS = {
    "step": f"FREQ:STAR 1MHZ;STOP 150MHZ;:SWE:STEP 1MHZ;DWEL {INTERVAL_MS}MS;:SWE:POW 0;:INIT",
    "log": f"FREQ:STAR 1MHZ;STOP 200MHZ;:SWE:POIN 200;SPAC LOG;DWEL {INTERVAL_MS}MS;:INIT",
    "list": f"FREQ:MODE LIST;:LIST:FREQ {LIST_POINTS};:LIST:POW {LIST_POWERS};:LIST:DWEL {INTERVAL_MS}MS;:INIT",
}
GOAL = {"points_per_s": 99.5, "p99_ms": 11.0, "worst_ms": 13.0}


def ask(port, message):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as client:
        client.sendall(message.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = client.recv(4096)
            if not chunk:
                break
            answer += chunk
        return answer.decode().strip()


def busy_processes(count):
    # Each spins one core at normal priority, as a compiler or a browser tab would.
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def sweep_times(log_path):
    """Times (ms) of the output settings in the log, and the priority line."""
    times, priority = [], "not said"
    with open(log_path, encoding="utf-8") as log:
        for line in log:
            parts = line.split()
            if len(parts) >= 3 and parts[1] == "#" and "sweep thread priority:" in line:
                priority = line.split("priority:", 1)[1].strip()
            if len(parts) == 11 and parts[1] == ">" and parts[3] == "20":
                times.append(int(parts[0]))
    return times, priority


NOBODY = 65534


def run(label, argv, work, seconds, load, unprivileged=False, sweep="step"):
    kind = sweep + "-" + ("loaded" if load else "idle") + ("-normal" if unprivileged else "")
    log_path = os.path.join(work, f"sweep-{label}-{kind}.log")
    if os.path.exists(log_path):
        os.remove(log_path)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", work)
    if unprivileged:
        # No SCHED_FIFO for it and, without a system bus, no RealtimeKit: normal priority.
        os.chown(work, NOBODY, NOBODY)
        env["XDG_RUNTIME_DIR"] = work
        env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=/nonexistent"
        argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + argv
    process, port = start_server(argv + ["--wire-log", log_path], env)
    busy = busy_processes(2 if load else 0)
    try:
        time.sleep(1.0)  # the first status report
        answer = ask(port, STARTS[sweep] + ";:SWE:STAT?")
        if answer != "1":
            raise RuntimeError(f"{label}: the sweep did not start ({answer})")
        time.sleep(seconds)
        ask(port, "ABOR;*OPC?")
    finally:
        for p in busy:
            p.kill()
        process.send_signal(signal.SIGTERM if label == "window" else signal.SIGINT)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
    times, priority = sweep_times(log_path)
    # The wire log counts whole milliseconds: the sweep's first and last second are left out.
    times = [t for t in times if times[0] + 1000 <= t <= times[-1] - 1000]
    gaps = [b - a for a, b in zip(times, times[1:])]
    span_s = (times[-1] - times[0]) / 1000.0
    result = {
        "points_per_s": (len(times) - 1) / span_s,
        "p50_ms": percentile(gaps, 0.50),
        "p99_ms": percentile(gaps, 0.99),
        "worst_ms": max(gaps),
    }
    met = (result["points_per_s"] >= GOAL["points_per_s"] and
           result["p99_ms"] <= GOAL["p99_ms"] and result["worst_ms"] <= GOAL["worst_ms"])
    verdict = "(no goal)" if unprivileged else ("met" if met else "MISSED")
    print(f"  {sweep:4} {label:6} {'2 busy' if load else 'idle':6}"
          f"  {result['points_per_s']:7.2f} points/s"
          f"  p50 {result['p50_ms']:3d} ms  p99 {result['p99_ms']:3d} ms"
          f"  worst {result['worst_ms']:3d} ms  {verdict}  ({priority})")
    return met or unprivileged


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    dds_ctl, dds_panel, work = sys.argv[1:4]
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    os.makedirs(work, exist_ok=True)
    programs = {
        "serve": [dds_ctl, "serve", "--simulate", "--port", "0"],
        "window": [dds_panel, "--simulate", "--scpi=0"],
    }
    print(f"sweep at the generator: {INTERVAL_MS} ms over SCPI for {seconds} s, "
          f"{os.cpu_count()} cores (goal: >= {GOAL['points_per_s']} points/s, "
          f"p99 <= {GOAL['p99_ms']:.0f} ms, worst <= {GOAL['worst_ms']:.0f} ms)")
    ok = True
    for load in (False, True):
        for label, argv in programs.items():
            ok &= run(label, argv, work, seconds, load)
    for sweep in ("log", "list"):
        for label, argv in programs.items():
            ok &= run(label, argv, work, seconds, True, sweep=sweep)
    if os.geteuid() == 0:
        normal = os.path.join(work, "unprivileged")
        os.makedirs(normal, exist_ok=True)
        for label, argv in programs.items():
            run(label, [os.path.abspath(a) if os.path.exists(a) else a for a in argv], normal,
                seconds, True, unprivileged=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
