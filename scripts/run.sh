#!/usr/bin/env bash
# Sets the machine up, builds the portable program folder (Release) and starts Tarvonel from it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVONEL_TESTS=OFF -DTARVONEL_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
exec "$build/Tarvonel/Tarvonel" "$@"
