"""Known desktop pictures for the end-to-end tests and for tools/run.

Every picture is deterministic: smooth gradients (many colours, so depth conversions show),
flat UI-like panels, framed boxes with 1-pixel borders (targets for the automatic selection)
and a fine checker that makes any off-by-one in a capture visible.
"""
import sys

from PIL import Image, ImageDraw

# Framed boxes: (left, top, right, bottom) of the border's outer edge, inclusive-exclusive.
BOXES = [(420, 120, 700, 330), (760, 160, 1000, 260), (120, 460, 380, 700)]


def make(width=1280, height=800, variant=0):
    img = Image.new("RGB", (width, height))
    px = img.load()
    for y in range(height):
        for x in range(width):
            px[x, y] = ((x * 255) // max(1, width - 1) ^ (variant * 40 & 0xFF),
                        (y * 255) // max(1, height - 1),
                        ((x + y + variant * 64) * 3) & 0xFF)
    draw = ImageDraw.Draw(img)
    # Flat panels with a border, like windows of a desktop.
    for (l, t, r, b) in BOXES:
        draw.rectangle((l, t, r - 1, b - 1), fill=(236, 233, 216), outline=(0, 0, 0))
    # A checker of single pixels: a capture shifted by one shows at once.
    for y in range(40, 80):
        for x in range(40, 200):
            px[x, y] = (255, 255, 255) if (x + y) % 2 else (0, 0, 128)
    # Marker of the variant, so a fresh grab is told apart from an old one.
    draw.rectangle((1100, 600, 1200, 700), fill=[(200, 30, 30), (30, 160, 30), (30, 30, 200)][variant % 3])
    return img


def grain(width=1280, height=800, amplitude=6, seed=7):
    """Picture 0 under camera-like grain: every pixel off its neighbours by up to `amplitude`
    levels, as in a photograph, so a JPEG of it has small coefficients in every block."""
    import random

    from PIL import ImageChops
    spread = bytes(128 - amplitude + b % (2 * amplitude + 1) for b in range(256))
    noise = random.Random(seed).randbytes(width * height * 3).translate(spread)
    return ImageChops.add(make(width, height, 0), Image.frombytes("RGB", (width, height), noise), offset=-128)


def coordinates(width=1280, height=800, inverted=False):
    """Every pixel tells where it is: red and green the low bytes of x and y, blue their high bits
    (up to 4096 x 4096); `inverted`: each channel v as 255 - v, so every pixel differs."""
    import numpy
    x = numpy.arange(width, dtype=numpy.uint32)[None, :]
    y = numpy.arange(height, dtype=numpy.uint32)[:, None]
    planes = numpy.broadcast_arrays(x & 255, y & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4))
    pixels = numpy.stack(planes, axis=-1).astype(numpy.uint8)
    return Image.fromarray(255 - pixels if inverted else pixels, "RGB")


def coordinate_pixel(x, y):
    return (x & 255, y & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4))


if __name__ == "__main__":
    out = sys.argv[1]
    w, h = (int(v) for v in (sys.argv[2] if len(sys.argv) > 2 else "1280x800").split("x"))
    variant = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    make(w, h, variant).save(out)
