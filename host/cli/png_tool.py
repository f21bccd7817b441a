#!/usr/bin/env python3
"""For the shell tests: what a PNG fhost wrote holds, read with the standard library alone.

png_tool.py same A.png B.png   exit 0 when both have the same header and pixel data (whatever
                               scenes they carry)
png_tool.py valid A.png        exit 0 when A is one whole PNG: its signature, every chunk's CRC,
                               IEND last
png_tool.py first A.png        prints the first pixel as R,G,B
A file that is not a whole PNG ends any of them with status 1.
"""
import struct
import sys
import zlib


def chunks(path):
    data, pos, kind = open(path, "rb").read(), 8, b""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(path + ": not a PNG")
    while pos < len(data):
        if kind == b"IEND" or pos + 12 > len(data):
            sys.exit(path + ": bytes after IEND, or a cut chunk")
        length, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length] or b"\0\0\0\0")
        if len(body) != length or zlib.crc32(kind + body) != crc:
            sys.exit(path + ": a damaged " + kind.decode("latin-1") + " chunk")
        yield kind, body
        pos += 12 + length
    if kind != b"IEND":
        sys.exit(path + ": no IEND")


def image(path):
    return b"".join(kind + body for kind, body in chunks(path) if kind in (b"IHDR", b"IDAT"))


if sys.argv[1] == "same":
    sys.exit(image(sys.argv[2]) != image(sys.argv[3]))
if sys.argv[1] == "valid":
    sys.exit(not list(chunks(sys.argv[2])))
# Whatever the first row's filter, its first pixel is stored as it is: every predictor is 0 there.
pixels = zlib.decompress(b"".join(body for kind, body in chunks(sys.argv[2]) if kind == b"IDAT"))
print(",".join(str(b) for b in pixels[1:4]))
