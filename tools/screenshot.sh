#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT
# Regenerates docs/screenshot.png (and docs/screenshot@2x.png at QT_SCALE_FACTOR=2)
# from the real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
setup_packages tools/packages.txt
if ! command -v xvfb-run >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth
fi
cmake --preset release >/dev/null
cmake --build build/release --target form1-screenshot
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    env QT_QPA_PLATFORM=xcb build/release/tools/screenshot/form1-screenshot docs/screenshot.png
xvfb-run -a -s "-screen 0 2048x1536x24 -dpi 96" \
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 build/release/tools/screenshot/form1-screenshot docs/screenshot@2x.png
