#!/usr/bin/env python3
"""Writes a version-1 nest package with Python's own zipfile module: one nest
part and one plate, entries in an order and with settings of zipfile's
choosing (stored and deflated, current timestamps)."""
import sys
import zipfile

DOCUMENT = """<?xml version="1.0"?>
<Document><DocVersion Major="1" Minor="0"/><DocInfo DocType="Nest2D"/>
<Technical Material="S355" Thickness="8"/></Document>
"""
PARTS = '<Part><NestPart Name="From Python" Amount="3"/></Part>'
PLATES = '<Part><NestPlate Name="Python sheet"/></Part>'

with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Parts/Nest2D/Plates", PLATES, compress_type=zipfile.ZIP_STORED)
    z.writestr("Document.xml", DOCUMENT, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("Parts/Nest2D/Parts", PARTS, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("Parts/Shapes2D", "<Part/>")
