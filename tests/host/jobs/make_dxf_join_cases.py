"""Writes the part drawings of the contour-join tests with ezdxf, an
independent writer, into OUTDIR: each case as drawn, with its entities
reversed and shuffled (CASE.drawn.dxf, CASE.reversed.dxf, CASE.shuffled.dxf),
some also as binary DXF (CASE.binary.dxf) and with CR-only line ends
(CASE.cr.dxf). Prints what each drawing means as one JSON document: how many
closed contours, how many of them outer, the part's area (outer minus inner)
and how near it must come, the open shapes left, and the warnings expected.
Usage: make_dxf_join_cases.py OUTDIR"""
import json
import math
import os
import random
import re
import sys

import ezdxf

out = sys.argv[1]
cases = {}
CUT = {"layer": "CUT"}


def line(a, b, layer="CUT"):
    return lambda msp: msp.add_line(a, b, dxfattribs={"layer": layer})


def arc(c, r, a0, a1, layer="CUT"):
    return lambda msp: msp.add_arc(c, r, a0, a1, dxfattribs={"layer": layer})


def circle(c, r, layer="HOLES"):
    return lambda msp: msp.add_circle(c, r, dxfattribs={"layer": layer})


def rectangle(x0, y0, x1, y1, gap=0.0):
    """Four lines, the first corner left open by GAP."""
    return [line((x0 + gap, y0), (x1, y0)), line((x1, y0), (x1, y1)), line((x1, y1), (x0, y1)),
            line((x0, y1), (x0, y0))]


def write(name, adders, meaning, forms=("drawn", "reversed", "shuffled"), patch=None):
    orders = {"drawn": list(adders), "reversed": list(reversed(adders))}
    shuffled = list(adders)
    random.Random(len(name)).shuffle(shuffled)
    if shuffled == orders["drawn"]:
        shuffled = shuffled[1:] + shuffled[:1]
    orders["shuffled"] = shuffled
    for form in forms:
        doc = ezdxf.new("R2000")
        doc.header["$INSUNITS"] = 4
        doc.header["$MEASUREMENT"] = 1
        for layer in ("CUT", "HOLES", "BEND", "NOTES"):
            doc.layers.add(layer)
        msp = doc.modelspace()
        for add in orders.get(form, orders["drawn"]):
            add(msp)
        path = os.path.join(out, name + "." + form + ".dxf")
        if form == "binary":
            doc.saveas(path, fmt="bin")
            continue
        doc.saveas(path)
        if patch or form == "cr":
            with open(path, newline="") as f:
                text = f.read()
            if patch:
                text = patch(text)
            if form == "cr":
                text = text.replace("\r\n", "\r").replace("\n", "\r")
            with open(path, "w", newline="") as f:
                f.write(text)
    meaning.setdefault("warnings", [])
    meaning.setdefault("open", 0)
    meaning["forms"] = list(forms)
    cases[name] = meaning


def chord_tol(perimeter):
    # what a polyline within 0.01 mm of its curves may lose or gain in area
    return 0.01 * perimeter + 1e-6


hole_r = 10.0
# A plate with a hole drawn as two arcs; a leader line starts where the arcs
# meet and runs off to a note, and a centre line crosses the hole from one
# meeting point to the other.
write("hole_with_leader",
      rectangle(0, 0, 100, 60) + [arc((50, 30), hole_r, 0, 180), arc((50, 30), hole_r, 180, 360),
                                  line((60, 30), (90, 50), "NOTES")],
      {"contours": 2, "outer": 1, "area": 6000 - math.pi * hole_r ** 2, "tol": chord_tol(320 + 2 * math.pi * hole_r),
       "open": 1})
write("hole_with_centre_line",
      rectangle(0, 0, 100, 60) + [arc((50, 30), hole_r, 0, 180), arc((50, 30), hole_r, 180, 360),
                                  line((40, 30), (60, 30), "NOTES")],
      {"contours": 2, "outer": 1, "area": 6000 - math.pi * hole_r ** 2, "tol": chord_tol(320 + 2 * math.pi * hole_r),
       "open": 1})

# A sheet-metal outline split where a bend line meets it.
bend = [line((0, 0), (40, 0)), line((40, 0), (120, 0)), line((120, 0), (120, 60)), line((120, 60), (40, 60)),
        line((40, 60), (0, 60)), line((0, 60), (0, 0)), line((40, 0), (40, 60), "BEND")]
write("split_at_bend_line", bend, {"contours": 1, "outer": 1, "area": 7200, "tol": 1e-6, "open": 1},
      forms=("drawn", "reversed", "shuffled", "binary", "cr"))

# An outline open by 0.05 mm beside two closed holes: healed, and said; open
# by 0.5 mm: the holes stay holes of nothing, and that is said.
holes = [circle((20, 25), 5), circle((80, 25), 5)]
write("open_by_0.05", rectangle(0, 0, 100, 50, gap=0.05) + holes,
      {"contours": 3, "outer": 1, "area": 5000 - 2 * math.pi * 25, "tol": 0.01,
       "warnings": ["a contour on layer \"CUT\" was closed across a gap of 0.05 mm"]})
write("open_by_0.5", rectangle(0, 0, 100, 50, gap=0.5) + holes,
      {"contours": 2, "outer": 2, "area": 2 * math.pi * 25, "tol": 0.01, "open": 1,
       "warnings": ["an outline on layer \"CUT\" does not close; the largest gap between unjoined ends is 0.5 mm"]})

# An edge drawn twice, the copy reversed and earlier in the file.
write("edge_drawn_twice", [line((50, 0), (0, 0))] + rectangle(0, 0, 50, 50),
      {"contours": 1, "outer": 1, "area": 2500, "tol": 1e-6})

# A slot whose round end is an ellipse given with the axes the other way
# round (ratio 2: the minor axis first); and a full one.
write("ellipse_ratio_above_1",
      [lambda msp: msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5, dxfattribs=CUT)],
      {"contours": 1, "outer": 1, "area": math.pi * 10 * 20, "tol": chord_tol(2 * math.pi * 20)},
      patch=lambda text: re.sub(r"(AcDbEllipse\n(?:.*\n)*? 40\n)0\.5\n", r"\g<1>2.0\n", text, count=1))

# A part from a laser program: its outline a 3D polyline lying flat at z 5,
# its hole a 3D line pair at z 5; and one whose heights vary.
write("flat_3d_polyline",
      [lambda msp: msp.add_polyline3d([(0, 0, 5), (80, 0, 5), (80, 40, 5), (0, 40, 5)], close=True, dxfattribs=CUT),
       lambda msp: msp.add_line((10, 10, 5), (20, 10, 5), dxfattribs=CUT),
       lambda msp: msp.add_line((20, 10, 5), (20, 20, 5), dxfattribs=CUT),
       lambda msp: msp.add_line((20, 20, 5), (10, 10, 5), dxfattribs=CUT)],
      {"contours": 2, "outer": 1, "area": 3200 - 50, "tol": 1e-6})
write("tilted_3d_polyline",
      [lambda msp: msp.add_polyline3d([(0, 0, 0), (80, 0, 1), (80, 40, 2), (0, 40, 1)], close=True, dxfattribs=CUT)],
      {"contours": 1, "outer": 1, "area": 3200, "tol": 1e-6,
       "warnings": ["its points lie at heights from 0 to 2; flattened onto the XY plane"]})

write("tilted_3d_line",
      [lambda msp: msp.add_line((0, 0, 0), (40, 0, 3), dxfattribs=CUT), line((40, 0), (40, 30)), line((40, 30), (0, 0))],
      {"contours": 1, "outer": 1, "area": 600, "tol": 1e-6,
       "warnings": ["its points lie at heights from 0 to 3; flattened onto the XY plane"]})

json.dump(cases, sys.stdout)
