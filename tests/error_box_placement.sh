#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Starts the program with a missing file under a headless X server with a
# window manager, and checks that the "Error" box stands over the placed
# window, not at the screen's corner. Exits 77 (skipped) when the tools are
# missing.
set -euo pipefail
program="$1"
for tool in xvfb-run openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
# shellcheck disable=SC2016
exec xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    QT_QPA_PLATFORM=xcb "$0" /nonexistent/missing.txt 2>/dev/null &
    program=$!
    box=""
    for _ in $(seq 100); do
        box="$(xdotool search --name "^Error$" 2>/dev/null | head -1 || true)"
        [ -n "$box" ] && break
        sleep 0.1
    done
    main="$(xdotool search --name "^List extention example by Tolvex$" | head -1 || true)"
    status=0
    if [ -z "$box" ] || [ -z "$main" ]; then
        echo "FAIL: no window or no Error box"
        status=1
    else
        eval "$(xdotool getwindowgeometry --shell "$main" | sed "s/^/MAIN_/")"
        eval "$(xdotool getwindowgeometry --shell "$box" | sed "s/^/BOX_/")"
        cx=$((BOX_X + BOX_WIDTH / 2))
        cy=$((BOX_Y + BOX_HEIGHT / 2))
        echo "window at $MAIN_X,$MAIN_Y ${MAIN_WIDTH}x$MAIN_HEIGHT; box centre at $cx,$cy"
        if [ "$cx" -lt "$MAIN_X" ] || [ "$cx" -gt $((MAIN_X + MAIN_WIDTH)) ] ||
            [ "$cy" -lt "$MAIN_Y" ] || [ "$cy" -gt $((MAIN_Y + MAIN_HEIGHT)) ]; then
            echo "FAIL: the Error box does not stand over the window"
            status=1
        fi
    fi
    kill "$program" 2>/dev/null || true
    exit "$status"' "$program"
