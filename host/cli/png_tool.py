#!/usr/bin/env python3
"""For the shell tests: what a PNG fhost wrote holds, read with the standard library alone.

png_tool.py same A.png B.png   exit 0 when both have the same header and pixel data (whatever
                               scenes they carry)
png_tool.py first A.png        prints the first pixel as R,G,B
"""
import struct
import sys
import zlib


def chunks(path):
    data, pos = open(path, "rb").read(), 8
    while pos < len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        yield data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length


def image(path):
    return b"".join(kind + body for kind, body in chunks(path) if kind in (b"IHDR", b"IDAT"))


if sys.argv[1] == "same":
    sys.exit(image(sys.argv[2]) != image(sys.argv[3]))
# Whatever the first row's filter, its first pixel is stored as it is: every predictor is 0 there.
pixels = zlib.decompress(b"".join(body for kind, body in chunks(sys.argv[2]) if kind == b"IDAT"))
print(",".join(str(b) for b in pixels[1:4]))
