#!/bin/bash
# A hang-up in the standing-order editor of a real terminal keeps the edits made so far, as Esc
# would, and leaves no temporary file behind.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
mkdir "$E2E_DIR/konten"
E2E_CWD=$E2E_DIR/konten
: >"$E2E_CWD/KONTO.KON"

E2E_ARGS=KONTO
start_program
wait_for_text "Version 1.5"
keys Right Right Enter Enter               # Optionen - Abkürzungen
wait_for_text "Konto-Mindestbetrag"
keys Enter
keys -l 7
keys Enter Down
# The bar (white on red) on the first entry: the credit limit has been taken.
bar_on_entry() { screen_row_escaped 10 | grep -qF $'\033[41m'; }
wait_until 10 bar_on_entry || fail "the bar did not move: $(screen_row_escaped 10 | cat -v)"
kill -HUP "$(program_pid)"
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 129 ] || fail "exit status $(cat "$E2E_DIR/rc") after SIGHUP"
# The credit limit, 7.00 as a six-byte real, at offset 302 of the first slot.
limit=$(od -An -tx1 -j302 -N6 "$E2E_CWD/KONTO.DAT" | tr -d ' \n')
[ "$limit" = 830000000060 ] || fail "KONTO.DAT holds the credit limit $limit, not 7.00"
ls -A "$E2E_CWD" | grep -q '\.tmp' && fail "a temporary file was left behind"
echo "PASS"
