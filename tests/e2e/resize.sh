#!/bin/bash
# Smaller than 80x25: a notice instead of the screen; large enough again: the screen comes
# back. Larger: drawn at the top left.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

start_program
wait_for_text "Version 1.5"
row1=$(screen_row 1)
row25=$(screen_row 25)

tm resize-window -t "$E2E_SESSION" -x 79 -y 25
wait_for_text "Bitte das Fenster auf mindestens 80x25 vergrößern"
screen_has "Version 1.5" && fail "screen drawn into a window too narrow"
tm resize-window -t "$E2E_SESSION" -x 60 -y 12
wait_for_text "Please enlarge the window to at least 80x25"

# Keys typed at the notice would act on a screen the user cannot see: q would quit, J confirm.
keys q Enter
sleep 0.3
[ -f "$E2E_DIR/rc" ] && fail "a key typed at the notice ended the program"

tm resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_for_text "Version 1.5"
screen_has "Bitte das Fenster" && fail "notice left on the screen"
screen_has "Neu" && fail "a key typed at the notice opened a menu"
[ "$(screen_row 25)" = "$row25" ] || fail "row 25 after resize: $(screen_row 25)"
# The clock in row 1 may have moved on; the rest of it is the same. Columns are characters
# (bash counts them in the UTF-8 locale; cut -c counts bytes, and » and « take two).
now1=$(screen_row 1)
[ "${now1:0:60}" = "${row1:0:60}" ] || fail "row 1 after resize: $now1"

tm resize-window -t "$E2E_SESSION" -x 100 -y 30
wait_until 10 test "$(screen_row 26 | tr -d ' ')" = "" || fail "row 26 not blank"
wide25=$(screen_row 25)
[ "${wide25:0:80}" = "$row25" ] || fail "row 25 in a larger window: $wide25"
[ "$(tm display -p -t "$E2E_SESSION" '#{window_width}x#{window_height}')" = 100x30 ] ||
    echo "note: this tmux kept the window at $(tm display -p -t "$E2E_SESSION" '#{window_width}x#{window_height}')"

keys q
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc")"
echo "PASS"
