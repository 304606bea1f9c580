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
