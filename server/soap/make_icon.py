#!/usr/bin/env python3
"""Draws the server's icon and writes it as server_icon.cc, a C++ array of
the bytes of an ICO file: 16 by 16 and 32 by 32 pixels, each at 4, 8 and 32
bits per pixel. The picture is a round teal badge with a white check mark.

Run from this folder: python3 make_icon.py > server_icon.cc
"""

import struct

TEAL = (0x1f, 0x7a, 0x8c)
DARK = (0x12, 0x4e, 0x5a)
WHITE = (0xff, 0xff, 0xff)

# The 16-colour palette of the 4-bit images (the standard one, so that the
# three colours of the picture are its nearest entries).
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette256():
    """A 6x6x6 colour cube, a grey ramp, and the three colours of the picture."""
    colours = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    colours += [(i * 10, i * 10, i * 10) for i in range(1, 26)]
    colours += [TEAL, DARK, WHITE]
    colours += [(0, 0, 0)] * (256 - len(colours))
    return colours


def on_segment(px, py, ax, ay, bx, by, width):
    """True when the point lies within width/2 of the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return (px - cx) ** 2 + (py - cy) ** 2 <= (width / 2.0) ** 2


def pixel(size, x, y):
    """The colour of one pixel (None: transparent), top row first."""
    s = float(size)
    px, py = (x + 0.5) / s, (y + 0.5) / s
    r2 = (px - 0.5) ** 2 + (py - 0.5) ** 2
    if r2 > 0.48 ** 2:
        return None
    w = 0.16 if size <= 16 else 0.13
    if on_segment(px, py, 0.26, 0.52, 0.43, 0.70, w) or on_segment(px, py, 0.43, 0.70, 0.76, 0.32, w):
        return WHITE
    if r2 > 0.40 ** 2:
        return DARK
    return TEAL


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def row_bytes(bits):
    return ((bits + 31) // 32) * 4


def image(size, bpp):
    """One BMP image of the ICO: header, palette, colour rows, mask rows."""
    palette = PALETTE16 if bpp == 4 else palette256() if bpp == 8 else []
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # rows bottom-up
        colour_row = bytearray()
        nibbles = []
        mask_bits = []
        for x in range(size):
            c = pixel(size, x, y)
            mask_bits.append(1 if c is None else 0)
            if bpp == 32:
                if c is None:
                    colour_row += bytes((0, 0, 0, 0))
                else:
                    colour_row += bytes((c[2], c[1], c[0], 0xff))
            else:
                nibbles.append(0 if c is None else nearest(c, palette))
        if bpp == 8:
            colour_row = bytearray(nibbles)
        elif bpp == 4:
            colour_row = bytearray((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        colour_row += bytes(row_bytes(size * bpp) - len(colour_row))
        xor += colour_row
        packed = bytearray()
        for i in range(0, size, 8):
            byte = 0
            for bit in mask_bits[i:i + 8]:
                byte = (byte << 1) | bit
            packed.append(byte)
        packed += bytes(row_bytes(size) - len(packed))
        mask += packed
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, len(xor) + len(mask), 0, 0,
                         0, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + pal + bytes(xor) + bytes(mask)


def ico():
    formats = [(16, 4), (16, 8), (16, 32), (32, 4), (32, 8), (32, 32)]
    images = [image(size, bpp) for size, bpp in formats]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bpp), data in zip(formats, images):
        colours = 16 if bpp == 4 else 0
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    data = ico()
    print("/*")
    print("** The server's icon, an ICO file of six images (16 by 16 and 32 by 32")
    print("** pixels at 4, 8 and 32 bits per pixel), as GET /favicon.ico sends it.")
    print("** Written by make_icon.py; edit the script, not this file.")
    print("*/")
    print('#include "http_get.h"')
    print()
    print("const unsigned char server_icon[] = {")
    for i in range(0, len(data), 16):
        print("    " + " ".join("0x%02x," % b for b in data[i:i + 16]))
    print("};")
    print()
    print("const size_t server_icon_size = sizeof server_icon;")


if __name__ == "__main__":
    main()
