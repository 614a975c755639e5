#!/bin/bash
# The harness itself: a script copied alone, without common.bash beside it, fails instead of
# passing, and so does a script that calls a command that is not installed, wherever it calls
# it.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
self=$(readlink -f "$0")
here=$(dirname "$self")

# run_alone SCRIPT: OUT and RC of the script run from an empty directory of its own.
run_alone() {
    local alone
    alone=$(mktemp -d "$E2E_DIR/alone.XXXXXX")
    cp "$1" "$alone/"
    RC=0
    OUT=$(cd "$alone" && bash "$alone/$(basename "$1")" "$E2E_BIN" </dev/null 2>&1) || RC=$?
}

for script in "$here"/*.sh; do
    [ "$script" = "$self" ] && continue
    run_alone "$script"
    name=$(basename "$script")
    [ "$RC" != 0 ] && [ "$RC" != 77 ] || fail "$name alone: exit status $RC: $OUT"
    case $OUT in *PASS*) fail "$name alone says PASS: $OUT" ;; esac
done

# A missing command in a $(...) and pipe, as a test of a condition, and after a !.
mkdir "$E2E_DIR/probe"
cp "$here/common.bash" "$E2E_DIR/probe/"
for call in 'x=$(finoza-kein-befehl | cat)' 'finoza-kein-befehl && fail "it ran"' '! finoza-kein-befehl || true'; do
    printf '%s\n' 'source "$(dirname "$0")/common.bash" || exit 1' "$call" 'echo PASS' >"$E2E_DIR/probe/probe.sh"
    RC=0
    OUT=$(bash "$E2E_DIR/probe/probe.sh" "$E2E_BIN" </dev/null 2>&1) || RC=$?
    [ "$RC" = 1 ] || fail "$call: exit status $RC: $OUT"
    case $OUT in
    *PASS*) fail "$call: went on after the missing command: $OUT" ;;
    *"finoza-kein-befehl is not installed"*) ;;
    *) fail "$call: the missing command is not named: $OUT" ;;
    esac
done
echo "PASS"
