#!/bin/bash
# An idle program sleeps: the clock is redrawn once a second, and in between nothing runs.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

start_program
wait_for_text "Version 1.5"
pid=$(program_pid)
hz=$(getconf CLK_TCK)

# Fields 3 (state), 14 (utime) and 15 (stime), in clock ticks; the name in field 2 may hold
# blanks, so count from its closing parenthesis.
read_stat() {
    local stat rest
    stat=$(cat "/proc/$pid/stat") || fail "process gone"
    rest=${stat##*) }
    set -- $rest
    state=$1
    ticks=$((${12} + ${13}))
}

sleep 2
sleeping=0
for _ in 1 2 3 4 5; do
    read_stat
    [ "$state" = S ] && sleeping=$((sleeping + 1))
    sleep 0.1
done
[ "$sleeping" -ge 4 ] || fail "process not sleeping while idle ($sleeping of 5 samples in state S)"

read_stat
before=$ticks
sleep 3
read_stat
used=$((ticks - before))
# less than 0.05 s: used/hz < 1/20
[ $((used * 20)) -lt "$hz" ] || fail "idle for 3 s used $used ticks of CPU (at $hz per second)"
echo "idle CPU over 3 s: $used ticks at $hz per second"

keys q
wait_for_end
echo "PASS"
