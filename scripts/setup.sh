#!/usr/bin/env bash
# The one list of Debian packages this project needs. Installs only what is missing;
# runs `apt-get update` once, and only when something must be installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache lld pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # runtime layer
  libicu-dev zlib1g-dev libssl-dev libzip-dev
  # widget toolkit (the offscreen platform plugin lives in qt6-qpa-plugins)
  qt6-base-dev qt6-qpa-plugins
  # metric-compatible stand-ins for the Windows font families
  fonts-liberation2 fonts-dejavu-core
  # markup core comparisons in bench/
  libxml2-dev
  # PDF pack and image pack stand-ins (poppler renders, qpdf edits, cairo writes); poppler-utils and qpdf check results
  libpoppler-glib-dev libqpdf-dev libcairo2-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev poppler-utils qpdf
  # fallback image converters (ImageMagick, ffmpeg) and the tools that check placeholder files
  imagemagick ffmpeg unzip libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
