#!/bin/bash
# The same main screen on the other kinds of display: 8 colours, monochrome (NO_COLOR or a
# terminal without colours) and the C locale.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

esc=$(printf '\033')
status=" » Finoza  Version 1.5 « "

# check NAME EXPECTED-ROW-25-SUBSTRING ENV...
check() {
    local name=$1 expected=$2
    shift 2
    start_program "$@"
    wait_for_text "Version 1.5"
    case "$(screen_row_escaped 25)" in
    *"$expected"*) ;;
    *) fail "$name: row 25 is $(screen_row_escaped 25 | cat -v)" ;;
    esac
    keys q
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "$name: exit status $(cat "$E2E_DIR/rc")"
}

# Bright foregrounds as bold on 8 colours: yellow is bold brown.
check "8 colours" "${esc}[1m${esc}[33m${esc}[41m$status" TERM=xterm
# Monochrome: a coloured background is reverse video, a bright foreground bold.
check "NO_COLOR" "${esc}[1m$status${esc}[0;7m" NO_COLOR=1
check "no colours" "${esc}[1m$status${esc}[0;7m" TERM=xterm-mono
# The C locale names no character set: the terminal is taken to speak UTF-8 (C.UTF-8).
check "C locale" "$status" LANG=C LC_ALL=C
echo "PASS"
