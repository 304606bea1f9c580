#!/usr/bin/env python3
"""Writes the package seeds whose entries are deflated in pieces.

The writer deflates only entries above 1 MiB in pieces, far beyond a fuzz
input; the reader takes pieces from 4 KiB on. These seeds hold the entries of
fuzz/corpus/package/session.nsds as they are, every entry above 4 KiB
deflated in pieces of 4 KiB (raw deflate, a full flush after every piece but
the last) with the piece field ("PN", 0x4e50) in the central directory, and a
few variants the reader must not take for pieces (the field in the local
header only, on a stored entry, over pieces that refer back into earlier ones).

    fuzz/make-piece-seeds.py        (from the repository root)
"""
import struct
import zipfile
import zlib
from pathlib import Path

PIECE = 4096
CORPUS = Path(__file__).resolve().parent / "corpus" / "package"


def deflate_pieces(data, flush=zlib.Z_FULL_FLUSH):
    """With Z_SYNC_FLUSH the pieces end on block boundaries but refer back
    into the pieces before them: one stream, but no pieces."""
    pieces = []
    z = zlib.compressobj(6, zlib.DEFLATED, -15, 9)
    for at in range(0, max(len(data), 1), PIECE):
        if flush == zlib.Z_FULL_FLUSH:
            z = zlib.compressobj(6, zlib.DEFLATED, -15, 9)
        last = at + PIECE >= len(data)
        pieces.append(z.compress(data[at:at + PIECE]) + z.flush(zlib.Z_FINISH if last else flush))
    return pieces


def piece_field(pieces):
    if len(pieces) < 2:
        return b""
    body = struct.pack("<BI", 1, PIECE)
    start = 0
    for p in pieces[:-1]:
        start += len(p)
        body += struct.pack("<Q", start)
    return struct.pack("<HH", 0x4E50, len(body)) + body


def archive(entries, field_in="central", stored=(), zip64=False, flush=zlib.Z_FULL_FLUSH):
    """entries: (name, data). field_in: "central", "local" or "none"."""
    out, central = b"", b""
    for name, data in entries:
        raw = name.encode()
        pieces = deflate_pieces(data, flush)
        method = 0 if name in stored else 8
        body = data if method == 0 else b"".join(pieces)
        field = piece_field(pieces)
        crc = zlib.crc32(data)
        local_extra = field if field_in == "local" else b""
        central_extra = field if field_in == "central" else b""
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0x800, method, 0, 0x21, crc, len(body), len(data),
                           len(raw), len(local_extra)) + raw + local_extra + body
        sizes = (len(body), len(data), offset)
        if zip64:
            central_extra = struct.pack("<HHQQQ", 1, 24, len(data), len(body), offset) + central_extra
            sizes = (0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x314, 45 if zip64 else 20, 0x800, method, 0, 0x21,
                               crc, sizes[0], sizes[1], len(raw), len(central_extra), 0, 0, 0, 0o100644 << 16,
                               sizes[2]) + raw + central_extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    return out + central + end


def main():
    with zipfile.ZipFile(CORPUS / "session.nsds") as z:
        entries = [(i.filename, z.read(i)) for i in z.infolist()]
    big = [n for n, d in entries if len(d) > 2 * PIECE]
    assert big, "the source seed has no entry of several pieces"
    seeds = {
        "session-pieces-4k.nsds": archive(entries),
        "session-pieces-4k-zip64.nsds": archive(entries, zip64=True),
        "session-pieces-field-in-local-header.nsds": archive(entries, field_in="local"),
        "session-pieces-field-on-stored.nsds": archive(entries, stored=set(big)),
        "session-pieces-referring-back.nsds": archive(entries, flush=zlib.Z_SYNC_FLUSH),
    }
    for name, data in seeds.items():
        with zipfile.ZipFile(__import__("io").BytesIO(data)) as z:
            assert z.testzip() is None and [(i.filename, z.read(i)) for i in z.infolist()] == entries
        (CORPUS / name).write_bytes(data)


if __name__ == "__main__":
    main()
