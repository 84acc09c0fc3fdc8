#!/usr/bin/env bash
# Builds Zembro (Release, in build/) and runs every test through ctest.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
zembro_install_packages test
zembro_build test
cd "$ZEMBRO_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
