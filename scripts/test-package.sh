#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), checks it with lintian (no errors), installs
# it with dpkg, checks the install as a user meets it, and removes the package again:
# pakrun-cli runs the installed loopback example, pakrun starts on the offscreen platform
# and File>New finds the installed template, the desktop entry and AppStream metadata
# validate, both manual pages render without warnings, Bash completion loads, and pytest
# loads the pytest plugin and runs the loopback example through it.
# Needs root (as on CI) or sudo; refuses to run where pakrun is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if dpkg-query -W -f='${Status}' pakrun 2>/dev/null | grep -q 'install ok installed'; then
  echo "test-package: pakrun is installed on this machine already; remove it first (dpkg -r pakrun)" >&2
  exit 1
fi

deb=$(bash scripts/package.sh | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    echo "== dpkg -r pakrun"
    run_dpkg -r pakrun >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Runs dpkg with the arguments, waiting while another package manager holds its lock.
run_dpkg() {
  local tries=0
  until $SUDO dpkg "$@" 2>"$work/dpkg.err"; do
    if ! grep -q "lock" "$work/dpkg.err" || [ $((tries += 1)) -gt 120 ]; then
      cat "$work/dpkg.err" >&2
      return 1
    fi
    sleep 5
  done
  cat "$work/dpkg.err" >&2
}

# Fails the script with a message.
fail() {
  echo "test-package: FAIL: $*" >&2
  exit 1
}

echo "== lintian $deb"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "== AppStream metadata, desktop entry and icon of the package's tree"
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net --pedantic "$work/tree" || fail "appstreamcli validate-tree"

echo "== dpkg -i $deb"
# Documentation and manual pages are installed even where dpkg is told to leave them out
# (as in slim container images): the checks below need them.
installed=1
run_dpkg -i --path-include='/usr/share/doc/pakrun/*' --path-include='/usr/share/man/man1/pakrun*' "$deb"

echo "== pakrun-cli runs the installed loopback example"
[ "$(/usr/bin/pakrun-cli --version)" = "pakrun-cli $version" ] || fail "pakrun-cli --version"
/usr/bin/pakrun-cli --device loop:// /usr/share/doc/pakrun/examples/loopback.txt >"$work/run.log" \
  || fail "pakrun-cli --device loop:// exited with $?"
grep -q "Status:OK" "$work/run.log" && grep -q "^>END" "$work/run.log" \
  || fail "the example's log shows no finished run: $(cat "$work/run.log")"

echo "== pakrun starts on the offscreen platform and File>New finds its template"
[ "$(/usr/bin/pakrun --version)" = "pakrun $version" ] || fail "pakrun --version"
mkdir -m 700 "$work/config" "$work/runtime"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  /usr/bin/pakrun --self-check >"$work/self-check.txt" || fail "pakrun --self-check"
cat "$work/self-check.txt"
[ "$(head -n 1 "$work/self-check.txt")" = "template: /usr/share/pakrun/Pakrun.txt" ] \
  || fail "pakrun took its template from elsewhere"

echo "== desktop entry and AppStream metadata as installed"
bash tests/dist/desktop_files_test.sh /usr/share/applications/org.example.pakrun.desktop \
  /usr/share/metainfo/org.example.pakrun.metainfo.xml || fail "desktop files"
[ -f /usr/share/icons/hicolor/scalable/apps/pakrun.svg ] || fail "no icon"

echo "== manual pages"
for program in pakrun pakrun-cli; do
  page=$(man -w "$program") || fail "man finds no page for $program"
  [ "$page" = "/usr/share/man/man1/$program.1.gz" ] || fail "man $program finds $page"
  bash tests/dist/man_page_test.sh "$page" "/usr/bin/$program" || fail "manual page of $program"
done

echo "== Bash completion of pakrun-cli"
loaded=$(bash -c 'source /usr/share/bash-completion/bash_completion; _completion_loader pakrun-cli; complete -p pakrun-cli' 2>&1 || true)
[ "$loaded" = "complete -F _pakrun_cli pakrun-cli" ] || fail "bash-completion does not load the completion: $loaded"
PATH="/usr/bin:$PATH" bash tests/dist/completion_test.sh /usr/share/bash-completion/completions/pakrun-cli \
  || fail "completion"

echo "== the pytest plugin imports and pytest loads it by its entry point"
/usr/bin/python3 -c "import pytest_pakrun.plugin" || fail "python3 cannot import pytest_pakrun"
# The help is read whole before it is searched: grep -q would stop reading early, and pytest's
# broken pipe would fail the pipeline under pipefail.
pytest_help="$(cd "$work" && /usr/bin/python3 -m pytest -p no:cacheprovider --help 2>&1 || true)"
grep -q -- "--pakrun-device" <<<"$pytest_help" \
  || { echo "$pytest_help" | tail -n 20; fail "pytest does not load the plugin pytest_pakrun by its entry point"; }
# The installed plugin runs the installed example with the installed pakrun-cli from PATH.
mkdir "$work/pytest"
cp /usr/share/doc/pakrun/examples/loopback.txt "$work/pytest/test_loopback.txt"
pytest_run="$(cd "$work/pytest" && PATH="/usr/bin:$PATH" /usr/bin/python3 -m pytest -p no:cacheprovider -rA \
  --pakrun-device loop:// 2>&1 || true)"
grep -q "1 passed" <<<"$pytest_run" && grep -q "Status:OK" <<<"$pytest_run" \
  || { echo "$pytest_run" | tail -n 30; fail "pytest does not run a script through the installed plugin"; }

echo "== dpkg -r pakrun"
installed=0
run_dpkg -r pakrun >/dev/null
[ ! -e /usr/bin/pakrun ] && [ ! -e /usr/share/pakrun ] || fail "files left after dpkg -r"
echo "test-package: $deb installs, works and goes again"
