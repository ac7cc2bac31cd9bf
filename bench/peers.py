#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The conversions a user might do with Pillow instead, and the test inputs.

  peers.py pil-raw2bmp IN OUT W H    RAW (big-endian 5-6-5) to a 32-bit BMP
  peers.py pil-bmp2raw IN OUT        any BMP to RAW, each channel truncated
  peers.py make-bmp24 OUT N          an N x N 24-bit BMP of random pixels
  peers.py sync-cost FILE            seconds to sync a fresh copy of FILE (median of 3)
  peers.py pil-batch-raw2bmp DIR OUT W H   every DIR/*.raw to OUT/*.BMP in one process
  peers.py pil-batch-bmp2raw DIR OUT       every DIR/*.bmp to OUT/*.RAW in one process
  peers.py make-bmp24-set DIR N COUNT      COUNT N x N 24-bit BMPs of random pixels
  peers.py make-photo OUT.png OUT.jpg N    an N x N photo-like picture (smooth colour
                                           fields and grain) as PNG and JPEG (quality 90)
  peers.py make-photo-kinds DIR N          that picture as DIR/photo.gif (256 colours), .tif
                                           (LZW), .webp (quality 90), -lossless.webp, .ppm
  peers.py make-photo-set DIR W H COUNT    COUNT W x H crops of such a picture, as PNGs
  peers.py pil-batch-pic2raw DIR OUT       every DIR/*.png to OUT/*.RAW in one process
"""
import glob
import os
import statistics
import sys
import time

import numpy as np
from PIL import Image


def raw2bmp(src, dst, w, h):
    words = np.fromfile(src, dtype=">u2", count=w * h).reshape(h, w).astype(np.uint32)
    rgba = np.empty((h, w, 4), dtype=np.uint8)
    rgba[..., 0] = ((words >> 11) & 0x1F) << 3
    rgba[..., 1] = ((words >> 5) & 0x3F) << 2
    rgba[..., 2] = (words & 0x1F) << 3
    rgba[..., 3] = 255
    Image.fromarray(rgba, "RGBA").save(dst, "BMP")


def bmp2raw(src, dst):
    rgb = np.asarray(Image.open(src).convert("RGB"), dtype=np.uint16)
    words = ((rgb[..., 0] >> 3) << 11) | ((rgb[..., 1] >> 2) << 5) | (rgb[..., 2] >> 3)
    words.astype(">u2").tofile(dst)


def make_bmp24(dst, n):
    rng = np.random.default_rng(n)
    Image.fromarray(rng.integers(0, 256, (n, n, 3), dtype=np.uint8), "RGB").save(dst, "BMP")


def sync_cost(src):
    """What a save of this many bytes pays to have them on the disk."""
    data = open(src, "rb").read()
    dst = src + ".sync"
    times = []
    for _ in range(3):
        with open(dst, "wb") as f:
            f.write(data)
            f.flush()
            start = time.perf_counter()
            os.fdatasync(f.fileno())
            times.append(time.perf_counter() - start)
        os.unlink(dst)
    print(f"{statistics.median(times):.3f}")


def batch(src_dir, pattern, dst_dir, ext, convert):
    for src in sorted(glob.glob(os.path.join(src_dir, pattern))):
        stem = os.path.splitext(os.path.basename(src))[0]
        convert(src, os.path.join(dst_dir, stem + ext))


def photo(n, seed):
    """Smooth colour fields with grain, as a photo's pixels compress."""
    rng = np.random.default_rng(seed)
    coarse = Image.fromarray(rng.integers(0, 256, (24, 24, 3), dtype=np.uint8), "RGB")
    smooth = np.asarray(coarse.resize((n, n), Image.BICUBIC), dtype=np.int16)
    grain = rng.normal(0, 3, (n, n, 3)).astype(np.int16)
    return Image.fromarray(np.clip(smooth + grain, 0, 255).astype(np.uint8), "RGB")


def make_photo(png, jpg, n):
    picture = photo(n, n)
    picture.save(png, "PNG")
    picture.save(jpg, "JPEG", quality=90)


def make_photo_kinds(dst_dir, n):
    """The same photo as make_photo's in the other kinds the converter reads."""
    picture = photo(n, n)
    at = lambda name: os.path.join(dst_dir, name)
    picture.quantize(256).save(at("photo.gif"), "GIF")
    picture.save(at("photo.tif"), "TIFF", compression="tiff_lzw")
    picture.save(at("photo.webp"), "WEBP", quality=90)
    picture.save(at("photo-lossless.webp"), "WEBP", lossless=True)
    picture.save(at("photo.ppm"), "PPM")


def make_photo_set(dst_dir, w, h, count):
    big = photo(2048, 7)
    for i in range(count):
        x, y = (i * 97) % (2048 - w), (i * 61) % (2048 - h)
        big.crop((x, y, x + w, y + h)).save(os.path.join(dst_dir, "p%04d.png" % i), "PNG")


def make_bmp24_set(dst_dir, n, count):
    rng = np.random.default_rng(n)
    for i in range(count):
        Image.fromarray(rng.integers(0, 256, (n, n, 3), dtype=np.uint8), "RGB").save(
            os.path.join(dst_dir, "p%04d.bmp" % i), "BMP")


if __name__ == "__main__":
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "pil-raw2bmp":
        raw2bmp(args[0], args[1], int(args[2]), int(args[3]))
    elif cmd == "pil-bmp2raw":
        bmp2raw(args[0], args[1])
    elif cmd == "make-bmp24":
        make_bmp24(args[0], int(args[1]))
    elif cmd == "sync-cost":
        sync_cost(args[0])
    elif cmd == "pil-batch-raw2bmp":
        w, h = int(args[2]), int(args[3])
        batch(args[0], "*.raw", args[1], ".BMP", lambda s, d: raw2bmp(s, d, w, h))
    elif cmd == "pil-batch-bmp2raw":
        batch(args[0], "*.bmp", args[1], ".RAW", bmp2raw)
    elif cmd == "make-photo":
        make_photo(args[0], args[1], int(args[2]))
    elif cmd == "make-photo-kinds":
        make_photo_kinds(args[0], int(args[1]))
    elif cmd == "make-photo-set":
        make_photo_set(args[0], int(args[1]), int(args[2]), int(args[3]))
    elif cmd == "pil-batch-pic2raw":
        batch(args[0], "*.png", args[1], ".RAW", bmp2raw)
    elif cmd == "make-bmp24-set":
        make_bmp24_set(args[0], int(args[1]), int(args[2]))
    else:
        sys.exit(__doc__)
