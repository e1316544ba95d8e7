#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds a Release build and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
setup_packages tools/packages.txt

cmake --preset release >/dev/null
# The whole build, so that the README's cmake --install of it works next.
cmake --build build/release
exec build/release/DemoWindow/list-extension-demo "$@"
