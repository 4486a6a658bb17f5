#!/usr/bin/env bash
# A manual page renders without a warning, in a UTF-8 and in a plain ASCII locale, and
# describes every option that its program's --help names.
#   man_page_test.sh PAGE PROGRAM    (PAGE: roff, or roff compressed with gzip)
set -uo pipefail
PAGE=$1
PROGRAM=$2

failures=0
for locale in C.UTF-8 C; do
    text=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$PAGE" 2>"${TMPDIR:-/tmp}/man-warnings.$$")
    warnings=$(cat "${TMPDIR:-/tmp}/man-warnings.$$")
    rm -f "${TMPDIR:-/tmp}/man-warnings.$$"
    if [[ -n $warnings ]]; then
        echo "FAIL: $PAGE in $locale: $warnings"
        failures=$((failures + 1))
    fi
    if [[ -z $text ]]; then
        echo "FAIL: $PAGE in $locale renders nothing"
        failures=$((failures + 1))
    fi
done

# Every option of --help, in the page's text as the C locale renders it.
text=$(LC_ALL=C MANWIDTH=80 man -l "$PAGE" 2>/dev/null)
for option in $("$PROGRAM" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text"; then
        echo "FAIL: $PAGE does not describe $option, which $(basename "$PROGRAM") --help names"
        failures=$((failures + 1))
    fi
done

if ((failures > 0)); then
    exit 1
fi
echo "$PAGE: renders without warnings and describes every option"
