#!/usr/bin/env python3
"""Thumbnails side by side, and how flat each one is.

sheet.py OUT.png COLUMNS IMAGE.png...  writes the images in rows of COLUMNS (entry order) and
prints each image's grey standard deviation (0..0.5; below 0.02 counts as flat). OUT.png "-"
prints the deviations alone.
Reads and writes the 8-bit RGB PNGs fhost writes, with the standard library alone.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise SystemExit(path + ": not an 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def grey_deviation(width, height, rows):
    values = [(0.299 * r[i] + 0.587 * r[i + 1] + 0.114 * r[i + 2]) / 255.0 for r in rows for i in range(0, width * 3, 3)]
    mean = sum(values) / len(values)
    return (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 4:
        raise SystemExit("usage: sheet.py OUT.png COLUMNS IMAGE.png...")
    out, columns, paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    images = [read_png(p) for p in paths]
    for path, image in zip(paths, images):
        print("%-40s %.4f" % (path, grey_deviation(*image)))
    if out == "-":
        return
    width, height = images[0][0], images[0][1]
    gap = 4
    count_rows = (len(images) + columns - 1) // columns
    sheet_width = columns * (width + gap) + gap
    sheet = [bytearray(b"\x40" * (sheet_width * 3)) for _ in range((height + gap) * count_rows + gap)]
    for n, (_, _, rows) in enumerate(images):
        left = gap + (n % columns) * (width + gap)
        top = gap + (n // columns) * (height + gap)
        for y, line in enumerate(rows):
            sheet[top + y][left * 3:(left + width) * 3] = line
    write_png(out, sheet_width, len(sheet), sheet)


if __name__ == "__main__":
    main()
