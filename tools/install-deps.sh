#!/usr/bin/env bash
# Installs the Debian packages a target needs when they are missing: with apt-get when running as
# root, otherwise by naming exactly what to install.
set -euo pipefail

declare -A PACKAGES=(
  [build]="cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-translations-l10n libxcb1-dev libx11-dev libxfixes-dev fonts-ipafont-gothic libspng-dev libjpeg62-turbo-dev libwebp-dev libtiff-dev libgif-dev libheif-dev liblcms2-dev"
  [desktop]="xvfb xauth xdotool x11-utils xclip imagemagick"
  [fuzz]="clang libclang-rt-14-dev"
  [bench]="libopencv-dev xvfb xauth xdotool imagemagick"
)

wanted=()
for group in "$@"; do
  for p in ${PACKAGES[$group]}; do wanted+=("$p"); done
done

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing; install them and run the command again:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
