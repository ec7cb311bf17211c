#!/usr/bin/env bash
# Makes the print queues of the real-printing test: starts the CUPS
# scheduler when it is not running and adds, on cups-pdf, the queue QelPDF
# that prints, QelRejecting that refuses jobs and QelStopped that takes jobs
# but is stopped (the two ways a venue's printer stops printing). Never
# fails the caller: where CUPS cannot be set up it says why and the test
# that needs the queues skips. Every wait is bounded (a sudo password prompt
# on a terminal excepted). With --check it only says whether CUPS is
# installed and changes nothing.
set -u

QUEUE="${QEL_CUPS_QUEUE:-QelPDF}"
REJECTING="QelRejecting"
STOPPED="QelStopped"

# cupsd, lpadmin, lpinfo, cupsenable and cupsaccept are in /usr/sbin on
# Debian, which a normal user's PATH lacks.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

say() { echo "cups-setup: $*"; }

# Root through sudo: without a prompt where sudo needs none, else asking for
# the password only on a terminal (never in CI, where nobody could answer).
run_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo -n "$@"
    elif command -v sudo >/dev/null 2>&1 && [ -t 0 ] && [ -z "${CI:-}" ]; then
        sudo "$@"
    else
        return 1
    fi
}

scheduler_up() {
    timeout 5 lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

# Why run_root cannot become root here, for the messages.
no_root_reason() {
    if ! command -v sudo >/dev/null 2>&1; then
        echo "it needs root and sudo is not installed"
    elif [ -n "${CI:-}" ] || [ ! -t 0 ]; then
        echo "it needs root and sudo cannot ask for $(id -un)'s password here (no terminal)"
    else
        echo "it needs root and sudo was refused"
    fi
}

missing=()
for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "CUPS is not installed (no ${missing[*]} on PATH or in /usr/sbin; packages cups and cups-client);" \
        "the printing test will skip."
    exit 0
fi
if [ "${1:-}" = "--check" ]; then
    say "CUPS is installed ($(command -v cupsd))"
    exit 0
fi

if ! scheduler_up; then
    say "starting cupsd"
    # cupsd puts itself in the background once it is ready to listen.
    if ! run_root true; then
        say "the CUPS scheduler is not running and cannot be started: $(no_root_reason);" \
            "the printing test will skip."
        exit 0
    fi
    if ! run_root timeout 20 cupsd; then
        say "cupsd did not start (see /var/log/cups/error_log); the printing test will skip."
        exit 0
    fi
    for _ in $(seq 1 40); do
        scheduler_up && break
        sleep 0.25
    done
    if ! scheduler_up; then
        say "the scheduler did not come up; the printing test will skip."
        exit 0
    fi
fi

# The cups-pdf driver's PPD: by its model name, else by its file.
PPD_ARGS=()
find_ppd() {
    local model
    model="$(timeout 10 lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ && /_opt\.ppd/ {print $1; exit}')"
    if [ -n "$model" ]; then
        PPD_ARGS=(-m "$model")
        return
    fi
    for f in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF.ppd \
             /usr/share/cups/model/CUPS-PDF_opt.ppd; do
        if [ -f "$f" ]; then PPD_ARGS=(-P "$f"); return; fi
    done
}

# Adds a cups-pdf queue unless it exists; false when it could not be added.
add_queue() {
    local name="$1"
    if timeout 5 lpstat -p "$name" >/dev/null 2>&1; then
        say "queue $name already exists"
        return 0
    fi
    [ ${#PPD_ARGS[@]} -eq 0 ] && find_ppd
    if [ ${#PPD_ARGS[@]} -eq 0 ]; then
        say "no cups-pdf PPD found (package printer-driver-cups-pdf); the printing test will skip."
        return 1
    fi
    if ! run_root true; then
        say "the queue $name could not be added: $(no_root_reason); the printing test will skip."
        return 1
    fi
    # lpadmin warns that drivers are deprecated; the warning says nothing here.
    if ! run_root timeout 20 lpadmin -p "$name" -v cups-pdf:/ "${PPD_ARGS[@]}" -E 2> >(grep -v deprecated >&2); then
        say "lpadmin refused the queue $name; the printing test will skip."
        return 1
    fi
    say "queue $name added (${PPD_ARGS[*]})"
}

for name in "$QUEUE" "$REJECTING" "$STOPPED"; do
    add_queue "$name" || exit 0
done
# Each run sets the states again, whatever someone changed meanwhile; the
# jobs a broken build may have left in the stopped queue go.
run_root timeout 10 cupsenable "$QUEUE" "$REJECTING" >/dev/null 2>&1 || true
run_root timeout 10 cupsaccept "$QUEUE" "$STOPPED" >/dev/null 2>&1 || true
run_root timeout 10 cupsreject "$REJECTING" >/dev/null 2>&1 || true
run_root timeout 10 cupsdisable -r "打印机卡纸" "$STOPPED" >/dev/null 2>&1 || true
run_root timeout 10 cancel -a "$STOPPED" "$REJECTING" >/dev/null 2>&1 || true
# What the scheduler says of them now, for whoever looks.
timeout 5 lpstat -p "$QUEUE,$REJECTING,$STOPPED" -a "$QUEUE,$REJECTING,$STOPPED" 2>&1 | sed 's/^/cups-setup: /'

# Where cups-pdf writes its files, for whoever looks.
out="$(awk '$1 == "Out" {print $2}' /etc/cups/cups-pdf.conf 2>/dev/null)"
say "cups-pdf writes to ${out:-\${HOME\}/PDF} (anonymous jobs: /var/spool/cups-pdf/ANONYMOUS)"
exit 0
