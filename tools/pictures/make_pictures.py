#!/usr/bin/env python3
"""Draws the messenger's own simple pictures into content/pictures/: a portrait for each
character (a tinted disc with a head-and-shoulders silhouette) and the bubble, badge and
icon pictures. Only the standard library: PNG is written with zlib by hand.

    python3 tools/pictures/make_pictures.py [output folder]
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: function (x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixels(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(d, radius):
    """Anti-aliased inside test: 1 inside, 0 outside, a one-pixel soft edge."""
    return max(0.0, min(1.0, radius - d + 0.5))


def over(dst, src, a):
    return tuple(dst[i] * (1 - a) + src[i] * a for i in range(3))


def portrait(path, size, background, figure):
    r = size / 2

    def px(x, y):
        cx, cy = x + 0.5 - r, y + 0.5 - r
        disc = coverage(math.hypot(cx, cy), r - 1)
        if disc <= 0:
            return (0, 0, 0, 0)
        colour = background
        head = coverage(math.hypot(cx, cy + size * 0.1), size * 0.2)
        # Shoulders: the top of a wide ellipse rising from the bottom edge.
        sx, sy = cx / (size * 0.36), (cy - size * 0.42) / (size * 0.3)
        shoulders = coverage(math.hypot(sx, sy) * size * 0.3, size * 0.3)
        colour = over(colour, figure, max(head, shoulders))
        return (*colour, 255 * disc)

    write_png(path, size, size, px)


def rounded_rect(path, w, h, radius, colour):
    def px(x, y):
        cx = min(max(x + 0.5, radius), w - radius)
        cy = min(max(y + 0.5, radius), h - radius)
        a = coverage(math.hypot(x + 0.5 - cx, y + 0.5 - cy), radius)
        return (*colour, 255 * a)

    write_png(path, w, h, px)


def disc(path, size, colour):
    r = size / 2
    write_png(path, size, size,
              lambda x, y: (*colour, 255 * coverage(math.hypot(x + 0.5 - r, y + 0.5 - r), r - 0.5)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "content", "pictures")
    os.makedirs(out, exist_ok=True)
    figure = (250, 250, 252)
    portraits = {
        "Meiling": (236, 132, 150),
        "Hao": (92, 150, 222),
        "Siyan": (150, 128, 200),
        "Zhou": (96, 180, 140),
        "Wanting": (228, 168, 96),
        "Unknown": (70, 70, 82),
        "PlayerPortrait": (150, 156, 172),
    }
    for name, tone in portraits.items():
        portrait(os.path.join(out, name + ".png"), 128, tone, figure)
    rounded_rect(os.path.join(out, "BubbleOthers.png"), 64, 64, 18, (255, 255, 255))
    rounded_rect(os.path.join(out, "BubblePlayer.png"), 64, 64, 18, (160, 226, 132))
    disc(os.path.join(out, "Badge.png"), 48, (232, 62, 62))
    disc(os.path.join(out, "StatusDot.png"), 32, (255, 255, 255))


if __name__ == "__main__":
    main()
