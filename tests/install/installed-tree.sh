#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree: every file, the desktop
# entry and the AppStream metadata valid, the installed programs counting, and the window
# program keeping its files in the user's own folder, never beside the executable.
#
#   tests/install/installed-tree.sh BUILD_DIR
#
# Exits 77 (skipped) when a validator is missing; scripts/setup.sh installs them for ./test.sh.
set -euo pipefail
build="$1"
app_id=example.zembro.Zembro

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing (apt-get install desktop-file-utils appstream)"
        exit 77
    fi
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

files=(
    bin/zembro bin/zembro-count
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    "share/mime/packages/$app_id.xml"
    "share/icons/hicolor/scalable/apps/$app_id.svg"
    share/man/man1/zembro.1 share/man/man1/zembro-count.1
    share/doc/zembro/Readme.txt
    share/zembro/README
)
for size in 16 22 24 32 48 64 128 256; do
    files+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${files[@]}"; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for program in zembro zembro-count; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# A PNG's width and height stand big-endian at bytes 16 to 23.
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || continue
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$width x $height" = "$size x $size" ] || fail "the ${size}x${size} icon is $width x $height"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry invalid"
grep -q '^Exec=zembro --open %f$' "$prefix/share/applications/$app_id.desktop" || fail "Exec line"
grep -q '^MimeType=text/x-cobol;$' "$prefix/share/applications/$app_id.desktop" || fail "MimeType"
grep -q '^Comment\[ja\]=' "$prefix/share/applications/$app_id.desktop" || fail "Japanese comment"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$tmp/as.txt" ||
    { cat "$tmp/as.txt"; fail "metainfo invalid"; }
# Copybooks are text/x-cobol: the package file declares their glob for that type.
grep -q '<mime-type type="text/x-cobol">' "$prefix/share/mime/packages/$app_id.xml" &&
    grep -q '<glob pattern="\*.cpy"/>' "$prefix/share/mime/packages/$app_id.xml" ||
    fail "no *.cpy glob for text/x-cobol"
if command -v update-mime-database >/dev/null; then
    update-mime-database "$prefix/share/mime" 2>"$tmp/mime.txt" || fail "mime package invalid"
    grep -q '^text/x-cobol:\*\.cpy$' "$prefix/share/mime/globs" || fail "*.cpy not in the globs"
fi
# The installed read-me reads in a UTF-8 editor or less: UTF-8 with LF line ends.
iconv -f UTF-8 -t UTF-8 "$prefix/share/doc/zembro/Readme.txt" >/dev/null ||
    fail "Readme.txt is not UTF-8"
if grep -q $'\r' "$prefix/share/doc/zembro/Readme.txt"; then
    fail "Readme.txt has CR line ends"
fi

# The installed counter.
out="$(printf '000010 01  A.\n000020     03 B PIC X(5).\n' | "$prefix/bin/zembro-count" -)" ||
    fail "zembro-count failed"
[ "$out" = "-,5" ] || fail "zembro-count printed '$out'"
[ "$("$prefix/bin/zembro" --version)" = "zembro 2.3.0" ] || fail "zembro --version"

# The installed window program, batch mode without a display: the per-user folder is made
# with mode 700 and takes every file; nothing lands beside the executable.
printf '000010 01  REC.\r\n000020     03 F PIC X(7).\r\n' >"$tmp/A.CBL"
run_batch() {
    env -u ZEMBRO_HOME -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$@" "$prefix/bin/zembro" "$tmp/A.CBL" /NOMSG 2>"$tmp/err.txt"
}
mkdir "$tmp/home"
run_batch HOME="$tmp/home" || fail "batch run exited $?"
data="$tmp/home/.local/share/zembro"
[ "$(stat -c %a "$data" 2>/dev/null)" = 700 ] || fail "$data is not mode 700"
[ "$(cat "$data/ZembroList.txt" 2>/dev/null)" = "$tmp/A.CBL,7"$'\r' ] ||
    fail "list line: $(cat "$data/ZembroList.txt" 2>/dev/null)"
[ -f "$data/Zembro.ini" ] || fail "the settings were not saved in $data"
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "zembro zembro-count " ] ||
    fail "files beside the executable: $(ls "$prefix/bin")"
env -u ZEMBRO_HOME -u XDG_DATA_HOME HOME="$tmp/home" "$prefix/bin/zembro" --help |
    grep -qxF "  $data" ||
    fail "--help does not name the per-user folder"

# XDG_DATA_HOME wins over HOME; ZEMBRO_HOME over both.
mkdir "$tmp/xdg" "$tmp/named"
run_batch HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" || fail "batch run with XDG_DATA_HOME"
[ -f "$tmp/xdg/zembro/ZembroList.txt" ] || fail "XDG_DATA_HOME was not used"
run_batch HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" ZEMBRO_HOME="$tmp/named" ||
    fail "batch run with ZEMBRO_HOME"
[ -f "$tmp/named/ZembroList.txt" ] || fail "ZEMBRO_HOME was not used"

# A home where no folder can be made: the program says so and exits 2 before any window.
touch "$tmp/not-a-folder"
status=0
run_batch HOME="$tmp/not-a-folder" || status=$?
[ "$status" = 2 ] || fail "a home that is a file gave exit status $status"
grep -q "ZEMBRO_HOME" "$tmp/err.txt" || fail "no message: $(cat "$tmp/err.txt")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed tree: all checks passed"
