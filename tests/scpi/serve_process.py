"""Starts `dds-ctl serve --simulate` on a free loopback port for the SCPI scripts."""

import os
import re
import signal
import subprocess
import time

LISTENING = re.compile(r"SCPI server on (\S+) port (\d+)")
LOCAL = re.compile(r"and on (\S+) for this user only")


class Server:
    """With `runtime`, a runtime folder of the test's own (XDG_RUNTIME_DIR): `local_path` is
    then the server's Unix socket."""

    def __init__(self, dds_ctl, wire_log, *options, runtime=None):
        env = None
        if runtime is not None:
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            os.chmod(runtime, 0o700)
            env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        self.process = subprocess.Popen(
            [dds_ctl, "serve", "--simulate", "--wire-log", wire_log, "--port", "0", *options],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            env=env,
        )
        self.stderr = []
        line = self.process.stderr.readline()
        self.stderr.append(line)
        match = LISTENING.search(line)
        if not match:
            self.process.kill()
            raise RuntimeError("dds-ctl serve did not start: " + line + self.process.stderr.read())
        self.port = int(match.group(2))
        self.local_path = None
        if runtime is not None:
            while True:
                line = self.process.stderr.readline()
                self.stderr.append(line)
                local = LOCAL.search(line)
                if local or not line:
                    break
            if not local:
                self.process.kill()
                raise RuntimeError("dds-ctl serve has no local socket: " + "".join(self.stderr))
            self.local_path = local.group(1)

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        """Ctrl-C, as a user would; returns the exit code."""
        self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise
        self.stderr.append(self.process.stderr.read())
        return code


def written_reports(wire_log, with_times=False):
    """The reports written to the generator, in order, as hex text (with the log's ms when
    asked: (ms, text)); status requests left out."""
    reports = []
    with open(wire_log) as log:
        for line in log:
            parts = line.split(maxsplit=2)
            if len(parts) == 3 and parts[1] == ">":
                report = parts[2].strip()
                if report != "00 00 00 00 00 00 00 00 00":
                    reports.append((int(parts[0]), report) if with_times else report)
    return reports


def wait_until(condition, seconds=5.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def log_path(directory, name):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, name)
    if os.path.exists(path):
        os.remove(path)
    return path
