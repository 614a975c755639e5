# Sourced by the end-to-end scripts: a private tmux server with one 80x25 pane that runs the
# binary through a wrapper, which records `stty -g` and the exit status around it.
set -u
# A command that is not installed fails the test wherever it is called, also inside a pipe or
# a $(...) whose status nobody looks at. Bash runs this handler in a subshell, so it signals
# the script itself. Optional tools are looked for with `command -v` before they are used.
E2E_SCRIPT_PID=$$
trap 'echo "FAIL: a command the test needs is not installed"; exit 1' USR1
command_not_found_handle() {
    echo "FAIL: $1 is not installed" >&2
    kill -USR1 "$E2E_SCRIPT_PID"
    return 127
}
E2E_BIN=$(readlink -f "${1:?usage: $0 path/to/finoza}")
[ -x "$E2E_BIN" ] || { echo "FAIL: no program at $1"; exit 1; }
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77  # ctest reports it as skipped
fi
export LANG=C.UTF-8 LC_ALL=C.UTF-8
E2E_SOCKET=finoza-e2e-$$
E2E_DIR=$(mktemp -d)
# The server's socket goes with the scratch directory: tmux leaves it behind after kill-server.
export TMUX_TMPDIR=$E2E_DIR
trap 'tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1; rm -rf "$E2E_DIR"' EXIT

fail() {
    echo "FAIL: $*"
    if tmux -L "$E2E_SOCKET" has-session 2>/dev/null; then
        echo "--- screen:"
        tmux -L "$E2E_SOCKET" capture-pane -t "${E2E_SESSION:-}" -p
    fi
    exit 1
}

tm() { tmux -L "$E2E_SOCKET" "$@"; }
keys() { tm send-keys -t "$E2E_SESSION" "$@"; }

# The program's clock, for the scripts that need a date: Debian's libfaketime preloaded into
# the program alone. Without the faketime wrapper nothing is named after a wrapper's process
# id, so what killed runs left in /dev/shm cannot get in the way. Not into a shell that then
# runs the program either: the shared memory that shell makes is left behind, as the program
# only joins it. The monotonic clock stays real, or timed waits hang.
E2E_FAKETIME_LIB=
elf_machine() { od -An -tx1 -j18 -N2 "$1"; }
for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    # The one built for the program's machine.
    if [ -f "$lib" ] && [ "$(elf_machine "$lib")" = "$(elf_machine "$E2E_BIN")" ]; then
        E2E_FAKETIME_LIB=$lib
        break
    fi
done
have_fake_clock() { [ -n "$E2E_FAKETIME_LIB" ]; }
# fake_clock 'YYYY-MM-DD hh:mm:ss': FAKE_CLOCK becomes the environment words that start the
# program's clock at that time (it runs on from there), for start_program or env.
fake_clock() {
    have_fake_clock || fail "fake_clock without libfaketime"
    FAKE_CLOCK=("LD_PRELOAD=$E2E_FAKETIME_LIB" "FAKETIME=@$1" FAKETIME_DONT_FAKE_MONOTONIC=1
                ASAN_OPTIONS=verify_asan_link_order=0)
}

# start_program [VAR=value ...] [COMMAND ARGS... --]: runs the binary in a fresh pane (through
# COMMAND, such as prlimit, when given); the environment words apply to it only. E2E_CWD, when set, is the directory it starts in; E2E_ARGS are its arguments.
start_program() {
    local envs
    envs=$(printf '%q ' TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 "$@")
    rm -f "$E2E_DIR"/{before,after,rc,pid}
    cat >"$E2E_DIR/run" <<WRAP
#!/bin/bash
cd "${E2E_CWD:-.}" || exit 1
stty -g >"$E2E_DIR/before"
bash -c 'echo \$\$ >"$E2E_DIR/pid"; exec env "\$@"' finoza $envs "$E2E_BIN" ${E2E_ARGS:-}
echo \$? >"$E2E_DIR/rc.tmp"
stty -g >"$E2E_DIR/after"
mv "$E2E_DIR/rc.tmp" "$E2E_DIR/rc"
echo "wrapper: program ended"
exec sleep 600
WRAP
    chmod +x "$E2E_DIR/run"
    # A fresh session (and so a fresh pane terminal) for every run, on the one server.
    local previous=${E2E_SESSION:-}
    E2E_SESSION=run$((E2E_RUNS += 1))
    tm -f /dev/null new-session -d -s "$E2E_SESSION" -x 80 -y 25 "$E2E_DIR/run" || fail "tmux did not start"
    [ -z "$previous" ] || tm kill-session -t "$previous"
}
E2E_RUNS=0

# How long a wait for a state may take before the test fails: long, as a loaded machine may
# be slow; a test that passes never waits that long.
E2E_WAIT=30

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

screen_has() { tm capture-pane -t "$E2E_SESSION" -p | grep -qF -- "$1"; }
lacks() { ! screen_has "$1"; }
wait_for_text() { wait_until "$E2E_WAIT" screen_has "$1" || fail "timed out waiting for: $1"; }
wait_gone() { wait_until "$E2E_WAIT" lacks "$1" || fail "still on the screen: $1"; }
wait_for_end() { wait_until "$E2E_WAIT" test -f "$E2E_DIR/rc" || fail "the program did not end"; }
program_pid() { wait_until "$E2E_WAIT" test -s "$E2E_DIR/pid" || fail "no pid"; cat "$E2E_DIR/pid"; }
# The program has read every key sent to it: none waits unread in its terminal.
input_taken() {
    local tty
    tty=$(tm display-message -t "$E2E_SESSION" -p '#{pane_tty}')
    [ "$(perl -e 'use Fcntl; require "sys/ioctl.ph";
        sysopen(my $t, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or die "$ARGV[0]: $!\n";
        my $n = pack("i", 0);
        ioctl($t, FIONREAD(), $n) or die "FIONREAD: $!\n";
        print unpack("i", $n)' "$tty")" = 0 ]
}
screen_row() { tm capture-pane -t "$E2E_SESSION" -N -p | sed -n "${1}p"; }
screen_row_escaped() { tm capture-pane -t "$E2E_SESSION" -N -e -p | sed -n "${1}p"; }
pane_flags() {
    tm display-message -t "$E2E_SESSION" -p \
        'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} cursorkeys=#{keypad_cursor_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}'
}

# menu HEADING [ITEM]: walks the main menu as a user would, from any state of the bar: Esc
# closes an open submenu, Home goes to the first heading, Right on to HEADING, Return opens it
# (or picks a heading without items), then Home, Down to ITEM and Return pick the item.
menu() {
    local i
    keys Escape Home
    for ((i = 1; i < $1; i++)); do keys Right; done
    keys Enter
    if [ "${2:-0}" -gt 0 ]; then
        keys Home
        for ((i = 1; i < $2; i++)); do keys Down; done
        keys Enter
    fi
}
