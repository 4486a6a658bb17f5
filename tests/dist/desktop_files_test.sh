#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators without a remark
# (the metadata without looking up its addresses on the network).
#   desktop_files_test.sh DESKTOP_FILE METAINFO_FILE
set -uo pipefail
failures=0
if ! out=$(desktop-file-validate "$1" 2>&1) || [[ -n $out ]]; then
    echo "FAIL: desktop-file-validate $1: $out"
    failures=$((failures + 1))
fi
if ! out=$(appstreamcli validate --no-net --pedantic "$2" 2>&1); then
    echo "FAIL: appstreamcli validate $2: $out"
    failures=$((failures + 1))
elif [[ $out != *"Validation was successful." ]]; then
    echo "FAIL: appstreamcli validate $2 has remarks: $out"
    failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "desktop entry and AppStream metadata are valid"
