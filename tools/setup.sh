#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT
# Installs the Debian packages from tools/packages.txt that are missing.
# Sourced by run.sh and test.sh; a second run with everything present installs nothing.
set -euo pipefail

setup_packages() {
    local list="$1"
    local missing=()
    local pkg
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="$(echo "$pkg" | tr -d '[:space:]')"
        [ -z "$pkg" ] && continue
        # Present once unpacked and configured, also while its triggers wait.
        case "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)" in
        installed | triggers-pending | triggers-awaited) ;;
        *) missing+=("$pkg") ;;
        esac
    done <"$list"
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    # While another install holds the package manager's lock, wait for it
    # (up to ten minutes) rather than give up at once.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
    echo "Installing: ${missing[*]}"
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}
