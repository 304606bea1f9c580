#!/usr/bin/env python3
"""Prints each benchmark figure beside its peer as a ratio.

Reads the JSON that a Google Benchmark executable writes (--benchmark_out_format=json). A figure
is registered once per side under one name, "<figure>/ours" and "<figure>/<peer>"; every peer of
a figure is compared with "ours". Of repeated runs the median aggregate is used, else the single
run. Times are CPU times, except for a side with the counter "WallTime" (its work runs on several
threads), which counts its wall time. A counter "Bytes" (bytes per iteration) adds the
throughput; a counter "Goal" on the "ours" side is the most the ratio may be. A figure of
counters alone (its name has no side) has its counters printed: "PeakX_<side>" is a peak heap as
a multiple of the file size.

The ratio is our time as a multiple of the peer's: 1.00 is as fast, 1.10 is 10 % slower, 0.50
half the time.
"""

import argparse
import json
import sys

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
PREFERENCE = ["median", ""]  # "" is a run that is not an aggregate


def read_runs(path):
    """Maps run name to (aggregate preference, nanoseconds, bytes per iteration or None, goal or None)."""
    with open(path, encoding="utf-8") as stream:
        report = json.load(stream)
    runs = {}
    for entry in report.get("benchmarks", []):
        if entry.get("error_occurred"):
            print(f"error in {entry.get('name')}: {entry.get('error_message')}", file=sys.stderr)
            continue
        aggregate = entry.get("aggregate_name", "") if entry.get("run_type") == "aggregate" else ""
        if aggregate not in PREFERENCE:
            continue
        name = entry.get("run_name", entry["name"])
        rank = PREFERENCE.index(aggregate)
        clock = "real_time" if entry.get("WallTime") else "cpu_time"
        nanoseconds = entry[clock] * UNITS[entry.get("time_unit", "ns")]
        if name not in runs or rank < runs[name][0]:
            runs[name] = (rank, nanoseconds, entry.get("Bytes"), entry.get("Goal"))
    return runs


def read_counters(path):
    """Maps the name of each figure of counters (no side) to its median counters."""
    with open(path, encoding="utf-8") as stream:
        report = json.load(stream)
    figures = {}
    for entry in report.get("benchmarks", []):
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"]).split("/")[0]
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        peaks = {key[len("PeakX_"):]: value for key, value in entry.items() if key.startswith("PeakX_")}
        if peaks:
            figures[name] = peaks
    return figures


def show_time(nanoseconds):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if nanoseconds >= scale:
            return f"{nanoseconds / scale:.3g} {unit}"
    return f"{nanoseconds:.3g} ns"


def show_side(nanoseconds, size):
    text = show_time(nanoseconds)
    if size:
        text += f" ({size / nanoseconds * 1e3:.0f} MB/s)"
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("report", help="JSON report of one benchmark run")
    parser.add_argument("--title", default=None, help="heading printed above the table")
    arguments = parser.parse_args()

    runs = read_runs(arguments.report)
    figures = {}
    goals = {}
    for name, (_, nanoseconds, size, goal) in runs.items():
        figure, _, side = name.rpartition("/")
        if figure:
            figures.setdefault(figure, {})[side] = (nanoseconds, size)
            if goal:
                goals[figure] = goal

    counters = read_counters(arguments.report)
    rows = []
    for figure, sides in sorted(figures.items()):
        if figure in counters:
            continue
        ours = sides.get("ours")
        for peer, theirs in sorted(sides.items()):
            if peer == "ours":
                continue
            if ours is None:
                rows.append((figure, "-", f"{peer} {show_side(*theirs)}", "no 'ours' side", ""))
                continue
            ratio = ours[0] / theirs[0]
            goal = goals.get(figure)
            verdict = "" if goal is None else f"<= {goal:.2f} {'met' if ratio <= goal else 'above'}"
            shown = f"{ratio:.2f}" if ratio >= 0.1 else f"{ratio:.2g}"
            rows.append((figure, show_side(*ours), f"{peer} {show_side(*theirs)}", shown, verdict))

    if arguments.title:
        print(arguments.title)
    for figure, peaks in sorted(counters.items()):
        print(f"  {figure}: " + ", ".join(f"{side} {value:.2f}x file" for side, value in sorted(peaks.items())))
    if not rows:
        if not counters:
            print("  (no figure with a peer)")
        return 0
    header = ("figure", "ours", "peer", "ours/peer", "goal")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(5)]
    for row in [header] + rows:
        print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
