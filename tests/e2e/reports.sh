#!/bin/bash
# The evaluations in a real terminal: the chart, the search and the statistics in their
# places and colours, printing through a command started without a shell, through the shell
# and into a file, and SIGTERM while a stalled printer holds the rest of a print.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
DIR=$E2E_DIR
mkdir "$DIR/konten"
E2E_CWD=$DIR/konten

row() { screen_row "$1" | sed 's/ *$//'; }
lacks() { ! screen_has "$1"; }
wait_gone() { wait_until 10 lacks "$1" || fail "still on the screen: $1"; }
expect_row() { [ "$(row "$1")" = "$2" ] || fail "row $1 is '$(row "$1")', expected '$2'"; }

# Three bookings of December 2026: Gehalt 2500, Miete 850, Strom 45.50.
printf '\x01\x00\x06\x30\x31\x31\x32\x32\x36\x06\x47\x65\x68\x61\x6c\x74\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x40\x1c\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x40\x1c\x02\x00\x06\x30\x32\x31\x32\x32\x36\x05\x4d\x69\x65\x74\x65\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8a\x00\x00\x00\x80\x54\x8b\x00\x00\x00\x40\x4e\x03\x00\x06\x30\x35\x31\x32\x32\x36\x05\x53\x74\x72\x6f\x6d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x86\x00\x00\x00\x00\x36\x8b\x00\x00\x00\x90\x48' \
    >"$DIR/konten/KONTO.KON"
cp "$DIR/konten/KONTO.KON" "$DIR/original"
EXPECTED=$'\e(s2Q\e&d2D  NR   DATUM         VERWENDUNGSZWECK       EINNAHMEN   AUSGABEN   KONTOSTAND \r\n\e&d@\r\n   1  01.12.26   Gehalt                     2500.00     0.00       2500.00    \r\n   2  02.12.26   Miete                      0.00        850.00     1650.00    \r\n   3  05.12.26   Strom                      0.00        45.50      1604.50    \r\n'
printf '%s' "$EXPECTED" >"$DIR/expected"
# A command gets the list as text, as a spooler's filters print it.
TEXT=$'  NR   DATUM         VERWENDUNGSZWECK       EINNAHMEN   AUSGABEN   KONTOSTAND   \n  ===========================================================================   \n\n   1  01.12.26   Gehalt                     2500.00     0.00       2500.00    \n   2  02.12.26   Miete                      0.00        850.00     1650.00    \n   3  05.12.26   Strom                      0.00        45.50      1604.50    \n'
printf '%s' "$TEXT" >"$DIR/expected_text"
same_bytes() { cmp -s "$1" "$DIR/expected" || fail "$1: printer bytes differ: $(od -c "$1" | head -20)"; }
same_text() { cmp -s "$1" "$DIR/expected_text" || fail "$1: printed text differs: $(od -c "$1" | head -20)"; }

if have_fake_clock; then
    fake_clock '2026-12-23 10:00:00'
else
    echo "note: libfaketime missing, the chart runs on today's date"
    FAKE_CLOCK=()
fi

# start PRINTER [FORMAT]: the program on KONTO with FINOZA_PRINTER (and FINOZA_PRINTER_FORMAT)
# set.
start() {
    E2E_ARGS=KONTO
    start_program "FINOZA_PRINTER=$1" "FINOZA_PRINTER_FORMAT=${2:-}" "${FAKE_CLOCK[@]}"
    wait_for_text "Version 1.5"
}
# Drucken, Auf_Drucker, Alles.
print_all() {
    keys o d
    wait_for_text "Auf Drucker"
    keys Enter
    wait_for_text "Von - Bis"
    keys End Enter
    wait_gone "Von - Bis"
}
quit() {
    keys Escape
    sleep 0.2
    keys q
}

# --- chart: December 2026, yellow on magenta, bars of 25 and 9 cells ----------------------
start "|tee $DIR/konten/out.prn"
keys o g
wait_for_text "Monatlich"
keys Enter
wait_for_text "Dezember"
keys Enter
wait_for_text "2026"
if have_fake_clock; then
    keys Enter
    wait_for_text "Grafische Monats"
    expect_row 7 " ╔══════════════ » Grafische Monatsübersicht über KONTO.kon « ══════════════╗"
    expect_row 9 " ║      0    5    10   15   20   25   30   35   40   45   50   55   60      ║"
    expect_row 10 " ║   D ┌┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴────┴       ║"
    expect_row 12 " ║   z │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒                                           ║"
    expect_row 17 " ║   r │█████████                                                           ║"
    expect_row 22 " ║     Einnahmen = ▒▒▒▒▒ = 2500.00 DM     Ausgaben  = █████ = 895.50 DM     ║"
    # Yellow (bright 93) on magenta (45) inside, white frame.
    screen_row_escaped 12 | grep -qF $'\e[93m   z ' || fail "chart row 12 not yellow on magenta: $(screen_row_escaped 12 | cat -v)"
    screen_row_escaped 12 | grep -qF $'\e[45m' || fail "chart row 12 not on magenta"
    keys Enter
    wait_gone "Grafische"
else
    keys Escape
fi

# --- search by pattern: the hit line and the sums in light green ---------------------------
keys Escape Home
keys o s
wait_for_text "Verwendungszweck"
keys End Enter
wait_for_text "Wildcards"
keys '*e*' Enter
wait_for_text "Summe der Einnahmen"
expect_row 9 "  1    01.12.26  Gehalt                     2500.00     0.00     2500.00"
screen_row_escaped 23 | grep -qF $'\e[92m' || fail "the sums are not light green: $(screen_row_escaped 23 | cat -v)"
keys Escape
wait_gone "Summe der"

# --- statistics ----------------------------------------------------------------------------
keys o i
wait_for_text "INFO und STATISTIK"
expect_row 14 " ║         Letzter Kontostand  :     1604.50    DM   am  05.12.2026         ║"
keys Enter
wait_gone "STATISTIK"

# --- printing through "|tee FILE": the exact text ------------------------------------------
print_all
quit
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc") after Quit"
same_text "$DIR/konten/out.prn"
cmp -s "$DIR/konten/KONTO.KON" "$DIR/original" || fail "the account changed"

# --- a redirection and an explicit shell give the same text, a plain file and a command ----
# --- asked for them the printer's bytes -----------------------------------------------------
for target in "|cat > $DIR/konten/redirect.prn" "|sh -c \"cat > $DIR/konten/sh.prn\"" \
              "$DIR/konten/file.prn" "|cat > $DIR/konten/pcl.prn pcl"; do
    start "${target% pcl}" "$([ "${target% pcl}" = "$target" ] || echo pcl)"
    print_all
    quit
    wait_for_end
done
same_text "$DIR/konten/redirect.prn"
same_text "$DIR/konten/sh.prn"
same_bytes "$DIR/konten/file.prn"
same_bytes "$DIR/konten/pcl.prn"

# --- SIGTERM while a FIFO nobody reads holds the print: the end waits a few seconds --------
mkfifo "$DIR/konten/stall.fifo"
start "$DIR/konten/stall.fifo"
print_all
kill -TERM "$(program_pid)"
wait_for_text "Der Drucker arbeitet noch"
wait_until 10 test -f "$DIR/rc" || fail "the program did not end after SIGTERM"
[ "$(cat "$DIR/rc")" = 143 ] || fail "exit status $(cat "$DIR/rc") after SIGTERM"
cmp -s "$DIR/before" "$DIR/after" || fail "the terminal was not given back"
cmp -s "$DIR/konten/KONTO.KON" "$DIR/original" || fail "the account changed"

echo "PASS"
