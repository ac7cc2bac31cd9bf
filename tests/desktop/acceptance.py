#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Acceptance cases: every road a user takes through the converter, on a
real X server with a window manager, by real keys and clicks alone.

  acceptance.py PROGRAM DRAG-SOURCE [unittest options]

DRAG-SOURCE is a window that starts an X drag of the files it is given when
the mouse button is pressed in it, as a file manager does.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import DEFAULT_TIMEOUT, DesktopCase, Lines, Program, wait_for  # noqa: E402

EXE = None
DRAG_SOURCE = None


def raw_picture(w, h):
    """A RAW picture whose neighbouring words all differ."""
    return b"".join(struct.pack(">H", (i * 2654435761 >> 7) & 0xFFFF) for i in range(w * h))


def bmp_of_raw(raw, w, h):
    """The 32-bit BMP the converter writes for a RAW picture."""
    words = struct.unpack(">%dH" % (w * h), raw)
    rows = []
    for y in range(h):
        row = b""
        for x in range(w):
            v = words[y * w + x]
            row += bytes((((v & 0x1F) << 3), (((v >> 5) & 0x3F) << 2), (((v >> 11) & 0x1F) << 3), 0))
        rows.append(row)
    size = 54 + 4 * w * h
    header = b"BM" + struct.pack("<IHHIIiiHHIIiiII", size, 0, 0, 54, 40, w, h, 1, 32, 0, 0, 2834, 2834, 0, 0)
    return header + b"".join(reversed(rows))


def solid_raw(w, h, word):
    return struct.pack(">H", word) * (w * h)


class Acceptance(DesktopCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pixolet-desktop-")
        self.p = None
        self.bar = None
        self.sources = []

    def tearDown(self):
        self.end_drag_sources()
        if self.p is not None:
            self.p.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    # --- shared steps --------------------------------------------------------
    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start(self, *args):
        self.p = Program(self.desktop, EXE, self.folder, args)
        self.bar = None
        return self.p

    def file_is(self, name, data):
        wait_for(lambda: os.path.exists(self.path(name)) and self.read(name) == data, name + " to hold its bytes")

    def in_dialog(self, title, *keys, text=None):
        """Waits for the dialog, types `text` into it and presses `keys`; the
        dialog must then close and give the keyboard back to the main window."""
        p = self.p
        d = p.window(title, besides=[p.main])
        p.wait_active(d)  # keys sent before it has the focus would go elsewhere
        if text is not None:
            p.type(text)
        p.key(*keys)
        p.gone(d)
        return d

    def answer_size(self, w, h):
        """Types a RAW file's size into the size dialog, which must come up
        with the keyboard, and presses Enter."""
        p = self.p
        d = p.window("Pixolet converter", besides=[p.main])
        p.wait_active(d)
        p.key("Tab")
        p.type(str(w))
        p.key("Tab")
        p.type(str(h))
        p.key("Return")
        p.gone(d)
        p.wait_active(p.main)

    def open_typed(self, name, size=None):
        self.p.key("F3")
        self.in_dialog("Open", "Return", text=name)
        if size is not None:
            self.answer_size(*size)
        self.p.wait_active(self.p.main)

    def open_file_menu(self):
        """Opens the File menu by its access key and returns its window once
        it is on show: it opens on the key's release."""
        p = self.p
        before = set(p.all_visible())
        p.key("alt+f")
        return wait_for(lambda: next((w for w in p.all_visible() if w not in before and p.is_popup(w)), None),
                        "the File menu")

    def menu_bar(self):
        """The menu bar's height, read from the window: the File menu drops
        down from the bar's bottom edge."""
        if self.bar is None:
            p = self.p
            menu = self.open_file_menu()
            self.bar = p.geometry(menu)[1] - p.geometry(p.main)[1]
            p.key("Escape")
            p.gone(menu)
            p.key("Escape")  # the first leaves the keyboard in the menu bar
        return self.bar

    def save_typed(self, name):
        self.open_file_menu()
        self.p.key("s")
        self.in_dialog("Save As", "Return", text=name)
        self.p.wait_active(self.p.main)

    def client(self):
        """The main window's client area below the menu bar: x, y, width, height."""
        bar = self.menu_bar()
        x, y, w, h = self.p.geometry(self.p.main)
        return x, y + bar, w, h - bar

    def red_area(self, name, colour="rgb(248,0,0)"):
        """Where the red picture (or one of `colour`) is on screen: x, y,
        width, height."""
        shot = self.p.screenshot(name)
        out = self.desktop.x("convert", shot, "-fill", "black", "+opaque", colour, "-trim", "-format",
                             "%w %h %X %Y", "info:").stdout.split()
        w, h, x, y = (int(v) for v in out)
        return x, y, w, h

    def shown(self, size, name, colour="rgb(248,0,0)"):
        """Waits for a picture of `size` (width, height) to be on show in red
        (or `colour`); returns where it is, as red_area does."""
        def area():
            a = self.red_area(name, colour)
            return a if a[2:] == size else None
        return wait_for(area, "a %d x %d picture on show" % size)

    def pixel(self, shot, x, y):
        """The colour of one pixel of a screenshot, as "srgb(r,g,b)"."""
        return self.desktop.x("convert", shot, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:").stdout.strip()

    def type_in_input_box(self, text):
        """Clicks into the input box, selects what it holds and types over it."""
        x, y, w, h = self.client()
        self.p.click(x + 100, y + 42)
        self.p.key("ctrl+a")
        self.p.type(text)

    # --- the cases -------------------------------------------------------------
    def test_keyboard_road_both_ways(self):
        raw = raw_picture(17, 9)
        self.write("logo.raw", raw)
        p = self.start()
        self.open_typed("logo.raw", (17, 9))
        self.save_typed("first.bmp")
        self.file_is("first.bmp", bmp_of_raw(raw, 17, 9))
        # A typed name that matches a listed file, then the keyboard again.
        self.open_typed("first.bmp")
        self.save_typed("back.raw")
        self.file_is("back.raw", raw)
        p.key("F3")
        self.in_dialog("Open", "Escape")
        # Once more over the existing file.
        os.truncate(self.path("back.raw"), 0)
        self.save_typed("back.raw")
        self.file_is("back.raw", raw)
        p.key("F3")
        self.in_dialog("Open", "Escape")

    def test_each_dialog_keeps_its_own_name(self):
        p = self.start()
        p.key("space")  # the save button has the focus at start
        self.in_dialog("Save As", "Return", text="first.bmp")
        self.file_is("first.bmp", bmp_of_raw(b"", 0, 0))
        p.key("F3")
        d = p.window("Open")
        p.wait_active(d)
        p.key("Return")  # an empty name box: nothing to open
        # Then a name that is not there: its refusal, and no other window
        # before it, shows that the dialog was still open and had opened
        # nothing (first.bmp would open without a word).
        p.type("missing.bmp")
        p.key("Return")
        box = wait_for(lambda: p.windows("Pixoletconv"), "the refusal of missing.bmp: the open dialog took a name "
                                                           "it never had")
        self.assertEqual(len(box), 1)
        self.assertEqual(p.windows("Save As"), [])
        self.in_dialog("Pixoletconv", "Return")
        p.gone(d)

    def test_start_up(self):
        p = self.start()
        self.assertEqual(self.client()[3], 76)
        p.key("Return")
        self.in_dialog("Save As", "Return")
        self.file_is(".BMP", bmp_of_raw(b"", 0, 0))

    def test_about_and_exit(self):
        p = self.start()
        p.key("alt+a")
        self.in_dialog("About", "Escape")
        p.wait_active(p.main)
        self.open_file_menu()
        p.key("x")
        self.assertEqual(p.exit_code(), 0)

    def test_refused_file_keeps_the_picture(self):
        self.write("red.raw", solid_raw(20, 10, 0xF800))
        self.write("bad.bmp", b"not a picture at all, but long enough")
        p = self.start()
        self.open_typed("red.raw", (20, 10))
        before = self.shown((20, 10), "before")
        p.key("F3")
        self.in_dialog("Open", "Return", text="bad.bmp")
        box = p.window("Pixoletconv")
        p.key("Return")
        p.gone(box)
        p.wait_active(p.main)
        self.assertEqual(self.red_area("after"), before)

    def test_mouse_road(self):
        raw = raw_picture(12, 7)
        self.write("pic.bmp", bmp_of_raw(raw, 12, 7))
        p = self.start()
        x, y, w, h = self.client()
        p.click(x + 514, y + 42)  # "..."
        d = p.window("Open")
        p.wait_active(d)
        dx, dy, dw, dh = p.geometry(d)
        p.click(dx + 200, dy + 70)  # the list's first row
        p.click(dx + dw - 52, dy + dh - 54)  # Open
        p.gone(d)
        p.wait_active(p.main)
        x, y, w, h = self.client()
        p.click(x + 2 + 176 + 88, y + h - 2 - 41 + 8 + 12)  # "Save as RAW"
        d = p.window("Save As")
        p.wait_active(d)
        dx, dy, dw, dh = p.geometry(d)
        p.click(dx + dw - 52, dy + dh - 54)  # Save, with the proposed name
        p.gone(d)
        self.file_is("pic.RAW", raw)
        p.click(x + 514, y + 42)
        d = p.window("Open")
        p.wait_active(d)
        dx, dy, dw, dh = p.geometry(d)
        p.click(dx + 200, dy + 70, repeat=2)  # a double-click opens it
        p.gone(d)

    def test_window_manager_resize_and_maximise(self):
        self.write("red.raw", solid_raw(40, 30, 0xF800))
        p = self.start()
        self.open_typed("red.raw", (40, 30))
        x, y, w, h = self.client()
        rx, ry, rw, rh = self.shown((40, 30), "before")
        fraction = (rx + rw / 2 - x) / w
        p.d.x("xdotool", "windowsize", str(p.main), "900", str(p.geometry(p.main)[3]))
        wait_for(lambda: self.client()[2] == 900, "the window manager to resize the window")
        x, y, w, h = self.client()
        # Kept at its fraction of the width, once the window is drawn again.
        wait_for(lambda: abs((self.red_area("wider")[0] + rw / 2 - x) / w - fraction) <= 1.5 / w,
                 "the picture to keep its place")
        # The right-hand controls keep their distance: "..." is still there.
        p.click(x + w - 530 + 514, y + 42)
        self.in_dialog("Open", "Escape")
        # Maximised by the window manager (a double-click on the title), and
        # still maximised after the next open.
        top = int(p.prop(p.main, "_NET_FRAME_EXTENTS").split("=")[1].split(",")[2])
        p.click(x + w // 2, p.geometry(p.main)[1] - top // 2, repeat=2)
        wait_for(lambda: "MAXIMIZED_VERT" in p.prop(p.main, "_NET_WM_STATE"), "the window to be maximised")
        # Another picture, blue, shows when the open is over; the size dialog
        # offers the size it was given last.
        self.write("blue.raw", solid_raw(40, 30, 0x001F))
        self.p.key("F3")
        self.in_dialog("Open", "Return", text="blue.raw")
        self.in_dialog("Pixolet converter", "Return")
        self.shown((40, 30), "maximised", "rgb(0,0,248)")
        self.assertIn("MAXIMIZED_VERT", p.prop(p.main, "_NET_WM_STATE"))
        self.assertIn("MAXIMIZED_HORZ", p.prop(p.main, "_NET_WM_STATE"))

    def test_file_named_on_the_command_line(self):
        raw = raw_picture(5, 3)
        self.write("logo.raw", raw)
        p = self.start("logo.raw")
        self.answer_size(5, 3)  # the size dialog, as after the open dialog
        self.save_typed("named.bmp")
        self.file_is("named.bmp", bmp_of_raw(raw, 5, 3))
        # The next open dialog starts with that path: Enter opens it again.
        p.key("F3")
        self.in_dialog("Open", "Return")
        self.in_dialog("Pixolet converter", "Return")

    def test_refused_file_named_on_the_command_line(self):
        self.write("bad.bmp", b"not a picture")
        p = self.start("bad.bmp")
        self.in_dialog("Pixoletconv", "Return")
        p.wait_active(p.main)

    def test_error_box_shows_a_file_name_as_it_is(self):
        """A name that reads as markup is shown as text: its box is as tall as
        the box for a plain name, with no heading and no picture in it."""
        tall = self.path("x.png")
        self.desktop.x("convert", "-size", "64x200", "xc:red", tall)
        heights = []
        for name in ("plain-name-of-some-length.txt", "<h1>BIG <font color=red>RED<img src=x.png>.txt"):
            self.write(name, b"notes")
            p = self.start(name)
            box = p.window("Pixoletconv")
            heights.append(p.geometry(box)[3])
            self.in_dialog("Pixoletconv", "Return")
            p.close()
            self.p = None
        self.assertEqual(heights[1], heights[0])

    def test_one_pixel_picture_is_shown(self):
        self.write("dot.raw", solid_raw(1, 1, 0xF800))
        p = self.start()
        self.open_typed("dot.raw", (1, 1))
        x, y, w, h = self.shown((1, 1), "dot")
        self.assertIn(self.pixel(self.p.screenshot("dot2"), x, y), ("srgb(248,0,0)", "rgb(248,0,0)"))

    def test_big_picture_scrolls_and_the_window_keeps_its_controls(self):
        """A picture larger than the window gets scroll bars, by which its far
        corner comes into view; a picture that fits gets none."""
        w, h = 1500, 1400
        words = bytearray(solid_raw(w, h, 0xF800))
        for yy in range(h - 20, h):  # a blue corner at the bottom right
            for xx in range(w - 20, w):
                words[2 * (yy * w + xx):2 * (yy * w + xx) + 2] = struct.pack(">H", 0x001F)
        self.write("big.raw", bytes(words))
        p = self.start()
        self.open_typed("big.raw", (w, h))
        # A slow build is still decoding when the size dialog has gone.
        wait_for(lambda: self.client()[3] > 76, "the window to grow for the picture")
        shows = lambda colour, channel, name: self.desktop.x(
            "convert", self.p.screenshot(name), "-fill", "black", "+opaque", colour, "-format",
            "%[fx:maxima." + channel + ">0.5]", "info:").stdout.strip()
        blue = lambda name: shows("rgb(0,0,248)", "b", name)
        wait_for(lambda: shows("rgb(248,0,0)", "r", "start") == "1", "the picture on show")
        cx, cy, cw, ch = self.client()
        self.assertEqual(blue("start"), "0", "the far corner showed before scrolling")
        # The picture area ends above the save button's panel (41) and the
        # group box's border (2); its scroll bars lie along its right and
        # bottom edges. Drag each thumb to its end, as a hand does.
        bottom = cy + ch - 2 - 41
        for (fx, fy, tx, ty) in ((cx + cw - 10, cy + 73 + 15 + 30, cx + cw - 10, bottom + 200),
                                 (cx + 40, bottom - 8, cx + cw + 400, bottom - 8)):
            self.desktop.x("xdotool", "mousemove", "--sync", str(fx), str(fy))
            self.desktop.x("xdotool", "mousedown", "1")
            for i in range(1, 11):
                self.desktop.x("xdotool", "mousemove", str(fx + (tx - fx) * i // 10), str(fy + (ty - fy) * i // 10))
                time.sleep(0.03)
            self.desktop.x("xdotool", "mouseup", "1")
        wait_for(lambda: blue("scrolled") == "1", "the far corner to come into view")
        # Shrunk as far as the window manager lets it, the window keeps the
        # input row and the save button in reach of the mouse.
        p.d.x("xdotool", "windowsize", str(p.main), "50", "40")
        wait_for(lambda: self.client()[2] < 530, "the window manager to shrink the window")
        x, y, w2, h2 = self.client()
        p.click(x + w2 - 530 + 514, y + 42)  # "..."
        self.in_dialog("Open", "Escape")
        middle = round(264 * (w2 - 4) / 526)  # the save button keeps its middle's fraction
        p.click(x + 2 + middle, y + h2 - 2 - 41 + 8 + 12)
        self.in_dialog("Save As", "Escape")
        # A picture that fits is placed as before, with no scroll bars.
        self.write("red.bmp", bmp_of_raw(solid_raw(40, 30, 0xF800), 40, 30))
        self.open_typed("red.bmp")
        x, y, w3, h3 = self.client()
        rx, ry, rw, rh = self.shown((40, 30), "fits")
        # The open's own rule: centred on the group box's width and the
        # picture panel's height.
        self.assertEqual(rx - x, 2 + (w3 - 40) // 2)
        self.assertEqual(ry - y, 73 + 15 + (h3 - 73 - 17 - 41 - 30) // 2)

    def test_save_dialog_opens_in_the_pictures_folder(self):
        raw = raw_picture(3, 2)
        os.mkdir(self.path("art"))
        self.write("art/logo.raw", raw)
        p = self.start()
        self.open_typed("art/logo.raw", (3, 2))
        self.save_typed("saved.bmp")  # a name alone: in the folder the dialog opened in
        self.file_is("art/saved.bmp", bmp_of_raw(raw, 3, 2))
        self.assertFalse(os.path.exists(self.path("saved.bmp")))

    def test_refused_open_keeps_the_name_of_the_picture_on_show(self):
        self.write("logo.bmp", bmp_of_raw(raw_picture(4, 3), 4, 3))
        self.write("unknown.xyz", b"whatever")
        p = self.start()
        self.open_typed("logo.bmp")
        p.key("F3")
        self.in_dialog("Open", "Return", text="unknown.xyz")
        self.in_dialog("Pixoletconv", "Return")
        p.wait_active(p.main)
        self.open_file_menu()
        p.key("s")
        self.in_dialog("Save As", "Return")  # the proposed name
        self.file_is("logo.RAW", raw_picture(4, 3))
        self.assertFalse(os.path.exists(self.path("unknown.RAW")))

    def test_enter_in_the_input_box_opens_the_typed_file(self):
        raw = raw_picture(5, 2)
        self.write("typed.raw", raw)
        p = self.start()
        self.type_in_input_box(self.path("typed.raw"))
        p.key("Return")
        self.answer_size(5, 2)
        self.save_typed("typed.bmp")
        self.file_is("typed.bmp", bmp_of_raw(raw, 5, 2))

    def test_pictures_of_other_formats_open_to_be_saved_as_raw(self):
        """A PNG typed into the open dialog and a WebP named on the command
        line open as pictures, shown at their size, and save as RAW."""
        self.desktop.x("convert", "-size", "30x20", "xc:rgb(248,0,0)", self.path("logo.png"))
        p = self.start()
        self.open_typed("logo.png")
        self.shown((30, 20), "png")
        p.key("ctrl+s")
        self.in_dialog("Save As", "Return", text="logo.raw")
        self.file_is("logo.raw", solid_raw(30, 20, 0xF800))
        p.wait_active(p.main)
        p.close()
        self.desktop.x("convert", "-size", "7x5", "xc:rgb(248,0,0)", "-define", "webp:lossless=true",
                       self.path("icon.webp"))
        p = self.start("icon.webp")
        p.wait_active(p.main)
        p.key("ctrl+s")
        self.in_dialog("Save As", "Return", text="icon.raw")
        self.file_is("icon.raw", solid_raw(7, 5, 0xF800))

    def test_usual_shortcuts(self):
        raw = raw_picture(2, 2)
        self.write("a.raw", raw)
        p = self.start()
        p.key("ctrl+o")
        self.in_dialog("Open", "Return", text="a.raw")
        self.answer_size(2, 2)
        p.key("ctrl+s")
        self.in_dialog("Save As", "Return", text="b.bmp")
        self.file_is("b.bmp", bmp_of_raw(raw, 2, 2))
        p.wait_active(p.main)
        p.key("ctrl+q")
        self.assertEqual(p.exit_code(), 0)

    def test_error_box_is_wide_enough_for_its_title(self):
        """The narrowest box, "File not found.", is as wide as its title bar
        needs: the title, the window manager's icon and its three buttons."""
        p = self.start()
        p.key("F3")
        self.in_dialog("Open", "Return", text="missing.bmp")
        box = p.window("Pixoletconv")
        title = self.desktop.x("convert", "-font", "DejaVu-Sans-Bold", "-pointsize", "10", "label:Pixoletconv",
                               "-format", "%w", "info:").stdout.strip()
        self.assertGreaterEqual(p.geometry(box)[2], int(title) + 4 * 24)
        self.in_dialog("Pixoletconv", "Return")

    def test_command_line_without_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for args, code, stream in ((["--help"], 0, "stdout"), (["--version"], 0, "stdout"), (["--frob"], 2, "stderr")):
            r = subprocess.run([EXE, *args], env=env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
            self.assertEqual(r.returncode, code, args)
            self.assertIn("PixoletConv" if args == ["--version"] else "usage: PixoletConv", getattr(r, stream), args)

    def end_drag_sources(self):
        for source in self.sources:
            source.terminate()
            source.wait(5)
            source.stdout.close()
        self.sources = []

    def drag(self, files, to, taken=False):
        """Drags `files` from another program's window and drops them at `to`,
        by the mouse alone; returns how the drag source saw it end
        ("dropped: copy" or "dropped: none"). A drop that is `taken` keeps
        the source until the case ends: the target asks it for the names."""
        source = subprocess.Popen([DRAG_SOURCE, *(self.path(f) for f in files)], env=self.desktop.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        said = Lines(source)
        try:
            r = lambda: self.desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(source.pid), "--name",
                                       "^Drag source$", check=False).stdout.split()
            wid = int(wait_for(r, "the drag source")[0])
            sx, sy, sw, sh = self.p.geometry(wid)
            x = self.desktop.x
            x("xdotool", "mousemove", "--sync", str(sx + sw // 2), str(sy + sh // 2))
            x("xdotool", "mousedown", "1")
            self.assertEqual(said.next("the drag to start"), "drag started")
            # In steps, as a hand moves it: the drag follows the pointer.
            for i in range(1, 11):
                x("xdotool", "mousemove", str(sx + sw // 2 + (to[0] - sx - sw // 2) * i // 10),
                  str(sy + sh // 2 + (to[1] - sy - sh // 2) * i // 10))
                time.sleep(0.05)
            if taken:  # released once the window says it takes the files
                said.until(lambda line: line == "action: copy", "the window to take the drop")
            else:  # a window that refuses says nothing new: a moment's rest
                time.sleep(0.3)
            x("xdotool", "mouseup", "1")
            return said.until(lambda line: line.startswith("dropped:"), "the drop to end")
        finally:
            self.sources.append(source)
            if not taken:
                self.end_drag_sources()

    def test_file_dropped_on_the_window(self):
        raw = raw_picture(6, 4)
        self.write("logo.raw", raw)
        self.write("other.raw", raw)
        p = self.start()
        cx, cy, cw, ch = self.client()
        # Two files at once are not taken, on the window or its input box
        # (which takes drags of text, and finds none to put in). The drag
        # source says when the drop is over.
        self.assertEqual(self.drag(["logo.raw", "other.raw"], (cx + 30, cy + 10)), "dropped: none")
        self.assertEqual(p.windows("Pixolet converter"), [p.main])
        self.drag(["logo.raw", "other.raw"], (cx + cw // 2, cy + 38))
        self.assertEqual(p.windows("Pixolet converter"), [p.main])
        self.assertEqual(p.windows("Pixoletconv"), [])
        # One file opens as the open command opens it, the size dialog first,
        # also when dropped on the input box.
        self.assertEqual(self.drag(["logo.raw"], (cx + cw // 2, cy + 38), taken=True), "dropped: copy")
        p.window("Pixolet converter", besides=[p.main])  # the names are read: the size dialog asks
        self.end_drag_sources()
        self.answer_size(6, 4)
        self.save_typed("dropped.bmp")
        self.file_is("dropped.bmp", bmp_of_raw(raw, 6, 4))

    def test_fixed_dialogs_cannot_be_lost(self):
        self.write("logo.raw", raw_picture(4, 4))
        p = self.start()
        p.key("F3")
        self.in_dialog("Open", "Return", text="logo.raw")
        d = p.window("Pixolet converter", besides=[p.main])
        p.wait_active(d)
        actions = p.prop(d, "_NET_WM_ALLOWED_ACTIONS")
        self.assertNotIn("MAXIMIZE", actions)
        self.assertNotIn("RESIZE", actions)
        # Minimised anyway, it comes straight back and still takes the keys:
        # its state, as the window manager sets it, goes to Iconic and back.
        spy = subprocess.Popen(["xprop", "-id", str(d), "-spy", "WM_STATE"], env=self.desktop.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            states = Lines(spy)
            state = lambda line: "window state:" in line
            self.assertIn("Normal", states.until(state, "the dialog's state"))
            p.d.x("xdotool", "windowminimize", str(d))
            # The state is read after each change is announced: on a busy
            # machine the dialog may be back already when the change to
            # Iconic is read, which then reads Normal.
            changed = states.until(state, "the dialog's state to change once minimised")
            if "Iconic" in changed:
                changed = states.until(state, "the dialog to come back")
            self.assertIn("Normal", changed)
        finally:
            spy.terminate()
            spy.wait(5)
            spy.stdout.close()
        wait_for(lambda: d in p.all_visible(), "the dialog to be on show again")
        p.d.x("xdotool", "windowactivate", "--sync", str(d), check=False)
        p.key("Return")
        p.gone(d)
        p.wait_active(p.main)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    DRAG_SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
