#!/usr/bin/env bash
# Whole-program benchmark: builds the release configuration, generates the
# cases and prints a Markdown table of median wall time, CPU time and peak
# memory, with reference commands on the same inputs, and the target ratios.
#
#   bench/run.sh [-n RUNS] [--no-build] [--no-python] [--quick] [--kernels] [--keep]
#
#   -n RUNS      runs per row (default 5); the table shows medians
#   --no-build   use build-release as it is
#   --no-python  leave out the configparser sorter (about 20 s a run)
#   --quick      every case at a tenth of its size, to try the script
#   --kernels    also run the Google Benchmark executables afterwards
#   --keep       keep the outputs of the last run of each row
#
# Generated cases live in $BENCH_SCRATCH (default build-release/bench-cases,
# outside git) and are made again only when their arguments change.
# $BENCH_BUILD names another build folder than build-release.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-release}
EXE=$BUILD/src/jxDovUvavOdovaveva
WINDOW=$BUILD/bench/bench_window
GEN="python3 $ROOT/bench/gen_ini.py"

RUNS=5
BUILD_IT=1
PYTHON=1
SCALE=1
KERNELS=0
KEEP=0
COMMAND_LINE=$(echo "bench/run.sh $*" | sed 's/ *$//')
while [ $# -gt 0 ]; do
    case $1 in
    -n) RUNS=$2; shift ;;
    --no-build) BUILD_IT=0 ;;
    --no-python) PYTHON=0 ;;
    --quick) SCALE=10 ;;
    --kernels) KERNELS=1 ;;
    --keep) KEEP=1 ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
    shift
done

if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing (Debian package 'time'; scripts/setup.sh installs it)" >&2
    exit 1
fi

# --- build -------------------------------------------------------------------
if [ "$BUILD_IT" = 1 ]; then
    echo "Building the release configuration ..." >&2
    if ! { cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DJX_BUILD_TESTS=OFF -DJX_BUILD_BENCHMARKS=ON >"$BUILD.log" 2>&1 &&
        cmake --build "$BUILD" >>"$BUILD.log" 2>&1; }; then
        echo "The release build failed (see $BUILD.log); measuring what exists." >&2
    fi
fi
mkdir -p "$BUILD"
SCRATCH=${BENCH_SCRATCH:-$BUILD/bench-cases}
mkdir -p "$SCRATCH"
RESULTS=$SCRATCH/results.tsv
: >"$RESULTS"

HAVE_EXE=1
[ -x "$EXE" ] || HAVE_EXE=0
# The program runs headless: without a display Qt needs the offscreen platform.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi

# --- cases -------------------------------------------------------------------
# gen NAME GENERATOR-ARGS...: makes $SCRATCH/NAME.ini unless it is up to date.
gen() {
    local name=$1
    shift
    local file=$SCRATCH/$name.ini stamp=$SCRATCH/$name.args arg key=$*
    # A file named among the arguments (a template's source) is part of the key.
    for arg in "$@"; do
        [ -f "$arg" ] && key="$key $(stat -c '%s %Y' "$arg")"
    done
    if [ -f "$file" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ] &&
        [ "$file" -nt "$ROOT/bench/gen_ini.py" ]; then
        return
    fi
    echo "Generating $name.ini ..." >&2
    $GEN "$@" -o "$file.tmp"
    mv "$file.tmp" "$file"
    printf '%s' "$key" >"$stamp"
}

s() { echo $(($1 / SCALE)); }
n() { s "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
CASES=$SCRATCH/cases.tsv
{
    printf 'main\tmain: %s sections x 100 items, 1 comment line in 5\n' "$(n 10000)"
    printf 'main-umlaut\tmain with one "ä" (UTF-8) in its last comment line\n'
    printf 'main-1252\tmain with one Windows-1252 byte (0xE4) in its last comment line\n'
    printf 'half\thalf: %s sections x 100 items, 1 comment line in 5\n' "$(n 5000)"
    for k in 100000 50000; do
        printf 'names%sk\t%s sections of 1 item, template of all %s section names\n' \
            $((k / 1000)) "$(n $k)" "$(n $k)"
        printf 'items%sk\t1 section of %s items, template naming all\n' $((k / 1000)) "$(n $k)"
        printf 'same%sk\t%s sections sharing one name, 3 items each\n' $((k / 1000)) "$(n $k)"
    done
} >"$CASES"

gen main ini --seed main --sections "$(s 10000)" --items 100 --comments 0.2
gen main-tpl template --seed main --from "$SCRATCH/main.ini" --section-share 0.5 --item-share 0.5
gen half ini --seed half --sections "$(s 5000)" --items 100 --comments 0.2
gen half-tpl template --seed half --from "$SCRATCH/half.ini" --section-share 0.5 --item-share 0.5
# Templates of 100,000 and 50,000 section names over as many sections.
gen names100k ini --seed names --sections "$(s 100000)" --items 1 --comments 0.2
gen names100k-tpl template --seed names --from "$SCRATCH/names100k.ini" --section-share 1 --item-share 0
gen names50k ini --seed names --sections "$(s 50000)" --items 1 --comments 0.2
gen names50k-tpl template --seed names --from "$SCRATCH/names50k.ini" --section-share 1 --item-share 0
# One section of 100,000 and 50,000 items with a template naming all of them.
gen items100k ini --seed items --sections 1 --items "$(s 100000)" --comments 0.2
gen items100k-tpl template --seed items --from "$SCRATCH/items100k.ini" --section-share 1 --item-share 1
gen items50k ini --seed items --sections 1 --items "$(s 50000)" --comments 0.2
gen items50k-tpl template --seed items --from "$SCRATCH/items50k.ini" --section-share 1 --item-share 1
# 100,000 and 50,000 sections that all have one name.
gen same100k ini --seed same --sections "$(s 100000)" --items 3 --comments 0.2 --one-name Shared
gen same50k ini --seed same --sections "$(s 50000)" --items 3 --comments 0.2 --one-name Shared

# The main case with one character beyond ASCII near its end: in UTF-8, and
# as a Windows-1252 byte (which makes the whole file Windows-1252).
variant() {
    local name=$1 bytes=$2 file=$SCRATCH/$1.ini
    [ "$file" -nt "$SCRATCH/main.ini" ] && return
    local last
    last=$(grep -n '^[;#]' "$SCRATCH/main.ini" | tail -1 | cut -d: -f1)
    sed "${last}s/\$/ $bytes/" "$SCRATCH/main.ini" >"$file.tmp"
    mv "$file.tmp" "$file"
}
variant main-umlaut '\xC3\xA4'
variant main-1252 '\xE4'

# --- measuring ---------------------------------------------------------------
OUT=$SCRATCH/out
mkdir -p "$OUT"

# measure ID CASE LABEL INPUT COMMAND...: RUNS timed runs; the command's standard
# output goes to $OUT/ID.out, so a filter's output is a file as the program's is.
measure() {
    local id=$1 case=$2 label=$3 input=$4
    shift 4
    local tfile=$OUT/$id.time log=$OUT/$id.log
    local r start end rc wall user sys rss
    echo "  $id" >&2
    for ((r = 1; r <= RUNS; r++)); do
        rm -f "$OUT/$id.out" "$OUT/$id.dest.ini"
        sync
        start=$(date +%s%N)
        rc=0
        /usr/bin/time -v -o "$tfile" "$@" >"$OUT/$id.out" 2>"$log" || rc=$?
        end=$(date +%s%N)
        wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
        user=$(awk -F': ' '/User time/ { print $2 }' "$tfile")
        sys=$(awk -F': ' '/System time/ { print $2 }' "$tfile")
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tfile")
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$case" "$label" "$input" \
            "$r" "$wall" "$user" "$sys" "$rss" "$rc" >>"$RESULTS"
        if [ "$rc" != 0 ]; then
            echo "    exit $rc: $(tail -n 3 "$log" | tr '\n' ' ')" >&2
            break
        fi
    done
    if [ "$KEEP" = 0 ]; then
        rm -f "$OUT/$id.out" "$OUT/$id.dest.ini"
    fi
}

# program ID CASE SECTIONS ITEMS INPUT [TEMPLATE [OPTION...]]
program() {
    local id=$1 case=$2 sections=$3 items=$4 input=$5 tpl=${6:-}
    shift $(($# < 6 ? $# : 6))
    local extra=("$@")
    local label="jx $sections/$items${extra[*]:+ ${extra[*]}}"
    if [ "$HAVE_EXE" = 0 ]; then
        printf '%s\t%s\t%s\t%s\t0\t\t\t\t\tmissing\n' "$id" "$case" "$label" "$input" >>"$RESULTS"
        return
    fi
    local args=(--SortSections="$sections" --SortItems="$items")
    [ -n "$tpl" ] && args+=(--template="$tpl")
    args+=("${extra[@]}")
    measure "$id" "$case" "$label" "$input" "$EXE" "${args[@]}" "$input" "$OUT/$id.dest.ini"
}

# window CASE INPUT: the window (bench_window) on the case: the wall time
# from the start until its views are filled, then a row of the changes of
# sort mode, timed inside the process (the median of 4 per run), whose CPU
# time and peak memory are those of the whole process, start and changes.
window() {
    local case=$1 input=$2 id=$1.window.change
    if [ ! -x "$WINDOW" ]; then
        printf '%s\t%s\t%s\t%s\t0\t\t\t\t\tmissing\n' "$case.window.start" "$case" \
            "window: start until filled" "$input" >>"$RESULTS"
        return
    fi
    measure "$case.window.start" "$case" "window: start until filled" "$input" \
        "$WINDOW" --until-filled "$input"
    local r rc change user sys rss tfile=$OUT/$id.time
    echo "  $id" >&2
    for ((r = 1; r <= RUNS; r++)); do
        rc=0
        /usr/bin/time -v -o "$tfile" "$WINDOW" --changes 4 "$input" >"$OUT/$id.out" \
            2>"$OUT/$id.log" || rc=$?
        change=$(awk '/^change_ms/ { print $2 }' "$OUT/$id.out" | sort -n |
            awk '{ v[NR] = $1 } END { if (NR) printf "%.4f", v[int((NR + 1) / 2)] / 1000 }')
        user=$(awk -F': ' '/User time/ { print $2 }' "$tfile")
        sys=$(awk -F': ' '/System time/ { print $2 }' "$tfile")
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tfile")
        [ -n "$change" ] || [ "$rc" != 0 ] || rc=no-changes
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$case" \
            "window: a change of sort mode (CPU, peak: start and 4 changes)" "$input" "$r" \
            "$change" "$user" "$sys" "$rss" "$rc" >>"$RESULTS"
        [ "$rc" = 0 ] || break
    done
}

references() {
    local id=$1 case=$2 input=$3 python=${4:-0}
    measure "$id.sort" "$case" "LC_ALL=C sort" "$input" env LC_ALL=C sort "$input"
    measure "$id.cat" "$case" "cat" "$input" cat "$input"
    if [ "$python" = 1 ] && [ "$PYTHON" = 1 ]; then
        measure "$id.python" "$case" "configparser sorter" "$input" \
            python3 "$ROOT/bench/configparser_sort.py" "$input" "$OUT/$id.python.dest.ini"
        rm -f "$OUT/$id.python.dest.ini"
    fi
}

S=$SCRATCH
LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Measuring ($RUNS runs a row) ..." >&2
program main.alpha main alpha alpha "$S/main.ini"
program main.template main template template "$S/main.ini" "$S/main-tpl.ini"
program main.no main no no "$S/main.ini"
# Without the check of the output before it is written.
program main.alpha.fast main alpha alpha "$S/main.ini" "" --fast
window main "$S/main.ini"
references main main "$S/main.ini" 1
for v in umlaut 1252; do
    program "main-$v.alpha" "main-$v" alpha alpha "$S/main-$v.ini"
    program "main-$v.template" "main-$v" template template "$S/main-$v.ini" "$S/main-tpl.ini"
    program "main-$v.no" "main-$v" no no "$S/main-$v.ini"
done
program half.alpha half alpha alpha "$S/half.ini"
program half.template half template template "$S/half.ini" "$S/half-tpl.ini"
program half.no half no no "$S/half.ini"
references half half "$S/half.ini"
program names100k.template names100k template template "$S/names100k.ini" "$S/names100k-tpl.ini"
program names50k.template names50k template template "$S/names50k.ini" "$S/names50k-tpl.ini"
program items100k.template items100k template template "$S/items100k.ini" "$S/items100k-tpl.ini"
program items50k.template items50k template template "$S/items50k.ini" "$S/items50k-tpl.ini"
program same100k.alpha same100k alpha alpha "$S/same100k.ini"
program same50k.alpha same50k alpha alpha "$S/same50k.ini"

# --- report ------------------------------------------------------------------
commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo "?")
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
python3 "$ROOT/bench/report.py" "$RESULTS" --cases "$CASES" \
    --machine "$(nproc) CPUs, $cpu, $mem RAM" \
    --command "$COMMAND_LINE" --commit "$commit" --scale "$SCALE" --load "$LOAD" \
    --exe "${EXE#"$ROOT"/}" --have-exe "$HAVE_EXE"

if [ "$KERNELS" = 1 ]; then
    for b in "$BUILD"/bench/bench_*; do
        # bench_window is a program of its own, measured above.
        [ -x "$b" ] && [ "$(basename "$b")" != bench_window ] || continue
        echo
        echo "### $(basename "$b")"
        echo
        echo '```'
        "$b" --benchmark_min_time=0.2 2>&1
        echo '```'
    done
fi
