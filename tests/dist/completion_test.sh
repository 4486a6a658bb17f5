#!/usr/bin/env bash
# Bash completion of pakrun-cli, driven as bash drives it: the words of a command line as
# bash splits them (blanks, and "=" and ":" as words of their own), the completion function
# called on the last one, its answers compared.
#   completion_test.sh COMPLETION_FILE    (pakrun-cli must be on PATH)
set -uo pipefail
COMPLETION=$1

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$COMPLETION"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch script.txt run.log report.xml run.pcapng
mkdir sub

failures=0

# expect "EXPECTED ANSWERS" WORD... : completes the last WORD of the command line WORD...
expect() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE=""
    local word prev=""
    for word in "$@"; do
        # A blank between words, except around the words that bash breaks off ("=", ":").
        if [[ -n $COMP_LINE && $word != [=:]* && $prev != *[=:] ]]; then
            COMP_LINE+=" "
        fi
        COMP_LINE+=$word
        prev=$word
    done
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _pakrun_cli pakrun-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd' ')
    expected=$(printf '%s\n' $expected | sort | paste -sd' ')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$COMP_LINE': expected [$expected], got [$got]"
        failures=$((failures + 1))
    fi
}

options=$(pakrun-cli --help | grep -oE -- '--[a-z][a-z-]*' | sort -u | paste -sd' ')
ports=$(pakrun-cli --list-ports | cut -f1 | paste -sd' ')
[[ $ports == *loop://* ]] || { echo "FAIL: --list-ports lists no loop://"; exit 1; }
identities=$(pakrun-cli --list-ports | cut -f3 | grep '^usb:' | paste -sd' ')

expect "$options" pakrun-cli --
expect "--device" pakrun-cli --dev
expect "--list-ports --log --log-dir" pakrun-cli --l
expect "$ports $identities pty:// listen://:" pakrun-cli --device ""
expect "loop://" pakrun-cli --device lo
expect "pty://" pakrun-cli --device pt
expect "" pakrun-cli --wait-device ""
expect "" pakrun-cli --repeat ""
expect "//" pakrun-cli --device loop :
expect "loop://" pakrun-cli --device = lo
expect "1 10 11 12 13 14 15 16" pakrun-cli --port 1
expect "" pakrun-cli --timeout ""
expect "" pakrun-cli --receive-timeout ""
expect "sub" pakrun-cli --log-dir ""
expect "report.xml sub" pakrun-cli --report ""
expect "run.pcapng sub" pakrun-cli --capture ""
expect "run.log run.pcapng" pakrun-cli --log ru
expect "run.pcapng" pakrun-cli --capture ru
expect "script.txt sub" pakrun-cli --device loop : // s
expect "report.xml run.log run.pcapng script.txt sub" pakrun-cli --check ""
expect "" pakrun-cli --check = x

if ((failures > 0)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "completion of pakrun-cli: all cases pass"
