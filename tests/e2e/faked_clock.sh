#!/bin/bash
# The faked clock where killed runs left their faketime files in /dev/shm: a semaphore and a
# shared memory file of the very pid the program gets are planted beforehand, taken and all
# zero, and the program still starts on the faked time and ends cleanly. Afterwards nothing
# planted is left behind.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }
if ! have_fake_clock; then
    echo "SKIP: libfaketime is not installed"
    exit 77  # ctest reports it as skipped
fi
PLANTER=$(readlink -f "$(dirname "$0")/../../scripts/stale-faketime")
[ -x "$PLANTER" ] || fail "no scripts/stale-faketime beside the tests"
SHM=/dev/shm
[ -d "$SHM" ] && [ -w "$SHM" ] || { echo "SKIP: $SHM cannot be written"; exit 77; }
# The planted files go into the machine's /dev/shm, as libfaketime looks for them there; this
# run's list stays with the run, so a suite beside it plants and removes its own.
export FINOZA_SHM_DIR=$SHM FINOZA_STALE_LIST=$E2E_DIR/planted
trap '"$PLANTER" remove >/dev/null 2>&1; tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1; rm -rf "$E2E_DIR"' EXIT
fake_clock '1995-04-15 06:10:00'

# The pid the next process gets is the one after the last given out, and 2000 pids ahead are
# planted; on a busy machine other processes may use them all up first, so a run whose program
# got no planted pid is made again.
last_pid() { local a; read -r _ _ _ _ a </proc/loadavg; echo "$a"; }
hit=
for attempt in 1 2 3 4 5; do
    "$PLANTER" plant 2000 $(($(last_pid) + 1)) 1 >/dev/null || fail "the planter failed"
    start_program TZ=UTC "${FAKE_CLOCK[@]}"
    pid=$(program_pid)
    wait_for_text "Version 1.5"
    wait_until "$E2E_WAIT" sh -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 1p | grep -Eq '06:1[0-9]:[0-5][0-9]'" ||
        fail "attempt $attempt: the clock does not show the faked time: $(screen_row 1)"
    lacks faketime || fail "attempt $attempt: libfaketime wrote to the screen"
    grep -q " $SHM/sem.faketime_sem_$pid\$" "$FINOZA_STALE_LIST" && hit=$pid
    keys q
    wait_for_end
    [ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "attempt $attempt: exit status $(cat "$E2E_DIR/rc")"
    "$PLANTER" remove >/dev/null || fail "the planter did not remove its files"
    [ -z "$hit" ] || break
done
[ -n "$hit" ] || fail "in 5 attempts the program never got a planted pid"
for name in "sem.faketime_sem_$hit" "faketime_shm_$hit"; do
    [ ! -e "$SHM/$name" ] || fail "$name is left in $SHM"
done
echo "the program ran as pid $hit, whose faketime files had been planted"
echo "PASS"
