#!/bin/bash
# --help and --version work without a terminal; without a usable one the program refuses to
# start with one line and leaves the terminal alone.
source "$(dirname "$0")/common.bash"

out=$("$E2E_BIN" --version </dev/null 2>&1) || fail "--version failed"
[ "$out" = "Finoza Version 1.5" ] || fail "--version printed: $out"
out=$("$E2E_BIN" --help </dev/null 2>&1) || fail "--help failed"
case "$out" in "Usage: finoza [KONTO]"*) ;; *) fail "--help printed: $out" ;; esac

"$E2E_BIN" </dev/null >/dev/null 2>"$E2E_DIR/err"
rc=$?
[ "$rc" = 1 ] || fail "without a terminal: exit status $rc"
[ "$(cat "$E2E_DIR/err")" = "finoza: standard input and output must be a terminal" ] ||
    fail "without a terminal: $(cat "$E2E_DIR/err")"

# refused NAME MESSAGE ENV...
refused() {
    local name=$1 message=$2
    shift 2
    start_program "$@"
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 1 ] || fail "$name: exit status $(cat "$E2E_DIR/rc")"
    wait_for_text "$message"
    cmp -s "$E2E_DIR/before" "$E2E_DIR/after" || fail "$name: stty -g changed"
}
refused "unknown TERM" 'finoza: unknown terminal type "no-such-terminal" (TERM)' TERM=no-such-terminal
refused "empty TERM" "finoza: TERM is not set, so the terminal type is unknown" TERM=
refused "dumb terminal" 'finoza: terminal type "dumb" cannot position the cursor' TERM=dumb
echo "PASS"
