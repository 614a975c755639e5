#!/bin/bash
# The text editor in a real terminal: its window, colours and keys as tmux sends them, a
# block copy, a find, and the saved file.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

mkdir -p "$E2E_DIR/work"
printf 'Hallo Welt\r\nTab\there\001\r\nletzte Zeile' >"$E2E_DIR/work/brief.txt"
E2E_CWD=$E2E_DIR/work start_program
wait_for_text "Version 1.5"
keys Right Right Right Enter
wait_for_text "Editor"
keys Down Down Down Enter
wait_for_text "Dateiname ==>"
keys brief.txt Enter
wait_for_text "Spalte"
# Columns FROM.. of a screen row, LENGTH characters (not bytes); a frame may still be arriving,
# so expect_cols waits a moment for the text.
cols() { local r; r=$(screen_row "$1"); printf '%s' "${r:$(($2 - 1)):$3}"; }
cols_are() { [ "$(cols "$1" "$2" "${#4}")" = "$4" ]; }
expect_cols() { wait_until "$E2E_WAIT" cols_are "$@" || fail "row $1 from column $2: '$(cols "$1" "$2" "${#4}")' instead of '$4'"; }

row=$(screen_row 6)
[ "${row:2:1}" = "┌" ] && [ "${row:76:1}" = "┐" ] || fail "frame: '$row'"
case "$row" in *" » TextEditor «  mit ESC verlassen "*) ;; *) fail "title: '$row'" ;; esac
expect_cols 7 4 - "   Zeile 1    Spalte 1   Einfügen "
expect_cols 9 4 - "TabIhereA "

esc=$(printf '\033')
case "$(screen_row_escaped 7)" in
*"${esc}[97m${esc}[40m   Zeile ${esc}[37m1    ${esc}[97mSpalte "*) ;;
*) fail "status colours: $(screen_row_escaped 7 | cat -v)" ;;
esac
case "$(screen_row_escaped 9)" in
*"${esc}[96m${esc}[40mTab${esc}[31mI${esc}[96mhere${esc}[31mA"*) ;;
*) fail "text colours: $(screen_row_escaped 9 | cat -v)" ;;
esac

# End, Ctrl+PgDn and Ctrl+PgUp as the terminal sends them; the cursor follows.
keys End
expect_cols 7 18 - "Spalte 11 "
keys C-PgDn
wait_for_text "Zeile 3 "
cursor_at() { [ "$(tm display-message -t "$E2E_SESSION" -p '#{cursor_x},#{cursor_y}')" = "$1" ]; }
wait_until "$E2E_WAIT" cursor_at 15,9 ||
    fail "cursor after ^Q C: $(tm display-message -t "$E2E_SESSION" -p '#{cursor_x},#{cursor_y}')"
keys C-PgUp

# ^K C: "Hallo" before the last line.
keys C-k c
wait_for_text "Blockanfang <RETURN>"
keys Enter Right Right Right Right Right Enter
wait_for_text "Neue Position <RETURN>"
keys Down Down Home Enter
wait_for_text "   Zeile"
expect_cols 10 4 - "Halloletzte Zeile     "

# ^Q F with option U.
keys C-PgUp C-q f WELT Enter u Enter
expect_cols 7 4 - "   Zeile 1    Spalte 11 "

keys Escape
wait_for_text "Speichern (J/N) ==>"
keys j
wait_until "$E2E_WAIT" lacks TextEditor || fail "the editor did not close"
[ "$(od -An -c "$E2E_DIR/work/brief.txt" | tr -d ' \n')" = 'HalloWelt\r\nTab\there001\r\nHalloletzteZeile' ] ||
    fail "saved: $(od -c "$E2E_DIR/work/brief.txt")"

# A Linux text file: LF line ends and UTF-8, shown line by line and saved back unchanged.
printf 'Grüße aus Köln\nPreis: 5 €\n\nEnde\n' >"$E2E_DIR/work/linux.txt"
cp "$E2E_DIR/work/linux.txt" "$E2E_DIR/linux.orig"
keys Enter
wait_for_text "Dateiname ==>"
keys linux.txt Enter
wait_for_text "Spalte"
expect_cols 8 4 - "Grüße aus Köln "
expect_cols 9 4 - "Preis: 5 ¿ "
expect_cols 11 4 - "Ende "
keys C-PgDn
expect_cols 7 4 - "   Zeile 5    Spalte 1 "
keys Escape
wait_for_text "Speichern (J/N) ==>"
keys j
wait_until "$E2E_WAIT" lacks TextEditor || fail "the editor did not close"
cmp -s "$E2E_DIR/work/linux.txt" "$E2E_DIR/linux.orig" || fail "linux.txt changed: $(od -c "$E2E_DIR/work/linux.txt")"
keys Escape
wait_gone "OS-Shell"                       # the menu closed: q is no Alt-q with the Esc
keys q
wait_for_end
echo "PASS"
