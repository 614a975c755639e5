#!/bin/bash
# An account in euro on a real terminal: the standing-order editor, the chart, the search, the
# statistics and the list printed into a file show "EUR" where a DM account shows "DM" and the
# blank after it, and nothing else moves; a DM account that says so shows what one without.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

zeros() { head -c "$1" /dev/zero; }
# 30 empty slots, as the screens create them.
slots() { for _ in $(seq 30); do zeros 44; printf '\x01M'; zeros 262; done; }

if have_fake_clock; then
    fake_clock '2026-12-23 10:00:00'
else
    echo "note: libfaketime missing, the chart is left out"
    FAKE_CLOCK=()
fi

# Three bookings of December 2026: Gehalt 2500, Miete 850, Strom 45.50.
kon() {
    printf '\x01\x00\x06\x30\x31\x31\x32\x32\x36\x06\x47\x65\x68\x61\x6c\x74\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x40\x1c\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x40\x1c\x02\x00\x06\x30\x32\x31\x32\x32\x36\x05\x4d\x69\x65\x74\x65\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8a\x00\x00\x00\x80\x54\x8b\x00\x00\x00\x40\x4e\x03\x00\x06\x30\x35\x31\x32\x32\x36\x05\x53\x74\x72\x6f\x6d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x86\x00\x00\x00\x00\x36\x8b\x00\x00\x00\x90\x48'
}

# The screen below the clock row once it has settled (two captures alike), so that a screen
# drawn in parts is compared whole.
shot() {
    local before now=""
    for _ in $(seq 300); do
        before=$now
        now=$(tm capture-pane -t "$E2E_SESSION" -p | sed 1d)
        [ -n "$before" ] && [ "$now" = "$before" ] && break
        sleep 0.1
    done
    printf '%s\n' "$now" >"$E2E_CWD/$1.screen"
}

# walk DIR: the program on DIR/KONTO through every screen that names the currency.
walk() {
    E2E_CWD=$1
    E2E_ARGS=KONTO
    start_program "${FAKE_CLOCK[@]}"
    wait_for_text "Version 1.5"
    keys o a
    wait_for_text "Mindestbetrag"
    shot editor
    keys Escape
    wait_gone "Mindestbetrag"
    if have_fake_clock; then
        keys o g
        wait_for_text "Monatlich"
        keys Enter
        wait_for_text "Dezember"
        keys Enter
        wait_for_text "2026"
        keys Enter
        wait_for_text "Grafische Monats"
        shot chart
        keys Enter
        wait_gone "Grafische"
    fi
    keys Escape Home
    keys o s
    wait_for_text "Verwendungszweck"
    keys End Enter
    wait_for_text "Wildcards"
    keys '*e*' Enter
    wait_for_text "Summe der Einnahmen"
    shot search
    keys Escape
    wait_gone "Summe der"
    keys o i
    wait_for_text "INFO und STATISTIK"
    shot statistics
    keys Enter
    wait_gone "STATISTIK"
    keys o d
    wait_for_text "Auf Drucker"
    keys End Enter
    wait_for_text "Von - Bis"
    keys End Enter
    # The print ends when its window closes and the menu is back: the file is whole then.
    wait_gone "Von - Bis"
    wait_for_text "Info-Stat."
    [ -s "$1/KONTO.TXT" ] || fail "no KONTO.TXT in $1"
    shot printed
    keys Escape
    wait_gone "Info-Stat."
    keys q
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc") in $1"
}

for kind in none DM EUR; do
    mkdir "$E2E_DIR/$kind"
    kon >"$E2E_DIR/$kind/KONTO.KON"
    slots >"$E2E_DIR/$kind/KONTO.DAT"
    if [ "$kind" != none ]; then
        (cd "$E2E_DIR/$kind" && "$E2E_BIN" --currency "$kind" KONTO >/dev/null) || fail "--currency $kind"
    fi
    walk "$E2E_DIR/$kind"
done

expected_labels() {
    case $1 in editor) echo 1 ;; chart) echo 2 ;; search) echo 2 ;; statistics) echo 5 ;; printed) echo 0 ;; esac
}
for screen in editor chart search statistics printed; do
    [ -f "$E2E_DIR/none/$screen.screen" ] || continue
    cmp -s "$E2E_DIR/none/$screen.screen" "$E2E_DIR/DM/$screen.screen" ||
        fail "$screen: a DM account that says so differs: $(diff "$E2E_DIR/none/$screen.screen" "$E2E_DIR/DM/$screen.screen")"
    labels=$(grep -o 'DM\( \|$\)' "$E2E_DIR/none/$screen.screen" | wc -l)
    [ "$labels" = "$(expected_labels "$screen")" ] || fail "$screen shows \"DM\" $labels times"
    sed 's/DM\( \|$\)/EUR/g' "$E2E_DIR/none/$screen.screen" >"$E2E_DIR/expected"
    cmp -s "$E2E_DIR/expected" "$E2E_DIR/EUR/$screen.screen" ||
        fail "$screen in euro: $(diff "$E2E_DIR/expected" "$E2E_DIR/EUR/$screen.screen")"
done
# The editor's label inside its window, the frame where it was.
grep -qF "0.00  EUR               ║" "$E2E_DIR/EUR/editor.screen" ||
    fail "the editor's limit: $(cat "$E2E_DIR/EUR/editor.screen")"
for kind in DM EUR; do
    cmp -s "$E2E_DIR/none/KONTO.TXT" "$E2E_DIR/$kind/KONTO.TXT" || fail "the list printed in $kind differs"
done

echo "PASS"
