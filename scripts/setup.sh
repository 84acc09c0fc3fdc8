#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what is missing, configure and build build/.
set -euo pipefail

ZEMBRO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZEMBRO_PACKAGES=(
    cmake g++ make pkg-config clang-format
    qt6-base-dev qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
    xvfb xauth imagemagick
    clang libclang-rt-14-dev
    gnucobol3
)

zembro_install_packages() {
    local missing=()
    local pkg
    for pkg in "${ZEMBRO_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Options given to an earlier configure of build/ (ZEMBRO_WERROR from .ci/run) stay in its cache.
zembro_build() {
    cmake -S "$ZEMBRO_ROOT" -B "$ZEMBRO_ROOT/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$ZEMBRO_ROOT/build" --parallel "$(nproc)"
}
