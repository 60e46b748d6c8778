#!/bin/sh
# Sets up the machine, builds the program and runs it on the bundled example:
# in its window when a display is available, otherwise in batch, printing the
# formatted file.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target jxDovUvavOdovaveva
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/src/jxDovUvavOdovaveva examples/example.ini
fi
./build/src/jxDovUvavOdovaveva examples/example.ini build/example-formatted.ini
cat build/example-formatted.ini
