#!/bin/sh
# The window on a real display server of its own: a headless Weston (Wayland) or an Xvfb
# (X11), started for this run alone and stopped on every way out.
#   on_display_test.sh wayland|x11 TST_PROGRAM DDS_PANEL DDS_CTL QT_PLATFORMS_DIR DESKTOP_FILE
# 1. TST_PROGRAM (the window over the simulated generator, in-process) must be on the named
#    platform plugin, be mapped, keep its size, and turn keys and a click into the exact reports.
# 2. The real dds-panel --simulate --scpi=0 runs on the same server as a session of that kind
#    starts it (Qt chooses the platform itself) and answers a client through its SCPI socket;
#    the report reaches its wire log. Under Wayland it also names itself by the packaged
#    desktop file (so the compositor finds the icon) and gives its title.
# A missing server or plugin fails the test with what to install: it is never skipped.
set -u
mode=$1 qtest=$2 panel=$3 ctl=$4 platforms=$5 desktop_file=$6
WaitSeconds=20
# Nothing started here outlives the test's own time limit, even if the test is killed.
Lifetime=110

work=$(mktemp -d) || exit 1
chmod 700 "$work"
server_pid="" panel_pid="" qtest_env="" session_env=""
cleanup() {
    for pid in $panel_pid $server_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL ($mode): $*"
    exit 1
}

# wait_for SECONDS COMMAND...: until COMMAND succeeds, at most about SECONDS.
wait_for() {
    deadline=$(($(date +%s) + $1))
    shift
    while ! "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

alive() { kill -0 "$1" 2>/dev/null; }

# The runtime folder is this run's own (mode 0700, as the compositor and the SCPI socket want),
# so neither the socket names nor the panel's SCPI socket meet those of a parallel run.
runtime=$work/run
mkdir -m 700 "$runtime"

case $mode in
wayland)
    command -v weston >/dev/null ||
        fail "weston is not installed (Debian: weston; scripts/setup installs it)"
    [ -e "$platforms/libqwayland-generic.so" ] ||
        fail "Qt's Wayland plugin is missing from $platforms (Debian: qt6-wayland)"
    socket=dds-test-$$
    # --no-config: the same compositor for every user, root included (CI runs as root).
    XDG_RUNTIME_DIR=$runtime timeout $Lifetime weston --backend=headless-backend.so --socket="$socket" \
        --no-config --log="$work/server.log" &
    server_pid=$!
    socket_ready() { [ -S "$runtime/$socket" ] || { alive "$server_pid" || return 0; false; }; }
    wait_for "$WaitSeconds" socket_ready && alive "$server_pid" && [ -S "$runtime/$socket" ] ||
        fail "weston did not start: $(tail -n 5 "$work/server.log" 2>/dev/null)"
    platform=wayland session=wayland
    # A Wayland session also names its XWayland display; Qt must still choose Wayland. This one
    # leads nowhere, so the window opens only on Wayland.
    session_env=DISPLAY=:dds-none
    set -- env -u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY="$socket"
    # A headless Weston has no seat. Qt 6.4's Wayland input-method context dereferences the
    # missing seat when a line edit takes a key that came from none (only a test makes such
    # keys), so the in-process window test uses the compose input context, X11's default.
    qtest_env=QT_IM_MODULE=compose
    ;;
x11)
    command -v Xvfb >/dev/null ||
        fail "Xvfb is not installed (Debian: xvfb; scripts/setup installs it)"
    [ -e "$platforms/libqxcb.so" ] ||
        fail "Qt's X11 plugin is missing from $platforms (Debian: libqt6gui6)"
    # -displayfd: the server takes a free display number itself and says which, so parallel
    # runs never race for one.
    timeout $Lifetime Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" \
        >"$work/server.log" 2>&1 &
    server_pid=$!
    display_ready() { grep -q '^[0-9]' "$work/display" || { alive "$server_pid" || return 0; false; }; }
    wait_for "$WaitSeconds" display_ready && alive "$server_pid" &&
        grep -q '^[0-9]' "$work/display" ||
        fail "Xvfb did not start: $(tail -n 5 "$work/server.log")"
    platform=xcb session=x11
    set -- env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=":$(head -n 1 "$work/display")"
    ;;
*)
    fail "unknown mode '$mode': wayland or x11"
    ;;
esac
set -- "$@" XDG_RUNTIME_DIR="$runtime"

# shellcheck disable=SC2086
"$@" QT_QPA_PLATFORM=$platform $qtest_env DDS_EXPECTED_PLATFORM=$platform timeout 90 "$qtest" || fail "the window test failed"

# The real program as a desktop session starts it: no QT_QPA_PLATFORM, so Qt chooses the
# platform from the session type. WAYLAND_DEBUG lists what it asks of the compositor.
# shellcheck disable=SC2086
"$@" XDG_SESSION_TYPE=$session $session_env WAYLAND_DEBUG=client timeout $Lifetime "$panel" --simulate --wire-log "$work/wire.log" --scpi=0 \
    >"$work/panel.out" 2>"$work/panel.err" &
panel_pid=$!
ctl() { XDG_RUNTIME_DIR=$runtime timeout 20 "$ctl" --connect local "$@"; }
serving() { ctl status >"$work/status" 2>&1 || { alive "$panel_pid" || return 0; false; }; }
wait_for "$WaitSeconds" serving && alive "$panel_pid" ||
    fail "dds-panel did not serve SCPI: $(grep -v '^\[' "$work/panel.err" | tail -n 5)"
ctl set 12.5MHz 5dBm --clock internal --control software >/dev/null ||
    fail "dds-ctl set through the window's server failed"
ctl status >"$work/status" || fail "dds-ctl status through the window's server failed"
grep -qx "Frequency: 12.5000000 MHz" "$work/status" ||
    fail "the window's generator reports: $(cat "$work/status")"
grep -q "> 00 20 00 DD 0E E9 02 5A 0C$" "$work/wire.log" ||
    fail "the output report is not in the wire log: $(cat "$work/wire.log")"
alive "$panel_pid" || fail "dds-panel ended"

if [ "$mode" = wayland ]; then
    app_id=$(basename "$desktop_file" .desktop)
    grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$work/panel.err" ||
        fail "dds-panel does not name itself $app_id: $(grep set_app_id "$work/panel.err")"
    grep -q 'xdg_toplevel@[0-9]*\.set_title("Direct Digital Synthesizer")' "$work/panel.err" ||
        fail "dds-panel's title: $(grep set_title "$work/panel.err")"
    grep -q 'xdg_surface@[0-9]*\.ack_configure' "$work/panel.err" &&
        grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/panel.err" ||
        fail "dds-panel's window was never configured and drawn"
fi
# What Qt says when a plugin or the connection to the display fails (a missing graphics driver
# only costs speed, and is not looked for).
trouble="qt\.qpa\.plugin\|could not\|protocol error\|fatal"
if grep -v '^\[' "$work/panel.err" | grep -qi "$trouble"; then
    fail "dds-panel warned: $(grep -v '^\[' "$work/panel.err" | grep -i "$trouble")"
fi
echo "all passed ($mode)"
