#!/bin/bash
# Printing through CUPS with the README's lp line: a scheduler of its own in a scratch
# directory (never the machine's) with a cups-pdf queue; the PDF's text holds the whole
# heading on one line and the umlauts of the purposes.
source "$(dirname "$0")/common.bash" || { echo "FAIL: no common.bash beside $0"; exit 1; }

PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for tool in cupsd lpadmin lp lpstat pdftotext; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing (scripts/setup-deps print)"; exit 77; }
done
[ -e /usr/lib/cups/backend/cups-pdf ] && [ -f "$PPD" ] ||
    { echo "SKIP: printer-driver-cups-pdf is not installed (scripts/setup-deps print)"; exit 77; }
# The cups-pdf backend runs only under a scheduler started by root.
[ "$(id -u)" = 0 ] || { echo "SKIP: a scheduler with cups-pdf needs root"; exit 77; }
id lp >/dev/null 2>&1 || { echo "SKIP: no user lp for the filters"; exit 77; }

# The line the README gives.
LP_LINE=$(sed -n "s/.*FINOZA_PRINTER='\(|lp [^']*\)'.*/\1/p" "$(dirname "$0")/../../README.md" | head -1)
[ -n "$LP_LINE" ] || fail "no FINOZA_PRINTER='|lp ...' line in the README"

# A job of an unknown user lands in cups-pdf's directory for anonymous jobs.
ANON=$(sed -n 's/^AnonDirName[[:space:]]*//p' /etc/cups/cups-pdf.conf 2>/dev/null)
ANON=${ANON:-/var/spool/cups-pdf/ANONYMOUS}
[ -d "$ANON" ] || { echo "SKIP: no $ANON for cups-pdf"; exit 77; }

# The filters run as lp and must reach the spool and temporary directories.
CUPS=$(mktemp -d)
chmod 755 "$CUPS"
mkdir -p "$CUPS"/{etc,spool,tmp,run,cache,log}
chgrp lp "$CUPS/tmp"
chmod 1770 "$CUPS/tmp"
# Job numbers of their own, so parallel runs never meet in the shared output directory.
JOB_BASE=$(( (($$ * 7919) + RANDOM) % 900000000 + 100000 ))
printf 'NextJobId %d\n' "$JOB_BASE" >"$CUPS/cache/job.cache"
cat >"$CUPS/cups-files.conf" <<EOF
ServerRoot $CUPS/etc
RequestRoot $CUPS/spool
TempDir $CUPS/tmp
StateDir $CUPS/run
CacheDir $CUPS/cache
ErrorLog $CUPS/log/error_log
AccessLog $CUPS/log/access_log
PageLog $CUPS/log/page_log
EOF
cat >"$CUPS/cupsd.conf" <<EOF
Listen $CUPS/run/cups.sock
Browsing No
WebInterface No
LogLevel warn
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
export CUPS_SERVER=$CUPS/run/cups.sock
CUPSD_PID=
cleanup() {
    [ -z "$CUPSD_PID" ] || { kill "$CUPSD_PID" 2>/dev/null; wait "$CUPSD_PID"; }
    rm -f "$ANON"/*-job_"$JOB_BASE".pdf "$ANON"/*job_"$JOB_BASE"-*.pdf
    rm -rf "$CUPS"
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1
    rm -rf "$E2E_DIR"
}
trap cleanup EXIT
cupsd -f -c "$CUPS/cupsd.conf" -s "$CUPS/cups-files.conf" >"$CUPS/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }
wait_until "$E2E_WAIT" scheduler_up || fail "the scratch scheduler did not start: $(cat "$CUPS"/log/*)"
# pdftocairo keeps the text layer when cups-pdf's PostScript becomes a PDF again. Margins of
# half an inch, as many drivers keep free (cups-pdf has none), leave 72 columns at 10 cpi.
lpadmin -p FinozaPDF -E -v cups-pdf:/ -P "$PPD" -o pdftops-renderer-default=pdftocairo \
    -o page-left-default=36 -o page-right-default=36 2>/dev/null ||
    fail "lpadmin failed: $(cat "$CUPS/log/error_log")"

# Three bookings with umlauts and sharp s: Bäcker 2500, Mühle 850, Große 45.50 (cp437).
mkdir "$E2E_DIR/konten"
printf '\x01\x00\x06\x30\x31\x31\x32\x32\x36\x06\x42\x84\x63\x6b\x65\x72\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x40\x1c\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x40\x1c\x02\x00\x06\x30\x32\x31\x32\x32\x36\x05\x4d\x81\x68\x6c\x65\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8a\x00\x00\x00\x80\x54\x8b\x00\x00\x00\x40\x4e\x03\x00\x06\x30\x35\x31\x32\x32\x36\x05\x47\x72\x6f\xe1\x65\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x86\x00\x00\x00\x00\x36\x8b\x00\x00\x00\x90\x48' \
    >"$E2E_DIR/konten/KONTO.KON"
E2E_CWD=$E2E_DIR/konten
E2E_ARGS=KONTO
start_program "FINOZA_PRINTER=$LP_LINE" PRINTER=FinozaPDF "CUPS_SERVER=$CUPS_SERVER" \
    "CUPS_USER=finoza-test-$$"
wait_for_text "Version 1.5"
keys o d                                   # Drucken, Auf_Drucker, Alles
wait_for_text "Auf Drucker"
keys Enter
wait_for_text "Von - Bis"
keys End Enter
wait_gone "Von - Bis"
keys Escape
wait_gone "Info-Stat."                     # the menu closed: q is no Alt-q with the Esc
keys q
wait_for_end
[ "$(cat "$E2E_DIR/rc")" = 0 ] || fail "exit status $(cat "$E2E_DIR/rc") after Quit"

job_done() { lpstat -W completed -o FinozaPDF 2>/dev/null | grep -q "FinozaPDF-$JOB_BASE "; }
wait_until 60 job_done || fail "the job did not complete: $(lpstat -o; tail -20 "$CUPS/log/error_log")"
pdf_there() { ls "$ANON"/*job_"$JOB_BASE"*.pdf >/dev/null 2>&1; }
wait_until "$E2E_WAIT" pdf_there || fail "no PDF in $ANON: $(tail -20 "$CUPS/log/error_log")"
TEXT=$(pdftotext -layout "$(ls "$ANON"/*job_"$JOB_BASE"*.pdf | head -1)" - | sed 's/  */ /g; s/^ //; s/ $//')
for line in "NR DATUM VERWENDUNGSZWECK EINNAHMEN AUSGABEN KONTOSTAND" \
            "1 01.12.26 Bäcker 2500.00 0.00 2500.00" \
            "2 02.12.26 Mühle 0.00 850.00 1650.00" \
            "3 05.12.26 Große 0.00 45.50 1604.50"; do
    grep -qxF "$line" <<<"$TEXT" || fail "the PDF lacks the line '$line'; its text:"$'\n'"$TEXT"
done
echo "PASS"
