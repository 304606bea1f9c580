#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time and fails on the
# first finding.   scripts/fuzz-run.sh BUILD_DIR [SECONDS_PER_TARGET]
# The working corpus grows in BUILD_DIR/fuzz-corpus/<target>/ (kept between
# runs); a crashing input lands in BUILD_DIR/fuzz-findings/<target>/ and
# belongs, once understood, in fuzz/regressions/<target>/.
set -euo pipefail
build=${1:?usage: fuzz-run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)

# Stop at the first report; a leak is a finding too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
shopt -s nullglob
for seeds in "$build"/fuzz/*.seeds; do
  name=$(basename "$seeds" .seeds)
  exe="$build/fuzz/fuzz_$name"
  [ -x "$exe" ] || { echo "fuzz: $exe missing" >&2; exit 1; }
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/")
  dict="$root/fuzz/dict/$name.dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  dirs=()
  while IFS= read -r d; do [ -d "$d" ] && dirs+=("$d"); done <"$seeds"
  log="$build/fuzz-$name.log"
  echo "fuzz: $name for ${seconds}s"
  if "$exe" "${args[@]}" "$corpus" "${dirs[@]}" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions, no finding"
  else
    echo "fuzz: $name FOUND A FAULT (log $log, inputs in $findings)" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit $status
