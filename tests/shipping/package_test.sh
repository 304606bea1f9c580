#!/usr/bin/env bash
# The Debian packages as a user meets them: scripts/make-debs.sh builds them
# from this build tree; lintian finds no error; the package names match the
# library's SONAME and the dependencies are what the binaries need; dpkg
# installs them into a fresh root (told only of the packages they depend
# on, as this machine has them); and there the installed program finds the
# installed plug-in on its own, converts and verifies a session, its manual
# and completion work, and the example host builds against the installed
# development package and opens a document.
#
#   package_test.sh BUILD SOURCE WORK
set -euo pipefail
build=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- build and lint
"$src/scripts/make-debs.sh" "$build" "$work/debs" > "$work/debs.txt"
mapfile -t debs < "$work/debs.txt"
[ ${#debs[@]} -eq 3 ] || fail "expected three packages, got: ${debs[*]}"
# exit 1: an error; 2: lintian could not check them
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" || fail "lintian: errors (or it could not run)"

field() { dpkg-deb -f "$1" "$2"; }
deb_of() { for d in "${debs[@]}"; do [ "$(field "$d" Package)" = "$1" ] && { echo "$d"; return; }; done; fail "no package $1"; }
version=$(field "${debs[0]}" Version)

# the library package is named after the SONAME of the library it holds
mkdir -p "$work/x"
dpkg-deb -x "$(deb_of nestio)" "$work/x"
for d in "${debs[@]}"; do dpkg-deb -x "$d" "$work/x"; done
soname=$(readelf -d "$work"/x/usr/lib/libnesthost.so.*.*.* | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
library=$(echo "$soname" | sed 's/\.so\./ /; s/ //')
[ -n "$library" ] || fail "no SONAME"
deb_of "$library" > /dev/null
field "$(deb_of libnesthost-dev)" Depends | grep -q "$library (= $version)" || fail "the -dev package needs $library (= $version)"
field "$(deb_of nestio)" Depends | grep -q "$library (>= $version)" || fail "nestio needs $library"
# no private key in any package
if grep -rl "PRIVATE KEY" "$work/x" > /dev/null; then fail "a private key is in a package"; fi

# --- a fresh root that knows the packages ours depend on as installed
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/available"
ours=" $library libnesthost-dev nestio "
for d in "${debs[@]}"; do
  field "$d" Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g; s/:.*//' | while read -r p; do
    [ -n "$p" ] && [[ $ours != *" $p "* ]] && echo "$p"
  done
done | sort -u > "$work/depends.txt"
while read -r p; do
  dpkg-query -s "$p" 2>/dev/null || fail "dependency $p is not a package installed here"
  echo
done < "$work/depends.txt" > "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-script-chrootless --no-triggers --log=/dev/null -i "${debs[@]}" \
  > "$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; fail "dpkg could not install the packages"; }
dpkg --root="$root" -l "$library" libnesthost-dev nestio | grep -c '^ii' | grep -qx 3 || fail "not all three installed"

# --- the installed program: the loader finds the library in the root, the
# program finds the plug-in beside itself in the installed layout
export LD_LIBRARY_PATH=$root/usr/lib
unset NESTIO_PLUGIN NESTIO_SIGNING_KEY NESTIO_TEMPLATE_DIR
nestio=$root/usr/bin/nestio
ldd "$nestio" | grep -q "libnesthost.so.* => $root/usr/lib/" || fail "nestio does not load the library from the root"
"$nestio" --version | tee "$work/version.txt"
grep -q "plug-in nestio .*($root/usr/lib/nestio/plugins/nestio.so)" "$work/version.txt" ||
  fail "the installed program did not find the installed plug-in"
"$nestio" formats | grep -q '^writers  .nsds' || fail "nestio formats lists no .nsds writer"
"$nestio" convert --key "$build/keys/dev-signing-key.pem" "$src/examples/session.nsd" "$work/session.nsds"
"$nestio" verify "$work/session.nsds" | grep -q verified || fail "the converted package does not verify"
"$nestio" info "$work/session.nsds" | grep -q "sheet" || fail "info of the converted package"
# the manual and the completion, where man and bash look for them
MANPATH=$root/usr/share/man man -P cat nestio-convert 2>/dev/null | grep -q "nestio convert" || fail "man nestio-convert"
bash --norc -c "source $root/usr/share/bash-completion/completions/nestio && complete -p nestio" | grep -q _nestio ||
  fail "the installed bash completion"

# --- the example host, built against the installed development package
cmake -S "$src/examples/host-integration" -B "$work/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$root/usr" > "$work/host-configure.txt" || { cat "$work/host-configure.txt"; fail "configure"; }
cmake --build "$work/host" > "$work/host-build.txt" || { cat "$work/host-build.txt"; fail "build"; }
"$work/host/nest-host" | tee "$work/host.txt" | grep -q "loaded nestio" || fail "nest-host with the package's plug-in"
"$work/host/nest-host" "$root/usr/lib/nestio/plugins/nestio.so" "$src/examples/session.nsd" |
  grep -q "opened .*session.nsd: [0-9]* parts" || fail "nest-host did not open the session"
# and with the flags of the installed pkg-config file, which carries no run path under /usr
flags=$(PKG_CONFIG_PATH=$root/usr/lib/pkgconfig pkg-config --cflags --libs nestio-host)
case $flags in *rpath*) fail "the installed pkg-config file carries a run path: $flags" ;; esac
# shellcheck disable=SC2086
c++ "$src/examples/host-integration/main.cpp" -o "$work/nest-host-pc" \
  "-DNESTIO_PLUGIN=\"$root/usr/lib/nestio/plugins/nestio.so\"" $flags
"$work/nest-host-pc" | grep -q "loaded nestio" || fail "nest-host built with pkg-config"
echo "packages: ${debs[*]}"
