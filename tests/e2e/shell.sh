#!/bin/bash
# Diverses in a real terminal: OS-Shell hands the normal screen to /bin/sh with the hint on
# top; prompt, typing and ^C work there; "exit" brings the program's screen back, also after
# a resize in the shell; SIGHUP in the shell ends the program and gives the terminal back.
# Kalender shows its sheet in its colours.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

hint='Mit "exit" kommen Sie zurück'
E2E_CWD=$E2E_DIR/work
mkdir -p "$E2E_CWD"

# The program's 25 rows without trailing blanks (a larger window only adds blanks) and
# without the clock.
program_screen() {
    tm capture-pane -t "$E2E_SESSION" -p | head -25 |
        sed -e 's/ *$//' -e '1s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]//'
}
same_screen() { [ "$(program_screen)" = "$before" ]; }
# The menu's bar stands on OS-Shell again: yellow on magenta.
bar_on_shell() { screen_row_escaped 8 | grep -qF "$(printf '\033')[93m$(printf '\033')[45m OS-Shell "; }
row_text() { screen_row "$1" | sed 's/ *$//'; }
# Stands on the Nth item of Diverses without picking it (menu picks).
open_diverses_entry() {
    keys Home Right Right Right Enter
    for ((i = 1; i < $1; i++)); do keys Down; done
}
in_shell() { [ "$(tm display-message -t "$E2E_SESSION" -p '#{alternate_on}')" = 0 ] && screen_has "shell>"; }
back_in_program() { [ "$(tm display-message -t "$E2E_SESSION" -p '#{alternate_on}')" = 1 ] && screen_has "Version 1.5"; }

# dash sets its prompt for root itself; the file $ENV names is read after that.
echo "PS1='shell> '" >"$E2E_DIR/shrc"
start_program COMSPEC=/bin/sh "ENV=$E2E_DIR/shrc"
wait_for_text "Version 1.5"
pid=$(program_pid)
open_diverses_entry 3
wait_for_text "OS-Shell"
sleep 0.3
before=$(program_screen)
bar_on_shell || fail "bar not on OS-Shell: $(screen_row_escaped 8 | cat -v)"

# The shell: normal screen, cursor shown, the hint centred on row 2, the prompt below it.
keys Enter
wait_until 10 in_shell || fail "no shell prompt"
[ "$(row_text 2)" = "$(printf '%25s' '')$hint" ] || fail "hint row: '$(row_text 2)'"
[ "$(row_text 3)" = "shell>" ] || fail "prompt row: '$(row_text 3)'"
[ -z "$(screen_row 1 | tr -d ' ')" ] || fail "row 1 not blank: '$(screen_row 1)'"
[ "$(tm display-message -t "$E2E_SESSION" -p '#{cursor_flag} #{cursor_y}')" = "1 2" ] || fail "cursor"
case "$(screen_row_escaped 2)" in
*"[96m"*) ;;
*) fail "hint not light cyan: $(screen_row_escaped 2 | cat -v)" ;;
esac

keys 'echo $((6 * 7)) > antwort.txt' Enter
wait_until 10 test -s "$E2E_CWD/antwort.txt" || fail "typed command did not run"
[ "$(cat "$E2E_CWD/antwort.txt")" = 42 ] || fail "antwort.txt: $(cat "$E2E_CWD/antwort.txt")"
screen_has 'shell> echo $((6 * 7)) > antwort.txt' || fail "typing not echoed"

# ^C reaches the shell's command, not the program.
keys 'sleep 30' Enter
sleep 0.3
keys C-c
keys 'echo unterbrochen$((1 + 1))' Enter
wait_for_text "unterbrochen2"              # well before the 30 seconds
keys 'echo $$ > shell.pid' Enter
wait_until 10 test -s "$E2E_CWD/shell.pid" || fail "no shell pid"
kill -0 "$pid" 2>/dev/null || fail "the program died of ^C"

# A resize while in the shell; exit: the screen is back, drawn at the top left.
tm resize-window -t "$E2E_SESSION" -x 100 -y 30
keys 'exit' Enter
wait_until 10 back_in_program || fail "program screen not back after exit"
wait_until 5 same_screen || fail "screen after the shell differs:
$(diff <(echo "$before") <(program_screen))"
[ -z "$(screen_row 26 | tr -d ' ')" ] || fail "row 26 not blank"
bar_on_shell || fail "bar not back on OS-Shell: $(screen_row_escaped 8 | cat -v)"
[ "$(tm display-message -t "$E2E_SESSION" -p '#{cursor_flag}')" = 0 ] || fail "cursor left on"
tm resize-window -t "$E2E_SESSION" -x 80 -y 25

# Too small on return: the notice, then the screen once it fits again.
keys Enter
wait_until 10 in_shell || fail "no shell prompt the second time"
tm resize-window -t "$E2E_SESSION" -x 70 -y 20
keys 'exit' Enter
wait_for_text "Bitte das Fenster auf mindestens 80x25"
tm resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_until 5 same_screen || fail "screen after enlarging differs:
$(diff <(echo "$before") <(program_screen))"
bar_on_shell || fail "bar not back on OS-Shell: $(screen_row_escaped 8 | cat -v)"

# SIGHUP while the shell runs: the program ends through its termination chain, the shell
# with it, and the terminal has its modes of before.
rm -f "$E2E_CWD/shell.pid"
keys Enter
wait_until 10 in_shell || fail "no shell prompt the third time"
keys 'echo $$ > shell.pid' Enter
wait_until 10 test -s "$E2E_CWD/shell.pid" || fail "no shell pid"
shellpid=$(cat "$E2E_CWD/shell.pid")
kill -HUP "$pid"
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 129 ] || fail "exit status after SIGHUP: $(cat "$E2E_DIR/rc")"
wait_until 5 bash -c "! kill -0 $shellpid 2>/dev/null" || fail "the shell outlived the program"
cmp -s "$E2E_DIR/before" "$E2E_DIR/after" || fail "terminal modes not given back"

# An interpreter that cannot start: the menu comes back and still takes keys (the failed
# child had taken the terminal's foreground; a read in the background would end the program).
mkdir -p "$E2E_DIR/dir"
echo 'echo hallo' >"$E2E_DIR/plain"
for comspec in "$E2E_DIR/fehlt" "$E2E_DIR/dir" "$E2E_DIR/plain"; do
    start_program "COMSPEC=$comspec"
    wait_for_text "Version 1.5"
    pid=$(program_pid)
    open_diverses_entry 3
    wait_for_text "OS-Shell"
    keys Enter
    sleep 0.5
    keys Down
    wait_until 5 bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -N -e -p | sed -n 9p |
        grep -qF '$(printf '\033')[93m$(printf '\033')[45m Editor '" ||
        fail "menu does not take keys after COMSPEC=$comspec"
    kill -0 "$pid" 2>/dev/null || fail "the program ended after COMSPEC=$comspec"
    keys Escape
    sleep 0.2
    keys q
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status after COMSPEC=$comspec: $(cat "$E2E_DIR/rc")"
done

# Kalender: the sheet of the faked month, July's days light red, August's yellow on blue.
if have_fake_clock; then
    fake_clock '2026-08-15 10:00:00'
    start_program TZ=UTC "${FAKE_CLOCK[@]}"
    wait_for_text "Version 1.5"
    menu 4 5
    wait_for_text "August, 2026"
    expected=(
        "╔═══════════════════════════╗" "║       August, 2026        ║"
        "║Son Mon Die Mit Don Fre Sat║" "╟───┬───┬───┬───┬───┬───┬───╢"
        "║ 26│ 27│ 28│ 29│ 30│ 31│  1║" "╟───┼───┼───┼───┼───┼───┼───╢"
        "║  2│  3│  4│  5│  6│  7│  8║")
    for i in "${!expected[@]}"; do
        row=$(screen_row $((7 + i)))
        [ "${row:14:29}" = "${expected[$i]}" ] || fail "calendar row $((7 + i)): '${row:14:29}'"
    done
    esc=$(printf '\033')
    case "$(screen_row_escaped 11)" in
    *"${esc}[44m"*"${esc}[91m 26"*"${esc}[93m"*"  1"*) ;;
    *) fail "calendar colours: $(screen_row_escaped 11 | cat -v)" ;;
    esac
    case "$(screen_row_escaped 9)" in
    *"${esc}[92m"*"Son Mon Die Mit Don Fre Sat"*) ;;
    *) fail "column heading colours: $(screen_row_escaped 9 | cat -v)" ;;
    esac
    keys Escape
    wait_until 5 bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -q 'August, 2026'" ||
        fail "Esc did not close the calendar"
    keys Escape
    sleep 0.2
    keys q
    wait_for_end
fi
echo "PASS"
