#!/bin/bash
# The terminal is given back exactly as it was: after q, after SIGTERM and SIGHUP (which end
# the program through its termination actions) and after a crash signal. The wrapper in the
# pane records `stty -g` before and after; tmux tells which modes the pane is left in.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

expected_flags="alternate=0 cursor=1 keypad=0 cursorkeys=0 mouse=000"

# run_case NAME EXPECTED-STATUS HOW (q or a signal name)
run_case() {
    local name=$1 expected=$2 how=$3
    start_program
    wait_for_text "Version 1.5"
    [ "$(pane_flags)" != "$expected_flags" ] || fail "$name: the program did not take the terminal"
    if [ "$how" = q ]; then
        keys q
    else
        kill -s "$how" "$(program_pid)"
    fi
    wait_for_end
    local rc
    rc=$(cat "$E2E_DIR/rc")
    [ "$rc" = "$expected" ] || fail "$name: exit status $rc, expected $expected"
    cmp -s "$E2E_DIR/before" "$E2E_DIR/after" ||
        fail "$name: stty -g changed: $(cat "$E2E_DIR/before") -> $(cat "$E2E_DIR/after")"
    [ "$(pane_flags)" = "$expected_flags" ] || fail "$name: pane left as $(pane_flags)"
    wait_for_text "wrapper: program ended"   # printed on the primary screen
}

run_case "quit" 0 q
run_case "SIGTERM" 143 TERM
run_case "SIGHUP" 129 HUP
run_case "SIGSEGV" 139 SEGV
run_case "SIGABRT" 134 ABRT
echo "PASS"
