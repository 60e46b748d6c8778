#!/usr/bin/env bash
# Runs two builds of the program on the same inputs and requires identical
# results: the bytes written, the exit code and what went to standard error.
#
#   bench/compare-builds.sh BEFORE_EXE AFTER_EXE [--no-bench]
#
# Inputs: the generated bench cases (as bench/run.sh makes them, in
# $BENCH_SCRATCH, default build-release/bench-cases), every .ini file under
# tests/fixtures and examples, the seed corpora under fuzz/corpus, and the
# main case with a UTF-8 mark, with one "ä" near its end and with one
# Windows-1252 byte near its end. Every input runs in each sort mode (both
# sections and items alphabetical, by template and unsorted, and the mixed
# ones on the small files) with each --LineBreaks value. --no-bench leaves
# out the bench cases.
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
BEFORE=$(realpath "$1")
AFTER=$(realpath "$2")
BENCH=1
[ "${3:-}" = --no-bench ] && BENCH=0
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SCRATCH=${BENCH_SCRATCH:-$ROOT/build-release/bench-cases}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

runs=0
differ=0

# run NAME EXE ARGS...: the program's output file, exit code and standard error in $WORK/NAME.*
run() {
    local name=$1 exe=$2
    shift 2
    local rc=0
    rm -f "$WORK/$name.out"
    timeout 300 "$exe" "$@" "$WORK/$name.out" >/dev/null 2>"$WORK/$name.err" || rc=$?
    echo "$rc" >"$WORK/$name.rc"
    [ -f "$WORK/$name.out" ] || : >"$WORK/$name.out"
    # Error messages name the files: the same here, but the text may name the executable.
    sed -i "s#$exe#EXE#g" "$WORK/$name.err"
}

# compare INPUT TEMPLATE SECTIONS ITEMS BREAK
compare() {
    local input=$1 tpl=$2 sections=$3 items=$4 break=$5
    local args=(--SortSections="$sections" --SortItems="$items" --LineBreaks="$break")
    [ -n "$tpl" ] && args+=(--template="$tpl")
    run before "$BEFORE" "${args[@]}" "$input"
    run after "$AFTER" "${args[@]}" "$input"
    runs=$((runs + 1))
    local what
    for what in out rc err; do
        if ! cmp -s "$WORK/before.$what" "$WORK/after.$what"; then
            differ=$((differ + 1))
            echo "DIFFERS ($what): $input $tpl ${args[*]}" >&2
            return
        fi
    done
}

# all_modes INPUT TEMPLATE MIXED: the three plain modes (and with MIXED=1 the
# mixed ones) with every line break.
all_modes() {
    local input=$1 tpl=$2 mixed=$3 modes=("alpha alpha" "template template" "no no") m b
    [ "$mixed" = 1 ] && modes+=("no alpha" "alpha no" "template alpha" "alpha template"
        "no template" "template no")
    for m in "${modes[@]}"; do
        for b in crlf lf source; do
            # shellcheck disable=SC2086
            compare "$input" "$tpl" $m "$b"
        done
    done
}

# The small files: every one against the e2e template and against itself.
mapfile -t small < <(find "$ROOT/tests/fixtures" "$ROOT/examples" -name '*.ini' -type f | sort
    find "$ROOT/fuzz/corpus" -type f | sort)
for f in "${small[@]}"; do
    all_modes "$f" "$ROOT/tests/fixtures/e2e/template.ini" 1
    all_modes "$f" "$f" 0
done
echo "small files: ${#small[@]}, runs so far: $runs, differing: $differ" >&2

if [ "$BENCH" = 1 ]; then
    if [ ! -f "$SCRATCH/main.ini" ]; then
        echo "no bench cases in $SCRATCH (bench/run.sh makes them)" >&2
        exit 2
    fi
    for c in main half names100k names50k items100k items50k same100k same50k; do
        tpl=$SCRATCH/$c-tpl.ini
        [ -f "$tpl" ] || tpl=$SCRATCH/main-tpl.ini
        all_modes "$SCRATCH/$c.ini" "$tpl" 0
    done
    # The main case with a mark, with one "ä" and with one Windows-1252 byte
    # in its last comment line.
    main=$SCRATCH/main.ini
    { printf '\xEF\xBB\xBF'; cat "$main"; } >"$WORK/main-mark.ini"
    last=$(grep -n '^[;#]' "$main" | tail -1 | cut -d: -f1)
    sed "${last}s/\$/ \xC3\xA4/" "$main" >"$WORK/main-umlaut.ini"
    sed "${last}s/\$/ \xE4/" "$main" >"$WORK/main-1252.ini"
    for v in mark umlaut 1252; do
        all_modes "$WORK/main-$v.ini" "$SCRATCH/main-tpl.ini" 0
    done
fi
echo "runs: $runs, differing: $differ"
[ "$differ" = 0 ]
