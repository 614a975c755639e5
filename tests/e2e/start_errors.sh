#!/bin/bash
# The command line as a Unix program answers it, without a terminal; without a usable terminal
# the program refuses to start with one German line and leaves the terminal alone; an account
# named on the command line is found by its name in the locale's encoding.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

for option in --version -V; do
    out=$("$E2E_BIN" $option </dev/null 2>&1) || fail "$option failed"
    [ "$out" = "Finoza Version 1.5" ] || fail "$option printed: $out"
done
for option in --help -h; do
    out=$("$E2E_BIN" $option </dev/null 2>/dev/null) || fail "$option failed"
    case "$out" in "Aufruf: finoza [OPTION] [KONTO]"*"-V, --version"*) ;; *) fail "$option printed: $out" ;; esac
done
# An unknown option: the usage on stderr, nothing on stdout, status 2; also before a name.
for args in "-x" "--stats" "KONTO -q"; do
    "$E2E_BIN" $args </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err"
    rc=$?
    [ "$rc" = 2 ] || fail "$args: exit status $rc"
    [ ! -s "$E2E_DIR/out" ] || fail "$args: printed on stdout: $(cat "$E2E_DIR/out")"
    head -n 1 "$E2E_DIR/err" | grep -q "^finoza: unbekannte Option \"${args##* }\"$" ||
        fail "$args: stderr: $(cat "$E2E_DIR/err")"
    grep -q "^Aufruf: finoza" "$E2E_DIR/err" || fail "$args: no usage on stderr"
done
# The C locale speaks UTF-8 (C.UTF-8), so the umlauts come through.
out=$(LANG= LC_ALL=C "$E2E_BIN" -h)
case "$out" in *"führt"*) ;; *) fail "-h in the C locale: $out" ;; esac

"$E2E_BIN" </dev/null >/dev/null 2>"$E2E_DIR/err"
rc=$?
[ "$rc" = 1 ] || fail "without a terminal: exit status $rc"
[ "$(cat "$E2E_DIR/err")" = "finoza: Standardein- und -ausgabe müssen ein Terminal sein" ] ||
    fail "without a terminal: $(cat "$E2E_DIR/err")"

# refused NAME MESSAGE ENV...
refused() {
    local name=$1 message=$2
    shift 2
    start_program "$@"
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 1 ] || fail "$name: exit status $(cat "$E2E_DIR/rc")"
    wait_for_text "$message"
    cmp -s "$E2E_DIR/before" "$E2E_DIR/after" || fail "$name: stty -g changed"
}
refused "unknown TERM" 'finoza: unbekannter Terminaltyp "no-such-terminal" (TERM)' TERM=no-such-terminal
refused "empty TERM" "finoza: TERM ist nicht gesetzt, der Terminaltyp ist unbekannt" TERM=
refused "dumb terminal" 'finoza: der Terminaltyp "dumb" kann den Cursor nicht setzen' TERM=dumb

# opens NAME FILE TITLE: started with NAME in a directory holding only FILE, "Konten" ->
# "Einlesen" shows the account (TITLE) instead of asking for one first.
opens() {
    local name=$1 file=$2 title=$3
    mkdir -p "$E2E_DIR/konten"
    rm -f "$E2E_DIR"/konten/*
    : >"$E2E_DIR/konten/$file"
    E2E_CWD=$E2E_DIR/konten E2E_ARGS=$name start_program
    wait_for_text "Version 1.5"
    menu 2 2
    wait_until 10 screen_has "» $title «" || fail "$name: no booking entry for $file"
    screen_has "Erst ein Konto" && fail "$name: $file was not opened"
    return 0
}
opens HAUSHALT.KON HAUSHALT.KON HAUSHALT.KON
opens haushalt.Kon HAUSHALT.KON haushalt.Kon
opens käse KÄSE.KON käse.kon
echo "PASS"
