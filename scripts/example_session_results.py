"""The sheet layouts of examples/session.nsd (scripts/make-example-session.py
writes them after the parts and plates).

Three layouts, filled the way a simple nest would fill them:

1. a 3000 x 1500 sheet cut twice, its parts referred to by handle
   ("NestedPart"): two flanges placed through their block, a bracket turned
   over, a row of three shims and a pair of mounting plates in shared-edge
   groups, then the rest;
2. a 2500 x 1250 sheet, its parts referred to by index through the
   "NestedInfo" table: a cover disc, a stack of three strips in a
   shared-edge group, a mounting plate through its moved block, then the rest;
3. the remnant plate 1200 x 800, found through its plate entity (no ID).

The placement is shelf packing, first fit by decreasing height: every part
is taken as the rectangle of its bounds, the parts are sorted tallest first
(then widest, then by part order), and each goes into the first row of the
sheet it fits in, to the right of the row's last part; when none has room, a
new row opens above the tallest part of the last row, and a part for which no
row opens waits for the next sheet. Parts keep the distance of the larger of
their own gap and the sheet's gap from each other, and the plate's margin
from its edge. What is still required is spread over the plates still to
fill in proportion to their area: a layout is offered, of each part, the
share of its plates' area in the area still to come (the last layout all of
it), divided by the plates cut to it, rounded down. What the last layout
cannot take stays unplaced. The strip above a sheet's last
row, when it is at least 150 mm high, is kept as a remnant with a cut-up line
along its lower edge.

Part indexes and handles are those of the parts the session lists (index i
has handle 101 + i).
"""

import math

QUARTER_TURN = math.pi / 2

# The bounds of each part's geometry about its origin (the base point the
# reader moves to (0, 0)), in part order.
PART_BOUNDS = [
    (-82.5, -82.5, 82.5, 82.5),  # Flange DN50
    (0, 0, 60, 40),              # Bracket L60x40
    (0, 0, 200, 150),            # Mounting plate 200x150
    (0, 0, 400, 40),             # Slotted strip 400x40
    (-60, -60, 60, 60),          # Ring D120/90
    (-30, -30, 30, 30),          # Spacer ring D60/41
    (0, 0, 100, 100),            # Gusset 100
    (0, 0, 80, 40),              # Hinge leaf 80x40
    (0, 0, 120, 50),             # Name plate
    (-90, -90, 90, 90),          # Cover disc D180
    (0, 0, 50, 50),              # Shim 50x50
    (0, 0, 300, 120),            # Rounded cover 300x120
    (-30, -8, 30, 8),            # Cable clip
    (0, 0, 90, 30),              # Clamp jaw
]
FLANGE, BRACKET, MOUNTING_PLATE, STRIP, RING, DISC, SHIM = 0, 1, 2, 3, 4, 9, 10
REMNANT_MIN_HEIGHT = 150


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


def entity(block, x, y, rotation=0.0, inner="", layer="Parts"):
    """a placed entity: an insert of its block, with what it places inside (rotation 0 and scales 1 are the
    defaults a file may leave out)"""
    turn = f"<Rotation>{repr(rotation)}</Rotation>" if rotation else ""
    return (f"<Entity Class=\"Insert\" LayerName=\"{layer}\"><BlockName>{block}</BlockName>"
            f"{point('InsertPoint', x, y)}{turn}{inner}</Entity>")


def member(handle, x, y, angle=0, mirror=False):
    flags = (f" Angle=\"{angle}\"" if angle else "") + (" MirrorPart=\"true\"" if mirror else "")
    return f"<Part RefNestPartHandle=\"{handle}\"{flags}>{point('TransPoint', x, y)}</Part>"


def nested(*members):
    return "<NestedPart>" + "".join(members) + "</NestedPart>"


def plate_entity(handle, x, y, w, h):
    return rect(x, y, w, h, layer="Plate", element="Entity", extra=f" NestPlate=\"{handle}\"")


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


class Item:
    """a rectangle to place: what it holds (part index -> count) and how it is written once placed at (x, y),
    its lower-left corner"""

    def __init__(self, width, height, counts, write, gap):
        self.width, self.height, self.counts, self.write, self.gap = width, height, counts, write, gap


def lone_by_handle(index, gap):
    x0, y0, x1, y1 = PART_BOUNDS[index]
    return Item(x1 - x0, y1 - y0, {index: 1},
                lambda x, y: [entity("", x - x0, y - y0, inner=nested(member(101 + index, 0, 0)))], gap)


def shelf_pack(items, left, bottom, width, height, gap):
    """places items (sorted tallest first) in rows; returns the placed (item, x, y) and the top of the last row"""
    rows = []  # [y, height, next x]
    placed = []
    for item in sorted(items, key=lambda i: (-i.height, -i.width, min(i.counts))):
        space = max(gap, item.gap)
        for row in rows:
            if row[2] + item.width <= left + width and item.height <= row[1]:
                placed.append((item, row[2], row[0]))
                row[2] += item.width + space
                break
        else:
            y = rows[-1][0] + rows[-1][1] + space if rows else bottom
            if y + item.height > bottom + height or item.width > width:
                continue
            rows.append([y, item.height, left + item.width + space])
            placed.append((item, left, y))
    top = max((r[0] + r[1] for r in rows), default=bottom)
    return placed, top


class Sheet:
    """one layout: the plate's rectangle and margin, the plates cut to it, and how lone parts are written"""

    def __init__(self, x, y, width, height, margin, gap, plates):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.margin, self.gap, self.plates = margin, gap, plates

    def area(self):
        return self.plates * self.width * self.height

    def fill(self, showcase, remaining, gaps, lone, to_come):
        """places the showcase items and then parts from remaining (decreased by what it places); to_come is
        the plate area of this layout and those after it"""
        fraction = self.area() / to_come
        share = {i: (n if fraction >= 1 else int(n * fraction)) // self.plates for i, n in remaining.items()}
        for item in showcase:
            for i, n in item.counts.items():
                share[i] -= n
                if share[i] < 0:
                    raise ValueError(f"part {i}: the layout's own groups need more than is still required")
        items = list(showcase) + [lone(i, gaps[i]) for i, n in share.items() for _ in range(max(n, 0))]
        placed, top = shelf_pack(items, self.x + self.margin, self.y + self.margin, self.width - 2 * self.margin,
                                 self.height - 2 * self.margin, self.gap)
        for item, _, _ in placed:
            for i, n in item.counts.items():
                remaining[i] -= n * self.plates
        # the layout's own items first, in their order, then the rest as placed: entities are listed so
        placed.sort(key=lambda p: showcase.index(p[0]) if p[0] in showcase else len(showcase))
        return placed, top + self.gap

    def remnant(self, top, layer):
        """the strip above the last row, when it is high enough: the remnant and its cut-up line"""
        if self.y + self.height - top < REMNANT_MIN_HEIGHT:
            return []
        return [rect(self.x, top, self.width, self.y + self.height - top, layer=layer, element="Entity"),
                line(self.x, top, self.x + self.width, top, layer="PlateCutUpLine", element="Entity")]


SHEETS = [Sheet(0, 0, 3000, 1500, 10, 3, 2), Sheet(0, 0, 2500, 1250, 10, 2, 1), Sheet(500, 300, 1200, 800, 5, 2, 1)]


def to_come(index):
    return sum(s.area() for s in SHEETS[index:])


def layout_by_handle(remaining, gaps):
    """sheet 3000 x 1500 cut twice, parts referred to by handle"""
    sheet = SHEETS[0]

    def flange_by_block():
        # through the flange block (base point (100, 100)): the entity's insert point is the flange's centre
        return Item(165, 165, {FLANGE: 1}, lambda x, y: [entity("FLANGE-DN50", x + 82.5, y + 82.5,
                                                                 inner=nested(member(101, 0, 0)))], 3)

    showcase = [
        flange_by_block(), flange_by_block(),
        # a bracket turned over: the mirror part spans -60..0 about its placing point
        Item(60, 40, {BRACKET: 1}, lambda x, y: [entity("BRACKET-L60-MIRRORED", x + 60, y,
                                                       inner=nested(member(102, x + 60, y, mirror=True)))], 2),
        # three shims in a row, sharing the edges between them
        Item(150, 50, {SHIM: 3}, lambda x, y: [entity("SHIM-ROW-3", x, y, inner=nested(
            member(111, x, y), member(111, x + 50, y), member(111, x + 100, y)))], 1.5),
        # two mounting plates (base point (20, 20)) side by side, the second a quarter turned, sharing an edge
        Item(350, 200, {MOUNTING_PLATE: 2}, lambda x, y: [entity("", 0, 0, inner=nested(
            member(103, x - 20, y - 20), member(103, x + 370, y - 20, 90)))], 3),
    ]
    placed, top = sheet.fill(showcase, remaining, gaps, lone_by_handle, to_come(0))
    entities = [plate_entity(201, 0, 0, 3000, 1500)]
    for item, x, y in placed:
        entities += item.write(x, y)
    entities += sheet.remnant(top, "Remnant")
    return ("<NestResult ID=\"{5E1D2A57-3C0B-4B8E-9A61-0F2C4D8E7B11}\" PlateHandle=\"201\" PlateAmount=\"2\""
            " PlateGap=\"3\">" + point("ExtMin", 0, 0) + point("ExtMax", 3000, 1500) +
            "<HomeRef RefType=\"1\" X=\"0\" Y=\"0\"/>" + entities_xml(entities) + "</NestResult>")


def layout_by_table(remaining, gaps):
    """sheet 2500 x 1250, parts referred to by index through the NestedInfo table"""
    sheet = SHEETS[1]
    table = []  # one entry per entity, in entity order: the member texts without their key

    def lone(index, gap):
        x0, y0, x1, y1 = PART_BOUNDS[index]
        return Item(x1 - x0, y1 - y0, {index: 1}, lambda x, y: [(entity("", x - x0, y - y0), [f"{index};0;0;0"])],
                    gap)

    showcase = [
        lone(DISC, 3),
        # three strips stacked, sharing their long edges; the block is their cutting path
        Item(400, 120, {STRIP: 3}, lambda x, y: [(entity("STRIP-STACK-3", x, y),
                                                 [f"{STRIP};0;{num(x)};{num(y + 40 * k)}" for k in range(3)])], 2),
        # a mounting plate through its block (base point (20, 20)), a quarter turned
        Item(150, 200, {MOUNTING_PLATE: 1},
             lambda x, y: [(entity("MOUNTING-PLATE-200x150", x + 210, y + 20, QUARTER_TURN), [f"{MOUNTING_PLATE};0;0;0"])],
             3),
    ]
    placed, top = sheet.fill(showcase, remaining, gaps, lone, to_come(1))
    entities = [plate_entity(202, 0, 0, 2500, 1250)]
    for item, x, y in placed:
        for written, members in item.write(x, y):
            entities.append(written)
            table.append(members)
    entities += sheet.remnant(top, "ClosedRemnant")
    # member m of entry g is "part index;key;angle;x;y"; the key of entry g is g, the number of its entity
    infos = "".join(f"<NestedInfo{g}{m}>{text.replace(';', f';{g};', 1)}</NestedInfo{g}{m}>"
                    for g, texts in enumerate(table) for m, text in enumerate(texts))
    counts = ";".join(str(len(texts)) for texts in table)
    return ("<NestResult ID=\"{5E1D2A57-3C0B-4B8E-9A61-0F2C4D8E7B12}\" PlateHandle=\"202\" PlateAmount=\"1\""
            f" NestedCount=\"{len(table)}\">" + point("ExtMin", 0, 0) + point("ExtMax", 2500, 1250) +
            "<HomeRef RefType=\"4096\" X=\"2500\" Y=\"0\"/>" +
            f"<NestedChildsCount>{counts}</NestedChildsCount>{infos}" + entities_xml(entities) + "</NestResult>")


def layout_on_remnant(remaining, gaps):
    """the remnant plate, named only by its plate entity; no ID"""
    sheet = SHEETS[2]
    placed, _ = sheet.fill([], remaining, gaps, lone_by_handle, to_come(2))
    entities = [rect(500, 300, 1200, 800, layer="Plate", element="Entity", extra=" NestPlate=\"203\"")]
    for item, x, y in placed:
        entities += item.write(x, y)
    return ("<NestResult PlateHandle=\"0\" PlateAmount=\"1\">" + point("ExtMin", 500, 300) +
            point("ExtMax", 1700, 1100) + entities_xml(entities) + "</NestResult>")


def entities_xml(entities):
    return "\n      <Entities>\n        " + "\n        ".join(entities) + "\n      </Entities>\n    "


def results_xml(amounts, gaps):
    """the layouts for parts required amounts[i] times, each keeping gaps[i] from others"""
    remaining = dict(enumerate(amounts))
    layouts = [layout_by_handle(remaining, gaps), layout_by_table(remaining, gaps), layout_on_remnant(remaining, gaps)]
    return ["<NestResults>"] + ["  " + layout for layout in layouts] + ["</NestResults>"]
