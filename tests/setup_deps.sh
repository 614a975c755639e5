#!/bin/bash
# scripts/setup-deps against stand-ins for id, dpkg-query, apt-get and sudo: nothing to do when
# all is there; as root apt-get, refreshing the lists when the first try fails; as a user sudo
# when it asks no password, else the one command to run and a failure. The PATH holds the
# stand-ins, grep and true only, so the machine's own sudo and apt-get are never run.
set -u
SCRIPT=$(readlink -f "$(dirname "$0")/../scripts/setup-deps")
STUBS=$(mktemp -d)
TOOLS=$(mktemp -d)
trap 'rm -rf "$STUBS" "$TOOLS"' EXIT
for tool in grep true; do ln -s "$(type -P $tool)" "$TOOLS/$tool"; done
fail() { echo "FAIL: $*"; exit 1; }

stub() { printf '#!/bin/sh\n%s\n' "$2" >"$STUBS/$1"; chmod +x "$STUBS/$1"; }
# dpkg-query: installed are the packages listed in $STUBS/installed.
stub dpkg-query 'for p; do :; done; grep -qx "$p" "$STUBS_DIR/installed" && echo "install ok installed" || exit 1'
stub id 'echo "${FAKE_UID:-0}"'
# apt-get: records its call; "install" fails until "update" ran when FAKE_STALE is set.
stub apt-get 'echo "apt-get $*" >>"$STUBS_DIR/calls"
case "$1" in update) : >"$STUBS_DIR/updated" ;;
install) [ -z "${FAKE_STALE:-}" ] || [ -f "$STUBS_DIR/updated" ] || exit 100 ;; esac'
stub env 'while [ "${1#*=}" != "$1" ]; do shift; done; exec "$@"'

# run UID SUDO(yes/no/none) STALE INSTALLED...: runs the script for "build"; sets out, rc, calls.
run() {
    local uid=$1 sudo=$2 stale=$3
    shift 3
    printf '%s\n' "$@" >"$STUBS/installed"
    rm -f "$STUBS/calls" "$STUBS/updated" "$STUBS/sudo"
    case "$sudo" in
    yes) stub sudo 'echo "sudo $*" >>"$STUBS_DIR/calls"; [ "$1" = -n ] && shift; exec "$@"' ;;
    no) stub sudo '[ "$1" = -n ] && exit 1; exit 0' ;;
    esac
    out=$(STUBS_DIR=$STUBS FAKE_UID=$uid FAKE_STALE=$stale PATH="$STUBS:$TOOLS" \
          "$SCRIPT" build 2>&1 </dev/null)
    rc=$?
    calls=$(cat "$STUBS/calls" 2>/dev/null)
}
all=(cmake ninja-build g++ libncurses-dev libgtest-dev libgmock-dev libpugixml-dev zlib1g-dev)

run 0 none "" "${all[@]}"
[ "$rc" = 0 ] && [ -z "$calls" ] || fail "all there: rc $rc, calls: $calls"

run 0 none "" cmake g++
[ "$rc" = 0 ] || fail "root: rc $rc: $out"
[ "$calls" = "apt-get install -y -q --no-install-recommends ninja-build libncurses-dev libgtest-dev libgmock-dev libpugixml-dev zlib1g-dev" ] ||
    fail "root: $calls"

run 0 none 1 cmake
[ "$rc" = 0 ] || fail "root, stale lists: rc $rc: $out"
[ "$(grep -c '^apt-get install' <<<"$calls")" = 2 ] && grep -q '^apt-get update' <<<"$calls" ||
    fail "root, stale lists: $calls"

run 1000 yes "" cmake
[ "$rc" = 0 ] || fail "user with sudo: rc $rc: $out"
grep -q '^sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install' <<<"$calls" || fail "user with sudo: $calls"

# Without the rights: one line for what `make run` and `make test` need, lists refreshed first.
rest="ninja-build libncurses-dev libpugixml-dev zlib1g-dev tmux libfaketime locales procps groff-base strace ledger"
for sudo in no none; do
    run 1000 $sudo "" cmake g++ libgtest-dev libgmock-dev
    [ "$rc" = 1 ] || fail "user, sudo $sudo: rc $rc"
    [ -z "$calls" ] || fail "user, sudo $sudo: ran $calls"
    grep -q "^setup-deps: missing Debian packages: ninja-build libncurses-dev libpugixml-dev zlib1g-dev$" <<<"$out" || fail "user, sudo $sudo: $out"
    case $sudo in
    no) want="    sudo apt-get update && sudo apt-get install $rest" ;;
    none) want="    su -c 'apt-get update && apt-get install $rest'" ;;
    esac
    grep -qxF "$want" <<<"$out" || fail "user, sudo $sudo: $out"
done
echo "PASS"
