"""The sheet layouts of examples/session.nsd (scripts/make-example-session.py
writes them after the parts and plates).

Three layouts: parts placed one per entity and in shared-edge groups by
handle ("NestedPart"), the same by the "NestedInfo" table, and a remnant
plate found through its plate entity. Part indexes and handles are those of
the parts the session lists (index i has handle 101 + i).
"""

import math

QUARTER_TURN = math.pi / 2


def num(v):
    text = f"{v:.6f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def point(name, x, y):
    return f"<{name} X=\"{num(x)}\" Y=\"{num(y)}\"/>"


def rect(x, y, w, h, layer="Cut", element="Polyline", extra=""):
    vertices = "".join(point("V", px, py) for px, py in ((x, y), (x + w, y), (x + w, y + h), (x, y + h)))
    return f"<{element} Class=\"Polyline\" LayerName=\"{layer}\" Closed=\"true\"{extra}>{vertices}</{element}>"


def line(x0, y0, x1, y1, layer="Cut", element="Line", extra=""):
    return f"<{element} Class=\"Line\" LayerName=\"{layer}\"{extra}>{point('Start', x0, y0)}{point('End', x1, y1)}</{element}>"


def entity(block, x, y, rotation=0.0, inner="", layer="Parts", extra=""):
    """a placed entity: an insert of its block, with what it places inside"""
    return (f"<Entity Class=\"Insert\" LayerName=\"{layer}\"{extra}><BlockName>{block}</BlockName>"
            f"{point('InsertPoint', x, y)}<Rotation>{repr(rotation) if rotation else 0}</Rotation><XScale>1</XScale><YScale>1</YScale>"
            f"{inner}</Entity>")


def member(handle, x, y, angle=0, mirror=False):
    flag = " MirrorPart=\"true\"" if mirror else ""
    return f"<Part RefNestPartHandle=\"{handle}\" Angle=\"{angle}\"{flag}>{point('TransPoint', x, y)}</Part>"


def nested(*members):
    return "<NestedPart>" + "".join(members) + "</NestedPart>"


def entities_xml(entities):
    return "\n      <Entities>\n        " + "\n        ".join(entities) + "\n      </Entities>\n    "


def plate_entity(handle, w, h):
    return rect(0, 0, w, h, layer="Plate", element="Entity", extra=f" NestPlate=\"{handle}\"")


# Blocks the layouts' entities draw with. A group's block is its cutting path
# (outer contour and the shared edges once); the mirrored bracket's block is
# the bracket turned over.
def bracket_mirrored():
    vertices = [(0, 0), (-60, 0), (-60, 12), (-17, 12, math.tan(math.pi / 8)), (-12, 17), (-12, 40), (0, 40)]
    out = "".join(f"<V X=\"{num(v[0])}\" Y=\"{num(v[1])}\"" + (f" B=\"{num(v[2])}\"" if len(v) > 2 else "") + "/>"
                  for v in vertices)
    return (f"<Polyline Class=\"Polyline\" LayerName=\"Cut\" Closed=\"true\">{out}</Polyline>"
            "<Circle Class=\"Circle\" LayerName=\"Cut\" Radius=\"3.3\"><Center X=\"-40\" Y=\"6\"/></Circle>"
            "<Circle Class=\"Circle\" LayerName=\"Cut\" Radius=\"3.3\"><Center X=\"-6\" Y=\"28\"/></Circle>")


BLOCKS = [
    ("SHIM-ROW-3", rect(0, 0, 150, 50) + line(50, 0, 50, 50) + line(100, 0, 100, 50)),
    ("STRIP-STACK-3", rect(0, 0, 400, 120) + line(0, 40, 400, 40) + line(0, 80, 400, 80)),
    ("BRACKET-L60-MIRRORED", bracket_mirrored()),
]


def blocks_xml():
    return [f"<Block Name=\"{name}\">{point('BasePoint', 0, 0)}<Shapes>{shapes}</Shapes></Block>"
            for name, shapes in BLOCKS]


def layout_by_handle():
    """sheet 3000 x 1500, parts referred to by handle"""
    entities = [
        plate_entity(201, 3000, 1500),
        # two flanges, one entity each, from the flange block (base point (100, 100))
        entity("FLANGE-DN50", 300, 300, inner=nested(member(101, 0, 0))),
        entity("FLANGE-DN50", 500, 300, inner=nested(member(101, 0, 0))),
        # a bracket turned over
        entity("BRACKET-L60-MIRRORED", 700, 100, inner=nested(member(102, 700, 100, mirror=True))),
        # three shims in a row, sharing the edges between them
        entity("SHIM-ROW-3", 1000, 100, inner=nested(member(111, 1000, 100), member(111, 1050, 100),
                                                     member(111, 1100, 100))),
        # two mounting plates (base point (20, 20)) side by side, the second a quarter turned
        entity("", 0, 0, inner=nested(member(103, 1480, 80), member(103, 1870, 80, 90))),
        rect(2000, 0, 1000, 1500, layer="Remnant", element="Entity"),
        line(2000, 0, 2000, 1500, layer="PlateCutUpLine", element="Entity"),
    ]
    return ("<NestResult ID=\"{5E1D2A57-3C0B-4B8E-9A61-0F2C4D8E7B11}\" PlateHandle=\"201\" PlateAmount=\"2\""
            " PlateGap=\"3\">" + point("ExtMin", 0, 0) + point("ExtMax", 3000, 1500) +
            "<HomeRef RefType=\"1\" X=\"0\" Y=\"0\"/>" + entities_xml(entities) + "</NestResult>")


def layout_by_table():
    """sheet 2500 x 1250, parts referred to by index through the NestedInfo table"""
    table = {
        0: ["9;0;0;0;0"],                                           # a cover disc
        1: ["3;1;0;500;100", "3;1;0;500;140", "3;1;0;500;180"],     # three strips stacked
        2: ["2;2;0;0;0"],                                           # a mounting plate
    }
    infos = "".join(f"<NestedInfo{g}{m}>{text}</NestedInfo{g}{m}>"
                    for g, texts in table.items() for m, text in enumerate(texts))
    counts = ";".join(str(len(texts)) for texts in table.values())
    entities = [
        plate_entity(202, 2500, 1250),
        entity("", 200, 200),
        entity("STRIP-STACK-3", 500, 100),
        entity("MOUNTING-PLATE-200x150", 1200, 300, QUARTER_TURN),
        rect(1500, 0, 1000, 1250, layer="ClosedRemnant", element="Entity"),
    ]
    return ("<NestResult ID=\"{5E1D2A57-3C0B-4B8E-9A61-0F2C4D8E7B12}\" PlateHandle=\"202\" PlateAmount=\"1\""
            f" NestedCount=\"{len(table)}\">" + point("ExtMin", 0, 0) + point("ExtMax", 2500, 1250) +
            "<HomeRef RefType=\"4096\" X=\"2500\" Y=\"0\"/>" +
            f"<NestedChildsCount>{counts}</NestedChildsCount>{infos}" + entities_xml(entities) + "</NestResult>")


def layout_on_remnant():
    """the remnant plate, named only by its plate entity; no ID"""
    entities = [
        rect(500, 300, 1200, 800, layer="Plate", element="Entity", extra=" NestPlate=\"203\""),
        entity("", 800, 600, inner=nested(member(105, 0, 0))),
    ]
    return ("<NestResult PlateHandle=\"0\" PlateAmount=\"1\">" + point("ExtMin", 500, 300) +
            point("ExtMax", 1700, 1100) + entities_xml(entities) + "</NestResult>")


def results_xml():
    return ["<NestResults>", "  " + layout_by_handle(), "  " + layout_by_table(), "  " + layout_on_remnant(),
            "</NestResults>"]
