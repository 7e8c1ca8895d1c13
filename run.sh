#!/usr/bin/env bash
# Installs what is missing, builds Zelvin OCR and starts it.
# Any arguments are passed on to the program (the first names a picture to open).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target ZelvinOCR
exec ./build/bin/ZelvinOCR "$@"
