#!/bin/bash
# The main screen as a real terminal shows it: texts, their places and colours, the clock.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

status=" » Finoza  Version 1.5 « "
if have_fake_clock; then
    fake_clock '1995-04-15 06:10:00'
    start_program TZ=UTC "${FAKE_CLOCK[@]}"
else
    echo "note: libfaketime missing, the clock is not checked"
    start_program
fi
wait_for_text "Version 1.5"

row25=$(screen_row 25)
[ "${row25:0:52}" = "$(printf '%27s' '')$status" ] || fail "status line not centred: '$row25'"
row1=$(screen_row 1)
[ "${row1:0:30}" = "    F1 = Hilfe   F2 = Rechner " ] || fail "row 1: '$row1'"

# Yellow on red with bright yellow straight from the palette (93, not bold); row 1 red on
# the cyan screen.
esc=$(printf '\033')
row25e=$(screen_row_escaped 25)
case "$row25e" in
*"${esc}[93m${esc}[41m$status"*) ;;
*) fail "status line colours: $(printf '%s' "$row25e" | cat -v)" ;;
esac
case "$(screen_row_escaped 1)" in
"${esc}[30m${esc}[46m    ${esc}[31mF1 = Hilfe   F2 = Rechner "*) ;;
*) fail "row 1 colours: $(screen_row_escaped 1 | cat -v)" ;;
esac

if have_fake_clock; then
    screen_row 1 | grep -Eq '06:1[0-9]:[0-5][0-9]' || fail "clock does not show the faked time: $(screen_row 1)"
fi

keys q
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc")"
echo "PASS"
