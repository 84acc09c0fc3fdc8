#!/usr/bin/env bash
# scripts/check-includes.sh against includes it must refuse: a copy of the product folders, each
# case adding one include to one file, the check run on the copy. The clean copy passes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/zembro-includes.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

fresh_copy() {
    rm -rf "$WORK/tree"
    mkdir -p "$WORK/tree"
    (cd "$ROOT" && tar cf - scripts platform engine decode settings cli ui options window app) |
        (cd "$WORK/tree" && tar xf -)
}

status=0
fresh_copy
if ! "$WORK/tree/scripts/check-includes.sh" >/dev/null 2>&1; then
    echo "the clean tree fails the check" >&2
    status=1
fi

# file | include added | what the message must say
cases=(
    "ui/Twips.h|cli/CommandLine.h|zembro_ui does not link cli/"
    "cli/CountRun.cpp|ui/QtText.h|zembro_cli does not link ui/"
    "engine/Engine.cpp|settings/AppSettings.h|zembro_engine does not link settings/"
    "window/ZembroF1.h|options/ZembroFo.h|zembro_window has it PRIVATE"
    "app/zembro-count.cpp|window/ZembroF1.h|zembro-count does not link window/"
)
for c in "${cases[@]}"; do
    IFS='|' read -r file header message <<<"$c"
    fresh_copy
    printf '#include "%s"\n' "$header" >>"$WORK/tree/$file"
    if out=$("$WORK/tree/scripts/check-includes.sh" 2>&1); then
        echo "$file including $header passed the check" >&2
        status=1
    elif ! grep -qF "$message" <<<"$out"; then
        echo "$file including $header: expected \"$message\", got: $out" >&2
        status=1
    fi
done
if [ "$status" -eq 0 ]; then
    echo "check-includes refuses every include its target's links do not give."
fi
exit "$status"
