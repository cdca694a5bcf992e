#!/usr/bin/env python3
"""Draws the module's artwork: the side picture at two sizes and the icon group.

Writes src/resources/side96.png (93x302), side192.png (186x604) and
qrxsfx.ico (16/32/48/256 at 32 bits). Deterministic:
running it again produces the same bytes.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "resources")


def paeth(left, up, up_left):
    p = left + up - up_left
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
    return left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)


def filtered_rows(rows, bpp, kinds=range(5)):
    """Each row with the PNG filter (of `kinds`) whose output has the smallest sum of magnitudes."""
    out, prev = [], bytes(len(rows[0]))
    for row in rows:
        row = bytes(row)
        best = None
        for kind in kinds:
            f = bytearray(len(row))
            for i, value in enumerate(row):
                left = row[i - bpp] if i >= bpp else 0
                up_left = prev[i - bpp] if i >= bpp else 0
                guess = (0, left, prev[i], (left + prev[i]) // 2, paeth(left, prev[i], up_left))[kind]
                f[i] = (value - guess) & 0xFF
            cost = sum(min(v, 256 - v) for v in f)
            if best is None or cost < best[0]:
                best = (cost, kind, bytes(f))
        out.append(bytes([best[1]]) + best[2])
        prev = row
    return b"".join(out)


def png(width, height, rows, channels):
    """Encodes rows of bytes (RGB or RGBA) as a PNG file, filtered row by row."""
    colour_type = 2 if channels == 3 else 6
    # The smallest of a few lossless encodings (the module carries these bytes):
    # the filter chosen per row or one filter for every row, each compressed
    # with zlib's strategies and memory levels.
    candidates = [filtered_rows(rows, channels)] + [filtered_rows(rows, channels, (kind,)) for kind in range(5)]
    strategies = (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_RLE)

    def deflated(raw, strategy, level):
        packer = zlib.compressobj(9, zlib.DEFLATED, 15, level, strategy)
        return packer.compress(raw) + packer.flush()

    idat = min((deflated(raw, strategy, level) for raw in candidates for strategy in strategies for level in (8, 9)),
               key=len)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def side_pixel(x, y, w, h):
    """A deep blue to teal gradient with a lighter hard-edged diagonal band and small squares
    near the top. Every row is a few runs of one colour, so the picture compresses well."""
    t = y / (h - 1)
    r, g, b = 18 + 20 * t, 52 + 110 * t, 120 + 60 * t
    edge = (1.2 * t - 0.25) * w
    if edge <= x < edge + 0.18 * w:
        r, g, b = r + 40, g + 40, b + 35
    s = w / 93.0
    for i in range(3):
        x0, y0 = (14 + i * 22) * s, 20 * s
        if x0 <= x < x0 + 16 * s and y0 <= y < y0 + 16 * s:
            r, g, b = (250, 200, 60) if i == 1 else (235, 240, 250)
    return [max(0, min(255, int(v))) for v in (r, g, b)]


def side_picture(w, h):
    return png(w, h, [sum((side_pixel(x, y, w, h) for x in range(w)), []) for y in range(h)], 3)


def icon_pixel(x, y, n):
    """A rounded square box with a lid stripe and a down arrow: the installer package."""
    u, v = (x + 0.5) / n, (y + 0.5) / n
    inside = 0.08 < u < 0.92 and 0.12 < v < 0.92
    corner = min(abs(u - 0.5), 0.34) != abs(u - 0.5) and min(abs(v - 0.52), 0.30) != abs(v - 0.52)
    if corner:
        du, dv = abs(u - 0.5) - 0.34, abs(v - 0.52) - 0.30
        inside = inside and du * du + dv * dv < 0.08 * 0.08
    if not inside:
        return (0, 0, 0, 0)
    if 0.12 < v < 0.30:
        return (250, 200, 60, 255)
    arrow = (abs(u - 0.5) < 0.08 and 0.36 < v < 0.66) or (0.62 <= v < 0.82 and abs(u - 0.5) < 0.82 - v)
    return (245, 248, 255, 255) if arrow else (30, 90, 170, 255)


def icon_png(n):
    pixels = [icon_pixel(x, y, n) for y in range(n) for x in range(n)]
    return png(n, n, [sum((list(p) for p in pixels[y * n:(y + 1) * n]), []) for y in range(n)], 4)


def icon_file():
    # The sizes Windows shows an installer's file and window at, all in 32-bit
    # colour (taken at every display depth when there is no palette image),
    # stored as PNG images, which every system since Vista reads at any size.
    images = [(n, 32, icon_png(n)) for n in (16, 32, 48, 256)]
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for n, bits, blob in images:
        colours = 0
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, colours, 0, 1, bits, len(blob), offset + len(data))
        data += blob
    return head + entries + data


def main():
    with open(os.path.join(OUT, "side96.png"), "wb") as f:
        f.write(side_picture(93, 302))
    with open(os.path.join(OUT, "side192.png"), "wb") as f:
        f.write(side_picture(186, 604))
    with open(os.path.join(OUT, "qrxsfx.ico"), "wb") as f:
        f.write(icon_file())


if __name__ == "__main__":
    main()
