#!/bin/bash
# The text editor in a real terminal: its window, colours and keys as tmux sends them, a
# block copy, a find, and the saved file.
source "$(dirname "$0")/common.bash"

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
# Columns FROM.. of a screen row, LENGTH characters (not bytes).
cols() { local r; r=$(screen_row "$1"); printf '%s' "${r:$(($2 - 1)):$3}"; }

row=$(screen_row 6)
[ "${row:2:1}" = "┌" ] && [ "${row:76:1}" = "┐" ] || fail "frame: '$row'"
case "$row" in *" » TextEditor «  mit ESC verlassen "*) ;; *) fail "title: '$row'" ;; esac
[ "$(cols 7 4 34)" = "   Zeile 1    Spalte 1   Einfügen " ] || fail "status: '$(screen_row 7)'"
[ "$(cols 9 4 10)" = "TabIhereA " ] || fail "control characters: '$(screen_row 9)'"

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
wait_until 5 sh -c "tmux -L $E2E_SOCKET capture-pane -t $E2E_SESSION -p | sed -n 7p | grep -q 'Spalte 11 '" ||
    fail "End: $(screen_row 7)"
keys C-PgDn
wait_for_text "Zeile 3 "
[ "$(tm display-message -t "$E2E_SESSION" -p '#{cursor_x},#{cursor_y}')" = "15,9" ] ||
    fail "cursor after ^Q C: $(tm display-message -t "$E2E_SESSION" -p '#{cursor_x},#{cursor_y}')"
keys C-PgUp

# ^K C: "Hallo" before the last line.
keys C-k c
wait_for_text "Blockanfang <RETURN>"
keys Enter Right Right Right Right Right Enter
wait_for_text "Neue Position <RETURN>"
keys Down Down Home Enter
wait_for_text "   Zeile"
[ "$(cols 10 4 22)" = "Halloletzte Zeile     " ] || fail "copy: '$(screen_row 10)'"

# ^Q F with option U.
keys C-PgUp C-q f WELT Enter u Enter
wait_until 5 sh -c "tmux -L $E2E_SOCKET capture-pane -t $E2E_SESSION -p | sed -n 7p | grep -q 'Zeile 1    Spalte 11'" ||
    fail "find: $(screen_row 7)"

keys Escape
wait_for_text "Speichern (J/N) ==>"
keys j
wait_for_text "Kontowahl"
[ "$(od -An -c "$E2E_DIR/work/brief.txt" | tr -d ' \n')" = 'HalloWelt\r\nTab\there001\r\nHalloletzteZeile' ] ||
    fail "saved: $(od -c "$E2E_DIR/work/brief.txt")"
keys Escape
sleep 0.2
keys q
wait_for_end
echo "PASS"
