#!/usr/bin/env bash
# Brings translations/pakrun_en.ts up to date with the texts of the sources (lupdate), or
# with --check leaves it alone and fails when a text of the sources lacks its English
# translation there.
set -euo pipefail
cd "$(dirname "$0")/.."

LUPDATE="${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}"
TS=translations/pakrun_en.ts

# Runs lupdate over the sources into the .ts file $1.
run_lupdate() {
  "$LUPDATE" -silent -recursive src -extensions cpp,h \
    -tr-function-alias QT_TRANSLATE_NOOP+=PAKRUN_TRANSLATE_NOOP \
    -locations none -no-obsolete -source-language ja -target-language en -ts "$1"
}

if [ "${1:-}" != "--check" ]; then
  run_lupdate "$TS"
  exit 0
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$TS" "$tmp/pakrun_en.ts"
run_lupdate "$tmp/pakrun_en.ts"
python3 - "$tmp/pakrun_en.ts" <<'PY'
import sys
import xml.etree.ElementTree as ET

missing = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        if translation is None or translation.get("type") == "unfinished" \
                or not "".join(translation.itertext()).strip():
            missing.append(f"  {name}: {message.findtext('source')!r}")
if missing:
    print("translations: these texts lack an English translation in translations/pakrun_en.ts"
          " (scripts/update-translations.sh adds them):", file=sys.stderr)
    print("\n".join(missing), file=sys.stderr)
    sys.exit(1)
print("translations: every text has its English translation")
PY
