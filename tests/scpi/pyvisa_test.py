#!/usr/bin/env python3
"""A real SCPI client against `dds-ctl serve --simulate`: PyVISA with its pure-Python backend
identifies the instrument, sets frequency and power, reads them back, provokes errors, reads
the error queue, and the wire log shows what reached the generator.

Usage: pyvisa_test.py DDS_CTL WORK_DIR
"""

import signal
import socket
import statistics
import subprocess
import sys
import time

import pyvisa

from serve_process import Server, log_path, wait_until, written_reports

SOFTWARE = "00 32 00 00 00 00 00 00 00"
INTERNAL = "00 12 01 00 00 00 00 00 00"


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("  ok:", what)


def check_command_line(dds_ctl):
    for arguments, message in [
        (["--port", "70000"], "port '70000' is not a port number (allowed: 0 to 65535)"),
        (["--listen", "example"], "listen address 'example' is not an IP address"),
        (["--allow", "10.0.0.0/33"], "--allow: '10.0.0.0/33' is not an address prefix"),
    ]:
        run = subprocess.run([dds_ctl, "serve", "--simulate"] + arguments, capture_output=True,
                             text=True, timeout=10)
        check(run.returncode == 2 and message in run.stderr, f"serve {' '.join(arguments)}: 2")
    # An address other than loopback is said at start.
    # Not announced: this test runs on the host's network.
    server = subprocess.Popen([dds_ctl, "serve", "--simulate", "--listen", "0.0.0.0", "--port",
                               "0", "--no-announce"], stderr=subprocess.PIPE, text=True)
    first = server.stderr.readline()
    second = server.stderr.readline()
    server.send_signal(signal.SIGINT)
    code = server.wait(timeout=10)
    check("SCPI server on 0.0.0.0 port" in first and "listening beyond this computer" in second
          and "--allow" in second and code == 0, "serve --listen 0.0.0.0 says so on stderr")


def check_allow(dds_ctl, work):
    """--allow: a client from outside the prefixes is closed at once and named on stderr; one
    inside is served."""
    for allow, served in [("10.0.0.0/8", False), ("127.0.0.0/8", True)]:
        server = Server(dds_ctl, log_path(work, "allow_wire.log"), "--allow", allow)
        try:
            with socket.create_connection(("127.0.0.1", server.port), timeout=5) as client:
                try:
                    client.sendall(b"*IDN?\n")
                    answer = client.recv(4096)
                except ConnectionResetError:
                    answer = b""
        finally:
            code = server.stop()
        said = "".join(server.stderr)
        refused = "refused a client from 127.0.0.1: not in --allow" in said
        check(code == 0 and f"clients accepted only from {allow}" in said,
              f"--allow {allow} is said at start")
        if served:
            check(answer.startswith(b"dds-panel,") and not refused, f"--allow {allow} serves 127.0.0.1")
        else:
            check(answer == b"" and refused, f"--allow {allow} refuses 127.0.0.1, said on stderr")


def check_one_error_queue(rm, port):
    """A connection per command, as lxi-tools and shell scripts do: the error one caused is
    read by the next."""
    def one_shot(command, query):
        inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET", read_termination="\n",
                                write_termination="\n", timeout=5000)
        try:
            if query:
                return inst.query(command)
            inst.write(command)
            return None
        finally:
            inst.close()

    one_shot("*CLS", False)
    one_shot("FREQ 500MHZ", False)
    check(wait_until(lambda: one_shot("SYST:ERR:COUN?", True) == "1"),
          "an error stays after its connection closed")
    check(one_shot("SYST:ERR?", True) == '-222,"Data out of range;frequency 500 MHz not in 1 '
          'to 200 MHz"', "the next connection reads it")


def check_lan_client(dds_ctl, work):
    server = Server(dds_ctl, log_path(work, "pyvisa_lan_wire.log"))
    try:
        rm = pyvisa.ResourceManager("@py")
        inst = rm.open_resource(f"TCPIP::127.0.0.1::{server.port}::SOCKET",
                                read_termination="\n", write_termination="\n", timeout=5000)
        check_write_then_query(inst)
        check_one_error_queue(rm, server.port)
        inst.close()
        rm.close()
    finally:
        code = server.stop()
    check(code == 0, "dds-ctl serve ends with 0 on Ctrl-C")


def check_write_then_query(inst):
    """A write and *OPC? from a client that keeps Nagle's algorithm on: the server acknowledges
    at once, so the pair does not wait for a delayed ACK (40 ms). The bound is generous; the
    figures are in scripts/bench scpi."""
    times = []
    for i in range(200):
        start = time.perf_counter()
        inst.write(f"FREQ {10 + i % 50}MHZ")
        answer = inst.query("*OPC?")
        times.append((time.perf_counter() - start) * 1000)
        if answer != "1":
            raise AssertionError(f"*OPC? answered {answer!r}")
    median = statistics.median(times)
    check(median < 20, f"write + *OPC? pairs: median {median:.2f} ms, under 20 ms")


def main():
    dds_ctl, work = sys.argv[1], sys.argv[2]
    check_command_line(dds_ctl)
    check_allow(dds_ctl, work)
    wire_log = log_path(work, "pyvisa_wire.log")
    server = Server(dds_ctl, wire_log)
    try:
        rm = pyvisa.ResourceManager("@py")
        inst = rm.open_resource(
            f"TCPIP::127.0.0.1::{server.port}::SOCKET",
            read_termination="\n",
            write_termination="\n",
            timeout=5000,
        )

        idn = inst.query("*IDN?").split(",")
        check(idn[:3] == ["dds-panel", "DDS generator", "SIM-0001"] and len(idn) == 4,
              f"*IDN? names the simulated generator: {idn}")
        inst.write("*CLS")

        inst.write("SOURce:FREQuency:CW 12.5MHz")
        inst.write("POW 5")
        check(inst.query("*OPC?") == "1", "*OPC? after the sets")
        frequency = wait_until(lambda: inst.query("FREQ?") == "12500000.000")
        check(frequency, "FREQ? reads back what the generator reports: 12500000.000 Hz")
        check(inst.query("POW?") == "5.00", "POW? reads back 5.00 dBm")
        status = inst.query("SYST:STAT?").split(",")
        check(status[:5] == ["12500000.000", "5.00", "3162", "INT", "SOFT"],
              f"SYST:STAT? has every field: {status}")

        inst.write("FREQ 300MHZ")
        inst.write("POW 5W")
        inst.write("BOGUS:HEADer 1")
        inst.write("PLL:PUMP 80")
        inst.write("FREQ 10MHZ;POW 11")
        errors = []
        while True:
            error = inst.query("SYST:ERR?")
            errors.append(error)
            if error.startswith("0,"):
                break
        codes = [int(e.split(",")[0]) for e in errors]
        check(codes == [-222, -131, -113, -224, -222, 0], f"the error queue in order: {errors}")
        check(errors[0] == '-222,"Data out of range;frequency 300 MHz not in 1 to 200 MHz"',
              "an error names the value and the range")
        check(inst.query("*ESR?") == "48", "*ESR? has the command and execution error bits")
        check(inst.query("*OPC?") == "1", "*OPC? after the refused and the accepted set")
        inst.close()
        rm.close()
    finally:
        code = server.stop()
    check(code == 0, "dds-ctl serve ends with 0 on Ctrl-C")

    reports = written_reports(wire_log)
    expected = [
        SOFTWARE, INTERNAL, "00 20 00 DD 0E E9 02 10 27",  # 12.5 MHz, 10 dBm as it stood
        SOFTWARE, INTERNAL, "00 20 00 DD 0E E9 02 5A 0C",  # 12.5 MHz, 5 dBm
        SOFTWARE, INTERNAL, "00 20 00 E4 0B 54 02 5A 0C",  # 10 MHz; POW 11 was refused
    ]
    check(reports == expected, "the wire log holds exactly the accepted sets, nothing refused")
    check_lan_client(dds_ctl, work)
    print("pyvisa: passed")


if __name__ == "__main__":
    main()
