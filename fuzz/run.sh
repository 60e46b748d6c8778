#!/bin/bash
# Builds the fuzz configuration and runs fuzz targets in parallel, one process
# each, for SECONDS seconds.
#
#   fuzz/run.sh SECONDS [TARGET...]      (default: every target)
#
# Findings go to fuzz/findings/<target>/ (crash-*, leak-*, timeout-*, oom-*),
# next to the target's log and its growing corpus; the seeds in
# fuzz/corpus/<target>/ are read, never written. At the end a table shows per
# target the executions and the coverage (cov: / ft:) of libFuzzer's final
# stats.
#
# Environment:
#   JX_FUZZ_BUILD_DIR  build directory (default: build-fuzz beside fuzz/)
#   JX_FUZZ_KEEP_GOING 1: go on after a finding (libFuzzer's -fork=1 with
#                      -ignore_crashes=1), so that a run lasts SECONDS anyway
#   JX_FUZZ_ARGS       more libFuzzer arguments for every target
set -euo pipefail

all_targets=(fuzz_ini fuzz_textfile fuzz_cmdline fuzz_mocatalog fuzz_format fuzz_versioninfo)

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]   targets: ${all_targets[*]}" >&2
    exit 2
fi
seconds=$1
shift
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${JX_FUZZ_BUILD_DIR:-$root/build-fuzz}
findings=$here/findings

if [[ ! -f $build/CMakeCache.txt ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DJX_BUILD_FUZZERS=ON \
        -DJX_BUILD_TESTS=OFF -DJX_WARNINGS_AS_ERRORS=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]}"

# File traffic of the targets stays in memory when it can.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

mode=()
if [[ ${JX_FUZZ_KEEP_GOING:-0} == 1 ]]; then
    mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
# shellcheck disable=SC2206
extra=(${JX_FUZZ_ARGS:-})

# Options of one target, after the common ones: fuzz_ini takes inputs long
# enough for lists of more than 4,096 entries (generated lines are one byte
# each), which libFuzzer's default length of 4,096 bytes never reaches, but
# not much longer: the time of a run grows with its input, and inputs of
# 27 KB took a hundred times what most others take. The longest of them (a
# section sorted once per section of its name, by the program and by the
# target's model) get more time. libFuzzer's bookkeeping of the rarest
# features took more of its time than the runs themselves; with 10 of them
# instead of 100 it runs about twice as many inputs.
target_args() {
    case $1 in
    fuzz_ini) echo "-max_len=8192 -timeout=30 -entropic_number_of_rarest_features=10" ;;
    esac
}

# Findings of this run are the artifacts newer than this mark.
mkdir -p "$findings"
start_mark=$findings/.run-start
touch "$start_mark"

pids=()
for target in "${targets[@]}"; do
    dir=$findings/$target
    mkdir -p "$dir/corpus"
    rm -f "$dir/log.txt" "$dir/status"
    (
        cd "$dir"
        set +e
        dict=()
        [[ -f $here/dict/$target.dict ]] && dict=(-dict="$here/dict/$target.dict")
        # shellcheck disable=SC2207
        own=($(target_args "$target"))
        "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$dir/" "${dict[@]}" "${own[@]}" "${mode[@]}" \
            "${extra[@]}" "$dir/corpus" "$here/corpus/$target" >"$dir/log.txt" 2>&1
        echo $? >"$dir/status"
    ) &
    pids+=($!)
done
echo "running ${targets[*]} for ${seconds}s; logs in $findings/<target>/log.txt"
for pid in "${pids[@]}"; do
    wait "$pid" || true
done

printf '\n%-18s %-7s %12s %8s %8s %9s  %s\n' target status executions cov ft corpus findings
for target in "${targets[@]}"; do
    dir=$findings/$target
    log=$dir/log.txt
    status=$(cat "$dir/status" 2>/dev/null || echo "?")
    # Plain runs print stat::number_of_executed_units; fork mode counts in "#N:".
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    last=$(grep -E 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
    if [[ -z $execs ]]; then
        execs=$(sed -E -n 's/^#([0-9]+).*/\1/p' <<<"$last")
    fi
    cov=$(sed -E -n 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -E -n 's/.*ft: ([0-9]+).*/\1/p' <<<"$last")
    corpus=$(find "$dir/corpus" -type f | wc -l)
    found=$(find "$dir" -maxdepth 1 -type f -newer "$start_mark" \( -name 'crash-*' \
        -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-18s %-7s %12s %8s %8s %9s  %s\n' "$target" "$status" "${execs:-?}" "${cov:-?}" \
        "${ft:-?}" "$corpus" "$found"
done
