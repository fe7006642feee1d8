#!/usr/bin/env python3
"""The server's local socket, for its user only: `dds-ctl serve --simulate --no-tcp` on a
runtime folder of the test's own, `dds-ctl --connect local` and `--connect SERIAL` set and
read the generator through it, a SCPI client speaks to it, another user (nobody) is refused
by the socket's mode and, with the modes loosened, by the server's check of its user id; a
socket left by a killed server is replaced, and the file goes with a server stopped.

Another user needs root: as root (CI), or through `sudo -n` otherwise; without either the
other-user checks are said to be missing and the script exits 77 after the rest.

Usage: local_socket_test.py DDS_CTL WORK_DIR
"""

import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile

from serve_process import wait_until

NOBODY = 65534
SERVING = re.compile(r"SCPI server on (\S+) for this user only")


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("  ok:", what)


def as_nobody_prefix():
    """The command prefix that runs a program as nobody, or None when no root is at hand."""
    drop = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
    if os.geteuid() == 0:
        return drop
    try:
        if subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
            return ["sudo", "-n"] + drop
    except OSError:  # no sudo, or not ours to run
        pass
    return None


class LocalServer:
    started = []

    def __init__(self, dds_ctl, env):
        self.process = subprocess.Popen([dds_ctl, "serve", "--simulate", "--no-tcp"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        LocalServer.started.append(self.process)
        line = self.process.stderr.readline()
        match = SERVING.search(line)
        if not match:
            self.process.kill()
            raise AssertionError("serve --no-tcp did not start: " + line +
                                 self.process.stderr.read())
        self.path = match.group(1)

    def stop(self, sig=signal.SIGINT):
        self.process.send_signal(sig)
        code = self.process.wait(timeout=10)
        self.rest = self.process.stderr.read()
        return code


def ask(path, *lines):
    client = socket.socket(socket.AF_UNIX)
    client.settimeout(5)
    client.connect(path)
    stream = client.makefile("rw", newline="\n")
    answers = []
    for line in lines:
        stream.write(line + "\n")
        stream.flush()
        if "?" in line:
            answers.append(stream.readline().rstrip("\n"))
    client.close()
    return answers


# Run as another user: connect, send *IDN?, and say what came.
OTHER_CLIENT = r"""
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(5)
try:
    s.connect(sys.argv[1])
except PermissionError:
    print("permission")
    sys.exit(0)
try:
    s.sendall(b"*IDN?\n")
    print("answered" if s.recv(100) else "closed")
except (BrokenPipeError, ConnectionResetError):
    print("closed")
"""


def other_user(prefix, path):
    # The system's interpreter: another user may not enter this user's own installation.
    python = shutil.which("python3", path="/usr/bin:/bin") or sys.executable
    run = subprocess.run(prefix + [python, "-c", OTHER_CLIENT, path],
                         capture_output=True, text=True, timeout=20)
    return run.stdout.strip() or run.stderr.strip()


def main():
    dds_ctl, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    # In the system's temporary folder, not the build tree: the other-user checks must meet
    # only this folder's modes, whatever the modes of the folders above a checkout are.
    runtime = tempfile.mkdtemp(prefix="dds-local-socket-runtime-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    ctl = lambda *args: subprocess.run([dds_ctl, *args], env=env, capture_output=True,
                                       text=True, timeout=30)
    folder = os.path.join(runtime, "dds-panel")

    print("== the socket only, refused without a runtime folder or with an open one")
    no_runtime = {k: v for k, v in env.items() if k != "XDG_RUNTIME_DIR"}
    run = subprocess.run([dds_ctl, "serve", "--simulate", "--no-tcp"], env=no_runtime,
                         capture_output=True, text=True, timeout=10)
    check(run.returncode == 2 and "XDG_RUNTIME_DIR is unset" in run.stderr,
          "serve --no-tcp without XDG_RUNTIME_DIR: 2, said")
    run = ctl("serve", "--simulate", "--no-tcp", "--port", "5025")
    check(run.returncode == 2 and "--port goes with TCP, not --no-tcp" in run.stderr,
          "serve --no-tcp --port: 2")
    os.makedirs(folder, mode=0o700)
    os.chmod(folder, 0o755)
    run = ctl("serve", "--simulate", "--port", "0", "--no-announce")
    check(run.returncode != 0 and "closed to others (chmod 700)" in run.stderr,
          "a folder others may enter: not served, said")
    os.chmod(folder, 0o700)
    run = ctl("--connect", "local", "status")
    check(run.returncode == 1 and "no SCPI server of this user runs here" in run.stderr,
          "--connect local with no server: 1, said")

    print("== dds-ctl --connect local against serve --no-tcp")
    server = LocalServer(dds_ctl, env)
    info = os.stat(server.path)
    check(stat.S_ISSOCK(info.st_mode) and stat.S_IMODE(info.st_mode) == 0o600
          and info.st_uid == os.geteuid(), f"{server.path}: a socket, 0600, this user's")
    check(stat.S_IMODE(os.stat(folder).st_mode) == 0o700, "its folder 0700")
    run = ctl("--connect", "local", "set", "12.5MHz", "5dBm")
    check(run.returncode == 0, "--connect local set 12.5MHz 5dBm: 0 " + run.stderr)
    run = ctl("--connect", "local", "status")
    check(run.returncode == 0 and "Frequency: 12.5000000 MHz" in run.stdout
          and "Output power: 5.00 dBm" in run.stdout, "--connect local status reads it back")
    run = ctl("--connect", "SIM-0001", "set", "20MHz")
    check(run.returncode == 0, "--connect SIM-0001 (the local server's serial) set: 0")
    answers = ask(server.path, "FREQ 500MHZ", "*OPC?", "SYST:ERR?", "SYST:ERR?", "*IDN?")
    check(answers[0] == "1" and answers[1].startswith("-222,") and answers[2] == '0,"No error"'
          and ",SIM-0001," in answers[3],
          "a SCPI client: set, *OPC?, SYST:ERR?, *IDN? " + str(answers))

    print("== another user")
    prefix = as_nobody_prefix()
    if prefix is None:
        print("  MISSING: another user needs root or sudo -n; the other-user checks did not run")
    else:
        check(other_user(prefix, server.path) == "permission",
              "nobody at the socket: refused by its mode")
        os.chmod(runtime, 0o711)
        os.chmod(folder, 0o711)
        os.chmod(server.path, 0o666)
        said = other_user(prefix, server.path)
        check(said == "closed",
              "nobody with the modes loosened: closed by the server, no answer " + said)
        os.chmod(runtime, 0o700)
        os.chmod(folder, 0o700)
        check(ask(server.path, "*OPC?") == ["1"], "the user is still served")

    print("== a killed server's socket is replaced; a stopped one's is gone")
    server.stop(signal.SIGKILL)
    if prefix is not None:
        check(f"refused a client at the local socket: user id {NOBODY} is not this server's "
              "user" in server.rest, "the refusal said on stderr")
    check(os.path.exists(server.path), "a killed server leaves its socket")
    server = LocalServer(dds_ctl, env)
    check(ask(server.path, "*OPC?") == ["1"], "a new server replaces it")
    check(server.stop() == 0, "Ctrl-C: 0")
    check(not os.path.exists(server.path), "the socket goes with the server")
    shutil.rmtree(runtime, ignore_errors=True)
    if prefix is None:
        print("local socket test: passed, other-user checks MISSING (no root, no sudo -n)")
        return 77
    print("local socket test: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        for process in LocalServer.started:
            if process.poll() is None:
                process.kill()
