#!/usr/bin/env bash
# Installs what nestio needs to build, test and benchmark, from Debian's
# packages. Idempotent: does nothing when every package is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  libpugixml-dev nlohmann-json3-dev libzip-dev zlib1g-dev libssl-dev openssl
  libcli11-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev
  python3 zip unzip
)
# The hardening stages of the test command: libFuzzer and the sanitizer
# runtimes for clang, and strace for the fault-injected saves.
packages+=(libclang-rt-14-dev strace)
# The drawing tests: rsvg-convert renders the SVG drawings, libpng reads the result back.
packages+=(librsvg2-bin libpng-dev)
# The report test: Debian's chromium renders the HTML report headless.
packages+=(chromium)
# Nesting: the engine (header-only), its polygon clipper and optimiser, Boost
# (the engine's geometry and the independent overlap check of the tests).
packages+=(libnest2d-dev libpolyclipping-dev libnlopt-cxx-dev libboost-dev)
# The DXF tests: ezdxf is the independent reader of every DXF drawing we write
# and the writer of the DXF templates we read.
packages+=(python3-ezdxf)
# Extra packages some test groups need (sanitizer runtimes, drawing and browser checks).
packages+=(${NESTIO_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
