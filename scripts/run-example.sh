#!/usr/bin/env bash
# The main job on the bundled examples: list the formats the plug-in
# registers and show what the example documents hold.
set -euo pipefail
build=${1:-build}
nestio="$build/bin/nestio"

echo "== nestio --version"
"$nestio" --version
echo
echo "== Registered formats (nestio formats)"
"$nestio" formats
echo
echo "== A new, empty nest document (nestio info --empty)"
"$nestio" info --empty
echo
echo "== A legacy nest session (nestio info examples/session.nsd)"
"$nestio" info "$(dirname "$0")/../examples/session.nsd"
echo
echo "== The session saved as a signed package and verified (nestio convert, nestio verify)"
mkdir -p "$build/out"
"$nestio" convert "$(dirname "$0")/../examples/session.nsd" "$build/out/session.nsds"
"$nestio" verify "$build/out/session.nsds"
echo
echo "== A nest job ticket, parts from the template folder (nestio info examples/job.qxjob)"
NESTIO_TEMPLATE_DIR="$(dirname "$0")/../examples/templates" "$nestio" info "$(dirname "$0")/../examples/job.qxjob"
