#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for the given number
# of seconds (30 by default) with a fixed seed, starting from the corpus kept
# in fuzz/corpus. New inputs go to a scratch folder, not into the repository.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzz_listfile fuzz_messages fuzz_number
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
for target in listfile messages number; do
    mkdir -p "$scratch/$target"
    echo "fuzz_$target: ${seconds}s"
    # Short list files are where the line and encoding rules meet; the
    # dictionary holds their line ends and invalid sequences.
    options=(-max_len=4096)
    if [ "$target" = listfile ]; then
        options=(-max_len=512 -dict=fuzz/listfile.dict)
    fi
    build/fuzz/fuzz/fuzz_$target -seed=1 -max_total_time="$seconds" "${options[@]}" \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$scratch/" \
        "$scratch/$target" "fuzz/corpus/$target" 2>"$scratch/$target.log" ||
        { tail -50 "$scratch/$target.log"; echo "fuzz_$target failed"; exit 1; }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$scratch/$target.log" || true
done
