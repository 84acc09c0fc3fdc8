#!/usr/bin/env bash
# Builds the Debian package of the build folder with cpack (into a temporary folder) and checks
# its control fields and its files.
#
#   tests/install/debian-package.sh BUILD_DIR [OWN_RUNTIME]
#
# OWN_RUNTIME 1: the packaged zembro-count needs neither libstdc++ nor libgcc_s.
# Exits 77 (skipped) when dpkg-deb or dpkg-shlibdeps is missing (apt-get install dpkg-dev).
set -euo pipefail
build="$1"
own_runtime="${2:-0}"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/zembro_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single zembro_*.deb"; exit 1; }
deb="${debs[0]}"

[ "$(dpkg-deb -f "$deb" Package)" = zembro ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = 2.3.0 ] || fail "Version"
# The names of a field's packages, one a line, without their versions.
names() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | awk '{ print $1 }'; }
for package in qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    names Depends | grep -qxF "$package" || fail "Depends lacks $package: $(names Depends)"
done
for package in fonts-ipafont-gothic fonts-ipafont-mincho; do
    names Recommends | grep -qxF "$package" || fail "Recommends lacks $package"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$tmp/files.txt"
for file in ./usr/bin/zembro ./usr/bin/zembro-count \
    ./usr/share/applications/example.zembro.Zembro.desktop \
    ./usr/share/metainfo/example.zembro.Zembro.metainfo.xml \
    ./usr/share/mime/packages/example.zembro.Zembro.xml \
    ./usr/share/icons/hicolor/48x48/apps/example.zembro.Zembro.png \
    ./usr/share/icons/hicolor/scalable/apps/example.zembro.Zembro.svg \
    ./usr/share/man/man1/zembro.1 ./usr/share/man/man1/zembro-count.1 \
    ./usr/share/doc/zembro/Readme.txt ./usr/share/zembro/README; do
    grep -qx "$file" "$tmp/files.txt" || fail "$file is not in the package"
done

# The window program needs the shared C++ runtime (Qt does); zembro-count may carry its own.
mkdir "$tmp/tree"
dpkg-deb -x "$deb" "$tmp/tree"
needed="$(readelf -d "$tmp/tree/usr/bin/zembro-count" | awk '/NEEDED/ { print $NF }')"
if [ "$own_runtime" = 1 ]; then
    if grep -qE 'libstdc\+\+|libgcc_s' <<<"$needed"; then
        fail "zembro-count needs the shared C++ runtime: $needed"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "debian package: all checks passed"
