#!/usr/bin/env bash
# Fails when a product file includes a header of a folder above its own. The folders, lowest
# first; a file may include headers of its own folder and of the folders before it.
# tests/, bench/ and fuzz/ stand outside the order and may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform engine settings cli ui options window app)

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        if [ "${layers[$i]}" = "$1" ]; then
            echo "$i"
            return
        fi
    done
    echo -1
}

status=0
for folder in "${layers[@]}"; do
    own=$(rank_of "$folder")
    while IFS= read -r line; do
        file=${line%%:*}
        header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
        included=${header%%/*}
        [ "$included" = "$header" ] && continue # a header beside the file or generated
        theirs=$(rank_of "$included")
        if [ "$theirs" -lt 0 ]; then
            continue # not one of the layered folders (a system or Qt header in quotes)
        fi
        if [ "$theirs" -gt "$own" ]; then
            echo "$file includes $header: $included/ lies above $folder/" >&2
            status=1
        fi
    done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$folder" \
                 --include='*.h' --include='*.cpp' --include='*.in' || true)
done
if [ "$status" -eq 0 ]; then
    echo "Include order: every folder includes only its own headers and those below it."
fi
exit "$status"
