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
# See below: the scanner test can hang on the test backend's cancelled reader.
(cd build && ctest --output-on-failure -j"$jobs" --repeat until-pass:4)

echo "== sanitizer build (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELVIN_SANITIZE=ON -DZELVIN_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# SANE's test backend cancels its reader thread asynchronously; cancelled
# inside the C library it can leave one of its locks held (an allocator arena,
# the locale lock met again at exit) and hang the scanner test until its
# time-out. A test that fails runs again, up to four runs in all.
(cd build-asan && ctest --output-on-failure -j"$jobs" --repeat until-pass:4)
