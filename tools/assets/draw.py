"""Drawing helpers shared by every picture: sizes, colours, fonts, emoji,
gradients and the supersampling pen."""

import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

# ---------------------------------------------------------------------------
# Sizes of the pictures, in pixels. The game draws everything at scale 0.9 to
# 1.0 in a 1024 x 768 design space, and the key points of its keyboards are
# fixed, so these sizes decide how the keys tile and where they can be hit.
# ---------------------------------------------------------------------------
SCREEN = (1024, 768)
# The key sizes are the largest (by area) whose touch boxes, at the game's
# key points and scales, neither overlap nor touch and stay on the deck
# (tests/assets checks this): one pixel more either way breaks that.
LETTER_KEY = (107, 48)      # A-Z, shown at 0.95: O/U are 46 apart, P/Q 107
NUMBER_KEY = (107, 50)      # 1..20, shown at 0.95: its third row stands level
BIG_KEY = (141, 79)         # 1..10, shown at 0.95: 5/10 are 76 apart, 6 near the deck's edge
COLOR_KEY = (152, 82)       # colour buttons, shown at 0.9
PICTURE = (184, 184)        # word pictures, also the counting objects
SMALL_PICTURE = (128, 128)  # pictures inside the answer cards
ANSWER_CARD = (176, 196)    # picture sits 22 px above the card's centre
NUMBER_PICTURE = (184, 184)
COLOR_PICTURE = (220, 220)
MONITOR = (860, 680)        # centred at (517, 419)
MONITOR_CENTRE = (517, 419)
LEVEL_BUTTON = (560, 440)
ARROW = (104, 104)
HOME = (100, 100)
SETTING = (86, 86)
PLAY = (300, 300)
TITLE = (620, 290)
LOADING_TITLE = (640, 260)
LOADING_LABEL = (320, 90)
CHILD = (132, 250)
BIRD = (80, 62)
PARTICLE = (48, 48)
COLOUR_MARK = (46, 46)      # drawn over a colour button's paint, shown at 0.9

SS = 4  # supersampling factor for anti-aliased drawing

def rgb(c, a=255):
    if isinstance(c, tuple):
        return c if len(c) == 4 else c + (a,)
    c = c.lstrip("#")
    return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), a)


def mix(c1, c2, t):
    a, b = rgb(c1), rgb(c2)
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def darker(c, t=0.25):
    return mix(c, (0, 0, 0, rgb(c)[3]), t)


def lighter(c, t=0.3):
    return mix(c, (255, 255, 255, rgb(c)[3]), t)


def alpha(c, a):
    return rgb(c)[:3] + (a,)


def luminance(c):
    """Relative luminance (WCAG) of a colour."""
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b, _ = rgb(c)
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(c1, c2):
    """WCAG contrast ratio of two colours (1 to 21)."""
    a, b = luminance(c1), luminance(c2)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


# Text and its outline keep at least this contrast (WCAG AA asks 4.5:1; the
# margin covers anti-aliasing and JPEG).
TEXT_CONTRAST = 4.8


def ink(colour, against):
    """colour, darkened in steps of 5 % just enough to reach TEXT_CONTRAST
    against `against`: text keeps its hue and becomes readable."""
    for k in range(21):
        c = darker(colour, k * 0.05)
        if contrast(c, against) >= TEXT_CONTRAST:
            return c
    return darker(colour, 1.0)


def find_font(pattern, expect):
    """Finds a system font file through fontconfig."""
    out = subprocess.run(["fc-match", "-f", "%{file}", pattern],
                         capture_output=True, text=True, check=True).stdout
    if expect.lower() not in os.path.basename(out).lower():
        sys.exit("make-assets: font %r not found (fc-match gave %r)" % (pattern, out))
    return out


ANDIKA = find_font("Andika:style=Bold", "Andika-Bold")
EMOJI = find_font("Noto Color Emoji", "NotoColorEmoji")

_fonts = {}


def font(size):
    size = max(1, round(size))
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(ANDIKA, size)
    return _fonts[size]


_emoji_font = None
_emoji_cache = {}


def emoji(ch):
    """The emoji as a tightly cropped RGBA bitmap (at most 136 x 128)."""
    global _emoji_font
    if ch not in _emoji_cache:
        if _emoji_font is None:
            _emoji_font = ImageFont.truetype(EMOJI, 109)  # the only size it has
        im = Image.new("RGBA", (200, 180), (0, 0, 0, 0))
        ImageDraw.Draw(im).text((20, 20), ch, font=_emoji_font, embedded_color=True)
        box = im.getbbox()
        if box is None:
            sys.exit("make-assets: the emoji font has no glyph for %r" % ch)
        _emoji_cache[ch] = im.crop(box)
    return _emoji_cache[ch]


def fit(im, w, h, margin=0):
    """Scales im to fit into w x h (less a margin) and centres it there."""
    iw, ih = im.size
    k = min((w - 2 * margin) / iw, (h - 2 * margin) / ih)
    nw, nh = max(1, round(iw * k)), max(1, round(ih * k))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(im.resize((nw, nh), Image.LANCZOS), ((w - nw) // 2, (h - nh) // 2))
    return out


def vgradient(w, h, stops):
    """A vertical gradient through [(t, colour), ...], t from 0 (top) to 1."""
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                px[0, y] = mix(c0, c1, (t - t0) / max(1e-9, t1 - t0))
                break
    return col.resize((w, h), Image.NEAREST)


def radial(w, h, inner, outer, cx=0.5, cy=0.5, r=0.75):
    """A radial gradient, inner colour at (cx, cy), outer colour at radius r·w."""
    g = Image.radial_gradient("L")  # 256 x 256, 0 in the middle, 255 at the rim
    size = round(2 * r * w)
    g = g.resize((size, size), Image.BILINEAR)
    mask = Image.new("L", (w, h), 255)
    mask.paste(g, (round(cx * w - size / 2), round(cy * h - size / 2)))
    out = Image.new("RGBA", (w, h), rgb(outer))
    out.paste(Image.new("RGBA", (w, h), rgb(inner)), (0, 0), mask.point(lambda v: 255 - v))
    return out


# Texts drawn while recording is on, by the picture they end up in:
# {id(picture): (picture, [(text, mask of its fill at the picture's size)])}.
# tools/check-contrast turns it on to find every text in the pack's pictures.
_recorded = None


def record_texts(on=True):
    global _recorded
    _recorded = {} if on else None


def texts_in(im):
    """The texts recorded for a picture that a Pen made ([] if none)."""
    if _recorded is None or id(im) not in _recorded:
        return []
    return _recorded[id(im)][1]


class Pen:
    """Draws in pixel units on a canvas SS times larger, for smooth edges.

    Every shape is blended over what is already there (plain ImageDraw would
    replace the pixels, alpha included).
    """

    def __init__(self, w, h, bg=(0, 0, 0, 0), ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.texts = []
        if isinstance(bg, Image.Image):
            self.img = bg.convert("RGBA").resize((w * ss, h * ss), Image.BICUBIC)
        else:
            self.img = Image.new("RGBA", (w * ss, h * ss), rgb(bg))

    def _layer(self, pts, pad, draw):
        s = self.ss
        xs = [p[0] * s for p in pts]
        ys = [p[1] * s for p in pts]
        x0 = max(0, int(min(xs) - pad * s - 2))
        y0 = max(0, int(min(ys) - pad * s - 2))
        x1 = min(self.img.width, int(max(xs) + pad * s + 3))
        y1 = min(self.img.height, int(max(ys) + pad * s + 3))
        if x1 <= x0 or y1 <= y0:
            return
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        draw(ImageDraw.Draw(layer), lambda x, y: (x * s - x0, y * s - y0))
        self.img.alpha_composite(layer, (x0, y0))

    @staticmethod
    def _c(c):
        return None if c is None else rgb(c)

    def rrect(self, box, r, fill=None, outline=None, width=0):
        x0, y0, x1, y1 = box
        r = max(0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))
        s = self.ss

        def draw(d, t):
            a, b = t(x0, y0), t(x1, y1)
            d.rounded_rectangle([a, b], radius=r * s, fill=self._c(fill),
                                outline=self._c(outline), width=round(width * s))
        self._layer([(x0, y0), (x1, y1)], width, draw)

    def ellipse(self, box, fill=None, outline=None, width=0):
        x0, y0, x1, y1 = box
        s = self.ss

        def draw(d, t):
            d.ellipse([t(x0, y0), t(x1, y1)], fill=self._c(fill),
                      outline=self._c(outline), width=round(width * s))
        self._layer([(x0, y0), (x1, y1)], width, draw)

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def poly(self, pts, fill=None, outline=None, width=0):
        s = self.ss

        def draw(d, t):
            d.polygon([t(*p) for p in pts], fill=self._c(fill))
            if outline is not None and width:
                q = [t(*p) for p in pts]
                d.line(q + [q[0]], fill=self._c(outline), width=round(width * s), joint="curve")
                for p in q:
                    rr = width * s / 2
                    d.ellipse([p[0] - rr, p[1] - rr, p[0] + rr, p[1] + rr], fill=self._c(outline))
        self._layer(pts, width, draw)

    def line(self, pts, fill, width):
        """A thick line with round joints and caps."""
        s = self.ss

        def draw(d, t):
            q = [t(*p) for p in pts]
            d.line(q, fill=self._c(fill), width=round(width * s), joint="curve")
            rr = width * s / 2
            for p in (q[0], q[-1]):
                d.ellipse([p[0] - rr, p[1] - rr, p[0] + rr, p[1] + rr], fill=self._c(fill))
        self._layer(pts, width, draw)

    def arc(self, box, start, end, fill, width):
        x0, y0, x1, y1 = box
        s = self.ss

        def draw(d, t):
            d.arc([t(x0, y0), t(x1, y1)], start, end, fill=self._c(fill), width=round(width * s))
        self._layer([(x0, y0), (x1, y1)], width, draw)

    def pie(self, box, start, end, fill):
        x0, y0, x1, y1 = box

        def draw(d, t):
            d.pieslice([t(x0, y0), t(x1, y1)], start, end, fill=self._c(fill))
        self._layer([(x0, y0), (x1, y1)], 0, draw)

    def chord(self, box, start, end, fill):
        x0, y0, x1, y1 = box

        def draw(d, t):
            d.chord([t(x0, y0), t(x1, y1)], start, end, fill=self._c(fill))
        self._layer([(x0, y0), (x1, y1)], 0, draw)

    def text(self, xy, s, size, fill, stroke=0, stroke_fill=None, anchor="mm"):
        """Text centred on xy (or as `anchor` says). Only opaque text is
        recorded (see record_texts): translucent text is a shadow or a
        wallpaper pattern, and text outlined in its own colour is a rim
        behind other text, none of them meant to be read."""
        f = font(size * self.ss)
        sw = round(stroke * self.ss)
        x, y = xy[0] * self.ss, xy[1] * self.ss
        box = ImageDraw.Draw(self.img).textbbox((x, y), s, font=f, anchor=anchor, stroke_width=sw)
        x0, y0 = max(0, int(box[0]) - 4), max(0, int(box[1]) - 4)
        x1, y1 = min(self.img.width, int(box[2]) + 5), min(self.img.height, int(box[3]) + 5)
        if x1 <= x0 or y1 <= y0:
            return
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        ImageDraw.Draw(layer).text((x - x0, y - y0), s, font=f, anchor=anchor, fill=rgb(fill),
                                   stroke_width=sw, stroke_fill=self._c(stroke_fill))
        self.img.alpha_composite(layer, (x0, y0))
        if _recorded is not None and rgb(fill)[3] == 255 and self._c(stroke_fill) != rgb(fill):
            mask = Image.new("L", self.img.size, 0)
            ImageDraw.Draw(mask).text((x, y), s, font=f, anchor=anchor, fill=255)
            self.texts.append((s, mask))

    def shadow_text(self, xy, s, size, fill, stroke, stroke_fill, drop=None, anchor="mm"):
        """Lettering with an outline and a soft dark drop below it."""
        dx, dy = drop if drop is not None else (0, size * 0.06)
        self.text((xy[0] + dx, xy[1] + dy), s, size, (0, 0, 0, 70), stroke, (0, 0, 0, 70), anchor)
        self.text(xy, s, size, fill, stroke, stroke_fill, anchor)

    def paste(self, im, xy, size=None):
        """Pastes an RGBA picture with its top-left corner at xy (pixel units)."""
        if size is None:
            size = im.size
        big = im.resize((round(size[0] * self.ss), round(size[1] * self.ss)), Image.LANCZOS)
        self.img.alpha_composite(big, (round(xy[0] * self.ss), round(xy[1] * self.ss)))

    def paste_fit(self, im, box):
        """Pastes im scaled to fit into box, centred."""
        x0, y0, x1, y1 = box
        k = min((x1 - x0) / im.width, (y1 - y0) / im.height)
        w, h = im.width * k, im.height * k
        self.paste(im, (x0 + (x1 - x0 - w) / 2, y0 + (y1 - y0 - h) / 2), (w, h))

    def star(self, cx, cy, r, fill, inner=0.48, points=5, rot=-90, outline=None, width=0):
        pts = []
        for i in range(points * 2):
            rr = r if i % 2 == 0 else r * inner
            a = math.radians(rot + i * 180 / points)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts, fill, outline, width)

    def heart(self, cx, cy, r, fill):
        pts = []
        for i in range(64):
            t = 2 * math.pi * i / 64
            x = 16 * math.sin(t) ** 3
            y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
            pts.append((cx + x * r / 17, cy - y * r / 17))
        self.poly(pts, fill)

    def result(self, size=None):
        im = self.img.resize(size or (self.w, self.h), Image.LANCZOS)
        if _recorded is not None and self.texts:
            _recorded[id(im)] = (im, [(s, m.resize(im.size, Image.LANCZOS))
                                      for s, m in self.texts])
        return im


def soft_shadow(im, radius=6, offset=(0, 5), opacity=90):
    """im with a blurred dark copy of its shape below it, on the same canvas."""
    a = im.getchannel("A").filter(ImageFilter.GaussianBlur(radius))
    a = a.point(lambda v: v * opacity // 255)
    sh = Image.new("RGBA", im.size, (0, 0, 0, 0))
    sh.putalpha(a)
    out = Image.new("RGBA", im.size, (0, 0, 0, 0))
    out.alpha_composite(sh, offset)
    out.alpha_composite(im)
    return out
