#!/usr/bin/env bash
# The SCPI server as a LAN instrument, tried with lxi-tools and dds-ctl discover against a
# D-Bus system bus and an Avahi daemon of the test's own, in network, mount and PID namespaces
# of their own: nothing, multicast included, leaves this machine, the host's /run is not
# touched, and every process the test starts ends with it.
#
# Usage: lan_test.sh BUILD_DIR   (as root, or where unshare may make namespaces)
# Runs BUILD_DIR's dds-ctl, network_lan_tests and, when the window is built, dds-panel.
set -euo pipefail

if [ -z "${DDS_LAN_INSIDE:-}" ]; then
    if [ $# -ne 1 ] || [ ! -x "$1/src/cli/dds-ctl" ] || [ ! -x "$1/tests/network/network_lan_tests" ]; then
        echo "lan test: usage: $0 BUILD_DIR (with dds-ctl and network_lan_tests built)" >&2
        exit 2
    fi
    missing=()
    for tool in unshare ip dbus-daemon avahi-daemon avahi-browse lxi python3; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "lan test: FAILED: missing ${missing[*]} (scripts/setup installs them)" >&2
        exit 1
    fi
    # Namespaces and the daemons' own users need root: through sudo, as scripts/setup does.
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo DDS_LAN_INSIDE=1); fi
    # The PID namespace ends every daemon when the test's shell ends, however it ends.
    DDS_LAN_INSIDE=1 exec "${sudo_cmd[@]}" timeout 180 unshare --net --mount --pid --fork \
        --kill-child --mount-proc bash "$(realpath "$0")" "$(realpath "$1")"
fi

build=$1
ctl=$build/src/cli/dds-ctl
panel=$build/src/app/dds-panel
address=10.77.0.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- the isolated network: loopback and one interface that leads nowhere -------------------
ip link set lo up
# Avahi skips a loopback-only host, so multicast gets an interface of its own: a dummy one,
# or one end of a veth pair whose other end stays in this namespace.
if ! ip link add dds0 type dummy 2>/dev/null; then
    ip link add dds0 type veth peer name dds1
    ip link set dds1 up
fi
ip link set dds0 multicast on up
ip addr add "$address/24" dev dds0
if [ "$(ip -o link show | grep -cv ' lo:\| dds[01][:@]')" -ne 0 ]; then
    echo "lan test: FAILED: the namespace has other interfaces" >&2
    exit 1
fi

# --- a system bus and an Avahi daemon of our own, in a private /run -------------------------
mount -n -t tmpfs -o mode=755 lan-test-run /run
mkdir -p /run/dbus /run/avahi-daemon
cat >"$work/bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
EOF
cat >"$work/avahi.conf" <<'EOF'
[server]
host-name=dds-lan-test
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=dds0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
EOF
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --config-file="$work/bus.conf" --fork

start_avahi() {
    avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits -D
    for _ in $(seq 50); do
        avahi-daemon -c 2>/dev/null && return 0
        sleep 0.1
    done
    echo "lan test: FAILED: the Avahi daemon did not start" >&2
    exit 1
}
start_avahi

# --- checks ---------------------------------------------------------------------------------
failed=0
pass() { echo "PASS $1"; }
fail() {
    echo "FAIL $1: $2"
    failed=$((failed + 1))
}

# start_server NAME COMMAND...: runs a server, its stderr in $work/NAME.err, and waits for
# its "on ADDRESS port" line; the pid is left in server_pid.
start_server() {
    local name=$1
    shift
    "$@" 2>"$work/$name.err" &
    server_pid=$!
    for _ in $(seq 100); do
        grep -qs 'SCPI server on' "$work/$name.err" && return 0
        sleep 0.05
    done
    echo "lan test: FAILED: $name did not start:" >&2
    cat "$work/$name.err" >&2
    exit 1
}
# stop_server [SIGNAL]: dds-ctl serve ends cleanly on Ctrl-C; the window, which has no
# terminal to take it from, is ended as a session's end would.
stop_server() {
    kill "-${1:-INT}" "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
# wait_for_line FILE TEXT: up to 10 s.
wait_for_line() {
    for _ in $(seq 100); do
        grep -qsF "$2" "$1" && return 0
        sleep 0.1
    done
    return 1
}
# discovered_ports: the ports dds-ctl discover --json lists, one per line, sorted.
discovered_ports() {
    "$ctl" discover --json --timeout 3 |
        python3 -c 'import json,sys; print("\n".join(str(g["port"]) for g in json.load(sys.stdin)))' |
        sort
}
# ports_become EXPECTED: discovered_ports until they are EXPECTED (a withdrawn service
# leaves the daemon's cache a second after its goodbye), up to 5 s; the last answer in ports.
ports_become() {
    for _ in $(seq 10); do
        ports=$(discovered_ports)
        [ "$ports" = "$1" ] && return 0
        sleep 0.5
    done
    return 1
}

ctl_server=("$ctl" serve --simulate --listen "$address" --port 5025)
start_server serve "${ctl_server[@]}"
if wait_for_line "$work/serve.err" "announced on the network as 'DDS generator SIM-0001'"; then
    pass "dds-ctl serve says it is announced"
else
    fail "dds-ctl serve says it is announced" "$(cat "$work/serve.err")"
fi

lxi discover --mdns -t 1 >"$work/lxi.out" 2>&1 || true
if grep -q '"DDS generator SIM-0001" on address 10.77.0.1' "$work/lxi.out" &&
    grep -q 'scpi-raw service on port 5025' "$work/lxi.out"; then
    pass "lxi discover --mdns lists the server"
else
    fail "lxi discover --mdns lists the server" "$(cat "$work/lxi.out")"
fi

if table=$("$ctl" discover 2>&1) &&
    grep -Eq '^DDS generator SIM-0001 +dds-lan-test\.local +10\.77\.0\.1 +5025 +SIM-0001$' <<<"$table"; then
    pass "dds-ctl discover lists it"
else
    fail "dds-ctl discover lists it" "$table"
fi

json=$("$ctl" discover --json 2>&1) || true
expected='[{"address":"10.77.0.1","host":"dds-lan-test.local","instance":"DDS generator SIM-0001","port":5025,"serial":"SIM-0001"}]'
if [ "$json" = "$expected" ]; then
    pass "dds-ctl discover --json lists it"
else
    fail "dds-ctl discover --json lists it" "$json"
fi

txt=$(avahi-browse -t -r -p _scpi-raw._tcp 2>&1 | grep '^=' || true)
if grep -q '"txtvers=1"' <<<"$txt" && grep -q '"SerialNumber=SIM-0001"' <<<"$txt" &&
    grep -q '"Manufacturer=Simulated"' <<<"$txt" && grep -q '"Model=DDS generator (simulated)"' <<<"$txt" &&
    grep -q '"FirmwareVersion=0.1.0.0"' <<<"$txt"; then
    pass "the TXT record holds the generator's identity"
else
    fail "the TXT record holds the generator's identity" "$txt"
fi

lxi scpi -a "$address" -p 5025 -r "FREQ 500MHZ" >"$work/set.out" 2>&1 || true
error=$(lxi scpi -a "$address" -p 5025 -r "SYST:ERR?" 2>&1 || true)
if [[ $error == -222,* ]]; then
    pass "lxi scpi: a refused set is seen by SYST:ERR? on a second connection"
else
    fail "lxi scpi: a refused set is seen by SYST:ERR? on a second connection" \
        "$(cat "$work/set.out"); $error"
fi

if out=$("$ctl" --connect SIM-0001 status 2>&1) && grep -q '^Frequency: ' <<<"$out"; then
    pass "dds-ctl --connect SIM-0001 finds the server by its serial"
else
    fail "dds-ctl --connect SIM-0001 finds the server by its serial" "$out"
fi

stop_server
if ports_become ""; then
    pass "the server's end withdraws the announcement"
else
    fail "the server's end withdraws the announcement" "still listed: $ports"
fi

start_server any "$ctl" serve --simulate --listen 0.0.0.0 --port 5026
wait_for_line "$work/any.err" "announced on the network" || true
if ports_become 5026; then
    pass "a server on 0.0.0.0 is announced"
else
    fail "a server on 0.0.0.0 is announced" "ports: '$ports'; $(cat "$work/any.err")"
fi
stop_server
ports_become "" || fail "the server's end withdraws the announcement" "still listed: $ports"

# Long enough for an announcement to be probed and established, had there been one.
start_server quiet "$ctl" serve --simulate --listen "$address" --port 5027 --no-announce
sleep 1.5
quiet_ports=$(discovered_ports)
stop_server
start_server loopback "$ctl" serve --simulate --port 5028
sleep 1.5
loopback_ports=$(discovered_ports)
stop_server
if [ -z "$quiet_ports$loopback_ports" ] && ! grep -q announced "$work/quiet.err" "$work/loopback.err"; then
    pass "--no-announce and a loopback-only server announce nothing"
else
    fail "--no-announce and a loopback-only server announce nothing" \
        "ports: '$quiet_ports' '$loopback_ports'; $(cat "$work/quiet.err" "$work/loopback.err")"
fi

avahi-daemon -k
for _ in $(seq 50); do avahi-daemon -c 2>/dev/null || break; sleep 0.1; done
start_server nodaemon "${ctl_server[@]}"
sleep 0.5
idn=$(lxi scpi -a "$address" -p 5025 -r "*IDN?" 2>&1 || true)
said=$(grep -c 'not announced on the network: no Avahi daemon' "$work/nodaemon.err" || true)
if [ "$said" = 1 ] && [[ $idn == dds-panel,*,SIM-0001,* ]]; then
    pass "without an Avahi daemon: one line on stderr, and the server serves"
else
    fail "without an Avahi daemon: one line on stderr, and the server serves" \
        "$(cat "$work/nodaemon.err"); *IDN? answered '$idn'"
fi
if out=$("$ctl" discover 2>&1); then
    fail "dds-ctl discover without an Avahi daemon fails" "exit 0: $out"
elif grep -q 'cannot browse the network: no Avahi daemon' <<<"$out"; then
    pass "dds-ctl discover without an Avahi daemon fails"
else
    fail "dds-ctl discover without an Avahi daemon fails" "$out"
fi

start_avahi
if wait_for_line "$work/nodaemon.err" "announced on the network as" && [ "$(discovered_ports)" = 5025 ]; then
    pass "announced once the Avahi daemon comes"
else
    fail "announced once the Avahi daemon comes" "$(cat "$work/nodaemon.err")"
fi
stop_server

if DDS_LAN_ADDRESS=$address "$build/tests/network/network_lan_tests" >"$work/gtest.out" 2>&1; then
    pass "the announcement follows the generator, and a second service of a name is renamed"; grep -E "OK \]" "$work/gtest.out"
else
    fail "the announcement follows the generator, and a second service of a name is renamed" \
        "$(cat "$work/gtest.out")"
fi

if [ ! -x "$panel" ]; then
    echo "NOTE dds-panel is not built here (DDS_BUILD_GUI=OFF): its checks did not run"
else
    start_server panel "$panel" --simulate --scpi=5030 --listen "$address"
    wait_for_line "$work/panel.err" "announced on the network" || true
    if ports_become 5030; then
        pass "dds-panel --scpi --listen is announced"
    else
        fail "dds-panel --scpi --listen is announced" "ports: '$ports'; $(cat "$work/panel.err")"
    fi
    stop_server TERM
    if ports_become ""; then
        pass "dds-panel's end withdraws the announcement"
    else
        fail "dds-panel's end withdraws the announcement" "still listed: $ports"
    fi
    start_server panel-quiet "$panel" --simulate --scpi=5031 --listen "$address" --no-announce
    sleep 1.5
    ports=$(discovered_ports)
    if [ -z "$ports" ] && ! grep -q announced "$work/panel-quiet.err"; then
        pass "dds-panel --no-announce announces nothing"
    else
        fail "dds-panel --no-announce announces nothing" "ports: '$ports'"
    fi
    stop_server TERM
fi

if [ $failed -ne 0 ]; then
    echo "lan test: $failed check(s) FAILED"
    exit 1
fi
echo "lan test: every check passed"
