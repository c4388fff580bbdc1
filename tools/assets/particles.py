"""The star particle: its picture and the emitter file that uses it."""

from .draw import PARTICLE, Pen


def particle():
    w, h = PARTICLE
    p = Pen(w, h)
    p.circle(w / 2, h / 2, w / 2 - 1, fill=(255, 255, 255, 40))
    p.star(w / 2, h / 2 + 1.5, w / 2 - 3, "#FFFFFF", inner=0.5, outline="#FFFFFF", width=3)
    return p.result()


# A short burst of stars from one point: 60 stars in 0.15 s, gone after ~1 s.
LIKE = [
    ("textureFileName", "string", "like_particle.png"),
    ("maxParticles", "integer", 60),
    ("duration", "real", 0.15),
    ("emissionRate", "real", 400),
    ("lifespan", "real", 0.8),
    ("lifespanVariance", "real", 0.2),
    ("angle", "real", 90),
    ("angleVariance", "real", 180),
    ("speed", "real", 330),
    ("speedVariance", "real", 120),
    ("gravityX", "real", 0),
    ("gravityY", "real", -450),
    ("positionVarianceX", "real", 20),
    ("positionVarianceY", "real", 20),
    ("startSize", "real", 44),
    ("startSizeVariance", "real", 16),
    ("endSize", "real", 14),
    ("endSizeVariance", "real", 8),
    ("startColorRed", "real", 1.0),
    ("startColorGreen", "real", 0.75),
    ("startColorBlue", "real", 0.35),
    ("startColorAlpha", "real", 1.0),
    ("startColorVarianceRed", "real", 0.0),
    ("startColorVarianceGreen", "real", 0.25),
    ("startColorVarianceBlue", "real", 0.65),
    ("startColorVarianceAlpha", "real", 0.0),
    ("endColorRed", "real", 1.0),
    ("endColorGreen", "real", 1.0),
    ("endColorBlue", "real", 1.0),
    ("endColorAlpha", "real", 0.0),
    ("rotationStart", "real", 0),
    ("rotationStartVariance", "real", 180),
    ("rotationEnd", "real", 360),
    ("rotationEndVariance", "real", 180),
    ("blendAdditive", "integer", 0),
]


def write_plist(out):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for k, t, v in LIKE:
        if t == "real":
            v = repr(float(v))
        lines.append("    <key>%s</key>" % k)
        lines.append("    <%s>%s</%s>" % (t, v, t))
    lines += ["</dict>", "</plist>", ""]
    with open(out.path("like.plist"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
    out.done("like.plist")


def make_particles(out):
    out.png("like_particle.png", particle())
    write_plist(out)
