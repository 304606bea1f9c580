"""Reads DXF files with ezdxf, an independent reader, and prints what it
finds as one JSON document: per file the release, the units, the audit's
errors and fixes, the layers and every model-space entity with its geometry.
Usage: ezdxf_read.py FILE..."""
import json
import sys

import ezdxf


def vec(v):
    return [v.x, v.y]


def entity(e):
    t = e.dxftype()
    out = {"type": t, "layer": e.dxf.layer}
    if t == "LINE":
        out.update(start=vec(e.dxf.start), end=vec(e.dxf.end))
    elif t == "ARC":
        out.update(center=vec(e.dxf.center), radius=e.dxf.radius,
                   start_angle=e.dxf.start_angle, end_angle=e.dxf.end_angle)
    elif t == "CIRCLE":
        out.update(center=vec(e.dxf.center), radius=e.dxf.radius)
    elif t == "LWPOLYLINE":
        out.update(closed=bool(e.closed),
                   points=[[x, y, b] for x, y, _s, _e, b in e.get_points("xyseb")])
    elif t == "TEXT":
        out.update(insert=vec(e.dxf.insert), height=e.dxf.height,
                   rotation=e.dxf.rotation,
                   # release R2000 carries characters beyond its code page as \U+XXXX
                   text=ezdxf.decode_dxf_unicode(e.dxf.text))
    return out


def read(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as exc:  # the verdict is the test's to give
        return {"file": path, "error": f"{type(exc).__name__}: {exc}"}
    auditor = doc.audit()
    return {
        "file": path,
        "acadver": doc.header.get("$ACADVER", ""),
        "insunits": doc.header.get("$INSUNITS", 0),
        "measurement": doc.header.get("$MEASUREMENT", 0),
        "errors": [f"{a.code}: {a.message}" for a in auditor.errors],
        "fixes": [f"{a.code}: {a.message}" for a in auditor.fixes],
        "layers": sorted(layer.dxf.name for layer in doc.layers),
        "entities": [entity(e) for e in doc.modelspace()],
    }


json.dump([read(p) for p in sys.argv[1:]], sys.stdout)
