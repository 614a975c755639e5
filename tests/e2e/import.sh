#!/bin/bash
# Bank statements from a shell: --import books a copy of an account, --check finds it clean,
# a second import brings nothing twice, --restore takes the import back; the preview on the
# terminal ticks, retexts and books by keys, and the screens then show the bookings.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
K=$E2E_DIR/konten
mkdir "$K"
E2E_CWD=$K
finoza() { (cd "$K" && "$E2E_BIN" "$@"); }

# KONTO.KON empty; KONTO.DAT: 30 empty slots, slot 1 carrying the currency EUR.
zeros() { head -c "$1" /dev/zero; }
: >"$K/KONTO.KON"
{
    zeros 44; printf '\x01M'; zeros 51; printf '\xfeW1\x03EUR\xc8\x14'; zeros 202
    for _ in $(seq 29); do zeros 44; printf '\x01M'; zeros 262; done
} >"$K/KONTO.DAT"
[ "$(stat -c %s "$K/KONTO.DAT")" = 9240 ] || fail "KONTO.DAT is not 9240 bytes"
cp "$K/KONTO.KON" "$K/KONTO.DAT" "$E2E_DIR/"
# A bank's CSV as it comes: Windows-1252, CR LF, a preamble, two equal card payments.
printf 'Umsaetze Girokonto\r\n\r\nBuchungstag;Valuta;Beguenstigter/Zahlungspflichtiger;Verwendungszweck;Betrag;W\xe4hrung\r\n02.01.2027;02.01.2027;Stadtwerke Nord GmbH;Abschlag Strom;-89,50;EUR\r\n03.01.2027;03.01.2027;Arbeitgeber AG;Gehalt Januar;2.500,00;EUR\r\n03.01.2027;03.01.2027;B\xe4ckerei;Karte;-3,20;EUR\r\n03.01.2027;03.01.2027;B\xe4ckerei;Karte;-3,20;EUR\r\n' >"$K/januar.csv"

# --- import, check, import again, restore ----------------------------------------------------
out=$(finoza --import konto januar.csv) || fail "--import: exit $?"
echo "$out" | grep -qF "Gebucht: 4, schon gesehen: 0, übersprungen: 0; Kontostand 2404,10 EUR" || fail "--import: $out"
echo "$out" | grep -qF "Bäckerei: Karte" || fail "the texts: $out"
[ "$(stat -c %s "$K/KONTO.KON")" = $((4 * 53)) ] || fail "KONTO.KON does not hold 4 bookings"
grep -q "^gesehen	2	20270103 -320 " "$K/KONTO.IMP" || fail "KONTO.IMP: $(cat "$K/KONTO.IMP")"
finoza --check konto >/dev/null || fail "--check after the import: $(finoza --check konto)"
cp "$K/KONTO.KON" "$E2E_DIR/imported.kon"
out=$(finoza --import konto januar.csv) || fail "second --import: exit $?"
echo "$out" | grep -qF "Gebucht: 0, schon gesehen: 4" || fail "second --import: $out"
cmp -s "$E2E_DIR/imported.kon" "$K/KONTO.KON" || fail "the second import wrote the account"
finoza --restore konto >/dev/null || fail "--restore: exit $?"
cmp -s "$E2E_DIR/KONTO.KON" "$K/KONTO.KON" || fail "--restore did not give the old account back"
cmp -s "$E2E_DIR/KONTO.DAT" "$K/KONTO.DAT" || fail "--restore did not give the old slots back"
out=$(finoza --import konto januar.csv) || fail "--import after --restore: exit $?"
echo "$out" | grep -qF "Gebucht: 4" || fail "after --restore the import list is not the old one: $out"
"$E2E_BIN" --help | grep -qF -- "--import KONTO DATEI" || fail "--help does not name --import"

# --- the preview: keys on the terminal ---------------------------------------------------------
printf 'Buchungstag;Valuta;Name;Verwendungszweck;Betrag;Waehrung\n03.01.2027;03.01.2027;B\xc3\xa4ckerei;Karte;-3,20;EUR\n05.01.2027;05.01.2027;Kino;Karten;-12,00;EUR\n06.01.2027;06.01.2027;Buchladen;Roman;-15,00;EUR\n' >"$K/neu.csv"
cp "$K/KONTO.KON" "$E2E_DIR/before-preview.kon"
E2E_ARGS="--import konto neu.csv"
start_program
wait_for_text "Kontoauszug einlesen: KONTO.KON"
wait_for_text "2 von 3 angekreuzt"
screen_row 4 | grep -qF "Bäckerei: Karte" || fail "row 4: $(screen_row 4)"
screen_row 4 | grep -qF "schon gesehen" || fail "row 4: $(screen_row 4)"
screen_row 6 | grep -qF "neu" || fail "row 6: $(screen_row 6)"
keys Escape
wait_for_end
cmp -s "$E2E_DIR/before-preview.kon" "$K/KONTO.KON" || fail "Esc in the preview wrote the account"

start_program
wait_for_text "2 von 3 angekreuzt"
keys End Space                                             # the book shop unticked
wait_for_text "1 von 3 angekreuzt"
keys Up Enter
keys -l "Kinoabend"
keys Enter
wait_until "$E2E_WAIT" sh -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -q '\[√\] 05.01.27  Kinoabend'" ||
    fail "the edited text is not shown"
keys F10
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc")"
wait_for_text "Gebucht: 1, schon gesehen: 1, übersprungen: 1"
[ "$(stat -c %s "$K/KONTO.KON")" = $((5 * 53)) ] || fail "KONTO.KON does not hold 5 bookings"
grep -q "^text	kino	Kinoabend" "$K/KONTO.IMP" || fail "the chosen text is not remembered: $(cat "$K/KONTO.IMP")"

# --- the screens show what was imported --------------------------------------------------------
E2E_ARGS=konto
start_program
wait_for_text "Version 1.5"
keys Right Enter Down Enter                                 # Konten, Einlesen
wait_for_text "VERWENDUNGSZWECK"
wait_for_text "Kinoabend"
wait_for_text "2392,10"
keys Escape
wait_gone VERWENDUNGSZWECK
wait_for_text "Einlesen"
keys Escape
wait_gone Einlesen
keys q
wait_for_end
finoza --check konto >/dev/null || fail "--check after the screens: $(finoza --check konto)"
echo "PASS"
