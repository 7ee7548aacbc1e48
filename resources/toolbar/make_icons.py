#!/usr/bin/env python3
"""Draws the toolbars' pictures (16x16 PNG) into this folder.

Every toolbar button shows one of these, whatever icon theme the desktop
has. Run again after a change, and name a new picture in toolbar.qrc.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
N = 16


def png(pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self):
        self.p = [[(0, 0, 0, 0)] * N for _ in range(N)]

    def dot(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.dot(x, y, c)
                elif fill:
                    self.dot(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def tri(self, x, y, h, c):  # a play triangle pointing right
        for i in range(h):
            w = min(i, h - 1 - i)
            for j in range(w + 1):
                self.dot(x + j, y + i, c)

    def arrow(self, x, top, bottom, c, up):  # a vertical arrow, 7 pixels wide
        head, tail = (top, bottom) if up else (bottom, top)
        step = 1 if up else -1
        for i in range(4):
            self.line(x - i, head + i * step, x + i, head + i * step, c)
        self.rect(x - 1, min(head + 3 * step, tail), x + 1, max(head + 3 * step, tail), c, c)

    def save(self, name):
        with open(os.path.join(HERE, name + ".png"), "wb") as f:
            f.write(png(self.p))


INK = (40, 40, 40, 255)
PAPER = (250, 250, 250, 255)
BLUE = (40, 90, 200, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 40, 40, 255)
YELLOW = (230, 190, 60, 255)
BROWN = (150, 100, 40, 255)


def page(c, x0=3, y0=1, x1=12, y1=14):
    c.rect(x0, y0, x1, y1, INK, PAPER)


def person(c):
    c.rect(5, 2, 9, 6, INK, YELLOW)
    c.rect(3, 8, 11, 14, INK, BLUE)


def note(c):
    c.line(9, 2, 9, 11, INK)
    c.line(9, 2, 12, 4, INK)
    c.rect(5, 10, 8, 13, INK, INK)


def plus(c):
    c.line(12, 10, 12, 15, GREEN)
    c.line(10, 12, 15, 12, GREEN)
    c.line(13, 10, 13, 15, GREEN)
    c.line(10, 13, 15, 13, GREEN)


def pen(c):
    c.line(10, 15, 15, 10, BROWN)
    c.line(11, 15, 15, 11, BROWN)


def cross(c):
    c.line(10, 10, 15, 15, RED)
    c.line(10, 15, 15, 10, RED)
    c.line(11, 10, 15, 14, RED)
    c.line(10, 14, 14, 10, RED)


def icon(name, *painters):
    c = Canvas()
    for paint in painters:
        paint(c)
    c.save(name)


icon("new", page, lambda c: c.line(5, 4, 10, 4, INK))
icon("open", lambda c: c.rect(1, 5, 14, 13, INK, YELLOW), lambda c: c.rect(1, 3, 6, 5, INK, YELLOW))
icon("save", lambda c: c.rect(1, 1, 14, 14, INK, BLUE), lambda c: c.rect(4, 1, 11, 6, INK, PAPER),
     lambda c: c.rect(4, 9, 11, 14, INK, INK))
icon("play-current", lambda c: c.tri(5, 2, 12, GREEN), lambda c: c.line(2, 2, 2, 13, INK))
icon("play-top", lambda c: c.tri(5, 3, 12, GREEN), lambda c: c.line(2, 1, 13, 1, INK))
icon("play-random", lambda c: c.tri(2, 2, 12, GREEN), lambda c: c.rect(10, 9, 15, 14, INK, PAPER),
     lambda c: c.dot(12, 11, INK), lambda c: c.dot(13, 12, INK))
icon("play-artist", lambda c: c.tri(1, 2, 12, GREEN), lambda c: c.rect(10, 6, 13, 9, INK, YELLOW),
     lambda c: c.rect(9, 11, 14, 15, INK, BLUE))
icon("search", lambda c: c.rect(2, 2, 9, 9, INK, PAPER), lambda c: c.line(9, 9, 14, 14, INK),
     lambda c: c.line(10, 9, 15, 14, INK))
icon("batches", lambda c: [c.line(2, y, 13, y, INK) for y in (3, 7, 11)], lambda c: c.tri(1, 1, 5, GREEN))
icon("artist-add", person, plus)
icon("artist-rename", person, pen)
icon("artist-remove", person, cross)
icon("track-add", note, plus)
icon("track-edit", note, pen)
icon("track-remove", note, cross)
icon("cut", lambda c: c.line(3, 1, 10, 10, INK), lambda c: c.line(12, 1, 5, 10, INK),
     lambda c: c.rect(2, 10, 6, 14, INK), lambda c: c.rect(9, 10, 13, 14, INK))
icon("copy", lambda c: page(c, 1, 1, 9, 11), lambda c: page(c, 6, 4, 14, 14))
icon("paste", lambda c: c.rect(2, 2, 12, 14, INK, BROWN), lambda c: c.rect(5, 1, 9, 3, INK, PAPER),
     lambda c: page(c, 7, 6, 14, 15))
icon("stop", lambda c: c.rect(3, 3, 12, 12, INK, RED))
icon("move-up", lambda c: c.arrow(7, 2, 13, BLUE, True))
icon("move-down", lambda c: c.arrow(7, 2, 13, BLUE, False))
