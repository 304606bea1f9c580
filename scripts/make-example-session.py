#!/usr/bin/env python3
"""Writes examples/session.nsd: a small nest session of a sheet-metal job.

A dozen and more parts (flanges, brackets, plates with holes, slotted strips,
rings, gussets, covers), most of them drawn as blocks and nested as copies of
those blocks, three plate sizes, layers, text styles and the document header.
Identifiers are derived from the names, so the file is the same on every run.

    python3 scripts/make-example-session.py [OUTPUT]
"""

import math
import sys
import uuid
from xml.sax.saxutils import quoteattr, escape

import example_session_results

NAMESPACE = uuid.UUID("6f9a3c1e-2b4d-4e8f-9a10-7c5b3d2e1f00")
QUARTER = math.tan(math.pi / 8)  # bulge of a quarter circle
HALF = 1.0  # bulge of a half circle


def guid(name):
    return "{" + str(uuid.uuid5(NAMESPACE, name)).upper() + "}"


def num(v):
    text = f"{v:.6f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def attrs(**values):
    return "".join(f" {k}={quoteattr(str(v))}" for k, v in values.items())


def point(name, x, y):
    return f"<{name} X=\"{num(x)}\" Y=\"{num(y)}\"/>"


def circle(cx, cy, r, layer="Cut"):
    return f"<Circle Class=\"Circle\" LayerName=\"{layer}\" Radius=\"{num(r)}\">{point('Center', cx, cy)}</Circle>"


def polyline(vertices, closed=True, layer="Cut"):
    """vertices: (x, y) or (x, y, bulge of the segment that starts there)"""
    out = [f"<Polyline Class=\"Polyline\" LayerName=\"{layer}\" Closed=\"{'true' if closed else 'false'}\">"]
    for v in vertices:
        bulge = f" B=\"{num(v[2])}\"" if len(v) > 2 and v[2] else ""
        out.append(f"<V X=\"{num(v[0])}\" Y=\"{num(v[1])}\"{bulge}/>")
    out.append("</Polyline>")
    return "".join(out)


def rect(x, y, w, h, layer="Cut"):
    return polyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], layer=layer)


def rounded_rect(x, y, w, h, r, layer="Cut"):
    return polyline([(x + r, y), (x + w - r, y, QUARTER), (x + w, y + r), (x + w, y + h - r, QUARTER),
                     (x + w - r, y + h), (x + r, y + h, QUARTER), (x, y + h - r), (x, y + r, QUARTER)],
                    layer=layer)


def slot(cx, cy, length, width, layer="Cut"):
    """an obround (long hole) along X, centred on (cx, cy)"""
    half, r = (length - width) / 2, width / 2
    return polyline([(cx - half, cy - r), (cx + half, cy - r, HALF), (cx + half, cy + r),
                     (cx - half, cy + r, HALF)], layer=layer)


def text(x, y, height, value, layer="Marking"):
    return (f"<Text Class=\"Text\" LayerName=\"{layer}\" Height=\"{num(height)}\" Text={quoteattr(value)}>"
            f"{point('InsertPoint', x, y)}</Text>")


def insert(block, x=0, y=0, rotation=0.0):
    return (f"<Insert Class=\"Insert\"><BlockName>{escape(block)}</BlockName>{point('InsertPoint', x, y)}"
            f"<Rotation>{num(rotation)}</Rotation><XScale>1</XScale><YScale>1</YScale></Insert>")


# Blocks: name -> (base point, shapes, outline, colour index, colour).
def flange(cx, cy):
    holes = [circle(cx + 62.5 * math.cos(a), cy + 62.5 * math.sin(a), 9)
             for a in (math.pi / 4 + k * math.pi / 2 for k in range(4))]
    return [circle(cx, cy, 82.5), circle(cx, cy, 30.5)] + holes


def bracket():
    # an L-bracket 60 x 40, 3 mm leg, inner corner rounded R5, two mounting holes
    outline = polyline([(0, 0), (60, 0), (60, 12), (17, 12, -QUARTER), (12, 17), (12, 40), (0, 40)])
    return [outline, circle(40, 6, 3.3), circle(6, 28, 3.3)]


def mounting_plate():
    # drawn where it sat in the assembly: lower-left corner at (20, 20)
    shapes = [rounded_rect(20, 20, 200, 150, 8)]
    shapes += [circle(20 + x, 20 + y, 5.5) for x in (15, 185) for y in (15, 135)]
    shapes.append(slot(120, 95, 60, 12))
    return shapes


def slotted_strip():
    shapes = [rect(0, 0, 400, 40)]
    shapes += [slot(x, 20, 30, 9) for x in (50, 200, 350)]
    return shapes


def ring(r_out, r_in):
    return [circle(0, 0, r_out), circle(0, 0, r_in)]


def gusset():
    return [polyline([(0, 0), (100, 0), (100, 10), (10, 100), (0, 100)]), circle(25, 25, 6.5)]


def hinge_leaf():
    shapes = [polyline([(0, 0), (72, 0, QUARTER), (80, 8), (80, 32, QUARTER), (72, 40), (0, 40)])]
    shapes += [circle(20, 20, 4.5), circle(55, 20, 4.5)]
    return shapes


def name_plate():
    return [rounded_rect(0, 0, 120, 50, 5), circle(8, 25, 2.5), circle(112, 25, 2.5),
            text(20, 28, 8, "nestio"), text(20, 12, 5, "S235JR 3 mm")]


BLOCKS = [
    ("FLANGE-DN50", (100, 100), flange(100, 100), None, 1, 255),
    ("BRACKET-L60", (0, 0), bracket(), None, 3, 65280),
    ("MOUNTING-PLATE-200x150", (20, 20), mounting_plate(), rounded_rect(20, 20, 200, 150, 8, "Outline"), 5,
     16711680),
    ("SLOT-STRIP-400", (0, 0), slotted_strip(), None, 4, 16776960),
    ("RING-D120", (0, 0), ring(60, 45), None, 6, 16711935),
    ("SPACER-D60", (0, 0), ring(30, 20.5), None, 6, 16711935),
    ("GUSSET-100", (0, 0), gusset(), None, 2, 65535),
    ("HINGE-LEAF-80", (0, 0), hinge_leaf(), None, 3, 65280),
    ("NAME-PLATE", (0, 0), name_plate(), None, 7, 0),
    ("REMNANT-1200x800", (500, 300), [rect(500, 300, 1200, 800, layer="Plate")], None, 8, 8421504),
]


def block_xml(name, base, shapes, outline, color_idx, color):
    out = [f"<Block{attrs(Name=name, GUID=guid('block ' + name), ColorIdx=color_idx, Color=color)}>",
           "  " + point("BasePoint", *base), "  <Shapes>", *("    " + s for s in shapes), "  </Shapes>"]
    if outline:
        out += ["  <Outline>" + outline + "</Outline>"]
    out.append("</Block>")
    return "\n    ".join(out)


def from_block(block, color_idx=None):
    """a copy of a block, with the block's colours unless the part has a colour index of its own"""
    colours = next((b[4], b[5]) for b in BLOCKS if b[0] == block)
    extra = f" ColorIdx=\"{colours[0] if color_idx is None else color_idx}\""
    if color_idx is None:
        extra += f" Color=\"{colours[1]}\""
    return ("Insert", f"<Insert Class=\"Insert\"{extra}><BlockName>{block}</BlockName></Insert>")


def shape_element(shape_xml, color_idx=None, color=None):
    """the part's one shape, in the element that "ShapeCls" names, with the part's colours"""
    tag = shape_xml[1:shape_xml.index(" ")]
    colours = (f" ColorIdx=\"{color_idx}\"" if color_idx is not None else "") + \
              (f" Color=\"{color}\"" if color is not None else "")
    return ("Shape", "<Shape" + colours + shape_xml[1 + len(tag):-(len(tag) + 3)] + "</Shape>")


# Parts: (name, amount, shape element, part type, rotations, gap, priority, co-edge off, free rotation).
PARTS = [
    ("Flange DN50", 48, from_block("FLANGE-DN50"), 0, 4, 3.0, 2, False, False),
    ("Bracket L60x40", 40, from_block("BRACKET-L60"), 0, 2, 2.0, 1, False, False),
    ("Mounting plate 200x150", 40, from_block("MOUNTING-PLATE-200x150"), 0, 2, 3.0, 3, False, False),
    ("Slotted strip 400x40", 40, from_block("SLOT-STRIP-400"), 0, 2, 2.0, 0, False, False),
    ("Ring D120/90", 24, from_block("RING-D120"), 0, 0, 2.5, 0, False, True),
    ("Spacer ring D60/41", 40, from_block("SPACER-D60"), 0, 0, 2.0, 0, True, True),
    ("Gusset 100", 60, from_block("GUSSET-100"), 0, 4, 2.0, 0, False, False),
    ("Hinge leaf 80x40", 32, from_block("HINGE-LEAF-80"), 0, 2, 2.0, 0, False, False),
    ("Name plate", 2, from_block("NAME-PLATE", color_idx=7), 1, 1, 5.0, 5, True, False),
    ("Cover disc D180", 30, shape_element(circle(0, 0, 90), 1, 255), 0, 0, 3.0, 0, False, True),
    ("Shim 50x50", 40, shape_element(rect(0, 0, 50, 50)), 0, 4, 1.5, 0, False, False),
    ("Rounded cover 300x120", 48, shape_element(rounded_rect(0, 0, 300, 120, 15)), 0, 2, 3.0, 1, False, False),
    ("Cable clip", 60, shape_element(slot(0, 0, 60, 16), 4, 16776960), 0, 2, 1.5, 0, True, False),
    ("Clamp jaw", 30, shape_element(polyline([(0, 0), (90, 0), (90, 30, -HALF), (60, 30), (0, 30)])), 2, 2,
     2.0, 0, False, False),
]

# Plates: (name, amount, shape element, margin).
PLATES = [
    ("Sheet 3000x1500", 5, shape_element(rect(0, 0, 3000, 1500, layer="Plate")), 10.0),
    ("Sheet 2500x1250", 3, shape_element(rect(0, 0, 2500, 1250, layer="Plate")), 10.0),
    ("Remnant 1200x800", 1, from_block("REMNANT-1200x800"), 5.0),
]


def bool_text(value):
    return "true" if value else "false"


def session():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- A nest session: one job of sheet-metal parts in S235JR, 3 mm."
           " Written by scripts/make-example-session.py. -->",
           "<NsdDocument>",
           "  <!-- written before sessions named the program that wrote them: there is no HeadInfo,"
           " so the reader hands the host its version notice (LoadDocMsg) -->",
           f"  <DocHeader{attrs(DefaultChannel=2, HandleSeed=2400, ID=guid('session'), IsPipeCut='false', IsPipeOnX='false', PipeRadius=0, IsEditPart='false', IsEditNestedPart='false', IsNewPart='false', PartName='', DocType='NestSession', PortionName='Job 2026-118 S235JR 3mm')}>",
           '    <HomeRef Enabled="true" RefType="1" X="0" Y="0"/>',
           "  </DocHeader>",
           "  <TextStyles>",
           '    <TextStyle Name="Standard" Font="Sans" Height="2.5" WidthFactor="1"/>',
           '    <TextStyle Name="Marking" Font="Sans Mono" Height="5" WidthFactor="0.8"/>',
           "  </TextStyles>",
           '  <Technical Material="S235JR" Thickness="3"/>',
           "  <Viewports>",
           '    <Viewport Name="Job" Height="1600"><Center X="1500" Y="750"/></Viewport>',
           "  </Viewports>",
           "  <Layers>",
           '    <Layer Name="0" ColorIdx="7"/>',
           '    <Layer Name="Cut" ColorIdx="1"/>',
           '    <Layer Name="Marking" ColorIdx="3"/>',
           '    <Layer Name="Outline" ColorIdx="8" Visible="false"/>',
           '    <Layer Name="Plate" ColorIdx="8"/>',
           '    <Layer Name="Remnant" ColorIdx="9"/>',
           '    <Layer Name="PlateCutUpLine" ColorIdx="4"/>',
           "  </Layers>",
           "  <!-- the job drawing: the flange assembly as drawn, and its title -->",
           "  <Entities>",
           "    " + insert("FLANGE-DN50", 400, 300),
           "    " + insert("MOUNTING-PLATE-200x150", 600, 200),
           "    " + text(0, -40, 10, "Job 2026-118: flange supports, S235JR 3 mm", layer="0"),
           "  </Entities>",
           "  <Blocks>"]
    out += ["    " + block_xml(*b) for b in BLOCKS]
    out += ["    " + b for b in example_session_results.blocks_xml()]
    out += ["  </Blocks>", "  <NestParts>"]
    for i, (name, amount, (cls, shape), ptype, rot, gap, prio, nocoedge, free) in enumerate(PARTS):
        a = attrs(Amount=amount, Name=name, GUID=guid("part " + name), Handle=101 + i, ShapeCls=cls)
        b = attrs(PartType=ptype, PartRotCount=rot, PartGap=num(gap), PartPriority=prio,
                  PartDisableCodege=bool_text(nocoedge), CanFreeRotate=bool_text(free))
        out += [f"    <NestPart{a}\n             {b[1:]}>", f"      {shape}", "    </NestPart>"]
    out += ["  </NestParts>", "  <NestPlates>"]
    for i, (name, amount, (cls, shape), margin) in enumerate(PLATES):
        a = attrs(Amount=amount, Name=name, GUID=guid("plate " + name), Handle=201 + i, ShapeCls=cls,
                  PlateMargin=num(margin))
        out += [f"    <NestPlate{a}>", f"      {shape}", "    </NestPlate>"]
    out += ["  </NestPlates>"]
    out += ["  " + r for r in example_session_results.results_xml([p[1] for p in PARTS], [p[5] for p in PARTS])]
    out += ["</NsdDocument>", ""]
    return "\n".join(out)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "examples/session.nsd"
    with open(target, "w", encoding="utf-8") as f:
        f.write(session())


if __name__ == "__main__":
    main()
