#!/bin/bash
# The command-line companion from a shell: a cron-like --book-due on a copy of an account books
# the due standing orders once, the other commands report on it, and the screens then open the
# account and show the bookings.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
if ! have_fake_clock; then
    echo "SKIP: libfaketime is not installed"
    exit 77  # ctest reports it as skipped
fi
K=$E2E_DIR/konten
mkdir "$K"
E2E_CWD=$K
fake_clock '1995-04-15 10:00:00'
finoza() { (cd "$K" && env "${FAKE_CLOCK[@]}" "$E2E_BIN" "$@"); }

# KONTO.KON: one booking "Gehalt" of 5000.00 on 01.03.95. KONTO.DAT: slot 1 "Miete", 650.00
# monthly from 01.03.1995, credit limit -500000.00; 29 empty slots.
zeros() { head -c "$1" /dev/zero; }
{
    printf '\x01\x00\x06010395\x06Gehalt'; zeros 19
    printf '\x8d\x00\x00\x00\x40\x1c'; zeros 6; printf '\x8d\x00\x00\x00\x40\x1c'
} >"$E2E_DIR/KONTO.KON"
{
    printf '\x03-MI'; zeros 2; printf '\x05Miete'; zeros 20; zeros 6
    printf '\x8a\x00\x00\x00\x80\x22\x01M\x0a01.03.1995'; zeros 245; printf '\x93\x00\x00\x00\x24\xf4'
    for _ in $(seq 29); do zeros 44; printf '\x01M'; zeros 262; done
} >"$E2E_DIR/KONTO.DAT"
[ "$(stat -c %s "$E2E_DIR/KONTO.DAT")" = 9240 ] || fail "KONTO.DAT is not 9240 bytes"
cp "$E2E_DIR/KONTO.KON" "$E2E_DIR/KONTO.DAT" "$K/"

# --- cron: book what is due, then again --------------------------------------------------------
out=$(finoza --due konto --format=tsv) || fail "--due: exit $?"
[ "$(echo "$out" | grep -c '^faellig')" = 2 ] || fail "--due lists: $out"
cmp -s "$E2E_DIR/KONTO.KON" "$K/KONTO.KON" || fail "--due wrote the account"

out=$(finoza --book-due konto) || fail "--book-due: exit $?"
echo "$out" | grep -qF "01.03.1995  Miete" || fail "first --book-due: $out"
echo "$out" | grep -qF "01.04.1995  Miete" || fail "first --book-due: $out"
[ "$(stat -c %s "$K/KONTO.KON")" = 159 ] || fail "KONTO.KON has $(stat -c %s "$K/KONTO.KON") bytes"
ls -A "$K" | grep -q 'DAT.neu' && fail "the debiting note was left behind"
cp "$K/KONTO.KON" "$E2E_DIR/after.kon"
out=$(finoza --book-due konto) || fail "second --book-due: exit $?"
echo "$out" | grep -qF "Nichts" || fail "second --book-due: $out"
cmp -s "$E2E_DIR/after.kon" "$K/KONTO.KON" || fail "the second --book-due wrote the account"

# --- the reports and their exit codes ---------------------------------------------------------
finoza --status konto | grep -qF "3 von 600, 597 frei" || fail "--status: $(finoza --status konto)"
finoza --check konto >/dev/null || fail "--check of a clean account: exit $?"
finoza --export csv konto liste.csv || fail "--export: exit $?"
[ "$(head -c 3 "$K/liste.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the CSV has no BOM"
grep -qF "3;01.04.1995;Miete;0,00;650,00;3700,00" "$K/liste.csv" || fail "CSV: $(cat "$K/liste.csv")"
finoza --status fehlt 2>/dev/null; [ $? = 1 ] || fail "--status of a missing account is not exit 1"
finoza --status konto --repair 2>/dev/null; [ $? = 2 ] || fail "a misplaced --repair is not exit 2"
"$E2E_BIN" --help | grep -qF -- "--book-due KONTO" || fail "--help does not name --book-due"

# --- the screens open the account and show the bookings -------------------------------------
E2E_ARGS=konto
start_program "${FAKE_CLOCK[@]}"
wait_for_text "Version 1.5"
keys Right Enter Down Enter                                 # Konten, Einlesen
wait_for_text "VERWENDUNGSZWECK"
wait_for_text "2    01.03.95   Miete"
wait_for_text "3    01.04.95   Miete"
screen_has "4    01.0" && fail "the screens booked again"
keys Escape                                                 # leaves the empty form
wait_gone VERWENDUNGSZWECK
wait_for_text "Einlesen"
keys Escape
wait_gone Einlesen
keys q
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc")"
cmp -s "$E2E_DIR/after.kon" "$K/KONTO.KON" || fail "the screens changed the account"
echo "PASS"
