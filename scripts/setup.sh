#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what is missing, configure and build build/.
set -euo pipefail

ZEMBRO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# What building and running the programs need (./run.sh).
ZEMBRO_RUN_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev
    librsvg2-bin
    fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n
)
# What the tests, the checks of CI, the benchmarks and the package build add (./test.sh).
ZEMBRO_TEST_PACKAGES=(
    clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth imagemagick
    clang libclang-rt-14-dev
    gnucobol3 python3
    desktop-file-utils appstream dpkg-dev
)

# zembro_install_packages [run|test]: the run set, or (the default) the run and test sets.
zembro_install_packages() {
    local wanted=("${ZEMBRO_RUN_PACKAGES[@]}")
    if [ "${1:-test}" = test ]; then
        wanted+=("${ZEMBRO_TEST_PACKAGES[@]}")
    fi
    local missing=()
    local pkg
    for pkg in "${wanted[@]}"; do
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

# zembro_build [run|test]: configures and builds build/. The run form builds the programs
# without the tests (no GoogleTest needed) unless build/ is already configured; the test form
# configures with the tests. Options of an earlier configure (ZEMBRO_WERROR from .ci/run) stay
# in its cache.
zembro_build() {
    local configure=(-DCMAKE_BUILD_TYPE=Release)
    local targets=()
    if [ "${1:-test}" = test ]; then
        configure+=(-DBUILD_TESTING=ON)
    else
        if [ ! -f "$ZEMBRO_ROOT/build/CMakeCache.txt" ]; then
            configure+=(-DBUILD_TESTING=OFF)
        fi
        targets=(--target zembro zembro-count zembro_readme)
    fi
    cmake -S "$ZEMBRO_ROOT" -B "$ZEMBRO_ROOT/build" "${configure[@]}" >/dev/null
    cmake --build "$ZEMBRO_ROOT/build" --parallel "$(nproc)" "${targets[@]}"
}
