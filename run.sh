#!/usr/bin/env bash
# Builds Zembro (Release, in build/) and starts the window program with the given arguments.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
zembro_install_packages run
zembro_build run
exec "$ZEMBRO_ROOT/build/zembro" "$@"
