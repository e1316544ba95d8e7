#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Runs the program under a headless X server with its own session bus and
# accessibility bus, with a list file to load at start, and reads it as a
# screen reader would (accessibility_bus.py); the program may print no
# accessibility warning meanwhile. Exits 77 (skipped) when the tools are
# missing.
set -euo pipefail
program="$1"
reader="$(dirname "$0")/accessibility_bus.py"
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher xdotool; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "no pyatspi"; exit 77; }
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
printf 'loaded one\r\nloaded two\r\n' >"$HOME/list.txt"
# shellcheck disable=SC2016
exec dbus-run-session -- xvfb-run -a bash -c '
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    "$0" "$HOME/list.txt" 2>"$HOME/program.log" &
    program=$!
    status=0
    /usr/bin/python3 "$1" || status=$?
    kill "$program"
    wait "$program" 2>/dev/null || true
    if grep "qt.accessibility" "$HOME/program.log"; then
        echo "FAIL: the program printed accessibility warnings"
        status=1
    fi
    exit "$status"' "$program" "$reader" 2>&1 | grep -v "Failed to set fd limit"
