#!/usr/bin/env python3
"""Times whole commands of the command line beside their peers, as processes.

    bench/commands.py BUILD [FILTER]

Every figure is a pair of commands run in turn, fresh processes, BENCH_REPETITIONS times
(default 5) with the order of the two sides swapped each time; the median of each side counts,
wall time from start to exit and the peak resident set of the process (os.wait4). Figures:

  info --json 50MB           `nestio info --json` of a generated 50 MB session beside the
                             import alone (nestio-open-only): time and peak RSS
  import peak RSS 64MB       the import alone of a 64 MB session: peak RSS over the file size
  batch convert 60 files     `nestio convert --jobs 1 IN OUT` of 60 small sessions beside a
                             shell loop running `nestio convert FILE OUT/FILE.nsds` for each

The inputs are generated into BUILD/bench/commands once and kept. FILTER, a regular expression,
selects figures by name.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPETITIONS = int(os.environ.get("BENCH_REPETITIONS", "5"))
BATCH_FILES = 60
BATCH_FILE_MB = 0.25


class Tree:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.nestio = os.path.join(self.build, "bin", "nestio")
        self.open_only = os.path.join(self.build, "bench", "tools", "nestio-open-only")
        self.gensession = os.path.join(self.build, "tools", "gen-session", "nestio-gensession")
        self.work = os.path.join(self.build, "bench", "commands")
        os.makedirs(self.work, exist_ok=True)

    def session(self, megabytes, seed=2026, folder=None):
        """The path of a generated session, made once."""
        folder = folder or self.work
        path = os.path.join(folder, f"session-{megabytes:g}MB-{seed}.nsd")
        if not os.path.exists(path):
            subprocess.run([self.gensession, "--seed", str(seed), str(megabytes), path + ".part"], check=True,
                           stdout=subprocess.DEVNULL)
            os.replace(path + ".part", path)
        return path


def run(command):
    """Wall seconds and peak RSS in bytes of one run of COMMAND (a list), its output dropped."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            text = errors.read().decode(errors="replace").strip()
            raise RuntimeError(f"{' '.join(command)} ended with {process.returncode}: {text}")
    return wall, usage.ru_maxrss * 1024


def measure(sides, prepare=None):
    """Median wall time and peak RSS of each side (name -> command), the sides interleaved."""
    samples = {name: [] for name in sides}
    names = list(sides)
    for repetition in range(REPETITIONS):
        for name in names if repetition % 2 == 0 else reversed(names):
            if prepare:
                prepare(name)
            samples[name].append(run(sides[name]))
    return {name: (statistics.median(s[0] for s in runs), statistics.median(s[1] for s in runs))
            for name, runs in samples.items()}


def verdict(ratio, goal):
    return f"<= {goal:.2f} {'met' if ratio <= goal else 'above'}"


def info_json(tree):
    path = tree.session(50)
    size = os.path.getsize(path)
    got = measure({"ours": [tree.nestio, "info", "--json", path], "import": [tree.open_only, path]})
    (our_time, our_rss), (import_time, import_rss) = got["ours"], got["import"]
    return [
        ("info --json 50MB, time", f"{our_time:.2f} s", f"import alone {import_time:.2f} s",
         our_time / import_time, 1.3),
        ("info --json 50MB, peak RSS", f"{our_rss / 2**20:.0f} MiB ({our_rss / size:.1f}x file)",
         f"import alone {import_rss / 2**20:.0f} MiB ({import_rss / size:.1f}x file)", our_rss / import_rss, 1.10),
    ]


def import_rss(tree):
    path = tree.session(64)
    size = os.path.getsize(path)
    got = measure({"ours": [tree.open_only, path]})
    wall, rss = got["ours"]
    return [("import peak RSS 64MB", f"{rss / 2**20:.0f} MiB ({wall:.2f} s)", f"file {size / 2**20:.0f} MiB",
             rss / size, 5.0)]


def batch(tree):
    inputs = os.path.join(tree.work, "batch-in")
    os.makedirs(inputs, exist_ok=True)
    for seed in range(1, BATCH_FILES + 1):
        tree.session(BATCH_FILE_MB, seed, inputs)
    outputs = {"ours": os.path.join(tree.work, "batch-out"), "loop": os.path.join(tree.work, "loop-out")}
    loop = ('for f in "$1"/*.nsd; do n=${f##*/}; "$2" convert "$f" "$3/${n%.nsd}.nsds" || exit 1; done')

    def prepare(name):
        shutil.rmtree(outputs[name], ignore_errors=True)
        os.makedirs(outputs[name])

    got = measure({"ours": [tree.nestio, "convert", "--jobs", "1", "--to", ".nsds", inputs, outputs["ours"]],
                   "loop": ["sh", "-c", loop, "loop", inputs, tree.nestio, outputs["loop"]]}, prepare)
    return [(f"batch convert --jobs 1, {BATCH_FILES} files", f"{got['ours'][0]:.2f} s",
             f"shell loop {got['loop'][0]:.2f} s", got["ours"][0] / got["loop"][0], 1.02)]


FIGURES = [("info --json 50MB", info_json), ("import peak RSS 64MB", import_rss),
           ("batch convert 60 files", batch)]


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    tree = Tree(sys.argv[1])
    pattern = re.compile(sys.argv[2] if len(sys.argv) == 3 else ".")
    for tool in (tree.nestio, tree.open_only, tree.gensession):
        if not os.access(tool, os.X_OK):
            print(f"{sys.argv[0]}: {tool} is not built", file=sys.stderr)
            return 1
    rows = []
    for name, figure in FIGURES:
        if pattern.search(name):
            rows += figure(tree)
    if not rows:
        return 0
    print(f"whole commands [medians of {REPETITIONS} interleaved runs, wall time, fresh processes]")
    table = [("figure", "ours", "peer", "ours/peer", "goal")]
    table += [(name, ours, peer, f"{ratio:.2f}", verdict(ratio, goal)) for name, ours, peer, ratio, goal in rows]
    widths = [max(len(row[i]) for row in table) for i in range(5)]
    for row in table:
        print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
