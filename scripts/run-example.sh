#!/usr/bin/env bash
# The main job on the bundled examples: import the legacy session and the job
# ticket, show what they hold, save both as signed packages and verify them,
# nest the ticket, then draw every sheet, export it as DXF and write an HTML
# report of the session and of the nested job (the ticket itself has nothing
# to cut before it is nested). Outputs go to BUILD/out/.
set -euo pipefail
build=${1:-build}
nestio="$build/bin/nestio"
examples="$(cd "$(dirname "$0")/../examples" && pwd)"
out="$build/out"
export NESTIO_TEMPLATE_DIR="$examples/templates"

rm -rf "$out"
mkdir -p "$out"

step() { echo; echo "== $*"; }

step "nestio --version"
"$nestio" --version
step "Registered formats (nestio formats)"
"$nestio" formats

step "A legacy nest session (nestio info examples/session.nsd)"
"$nestio" info "$examples/session.nsd"
step "A nest job ticket, parts from the template folder (nestio info examples/job.qxjob)"
"$nestio" info "$examples/job.qxjob"

step "Both saved as signed packages and verified (nestio convert, nestio verify)"
"$nestio" convert "$examples/session.nsd" "$out/session.nsds"
"$nestio" verify "$out/session.nsds"
"$nestio" convert "$examples/job.qxjob" "$out/job.nsds"
"$nestio" verify "$out/job.nsds"

step "The session read back from its package: parts, plates and the three sheet layouts (nestio info build/out/session.nsds)"
"$nestio" info "$out/session.nsds"

step "The job nested on its plates (nestio nest), saved as a signed package, verified and read back"
"$nestio" nest "$examples/job.qxjob" -o "$out/job-nested.nsds" --time 60 --attempts 8
"$nestio" verify "$out/job-nested.nsds"
"$nestio" info "$out/job-nested.nsds"

step "Every sheet and every part drawn (nestio render --parts), the nested job's cutting order too (--order)"
"$nestio" render --parts "$examples/session.nsd" -o "$out/drawings"
"$nestio" render --parts "$out/job-nested.nsds" -o "$out/drawings"
"$nestio" render --order "$out/job-nested.nsds" -o "$out/drawings/order"

step "Every sheet and every part as DXF for the cutting software (nestio export --parts)"
"$nestio" export --parts "$examples/session.nsd" -o "$out/dxf"
"$nestio" export --parts "$out/job-nested.nsds" -o "$out/dxf"

step "HTML reports (nestio report)"
"$nestio" report "$examples/session.nsd" -o "$out/session-report.html"
"$nestio" report "$out/job-nested.nsds" -o "$out/job-nested-report.html"

step "Outputs"
echo "signed packages: $out/session.nsds, $out/job.nsds, $out/job-nested.nsds"
echo "drawings:        $out/drawings/ (cutting order: $out/drawings/order/)"
echo "DXF for cutting: $out/dxf/"
echo "reports:         $out/session-report.html, $out/job-nested-report.html (open in a browser)"
