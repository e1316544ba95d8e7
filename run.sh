#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
setup_packages tools/packages.txt

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target list-extension-demo
exec build/release/DemoWindow/list-extension-demo "$@"
