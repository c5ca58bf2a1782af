#!/usr/bin/env python3
"""The editor's road taken on a real desktop, by keys alone.

An X server (Xvfb) with a window manager (openbox), the real player ZQX and the
real editor Lumicue_4; every key is typed through XTest (xdotool, into the
window that has the focus, as a keyboard does). After every step the focus
report the editor writes under LUMI_FOCUS_REPORT says where the keys go, and
the next key must do what the user expects.

usage: desktop_road.py --editor LUMICUE_4 --zqx ZQX --setting LUMISETTING \
                      --plugins-program LUMIPLUGINS --plugins PLUGIN_FOLDER
"""

import argparse
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

# Every wait ends as soon as its event comes; the bound only stops a road
# that is stuck (a loaded CI machine can be slow by seconds).
WAIT = float(os.environ.get("LUMI_DESKTOP_WAIT", "90"))



class RoadFailure(Exception):
    pass


def free_port():
    """A loopback port free now, within what the wizard's Socket Port takes."""
    import random
    import socket
    for _ in range(200):
        port = random.randint(20000, 31999)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
                return port
            except OSError:
                pass
    raise RoadFailure("no free port")


class Desktop:
    def __init__(self, work):
        self.work = work
        self.procs = []
        self.env = dict(os.environ)
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER",
                  "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"):
            self.env.pop(k, None)
        home = os.path.join(work, "home")
        os.makedirs(home)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="0", LANG="C.UTF-8",
                        NO_AT_BRIDGE="1")

    def start(self):
        # The server picks a free display and writes its number.
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(w,), env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + WAIT
        with os.fdopen(r, "rb") as f:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                c = f.read(1)
                if not c:
                    break
                number += c
        if not number.strip():
            raise RoadFailure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        print("desktop on", self.env["DISPLAY"], flush=True)
        wm = self.spawn(["openbox", "--sm-disable"], "openbox")
        # openbox holds the screen once it owns the window manager selection.
        self.until(lambda: self.wm_running(), "openbox manages the screen")
        self.until_managing()
        return wm

    def until_managing(self):
        """openbox names itself early in its start-up, and a window mapped
        before that start-up is done is never managed (no frame, no keys).
        A window of our own is shown until openbox frames and focuses one;
        one passed over is replaced by a new one."""
        patience = 2.0
        deadline = time.monotonic() + 3 * WAIT
        attempt = 0
        while time.monotonic() < deadline:
            name = "lumi-road-probe-%d-%d" % (os.getpid(), attempt)
            attempt += 1
            probe = subprocess.Popen(["xmessage", "-name", name, "-title", name, "probe"],
                                     env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                until = time.monotonic() + patience
                while time.monotonic() < until:
                    ids = self.run(["xdotool", "search", "--onlyvisible", "--name", name]).stdout.split()
                    if ids and "=" in self.run(["xprop", "-id", ids[0], "_NET_FRAME_EXTENTS"]).stdout:
                        self.run(["xdotool", "windowactivate", ids[0]])
                        focus = self.run(["xdotool", "getwindowfocus"]).stdout.strip()
                        if focus == ids[0]:
                            return
                    time.sleep(0.05)
            finally:
                probe.kill()
                probe.wait()
            patience *= 2
        raise RoadFailure("openbox never framed and focused a window")

    def wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True).stdout
        return "window id" in out

    def spawn(self, args, name, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        log = open(os.path.join(self.work, name + ".log"), "wb")
        p = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT,
                             start_new_session=True)
        self.procs.append(p)
        return p

    def run(self, args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=WAIT)

    def until(self, test, what, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            v = test()
            if v:
                return v
            if time.monotonic() > deadline:
                raise RoadFailure("never happened: " + what)
            time.sleep(0.05)

    def screenshot(self, name):
        path = os.path.join(os.environ.get("LUMI_SCREENSHOT_DIR", self.work), name + ".png")
        self.run(["import", "-window", "root", path])
        return path

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except (ProcessLookupError, PermissionError):
                    p.terminate()
        for p in reversed(self.procs):
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


class Focus:
    """The editor's focus report: the last line it wrote."""

    LINE = re.compile(r"window=(\S+) focus=(\S+) cell=(\S+) popup=(\S+) item=(\S+)"
                      r" owner=(\S+) at=(\S+) wid=(\S+) ownerid=(\S+) popupid=(\S+)")

    def __init__(self, path):
        self.path = path

    def now(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return None
        for line in reversed(lines):
            m = self.LINE.match(line)
            if m:
                return dict(window=m[1], focus=m[2], cell=m[3], popup=m[4], item=m[5],
                            owner=m[6], at=m[7], wid=m[8], ownerid=m[9], popupid=m[10],
                            line=line)
        return None

    def lines(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return len(f.read().splitlines())
        except FileNotFoundError:
            return 0


class Road:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.desk = Desktop(work)
        self.focus = Focus(os.path.join(work, "focus.txt"))
        self.step_name = ""
        self.mark = 0

    # ---- keys and checks ---------------------------------------------------
    def key(self, *keys):
        # No --window: XTest types into the window that has the focus.
        # What the keys do shows in lines written after them.
        self.mark = self.focus.lines()
        for k in keys:
            r = self.desk.run(["xdotool", "key", "--clearmodifiers", k])
            if r.returncode != 0:
                raise RoadFailure("xdotool key %s: %s" % (k, r.stderr))

    def mouse(self, *args):
        """The mouse through XTest (xdotool's mouse commands)."""
        self.mark = self.focus.lines()
        r = self.desk.run(["xdotool"] + [str(a) for a in args])
        if r.returncode != 0:
            raise RoadFailure("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr))

    def type(self, text):
        r = self.desk.run(["xdotool", "type", "--delay", "30", text])
        if r.returncode != 0:
            raise RoadFailure("xdotool type: " + r.stderr)

    def wait(self, what, fresh=True, nofocus=False, **want):
        """Waits until the report matches every field of `want` (a value, or a
        function of the value); `fresh`: in a line written after the last key
        (a key that changes nothing the report shows writes none); `nofocus`:
        the window takes the keys itself, no control has the focus."""

        def ok():
            f = self.focus.now()
            if not f or (fresh and self.focus.lines() <= self.mark):
                return None
            # A window where no control has the focus: the user's keys reach
            # nothing (unless the window takes them itself or a menu is open).
            if f["focus"] == "-" and f["popup"] == "-" and not nofocus:
                return None
            # Window and control together, by the windows' ids (two message
            # boxes share a name): a control of another window (not the open
            # menu) has the focus only in name (the keys reach neither).
            if f["focus"] != "-" and f["ownerid"] not in (f["wid"], f["popupid"]):
                return None
            # The window system agrees: its focus is in the active window (a
            # menu takes the keys by its grab, the focus staying below it).
            if f["popup"] == "-" and self.x_focus() != f["wid"]:
                return None
            for k, v in want.items():
                if callable(v):
                    if not v(f[k]):
                        return None
                elif f[k] != v:
                    return None
            return f

        try:
            return self.desk.until(ok, what)
        except RoadFailure:
            shot = self.desk.screenshot("desktop-road-failed")
            raise RoadFailure("%s: %s; the report says %s (screenshot %s)" %
                              (self.step_name, what, (self.focus.now() or {}).get("line"), shot))

    def x_focus(self):
        """The window that has the keyboard, as the X server says."""
        r = self.desk.run(["xdotool", "getwindowfocus"])
        return r.stdout.strip() if r.returncode == 0 else "-"

    def step(self, name):
        self.step_name = name
        print("step:", name, flush=True)

    # ---- the road -----------------------------------------------------------
    def setting(self, app, section, name, value):
        r = self.desk.run([self.args.setting, app, section, name, value])
        if r.returncode != 0:
            raise RoadFailure("lumisetting: " + r.stderr)

    def run(self):
        self.desk.start()
        player_dir = os.path.join(self.work, "player")
        self.player_dir = player_dir
        os.makedirs(player_dir)
        # A port the wizard takes (10 to 32000), free now; another program may
        # take it first, and then the player tries the next one.
        for attempt in range(20):
            self.port = free_port()
            ready = os.path.join(self.work, "zqx%d.ready" % attempt)
            zqx = self.desk.spawn([self.args.zqx, "--headless", "--folder", player_dir, "--port",
                                   str(self.port), "--bind", "127.0.0.1", "--ready-file", ready,
                                   "--serial", "none"], "zqx%d" % attempt)
            line = self.desk.until(lambda: (os.path.exists(ready) and open(ready).read().strip())
                                   or zqx.poll() is not None, "the player is ready")
            if line is not True and zqx.poll() is None:
                break
        else:
            raise RoadFailure("the player found no free port")
        print("player:", line, flush=True)

        for section, name, value in (("Options", "Show Tips at Startup", "0"),
                                     ("Settings", "MessageResponseTime", "3000"),
                                     ("Settings", "TransmitRetry", "2"),
                                     ("Settings", "ConnectTimeOut", "3000"),
                                     ("Settings", "BufferedXmit", "False"),
                                     ("Settings", "DebugMode", "Off")):
            self.setting("Lumicue3", section, name, value)
        self.setting("LumicueLite", "Password", "MainApp", "0")
        # An administrator for Feature Restriction's login, in the store's
        # oldest password form (the length, then the digest of the capitals);
        # the first login stores it anew in its current form.
        import hashlib
        digest = hashlib.md5(self.PASSWORD.upper().encode()).hexdigest().upper()
        user = "Users\\" + self.ADMIN
        self.setting("WAuthentication", user, "Pwd",
                     "%d%s-%s" % (len(self.PASSWORD), digest[:4], digest[4:8]))
        self.setting("WAuthentication", user, "Type", "1")
        # The build's plug-ins registered for this user, as scripts/run.sh does.
        r = self.desk.run([self.args.plugins_program, self.args.plugins])
        if r.returncode != 0:
            raise RoadFailure("lumiplugins: " + r.stdout + r.stderr)
        editor = self.desk.spawn([self.args.editor], "editor",
                                 {"LUMI_FOCUS_REPORT": self.focus.path})
        self.editor = editor
        self.road()
        self.desk.screenshot("desktop-road-end")

    def grid(self, what, cell=None, fresh=True):
        want = dict(window="frmMain", focus="gridPlayfile", popup="-")
        if cell:
            want["cell"] = cell
        return self.wait(what, fresh=fresh, **want)

    def grid_moves(self, what):
        """The grid takes keys: Up or Down (keys no window shortcut has)
        moves its cell, and the other key brings it back."""
        row, col = map(int, self.grid(what, fresh=False)["cell"].split(","))
        there, back = ("Up", "Down") if row > 0 else ("Down", "Up")
        self.key(there)
        self.grid(what + ": %s moves the cell" % there,
                  cell="%d,%d" % (row - 1 if there == "Up" else row + 1, col))
        self.key(back)
        return self.grid(what + ": %s moves it back" % back, cell="%d,%d" % (row, col))

    def plugin(self, item):
        """Opens the Plug-ins menu and walks down to the entry `item` names
        (a function of the entry's text)."""
        self.key("alt+p")
        self.wait("the Plug-ins menu", popup="mnuPlugins")
        # Its access key depends on the plug-ins listed before it.
        for _ in range(40):
            self.key("Down")
            if item(self.wait("Down in the Plug-ins menu", popup="mnuPlugins",
                              item=lambda i: i != "-")["item"]):
                break
        else:
            raise RoadFailure("%s: no such entry in the Plug-ins menu" % self.step_name)
        self.key("Return")

    def tab_to(self, name, window):
        """Tab until `name` has the focus (a few controls on)."""
        for _ in range(12):
            self.key("Tab")
            f = self.wait("Tab moves the focus", window=window)
            if f["focus"] == name:
                return
        raise RoadFailure("%s: Tab never reached %s" % (self.step_name, name))

    def wizard(self):
        self.step("the display wizard with the player's address")
        self.wait("the display chooser", window="dlgAddNewOpenRecentDisplay",
                  focus="lstvOpenExistingDisplay")
        self.key("alt+a")
        w = "dlgDisplayWizard"
        self.wait("the wizard's first page", window=w, focus="optAttempToGetInfo")
        self.key("alt+n")
        self.wait("the connection page", window=w, focus="optModem")
        self.key("Down")
        self.wait("Down", window=w, focus="optDirectConnect")
        self.key("Down")
        self.wait("Down to the network", window=w, focus="optLanConnect")
        self.key("alt+n")
        self.wait("the network page", window=w, focus="txtFQDN")
        self.tab_to("txtIpBox1", w)
        self.type("127.0.0.1")
        self.wait("the address typed", window=w, focus="txtIpBox4")
        self.key("Tab")
        self.wait("the socket port", window=w, focus="txtSocketPort")
        # Where "Next >>" is on the screen (leaving the default port asks nothing).
        self.tab_to("cmdNext", w)
        x, y = self.focus.now()["at"].split(",")
        self.back_tab_to("txtSocketPort", w)
        # First a port nothing listens on, confirmed while the button is held.
        decoy = free_port()
        while decoy == self.port:
            decoy = free_port()
        self.type(str(decoy))
        # A click on "Next >>" with the mouse through X: the question on the
        # port comes up at the press; Yes, then the button is let go.
        self.mouse("mousemove", "--sync", x, y, "mousedown", "1")
        # "The Default Socket Port is 3001. Are you sure you want to change it?"
        self.wait("the question on the socket port", window="QMessageBox")
        self.key("alt+y")
        page = self.wait("Yes, and the click goes on to the identify page", window=w,
                         focus="txtGetDispID")
        wizard_id = page["wid"]
        # Let go over the button: the page moved once (Tab reaches the search).
        self.mouse("mouseup", "1")
        self.tab_to("cmdBeginSearch", w)

        self.step("back to the port, a whole click on Next and a click on Yes")
        self.tab_to("cmdPrev", w)
        self.key("space")
        self.wait("Back to the network page", window=w, focus="txtFQDN", wid=wizard_id)
        self.tab_to("txtSocketPort", w)
        self.key("ctrl+a")
        self.type(str(self.port))
        self.mouse("mousemove", "--sync", x, y, "click", "1")
        q = self.wait("the question on the changed port", window="QMessageBox",
                      focus="QPushButton", wid=lambda v: v != wizard_id)
        # Yes, the default button, has the focus: its place; then the focus
        # goes to No, so that only the click can answer Yes.
        yes_at = q["at"]
        self.key("Tab")
        self.wait("Tab to No", window="QMessageBox", focus="QPushButton", wid=q["wid"],
                  at=lambda v: v != yes_at)
        yx, yy = yes_at.split(",")
        self.mouse("mousemove", "--sync", yx, yy, "click", "1")
        self.wait("the click on Yes goes on to the identify page", window=w,
                  focus="txtGetDispID", wid=wizard_id,
                  owner="dlgDisplayWizard", ownerid=wizard_id)
        # Once: still the identify page as Tab goes round it to the search;
        # the search below finds the player only on the port confirmed.
        self.tab_to("cmdBeginSearch", w)
        f = self.focus.now()
        if f["wid"] != wizard_id or f["ownerid"] != wizard_id:
            raise RoadFailure("%s: the keys go to another window: %s" %
                              (self.step_name, f["line"]))
        self.key("space")
        # The player found: the wizard goes on to its last page.
        self.wait("the player is identified", window=w, focus="cmdFinish")
        self.key("Return")
        self.wait("\"Would you like to add another display?\"", window="QMessageBox")
        self.key("alt+n")

    def road(self):
        self.wizard()
        self.step("the display chooser takes keys in its list")
        self.wait("the chooser's list has the focus on the new display",
                  window="dlgAddNewOpenRecentDisplay", focus="lstvOpenExistingDisplay", cell="0,0")
        self.key("Return")
        self.step("a new playfile")
        self.wait("the new/open dialog", window="dlgNewOpenExisting")
        self.key("Return")
        self.grid("the new document's grid has the focus")

        self.step("two text frames in the frame editor")
        self.key("Right")
        self.grid("Right moves to the frame cell", cell="0,2")
        for row, text in ((0, "One"), (1, "Two")):
            self.key("Return")
            self.wait("the frame editor's first text line has the focus",
                      window="frmFrameEditor2", focus="nyxTextEntry1")
            self.type(text)
            # Alt chords no control takes type nothing into the line (the
            # saved playfile shows it).
            self.key("alt+z", "alt+k")
            self.key("alt+d")
            self.grid("the grid takes keys after Done, on the cell the user left",
                      cell="%d,2" % row)
            self.key("Down")
            self.grid("Down after the frame editor", cell="%d,2" % (row + 1))
        self.key("Up")
        self.grid("Up", cell="1,2")
        self.key("Return")
        self.wait("the frame editor again", window="frmFrameEditor2", focus="nyxTextEntry1")
        self.key("Escape")
        self.grid("the grid takes keys after Escape in the frame editor", cell="1,2")

        self.step("an entry effect by keys")
        self.key("Left")
        self.grid("Left moves to the entry effect", cell="1,1")
        self.key("Return")
        self.wait("the entry list has the focus", window="frmMain",
                  focus=lambda f: f.startswith("lstPrefix"))
        # An entry chosen in the list is taken at once.
        self.key("Down")
        self.grid("the grid takes keys after the entry list", cell="1,1")

        self.step("save as a new file")
        path = os.path.join(self.desk.env["HOME"], "Road.LQ3")
        self.key("ctrl+s")
        self.wait("the save dialog's file name box", window="QFileDialog", focus="fileNameEdit")
        self.type(path)
        self.key("Return")
        self.grid("the grid takes keys after Save As", cell="1,1")
        self.desk.until(lambda: os.path.exists(path), "the playfile is written")
        self.saved = path
        self.grid_moves("after Save As")
        with open(path, "rb") as f:
            written = f.read()
        for text in (b"One", b"Two"):
            if text not in written:
                raise RoadFailure("the playfile lacks the line %r" % text)
        for stray in (b"Twoz", b"Twok", b"Onez", b"Onek"):
            if stray in written:
                raise RoadFailure("an Alt chord typed into the line: %r" % stray)

        self.step("Ctrl+W closes the document")
        self.key("ctrl+w")
        # The main window alone takes the keys (its menus and shortcuts).
        self.wait("no document is left", window="frmMain", nofocus=True,
                  focus=lambda f: f != "gridPlayfile")

        self.step("open it again from the recent list")
        self.key("ctrl+o")
        self.wait("the open dialog", window="dlgNewOpenExisting")
        self.key("alt+r")
        self.wait("the recent list", window="dlgNewOpenExisting",
                  focus=lambda f: "Recent" in f or "lst" in f or "lv" in f)
        self.key("Return")
        self.grid("the reopened document's grid has the focus")

        self.step("the grid's popup by the Menu key and Shift+F10")
        for keys in ("Menu", "shift+F10"):
            self.key(keys)
            self.wait(keys + " opens the grid's popup", popup="mnuGridControlPopup")
            self.key("Escape")
            self.grid("the grid takes keys after the popup")
        self.key("Menu")
        self.wait("the popup for the preview", popup="mnuGridControlPopup")
        self.key("v")
        # The emulator takes its keys itself (Escape, its menus).
        self.wait("the preview", window="dlgPreview", nofocus=True)
        self.key("Escape")
        row, col = self.grid("the grid takes keys after the preview")["cell"].split(",")

        self.step("Options (F4), Change Display (F9), Get Info (F7), Plug-in Manager")
        self.key("Down")
        # The cell below (a line from a refresh still shows the old one).
        cell = self.grid("Down", cell="%d,%s" % (int(row) + 1, col))["cell"]
        self.key("F4")
        self.wait("the options window", window=lambda w: w not in ("frmMain", "-"))
        self.key("Escape")
        self.grid("the grid takes keys after Options, on the cell the user left", cell=cell)
        self.grid_moves("after Options")
        self.key("F9")
        self.wait("the display chooser", window="dlgAddNewOpenRecentDisplay")
        self.key("Return")
        self.grid("the grid takes keys after Change Display, on the cell the user left",
                  cell=cell)
        self.grid_moves("after Change Display")
        self.key("F7")
        self.wait("the Get Info window", window=lambda w: w not in ("frmMain", "-"))
        self.key("Escape")
        self.grid("the grid takes keys after Get Info", cell=cell)
        self.grid_moves("after Get Info")
        self.key("alt+p")
        self.wait("the Plug-ins menu", popup=lambda p: p != "-")
        self.key("m")
        self.wait("the Plug-in Manager", window="dlgLoadPlugins")
        self.key("Escape")
        self.grid("the grid takes keys after the Plug-in Manager", cell=cell)
        self.grid_moves("after the Plug-in Manager")

        self.step("F5 transmits to the player")
        play = os.path.join(self.player_dir, "PLAY")

        def played():
            # The play order the player holds: its files and what they say.
            out = []
            for name in sorted(os.listdir(play)) if os.path.isdir(play) else []:
                with open(os.path.join(play, name), "rb") as f:
                    out.append((name, f.read()))
            return out

        before = played()
        self.key("F5")
        self.desk.until(lambda: played() != before, "the playfile reaches the player")
        self.grid("the grid takes keys after the transmission")
        self.grid_moves("after the transmission")

        self.schedule()
        self.templates_tab()
        self.firmware()
        self.restrictions()
        self.message_maker()

        self.step("Ctrl+F4 closes the reopened document")
        self.key("ctrl+F4")
        # The main window alone takes the keys (its menus and shortcuts).
        self.wait("no document is left", window="frmMain", nofocus=True,
                  focus=lambda f: f != "gridPlayfile")

    def go_to(self, row, col):
        """Moves the grid's cell to (row, col) by arrow keys."""
        r, c = map(int, self.grid("the grid before moving")["cell"].split(","))
        while (r, c) != (row, col):
            if r != row:
                self.key("Down" if row > r else "Up")
                r += 1 if row > r else -1
            else:
                self.key("Right" if col > c else "Left")
                c += 1 if col > c else -1
            self.grid("the cell moves by arrows", cell="%d,%d" % (r, c))

    def back_tab_to(self, name, window):
        """Shift+Tab until `name` has the focus."""
        for _ in range(12):
            self.key("shift+Tab")
            if self.wait("Shift+Tab moves the focus", window=window)["focus"] == name:
                return
        raise RoadFailure("%s: Shift+Tab never reached %s" % (self.step_name, name))

    def templates_tab(self):
        self.step("the frame editor's Templates tab and back")
        self.go_to(1, 2)
        self.key("Return")
        e = "frmFrameEditor2"
        self.wait("the frame editor", window=e, focus="nyxTextEntry1")
        self.tab_to("qt_tabwidget_tabbar", e)
        self.key("Right")
        self.tab_to("cmdLoadCmdFile", e)
        self.key("space")
        self.wait("Load Template's file dialog", window="QFileDialog")
        self.key("Escape")
        # Back from the dialog on the button the user left (not the frame list).
        self.wait("the frame editor keeps the button the user left", window=e,
                  focus="cmdLoadCmdFile")
        self.back_tab_to("qt_tabwidget_tabbar", e)
        self.key("Left")
        self.tab_to("nyxTextEntry1", e)
        self.key("Escape")
        self.grid("the grid takes keys after the frame editor's tabs", cell="1,2")
        self.grid_moves("after the frame editor's tabs")

    def firmware(self):
        self.step("the firmware wizard through its pages by keys")
        self.plugin(lambda i: "Firmware" in i)
        w = "dlgFirmwareWizard"
        self.wait("the first page starts on Next", window=w, focus="cmdNext")
        self.key("Return")
        self.wait("the options page starts on its first option", window=w,
                  focus="optJustResetDisplays")
        self.desk.screenshot("desktop-road-firmware-wizard")
        self.key("Down")
        self.wait("Down to the other option", window=w, focus="opLoadFirmware")
        self.key("Up")
        self.wait("Up back to resetting only", window=w, focus="optJustResetDisplays")
        self.key("alt+n")
        self.wait("the display page starts on its list", window=w, focus="lstvDisplays")
        self.key("alt+n")
        # Resetting only: the firmware page is passed.
        self.wait("the last page", window=w, focus=lambda f: f in ("cmdFinish", "cmdBack"))
        self.key("alt+b")
        self.wait("Back to the display page", window=w, focus="lstvDisplays")
        self.key("Escape")
        self.grid("the grid takes keys after the firmware wizard")
        self.grid_moves("after the firmware wizard")

    ADMIN, PASSWORD = "RoadAdmin", "Keys4Road"

    def restrictions(self):
        self.step("Feature Restriction by keys, saved by Enter")
        self.plugin(lambda i: i == "Feature_Restriction")
        self.wait("the administrator's login", window="frmLogin", focus="txtUserName")
        self.type(self.ADMIN)
        self.key("Tab")
        self.wait("the password box", window="frmLogin", focus="txtPassword")
        self.type(self.PASSWORD)
        self.key("Return")
        r = "dlgPluginFeature"
        box = self.wait("the restrictions window", window=r)["focus"]
        names = {"chkBlinking": "Blinking", "chkInverse": "Inverse", "chkScrolling": "Scrolling",
                 "chkAVI": "AVI", "chkFixedDelay": "Is Delay Fixed"}
        if box not in names:
            self.tab_to("chkBlinking", r)
            box = "chkBlinking"
        self.key("space")
        self.key("Return")
        # A new program folder has no "Remote" folder for the published file:
        # said once, and the window closes.
        f = self.wait("the window closes (or says the file was not written)",
                      window=lambda w: w in ("QMessageBox", "frmMain"))
        if f["window"] == "QMessageBox":
            self.key("Return")
        self.grid("the grid takes keys after Feature Restriction")
        value = self.desk.run([self.args.setting, "LumicueLite", "Restriction",
                               names[box]]).stdout.strip()
        if value != "1":
            raise RoadFailure("%s: %s was not stored (%r)" % (self.step_name, names[box], value))
        self.grid_moves("after Feature Restriction")

    def message_maker(self):
        self.step("the message maker from the Plug-ins menu to a command file on a frame")
        self.go_to(1, 2)
        self.plugin(lambda i: i == "Message_Maker_Editor")
        w = "dlgMessageM"
        self.wait("the start page starts on Next", window=w, focus="cmdNext")
        # Enter presses Next at once; the display page (the document's display
        # chosen) starts on Next too.
        self.key("Return", "Return")
        self.wait("the template page starts on Change Directory", window=w,
                  focus="cmdChangeDirectory")
        self.back_tab_to("lstTemplates", w)
        self.key("Down")
        # The item the keys make current is chosen: Next takes the keys.
        self.wait("Down chooses a template", window=w, focus="lstTemplates",
                  cell=lambda c: c != "-")
        self.key("alt+n")
        for _ in range(8):
            self.wait("a text item takes the typing", window=w, focus="nyxTextEntry1")
            self.type("Sale")
            self.desk.screenshot("desktop-road-message-maker")
            self.key("Tab")
            self.wait("Tab leaves the text", window=w, focus=lambda f: f != "nyxTextEntry1")
            self.key("alt+n")
            if self.wait("the next item, or the options", window=w,
                         focus=lambda f: f in ("nyxTextEntry1", "cmdFinish"))["focus"] == \
                    "cmdFinish":
                break
        else:
            raise RoadFailure("%s: the items never ended" % self.step_name)
        before = self.command_files()
        self.key("alt+f")
        self.grid("the grid takes keys after the message maker")
        self.key("ctrl+s")
        self.desk.until(lambda: len(self.command_files()) > len(before),
                        "the playfile holds the made command file")
        # A quiet save moves no focus: the grid still has it.
        self.grid("the grid takes keys after saving", fresh=False)
        made = [f for f in self.command_files() if f not in before]
        print("command file:", made, flush=True)
        # What was typed replaced each item's text (the entry took the keys).
        with open(made[0], "rb") as f:
            if b"Sale" not in f.read():
                raise RoadFailure("%s: the typed text is not in %s" % (self.step_name, made[0]))
        self.grid_moves("after the message maker")

    def command_files(self):
        """The command files the saved playfile names that exist."""
        with open(self.saved, "rb") as f:
            data = f.read()
        found = []
        for m in re.finditer(rb"[^\x00-\x1f\"|]+\.cmd", data, re.IGNORECASE):
            path = m.group(0).decode("latin-1").strip()
            if os.path.isfile(path) and path not in found:
                found.append(path)
        return found

    def entries(self):
        """The PC scheduler's entries: (playfile, display) rows of the admin
        database in the program folder (created on the scheduler's first use)."""
        found = []
        for root, _, files in os.walk(self.desk.env["HOME"]):
            found += [os.path.join(root, f) for f in files if f.lower() == "admin.mdb"]
        rows = []
        for db in found:
            try:
                with sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5) as c:
                    rows += c.execute("SELECT File_Name, Display_Name FROM PlayFileRegistry").fetchall()
            except sqlite3.Error:
                pass
        return rows

    def schedule(self):
        self.step("the PC scheduler: the display enabled for it in its display table")
        self.plugin(lambda i: i == "PC_Scheduler")
        # "There are no displays set to work on Scheduler Mode, ..."
        self.wait("the scheduler asks for a display", window="QMessageBox")
        self.key("Return")
        t = "dlgDisplayManagementInterface"
        # Its grid has the keys once the first filling is over (on the first
        # column shown of the heading row).
        self.wait("the display table's grid", window=t, focus="gridDisplays", cell="0,1")
        self.key("Down")
        self.wait("Down to the display", window=t, focus="gridDisplays",
                  cell=lambda c: c.startswith("1,"))
        self.key("Return")
        # The player is a display with a scheduler of its own: "This display
        # supports On Board Scheduling ... Do you still want to use PC Scheduler?"
        self.wait("the question on the display's own scheduler", window="QMessageBox")
        self.key("alt+y")
        self.wait("the switch dialog", window="dlgDisplayEnableDisable", focus="cmbEnableDisable")
        self.key("Up")
        self.key("Return")
        self.wait("the display table after the switch", window=t, focus="gridDisplays",
                  cell=lambda c: c.startswith("1,"))
        self.key("Escape")
        self.wait("the scheduler's window", window="dlgMainScheduler")
        self.key("Escape")
        self.grid("the grid takes keys after the PC scheduler")
        self.grid_moves("after the PC scheduler")

        self.step("queue the playfile in the PC scheduler (F5, No, Add to Schedule)")
        self.key("F5")
        self.wait("\"This Display is on Scheduler Mode.\"", window="dlgConfirmTransmit",
                  focus="cmdYes")
        self.key("Tab")
        self.wait("Tab to No, Add to Schedule", window="dlgConfirmTransmit", focus="cmdNo")
        self.key("space")
        # It starts on its first page's first control, not on its tab bar.
        self.wait("the schedule entry", window="dlgTaskSchedule", focus="txtPlayfileName")
        before = self.entries()
        self.key("alt+f")
        self.wait("its File menu", popup=lambda p: p != "-")
        self.key("s")
        self.grid("the grid takes keys after the schedule entry")
        self.grid_moves("after the schedule entry")
        self.desk.until(lambda: any(f.lower() == self.saved.lower() for f, _ in self.entries()) and
                        len(self.entries()) > len(before),
                        "the playfile is in the PC scheduler's database")
        print("scheduled:", self.entries(), flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--editor", required=True)
    p.add_argument("--zqx", required=True)
    p.add_argument("--setting", required=True)
    p.add_argument("--plugins-program", required=True)
    p.add_argument("--plugins", required=True)
    p.add_argument("--keep", action="store_true", help="keep the work folder")
    args = p.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "import"):
        if not shutil.which(tool):
            print("missing:", tool, "(scripts/install-deps.sh installs it)", file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="desktop-road-")
    road = Road(args, work)
    code = 0
    try:
        road.run()
        print("desktop road: passed", flush=True)
    except RoadFailure as e:
        if road.desk.env.get("DISPLAY"):
            road.desk.screenshot("desktop-road-failed")
        print("desktop road FAILED:", e, file=sys.stderr, flush=True)
        code = 1
    finally:
        road.desk.stop()
        if code:
            for name in ("editor", "zqx0", "openbox"):
                log = os.path.join(work, name + ".log")
                if os.path.exists(log):
                    with open(log, errors="replace") as f:
                        text = f.read()[-4000:]
                    print("---- %s.log (end)\n%s" % (name, text), file=sys.stderr)
            with open(road.focus.path, errors="replace") if os.path.exists(road.focus.path) else open(os.devnull) as f:
                print("---- focus report (end)\n" + "".join(f.readlines()[-40:]), file=sys.stderr)
        if not args.keep and not code:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("work folder:", work, file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
