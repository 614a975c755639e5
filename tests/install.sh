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

# The manual page and the manual name the places of this installation: cron needs the path.
page=$STAGE/opt/finoza/share/man/man1/finoza.1
manual=$STAGE/opt/finoza/share/doc/finoza/Finoza.Doc
grep -qF ".I /opt/finoza/share/doc/finoza/Finoza.Doc" "$page" || fail "the page does not name the installed manual"
grep -qF '&& /opt/finoza/bin/finoza \-\-book\-due' "$page" || fail "the page's cron line lacks the installed path"
grep -qF '&& /opt/finoza/bin/finoza --book-due' "$manual" || fail "the manual's cron line lacks the installed path"
grep -qF "unter /opt/finoza/share/doc/finoza/Finoza.Doc" "$manual" || fail "the manual does not say where it lies"

# --help gives each command with every option its entry on the manual page names.
help=$("$STAGE/opt/finoza/bin/finoza" --help)
headings=$(sed -n '/^\.TP/{n;p}' "$page" | sed 's/\\f[BIR]//g; s/\\-/-/g' | grep -E '^--[a-z]')
[ -n "$headings" ] || fail "no command entries found on the manual page"
while read -r heading; do
    options=$(grep -oE -- '--[a-z-]+(=[a-z]+)?' <<<"$heading")
    command=$(head -1 <<<"$options")
    line=$(grep -E -- "^  $command( |$)" <<<"$help") || fail "--help lacks $command"
    for option in $options; do
        grep -qF -- "$option" <<<"$line" || fail "--help gives $command without $option: $line"
    done
done <<<"$headings"

if ! command -v groff >/dev/null 2>&1; then
    echo "SKIP: groff is not installed, the manual page is not rendered"
    exit 77
fi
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
