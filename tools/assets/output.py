"""The output folder: writes pictures reproducibly and counts the files."""

import os

from PIL import Image


class Out:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def path(self, name):
        return os.path.join(self.folder, name)

    def png(self, name, im):
        im = im.convert("RGBA")
        # Fully transparent pixels carry no colour; zeroing it helps the
        # compression and keeps the files stable.
        if im.getextrema()[3][0] == 0:
            clear = Image.new("RGBA", im.size, (0, 0, 0, 0))
            im = Image.composite(im, clear, im.getchannel("A"))
        if im.getextrema()[3][0] == 255:
            im = im.convert("RGB")
        im.save(self.path(name), "PNG", optimize=True)
        self.done(name)

    def jpg(self, name, im):
        im.convert("RGB").save(self.path(name), "JPEG", quality=85, optimize=True,
                               subsampling="4:2:0")
        self.done(name)

    def done(self, name):
        self.count += 1
        print("  %s" % name, flush=True)
