"""Compares the geometry of DXF drawings with ezdxf, an independent reader:
for each pair A B, how far the outline of A strays from that of B and back,
in millimetres. Every curve entity counts (inserts taken apart), texts do
not. Prints one JSON list of {"a", "b", "a_to_b", "b_to_a"}.
Usage: dxf_same_geometry.py A1 B1 [A2 B2 ...]"""
import json
import math
import sys

import ezdxf
from ezdxf import disassemble

CURVES = {"LINE", "ARC", "CIRCLE", "LWPOLYLINE", "POLYLINE", "SPLINE", "ELLIPSE"}
MILLIMETRES = {0: 1.0, 1: 25.4, 4: 1.0, 5: 10.0, 6: 1000.0}
CELL = 1.0  # grid cell of the segment index, mm
STEP = 0.5  # the longest segment indexed, mm


def pieces(entity):
    """Polylines as their lines and arcs, so every curve is evaluated exactly."""
    if entity.dxftype() in ("LWPOLYLINE", "POLYLINE"):
        return list(entity.virtual_entities())
    return [entity]


def points_of(entity, tolerance):
    """The entity's points, curves flattened from their exact form (not the
    cubic approximations of ezdxf's paths) to within tolerance drawing units."""
    if entity.dxftype() == "LINE":
        return [entity.dxf.start, entity.dxf.end]
    return list(entity.flattening(tolerance))


def segments(file):
    doc = ezdxf.readfile(file)
    scale = MILLIMETRES[doc.header.get("$INSUNITS", 0)]
    out = []
    for e in disassemble.recursive_decompose(doc.modelspace()):
        if e.dxftype() not in CURVES:
            continue
        for piece in pieces(e):
            points = [(v.x * scale, v.y * scale) for v in points_of(piece, 0.0005 / scale)]
            for (x0, y0), (x1, y1) in zip(points, points[1:]):
                n = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0) / STEP))
                for i in range(n):
                    out.append((x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n,
                                x0 + (x1 - x0) * (i + 1) / n, y0 + (y1 - y0) * (i + 1) / n))
    return out


def cell(x, y):
    return (math.floor(x / CELL), math.floor(y / CELL))


def index(segs):
    grid = {}
    for s in segs:
        for c in {cell(s[0], s[1]), cell(s[2], s[3])}:
            grid.setdefault(c, []).append(s)
    return grid


def distance(px, py, s):
    x0, y0, x1, y1 = s
    dx, dy = x1 - x0, y1 - y0
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / l2))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def stray(a, grid_b):
    """The largest distance from a point of A's segments to B's outline
    (inf when a point has no part of B within a cell)."""
    worst = 0.0 if a else math.inf
    for s in a:
        for px, py in ((s[0], s[1]), ((s[0] + s[2]) / 2, (s[1] + s[3]) / 2)):
            cx, cy = cell(px, py)
            near = [t for dx in (-1, 0, 1) for dy in (-1, 0, 1) for t in grid_b.get((cx + dx, cy + dy), ())]
            worst = max(worst, min((distance(px, py, t) for t in near), default=math.inf))
    return worst


results = []
for a_file, b_file in zip(sys.argv[1::2], sys.argv[2::2]):
    a, b = segments(a_file), segments(b_file)
    results.append({"a": a_file, "b": b_file, "a_to_b": stray(a, index(b)), "b_to_a": stray(b, index(a))})
json.dump(results, sys.stdout)
