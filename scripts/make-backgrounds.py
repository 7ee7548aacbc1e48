#!/usr/bin/env python3
"""Makes the 33 built-in background pictures (ids 100 to 132).

Every picture is abstract (gradients, waves, tiles, noise) and made here from
a fixed seed, so running the script again gives the same bytes. The outputs
are committed under resources/backgrounds/ and listed in
resources/backgrounds.qrc; the build does not run this script.

Usage: scripts/make-backgrounds.py [output folder]

Only the standard library is used: a small GIF writer (LZW) and a small
baseline JPEG writer are part of this file.
"""

import math
import os
import random
import struct
import sys

# id -> (format, width, height)
PICTURES = {
    100: ("jpg", 327, 132), 101: ("gif", 64, 64),
    102: ("gif", 16, 16), 103: ("gif", 16, 16), 104: ("gif", 16, 16),
    105: ("gif", 16, 16), 106: ("gif", 16, 16), 107: ("gif", 16, 16),
    108: ("gif", 16, 16), 109: ("gif", 16, 16), 110: ("gif", 16, 16),
    111: ("gif", 16, 16), 112: ("gif", 16, 16), 113: ("gif", 32, 32),
    114: ("gif", 128, 128), 115: ("gif", 128, 128), 116: ("gif", 128, 128),
    117: ("gif", 128, 128), 118: ("gif", 128, 128), 119: ("gif", 128, 128),
    120: ("gif", 128, 128), 121: ("gif", 128, 128), 122: ("gif", 128, 128),
    123: ("gif", 128, 128), 124: ("gif", 128, 128), 125: ("gif", 65, 99),
    126: ("gif", 128, 128), 127: ("gif", 128, 128), 128: ("gif", 64, 64),
    129: ("jpg", 128, 128), 130: ("gif", 64, 64), 131: ("gif", 64, 64),
    132: ("jpg", 640, 640),
}

TAU = 2.0 * math.pi


# ---------------------------------------------------------------- GIF writer

def _lzw(indices, min_size):
    clear = 1 << min_size
    eoi = clear + 1
    size = min_size + 1
    nxt = eoi + 1
    table = {}
    out = bytearray()
    acc = 0
    nbits = 0

    def put(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    put(clear, size)
    prefix = indices[0]
    for c in indices[1:]:
        key = (prefix << 8) | c
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        put(prefix, size)
        if nxt == 4096:
            put(clear, size)
            table.clear()
            size = min_size + 1
            nxt = eoi + 1
        else:
            table[key] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        prefix = c
    put(prefix, size)
    put(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, width, height, palette, indices):
    """palette: 256 (r, g, b) tuples; indices: width*height bytes, row by row."""
    assert len(palette) == 256 and len(indices) == width * height
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for r, g, b in palette:
        data += bytes((r, g, b))
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    data.append(8)
    stream = _lzw(bytes(indices), 8)
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data += b"\x00\x3B"
    with open(path, "wb") as f:
        f.write(data)


# --------------------------------------------------------------- JPEG writer

ZIGZAG = sorted(((x, y) for y in range(8) for x in range(8)),
                key=lambda p: (p[0] + p[1], p[0] if (p[0] + p[1]) % 2 == 0 else p[1]))
ZIGZAG = [y * 8 + x for x, y in ZIGZAG]

QUANT_LUMA = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
QUANT_CHROMA = [99] * 64
for _y, _row in enumerate([[17, 18, 24, 47], [18, 21, 26, 66], [24, 26, 56], [47, 66]]):
    for _x, _v in enumerate(_row):
        QUANT_CHROMA[_y * 8 + _x] = _v

COS = [[(math.sqrt(0.5) if u == 0 else 1.0) * math.cos((2 * x + 1) * u * math.pi / 16) / 2
        for x in range(8)] for u in range(8)]


def _fdct(block):
    tmp = [0.0] * 64
    for y in range(8):
        row = block[y * 8:y * 8 + 8]
        for u in range(8):
            c = COS[u]
            tmp[y * 8 + u] = sum(row[x] * c[x] for x in range(8))
    out = [0.0] * 64
    for u in range(8):
        col = [tmp[y * 8 + u] for y in range(8)]
        for v in range(8):
            c = COS[v]
            out[v * 8 + u] = sum(col[y] * c[y] for y in range(8))
    return out


def _category(v):
    v = abs(v)
    n = 0
    while v:
        n += 1
        v >>= 1
    return n


def _huffman_lengths(freq):
    """Code lengths (at most 16) for the symbols in freq, as in the usual
    length-limiting procedure; a reserved symbol keeps the all-ones code free."""
    freq = dict(freq)
    freq[256] = 1
    syms = list(freq)
    size = {s: 0 for s in syms}
    others = {s: None for s in syms}
    f = dict(freq)
    while True:
        live = [s for s in syms if f[s] > 0]
        if len(live) < 2:
            break
        live.sort(key=lambda s: (f[s], -s))
        v1, v2 = live[0], live[1]
        # v1: smallest (ties: the larger symbol), v2: next
        f[v1] += f[v2]
        f[v2] = 0
        size[v1] += 1
        while others[v1] is not None:
            v1 = others[v1]
            size[v1] += 1
        others[v1] = v2
        size[v2] += 1
        while others[v2] is not None:
            v2 = others[v2]
            size[v2] += 1
    bits = [0] * 33
    for s in syms:
        if size[s]:
            bits[size[s]] += 1
    for i in range(32, 16, -1):
        while bits[i] > 0:
            j = i - 2
            while bits[j] == 0:
                j -= 1
            bits[i] -= 2
            bits[i - 1] += 1
            bits[j + 1] += 2
            bits[j] -= 1
    i = 16
    while bits[i] == 0:
        i -= 1
    bits[i] -= 1  # the reserved symbol
    order = sorted((s for s in syms if s != 256), key=lambda s: (size[s], s))
    return bits[1:17], order


def _codes(bits, order):
    codes = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[order[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def write_jpeg(path, width, height, pixels):
    """pixels: width*height (r, g, b) tuples, row by row; baseline, 4:4:4."""
    planes = ([], [], [])
    for r, g, b in pixels:
        planes[0].append(0.299 * r + 0.587 * g + 0.114 * b - 128)
        planes[1].append(-0.168736 * r - 0.331264 * g + 0.5 * b)
        planes[2].append(0.5 * r - 0.418688 * g - 0.081312 * b)
    bw, bh = (width + 7) // 8, (height + 7) // 8
    quants = (QUANT_LUMA, QUANT_CHROMA, QUANT_CHROMA)
    # Every block's quantised coefficients in zigzag order, MCU by MCU.
    blocks = []
    for by in range(bh):
        for bx in range(bw):
            for c in range(3):
                plane = planes[c]
                blk = []
                for y in range(8):
                    sy = min(by * 8 + y, height - 1) * width
                    for x in range(8):
                        blk.append(plane[sy + min(bx * 8 + x, width - 1)])
                coef = _fdct(blk)
                q = quants[c]
                blocks.append((c, [int(round(coef[z] / q[z])) for z in ZIGZAG]))
    # Symbols, for one shared DC table and one shared AC table.
    symbols = []
    last = [0, 0, 0]
    dc_freq, ac_freq = {}, {}
    for c, zz in blocks:
        diff = zz[0] - last[c]
        last[c] = zz[0]
        cat = _category(diff)
        dc_freq[cat] = dc_freq.get(cat, 0) + 1
        seq = [("dc", cat, diff)]
        run = 0
        end = max([i for i in range(1, 64) if zz[i]] or [0])
        for i in range(1, end + 1):
            v = zz[i]
            if v == 0:
                run += 1
                continue
            while run > 15:
                ac_freq[0xF0] = ac_freq.get(0xF0, 0) + 1
                seq.append(("ac", 0xF0, None))
                run -= 16
            sym = (run << 4) | _category(v)
            ac_freq[sym] = ac_freq.get(sym, 0) + 1
            seq.append(("ac", sym, v))
            run = 0
        if end < 63:
            ac_freq[0] = ac_freq.get(0, 0) + 1
            seq.append(("ac", 0, None))
        symbols.append(seq)
    dc_bits, dc_order = _huffman_lengths(dc_freq)
    ac_bits, ac_order = _huffman_lengths(ac_freq)
    dc_codes, ac_codes = _codes(dc_bits, dc_order), _codes(ac_bits, ac_order)

    out = bytearray()
    acc = 0
    nbits = 0

    def put(code, length):
        nonlocal acc, nbits
        acc = (acc << length) | code
        nbits += length
        while nbits >= 8:
            byte = (acc >> (nbits - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            nbits -= 8
        acc &= (1 << nbits) - 1

    for seq in symbols:
        for kind, sym, v in seq:
            code, length = (dc_codes if kind == "dc" else ac_codes)[sym]
            put(code, length)
            if v is not None:
                n = sym if kind == "dc" else sym & 15
                if n:
                    put(v if v >= 0 else v + (1 << n) - 1, n)
    if nbits:
        put((1 << (8 - nbits)) - 1, 8 - nbits)

    def segment(marker, body):
        return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body

    data = bytearray(b"\xFF\xD8")
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, bytes([0]) + bytes(QUANT_LUMA[z] for z in ZIGZAG)
                    + bytes([1]) + bytes(QUANT_CHROMA[z] for z in ZIGZAG))
    data += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3)
                    + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    data += segment(0xC4, bytes([0x00]) + bytes(dc_bits) + bytes(dc_order)
                    + bytes([0x10]) + bytes(ac_bits) + bytes(ac_order))
    data += segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    data += out
    data += b"\xFF\xD9"
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- the fields
# Each field gives a value in [0, 1) for a pixel; fields on the square tiles
# repeat with the picture's width and height, so the tiles join seamlessly.

def periodic_noise(rng, w, h, cells, octaves):
    layers = []
    for o in range(octaves):
        n = cells * (2 ** o)
        grid = [[rng.random() for _ in range(n)] for _ in range(n)]
        layers.append((n, grid, 0.5 ** o))
    total = sum(a for _, _, a in layers)

    def smooth(t):
        return t * t * (3 - 2 * t)

    def f(x, y):
        v = 0.0
        for n, grid, amp in layers:
            gx, gy = x / w * n, y / h * n
            x0, y0 = int(gx) % n, int(gy) % n
            x1, y1 = (x0 + 1) % n, (y0 + 1) % n
            tx, ty = smooth(gx - int(gx)), smooth(gy - int(gy))
            a = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * tx
            b = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * tx
            v += (a + (b - a) * ty) * amp
        return v / total
    return f


def make_field(kind, rng, w, h):
    if kind == "plasma":
        terms = [(rng.randint(1, 3), rng.randint(-2, 2), rng.random() * TAU) for _ in range(4)]
        return lambda x, y: (sum(math.sin(TAU * (a * x / w + b * y / h) + p) for a, b, p in terms) / 8 + 0.5)
    if kind == "rings":
        k = rng.choice([2, 3, 4])

        def rings(x, y):
            dx = min(abs(x - w / 2), w - abs(x - w / 2)) / w
            dy = min(abs(y - h / 2), h - abs(y - h / 2)) / h
            return (math.sin(TAU * k * math.hypot(dx, dy) * 1.4) + 1) / 2
        return rings
    if kind == "checker":
        s = rng.choice([2, 4])
        return lambda x, y: (0.25 + 0.5 * (((x * s // w) + (y * s // h)) % 2)
                             + 0.2 * math.sin(TAU * (x / w + y / h)))
    if kind == "stripes":
        k = rng.choice([1, 2, 4])
        return lambda x, y: ((x / w + y / h) * k) % 1.0
    if kind == "noise":
        return periodic_noise(rng, w, h, rng.choice([2, 4]), 3)
    if kind == "weave":
        k = rng.choice([2, 4])
        return lambda x, y: (0.5 + 0.25 * math.sin(TAU * k * x / w) * math.cos(TAU * k * y / h)
                             + 0.2 * math.sin(TAU * (x + y) / w))
    if kind == "bricks":
        rows = rng.choice([2, 4])

        def bricks(x, y):
            r = int(y * rows / h)
            fy = y * rows / h - r
            fx = (x * 2 / w + 0.5 * (r % 2)) % 1.0
            mortar = fy < 0.12 or fx < 0.06
            return 0.15 if mortar else 0.55 + 0.3 * fy
        return bricks
    if kind == "diamonds":
        k = rng.choice([1, 2])

        def diamonds(x, y):
            fx = (x * k / w) % 1.0
            fy = (y * k / h) % 1.0
            return (abs(fx - 0.5) + abs(fy - 0.5)) % 1.0
        return diamonds
    if kind == "waves":
        k = rng.choice([2, 3, 4])
        return lambda x, y: (math.sin(TAU * (k * y / h + 0.2 * math.sin(TAU * x / w))) + 1) / 2
    if kind == "cells":
        pts = [(rng.random() * w, rng.random() * h) for _ in range(rng.choice([4, 6, 8]))]
        scale = math.sqrt(w * h / len(pts)) * 0.8

        def cells(x, y):
            best = 1e9
            for px, py in pts:
                dx = min(abs(x - px), w - abs(x - px))
                dy = min(abs(y - py), h - abs(y - py))
                best = min(best, math.hypot(dx, dy))
            return min(best / scale, 0.999)
        return cells
    if kind == "gradient":
        return lambda x, y: 0.6 * x / w + 0.4 * y / h
    raise ValueError(kind)


SCHEMES = [
    [(20, 24, 48), (60, 90, 160), (180, 200, 230)],
    [(30, 10, 30), (120, 40, 90), (230, 160, 120)],
    [(10, 30, 20), (40, 110, 70), (200, 230, 160)],
    [(40, 30, 20), (140, 100, 60), (240, 220, 180)],
    [(15, 15, 15), (90, 90, 100), (220, 220, 230)],
    [(10, 20, 40), (20, 120, 140), (170, 240, 230)],
    [(50, 10, 10), (170, 60, 30), (250, 200, 90)],
    [(25, 15, 50), (100, 70, 170), (210, 190, 250)],
]


def palette_of(stops):
    pal = []
    for i in range(256):
        t = i / 255 * (len(stops) - 1)
        k = min(int(t), len(stops) - 2)
        f = t - k
        a, b = stops[k], stops[k + 1]
        pal.append(tuple(int(round(a[c] + (b[c] - a[c]) * f)) for c in range(3)))
    return pal


KINDS = ["plasma", "rings", "checker", "stripes", "noise", "weave", "bricks", "diamonds", "waves", "cells",
         "gradient"]


def render(pid, fmt, w, h):
    rng = random.Random(pid * 7919)
    kind = "noise" if pid == 132 else KINDS[(pid - 100) % len(KINDS)]
    field = make_field(kind, rng, w, h)
    pal = palette_of(SCHEMES[(pid * 5) % len(SCHEMES)])
    grain = 0.04 if w >= 64 else 0.0
    values = []
    for y in range(h):
        for x in range(w):
            v = field(x, y) + (rng.random() - 0.5) * grain
            values.append(min(max(v, 0.0), 0.999))
    if fmt == "gif":
        return pal, bytes(int(v * 256) for v in values)
    return [pal[int(v * 256)] for v in values]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "backgrounds")
    os.makedirs(folder, exist_ok=True)
    for pid, (fmt, w, h) in sorted(PICTURES.items()):
        path = os.path.join(folder, "%d.%s" % (pid, fmt))
        if fmt == "gif":
            pal, idx = render(pid, fmt, w, h)
            write_gif(path, w, h, pal, idx)
        else:
            write_jpeg(path, w, h, render(pid, fmt, w, h))
    qrc = os.path.join(folder, "..", "backgrounds.qrc")
    with open(qrc, "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/backgrounds\">\n")
        for pid, (fmt, _, _) in sorted(PICTURES.items()):
            f.write("    <file alias=\"%d.%s\">backgrounds/%d.%s</file>\n" % (pid, fmt, pid, fmt))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
