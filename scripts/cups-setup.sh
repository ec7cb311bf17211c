#!/usr/bin/env bash
# Makes a PDF print queue for the real-printing test: starts the CUPS
# scheduler when it is not running and adds the queue QelPDF on cups-pdf.
# Never fails the caller: where CUPS cannot be set up it says why and the
# test that needs the queue skips. Every wait is bounded (a sudo password
# prompt on a terminal excepted).
set -u

QUEUE="${QEL_CUPS_QUEUE:-QelPDF}"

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

if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1; then
    say "CUPS is not installed; the printing test will skip."
    exit 0
fi

if ! scheduler_up; then
    say "starting cupsd"
    # cupsd puts itself in the background once it is ready to listen.
    if ! run_root timeout 20 cupsd; then
        say "cupsd could not be started (no root rights?); the printing test will skip."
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

if timeout 5 lpstat -p "$QUEUE" >/dev/null 2>&1; then
    say "queue $QUEUE already exists"
else
    # The cups-pdf driver's PPD: by its model name, else by its file.
    PPD_ARGS=()
    model="$(timeout 10 lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ && /_opt\.ppd/ {print $1; exit}')"
    if [ -n "$model" ]; then
        PPD_ARGS=(-m "$model")
    else
        for f in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF.ppd \
                 /usr/share/cups/model/CUPS-PDF_opt.ppd; do
            if [ -f "$f" ]; then PPD_ARGS=(-P "$f"); break; fi
        done
    fi
    if [ ${#PPD_ARGS[@]} -eq 0 ]; then
        say "no cups-pdf PPD found (package printer-driver-cups-pdf); the printing test will skip."
        exit 0
    fi
    if ! run_root timeout 20 lpadmin -p "$QUEUE" -v cups-pdf:/ "${PPD_ARGS[@]}" -E; then
        say "the queue $QUEUE could not be added; the printing test will skip."
        exit 0
    fi
    say "queue $QUEUE added (${PPD_ARGS[*]})"
fi
run_root timeout 10 cupsenable "$QUEUE" >/dev/null 2>&1 || true
run_root timeout 10 cupsaccept "$QUEUE" >/dev/null 2>&1 || true

# Where cups-pdf writes its files, for whoever looks.
out="$(awk '$1 == "Out" {print $2}' /etc/cups/cups-pdf.conf 2>/dev/null)"
say "cups-pdf writes to ${out:-\${HOME\}/PDF} (anonymous jobs: /var/spool/cups-pdf/ANONYMOUS)"
exit 0
