#!/usr/bin/env python3
"""Draws the portrait template of the face photo task into content/pictures/Images/: a
newspaper cutting whose black, opaque window (the rectangle x 0, y 196 from the bottom,
460 x 316) is filled with the player's photo by the game.

    python3 tools/pictures/make_patch.py [output folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_pictures import write_png  # noqa: E402

WIDTH, HEIGHT = 460, 560
WINDOW = (0, 196, 460, 316)  # x, y from the bottom, width, height


def pixel(x, y):
    from_bottom = HEIGHT - 1 - y
    wx, wy, ww, wh = WINDOW
    if wx <= x < wx + ww and wy <= from_bottom < wy + wh:
        return (0, 0, 0, 255)
    paper = (238, 232, 214, 255)
    # Headline bar above the window, lines of print below it.
    if wy + wh + 12 <= from_bottom < wy + wh + 36 and 30 <= x < 430:
        return (60, 56, 50, 255)
    if from_bottom < wy - 20 and (from_bottom // 14) % 2 == 0 and 30 <= x < 430:
        return (150, 144, 130, 255)
    return paper


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "content", "pictures", "Images")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "PortraitPatch.png"), WIDTH, HEIGHT, pixel)


if __name__ == "__main__":
    main()
