#!/bin/bash
# The editor under an address-space limit, on a file larger than the memory it may use: the
# start of the file loads, a command that finds no memory is a message, and saving or
# leaving never ends the program with an abort; the file on disk stays as it was. The last
# run saves the shortened text as asked: the lines loaded, still no abort.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
command -v prlimit >/dev/null 2>&1 || { echo "SKIP: prlimit is not installed"; exit 77; }

mkdir -p "$E2E_DIR/work"
yes 'Zeile mit etwas Text dahinter, damit sie lang genug ist' | head -c 64000000 >"$E2E_DIR/work/gross.txt"
cp "$E2E_DIR/work/gross.txt" "$E2E_DIR/gross.orig"
for run in $(seq 20); do
    E2E_CWD=$E2E_DIR/work start_program
    wait_for_text "Version 1.5"
    pid=$(program_pid)
    # A sanitizer build reserves terabytes of address space for its shadow memory before it
    # reads a key: under a limit below that every allocation of its own fails, which says
    # nothing about the editor.
    reserved=$(sed -n 's/^VmSize:[^0-9]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status")
    [ -n "$reserved" ] || fail "run $run: no VmSize for pid $pid"
    if [ "$reserved" -ge 80000 ]; then
        echo "SKIP: the program holds $reserved kB of address space before any file (a sanitizer build?), above the limit of 80 MB"
        exit 77
    fi
    prlimit --pid "$pid" --as=80000000 || fail "run $run: no address-space limit"
    menu 4 4
    wait_for_text "Dateiname ==>"
    keys gross.txt Enter
    wait_for_text "SpeicherVoll!"
    keys Enter                     # a new line needs room for the line index
    wait_for_text "Der Befehl wurde nicht ausgef"
    keys Escape Escape
    wait_for_text "Speichern (J/N) ==>"
    keys j
    wait_for_text "Trotzdem speichern (J/N)"
    if [ "$run" = 20 ]; then
        keys j
        wait_until "$E2E_WAIT" lacks TextEditor || fail "run $run: the editor did not close after saving"
    else
        keys n Escape
        wait_for_text "Speichern (J/N) ==>"
        keys n
        wait_until "$E2E_WAIT" lacks TextEditor || fail "run $run: the editor did not close"
    fi
    keys Escape
    wait_gone "OS-Shell"                   # the menu closed: q is no Alt-q with the Esc
    keys q
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "run $run: the program ended with $(cat "$E2E_DIR/rc")"
    [ "$run" = 20 ] && break
    cmp -s "$E2E_DIR/work/gross.txt" "$E2E_DIR/gross.orig" || fail "run $run: gross.txt changed"
done
saved=$(stat -c %s "$E2E_DIR/work/gross.txt")
orig=$(stat -c %s "$E2E_DIR/gross.orig")
[ "$saved" -gt 0 ] && [ "$saved" -lt "$orig" ] || fail "the shortened save has $saved of $orig bytes"
cmp -s -n "$saved" "$E2E_DIR/work/gross.txt" "$E2E_DIR/gross.orig" || fail "the shortened save is not the file's start"
echo "PASS"
