#!/bin/sh
# dds-panel without a display: --help and --version answer and end with 0; the window ends
# with one line on stderr that says why and what to do, an exit code that is not a signal's,
# and no core dump.
set -u
panel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run NAME EXPECTED_CODE [ENV...] -- ARGS...: runs the panel in a clean environment.
run() {
    name=$1 expected=$2
    shift 2
    settings=""
    while [ "$1" != "--" ]; do settings="$settings $1"; shift; done
    shift
    # shellcheck disable=SC2086
    (cd "$work" && ulimit -c unlimited 2>/dev/null;
     env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $settings \
         timeout 20 "$panel" "$@" >"$work/out" 2>"$work/err")
    code=$?
    case $expected in
    0) [ "$code" -eq 0 ] || fail "$name: exit code $code, expected 0" ;;
    *) if [ "$code" -eq 0 ] || [ "$code" -ge 124 ]; then
           fail "$name: exit code $code, expected a failure that is not a signal or time-out"
       fi ;;
    esac
    if ls "$work" | grep -q '^core'; then
        fail "$name: dumped core"
        rm -f "$work"/core*
    fi
}

run "--version" 0 -- --version
grep -qx "dds-panel [0-9.]*" "$work/out" || fail "--version printed: $(cat "$work/out")"

run "--help" 0 -- --help
grep -q -- "--simulate" "$work/out" || fail "--help printed: $(cat "$work/out")"

for args in "" "--simulate"; do
    # shellcheck disable=SC2086
    run "window ($args)" 1 -- $args
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "window ($args): stderr is not one line: $(cat "$work/err")"
    grep -q "DISPLAY" "$work/err" && grep -q "WAYLAND_DISPLAY" "$work/err" &&
        grep -q "log in to a desktop" "$work/err" ||
        fail "window ($args): stderr does not say what to do: $(cat "$work/err")"
done

# A display that is named but cannot be reached.
run "unreachable display" 1 DISPLAY=:97 -- --simulate
grep -q "DISPLAY=:97" "$work/err" || fail "unreachable display: $(cat "$work/err")"
[ "$(grep -c . "$work/err")" -eq 1 ] || fail "unreachable display: stderr is not one line: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
