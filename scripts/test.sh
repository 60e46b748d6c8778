#!/bin/sh
# Sets up the machine, builds everything and runs every test: once in a plain
# debug build, once more under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and once in a packager's release build, whose optimiser sees
# warnings the others do not and from which the Debian package is made and
# checked. Warnings are errors in all three.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJX_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build
# The package is made and checked from the release build below.
ctest --test-dir build --output-on-failure --timeout 60 --stop-on-failure -j"$jobs" -LE package

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJX_SANITIZE=ON \
    -DJX_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 60 --stop-on-failure -j"$jobs" -LE package

cmake -S . -B build-packager -G Ninja -DCMAKE_BUILD_TYPE=Release -DJX_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-packager
ctest --test-dir build-packager --output-on-failure --timeout 60 --stop-on-failure -j"$jobs"
