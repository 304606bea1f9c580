#!/usr/bin/env bash
# The farm recipes of docs/cli.md on this machine: GNU parallel over a list
# of documents (--sshlogin : runs the jobs here, as one more machine of a
# farm would), with a job log that --resume reads so nothing done is done
# again; and the list form of convert and nest (--files-from, --skip-existing,
# one JSON line per document).
#
#   farm_test.sh NESTIO SOURCE WORK
set -euo pipefail
nestio=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work/in" "$work/out"
fail() { echo "FAIL: $*" >&2; exit 1; }
export NESTIO_TEMPLATE_DIR=$src/examples/templates
for name in a b c; do cp "$src/examples/session.nsd" "$work/in/$name.nsd"; done
cp "$src/examples/job.qxjob" "$work/in/job.qxjob"
ls "$work"/in/* > "$work/list.txt"

# --- GNU parallel, one document a job, as the recipe says
recipe() {
  parallel --will-cite --sshlogin : --joblog "$work/convert.log" --resume -j 2 \
    "$nestio" --threads 1 convert --json {} "$work/out/{/.}.nsds" :::: "$work/list.txt"
}
recipe > "$work/run1.jsonl"
[ "$(wc -l < "$work/run1.jsonl")" -eq 4 ] || fail "one JSON line per document: $(cat "$work/run1.jsonl")"
grep -c '"schema":1.*"outcome":"converted"' "$work/run1.jsonl" | grep -qx 4 || fail "every document converted"
for name in a b c job; do "$nestio" verify "$work/out/$name.nsds" > /dev/null || fail "$name.nsds does not verify"; done
# the job log: its header and one line per document, every one exit 0
[ "$(tail -n +2 "$work/convert.log" | wc -l)" -eq 4 ] || fail "job log: $(cat "$work/convert.log")"
awk -F'\t' 'NR > 1 && $7 != 0 { bad = 1 } END { exit bad }' "$work/convert.log" || fail "a job failed: $(cat "$work/convert.log")"
# --resume: what the log says is done is not started again
before=$(stat -c %Y "$work/out/a.nsds")
sleep 1
recipe > "$work/run2.jsonl"
[ ! -s "$work/run2.jsonl" ] || fail "--resume ran jobs again: $(cat "$work/run2.jsonl")"
[ "$(stat -c %Y "$work/out/a.nsds")" = "$before" ] || fail "--resume rewrote a.nsds"

# --- the list form: --files-from, --skip-existing, one JSON line per document
rm "$work/out/b.nsds"
printf '%s\n' "$work/in/a.nsd" "" "$work/in/b.nsd" | "$nestio" -v convert --json --skip-existing -j 2 \
  --files-from - --to .nsds "$work/out" > "$work/list.jsonl" 2> "$work/list.err"
grep -q "\"file\":\"$work/in/a.nsd\",\"outcome\":\"skipped\"" "$work/list.jsonl" || fail "a.nsd not skipped: $(cat "$work/list.jsonl")"
grep -q "\"file\":\"$work/in/b.nsd\",\"outcome\":\"converted\"" "$work/list.jsonl" || fail "b.nsd not redone"
[ "$(wc -l < "$work/list.jsonl")" -eq 2 ] || fail "two documents in the list: $(cat "$work/list.jsonl")"
grep -q "converted 2 of 2 files into .* (1 skipped: output there)" "$work/list.err" || fail "summary: $(cat "$work/list.err")"
# an input newer than its output is done again
touch "$work/in/a.nsd"
"$nestio" convert --json --skip-existing --files-from "$work/list.txt" --to .nsds "$work/out" > "$work/list2.jsonl"
grep -q "a.nsd\",\"outcome\":\"converted\"" "$work/list2.jsonl" || fail "a changed input was skipped"
grep -q "c.nsd\",\"outcome\":\"skipped\"" "$work/list2.jsonl" || fail "c.nsd redone"

# nest over a list: each document nested into the folder, a JSON line each
# (a small ticket: what is tested is the list form, not the search, which
# an instrumented build on a busy machine may not finish in its time)
cat > "$work/in/small.json" <<'JOB'
{"Parts": {"A": {"Template": "Rect", "Width": 100, "Height": 50, "Amount": 4}},
 "Plates": {"P": {"Width": 1000, "Height": 500, "Amount": 1, "GapDist": 5}}}
JOB
echo "$work/in/small.json" > "$work/jobs.txt"
"$nestio" nest --json --files-from "$work/jobs.txt" --to .nsds -o "$work/nested" --time 30 --attempts 1 \
  > "$work/nest.jsonl"
grep -q '"schema":1.*"outcome":"nested"' "$work/nest.jsonl" || fail "nest over a list: $(cat "$work/nest.jsonl")"
"$nestio" info "$work/nested/small.nsds" | grep -qi "sheet" || fail "the nested job has no sheet"
echo "farm recipes: ok"
