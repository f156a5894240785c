# Shared by scripts/run, scripts/test and scripts/bench: install what is
# missing and build. Source it; do not run it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# libqrencode-dev encodes QR codes; libzxing-dev reads them back in the tests only;
# libfftw3-dev does the blur's Fourier transforms; libdeflate-dev compresses and
# inflates the PNG pictures of templates, zlib1g-dev inflates large ones row by row;
# libjpeg62-turbo-dev reads JPEG pictures; libpng-dev reads PNGs in the tests only,
# against ours.
CORVANE_PACKAGES=(g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
                  qt6-webengine-dev libgtest-dev libbenchmark-dev fonts-dejavu-core
                  libqrencode-dev libzxing-dev libfftw3-dev libdeflate-dev zlib1g-dev
                  libjpeg62-turbo-dev libpng-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
