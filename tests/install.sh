#!/bin/bash
# cmake --install into a staging directory: the program, its German manual page (which man
# renders without a warning) and the manual, nothing else.
set -u
BUILD=$(readlink -f "${1:?usage: $0 build-directory}")
STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$STAGE cmake --install "$BUILD" --prefix /opt/finoza >"$STAGE.log" 2>&1 ||
    fail "cmake --install: $(cat "$STAGE.log")"
rm -f "$STAGE.log"
expected="/opt/finoza/bin/finoza
/opt/finoza/share/doc/finoza/Finoza.Doc
/opt/finoza/share/man/man1/finoza.1"
actual=$(cd "$STAGE" && find . -type f | sed 's/^\.//' | sort)
[ "$actual" = "$expected" ] || fail "installed: $actual"
[ -x "$STAGE/opt/finoza/bin/finoza" ] || fail "the program is not executable"
"$STAGE/opt/finoza/bin/finoza" --version | grep -q "^Finoza Version" || fail "installed binary"

if ! command -v groff >/dev/null 2>&1; then
    echo "SKIP: groff is not installed, the manual page is not rendered"
    exit 77
fi
page=$STAGE/opt/finoza/share/man/man1/finoza.1
warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
for part in "AUFRUF" "DATEIEN" "UMGEBUNG" "EXIT-STATUS" "FINOZA_PRINTER" "COMSPEC" "NO_COLOR" \
            "Finoza.Doc" "HAUSHALT.KON"; do
    grep -qF -- "$part" <<<"$text" || fail "the page lacks $part"
done
if command -v man >/dev/null 2>&1; then
    MANPAGER=cat LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q "Girokonto" || fail "man -l"
fi
echo "PASS"
