"""Every picture of the pack: keys, word and number pictures, the colour
quiz, scenery, titles, backgrounds, level buttons and the rate-us popup."""

import math

from PIL import Image, ImageDraw, ImageFilter

from .content import BLACK_PAINT, COLOURS, COLOUR_OBJECTS, RAINBOW, WHITE_PAINT, WORDS, WORD_ART
from .draw import (
    ANSWER_CARD, ARROW, BIG_KEY, BIRD, CHILD, COLOR_KEY, COLOR_PICTURE, COLOUR_MARK, HOME,
    LETTER_KEY, LEVEL_BUTTON, LOADING_LABEL, LOADING_TITLE, MONITOR, NUMBER_KEY, NUMBER_PICTURE,
    PICTURE, PLAY, Pen, SCREEN, SETTING, SMALL_PICTURE, SS, TITLE, alpha, darker, emoji, fit,
    font, ink, lighter, radial, soft_shadow, vgradient)


# ---------------------------------------------------------------------------
# Keys and buttons
# ---------------------------------------------------------------------------
def key(size, colour, label=None, pressed=False, text_size=None, face_art=None):
    """A rounded, bright key with a raised face; pressed keys sink in."""
    w, h = size
    p = Pen(w, h)
    edge = darker(colour, 0.45)
    depth = max(4.0, h * 0.12)
    r = min(w, h) * 0.26
    p.rrect((0.5, 0.5, w - 0.5, h - 0.5), r, fill=edge)
    p.rrect((2, 2, w - 2, h - 2), r - 1.5, fill=darker(colour, 0.22))
    if pressed:
        face = (3, 2 + depth * 0.75, w - 3, h - 3)
        fc = darker(colour, 0.12)
    else:
        face = (3, 2.5, w - 3, h - 2.5 - depth)
        fc = colour
    fx0, fy0, fx1, fy1 = face
    p.rrect(face, r - 2.5, fill=fc)
    # glossy top half
    p.rrect((fx0 + 4, fy0 + 2.5, fx1 - 4, fy0 + (fy1 - fy0) * 0.46), (r - 4) * 0.8,
            fill=(255, 255, 255, 60 if not pressed else 35))
    if face_art is not None:
        face_art(p, face)
    if label is not None:
        ts = text_size or (fy1 - fy0) * 0.9
        cx, cy = (fx0 + fx1) / 2, (fy0 + fy1) / 2 + ts * 0.02
        p.text((cx, cy + ts * 0.05), label, ts, (0, 0, 0, 60), ts * 0.09, (0, 0, 0, 60))
        p.text((cx, cy), label, ts, "#FFFFFF", ts * 0.09, darker(colour, 0.55))
    return p.result()


def hint_glow():
    """A soft golden halo in the shape of a letter key: spelling help lays it
    behind the key of the letter to find next."""
    w, h = LETTER_KEY
    pad = 16
    im = Image.new("RGBA", (w + 2 * pad, h + 2 * pad), (255, 210, 60, 0))
    mask = Image.new("L", im.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((pad - 4, pad - 4, w + pad + 4, h + pad + 4),
                                           radius=min(w, h) * 0.3, fill=235)
    im.putalpha(mask.filter(ImageFilter.GaussianBlur(7)))
    return im


def colour_key(colour, pressed):
    """A colour button: a white key with a big splash of paint on its face."""
    def splash(p, face):
        fx0, fy0, fx1, fy1 = face
        cx, cy = (fx0 + fx1) / 2, (fy0 + fy1) / 2
        rx, ry = (fx1 - fx0) * 0.42, (fy1 - fy0) * 0.42
        pts = []
        for i in range(96):
            a = 2 * math.pi * i / 96
            k = 1 + 0.09 * math.sin(7 * a + 0.5) + 0.04 * math.sin(13 * a + 1.0)
            pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
        edge = darker(colour, 0.35)
        if colour == BLACK_PAINT:
            edge = "#000000"
        elif colour == WHITE_PAINT:
            edge = "#8C95A3"  # the white splash shows by its rim on the white key
        p.poly(pts, fill=edge)
        inner = [(cx + (x - cx) * 0.93, cy + (y - cy) * 0.9) for (x, y) in pts]
        p.poly(inner, fill=colour)
        p.ellipse((cx - rx * 0.55, cy - ry * 0.75, cx + rx * 0.1, cy - ry * 0.25),
                  fill=(255, 255, 255, 0 if colour == WHITE_PAINT else 110))
        for (dx, dy, r) in ((0.93, -0.62, 0.07), (-0.97, 0.55, 0.06), (1.0, 0.5, 0.05)):
            p.circle(cx + rx * dx * 1.04, cy + ry * dy * 1.05, r * rx, fill=edge)
            p.circle(cx + rx * dx * 1.04, cy + ry * dy * 1.05, r * rx * 0.7, fill=colour)
    # every paint on the same white key: a darker key under the white paint
    # looked pressed beside the others
    return key(COLOR_KEY, "#F4F6FA", pressed=pressed, face_art=splash)


def card_button(colour, pressed):
    """The answer card of the picture quiz: a photo frame with a white window
    whose centre lies 22 px above the card's centre."""
    w, h = ANSWER_CARD
    p = Pen(w, h)
    c = darker(colour, 0.12) if pressed else colour
    p.rrect((0.5, 0.5, w - 0.5, h - 0.5), 26, fill=darker(colour, 0.45))
    p.rrect((2.5, 2.5, w - 2.5, h - 2.5), 24, fill=darker(c, 0.2))
    p.rrect((3.5, 3, w - 3.5, h - (4 if pressed else 11)), 23, fill=c)
    p.rrect((9, 7, w - 9, 60), 18, fill=(255, 255, 255, 55))
    cx, cy = w / 2, h / 2 - 22
    p.rrect((cx - 70, cy - 69, cx + 70, cy + 69), 18, fill=darker(colour, 0.3))
    p.rrect((cx - 67, cy - 66, cx + 67, cy + 67), 16,
            fill="#FFF7D6" if pressed else "#FFFFFF")
    # three little dots under the window, like a toy camera's buttons
    for i in (-1, 0, 1):
        p.circle(cx + i * 22, h - 36, 6, fill=(255, 255, 255, 200 if not pressed else 150))
    return p.result()


def round_button(size, colour, icon, ring="#FFFFFF"):
    """A round glossy button with a white icon drawn by icon(pen, cx, cy, r)."""
    w, h = size
    p = Pen(w, h)
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 1
    edge, band = max(2.0, r * 0.05), max(3.0, r * 0.07)
    p.circle(cx, cy + 2, r - 1, fill=(0, 0, 0, 60))
    p.circle(cx, cy, r - 1, fill=darker(colour, 0.4))
    p.circle(cx, cy, r - 1 - edge, fill=ring)
    p.circle(cx, cy, r - 1 - edge - band, fill=darker(colour, 0.15))
    p.circle(cx, cy - 1.5, r - 2.5 - edge - band, fill=colour)
    p.ellipse((cx - r * 0.55, cy - r * 0.78, cx + r * 0.55, cy - r * 0.18), fill=(255, 255, 255, 70))
    icon(p, cx, cy, r * 0.62)
    return p.result()


# --- icons (white, drawn around cx, cy within radius r) --------------------
def icon_gear(p, cx, cy, r):
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) + math.pi / (teeth * 4)
        rr = r if (i % 4) in (0, 1) else r * 0.74
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.poly(pts, fill="#FFFFFF")
    p.circle(cx, cy, r * 0.58, fill="#FFFFFF")
    p.circle(cx, cy, r * 0.28, fill=(0, 0, 0, 0))
    return p


def icon_hole(colour):
    def ic(p, cx, cy, r):
        icon_gear(p, cx, cy, r)
        p.circle(cx, cy, r * 0.3, fill=colour)
    return ic


def icon_menu(p, cx, cy, r):
    s = r * 0.62
    g = r * 0.16
    for dx in (-1, 1):
        for dy in (-1, 1):
            x = cx + dx * (s / 2 + g / 2)
            y = cy + dy * (s / 2 + g / 2)
            p.rrect((x - s / 2, y - s / 2, x + s / 2, y + s / 2), s * 0.28, fill="#FFFFFF")


def icon_speaker(p, cx, cy, r, on):
    x0 = cx - r * 0.85
    p.rrect((x0, cy - r * 0.3, x0 + r * 0.45, cy + r * 0.3), r * 0.08, fill="#FFFFFF")
    p.poly([(x0 + r * 0.3, cy - r * 0.3), (x0 + r * 0.95, cy - r * 0.82),
            (x0 + r * 0.95, cy + r * 0.82), (x0 + r * 0.3, cy + r * 0.3)], fill="#FFFFFF")
    if on:
        for k in (0.55, 0.95):
            rr = r * k
            p.arc((cx + r * 0.05 - rr, cy - rr, cx + r * 0.05 + rr, cy + rr), -45, 45,
                  "#FFFFFF", r * 0.16)
    else:
        x, y, d = cx + r * 0.55, cy, r * 0.32
        p.line([(x - d, y - d), (x + d, y + d)], "#FFFFFF", r * 0.18)
        p.line([(x - d, y + d), (x + d, y - d)], "#FFFFFF", r * 0.18)


def icon_more(p, cx, cy, r):
    # a little game pad
    p.rrect((cx - r, cy - r * 0.52, cx + r, cy + r * 0.52), r * 0.5, fill="#FFFFFF")
    hole = "#3D8BFF"
    a = r * 0.12
    x, y = cx - r * 0.5, cy
    p.rrect((x - a * 2.4, y - a * 0.8, x + a * 2.4, y + a * 0.8), a * 0.4, fill=hole)
    p.rrect((x - a * 0.8, y - a * 2.4, x + a * 0.8, y + a * 2.4), a * 0.4, fill=hole)
    p.circle(cx + r * 0.42, cy - r * 0.16, a * 1.15, fill="#FF5A5F")
    p.circle(cx + r * 0.66, cy + r * 0.12, a * 1.15, fill="#FFC21A")


def icon_share(p, cx, cy, r):
    a = (cx - r * 0.55, cy)
    b = (cx + r * 0.5, cy - r * 0.55)
    c = (cx + r * 0.5, cy + r * 0.55)
    p.line([b, a, c], "#FFFFFF", r * 0.16)
    for q in (a, b, c):
        p.circle(q[0], q[1], r * 0.3, fill="#FFFFFF")


def icon_star(p, cx, cy, r):
    p.star(cx, cy + r * 0.05, r * 1.02, "#FFFFFF", inner=0.5)


def icon_clock(p, cx, cy, r):
    p.circle(cx, cy, r * 0.88, outline="#FFFFFF", width=r * 0.24)
    p.line([(cx, cy - r * 0.5), (cx, cy), (cx + r * 0.38, cy + r * 0.2)], "#FFFFFF", r * 0.2)


def icon_home(p, cx, cy, r):
    p.poly([(cx - r * 0.95, cy - r * 0.02), (cx, cy - r * 0.9), (cx + r * 0.95, cy - r * 0.02)],
           fill="#FFFFFF", outline="#FFFFFF", width=r * 0.12)
    p.rrect((cx - r * 0.65, cy - r * 0.15, cx + r * 0.65, cy + r * 0.78), r * 0.08, fill="#FFFFFF")
    p.rrect((cx - r * 0.2, cy + r * 0.2, cx + r * 0.2, cy + r * 0.78), r * 0.1, fill="#FF7A3D")
    p.rrect((cx + r * 0.42, cy - r * 0.82, cx + r * 0.66, cy - r * 0.35), r * 0.04, fill="#FFFFFF")


def icon_arrow(direction):
    def ic(p, cx, cy, r):
        k = 1 if direction == "right" else -1
        tip = cx + k * r * 0.9
        back = cx - k * r * 0.05
        p.poly([(tip, cy), (back, cy - r * 0.8), (back, cy + r * 0.8)], fill="#FFFFFF",
               outline="#FFFFFF", width=r * 0.2)
        p.rrect((min(cx - k * r * 0.8, back), cy - r * 0.3, max(cx - k * r * 0.8, back),
                 cy + r * 0.3), r * 0.12, fill="#FFFFFF")
    return ic


def icon_play(p, cx, cy, r):
    p.poly([(cx - r * 0.45, cy - r * 0.78), (cx + r * 0.85, cy), (cx - r * 0.45, cy + r * 0.78)],
           fill="#FFFFFF", outline="#FFFFFF", width=r * 0.22)


# ---------------------------------------------------------------------------
# Drawn pictures (where no emoji fits). Each is drawn on a 512 x 512 canvas
# in the flat, softly shaded style of the emoji set, then cropped.
# ---------------------------------------------------------------------------
def crop(im):
    return im.crop(im.getbbox())


def draw_tap():
    p = Pen(512, 512, ss=2)
    metal, metal_d, metal_l = "#B8C4CF", "#8796A5", "#E4EAF0"
    # wall plate
    p.ellipse((30, 150, 110, 290), fill="#7E8C99")
    p.ellipse((40, 160, 104, 280), fill=metal)
    # body pipe
    p.rrect((70, 180, 330, 260), 40, fill=metal)
    p.rrect((80, 188, 320, 212), 12, fill=metal_l)
    # spout going down
    p.rrect((262, 200, 352, 350), 44, fill=metal)
    p.rrect((262, 320, 352, 372), 14, fill=metal_d)
    p.rrect((276, 214, 296, 320), 10, fill=metal_l)
    # handle stem and red knob
    p.rrect((175, 120, 215, 190), 12, fill=metal_d)
    p.rrect((110, 80, 280, 135), 27, fill="#E53935")
    p.rrect((124, 88, 266, 104), 8, fill="#FF8A80")
    p.circle(195, 107, 14, fill="#FFCDD2")
    # water drops
    blue, blue_l = "#29B6F6", "#B3E5FC"
    for cy, s in ((410, 1.0), (485, 0.7)):
        cx = 307
        pts = []
        for i in range(60):
            a = 2 * math.pi * i / 60
            x = math.sin(a) * (1 - math.cos(a)) * 0.5
            y = -math.cos(a)
            pts.append((cx + x * 38 * s, cy + y * 34 * s))
        p.poly(pts, fill=blue)
        p.circle(cx - 9 * s, cy + 8 * s, 7 * s, fill=blue_l)
    return crop(p.result())


def draw_well():
    p = Pen(512, 512, ss=2)
    wood, wood_d = "#A1683A", "#7A4A24"
    # posts
    p.rrect((108, 150, 138, 400), 10, fill=wood_d)
    p.rrect((374, 150, 404, 400), 10, fill=wood_d)
    # roof
    p.poly([(60, 175), (256, 40), (452, 175)], fill="#E53935", outline="#E53935", width=14)
    p.poly([(95, 160), (256, 62), (256, 160)], fill="#EF5350")
    p.rrect((52, 165, 460, 195), 12, fill="#B71C1C")
    # crank bar and rope
    p.rrect((120, 215, 392, 232), 8, fill=wood)
    p.line([(256, 232), (256, 300)], "#D7B98E", 7)
    # bucket
    p.poly([(226, 296), (286, 296), (280, 344), (232, 344)], fill="#8D6E63")
    p.rrect((222, 292, 290, 304), 5, fill="#6D4C41")
    p.arc((228, 262, 284, 318), 200, 340, "#5D4037", 5)
    # stone wall
    p.rrect((90, 330, 422, 480), 30, fill="#90A4AE")
    p.ellipse((90, 305, 422, 370), fill="#B0BEC5")
    p.ellipse((120, 318, 392, 360), fill="#37474F")
    p.rrect((226, 330, 286, 346), 6, fill="#8D6E63")
    stones = "#78909C"
    for row, y in enumerate(range(376, 450, 30)):
        off = 0 if row % 2 == 0 else 28
        for x in range(96 + off, 418, 56):
            p.rrect((max(x + 3, 98), y + 2, min(x + 53, 414), y + 27), 10, fill=stones)
    p.rrect((90, 330, 422, 480), 30, outline="#607D8B", width=6)
    return crop(p.result())


def draw_jug():
    p = Pen(512, 512, ss=2)
    body, body_d, body_l = "#42A5F5", "#1E88E5", "#E3F2FD"
    top, bottom = 100, 470

    def half(y):
        # rim, narrow neck, round belly, flat foot
        knots = [(0.0, 72), (0.12, 66), (0.58, 130), (0.86, 118), (1.0, 98)]
        t = (y - top) / (bottom - top)
        for (t0, w0), (t1, w1) in zip(knots, knots[1:]):
            if t0 <= t <= t1:
                k = (1 - math.cos(math.pi * (t - t0) / (t1 - t0))) / 2
                return w0 + (w1 - w0) * k
        return knots[-1][1]
    cx = 246
    # handle
    a, b, c, d = (cx + 50, 168), (cx + 235, 140), (cx + 225, 330), (cx + 110, 338)
    curve = []
    for i in range(31):
        t = i / 30
        curve.append(tuple((1 - t) ** 3 * a[k] + 3 * (1 - t) ** 2 * t * b[k]
                           + 3 * (1 - t) * t ** 2 * c[k] + t ** 3 * d[k] for k in (0, 1)))
    p.line(curve, body_d, 30)
    # spout lip
    p.poly([(cx - 56, 100), (cx - 132, 82), (cx - 104, 126), (cx - 62, 140)], fill=body_d,
           outline=body_d, width=16)
    right = [(cx + half(y), y) for y in range(top, bottom + 1, 4)]
    left = [(cx - half(y), y) for y in range(bottom, top - 1, -4)]
    p.poly(right + left, fill=body)
    # a white band round the belly with blue dots
    band = [(cx + half(y) - 2, y) for y in range(300, 346, 4)]
    band += [(cx - half(y) + 2, y) for y in range(344, 299, -4)]
    p.poly(band, fill=body_l)
    for i in range(-3, 4):
        p.circle(cx + i * 34, 322, 9, fill=body)
    # rim and the dark inside
    p.ellipse((cx - 80, top - 18, cx + 80, top + 20), fill=body_d)
    p.ellipse((cx - 66, top - 10, cx + 66, top + 12), fill="#0D47A1")
    p.rrect((cx - 98, bottom - 12, cx + 98, bottom + 8), 10, fill=body_d)
    # shine
    p.poly([(cx - 88, 200), (cx - 70, 190), (cx - 62, 280), (cx - 86, 282)], fill=(255, 255, 255, 120),
           outline=(255, 255, 255, 120), width=14)
    return crop(p.result())


def draw_xylophone():
    p = Pen(512, 512, ss=2)
    frame_d = "#6D4C41"
    bars = ["#F44336", "#FF9800", "#FFEB3B", "#4CAF50", "#03A9F4", "#3F51B5", "#9C27B0"]
    # two rails, converging to the right
    p.poly([(40, 140), (470, 210), (470, 232), (40, 168)], fill=frame_d)
    p.poly([(40, 380), (470, 330), (470, 352), (40, 408)], fill=frame_d)
    for i, c in enumerate(bars):
        x = 62 + i * 58
        top = 128 + i * 11
        bot = 420 - i * 9
        p.rrect((x, top, x + 46, bot), 12, fill=darker(c, 0.2))
        p.rrect((x, top, x + 46, bot - 6), 12, fill=c)
        p.rrect((x + 8, top + 8, x + 18, bot - 20), 5, fill=(255, 255, 255, 90))
        for y in (top + 24 + i * 1.5, bot - 34 - i * 1.5):
            p.circle(x + 23, y, 6, fill="#ECEFF1")
            p.circle(x + 23, y, 3, fill="#90A4AE")
    # two mallets
    p.line([(150, 500), (300, 300)], "#D7B98E", 12)
    p.circle(300, 296, 26, fill="#E53935")
    p.circle(292, 288, 8, fill="#FF8A80")
    p.line([(420, 500), (380, 290)], "#D7B98E", 12)
    p.circle(379, 284, 26, fill="#E53935")
    p.circle(371, 276, 8, fill="#FF8A80")
    return crop(p.result())


DRAWINGS = {"tap": draw_tap, "well": draw_well, "jug": draw_jug, "xylophone": draw_xylophone}
_art_cache = {}


def word_art(word):
    art = WORD_ART[word]
    if art not in _art_cache:
        if art.startswith("draw:"):
            _art_cache[art] = DRAWINGS[art[5:]]()
        else:
            _art_cache[art] = emoji(art)
    return _art_cache[art]


# ---------------------------------------------------------------------------
# Number pictures: the numeral on a bright card with ten-frames below it.
# ---------------------------------------------------------------------------
def number_picture(n):
    w, h = NUMBER_PICTURE
    colour = RAINBOW[(n - 1) % len(RAINBOW)]
    p = Pen(w, h)
    p.rrect((4, 7, w - 4, h - 1), 34, fill=(0, 0, 0, 45))
    p.rrect((3, 3, w - 3, h - 6), 34, fill=darker(colour, 0.35))
    p.rrect((7, 7, w - 7, h - 10), 30, fill=colour)
    p.rrect((16, 13, w - 16, 70), 24, fill=(255, 255, 255, 60))
    p.shadow_text((w / 2, 72), str(n), 120 if n < 10 else 104, "#FFFFFF", 7,
                  darker(colour, 0.55))
    # ten-frames: one for 1..10, two for 11..20
    frames = 1 if n <= 10 else 2
    cell = 17 if frames == 1 else 14
    gap = 3 if frames == 1 else 2
    fw = 5 * cell + 6 * gap
    fh = 2 * cell + 3 * gap
    total = frames * fw + (frames - 1) * 8
    x = (w - total) / 2
    y = 153 - fh / 2
    for f in range(frames):
        fx = x + f * (fw + 8)
        p.rrect((fx, y, fx + fw, y + fh), 6, fill="#FFFFFF")
        for i in range(10):
            cx = fx + gap + (i % 5) * (cell + gap) + cell / 2
            cy = y + gap + (i // 5) * (cell + gap) + cell / 2
            filled = f * 10 + i < n
            p.circle(cx, cy, cell / 2, fill=darker(colour, 0.1) if filled else "#E7E7E7")
    return p.result()


# ---------------------------------------------------------------------------
# Scenery
# ---------------------------------------------------------------------------
def cloud(w, h, seed):
    """A puffy white cloud with a flat bottom and a pale blue belly."""
    # puffs as (x, y, r) in units of the cloud's height; the bottom is flat
    layouts = [
        [(0.55, 0.6, 0.38), (1.05, 0.42, 0.5), (1.55, 0.5, 0.44), (1.95, 0.64, 0.33)],
        [(0.5, 0.6, 0.36), (0.95, 0.45, 0.46), (1.4, 0.62, 0.34)],
        [(0.5, 0.62, 0.34), (0.95, 0.5, 0.42), (1.45, 0.4, 0.46), (1.9, 0.62, 0.32)],
    ]
    puffs = layouts[seed % len(layouts)]
    left = min(x - r for x, _, r in puffs)
    span = max(x + r for x, _, r in puffs) - left
    top = min(y - r for _, y, r in puffs)
    flat = 0.86                      # where the bottom is cut flat
    unit = min((w - 4) / span, (h - 4) / (flat - top))
    ox = (w - span * unit) / 2 - left * unit
    oy = (h - (flat - top) * unit) / 2 - top * unit
    s = SS
    mask = Image.new("L", (w * s, h * s), 0)
    d = ImageDraw.Draw(mask)
    bottom = oy + flat * unit
    for (x, y, r) in puffs:
        cx, cy, rr = (ox + x * unit) * s, (oy + y * unit) * s, r * unit * s
        d.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=255)
    x0 = (ox + puffs[0][0] * unit) * s
    x1 = (ox + puffs[-1][0] * unit) * s
    d.rounded_rectangle([x0, (bottom - 0.3 * unit) * s, x1, bottom * s], radius=0.12 * unit * s, fill=255)
    # clip everything below the flat bottom, then round it off with the end puffs
    d.rectangle([0, bottom * s, w * s, h * s], fill=0)
    belly = vgradient(w * s, h * s, [(0, "#FFFFFF"), (0.55, "#FFFFFF"), (1, "#D6E6FA")])
    shade = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    shade.paste(belly, (0, 0), mask)
    out = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    out.alpha_composite(shade)
    return out.resize((w, h), Image.LANCZOS)


def tree(kind):
    if kind == 1:
        w, h = 190, 300
    elif kind == 2:
        w, h = 160, 330
    else:
        w, h = 200, 280
    p = Pen(w, h)
    trunk, trunk_d = "#9C6A3C", "#7A4E29"
    cx = w / 2
    if kind == 2:
        # a tall fir tree
        p.rrect((cx - 13, h - 70, cx + 13, h), 6, fill=trunk)
        greens = ["#2E9E4F", "#37B35A", "#44C466"]
        tiers = ((150, 275, 78), (80, 210, 66), (20, 140, 52))  # bottom tier first
        for i, (y0, y1, half) in enumerate(tiers):
            p.poly([(cx, y0), (cx + half, y1), (cx - half, y1)], fill=greens[i],
                   outline=greens[i], width=12)
            p.poly([(cx, y0 + 8), (cx - half * 0.55, y1 - 10), (cx - half * 0.1, y1 - 14)],
                   fill=(255, 255, 255, 45))
        for (x, y) in ((cx - 20, 120), (cx + 26, 190), (cx - 34, 250), (cx + 8, 70)):
            p.circle(x, y, 7, fill="#FF5A5F")
    else:
        tw = 30 if kind == 1 else 34
        p.rrect((cx - tw / 2, h * 0.55, cx + tw / 2, h), 8, fill=trunk)
        p.poly([(cx, h * 0.72), (cx + 38, h * 0.5), (cx + 30, h * 0.46), (cx, h * 0.64)],
               fill=trunk)
        p.rrect((cx - tw / 2 + 5, h * 0.6, cx - tw / 2 + 11, h - 8), 3, fill=trunk_d)
        g, gl, gd = ("#3DBE5E", "#6FD98A", "#2A9C48") if kind == 1 else ("#55C23A", "#8BE06B", "#3E9A27")
        blobs = [(0.5, 0.3, 0.34), (0.27, 0.42, 0.24), (0.73, 0.42, 0.24), (0.36, 0.2, 0.22),
                 (0.64, 0.22, 0.22), (0.5, 0.5, 0.26)]
        for (x, y, r) in blobs:
            p.circle(x * w, y * h + 6, r * w, fill=gd)
        for (x, y, r) in blobs:
            p.circle(x * w, y * h, r * w, fill=g)
        for (x, y, r) in blobs[:5]:
            p.circle(x * w - r * w * 0.3, y * h - r * w * 0.3, r * w * 0.42, fill=gl)
        if kind == 3:
            for (x, y) in ((0.3, 0.38), (0.55, 0.22), (0.72, 0.45), (0.46, 0.5), (0.2, 0.5),
                           (0.64, 0.3)):
                p.circle(x * w, y * h, 10, fill="#F03A3A")
                p.circle(x * w - 3, y * h - 3, 3, fill="#FFB3B3")
    return p.result()


def bird(frame):
    p = Pen(72, 56)  # drawn on a 72 x 56 grid, then scaled to BIRD
    body, body_d, wing = "#FF7043", "#E64A19", "#FFAB91"
    flap = math.cos(2 * math.pi * frame / 5)  # 1 = wings up, -1 = down
    # tail
    p.poly([(10, 30), (0, 22), (2, 38)], fill=body_d, outline=body_d, width=3)
    # far wing
    p.poly([(30, 28), (40, 28), (30 + 4, 28 - 22 * flap)], fill=body_d, outline=body_d, width=5)
    # body and head
    p.ellipse((8, 20, 52, 44), fill=body)
    p.circle(52, 24, 13, fill=body)
    p.ellipse((18, 32, 46, 44), fill="#FFE0B2")
    # beak and eye
    p.poly([(63, 20), (72, 25), (63, 29)], fill="#FFC21A")
    p.circle(55, 21, 3.4, fill="#222222")
    p.circle(56, 20, 1.2, fill="#FFFFFF")
    # near wing
    tip_y = 30 - 26 * flap
    p.poly([(22, 30), (42, 30), (26, tip_y)], fill=wing, outline=wing, width=6)
    return p.result(BIRD)


def child(kind, frame):
    """A friendly child walking: 10 frames of one step cycle, seen from the
    front and turned a little towards the way they walk."""
    w, h = CHILD
    p = Pen(w, h)
    t = 2 * math.pi * frame / 10
    step = math.sin(t)             # > 0: left foot up, < 0: right foot up
    bob = abs(step) * 4            # the body rises a little on every step
    face_dir = -1 if kind == "boy" else 1  # the boy walks left, the girl right
    skin, skin_d = "#FFD2B0", "#F2B48C"
    if kind == "boy":
        shirt, shirt_d, legs, hair, shoe = "#3D8BFF", "#2565D6", "#2F3E6B", "#6B3E1F", "#FF5A5F"
    else:
        shirt, shirt_d, legs, hair, shoe = "#FF5FB0", "#E0408F", skin, "#4A2C17", "#9A5BF5"
    cx = w / 2
    top = 8 + 4 - bob
    # legs: the lifted one bends up and forward
    hip_y = top + 160
    for side, lift in ((-1, max(0.0, step)), (1, max(0.0, -step))):
        hx = cx + side * 14
        fx = hx + face_dir * lift * 10
        fy = h - 14 - lift * 16
        p.line([(hx, hip_y), (fx, fy)], legs, 18)
        p.ellipse((fx - 14 + face_dir * 5, fy - 6, fx + 14 + face_dir * 5, fy + 10), fill=shoe)
    # arms: each swings up with the opposite leg
    sh_y = top + 104
    for side, lift in ((-1, max(0.0, -step)), (1, max(0.0, step))):
        sx = cx + side * 30
        hx = sx + side * (10 + lift * 8) + face_dir * lift * 10
        hy = sh_y + 50 - lift * 18
        p.line([(sx, sh_y), (hx, hy)], shirt_d, 15)
        p.circle(hx, hy + 4, 9, fill=skin)
    # body
    if kind == "boy":
        p.rrect((cx - 34, top + 92, cx + 34, top + 168), 24, fill=shirt)
        p.rrect((cx - 32, top + 150, cx + 32, top + 172), 10, fill=legs)
        p.star(cx, top + 126, 14, "#FFC21A")
    else:
        p.poly([(cx - 26, top + 94), (cx + 26, top + 94), (cx + 46, top + 172),
                (cx - 46, top + 172)], fill=shirt, outline=shirt, width=12)
        for i in range(-2, 3):
            p.circle(cx + i * 16, top + 160, 4, fill=(255, 255, 255, 200))
        p.heart(cx, top + 122, 12, "#FFFFFF")
    # head
    hx, hy = cx + face_dir * 3, top + 52
    if kind == "girl":
        for side in (-1, 1):                         # pigtails with bows
            p.ellipse((hx + side * 46 - 16, hy - 4, hx + side * 46 + 16, hy + 34), fill=hair)
            p.circle(hx + side * 40, hy - 6, 8, fill="#FFC21A")
    p.circle(hx - 43, hy + 8, 9, fill=skin_d)       # ears
    p.circle(hx + 43, hy + 8, 9, fill=skin_d)
    p.circle(hx, hy, 42, fill=skin)
    if kind == "boy":
        p.chord((hx - 45, hy - 48, hx + 45, hy + 24), 180, 360, hair)
        for i in range(4):                           # a fringe of curls
            p.circle(hx - 27 + i * 18, hy - 20 + (i % 2) * 3, 13, fill=hair)
        p.ellipse((hx - 6 + face_dir * 10, hy - 58, hx + 14 + face_dir * 10, hy - 38), fill=hair)
    else:
        p.chord((hx - 46, hy - 48, hx + 46, hy + 30), 180, 360, hair)
        p.ellipse((hx - 46, hy - 30, hx - 26, hy + 18), fill=hair)
        p.ellipse((hx + 26, hy - 30, hx + 46, hy + 18), fill=hair)
        p.chord((hx - 34, hy - 40, hx + 40, hy - 6), 180, 360, hair)
        p.ellipse((hx - 30, hy - 28, hx + 6, hy - 8), fill=hair)
    # face, turned a little the way the child walks
    ex = hx + face_dir * 6
    for side in (-1, 1):
        p.ellipse((ex + side * 15 - 5, hy - 2, ex + side * 15 + 5, hy + 11), fill="#2B2B2B")
        p.circle(ex + side * 15 + 1.5, hy + 2, 2, fill="#FFFFFF")
        p.circle(ex + side * 25, hy + 18, 7, fill=(255, 120, 120, 90))
    p.arc((ex - 13, hy + 8, ex + 13, hy + 28), 20, 160, "#C0392B", 4)
    return p.result()


# ---------------------------------------------------------------------------
# Titles
# ---------------------------------------------------------------------------
def title_lettering(p, cx, y, text, size, start=0):
    """Each letter in its own bright colour, outlined in a dark shade of it
    (dark enough to stand out from the letter) and set on a white rim."""
    f = font(size)
    widths = [f.getlength(ch) for ch in text]
    total = sum(widths)
    x = cx - total / 2
    i = start
    for ch, cw in zip(text, widths):
        if ch != " ":
            c = RAINBOW[i % len(RAINBOW)]
            p.text((x + cw / 2, y + size * 0.07), ch, size, (0, 0, 0, 80), size * 0.13, (0, 0, 0, 80))
            p.text((x + cw / 2, y), ch, size, "#FFFFFF", size * 0.13, "#FFFFFF")
            p.text((x + cw / 2, y), ch, size, c, size * 0.05, ink(darker(c, 0.5), c))
            i += 1
        x += cw


def title_art(w, h, plate):
    p = Pen(w, h)
    if plate:
        # a soft white cloud behind the words
        back = cloud(w, h, 0)
        p.paste(soft_shadow(back, 6, (0, 6), 60), (0, 0))
        title_lettering(p, w / 2, h * 0.4, "Tovimo", 118)
        title_lettering(p, w / 2, h * 0.75, "Kids", 84, start=6)
        p.star(w * 0.13, h * 0.25, 22, "#FFC21A", outline="#FFFFFF", width=4)
        p.star(w * 0.88, h * 0.3, 17, "#FF5FB0", outline="#FFFFFF", width=4)
    else:
        # a wooden sign hanging from two ropes (it swings on the loading screen)
        p.line([(w * 0.3, 0), (w * 0.3, h * 0.2)], "#8D6E63", 6)
        p.line([(w * 0.7, 0), (w * 0.7, h * 0.2)], "#8D6E63", 6)
        p.rrect((14, h * 0.16 + 6, w - 14, h - 4), 40, fill=(0, 0, 0, 50))
        p.rrect((14, h * 0.16, w - 14, h - 10), 40, fill="#8A5A33")
        p.rrect((22, h * 0.16 + 8, w - 22, h - 18), 34, fill="#FFE9B8")
        p.rrect((34, h * 0.16 + 16, w - 34, h * 0.45), 26, fill=(255, 255, 255, 90))
        title_lettering(p, w / 2, h * 0.46, "Tovimo", 104)
        title_lettering(p, w / 2, h * 0.76, "Kids", 68, start=6)
        for (x, y) in ((0.3, 0.22), (0.7, 0.22)):
            p.circle(x * w, y * h, 8, fill="#6D4C41")
    return p.result()


def loading_label(frame):
    w, h = LOADING_LABEL
    p = Pen(w, h)
    p.rrect((4, 8, w - 4, h - 2), h / 2 - 6, fill=(0, 0, 0, 50))
    p.rrect((4, 4, w - 4, h - 8), h / 2 - 6, fill="#FFFFFF")
    p.rrect((10, 10, w - 10, h - 14), h / 2 - 12, fill="#FFF4D6")
    p.text((126, h / 2 - 4), "Loading", 40, ink("#FF7A3D", "#FFFFFF"), 2.5, "#FFFFFF")
    for i in range(4):
        lit = i < frame
        c = RAINBOW[(i * 2) % len(RAINBOW)] if lit else "#E4D9C2"
        p.circle(226 + i * 22, h / 2 - 2, 8 if lit else 6, fill=c)
    return p.result()


# ---------------------------------------------------------------------------
# Backgrounds
# ---------------------------------------------------------------------------
def hills(p, w, h, layers):
    """Rolling hills: layers of (base y, amplitude, wavelength, phase, colour)."""
    for (base, amp, wave, phase, colour) in layers:
        pts = [(0, h)]
        for x in range(0, w + 9, 8):
            y = base - amp * math.sin(2 * math.pi * x / wave + phase)
            pts.append((x, y))
        pts.append((w, h))
        p.poly(pts, fill=colour)


def flowers(p, spots):
    for i, (x, y) in enumerate(spots):
        c = RAINBOW[(i * 3) % len(RAINBOW)]
        for k in range(5):
            a = 2 * math.pi * k / 5
            p.circle(x + 6 * math.cos(a), y + 6 * math.sin(a), 5, fill=c)
        p.circle(x, y, 4, fill="#FFF176")


def sun(p, cx, cy, r):
    for k in range(12):
        a = 2 * math.pi * k / 12
        p.line([(cx + (r + 10) * math.cos(a), cy + (r + 10) * math.sin(a)),
                (cx + (r + 34) * math.cos(a), cy + (r + 34) * math.sin(a))], "#FFD54F", 12)
    p.circle(cx, cy, r + 6, fill="#FFE082")
    p.circle(cx, cy, r, fill="#FFCA28")
    for side in (-1, 1):
        p.ellipse((cx + side * r * 0.35 - 5, cy - r * 0.25, cx + side * r * 0.35 + 5, cy - r * 0.25 + 14),
                  fill="#6D4C41")
        p.circle(cx + side * r * 0.58, cy + r * 0.2, 9, fill=(255, 120, 80, 110))
    p.arc((cx - r * 0.45, cy - r * 0.2, cx + r * 0.45, cy + r * 0.5), 25, 155, "#6D4C41", 6)


def loading_background():
    w, h = SCREEN
    sky = vgradient(w, h, [(0, "#7CC8FF"), (0.55, "#BFE6FF"), (1, "#E8F7FF")])
    p = Pen(w, h, bg=sky, ss=2)
    sun(p, 120, 110, 56)
    # ground: the trees stand at y 667..687 and the children at ~720 (top-down)
    hills(p, w, h, [(560, 40, 900, 0.4, "#A5DC86"), (620, 30, 700, 2.0, "#86CF6A"),
                    (690, 14, 520, 1.0, "#6CC254")])
    p.ellipse((-100, 700, 1124, 900), fill="#5DB546")
    # a winding path
    p.poly([(430, 768), (600, 768), (560, 700), (520, 640), (500, 600), (478, 600), (480, 640),
            (460, 700)], fill="#F3D9A4")
    flowers(p, [(60, 640), (150, 700), (260, 660), (380, 720), (640, 690), (760, 650),
                (900, 700), (980, 640), (330, 600), (700, 610), (40, 740), (980, 745)])
    return p.result()


def main_background():
    w, h = SCREEN
    sky = vgradient(w, h, [(0, "#8FD3FF"), (0.6, "#D6F0FF"), (1, "#FFF6E0")])
    p = Pen(w, h, bg=sky, ss=2)
    # rainbow arc on the right
    colours = ["#FF5A5F", "#FF9F1C", "#FFD21F", "#43C465", "#3D8BFF", "#9A5BF5"]
    for i, c in enumerate(colours):
        r = 330 - i * 26
        p.arc((800 - r, 520 - r, 800 + r, 520 + r), 180, 360, alpha(c, 200), 26)
    for (x, y, s) in ((560, 520, 1.0), (1010, 510, 0.9), (130, 90, 0.8), (900, 120, 0.7)):
        for (dx, dy, r) in ((-50, 10, 40), (0, -8, 55), (50, 8, 42), (0, 20, 40)):
            p.circle(x + dx * s, y + dy * s, r * s, fill="#FFFFFF")
    hills(p, w, h, [(600, 40, 800, 0.2, "#A5DC86"), (660, 26, 620, 1.6, "#86CF6A"),
                    (720, 14, 500, 0.6, "#6CC254")])
    flowers(p, [(40, 700), (140, 740), (300, 690), (470, 735), (560, 690), (980, 700),
                (900, 745), (240, 750)])
    # toy blocks on the grass, right of the play button
    blocks = [("A", "#FF5A5F", 640, 650), ("B", "#3D8BFF", 730, 650), ("C", "#43C465", 685, 568),
              ("1", "#FFC21A", 820, 650)]
    for (ch, c, x, y) in blocks:
        s = 84
        p.poly([(x, y - s), (x + 18, y - s - 16), (x + s + 18, y - s - 16), (x + s, y - s)],
               fill=lighter(c, 0.35))
        p.poly([(x + s, y - s), (x + s + 18, y - s - 16), (x + s + 18, y - 16), (x + s, y)],
               fill=darker(c, 0.25))
        p.rrect((x, y - s, x + s, y), 8, fill=c)
        p.rrect((x + 8, y - s + 8, x + s - 8, y - 8), 8, fill="#FFFFFF")
        p.text((x + s / 2, y - s / 2 + 2), ch, 58, ink(c, "#FFFFFF"))
    return p.result()


def level_background():
    w, h = SCREEN
    bg = radial(w, h, "#FFF3C4", "#FFB870", cx=0.5, cy=0.5, r=0.7)
    p = Pen(w, h, bg=bg, ss=2)
    # sun rays from the centre
    for k in range(16):
        a0 = 2 * math.pi * k / 16
        a1 = a0 + math.pi / 16
        p.poly([(512, 384), (512 + 1400 * math.cos(a0), 384 + 1400 * math.sin(a0)),
                (512 + 1400 * math.cos(a1), 384 + 1400 * math.sin(a1))], fill=(255, 255, 255, 50))
    # confetti stars and dots around the edges
    spots = [(60, 180), (150, 90), (260, 40), (420, 70), (640, 40), (800, 80), (930, 60),
             (990, 200), (960, 560), (900, 700), (760, 730), (560, 740), (360, 730), (200, 720),
             (40, 560), (110, 620), (980, 380), (40, 300), (300, 120), (720, 130)]
    for i, (x, y) in enumerate(spots):
        c = RAINBOW[(i * 3) % len(RAINBOW)]
        if i % 2 == 0:
            p.star(x, y, 20, alpha(c, 200))
        else:
            p.circle(x, y, 11, fill=alpha(c, 200))
    return p.result()


def play_area_background():
    w, h = SCREEN
    bg = vgradient(w, h, [(0, "#A8E6CF"), (0.5, "#DCEDC1"), (1, "#FFD3B6")])
    p = Pen(w, h, bg=bg, ss=2)
    marks = "ABC123"
    i = 0
    for row, y in enumerate(range(30, h + 40, 92)):
        off = 0 if row % 2 == 0 else 56
        for x in range(20 + off, w + 40, 112):
            c = alpha(RAINBOW[(i * 5) % len(RAINBOW)], 70)
            k = i % 3
            if k == 0:
                p.star(x, y, 20, c)
            elif k == 1:
                p.text((x, y), marks[i % len(marks)], 40, c)
            else:
                p.heart(x, y, 17, c)
            i += 1
    return p.result()


def monitor():
    """A friendly laptop: the screen shows the picture and the word, the deck
    holds the keys. Pixel (x, y) of this image lies at design point
    (x + 87, 759 - y)."""
    w, h = MONITOR
    p = Pen(w, h, ss=2)
    body, body_d, body_l = "#4C8DF6", "#2F63C9", "#7FB0FF"
    # deck (keyboard part), a slight trapezoid
    p.poly([(28, 364), (832, 364), (856, 668), (4, 668)], fill=body_d, outline=body_d, width=16)
    p.poly([(32, 364), (828, 364), (850, 658), (10, 658)], fill=body, outline=body, width=12)
    p.poly([(40, 372), (820, 372), (828, 420), (36, 420)], fill=(255, 255, 255, 45))
    # recessed tray for the keys
    p.rrect((34, 382, 826, 650), 24, fill=darker(body, 0.3))
    p.rrect((38, 386, 822, 650), 22, fill="#DCE9FF")
    p.rrect((38, 628, 822, 650), 12, fill="#C6D9FA")
    # hinge with a smile
    p.rrect((150, 326, 710, 374), 22, fill=body_d)
    p.rrect((156, 330, 704, 366), 18, fill=body_l)
    for side in (-1, 1):
        p.ellipse((430 + side * 20 - 5, 338, 430 + side * 20 + 5, 352), fill="#1F3F86")
    p.arc((410, 336, 450, 360), 20, 160, "#1F3F86", 4)
    p.circle(390, 352, 6, fill=(255, 110, 140, 120))
    p.circle(470, 352, 6, fill=(255, 110, 140, 120))
    # screen bezel
    p.rrect((60, 0, 800, 334), 36, fill=body_d)
    p.rrect((64, 3, 796, 328), 33, fill=body)
    p.rrect((84, 10, 776, 40), 16, fill=(255, 255, 255, 40))
    # the screen itself: bright and plain, the word is written on it in black
    screen = vgradient(682, 294, [(0, "#FFFFFF"), (1, "#FFF6DF")])
    mask = Image.new("L", (682 * 2, 294 * 2), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, 682 * 2 - 1, 294 * 2 - 1], 36, fill=255)
    p.rrect((86, 15, 774, 315), 20, fill=darker(body, 0.35))
    big = screen.resize((682 * 2, 294 * 2))
    big.putalpha(mask)
    p.img.alpha_composite(big, (89 * 2, 18 * 2))
    # camera dot and little feet
    p.circle(430, 9, 3.5, fill="#1F3F86")
    return p.result()


# ---------------------------------------------------------------------------
# Level buttons
# ---------------------------------------------------------------------------
LEVELS = [
    ("Letters", "#FF5A5F"), ("Spelling", "#FF9F1C"), ("Pictures", "#43C465"),
    ("Numbers", "#3D8BFF"), ("Number Words", "#9A5BF5"), ("Counting", "#1FC1C1"),
    ("Colors", "#FF5FB0"),
]


def level_button(n):
    w, h = LEVEL_BUTTON
    name, colour = LEVELS[n - 1]
    p = Pen(w, h, ss=2)
    p.rrect((8, 18, w - 8, h - 2), 54, fill=(0, 0, 0, 60))
    p.rrect((6, 6, w - 6, h - 12), 52, fill=darker(colour, 0.35))
    p.rrect((12, 12, w - 12, h - 18), 46, fill=colour)
    p.rrect((26, 20, w - 26, 90), 34, fill=(255, 255, 255, 50))
    # white picture panel
    px0, py0, px1, py1 = 40, 40, w - 40, 322
    p.rrect((px0, py0 + 4, px1, py1 + 4), 36, fill=darker(colour, 0.3))
    p.rrect((px0, py0, px1, py1), 36, fill="#FFFFFF")
    cx, cy = (px0 + px1) / 2, (py0 + py1) / 2
    art = LEVEL_ART[n - 1]
    art(p, cx, cy)
    p.shadow_text((w / 2, 372), name, 60 if len(name) < 10 else 52, "#FFFFFF", 6,
                  darker(colour, 0.5))
    # number badge
    p.circle(58, 58, 46, fill=darker("#FFC21A", 0.3))
    p.circle(58, 55, 44, fill="#FFFFFF")
    p.circle(58, 55, 38, fill="#FFC21A")
    p.text((58, 53), str(n), 56, "#FFFFFF", 4, darker("#FFC21A", 0.45))
    return p.result()


def _tiles(p, cx, cy, letters, size, colours=None, lift=None):
    gap = size * 0.18
    total = len(letters) * size + (len(letters) - 1) * gap
    x = cx - total / 2
    for i, ch in enumerate(letters):
        c = (colours or RAINBOW)[i % len(colours or RAINBOW)]
        y = cy - (lift[i] if lift else 0)
        p.rrect((x, y - size / 2 + 6, x + size, y + size / 2 + 6), size * 0.22, fill=darker(c, 0.35))
        p.rrect((x, y - size / 2, x + size, y + size / 2), size * 0.22, fill=c)
        p.text((x + size / 2, y), ch, size * 0.7, "#FFFFFF", size * 0.06, darker(c, 0.5))
        x += size + gap


def art_letters(p, cx, cy):
    _tiles(p, cx, cy, "ABC", 130, ["#FF5A5F", "#FFC21A", "#3D8BFF"], lift=[0, 16, 0])


def art_spelling(p, cx, cy):
    p.paste_fit(emoji("\U0001F431"), (cx - 210, cy - 95, cx - 30, cy + 95))
    _tiles(p, cx + 100, cy, "CAT", 72, ["#FF5A5F", "#43C465", "#9A5BF5"])


def art_pictures(p, cx, cy):
    p.text((cx, cy - 78), "Dog", 76, "#333333")
    for i, e in enumerate(("\U0001F431", "\U0001F436", "\U0001F34E")):
        x = cx + (i - 1) * 140
        if i == 1:
            p.rrect((x - 62, cy - 16, x + 62, cy + 108), 24, fill="#C8F5D2", outline="#43C465",
                    width=6)
        p.paste_fit(emoji(e), (x - 52, cy - 6, x + 52, cy + 98))


def art_numbers(p, cx, cy):
    _tiles(p, cx, cy, "123", 130, ["#43C465", "#FF9F1C", "#FF5FB0"], lift=[0, 16, 0])


def art_number_words(p, cx, cy):
    p.text((cx, cy - 70), "Five", 90, "#333333")
    _tiles(p, cx, cy + 62, "456", 84, ["#1FC1C1", "#FF9F1C", "#9A5BF5"], lift=[0, 14, 0])


def art_counting(p, cx, cy):
    for i in range(3):
        x = cx - 150 + i * 110
        p.paste_fit(emoji("\U0001F424"), (x - 50, cy - 60, x + 50, cy + 40))
    p.text((cx + 190, cy - 10), "3", 130, ink("#FF5A5F", "#FFFFFF"), 8, "#FFFFFF")
    p.text((cx - 40, cy + 90), "How many?", 44, "#555555")


def art_colours(p, cx, cy):
    p.paste_fit(emoji("\U0001F3A8"), (cx - 220, cy - 100, cx - 30, cy + 100))
    cols = ["#F03A3A", "#FFD21F", "#34B845", "#2F7BFF", "#9B59F0", "#FF8A1C"]
    for i, c in enumerate(cols):
        x = cx + 40 + (i % 3) * 72
        y = cy - 40 + (i // 3) * 82
        p.circle(x, y + 4, 30, fill=darker(c, 0.35))
        p.circle(x, y, 30, fill=c)
        p.circle(x - 9, y - 9, 9, fill=(255, 255, 255, 110))


LEVEL_ART = [art_letters, art_spelling, art_pictures, art_numbers, art_number_words,
             art_counting, art_colours]


# ---------------------------------------------------------------------------
# Rate-us popup
# ---------------------------------------------------------------------------
def rate_popup():
    """The popup's panel. The title is drawn over it 65 px above its centre
    and the two buttons 91 px below it, so the stars go on top."""
    w, h = 560, 400
    p = Pen(w, h)
    p.rrect((6, 14, w - 6, h - 2), 44, fill=(0, 0, 0, 70))
    p.rrect((4, 4, w - 4, h - 12), 44, fill="#FF9F1C")
    p.rrect((14, 14, w - 14, h - 22), 36, fill="#FFFFFF")
    p.rrect((24, 22, w - 24, 82), 26, fill="#FFF4D6")
    for i in range(5):
        x = w / 2 + (i - 2) * 62
        p.star(x, 55, 26, darker("#FFC21A", 0.3), inner=0.5)
        p.star(x, 52, 26, "#FFC21A", inner=0.5)
        p.circle(x - 6, 44, 4.5, fill=(255, 255, 255, 150))
    return p.result()


def rate_title():
    w, h = 480, 130
    p = Pen(w, h)
    p.shadow_text((w / 2, 42), "Do you like", 52, ink("#FF7A3D", "#FFFFFF"), 5, "#FFFFFF")
    p.shadow_text((w / 2, 96), "Tovimo Kids?", 56, ink("#3D8BFF", "#FFFFFF"), 5, "#FFFFFF")
    return p.result()


def pill_button(text, colour, size=(260, 110), icon=None):
    w, h = size
    p = Pen(w, h)
    p.rrect((4, 12, w - 4, h - 2), h / 2 - 8, fill=(0, 0, 0, 60))
    p.rrect((4, 4, w - 4, h - 10), h / 2 - 8, fill=darker(colour, 0.35))
    p.rrect((8, 6, w - 8, h - 16), h / 2 - 12, fill=colour)
    p.rrect((22, 12, w - 22, h / 2 - 4), h / 4, fill=(255, 255, 255, 60))
    tx = w / 2 + (18 if icon else 0)
    p.text((tx, h / 2 - 6), text, 48, "#FFFFFF", 4, darker(colour, 0.5))
    if icon:
        icon(p, 48, h / 2 - 6, 24)
    return p.result()


# ---------------------------------------------------------------------------
# Colour marks: a symbol for each paint colour, which the game can lay over
# the paint of a colour button, so that buttons are told apart by more than
# their colour (red and brown look alike with protanopia, purple and blue
# with deuteranopia). White with a dark outline, so a mark shows on every
# paint, white and black included. Each shape is drawn by a function
# (pen, cx, cy, r, grow, colour): grown by `grow` pixels for the outline.
# ---------------------------------------------------------------------------
def _outlined_poly(p, pts, grow, colour):
    p.poly(pts, fill=colour, outline=colour if grow else None, width=2 * grow)


def _lens(cx, cy, length, width, angle):
    """A leaf-like lens of the given length and width, turned by angle (deg)."""
    a = math.radians(angle)
    pts = []
    for i in range(40):
        t = math.pi * i / 20
        x = length / 2 * math.cos(t)
        y = width / 2 * math.sin(t) * abs(math.sin(t)) ** 0.3
        pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
    return pts


def mark_ball(p, cx, cy, r, g, c):  # orange: an orange with its leaf
    p.circle(cx - r * 0.08, cy + r * 0.16, r * 0.8 + g, fill=c)
    _outlined_poly(p, _lens(cx + r * 0.38, cy - r * 0.72, r * 0.95, r * 0.5, -35), g, c)


def mark_flower(p, cx, cy, r, g, c):  # pink
    for k in range(5):
        a = math.radians(-90 + 72 * k)
        p.circle(cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a), r * 0.42 + g, fill=c)
    p.circle(cx, cy, r * 0.4 + g, fill=c)


def mark_grapes(p, cx, cy, r, g, c):  # purple: a bunch, three, two and one
    q = r * 0.3
    for row, n in enumerate((3, 2, 1)):
        for k in range(n):
            x = cx + (k - (n - 1) / 2) * 2 * q
            p.circle(x, cy - r * 0.5 + row * 1.7 * q, q + g, fill=c)


def mark_heart(p, cx, cy, r, g, c):  # red
    pts = []
    for i in range(64):
        t = 2 * math.pi * i / 64
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 17, cy + r * 0.08 - y * r / 17))
    _outlined_poly(p, pts, g, c)


def mark_square(p, cx, cy, r, g, c):  # brown: a box
    s = r * 0.78 + g
    p.rrect((cx - s, cy - s, cx + s, cy + s), r * 0.18 + g, fill=c)


def mark_cloud(p, cx, cy, r, g, c):  # white
    for (dx, dy, k) in ((-0.5, 0.15, 0.42), (0.0, -0.2, 0.55), (0.52, 0.12, 0.45)):
        p.circle(cx + dx * r, cy + dy * r, k * r + g, fill=c)
    p.rrect((cx - r * 0.92 - g, cy + r * 0.05 - g, cx + r * 0.95 + g, cy + r * 0.57 + g),
            r * 0.26 + g, fill=c)


def mark_star(p, cx, cy, r, g, c):  # yellow
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.48
        a = math.radians(-90 + i * 36)
        pts.append((cx + rr * math.cos(a), cy + r * 0.08 + rr * math.sin(a)))
    _outlined_poly(p, pts, g, c)


def mark_moon(p, cx, cy, r, g, c):  # black: a crescent
    outer = [(cx + r * 0.9 * math.cos(math.radians(a)), cy + r * 0.9 * math.sin(math.radians(a)))
             for a in range(60, 301, 6)]
    inner = [(cx + r * 0.36 + r * 0.7 * math.cos(math.radians(a)),
              cy + r * 0.7 * math.sin(math.radians(a))) for a in range(250, 109, -6)]
    _outlined_poly(p, outer + inner, g, c)


def mark_leaf(p, cx, cy, r, g, c):  # green, with its middle vein
    _outlined_poly(p, _lens(cx, cy, r * 1.95, r * 1.05, -40), g, c)
    if g == 0:
        d = r * 0.62
        a = math.radians(-40)
        p.line([(cx - d * math.cos(a), cy - d * math.sin(a)),
                (cx + d * math.cos(a), cy + d * math.sin(a))], MARK_OUTLINE, 2)


def mark_drop(p, cx, cy, r, g, c):  # blue: a drop of water
    pts = [(cx, cy - r)]
    for i in range(0, 33):
        a = math.radians(-30 + 240 * i / 32)
        pts.append((cx + r * 0.62 * math.cos(a), cy + r * 0.32 + r * 0.62 * math.sin(a)))
    _outlined_poly(p, pts, g, c)


# One per entry of COLOURS, in its order (button b shows COLOURS[b - 1]).
COLOUR_MARKS = {"orange": mark_ball, "pink": mark_flower, "purple": mark_grapes,
                "red": mark_heart, "brown": mark_square, "white": mark_cloud,
                "yellow": mark_star, "black": mark_moon, "green": mark_leaf, "blue": mark_drop}
MARK_INK, MARK_OUTLINE = "#FFFFFF", "#1E1E1E"


def colour_mark(name):
    w, h = COLOUR_MARK
    p = Pen(w, h)
    shape = COLOUR_MARKS[name]
    r = w / 2 - 5
    shape(p, w / 2, h / 2 + 1, r, 3.5, (0, 0, 0, 70))
    shape(p, w / 2, h / 2, r, 3, MARK_OUTLINE)
    shape(p, w / 2, h / 2, r, 0, MARK_INK)
    return p.result()


# ---------------------------------------------------------------------------
# All the pictures
# ---------------------------------------------------------------------------
def make_images(out):
    print("letter keys", flush=True)
    for i in range(26):
        c = RAINBOW[i % len(RAINBOW)]
        ch = chr(ord("A") + i)
        out.png("AtoZ_up_Bnt_btu_%d.png" % (i + 1), key(LETTER_KEY, c, ch, text_size=40))
        out.png("AtoZ_Down_btu_%d.png" % (i + 1), key(LETTER_KEY, c, ch, True, text_size=40))
    out.png("Spell_hint_glow.png", hint_glow())

    print("word pictures", flush=True)
    for i, word in enumerate(WORDS):
        art = word_art(word)
        out.png("AtoZ_Used_Main_img%d.png" % (i + 1), soft_shadow(fit(art, *PICTURE, margin=8), 5, (0, 4), 70))
        out.png("level3_img_1_small_%d.png" % (i + 1), fit(art, *SMALL_PICTURE, margin=4))

    print("answer cards", flush=True)
    card_colours = ["#FF5A5F", "#3D8BFF", "#43C465", "#FF9F1C"]
    for k, c in enumerate(card_colours):
        out.png("Used_button_%d.png" % (k + 1), card_button(c, False))
        out.png("Used_button_%d_1.png" % (k + 1), card_button(c, True))

    print("number keys and pictures", flush=True)
    for n in range(1, 21):
        c = RAINBOW[(n - 1) % len(RAINBOW)]
        out.png("main_number_B_%d.png" % n, key(NUMBER_KEY, c, str(n), text_size=40))
        out.png("ing_number_down_%d.png" % n, key(NUMBER_KEY, c, str(n), True, text_size=40))
        out.png("img_number_%d.png" % (n + 1), number_picture(n))
    for n in range(1, 11):
        c = RAINBOW[(n - 1) % len(RAINBOW)]
        out.png("big_main_number_%d.png" % n, key(BIG_KEY, c, str(n), text_size=62))
        out.png("big_main_number__down_%d.png" % n, key(BIG_KEY, c, str(n), True, text_size=62))

    print("colour quiz", flush=True)
    for b, (name, c) in enumerate(COLOURS, start=1):
        out.png("color_Btn_%d.png" % b, colour_key(c, False))
        out.png("color_Btn_Down_%d.png" % b, colour_key(c, True))
    for b, (name, _) in enumerate(COLOURS, start=1):
        out.png("Colour_Mark_%d.png" % b, colour_mark(name))
    for n, (name, e) in enumerate(COLOUR_OBJECTS, start=1):
        out.png("img_color_Used_%d.png" % n, soft_shadow(fit(emoji(e), *COLOR_PICTURE, margin=8), 5, (0, 4), 70))

    print("frame, menus and buttons", flush=True)
    out.jpg("play_area_Bg.jpg", play_area_background())
    out.png("compurer.png", monitor())
    out.jpg("main_Screen.jpg", main_background())
    out.png("title.png", title_art(*TITLE, plate=True))
    out.png("paly_btne.png", round_button(PLAY, "#43C465", icon_play, ring="#FFD21F"))
    out.jpg("Level_Scren_bg.jpg", level_background())
    for n in range(1, 8):
        out.png("Choose_Level%d.png" % n, level_button(n))
    # the previous-page arrow (left side of the screen) points left
    out.png("Right_arrow.png", round_button(ARROW, "#43C465", icon_arrow("left")))
    out.png("Left_arrow.png", round_button(ARROW, "#43C465", icon_arrow("right")))
    out.png("PlayareaHomeBtn.png", round_button(HOME, "#FF7A3D", icon_home))
    out.png("Setting_Setting.png", round_button(SETTING, "#FF9F1C", icon_hole("#FF9F1C")))
    out.png("Setting_Menu.png", round_button(SETTING, "#9A5BF5", icon_menu))
    out.png("Setting_Sound-On.png", round_button(SETTING, "#43C465",
                                                 lambda p, x, y, r: icon_speaker(p, x, y, r, True)))
    out.png("Setting_Sound-Off.png", round_button(SETTING, "#9E9E9E",
                                                  lambda p, x, y, r: icon_speaker(p, x, y, r, False)))
    out.png("Setting_More.png", round_button(SETTING, "#3D8BFF", icon_more))
    out.png("Setting_Share.png", round_button(SETTING, "#1FC1C1", icon_share))
    out.png("Setting_Rate-Us.png", round_button(SETTING, "#FFC21A", icon_star))

    print("rate-us popup", flush=True)
    out.png("black_bg.png", Image.new("RGBA", SCREEN, (0, 0, 0, 160)))
    out.png("rate_popup.png", rate_popup())
    out.png("rate_title.png", rate_title())
    out.png("rate_us.png", pill_button("Rate", "#43C465", icon=icon_star))
    # a star and a clock: the two buttons differ by more than their colour
    out.png("cancel.png", pill_button("Later", "#FF5A5F", icon=icon_clock))

    print("loading screen", flush=True)
    out.png("Loading_Background.png", loading_background())
    out.png("Cloud-1.png", cloud(300, 140, 0))
    out.png("Cloud-2.png", cloud(210, 100, 2))  # leaves at x 1133: must be < 218 px wide
    out.png("Cloud-3.png", cloud(260, 120, 4))
    for k in (1, 2, 3):
        out.png("Tree-%d.png" % k, tree(k))
    for f in range(5):
        out.png("Bird-%d.png" % (f + 1), bird(f))
    out.png("Loding_Salon_Title.png", title_art(*LOADING_TITLE, plate=False))
    for f in range(1, 5):
        out.png("Loading-%d.png" % f, loading_label(f))
    for f in range(10):
        out.png("boy%d.png" % (f + 1), child("boy", f))
        out.png("girl%d.png" % (f + 1), child("girl", f))
