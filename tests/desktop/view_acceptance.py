#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The RAW inspector on a real X server with a window manager, driven by
keys alone and judged from outside: its window's title, the files it
writes, a screenshot.

  view_acceptance.py PIXOLET-VIEW PIXOLET-CONVERT PICTURE.png [unittest options]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import DesktopCase, Program, wait_for  # noqa: E402

VIEW = CONVERT = PICTURE = None


class Viewer(Program):
    """The inspector started in `folder` with `args`."""

    def __init__(self, desktop, folder, args=()):
        self.d = desktop
        self.folder = folder
        self.proc = subprocess.Popen([VIEW, *args], cwd=folder, env=desktop.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        self.main = wait_for(lambda: next(iter(self.search("Pixolet RAW inspector$")), None), "the inspector's window")
        self.wait_active(self.main)

    def title(self):
        return self.d.x("xdotool", "getwindowname", str(self.main)).stdout.strip()

    def wait_title(self, start):
        return wait_for(lambda: self.title().startswith(start) and self.title(), "a title starting " + repr(start))


class ViewAcceptance(DesktopCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pixolet-view-")
        shutil.copy(PICTURE, os.path.join(self.folder, "shot.png"))
        subprocess.run([CONVERT, "-q", "--format", "rgb565le", "-o", "shot.raw", "shot.png"], cwd=self.folder,
                       check=True)
        self.v = None

    def tearDown(self):
        if self.v is not None:
            self.v.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.folder, name)

    def export_as(self, name):
        """File > Export by its key, the name typed into the file dialog."""
        self.v.key("ctrl+s")
        dialog = self.v.window("Export the picture")
        self.v.wait_active(dialog)
        self.v.type(self.file(name))
        self.v.key("Return")

    def assertSameFile(self, a, b):
        with open(self.file(a), "rb") as got, open(self.file(b), "rb") as want:
            self.assertEqual(got.read(), want.read())

    def test_opens_at_the_guess_and_follows_a_typed_width(self):
        self.v = Viewer(self.desktop, self.folder, ["shot.raw"])
        self.v.wait_title("shot.raw - 532 x 401 rgb565le - ")
        # The width box has the keyboard: a width typed redraws at once, the
        # height following from the length.
        self.v.key("ctrl+a")
        self.v.type("266")
        self.v.wait_title("shot.raw - 266 x 802 rgb565le - ")
        self.v.key("ctrl+q")
        self.assertEqual(self.v.exit_code(), 0)

    def test_exports_the_picture_as_the_converter_writes_it(self):
        self.v = Viewer(self.desktop, self.folder, ["shot.raw"])
        self.v.wait_title("shot.raw - 532 x 401 rgb565le - ")
        self.export_as("out.png")
        wait_for(lambda: os.path.exists(self.file("out.png")), "the exported picture")
        subprocess.run([CONVERT, "-q", "-s", "532x401", "--format", "rgb565le", "--to", "png", "-o", "want.png",
                        "shot.raw"], cwd=self.folder, check=True)
        self.assertSameFile("out.png", "want.png")

    def test_a_picture_beside_the_panels_view_exported_as_raw(self):
        self.v = Viewer(self.desktop, self.folder, ["shot.png"])
        self.v.wait_title("shot.png - as rgb565be - ")
        self.export_as("panel.raw")
        # The format to write, the one shown offered first.
        chooser = self.v.window("Export format")
        self.v.wait_active(chooser)
        self.v.key("Return")
        wait_for(lambda: os.path.exists(self.file("panel.raw")), "the exported RAW file")
        subprocess.run([CONVERT, "-q", "-o", "want.raw", "shot.png"], cwd=self.folder, check=True)
        self.assertSameFile("panel.raw", "want.raw")


if __name__ == "__main__":
    VIEW, CONVERT, PICTURE = (os.path.abspath(sys.argv.pop(1)) for _ in range(3))
    unittest.main(verbosity=2)
