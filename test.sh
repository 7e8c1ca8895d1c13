#!/usr/bin/env bash
# Installs what is missing, builds Zelvin OCR with its tests, and runs every test:
# once in a normal build, once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== sanitizer build (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELVIN_SANITIZE=ON -DZELVIN_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# SANE's test backend cancels its reader thread asynchronously; under the
# sanitizer that can leave a lock of the C library held (the locale lock, met
# again at exit) and hang the scanner test until its time-out. A test that
# fails here runs again, up to four runs in all.
(cd build-asan && ctest --output-on-failure -j"$jobs" --repeat until-pass:4)
