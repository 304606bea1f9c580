#!/usr/bin/env python3
"""Writes the package seeds whose container, not their parts, is what the
reader must judge.

Each seed holds the entries of fuzz/corpus/package/session.nsds (most of
them with document version 1, so that the reader goes on past the
signatures), laid out in a shape the reader refuses or must read as before:
a script before the first entry, bytes between two entries, two directories
with an end record each, an end record inside the archive comment, a folder
entry holding data, folders and entries outside the parts, data descriptors
after every entry, and the document XML in UTF-16.

    fuzz/make-container-seeds.py        (from the repository root)
"""
import struct
import zipfile
import zlib
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus" / "package"


def deflate(data):
    z = zlib.compressobj(6, zlib.DEFLATED, -15, 9)
    return z.compress(data) + z.flush()


class Record:
    """One entry: its local header with its data, and its central record."""

    def __init__(self, name, data, method=8, descriptor=False):
        self.name = name.encode()
        body = deflate(data) if method == 8 else data
        self.flags = 0x800 | (8 if descriptor else 0)
        self.fields = (method, 0, 0x21, zlib.crc32(data), len(body), len(data))
        self.local = struct.pack("<IHH", 0x04034B50, 20, self.flags) + struct.pack("<HHHIII", *self.fields)
        self.local += struct.pack("<HH", len(self.name), 0) + self.name + body
        if descriptor:
            self.local += struct.pack("<IIII", 0x08074B50, *self.fields[3:])

    def central(self, offset):
        return (struct.pack("<IHHH", 0x02014B50, 0x31E, 20, self.flags) + struct.pack("<HHHIII", *self.fields)
                + struct.pack("<HHHHHII", len(self.name), 0, 0, 0, 0, 0o100644 << 16, offset) + self.name)


def end_record(count, size, offset, comment_length=0):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, comment_length)


def lay(records, out=b"", gap_after=None, gap=b""):
    """The local records appended to out; gives the bytes and each one's offset."""
    offsets = []
    for i, r in enumerate(records):
        offsets.append(len(out))
        out += r.local
        if i == gap_after:
            out += gap
    return out, offsets


def directory(records, offsets):
    return b"".join(r.central(o) for r, o in zip(records, offsets))


def archive(records, before=b"", gap_after=None, gap=b"", comment=b""):
    out, offsets = lay(records, before, gap_after, gap)
    central = directory(records, offsets)
    return out + central + end_record(len(records), len(central), len(out), len(comment)) + comment


def two_directories(records, forged):
    """Both end records end the file; the forged directory's is last, so
    readers that search from the end read the forged nest parts."""
    out, offsets = lay(records[:-1])
    forged_at = len(out)
    out, last = lay(records[-1:], out + forged.local)
    offsets += last
    genuine = directory(records, offsets)
    other = b"".join(forged.central(forged_at) if r.name == forged.name else r.central(o)
                     for r, o in zip(records, offsets))
    first = end_record(len(records), len(genuine), len(out), len(other) + 22)
    return out + genuine + first + other + end_record(len(records), len(other), len(out) + len(genuine) + 22)


def main():
    with zipfile.ZipFile(CORPUS / "session.nsds") as z:
        signed = [(i.filename, z.read(i)) for i in z.infolist()]
    entries = [(n, d.replace(b'Major="2"', b'Major="1"', 1) if n == "Document.xml" else d) for n, d in signed]
    records = [Record(n, d) for n, d in entries]
    parts = dict(entries)["Parts/Nest2D/Parts"]
    forged = Record("Parts/Nest2D/Parts", parts.replace(b'Amount="', b'Amount="9', 1))
    renamed = [Record("Parts/Nest2D\\Parts" if n == "Parts/Nest2D/Parts" else n, d) for n, d in entries]
    document = dict(entries)["Document.xml"]
    seeds = {
        "container-script-before.nsds": archive(records, before=b"#!/bin/sh\nexit 0\n"),
        "container-bytes-between.nsds": archive(records, gap_after=1, gap=b"hidden"),
        "container-two-directories.nsds": two_directories(records, forged),
        "container-end-record-in-comment.nsds": archive(records, comment=archive([])),
        "container-folder-with-data.nsds": archive(records + [Record("Parts/Dir/", b"<Part/>", method=0)]),
        "container-folders-and-strays.nsds": archive(
            renamed + [Record("Parts/Nest2D/", b"", method=0), Record("Extra.xml", b"<Extra/>")]),
        "container-descriptors.nsds": archive([Record(n, d, descriptor=True) for n, d in entries]),
        "container-utf16-document.nsds": archive(
            [Record(n, b"\xff\xfe" + document.decode().encode("utf-16-le") if n == "Document.xml" else d)
             for n, d in entries]),
        "container-signed-script-before.nsds": archive([Record(n, d) for n, d in signed], before=b"MZ\0\0"),
    }
    for name, data in seeds.items():
        (CORPUS / name).write_bytes(data)


if __name__ == "__main__":
    main()
