#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds with tests and runs the whole suite headless:
# the normal build, the same suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, the checks a distribution makes (licences,
# metadata, Debian packages), and a short run of every fuzzer.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
setup_packages tools/packages.txt
setup_packages tools/packages-test.txt

export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

cmake --preset test
cmake --build build/test
ctest --preset test --timeout 300 -j "$jobs"

if [ "${LISTEXT_SKIP_SANITIZERS:-0}" != 1 ]; then
    cmake --preset asan
    cmake --build build/asan
    ctest --preset asan --timeout 600 -j "$jobs"
fi

./tools/check-distribution.sh

if [ "${LISTEXT_SKIP_FUZZ:-0}" != 1 ]; then
    ./fuzz/run.sh 30
fi
