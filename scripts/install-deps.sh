#!/usr/bin/env bash
# Installs what nestio needs from Debian's packages, in three sets:
#   run    what the example pipeline (`make run`) needs beyond the build: nothing
#          today, since the program's libraries come with their -dev packages
#   build  the compiler, CMake and the libraries the product is built from,
#          and what `make package` needs
#   test   everything: the run and build sets, the test frameworks, the
#          sanitizer and fuzzer runtimes, the browser, the independent readers
#          and the tools the tests drive (default)
#   scripts/install-deps.sh [run|build|test]...
# Idempotent: does nothing when every package of the sets is present.
set -euo pipefail

run_set=()
build_set=(
  cmake ninja-build g++ pkg-config
  libpugixml-dev nlohmann-json3-dev libzip-dev zlib1g-dev libssl-dev
  libcli11-dev libfmt-dev
  # the key records of the plug-in are made with the openssl command
  openssl
  # nesting: the engine (header-only), its polygon clipper and optimiser, Boost
  libnest2d-dev libpolyclipping-dev libnlopt-cxx-dev libboost-dev
  # make package: dpkg-shlibdeps
  dpkg-dev
)
test_set=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # the streaming-reader prototype of the benchmarks
  libexpat1-dev
  python3 zip unzip
  # the hardening stages: clang with libFuzzer and its sanitizer runtimes, and
  # strace for the fault-injected saves
  clang libclang-rt-14-dev strace
  # the drawing tests: rsvg-convert renders the SVG drawings, libpng reads the result back
  librsvg2-bin libpng-dev
  # the report test: Debian's chromium renders the HTML report headless
  chromium
  # the DXF tests: ezdxf is the independent reader of every DXF drawing we
  # write and the writer of the DXF templates we read
  python3-ezdxf
  # the package test lints the packages; the completion test parses the zsh
  # script; the farm test runs the GNU parallel recipe
  lintian zsh parallel
)

[ $# -gt 0 ] || set -- test
packages=()
for set in "$@"; do
  case $set in
    run) packages+=("${run_set[@]}") ;;
    build) packages+=("${build_set[@]}") ;;
    test) packages+=("${run_set[@]}" "${build_set[@]}" "${test_set[@]}") ;;
    *) echo "install-deps.sh: unknown set \"$set\" (run, build or test)" >&2; exit 2 ;;
  esac
done
# Extra packages a machine needs beside these.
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
