"""Writes the DXF part drawings of the template tests with ezdxf, an
independent writer, into OUTDIR, one file per case, and prints what ezdxf
itself computes of their curves (points on splines, ellipses and mirrored
arcs) as one JSON document for the test to compare with.
Usage: make_dxf_templates.py OUTDIR"""
import json
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3, closed_uniform_bspline

out = sys.argv[1]
expect = {}


def new(units=4):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = units
    doc.header["$MEASUREMENT"] = 1 if units != 1 else 0
    return doc


def save(doc, name):
    doc.saveas(os.path.join(out, name + ".dxf"))


def xy(v):
    return [v.x, v.y]


# An outline of four lines in no order and both directions, and a hole.
doc = new()
msp = doc.modelspace()
doc.layers.add("CUT")
doc.layers.add("HOLES")
msp.add_line((100, 50), (100, 0), dxfattribs={"layer": "CUT"})
msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "CUT"})
msp.add_line((0, 50), (0, 0), dxfattribs={"layer": "CUT"})
msp.add_line((0, 50), (100, 50), dxfattribs={"layer": "CUT"})
msp.add_circle((20, 25), 5, dxfattribs={"layer": "HOLES"})
save(doc, "lines")

# A slot: two lines and two half-round ends as arcs, with a gap of 0.004
# between two ends that must still join.
doc = new()
msp = doc.modelspace()
msp.add_line((0, 0), (80, 0))
msp.add_arc((80, 10), 10, -90, 90)
msp.add_line((80, 20), (0, 20.004))
msp.add_arc((0, 10), 10, 90, 270)
save(doc, "slotted")

# Bulged light-weight polylines: a closed rounded rectangle, an open hook.
doc = new()
msp = doc.modelspace()
r = 5
b = math.tan(math.pi / 8)
msp.add_lwpolyline([(r, 0, 0, 0, 0), (60 - r, 0, 0, 0, b), (60, r, 0, 0, 0), (60, 40 - r, 0, 0, b),
                    (60 - r, 40, 0, 0, 0), (r, 40, 0, 0, b), (0, 40 - r, 0, 0, 0), (0, r, 0, 0, b)],
                   format="xyseb", close=True)
msp.add_lwpolyline([(70, 0, -0.5), (80, 0, 0), (80, 10, 0)], format="xyb")
save(doc, "polylines")

# Splines: an open cubic, a rational (weighted) quadratic, a closed periodic
# cubic. ezdxf gives the points that lie on them.
doc = new()
msp = doc.modelspace()
s1 = msp.add_open_spline([(0, 0), (10, 30), (40, 30), (60, 0), (90, 10)], degree=3)
s2 = msp.add_rational_spline([(0, 50), (20, 80), (40, 50)], weights=[1, 3, 1], degree=2)
s3 = msp.add_spline()
s3.apply_construction_tool(closed_uniform_bspline([(100, 0), (130, 0), (130, 30), (100, 30)], order=4))
s3.closed = True
expect["splines"] = [[xy(p) for p in s.construction_tool().approximate(200)] for s in (s1, s2, s3)]
save(doc, "splines")

# A full ellipse and an elliptical arc turned by 30 degrees.
doc = new()
msp = doc.modelspace()
e1 = msp.add_ellipse((50, 50), major_axis=(40, 0), ratio=0.5)
e2 = msp.add_ellipse((150, 50), major_axis=(30 * math.cos(math.pi / 6), 30 * math.sin(math.pi / 6)), ratio=0.3,
                     start_param=0.5, end_param=2.5)
expect["ellipses"] = [[xy(p) for p in e.vertices([e.dxf.start_param + (e.dxf.end_param - e.dxf.start_param) * i / 100
                                                  for i in range(101)])] for e in (e1, e2)]
save(doc, "ellipses")

# Blocks: a hole with a mark, on layer 0 and MARK, placed turned and scaled
# on layer HOLES; a block that places it again; a 2 x 2 array.
doc = new()
doc.layers.add("HOLES")
doc.layers.add("MARK")
hole = doc.blocks.new("HOLE", base_point=(1, 1))
hole.add_circle((1, 1), 2)
hole.add_line((1, 1), (4, 1), dxfattribs={"layer": "MARK"})
pair = doc.blocks.new("PAIR")
pair.add_blockref("HOLE", (0, 0))
pair.add_blockref("HOLE", (10, 0))
msp = doc.modelspace()
msp.add_blockref("HOLE", (50, 50), dxfattribs={"layer": "HOLES", "rotation": 90, "xscale": 2, "yscale": 2})
msp.add_blockref("PAIR", (100, 0), dxfattribs={"layer": "HOLES"})
msp.add_blockref("HOLE", (0, 100), dxfattribs={"column_count": 2, "row_count": 2, "column_spacing": 20,
                                                "row_spacing": 30})
save(doc, "blocks")

# Blocks that insert themselves: SELF directly, A and B each other; GOOD
# holds a circle and an insert of SELF. Beside an outline of its own.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (100, 0), (100, 50), (0, 50)], close=True)
own = doc.blocks.new("SELF")
own.add_circle((0, 0), 3)
own.add_blockref("SELF", (1, 1))
a = doc.blocks.new("A")
b = doc.blocks.new("B")
a.add_circle((0, 0), 4)
a.add_blockref("B", (0, 0))
b.add_blockref("A", (2, 0))
good = doc.blocks.new("GOOD")
good.add_circle((0, 0), 5)
good.add_blockref("SELF", (0, 0))
for name, at in [("SELF", (10, 10)), ("A", (30, 10)), ("GOOD", (60, 25))]:
    msp.add_blockref(name, at)
save(doc, "recursive")

# A drawing in inches: a 4 x 2 plate with a hole of 0.5 in diameter and a text.
doc = new(units=1)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (4, 0), (4, 2), (0, 2)], close=True)
msp.add_circle((1, 1), 0.25)
msp.add_text("S235 \u00dc", dxfattribs={"height": 0.2, "insert": (2, 1), "rotation": 90})
save(doc, "inches")

# What a template cannot use: a hatch, a multi-line text, a point; beside a
# circle that it can. And an arc drawn with the extrusion of mirrored
# drawings (0, 0, -1), whose points ezdxf gives in world coordinates.
doc = new()
msp = doc.modelspace()
msp.add_circle((0, 0), 10)
hatch = msp.add_hatch(color=1)
hatch.paths.add_polyline_path([(0, 0), (5, 0), (5, 5)], is_closed=True)
msp.add_mtext("a note")
msp.add_point((3, 3))
arc = msp.add_arc((20, 10), 5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
expect["mirrored_arc"] = [xy(arc.start_point), xy(arc.end_point), xy(arc.ocs().to_wcs(Vec3(20, 10, 0)))]
save(doc, "unsupported")

# Two lines 0.05 apart: too far to join, they stay lines.
doc = new()
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
msp.add_line((10.05, 0), (20, 0))
save(doc, "gap")

# A square outline of four lines with a gap of 0.5 at one corner: it closes
# nowhere.
doc = new()
msp = doc.modelspace()
for a, b in [((0.5, 0), (40, 0)), ((40, 0), (40, 40)), ((40, 40), (0, 40)), ((0, 40), (0, 0))]:
    msp.add_line(a, b)
save(doc, "open_square")

# 2,100 short lines side by side, none closing: too many ends to measure.
doc = new()
msp = doc.modelspace()
for i in range(2100):
    msp.add_line((i, 0), (i, 0.5))
save(doc, "many_lines")

json.dump(expect, sys.stdout)
