#!/bin/bash
# Booking entry in a real terminal: a new account gets two bookings that reach the file, and a
# SIGTERM while a booking is typed keeps the bookings completed before it.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
DIR=$E2E_DIR
mkdir "$DIR/konten"
E2E_CWD=$DIR/konten

screen() { tm capture-pane -t "$E2E_SESSION" -p; }
row() { screen | sed -n "${1}p"; }
lacks() { ! screen_has "$1"; }
wait_for() { wait_for_text "$1"; }
wait_gone() { wait_until 10 lacks "$1" || fail "still on the screen: $1"; }

# The dates: with a faked clock the year is 1995 and Return keeps the preset year of the field.
if have_fake_clock; then
    fake_clock '1995-04-15 10:00:00'
    DATE1=(0104 Enter) DATE2=(54 Enter) DATE3=(0604 Enter) YEAR=95
else
    echo "note: libfaketime missing, dates are typed in full"
    FAKE_CLOCK=() YEAR=$(date +%y)
    DATE1=(010495) DATE2=(050495) DATE3=(060495)
fi

# start ARGS...: the program in a fresh 80x25 session, in the account directory.
start() {
    E2E_ARGS="$*"
    start_program "${FAKE_CLOCK[@]}"
    wait_for "Version 1.5"
}

# booking PURPOSE INCOME EXPENSE DATEKEYS...
booking() {
    local purpose=$1 income=$2 expense=$3
    shift 3
    keys "$@"
    keys -l "$purpose"
    keys Enter
    [ -n "$income" ] && keys -l "$income"
    keys Enter
    [ -n "$expense" ] && keys -l "$expense"
    keys Enter
    wait_for " WEITER "
}

file_size() { stat -c %s "$DIR/konten/$1" 2>/dev/null || echo missing; }
has_bytes() { grep -qaF -- "$2" "$DIR/konten/$1"; }

# --- a new account and two bookings --------------------------------------------------------
start
menu 2 1
wait_for "Name eingeben"
keys -l pelto
keys Enter
wait_for "» pelto.KON «"
wait_for "VERWENDUNGSZWECK"
wait_for "__.__.$YEAR"
row 25 | grep -qF "Datum in der Form TT.MM.JJ eingeben" || fail "no help line for the date"
# The fields black on light grey, the help line light green on red.
esc=$(printf '\033')
coloured() { tm capture-pane -t "$E2E_SESSION" -e -p | sed -n "${1}p" | grep -qF -- "$2"; }
coloured 22 "${esc}[30m${esc}[47m__.__.$YEAR" || fail "date field colours: $(tm capture-pane -t "$E2E_SESSION" -e -p | sed -n 22p | cat -v)"
coloured 25 "${esc}[92m${esc}[41mDatum in der Form" || fail "help line colours: $(tm capture-pane -t "$E2E_SESSION" -e -p | sed -n 25p | cat -v)"

booking Gehalt 1000 "" "${DATE1[@]}"
row 22 | grep -qF "1000,00" || fail "balance of booking 1: $(row 22)"
keys W
wait_for "1    01.04.95   Gehalt"
row 22 | grep -qE '^│ +2  __' || fail "form of booking 2: $(row 22)"

booking Miete "" 650 "${DATE2[@]}"
row 22 | grep -qF "350,00" || fail "balance of booking 2: $(row 22)"
keys V
wait_gone "VERWENDUNGSZWECK"
wait_for "Version 1.5"

[ "$(file_size PELTO.KON)" = 106 ] || fail "PELTO.KON has $(file_size PELTO.KON) bytes, not 106"
has_bytes PELTO.KON "010495" || fail "booking 1 not dated 01.04.95"
has_bytes PELTO.KON "050495" || fail "booking 2 not dated 05.04.95"
has_bytes PELTO.KON "Gehalt" && has_bytes PELTO.KON "Miete" || fail "purposes missing from PELTO.KON"
[ -e "$DIR/konten/PELTO.DAT" ] && fail "a new account books no standing orders"

keys Escape
wait_gone "Einlesen"
keys q
wait_until 10 test -f "$DIR/rc" || fail "the program did not end"
[ "$(cat "$DIR/rc")" = 0 ] || fail "exit status $(cat "$DIR/rc") after Quit"

# --- SIGTERM while booking 4 is typed keeps booking 3 ----------------------------------------
start pelto
menu 2 2
wait_for "VERWENDUNGSZWECK"
wait_for "Miete"
booking Strom 10 "" "${DATE3[@]}"
keys W
wait_for "Strom"
keys 0 7
wait_for "07.__."
kill -TERM "$(program_pid)"
wait_until 10 test -f "$DIR/rc" || fail "the program did not end on SIGTERM"
[ "$(cat "$DIR/rc")" = 143 ] || fail "exit status $(cat "$DIR/rc") after SIGTERM"
[ "$(file_size PELTO.KON)" = 159 ] || fail "PELTO.KON has $(file_size PELTO.KON) bytes, not 159"
has_bytes PELTO.KON "Strom" || fail "booking 3 was not saved"
ls -A "$DIR/konten" | grep -q '\.tmp' && fail "a temporary file was left behind"

echo "PASS"
