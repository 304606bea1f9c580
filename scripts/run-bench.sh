#!/bin/sh
# Runs every benchmark executable in BUILD/bench and prints each figure as a ratio to its peer,
# then the figures of whole commands (bench/commands.py).
#
#   scripts/run-bench.sh BUILD [FILTER]
#
# An executable runs once, or once per line of <executable>.variants beside it ("label
# VAR=value ..."; # starts a comment), each time with that line's environment. FILTER, a regular
# expression, selects benchmarks by name. BENCH_REPETITIONS (default 5) sets how many times each
# benchmark runs, interleaved with the others; the median repetition counts.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD [FILTER]" >&2
  exit 2
fi
build=$1
filter=${2:-.}
repetitions=${BENCH_REPETITIONS:-5}
here=$(cd "$(dirname "$0")" && pwd)
ratios="$here/../bench/ratios.py"
commands="$here/../bench/commands.py"

if [ ! -d "$build/bench" ]; then
  echo "$0: no folder $build/bench (configure with -DNESTIO_BUILD_BENCH=ON and build first)" >&2
  exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

# Runs one executable with the environment given as arguments after its label.
run_variant() {
  exe=$1
  label=$2
  shift 2
  report="$out/$(basename "$exe").$label.json"
  if ! env "$@" "$exe" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
      --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
      --benchmark_out="$report" --benchmark_out_format=json >"$out/console" 2>&1; then
    cat "$out/console" >&2
    echo "$0: $(basename "$exe") failed" >&2
    return 1
  fi
  title="$(basename "$exe") [$label]"
  [ $# -gt 0 ] && title="$title $*"
  # No report is written when the filter matches none of the executable's benchmarks.
  if [ -s "$report" ]; then
    python3 "$ratios" --title "$title" "$report"
    echo
  fi
}

found=0
status=0
for exe in "$build"/bench/*; do
  if [ ! -f "$exe" ] || [ ! -x "$exe" ]; then continue; fi
  found=1
  if [ -f "$exe.variants" ]; then
    # Each line: a label, then VAR=value words.
    while read -r label settings; do
      case $label in '' | '#'*) continue ;; esac
      # shellcheck disable=SC2086  # the settings are words on purpose
      run_variant "$exe" "$label" $settings </dev/null || status=1
    done <"$exe.variants"
  else
    run_variant "$exe" default || status=1
  fi
done

if [ $found -eq 0 ]; then
  echo "$0: no benchmark executable in $build/bench" >&2
  exit 1
fi
python3 "$commands" "$build" "$filter" || status=1
exit $status
