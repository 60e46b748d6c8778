#!/bin/sh
# Configures and builds a Release build of the project for the package test
# (tests and benchmarks left out). Rebuilds only what changed on later runs.
# Usage: release_build.sh CMAKE SOURCE_DIR BUILD_DIR GENERATOR CXX_COMPILER
set -eu

cmake=$1 source=$2 build=$3 generator=$4 cxx=$5
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8

"$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DJX_BUILD_TESTS=OFF -DJX_BUILD_BENCHMARKS=OFF \
    -DJX_HARDENING=ON -DJX_SANITIZE=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
"$cmake" --build "$build" --parallel "$jobs" >"$build.build.log" 2>&1 ||
    { tail -n 60 "$build.build.log" >&2; exit 1; }
echo "Release build ready in $build"
