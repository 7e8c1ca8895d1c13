#!/usr/bin/env bash
# Installs what Zelvin OCR needs to build, run and test on Debian 12.
# Idempotent: packages already present are skipped, so a second run is quick.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config
  # Qt 6: widgets, network, print support, PDF, multimedia, test
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-pdf-dev qt6-multimedia-dev
  qt6-image-formats-plugins libqt6svg6
  # image files and operations
  libgraphicsmagick++1-dev libtiff-dev
  # PNG files compressed over all cores
  zlib1g-dev
  # JPEG files
  libjpeg-dev
  # OCR engine and the language data the tests use
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-osd
  # barcodes
  libzint-dev libzxing-dev
  # scanner access
  libsane-dev libsane1 libsane-common
  # scanimage: the scanner test compares its scans with it
  sane-utils
  # benchmarks
  libbenchmark-dev
  # fonts the tests render with
  fonts-dejavu-core
  # the symbols of the licence agreement
  fonts-noto-color-emoji
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
