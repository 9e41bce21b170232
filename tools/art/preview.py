#!/usr/bin/env python3
"""Review renders of the pictures: a labelled contact sheet at 4x and mock screens composed as the game does.

Usage: preview.py ASSETS_DIR OUT_DIR

Reads the PNG files (not the drawing code), so what it shows is what the game embeds. The mock screens
follow the game's own copies: the background tiled from y 65 with its darkened edges, the panel at
(160, 98), board cells at (5 + 24 col, 65 + 24 row), the hero copied at +2, ghosts and labels ORed.
Menu texts are added afterwards with ImageMagick (/usr/bin/convert) when it is there.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import Image, read_png, write_png  # noqa: E402

NAMES = ["title_bar.png", "options_lit.png", "buttons_lit.png", "hero.png", "digits.png", "tiles.png",
         "ghosts.png", "score_labels.png", "background.png", "menu_panel.png", "glow.png"]

# 5 x 7 pixel font for the labels of the review sheets
FONT = {
    "a": ".....|.....|.###.|....#|.####|#...#|.####", "b": "#....|#....|####.|#...#|#...#|#...#|####.",
    "c": ".....|.....|.####|#....|#....|#....|.####", "d": "....#|....#|.####|#...#|#...#|#...#|.####",
    "e": ".....|.....|.###.|#...#|#####|#....|.###.", "f": "..##.|.#...|####.|.#...|.#...|.#...|.#...",
    "g": ".....|.....|.####|#...#|.####|....#|.###.", "h": "#....|#....|####.|#...#|#...#|#...#|#...#",
    "i": "..#..|.....|.##..|..#..|..#..|..#..|.###.", "j": "...#.|.....|..##.|...#.|...#.|#..#.|.##..",
    "k": "#....|#....|#..#.|#.#..|##...|#.#..|#..#.", "l": ".##..|..#..|..#..|..#..|..#..|..#..|.###.",
    "m": ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#", "n": ".....|.....|####.|#...#|#...#|#...#|#...#",
    "o": ".....|.....|.###.|#...#|#...#|#...#|.###.", "p": ".....|####.|#...#|#...#|####.|#....|#....",
    "q": ".....|.....|.####|#...#|.####|....#|....#", "r": ".....|.....|#.##.|##..#|#....|#....|#....",
    "s": ".....|.....|.####|#....|.###.|....#|####.", "t": ".#...|.#...|####.|.#...|.#...|.#..#|..##.",
    "u": ".....|.....|#...#|#...#|#...#|#..##|.##.#", "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    "w": ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.", "x": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",
    "y": ".....|.....|#...#|#...#|.####|....#|.###.", "z": ".....|.....|#####|...#.|..#..|.#...|#####",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.", "1": "..#..|.##..|..#..|..#..|..#..|..#..|.###.",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#####", "3": "####.|....#|....#|.###.|....#|....#|####.",
    "4": "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.", "5": "#####|#....|####.|....#|....#|#...#|.###.",
    "6": "..##.|.#...|#....|####.|#...#|#...#|.###.", "7": "#####|....#|...#.|..#..|.#...|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|.###.", "9": ".###.|#...#|#...#|.####|....#|...#.|.##..",
    "_": ".....|.....|.....|.....|.....|.....|#####", ".": ".....|.....|.....|.....|.....|.##..|.##..",
    "x*": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#", " ": ".....|.....|.....|.....|.....|.....|.....",
    "(": "...#.|..#..|.#...|.#...|.#...|..#..|...#.", ")": ".#...|..#..|...#.|...#.|...#.|..#..|.#...",
    ",": ".....|.....|.....|.....|.##..|..#..|.#...", "-": ".....|.....|.....|#####|.....|.....|.....",
    ":": ".....|.##..|.##..|.....|.##..|.##..|.....", "/": "....#|...#.|...#.|..#..|.#...|.#...|#....",
}


def text(img, x, y, s, colour=(230, 230, 230), k=2):
    for ch in s.lower():
        rows = FONT.get(ch, FONT[" "]).split("|")
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "#":
                    img.fill_rect(x + i * k, y + j * k, k, k, colour)
        x += 6 * k


def contact_sheet(pics, out):
    order = [["title_bar.png"], ["options_lit.png", "buttons_lit.png", "digits.png", "glow.png"],
             ["hero.png", "score_labels.png", "background.png"], ["ghosts.png"], ["tiles.png"],
             ["menu_panel.png"]]
    pad, label_h = 24, 22
    rows = []
    for names in order:
        w = sum(pics[n].w * 4 for n in names) + pad * (len(names) - 1)
        h = max(pics[n].h * 4 for n in names) + label_h
        rows.append((names, w, h))
    W = max(r[1] for r in rows) + 2 * pad
    H = sum(r[2] for r in rows) + pad * (len(rows) + 1) + 30
    sheet = Image(W, H, (48, 48, 56))
    text(sheet, pad, 10, "mr. wuzzel - the eleven pictures at 4x", (255, 220, 90))
    y = pad + 30
    for names, w, h in rows:
        x = pad
        for n in names:
            p = pics[n]
            text(sheet, x, y, "%s  %dx%d" % (n, p.w, p.h))
            # a checker edge marks where the picture ends
            big = p.scaled(4)
            sheet.fill_rect(x - 1, y + label_h - 1, big.w + 2, big.h + 2, (120, 120, 130))
            sheet.paste(big, x, y + label_h)
            x += big.w + pad
        y += h + pad
    write_png(out, sheet, optimize=False)


LEVEL1 = """XXo......................o
...XXXX.XXX.XXXXXXXXXXX.X.
XX..X.G...X.....X.G.....X.
...XX.XXX.X.XXX.X.XXXXXXX.
XX....X...X.X=X.....X.X...
...XXXXX.XX.XXX.X.X.X.X.X.
XX.X=X=X..X.....X.X...X.X.
...XXXXXX.X.XXX.X.X.XXX.X.
.X....X...XoX=X.X.X.X...X.
XX.XX.X.XXX.X=X.X.X.X.X.X.
.X..X.X.....X=X.X.X.X.X.X.
.X.XX.XXX.X.XXX.X.....X...
P...X.X...X.....XX.XXXX.XX
.X.XX.XX.XXXXX.XXX.XXX...X
.X.X..G......X.X.X.G...X.X
...X.XXXXXXX.......XXX.X.o""".split()


def play_area(pics):
    """Back buffer with title bar and the tiled, edge-darkened background (PaintBackground's steps 1-4)."""
    buf = Image(637, 457)
    buf.paste(pics["title_bar.png"], 0, 0)
    bg = pics["background.png"]
    for c in range(11):
        for r in range(8):
            buf.paste(bg, c * 64, 65 + r * 64)
    for c in range(11):
        buf.paste(bg, c * 64, 63, 0, 0, 64, 21, op="and")
        buf.paste(bg, c * 64, 7 * 64 - 8, 0, 0, 64, 21, op="and")
    for r in range(8):
        buf.paste(bg, 0, 63 + r * 64, 0, 0, 21, 64, op="and")
        buf.paste(bg, 10 * 64 - 18, 63 + r * 64, 0, 0, 21, 64, op="and")
    return buf


def draw_counter(buf, pics, cx, y, value, cells):
    left = cx - 5 * cells
    for k in range(cells):
        buf.paste(pics["title_bar.png"], left + 10 * k, y, 194, 28, 12, 17)
    s = str(value)
    start = cx - 5 * len(s)
    for i, ch in enumerate(s):
        buf.paste(pics["digits.png"], start + 10 * i, y, 10 * int(ch), 0, 9, 17)


HOTSPOTS = [(346, 15, 74, 33), (565, 7, 21, 21), (595, 7, 21, 21), (198, 152, 32, 32), (175, 198, 32, 32),
            (173, 247, 32, 32), (190, 293, 32, 32), (394, 152, 32, 32), (414, 198, 32, 32),
            (416, 247, 32, 32), (396, 293, 32, 32)]
MAIN = ["neues Spiel", "weiterspielen", "Highscore", "Anleitung", "Einstellungen", "verstecken (F12)",
        "Beenden", ""]
SETTINGS = ["Training", "leicht", "schwer", "extrem", "Geräusche AN/AUS", "zurück", "verstecken (F12)",
            "Beenden"]


def menu_screen(pics, glows, lit):
    buf = play_area(pics)
    buf.paste(pics["menu_panel.png"], 160, 98)
    draw_counter(buf, pics, 148, 27, 3, 1)
    draw_counter(buf, pics, 212, 27, 0, 5)
    draw_counter(buf, pics, 274, 27, 120, 3)
    for item in glows:
        x, y = HOTSPOTS[item - 1][:2]
        buf.paste(pics["glow.png"], x - 5, y - 5, op="or")
    if lit == "options":
        buf.paste(pics["options_lit.png"], 348, 14, 0, 0, 74, 33)
    elif lit == "hide":
        buf.paste(pics["buttons_lit.png"], 558, 2, 0, 0, 33, 33)
    elif lit == "close":
        buf.paste(pics["buttons_lit.png"], 592, 2, 34, 0, 33, 33)
    return buf


def add_labels(path, labels):
    """Draw the page texts as the game does: white, 16 px, extra bold script face, beside the studs."""
    conv = "/usr/bin/convert"
    font = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
    if not (os.path.exists(conv) and os.path.exists(font)):
        return
    args = [conv, path, "-font", font, "-pointsize", "16", "-fill", "white", "-stroke", "white",
            "-strokewidth", "0.4"]
    for k, s in enumerate(labels):
        if not s:
            continue
        x, y = HOTSPOTS[3 + k][:2]
        if k < 4:
            args += ["-gravity", "NorthEast", "-annotate", "+%d+%d" % (637 - (x - 20), y + 1), s]
        else:
            args += ["-gravity", "NorthWest", "-annotate", "+%d+%d" % (x + 45, y + 1), s]
    args += [path]
    subprocess.run(args, check=False)


def tile_codes(rows):
    raw = [c for row in rows for c in row]
    codes = []
    for i, ch in enumerate(raw):
        if ch != "X":
            codes.append(ch)
            continue
        m = 0
        if i >= 26 and raw[i - 26] == "X":
            m += 1
        if i <= 389 and raw[i + 26] == "X":
            m += 2
        if i >= 1 and raw[i - 1] == "X":
            m += 4
        if i < 415 and raw[i + 1] == "X":
            m += 8
        codes.append(m - 1)
    return codes


def level_screen(pics, power):
    buf = play_area(pics)
    buf.paste(pics["menu_panel.png"], 160, 98)
    draw_counter(buf, pics, 148, 27, 3, 1)
    draw_counter(buf, pics, 212, 27, 1230, 5)
    draw_counter(buf, pics, 274, 27, 180, 3)
    tiles = pics["tiles.png"]
    codes = tile_codes(LEVEL1)
    set_row = 2   # tile set 3, green
    ghosts = []
    for i, code in enumerate(codes):
        col, row = i % 26, i // 26
        x, y = 5 + 24 * col, 65 + 24 * row
        if isinstance(code, int):
            sx, sy = 25 * code, 25 * set_row
        elif code == "=":
            sx, sy = 375, 25 * set_row
        elif code == "o":
            sx, sy = 350, 25
        elif code == "P":
            sx, sy = 375, 0
            hero = (col, row)
        else:
            sx, sy = 350, 0
            if code == "G":
                ghosts.append((col, row))
        buf.paste(tiles, x, y, sx, sy, 24, 24)
    hc, hr = hero
    if power:
        buf.paste(pics["hero.png"], 7 + 24 * 2 + 9, 67 + 24 * 12, 154, 0, 20, 20)
    else:
        buf.paste(pics["hero.png"], 7 + 24 * hc, 67 + 24 * hr, 132, 0, 20, 20)
    for n, (gc, gr) in enumerate(ghosts):
        gx = n * 30 if not power else [150, 165, 180, n * 30 + 15][n]
        buf.paste(pics["ghosts.png"], 10 + 24 * gc, 68 + 24 * gr, gx, 0, 14, 22, op="or")
    if power:
        # a ghost just eaten on the way, its label rising, and a red ghost in the open
        buf.paste(pics["score_labels.png"], 5 + 24 * 6, 65 + 24 * 10, 37, 0, 36, 29, op="or")
        buf.paste(pics["ghosts.png"], 10 + 24 * 9 + 6, 68 + 24 * 12, 150, 0, 14, 22, op="or")
    return buf


COMIC = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def convert_draw(path, ops):
    conv = "/usr/bin/convert"
    if os.path.exists(conv) and os.path.exists(COMIC):
        subprocess.run([conv, path] + ops + [path], check=False)


def highscore_screen(pics, path):
    buf = play_area(pics)
    buf.paste(pics["menu_panel.png"], 160, 98)
    write_png(path, buf, optimize=False)
    ops = ["-font", COMIC, "-pointsize", "30", "-fill", "#808000", "-annotate", "+25+112", "Highscore - DIE TOP 10",
           "-fill", "#ffff00", "-annotate", "+30+112", "Highscore - DIE TOP 10",
           "-font", SANS, "-pointsize", "15", "-fill", "#ffffff", "-annotate", "+34+145",
           "Name                              Punkte                       Modus"]
    names = ["Wuzzelkönig", "Pillenfan", "Geisterjäger", "Anna", "Bert", "Caro", "Didi", "Egon", "Fritzi", "Gabi"]
    for i, n in enumerate(names, 1):
        y = 140 + 25 * i + 18
        ops += ["-font", COMIC, "-pointsize", "22", "-fill", "#ffffff", "-annotate", "+56+%d" % (y - 1), n,
                "-fill", "#00ff00", "-annotate", "+57+%d" % y, n,
                "-fill", "#00ffff", "-annotate", "+300+%d" % y, str(20000 - 1700 * i),
                "-fill", "#ff00ff", "-annotate", "+480+%d" % y, ["extrem", "schwer", "leicht"][i % 3]]
    convert_draw(path, ops)


def help_screen(pics, path):
    """The help page: lines drawn on black, then ORed over background and panel at (10, 70)."""
    buf = play_area(pics)
    buf.paste(pics["menu_panel.png"], 160, 98)
    page = os.path.join(os.path.dirname(path), "_help_page.png")
    write_png(page, Image(620, 380), optimize=False)
    lines = [("#ffff00", 20, "Anleitung"), ("#ffffff", 13, "Friss alle Pillen, bevor die Zeit abläuft, und lass"),
             ("#ffffff", 13, "dich nicht von den Geistern erwischen."), ("#00ffff", 13, "Die Pfeiltasten steuern mr. Wuzzel."),
             ("#808080", 13, "Eine blinkende Kraftpille dreht die Jagd um: dann kannst"),
             ("#808080", 13, "du die Geister fressen - 100, 200, 300 Punkte ..."), ("#008000", 13, "Training: keine Uhr."),
             ("#800000", 13, "extrem: schnelle Geister, kurze Kraft."), ("#008080", 13, "F12 versteckt das Fenster sofort."),
             ("#ffffff", 13, "Viel Spaß!")]
    ops, y = ["-font", COMIC], 30
    for col, size, t in lines:
        ops += ["-pointsize", str(size), "-fill", col, "-annotate", "+20+%d" % y, t]
        y += 34
    convert_draw(page, ops)
    if os.path.exists(page):
        buf.paste(read_png(page), 10, 70, op="or")
        os.remove(page)
    write_png(path, buf, optimize=False)


def main(argv):
    src, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    pics = {n: read_png(os.path.join(src, n)) for n in NAMES}
    contact_sheet(pics, os.path.join(out, "contact_sheet.png"))
    p = os.path.join(out, "mock_start.png")
    write_png(p, menu_screen(pics, [4], "options"), optimize=False)
    add_labels(p, MAIN)
    p = os.path.join(out, "mock_settings.png")
    write_png(p, menu_screen(pics, [5, 8, 10], "close"), optimize=False)
    add_labels(p, SETTINGS)
    write_png(os.path.join(out, "mock_level1.png"), level_screen(pics, False), optimize=False)
    write_png(os.path.join(out, "mock_level1_power.png"), level_screen(pics, True), optimize=False)
    highscore_screen(pics, os.path.join(out, "mock_highscores.png"))
    help_screen(pics, os.path.join(out, "mock_help.png"))
    lit = Image(640, 60)
    lit.paste(pics["title_bar.png"], 0, 0)
    lit.paste(pics["options_lit.png"], 348, 14, 0, 0, 74, 33)
    lit.paste(pics["buttons_lit.png"], 558, 2, 0, 0, 33, 33)
    lit.paste(pics["buttons_lit.png"], 592, 2, 34, 0, 33, 33)
    both = Image(640 * 3, 60 * 3 * 2 + 8, (48, 48, 56))
    both.paste(pics["title_bar.png"].scaled(3), 0, 0)
    both.paste(lit.scaled(3), 0, 188)
    write_png(os.path.join(out, "title_bar_unlit_lit_3x.png"), both, optimize=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
