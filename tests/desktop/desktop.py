# SPDX-License-Identifier: MIT
"""The converter on a real X server with a window manager, driven only by
X input events (xdotool) and judged only from outside: files, window names
and geometry, window-manager properties, screenshots (ImageMagick's import).

One Xvfb and one openbox serve the whole run; each case starts the built
program afresh in a folder of its own, as a user starts it there.
"""
import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

# How long a wait on what the desktop shows may last before it gives up:
# every wait is on a condition, so a quiet machine never waits this long,
# and a machine kept busy by other work (every core taken) still gets there.
DEFAULT_TIMEOUT = 60.0


def run(*args, check=True, **kw):
    return subprocess.run(list(args), check=check, capture_output=True, text=True, **kw)


class Desktop:
    """An X server and a window manager."""

    def __init__(self):
        missing = [t for t in ("Xvfb", "openbox", "xdotool", "xprop", "import") if shutil.which(t) is None]
        if missing:
            raise RuntimeError("missing tools: " + ", ".join(missing) + " (scripts/install-deps installs them)")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
                                      "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("QT_") and k != "WAYLAND_DISPLAY"}
        self.env["DISPLAY"] = self.display
        self.home = tempfile.mkdtemp(prefix="pixolet-home-")
        if "XDG_RUNTIME_DIR" not in self.env:
            runtime = os.path.join(self.home, "runtime")
            os.mkdir(runtime, 0o700)
            self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["HOME"] = self.home  # no settings of the user's own
        managed = lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
        # On a loaded machine the window manager has once failed to take the
        # screen at its first start: it is given a second one.
        for attempt in (1, 2):
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(managed, "openbox to manage the screen", timeout=DEFAULT_TIMEOUT)
                break
            except AssertionError:
                self.wm.kill()
                self.wm.wait()
                if attempt == 2:
                    self.close()  # the window manager is reaped already: only the X server is left
                    raise
            except BaseException:
                self.close()
                raise

    def x(self, *args, check=True):
        return run(*args, check=check, env=self.env)

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class DesktopCase(unittest.TestCase):
    """Cases that share one desktop, started before the first and closed after the last."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))


class Lines:
    """What a child process writes to its standard output (a pipe), a line
    at a time, each read with a deadline."""

    def __init__(self, proc):
        self.proc = proc
        self.buffer = b""

    def next(self, what, timeout=DEFAULT_TIMEOUT):
        end = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("the output ended before " + what)
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def until(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """Reads lines until one meets `condition`; returns it."""
        end = time.monotonic() + timeout
        while True:
            line = self.next(what, max(0.0, end - time.monotonic()))
            if condition(line):
                return line


class Program:
    """The converter started in `folder`, and what a user does to it."""

    def __init__(self, desktop, exe, folder, args=()):
        self.d = desktop
        self.folder = folder
        self.proc = subprocess.Popen([exe, *args], cwd=folder, env=desktop.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        # The main window shares its title with the size dialog, which a file
        # named on the command line may bring up first; dialogs say they are.
        self.main = wait_for(lambda: next((w for w in self.windows("Pixolet converter")
                                           if "DIALOG" not in self.prop(w, "_NET_WM_WINDOW_TYPE")), None),
                             "the main window")
        if not args:  # a file named opens at once, with its dialogs over the window
            self.wait_active(self.main)

    # --- windows -----------------------------------------------------------
    def search(self, name_pattern):
        """Visible windows of the program whose title matches, oldest first.
        A window that goes away while xdotool reads the tree (another
        program's, say) makes it fail with an X error: it is asked again."""
        for _ in range(10):
            r = self.d.x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name",
                         name_pattern, check=False)
            if not r.stderr.strip():
                break
        return [int(w) for w in r.stdout.split()]

    def windows(self, name):
        """Visible windows of the program whose title is `name`, oldest first."""
        return self.search("^" + name + "$")

    def window(self, name, timeout=DEFAULT_TIMEOUT, besides=()):
        """Waits for a visible window named `name` (other than `besides`)."""
        return wait_for(lambda: next((w for w in reversed(self.windows(name)) if w not in besides), None),
                        "a window named " + repr(name), timeout)

    def gone(self, wid, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: wid not in self.all_visible(), "window %d to close" % wid, timeout)

    def all_visible(self):
        return self.search("")

    def active(self):
        r = self.d.x("xdotool", "getactivewindow", check=False)
        return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else None

    def wait_active(self, wid):
        wait_for(lambda: self.active() == wid, "window %d to be active" % wid)

    def geometry(self, wid):
        """(x, y, width, height) of the window's client area on the screen."""
        out = self.d.x("xwininfo", "-id", str(wid)).stdout
        g = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def is_popup(self, wid):
        """Whether the window is a popup (a menu, say): one the window
        manager does not frame."""
        return "Override Redirect State: yes" in self.d.x("xwininfo", "-id", str(wid), check=False).stdout

    def prop(self, wid, name):
        return self.d.x("xprop", "-id", str(wid), name).stdout

    # --- input -------------------------------------------------------------
    def key(self, *keys):
        for k in keys:
            self.d.x("xdotool", "key", "--clearmodifiers", k)

    def type(self, text):
        self.d.x("xdotool", "type", "--delay", "15", text)

    def click(self, x, y, button=1, repeat=1):
        self.d.x("xdotool", "mousemove", "--sync", str(x), str(y))
        self.d.x("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))

    # --- what the user sees ------------------------------------------------
    def screenshot(self, name):
        path = os.path.join(self.folder, name + ".png")
        self.d.x("import", "-window", "root", path)
        return path

    def crop(self, shot, x, y, w, h, name):
        path = os.path.join(self.folder, name + ".png")
        self.d.x("convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path)
        return path

    def exit_code(self, timeout=DEFAULT_TIMEOUT):
        return self.proc.wait(timeout)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stderr.close()
