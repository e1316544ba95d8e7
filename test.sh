#!/usr/bin/env bash
# Installs what is missing, builds with tests and runs the whole suite headless.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
setup_packages tools/packages.txt

export QT_QPA_PLATFORM=offscreen
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure --timeout 600 -j "$(nproc)"
