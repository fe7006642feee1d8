#!/usr/bin/env python3
"""Several clients at once against `dds-ctl serve --simulate` while a 10 ms sweep runs, one
of them on the server's Unix socket and the others on TCP:
every command's reports reach the generator whole and in each client's order, the sweep's
points come in order, the server stays up, and its memory stays flat.

A sweep point is never lost but may be skipped by the writer's rule: when a point is still
waiting as the next one comes (the writer was held up for a whole interval: on a loaded
machine, by the scheduler), the newer replaces it, so the sweep keeps its time rather than
falling behind. A skip is accepted only where the log shows such a hold-up, and counted.

Usage: load_test.py DDS_CTL WORK_DIR [SECONDS]
"""

import os
import socket
import sys
import threading
import time

from serve_process import Server, log_path, written_reports

PLL_CLIENTS = 3
PUMP_MICROAMPS = [75, 100, 125]  # one per client: its pump bits tell its reports apart
MULTIPLIERS = list(range(4, 16))  # below 16 the multiplier keeps out of the pump bits
MHZ = 1_000_000_000
DWELL_MS = 10
STOP_MHZ = 150
# Query messages a client sends after each set message.
QUERIES_PER_SET = 9
# Memory growth allowed over the run, after the first second. The simulated generator keeps
# every report it receives (about 24 bytes each) for the tests: allowed on top.
MAX_GROWTH_KIB = 1024
SIMULATOR_BYTES_PER_REPORT = 32


class Connection:
    """On TCP to the port, or on the Unix socket at a path."""

    def __init__(self, port):
        if isinstance(port, str):
            self.socket = socket.socket(socket.AF_UNIX)
            self.socket.settimeout(10)
            self.socket.connect(port)
        else:
            self.socket = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.lines = self.socket.makefile("r", encoding="ascii", newline="\n")

    def ask(self, message):
        self.socket.sendall((message + "\n").encode("ascii"))
        return self.lines.readline().rstrip("\n")

    def close(self):
        self.socket.close()


def pll_client(port, index, stop, results):
    connection = Connection(port)
    sent = 0
    queries = 0
    try:
        while not stop.is_set():
            multiplier = MULTIPLIERS[sent % len(MULTIPLIERS)]
            answer = connection.ask(
                f"PLL:MULT {multiplier};PUMP {PUMP_MICROAMPS[index]};FS 400MHZ;*OPC?")
            if answer != "1":
                raise AssertionError(f"client {index}: *OPC? answered {answer!r}")
            sent += 1
            for _ in range(QUERIES_PER_SET):
                answer = connection.ask("FREQ?;POW?;:SYST:STAT?;:PLL:MULT?;*IDN?")
                if len(answer.split(";")) != 5:
                    raise AssertionError(f"client {index}: query answered {answer!r}")
                queries += 1
        if connection.ask("SYST:ERR?") != '0,"No error"':
            raise AssertionError(f"client {index}: errors queued")
    finally:
        connection.close()
    results[index] = sent
    results[("queries", index)] = queries


def watcher(connection, stop, results):
    asked = 0
    while not stop.is_set():
        answer = connection.ask("SWE:STAT?;:FREQ?;:SYST:STAT?;:SYST:ERR:COUN?").split(";")
        if answer[0] != "1" or answer[3] != "0":
            raise AssertionError(f"watcher: sweep stopped or errors: {answer}")
        asked += 1
    results["watcher"] = asked


def field(report, offset, size):
    data = bytes.fromhex(report)
    return int.from_bytes(data[offset:offset + size], "little")


def check_wire(reports, sent):
    """Splits the log into sweep points and PLL sets and checks both. The sweep is paced on a
    thread of its own, so a point may come between two sets of one message, never inside a
    set; the sets of one message stay together apart from points."""
    points = []
    messages = {index: [] for index in range(PLL_CLIENTS)}
    pll_reports = []

    for at, report in reports:
        if report.startswith("00 20"):
            if len(pll_reports) % 2:
                raise AssertionError(f"a set's reports were split: {pll_reports[-1]}, {report}")
            points.append((at, field(report, 2, 5) // MHZ))
            if field(report, 7, 2) != 1000:
                raise AssertionError(f"a sweep point at another power: {report}")
        elif report.startswith("00 12"):
            expected_fs = len(pll_reports) % 2 == 1
            if expected_fs != (report == "00 12 00 00 00 01 00 00 00"):
                raise AssertionError(f"a PLL report out of its pair: {report}")
            pll_reports.append(report)
        else:
            raise AssertionError(f"an unexpected report: {report}")
    if len(pll_reports) % 6:
        raise AssertionError(f"a message's sets were split: {len(pll_reports)} PLL reports")
    for start in range(0, len(pll_reports), 6):
        # From its PUMP on, a message's sets carry its client's pump.
        pumps = {field(pll_reports[start + k], 3, 1) >> 5 & 3 for k in (2, 4)}
        if len(pumps) != 1:
            raise AssertionError(f"another client's set inside a message at report {start}")
        pll = field(pll_reports[start + 4], 3, 1)
        messages[(pll >> 5) & 3].append((pll >> 1) & 0x0F)

    for index, multipliers in messages.items():
        expected = [MULTIPLIERS[k % len(MULTIPLIERS)] for k in range(sent[index])]
        if multipliers != expected:
            raise AssertionError(f"client {index}: {len(multipliers)} messages on the wire, "
                                 f"{sent[index]} sent, or out of order")

    if points[0][1] != 1:
        raise AssertionError(f"the sweep did not start at 1 MHz: {points[0]}")
    skipped = 0
    for (before, previous), (at, current) in zip(points, points[1:]):
        steps = (current - previous) % (STOP_MHZ - 1)  # the sweep runs 1 .. 149 MHz
        if steps == 1:
            continue
        if steps == 0 or at - before < (steps - 1) * DWELL_MS - 3:
            raise AssertionError(f"sweep point lost or out of order: {previous} MHz at "
                                 f"{before} ms, then {current} MHz at {at} ms")
        skipped += steps - 1
    return points, skipped


def main():
    dds_ctl, work = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    wire_log = log_path(work, "load_wire.log")
    server = Server(dds_ctl, wire_log, runtime=os.path.join(work, "load-runtime"))
    results = {}
    try:
        control = Connection(server.port)
        if control.ask("FREQ:STAR 1MHZ;STOP 150MHZ;:SWE:STEP 1MHZ;DWEL 10MS;POW 0;:INIT;"
                       "*OPC?") != "1":
            raise AssertionError("the sweep did not start")
        stop = threading.Event()
        # The first PLL client on the local socket: both transports on the one instrument.
        threads = [threading.Thread(target=pll_client,
                                    args=(server.local_path if i == 0 else server.port, i,
                                          stop, results))
                   for i in range(PLL_CLIENTS)]
        # The client that started the sweep watches it, so the server holds its 4 clients.
        threads.append(threading.Thread(target=watcher, args=(control, stop, results)))
        started = time.monotonic()
        for thread in threads:
            thread.start()
        time.sleep(1.0)
        rss_start = server.rss_kib()
        reports_at_start = len(written_reports(wire_log))
        rss_peak = rss_start
        while time.monotonic() - started < seconds:
            time.sleep(0.25)
            rss_peak = max(rss_peak, server.rss_kib())
        stop.set()
        for thread in threads:
            thread.join(timeout=20)
        elapsed = time.monotonic() - started
        rss_end = server.rss_kib()
        if len(results) != 2 * PLL_CLIENTS + 1:
            raise AssertionError(f"a client failed: {results}")
        if control.ask("ABOR;*OPC?") != "1":
            raise AssertionError("ABOR")
        control.close()
    finally:
        code = server.stop()
    if code != 0:
        raise AssertionError(f"dds-ctl serve ended with {code}")

    reports = written_reports(wire_log, with_times=True)
    points, skipped = check_wire(reports, results)
    sets = sum(results[i] for i in range(PLL_CLIENTS))
    queries = sum(results[("queries", i)] for i in range(PLL_CLIENTS)) + results["watcher"]
    simulator_kib = (len(reports) - reports_at_start) * SIMULATOR_BYTES_PER_REPORT // 1024
    print(f"load: {seconds:.0f} s, {PLL_CLIENTS} clients setting the PLL and querying (one on "
          f"the local socket), one "
          f"watching the sweep: {sets + queries} messages ({(sets + queries) / elapsed:.0f}/s; "
          f"{sets} with 3 sets and *OPC?, {queries} with 4 to 5 queries), {len(reports)} "
          f"reports written; {len(points)} sweep points ({len(points) / elapsed:.1f}/s) in "
          f"order, {skipped} skipped after a writer hold-up; server memory {rss_start} KiB after 1 s, {rss_end} KiB at "
          f"the end (simulated generator's log: about {simulator_kib} KiB of that), peak "
          f"{rss_peak} KiB")
    if rss_end - rss_start > MAX_GROWTH_KIB + simulator_kib:
        raise AssertionError("server memory grew")


if __name__ == "__main__":
    main()
