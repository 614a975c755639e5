#!/bin/bash
# scripts/stale-faketime in a directory of its own: it plants a semaphore and a shared memory
# file for each pid, keeps its hands off names that exist, and removes only what it planted.
set -u
SCRIPT=$(readlink -f "$(dirname "$0")/../scripts/stale-faketime")
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export FINOZA_SHM_DIR=$DIR/shm
mkdir "$FINOZA_SHM_DIR"
echo someone >"$FINOZA_SHM_DIR/faketime_shm_1010"   # a live wrapper's, say

"$SCRIPT" plant 3 1000 10 >/dev/null || fail "plant: exit $?"
[ "$(ls "$FINOZA_SHM_DIR" | sort | tr '\n' ' ')" = "faketime_shm_1000 faketime_shm_1010 faketime_shm_1020 sem.faketime_sem_1000 sem.faketime_sem_1010 sem.faketime_sem_1020 " ] ||
    fail "planted: $(ls "$FINOZA_SHM_DIR")"
[ "$(stat -c %s "$FINOZA_SHM_DIR/sem.faketime_sem_1000") $(stat -c %s "$FINOZA_SHM_DIR/faketime_shm_1000")" = "32 8" ] ||
    fail "sizes: $(ls -l "$FINOZA_SHM_DIR")"
[ "$(cat "$FINOZA_SHM_DIR/faketime_shm_1010")" = someone ] || fail "an existing file was overwritten"
"$SCRIPT" plant 3 1000 10 >/dev/null 2>&1 && fail "planted twice"

# A process of pid 1000 used the planted files, removed them at its end, and one of pid 1020
# made its own: remove takes only the files it planted and says so.
rm "$FINOZA_SHM_DIR/faketime_shm_1000" "$FINOZA_SHM_DIR/sem.faketime_sem_1000"
rm "$FINOZA_SHM_DIR/faketime_shm_1020"
echo live >"$FINOZA_SHM_DIR/faketime_shm_1020"
out=$("$SCRIPT" remove) || fail "remove: exit $?"
[ "$(ls "$FINOZA_SHM_DIR" | tr '\n' ' ')" = "faketime_shm_1010 faketime_shm_1020 " ] || fail "after remove: $(ls "$FINOZA_SHM_DIR")"
[ "$(cat "$FINOZA_SHM_DIR/faketime_shm_1020")" = live ] || fail "a file made anew was removed"
case $out in *"removed 2 of 5 planted files"*"2 gone already, 1 made anew"*) ;; *) fail "remove says: $out" ;; esac
rm "$FINOZA_SHM_DIR/faketime_shm_1020"

# Two plants side by side, each with a list of its own.
FINOZA_STALE_LIST=$DIR/one "$SCRIPT" plant 2 2000 10 >/dev/null || fail "first list: exit $?"
FINOZA_STALE_LIST=$DIR/two "$SCRIPT" plant 2 3000 10 >/dev/null || fail "second list: exit $?"
FINOZA_STALE_LIST=$DIR/one "$SCRIPT" remove >/dev/null || fail "first remove: exit $?"
[ "$(ls "$FINOZA_SHM_DIR" | tr '\n' ' ')" = "faketime_shm_1010 faketime_shm_3000 faketime_shm_3010 sem.faketime_sem_3000 sem.faketime_sem_3010 " ] ||
    fail "after the first remove: $(ls "$FINOZA_SHM_DIR")"
FINOZA_STALE_LIST=$DIR/two "$SCRIPT" remove >/dev/null || fail "second remove: exit $?"
[ "$(ls "$FINOZA_SHM_DIR")" = faketime_shm_1010 ] || fail "after the second remove: $(ls "$FINOZA_SHM_DIR")"

# run: the command sees them, its exit status is the script's, and they are gone afterwards.
out=$("$SCRIPT" run sh -c 'ls "$FINOZA_SHM_DIR" | wc -l; exit 3' 2>/dev/null)
rc=$?
[ "$rc" = 3 ] || fail "run: exit $rc"
[ "$(echo "$out" | sed -n 2p)" -gt 2000 ] || fail "run: the command saw $out"
[ "$(ls "$FINOZA_SHM_DIR")" = faketime_shm_1010 ] || fail "after run: $(ls "$FINOZA_SHM_DIR" | head)"
echo "PASS"
