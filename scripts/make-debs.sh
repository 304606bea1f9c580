#!/usr/bin/env bash
# Builds the three Debian packages from the CMake install of a built tree:
#   libnesthost<SOVERSION>  the host library and the plug-in     (component runtime)
#   libnesthost-dev         headers, CMake package, pkg-config    (component development)
#   nestio                  the program, manual pages, completion (component program)
# Each component is installed with `cmake --install --prefix /usr --strip`
# into a folder of its own; the dependencies on other packages are computed
# with dpkg-shlibdeps from what the binaries link (our own library through
# the shlibs file of its package), and dpkg-deb builds the package.
#
#   scripts/make-debs.sh [BUILD [OUT_DIR]]     (default: build, BUILD/debs)
#
# The maintainer field comes from $NESTIO_MAINTAINER; the changelog's date
# from $SOURCE_DATE_EPOCH, else the last commit's, so the same tree gives
# the same packages.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=${2:-$build/debs}
src=$(cd "$(dirname "$0")/.." && pwd)
templates=$src/packaging/deb

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-debs: $build is not a configured build tree" >&2; exit 1; }
soversion=${version%.*}
library=libnesthost$soversion
arch=$(dpkg --print-architecture)
maintainer=${NESTIO_MAINTAINER:-nestio developers <nestio@example.org>}
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/debian"

# The root of one package: the component installed under /usr, with its
# documentation (copyright, changelog) where Debian wants it.
stage() {
  local package=$1 component=$2 root=$work/$1
  DESTDIR=$root cmake --install "$build" --prefix /usr --component "$component" --strip >/dev/null
  mkdir -p "$root/DEBIAN" "$root/usr/share/doc/$package"
  { echo "nestio, packaged by its developers from its own source."
    echo
    cat "$src/LICENSE"
    cat "$templates/third-party.txt"; } > "$root/usr/share/doc/$package/copyright"
  { echo "nestio ($version) unstable; urgency=medium"
    echo
    echo "  * Release $version (the changes are in CHANGELOG.md of the source)."
    echo
    echo " -- $maintainer  $(date -u -R -d "@$epoch")"; } | gzip -9n > "$root/usr/share/doc/$package/changelog.gz"
  if [ -d "$root/usr/share/man" ]; then find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +; fi
  # files 644 and folders 755, whatever the umask of the build; programs stay executable
  find "$root/usr" -type d -exec chmod 755 {} +
  find "$root/usr" -type f ! -path "*/bin/*" -exec chmod 644 {} +
  find "$root/usr" -exec touch -h -d "@$epoch" {} +
}

# The Depends line of a package from what its binaries link.
shlib_depends() {
  local package=$1
  local binaries=()
  mapfile -t binaries < <(find "$work/$package/usr" -type f \( -name '*.so*' -o -path '*/bin/*' \))
  local substvars
  substvars=$(cd "$work" && dpkg-shlibdeps -O -x"$package" -L"$work/debian/shlibs.local" \
                -l"$work/$library/usr/lib" "${binaries[@]}") ||
    { echo "make-debs: dpkg-shlibdeps failed for $package" >&2; exit 1; }
  sed -n 's/^shlibs:Depends=//p' <<< "$substvars"
}

# Writes the control file from packaging/deb/NAME.control and builds the package.
build_deb() {
  local package=$1 template=$2 depends=${3:-} root=$work/$1
  local size
  size=$(du -k -s --apparent-size "$root/usr" | cut -f1)
  sed -e "s/@SOVERSION@/$soversion/g" -e "s/@VERSION@/$version/g" -e "s/@ARCH@/$arch/g" \
      -e "s/@MAINTAINER@/$maintainer/g" -e "s/@SIZE@/$size/g" -e "s/@DEPENDS@/$depends/g" \
      "$templates/$template.control" > "$root/DEBIAN/control"
  (cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
  chmod 644 "$root/DEBIAN/"*
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${package}_${version}_${arch}.deb" >/dev/null
  echo "$out/${package}_${version}_${arch}.deb"
}

stage "$library" runtime
stage libnesthost-dev development
stage nestio program

# dpkg-shlibdeps wants a control file of the source, and learns which package
# holds our library from its shlibs line.
printf 'Source: nestio\n\nPackage: %s\nArchitecture: any\n\nPackage: nestio\nArchitecture: any\n' "$library" \
  > "$work/debian/control"
echo "libnesthost $soversion $library (>= $version)" > "$work/debian/shlibs.local"
cp "$work/debian/shlibs.local" "$work/$library/DEBIAN/shlibs"
# The loader's cache learns of the library when the package is installed.
echo "activate-noawait ldconfig" > "$work/$library/DEBIAN/triggers"

# (assigned first: a failure inside an argument's substitution would not stop the script)
library_depends=$(shlib_depends "$library")
program_depends=$(shlib_depends nestio)
[ -n "$library_depends" ] && [ -n "$program_depends" ] || { echo "make-debs: no dependencies found" >&2; exit 1; }
build_deb "$library" libnesthost "$library_depends"
build_deb libnesthost-dev libnesthost-dev
build_deb nestio nestio "$program_depends"
