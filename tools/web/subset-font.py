#!/usr/bin/python3
"""Cuts a font file down to the characters the game can draw, for the page to serve.

    subset-font.py IN OUT

The game's texts are Windows-1252 bytes: the 224 characters from 0x20 up, and the five
bytes Windows-1252 leaves undefined, which Windows draws as the C1 controls of the same
numbers. Every glyph of those characters is kept as it is (outlines, hinting, advances,
the OS/2 and name tables' figures), so the browser draws them exactly as from the whole
file; the missing glyph (.notdef) stays too. Only for faces whose licence allows a changed
copy under its own name (DejaVu's, say); the build keeps the others whole.
"""
import logging
import sys

from fontTools import subset

# FontForge's own timestamp table (FFTM) is dropped, as the subsetter says: nothing reads it.
logging.getLogger("fontTools.subset").setLevel(logging.ERROR)


def game_characters():
    chars = set()
    for b in range(0x20, 0x100):
        try:
            chars.add(ord(bytes([b]).decode("cp1252")))
        except UnicodeDecodeError:
            chars.add(b)  # 0x81, 0x8D, 0x8F, 0x90, 0x9D
    return sorted(chars)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: subset-font.py IN OUT")
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_legacy = True
    options.name_languages = ["*"]
    options.legacy_kern = True
    options.notdef_glyph = True
    options.notdef_outline = True
    options.glyph_names = True
    options.hinting = True
    options.recalc_average_width = False
    options.recalc_bounds = False
    options.recalc_timestamp = False
    font = subset.load_font(argv[1], options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=game_characters())
    subsetter.subset(font)
    subset.save_font(font, argv[2], options)


if __name__ == "__main__":
    main(sys.argv)
