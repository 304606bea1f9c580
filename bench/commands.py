#!/usr/bin/env python3
"""Times whole commands of the command line beside their peers, as processes.

    bench/commands.py BUILD [FILTER]

Every figure is a pair of commands run in turn, fresh processes, BENCH_REPETITIONS times
(default 5) with the order of the two sides swapped each time; the median of each side counts,
wall time from start to exit and the peak resident set of the process (os.wait4). Figures:

  info <n>MB                 `nestio info` of a generated session of 4, 16 and 64 MB beside the
                             bare parse (nestio-peer-parse: one read, an in-place parse, a walk
                             of every attribute and text)
  info --json <n>MB          `nestio info --json` beside `nestio info`
  verify <n>MB               `nestio verify` of the package of the session (`nestio convert`)
                             beside libzip inflating every entry plus its MD5 and SHA-1
                             (nestio-peer-verify): time and peak RSS
  convert <n>MB              `nestio convert S.nsd S.nsds` beside the import plus libzip
                             deflating the same entries at the host's level (nestio-peer-convert);
                             time, and peak RSS over the session's size
  render <n>MB               `nestio render` of the session (an SVG file per sheet) beside `nestio info`
  report <n>MB               `nestio report` of the session (one HTML page) beside `nestio info`
  <command> scaling 64MB/4MB time per MB of the 64 MB row over that of the 4 MB row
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
import zipfile

REPETITIONS = int(os.environ.get("BENCH_REPETITIONS", "5"))
BATCH_FILES = 60
BATCH_FILE_MB = 0.25
SIZES = (4, 16, 64)  # the sessions of the rows of each command, in MB
# The goals of the rows: a command over its peer's time, its peak RSS over its peer's (or over
# the session's bytes), and its time per MB at 64 MB over that at 4 MB.
SCALING_GOAL = 1.10


class Tree:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.nestio = os.path.join(self.build, "bin", "nestio")
        self.open_only = os.path.join(self.build, "bench", "tools", "nestio-open-only")
        self.gensession = os.path.join(self.build, "tools", "gen-session", "nestio-gensession")
        self.peer = {name: os.path.join(self.build, "bench", "tools", f"nestio-peer-{name}")
                     for name in ("parse", "verify", "convert")}
        # the development key of the build tree signs the packages; nothing is printed of it
        self.key = os.path.join(self.build, "keys", "dev-signing-key.pem")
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

    def package(self, megabytes):
        """The signed package `nestio convert` makes of the generated session, made once."""
        session = self.session(megabytes)
        path = session[:-len(".nsd")] + ".nsds"
        if not os.path.exists(path):
            subprocess.run([self.nestio, "convert", "--key", self.key, session, path], check=True,
                           stdout=subprocess.DEVNULL)
        return path

    def stored_entries(self, megabytes):
        """The entries of the session's package in a zip of their own, stored as they stand."""
        package = self.package(megabytes)
        path = package[:-len(".nsds")] + "-entries.zip"
        if not os.path.exists(path):
            with zipfile.ZipFile(package) as source, zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_STORED) as out:
                for info in source.infolist():
                    out.writestr(info.filename, source.read(info))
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
    return "" if goal is None else f"<= {goal:.2f} {'met' if ratio <= goal else 'above'}"


def mib(size, base=None):
    text = f"{size / 2**20:.0f} MiB"
    return text if base is None else f"{text} ({size / base:.1f}x file)"


def scaling(name, times, goal=SCALING_GOAL):
    """The row of time per MB at the largest size over that at the smallest; TIMES maps MB to seconds."""
    small, large = min(times), max(times)
    per = {mb: times[mb] / mb for mb in (small, large)}
    return (f"{name} scaling {large}MB/{small}MB", f"{per[large] * 1e3:.1f} ms/MB",
            f"{small}MB {per[small] * 1e3:.1f} ms/MB", per[large] / per[small], goal)


def sized_rows(tree, name, sides, peer_name, goal):
    """Rows of NAME at each of SIZES: SIDES(mb) gives the commands of "ours" and "peer"; the time of ours
    over the peer's, then the scaling row."""
    rows, times = [], {}
    for mb in SIZES:
        got = measure(sides(mb))
        times[mb] = got["ours"][0]
        rows.append((f"{name} {mb}MB", f"{got['ours'][0]:.2f} s", f"{peer_name} {got['peer'][0]:.2f} s",
                     got["ours"][0] / got["peer"][0], goal))
    return rows + [scaling(name, times)]


def info(tree):
    return sized_rows(tree, "info", lambda mb: {"ours": [tree.nestio, "info", tree.session(mb)],
                                                "peer": [tree.peer["parse"], tree.session(mb)]}, "bare parse", 1.3)


def info_json_over_info(tree):
    return sized_rows(tree, "info --json", lambda mb: {"ours": [tree.nestio, "info", "--json", tree.session(mb)],
                                                       "peer": [tree.nestio, "info", tree.session(mb)]}, "info", 1.15)


def verify(tree):
    rows, times = [], {}
    for mb in SIZES:
        path = tree.package(mb)
        got = measure({"ours": [tree.nestio, "verify", path], "peer": [tree.peer["verify"], path]})
        (ours, our_rss), (peer, peer_rss) = got["ours"], got["peer"]
        times[mb] = ours
        goals = (1.3, 2.0) if mb >= 16 else (None, None)  # the goals are for packages of 16 MB and more
        rows += [(f"verify {mb}MB, time", f"{ours:.2f} s", f"inflate + digests {peer:.2f} s", ours / peer, goals[0]),
                 (f"verify {mb}MB, peak RSS", mib(our_rss), f"inflate + digests {mib(peer_rss)}", our_rss / peer_rss,
                  goals[1])]
    return rows + [scaling("verify", times)]


def convert(tree):
    rows, times = [], {}
    out = os.path.join(tree.work, "convert-out")
    os.makedirs(out, exist_ok=True)
    for mb in SIZES:
        path = tree.session(mb)
        size = os.path.getsize(path)
        entries = tree.stored_entries(mb)
        got = measure({"ours": [tree.nestio, "convert", "--key", tree.key, path, os.path.join(out, "ours.nsds")],
                       "peer": [tree.peer["convert"], path, entries, os.path.join(out, "peer.zip")]})
        (ours, our_rss), (peer, _) = got["ours"], got["peer"]
        times[mb] = ours
        rows += [(f"convert {mb}MB, time", f"{ours:.2f} s", f"import + deflate {peer:.2f} s", ours / peer, 1.3),
                 (f"convert {mb}MB, peak RSS", mib(our_rss, size), f"session {mib(size)}", our_rss / size, 6.0)]
    return rows + [scaling("convert", times)]


def drawings(tree):
    """render and report beside info: the drawing of every sheet, as files and as one page."""
    out = os.path.join(tree.work, "drawings-out")
    os.makedirs(out, exist_ok=True)
    info_of = lambda mb: [tree.nestio, "info", tree.session(mb)]
    return (sized_rows(tree, "render", lambda mb: {"ours": [tree.nestio, "render", "-o", out, tree.session(mb)],
                                                   "peer": info_of(mb)}, "info", 2.0)
            + sized_rows(tree, "report",
                         lambda mb: {"ours": [tree.nestio, "report", "-o", os.path.join(out, "report.html"),
                                              tree.session(mb)], "peer": info_of(mb)}, "info", 2.0))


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


FIGURES = [("info", info), ("info --json", info_json_over_info), ("verify", verify), ("convert", convert),
           ("render report", drawings),
           ("info --json 50MB", info_json), ("import peak RSS 64MB", import_rss),
           ("batch convert 60 files", batch)]


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    tree = Tree(sys.argv[1])
    pattern = re.compile(sys.argv[2] if len(sys.argv) == 3 else ".")
    for tool in (tree.nestio, tree.open_only, tree.gensession, *tree.peer.values()):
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
