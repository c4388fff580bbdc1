"""The font copy and assets/LICENSES.md."""

import shutil
import textwrap

from .content import COLOUR_OBJECTS, WORDS, WORD_ART
from .draw import ANDIKA


def copy_font(out):
    shutil.copyfile(ANDIKA, out.path("Bobbleboddy.ttf"))
    out.done("Bobbleboddy.ttf")


OFL = """\
SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007

PREAMBLE
The goals of the Open Font License (OFL) are to stimulate worldwide
development of collaborative font projects, to support the font creation
efforts of academic and linguistic communities, and to provide a free and
open framework in which fonts may be shared and improved in partnership
with others.

The OFL allows the licensed fonts to be used, studied, modified and
redistributed freely as long as they are not sold by themselves. The
fonts, including any derivative works, can be bundled, embedded,
redistributed and/or sold with any software provided that any reserved
names are not used by derivative works. The fonts and derivatives,
however, cannot be released under any other type of license. The
requirement for fonts to remain under this license does not apply
to any document created using the fonts or their derivatives.

DEFINITIONS
"Font Software" refers to the set of files released by the Copyright
Holder(s) under this license and clearly marked as such. This may
include source files, build scripts and documentation.

"Reserved Font Name" refers to any names specified as such after the
copyright statement(s).

"Original Version" refers to the collection of Font Software components as
distributed by the Copyright Holder(s).

"Modified Version" refers to any derivative made by adding to, deleting,
or substituting -- in part or in whole -- any of the components of the
Original Version, by changing formats or by porting the Font Software to a
new environment.

"Author" refers to any designer, engineer, programmer, technical
writer or other person who contributed to the Font Software.

PERMISSION & CONDITIONS
Permission is hereby granted, free of charge, to any person obtaining
a copy of the Font Software, to use, study, copy, merge, embed, modify,
redistribute, and sell modified and unmodified copies of the Font
Software, subject to the following conditions:

1) Neither the Font Software nor any of its individual components,
in Original or Modified Versions, may be sold by itself.

2) Original or Modified Versions of the Font Software may be bundled,
redistributed and/or sold with any software, provided that each copy
contains the above copyright notice and this license. These can be
included either as stand-alone text files, human-readable headers or
in the appropriate machine-readable metadata fields within text or
binary files as long as those fields can be easily viewed by the user.

3) No Modified Version of the Font Software may use the Reserved Font
Name(s) unless explicit written permission is granted by the corresponding
Copyright Holder. This restriction only applies to the primary font name as
presented to the users.

4) The name(s) of the Copyright Holder(s) or the Author(s) of the Font
Software shall not be used to promote, endorse or advertise any
Modified Version, except to acknowledge the contribution(s) of the
Copyright Holder(s) and the Author(s) or with their explicit written
permission.

5) The Font Software, modified or unmodified, in part or in whole,
must be distributed entirely under this license, and must not be
distributed under any other license. The requirement for fonts to
remain under this license does not apply to any document created
using the Font Software.

TERMINATION
This license becomes null and void if any of the above conditions are
not met.

DISCLAIMER
THE FONT SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO ANY WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT
OF COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL THE
COPYRIGHT HOLDER BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR CONSEQUENTIAL
DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
FROM, OUT OF THE USE OR INABILITY TO USE THE FONT SOFTWARE OR FROM
OTHER DEALINGS IN THE FONT SOFTWARE.
"""


def bullet(text):
    return textwrap.fill(text, 78, initial_indent="- ", subsequent_indent="  ")


def write_licences(out):
    emoji_words = [w for w in WORDS if not WORD_ART[w].startswith("draw:")]
    drawn_words = [w for w in WORDS if WORD_ART[w].startswith("draw:")]
    text = """\
# Licences of the assets

Every file in this folder is made by `tools/make-assets` (run it from the top
of the repository; `tools/check-assets` checks that the committed files match
what it makes). The pictures are drawn with Pillow, the voices are spoken by
festival with the HTS voice `cmu_us_slt_arctic_hts` (package
festvox-us-slt-hts), and the sounds and music are synthesised with
sox and encoded with lame. Two fonts are used; both are under the SIL Open
Font License 1.1, whose full text is at the end of this file.

## Andika Bold (SIL International), SIL OFL 1.1

Copyright (c) 2004-2022 SIL International, with Reserved Font Names "Andika"
and "SIL". From the Debian package fonts-sil-andika.

- `Bobbleboddy.ttf` is an unmodified copy of Andika Bold (only the file name
  differs, which the game asks for; the font inside still calls itself
  Andika). It is redistributed under the OFL.
- The lettering of all drawn pictures uses it: the letter and number keys
  (`AtoZ_up_Bnt_btu_*`, `AtoZ_Down_btu_*`, `main_number_B_*`,
  `ing_number_down_*`, `big_main_number_*`, `big_main_number__down_*`), the
  number pictures (`img_number_*`), the level buttons (`Choose_Level*`), the
  titles (`title.png`, `Loding_Salon_Title.png`), `Loading-*.png`, the
  rate-us images (`rate_title.png`, `rate_us.png`, `cancel.png`) and the
  letters on `main_Screen.jpg` and `play_area_Bg.jpg`. Pictures made with a
  font are documents under the OFL, not fonts, and carry no restriction.

## Noto Color Emoji (Google), SIL OFL 1.1

Copyright 2013-2017 Google Inc. From the Debian package fonts-noto-color-emoji.
Its colour bitmaps were scaled and placed into pictures:

%s
%s
- the drawings on `Choose_Level2.png`, `Choose_Level3.png`,
  `Choose_Level6.png` and `Choose_Level7.png`.

%s

## Everything else

The other pictures, all sounds, the music and `like.plist` are made from
nothing by `tools/make-assets` for this project.

## SIL Open Font License 1.1

```
%s```
""" % (bullet("`AtoZ_Used_Main_img*.png` and `level3_img_1_small_*.png` for %s;"
               % ", ".join(emoji_words)),
       bullet("`img_color_Used_1.png` to `img_color_Used_10.png` (%s);"
              % ", ".join(n for n, _ in COLOUR_OBJECTS)),
       textwrap.fill("The pictures for %s are drawn by the generator itself."
                     % ", ".join(drawn_words), 78), OFL)
    with open(out.path("LICENSES.md"), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    out.done("LICENSES.md")
