#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Small files that claim big pictures (bombs) and cut ones, of each type,
through the command-line converter: each must cost no more resident memory
than the pixels it holds do, plus 64 MiB.

usage: hostile_files.py PIXOLET-CONVERT

An accepted file may hold its output (2 bytes a pixel for RAW words; 4 where
the picture is composited whole, as a GIF's screen is); a refused one, the
rows it held and no more. The peak is the child's own (wait4's ru_maxrss):
a limit on address space (setrlimit) would count the pages of a picture's
block that are reserved but never written, which are what keeps a cut file
cheap. The JPEG and WebP files are made by cjpeg and cwebp (Debian's
libjpeg-turbo-progs and webp), and left out where those are missing (but
in CI, where their absence fails the test). The
file makers serve bench/bombs too, at larger sizes.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

MIB = 1 << 20


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(path, w, h, interlaced=False, rows_held=None):
    """A grey 8-bit PNG of zeros; with rows_held, only that many rows' data
    and no end."""
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 1 if interlaced else 0)
    z = zlib.compressobj(9)
    out = []
    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            pw, ph = (w - x0 + dx - 1) // dx, (h - y0 + dy - 1) // dy
            if pw and ph:
                row = bytes(pw + 1)
                out += [z.compress(row) for _ in range(ph)]
    else:
        row = bytes(w + 1)
        out += [z.compress(row) for _ in range(h if rows_held is None else rows_held)]
    out.append(z.flush(zlib.Z_FULL_FLUSH if rows_held is not None else zlib.Z_FINISH))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", b"".join(out)))
        if rows_held is None:
            f.write(chunk(b"IEND", b""))


def tiff(path, w, h, rows_per_strip=64, strips_held=None):
    """A grey 8-bit deflate TIFF whose strips are all the same few bytes of
    zeros; with strips_held, the strips past it lie beyond the file's end."""
    blob = zlib.compress(bytes(w * rows_per_strip), 9)
    strips = (h + rows_per_strip - 1) // rows_per_strip
    entries = 10
    offsets_at = 8 + 2 + entries * 12 + 4
    counts_at = offsets_at + 4 * strips
    blob_at = counts_at + 4 * strips
    beyond = blob_at + len(blob) + MIB
    held = strips if strips_held is None else strips_held
    offsets = b"".join(struct.pack("<I", blob_at if i < held else beyond) for i in range(strips))

    def entry(tag, kind, count, value):
        return struct.pack("<HHII", tag, kind, count, value)

    ifd = struct.pack("<H", entries) + b"".join([
        entry(256, 4, 1, w), entry(257, 4, 1, h), entry(258, 3, 1, 8), entry(259, 3, 1, 8),
        entry(262, 3, 1, 1), entry(273, 4, strips, offsets_at), entry(277, 3, 1, 1),
        entry(278, 4, 1, rows_per_strip), entry(279, 4, strips, counts_at), entry(284, 3, 1, 1),
    ]) + struct.pack("<I", 0)
    with open(path, "wb") as f:
        f.write(b"II*\x00" + struct.pack("<I", 8) + ifd + offsets + struct.pack("<I", len(blob)) * strips + blob)


def bmp_rle(path, w, h):
    """An 8-bit RLE BMP whose data ends its picture at once."""
    palette = bytes(4 * 256)
    data = b"\x00\x01"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data)


def bmp_cut(path, w, h, rows_held):
    """A 24-bit BMP whose file ends after rows_held of its rows."""
    stride = (w * 3 + 3) // 4 * 4
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54) + info + bytes(stride * rows_held))


def gif_screen(path, w, h):
    """A GIF whose screen is w x h, holding one pixel."""
    lzw = bytes([0x02, 0x02, 0x44, 0x01, 0x00])  # code size 2: clear, 0, end
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80, 0, 0) + bytes(6) +
                b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + lzw + b"\x3b")


def gif_cut(path, w, h):
    """A GIF of one w x h frame whose data ends after a few pixels."""
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80, 0, 0) + bytes(6) +
                b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + bytes([0x02, 0x02, 0x44, 0x01]))


def ppm_cut(path, w, h, rows_held):
    """A PPM whose file ends after rows_held of its rows."""
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(3 * w * rows_held))


def pgm_zeros(path, w, h):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        row = bytes(w)
        for _ in range(h):
            f.write(row)


def jpeg_segments(data):
    i, segments = 2, []
    while i < len(data):
        code = data[i + 1]
        if code == 0xD9:
            break
        j = i + 2 + (data[i + 2] << 8 | data[i + 3])
        if code == 0xDA:  # the scan's data runs to the next marker that is not a restart
            while not (data[j] == 0xFF and data[j + 1] != 0 and not 0xD0 <= data[j + 1] <= 0xD7):
                j += 1
        segments.append((code, data[i:j]))
        i = j
    return segments


def jpeg_scans(path, pgm, work):
    """A grey progressive JPEG of 442 legal scans, one bit of one coefficient
    each (cjpeg writes at most 100 a file: five files' scans spliced)."""
    out, scans = [b"\xff\xd8"], 0
    for n in range(5):
        script = ["0: 0 0 0 0;"]
        for k in range(1 + 13 * n, min(64, 1 + 13 * (n + 1))):
            script.append("0: %d %d 0 6;" % (k, k))
            script += ["0: %d %d %d %d;" % (k, k, a, a - 1) for a in range(6, 0, -1)]
        name = os.path.join(work, "scans.txt")
        with open(name, "w") as f:
            f.write("\n".join(script) + "\n")
        part = os.path.join(work, "part.jpg")
        subprocess.run(["cjpeg", "-scans", name, "-outfile", part, pgm], check=True)
        with open(part, "rb") as f:
            segments = jpeg_segments(f.read())
        first_scan = next(i for i, (code, _) in enumerate(segments) if code == 0xDA)
        # The first file whole; of the others, the tables and scans after their DC scan.
        kept = segments if n == 0 else [s for s in segments[first_scan + 1:] if s[0] in (0xC4, 0xDA, 0xDD)]
        out += [data for _, data in kept]
        scans += sum(1 for code, _ in kept if code == 0xDA)
        os.remove(part)
        os.remove(name)
    out.append(b"\xff\xd9")
    with open(path, "wb") as f:
        f.write(b"".join(out))
    return scans


def cut(path, source, fraction):
    """The first `fraction` of the file `source`."""
    with open(source, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:int(len(data) * fraction)])


def make_files(work, side, claim):
    """(name, path, the resident bytes it may cost beyond 64 MiB, whether it
    is written) for each file, made in `work`: bombs of side x side, cut
    files claiming claim x claim."""
    files = []

    def add(name, allowed, written, make, *args):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            make(path, *args)
        files.append((name, path, allowed, written))

    pixels = side * side
    add("bomb.png", 2 * pixels, True, png, side, side)
    add("bomb-interlaced.png", 2 * pixels, True, png, side, side, True)
    add("cut.png", 4 * claim * 50, False, png, claim, claim, False, 50)
    add("bomb.tif", 2 * pixels, True, tiff, side, side)
    add("cut.tif", 4 * claim * 64 * 10, False, tiff, claim, claim, 64, 10)
    add("bomb-rle.bmp", 2 * pixels, True, bmp_rle, side, side)
    add("cut.bmp", 4 * claim * 50, False, bmp_cut, claim, claim, 50)
    add("bomb-screen.gif", 4 * pixels, True, gif_screen, side, side)
    add("cut.gif", 4 * claim, False, gif_cut, claim, claim)
    add("cut.ppm", 4 * claim * 50, False, ppm_cut, claim, claim, 50)
    pgm = os.path.join(work, "zeros.pgm")
    for tool in ("cjpeg", "cwebp"):
        if os.environ.get("CI") and not shutil.which(tool):
            raise SystemExit("%s is missing: make test installs it" % tool)
    if shutil.which("cjpeg") or shutil.which("cwebp"):
        pgm_zeros(pgm, side, side)
    if shutil.which("cjpeg"):
        # A progressive file holds its coefficients whole: 2 bytes a pixel of grey.
        add("bomb-progressive.jpg", 2 * pixels, True,
            lambda p: subprocess.run(["cjpeg", "-progressive", "-outfile", p, pgm], check=True))
        add("bomb-scans.jpg", 2 * pixels, False, jpeg_scans, pgm, work)
        # Cut within its first scan, a fifth of the file: at most a quarter of its rows.
        add("cut-progressive.jpg", 2 * pixels // 4, False, cut, os.path.join(work, "bomb-progressive.jpg"), 0.1)
    if shutil.which("cwebp"):
        for kind, flags in (("lossless", ["-lossless"]), ("lossy", [])):
            # libwebp's lossless decoder holds the picture whole, 4 bytes a pixel.
            add("bomb-%s.webp" % kind, (4 if kind == "lossless" else 2) * pixels, True,
                lambda p, f=flags: subprocess.run(["cwebp", "-quiet"] + f + [pgm, "-o", p], check=True))
        # Cut halfway: at most half its rows.
        add("cut-lossy.webp", pixels, False, cut, os.path.join(work, "bomb-lossy.webp"), 0.5)
    if os.path.exists(pgm):
        os.remove(pgm)
    return files


def peak(command):
    """The child's exit status and peak resident bytes."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
    return child.returncode, usage.ru_maxrss * 1024


def main():
    convert = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    failures = 0
    try:
        # 8192 x 8192 bombs: 128 MiB of RAW words, so that a second copy of
        # the picture shows; cut files claim 16000 x 16000.
        files = make_files(work, 8192, 16000)
        out = os.path.join(work, "out.raw")
        for name, path, allowed, written in files:
            status, resident = peak([convert, "-q", "-o", out, path])
            wrote = os.path.exists(out)
            if wrote:
                os.remove(out)
            verdict = "ok"
            if (status == 0) != written or wrote != written:
                verdict = "expected it %s, exit status %d" % ("written" if written else "refused", status)
            elif resident > allowed + 64 * MIB:
                verdict = "costs more than %d MiB" % ((allowed + 64 * MIB) // MIB)
            print("%-24s %8d bytes  %5d MiB  %s" % (name, os.path.getsize(path), resident // MIB, verdict))
            failures += verdict != "ok"
    finally:
        shutil.rmtree(work)
    print("%d passed, %d failed" % (len(files) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
