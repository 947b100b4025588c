"""What the end-to-end scripts share: finding the running program's windows and controls on the
accessibility bus, waiting for them, pressing buttons, answering message boxes and typing, as a screen
reader does; and reading the program's databases with the sqlcipher shell."""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def wait_for(what, find, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = find()
        except GLib.GError:
            found = None  # a window closed while it was being read: look again
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit("e2e: no " + what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == name:
            return a
    return None


def find(root, role, name):
    for node in walk(root):
        if node.getRoleName() == role and node.name == name and showing(node):
            return node
    return None


def window(application, title):
    return wait_for("window " + title, lambda: find(application, "dialog", title))


def press(root, text):
    button = wait_for("button " + text, lambda: find(root, "push button", text))
    button.queryAction().doAction(0)


def click_at(x, y):
    """A left click of the pointer at a point of the screen (the stage's display). The pointer moves
    there first, as some windows answer a click where the pointer last moved."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "click", "1"], check=True)


def click(node):
    """Clicks the middle of a control with the pointer. Unlike its press action, this returns at once
    when the control opens a modal window."""
    x, y, w, h = extents(node)
    click_at(x + w // 2, y + h // 2)


def type_into(root, name, text):
    box = wait_for("field " + name, lambda: find(root, "text", name))
    box.queryEditableText().setTextContents(text)
    wait_for("text %r in %s" % (text, name), lambda: box if box.queryText().getText(0, -1) == text else None)



def alert(application):
    """The message box the program shows, or None."""
    for node in walk(application):
        if node.getRoleName() == "alert":
            return node
    return None


def box_texts(box):
    return [n.name for n in walk(box) if n.getRoleName() == "label"]


def answer(application, expected, button, closes=True):
    """Waits for the message box holding `expected`, presses `button` and (unless the program ends
    on it) waits until the box has gone (the next box may follow at once). Each box answered is
    listed on stderr, so that a failing stage shows the way it went."""
    box = wait_for("box " + expected, lambda: alert(application))
    texts = box_texts(box)
    print("e2e: box %r -> %s" % (texts, button), file=sys.stderr)
    if not any(expected in t for t in texts):
        sys.exit("e2e: unexpected box %r, expected %r" % (texts, expected))
    press(box, button)
    if closes:
        def gone():
            shown = alert(application)
            return True if shown is None or box_texts(shown) != texts else None
        wait_for("box closed", gone)


def acknowledge(application, expected):
    """Waits for the box holding `expected`, which has one button (its caption follows the language,
    "OK" or "ОК"), presses that button and waits until no box is left."""
    box = wait_for("box " + expected, lambda: alert(application))
    texts = box_texts(box)
    print("e2e: box %r -> its button" % texts, file=sys.stderr)
    if not any(expected in t for t in texts):
        sys.exit("e2e: unexpected box %r, expected %r" % (texts, expected))
    buttons = [n for n in walk(box) if n.getRoleName() == "push button" and showing(n)]
    if len(buttons) != 1:
        sys.exit("e2e: box buttons %r" % [b.name for b in buttons])
    buttons[0].queryAction().doAction(0)
    wait_for("box closed", lambda: True if alert(application) is None else None)

# ---- Layout checks of a shown window --------------------------------------------------------------

CYRILLIC = re.compile("[\u0400-\u04FF]")
# A language's own name stays in its script in every language (the language lists, the status bar).
LANGUAGE_NAMES = {"Русский"}


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def top_windows(application, roles=("dialog", "frame", "window", "alert")):
    """The application's shown top-level windows, oldest first (every top-level window, modal or
    not, is a child of the application on the bus)."""
    shown = []
    for i in range(application.childCount):
        try:
            child = application.getChildAtIndex(i)
            if child is not None and child.getRoleName() in roles and showing(child):
                shown.append(child)
        except GLib.GError:
            pass  # a window closed while it was being read
    return shown


def shown_parts(node):
    """The shown nodes of a window. A table gives the headers of its shown columns only: its cells are
    data, and a long list would cost a call each."""
    if not showing(node):
        return
    yield node
    if node.getRoleName() in ("table", "tree table"):
        try:
            columns = node.queryTable().nColumns
        except NotImplementedError:
            columns = 0
        for i in range(min(node.childCount, columns + 2)):
            child = node.getChildAtIndex(i)
            # A hidden column's header has no place on the screen.
            if child is not None and child.getRoleName() == "table column header" \
                    and "Component" in child.get_interfaces():
                yield child
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from shown_parts(child)


class TextRuler:
    """Widths of texts in the windows' font, from the build's ruler (tests/e2e_textwidth) started on
    the stage's display: the family goes through fontconfig there exactly as it does for the program."""

    def __init__(self, ruler, family, pixel_size):
        self.process = subprocess.Popen([ruler, family, str(pixel_size)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.known = {}

    def width(self, text):
        if text not in self.known:
            self.process.stdin.write(text.replace("\n", " ") + "\n")
            self.process.stdin.flush()
            self.known[text] = int(self.process.stdout.readline())
        return self.known[text]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


def x_frame(title):
    """The frame the window manager put around the newest X window of this title, as (left, right,
    top, bottom) widths; (0, 0, 0, 0) for an undecorated window or one not found."""
    env = dict(os.environ, LC_ALL="C.UTF-8")  # names written as they are, not escaped
    listing = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True, text=True,
                             env=env).stdout
    for wid in reversed(re.findall(r"0x[0-9a-f]+", listing)):
        props = subprocess.run(["xprop", "-id", wid, "_NET_WM_NAME", "_NET_FRAME_EXTENTS"], capture_output=True,
                               text=True, encoding="utf-8", errors="replace", env=env).stdout
        if '_NET_WM_NAME(UTF8_STRING) = "%s"' % title.replace('"', '\\"') not in props:
            continue
        frame = re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)", props)
        return tuple(int(v) for v in frame.groups()) if frame else (0, 0, 0, 0)
    return (0, 0, 0, 0)


HEADER_MARGIN = 4  # the header's text margin each side (the style's PM_HeaderMargin)
FOOTER_MARGIN = 3  # a footer figure's margin each side within its sunken frame
TOLERANCE = 1  # rounding between the ruler's and the header's layout
# An internal identifier where a screen reader expects what the operator sees: a control's object
# name ("chbCenter", "labParam", "Menu1ImageRUS") or a database field ("FONT_NUM").
INTERNAL_NAME = re.compile(r"^(?:[a-z]{1,4}[A-Z][A-Za-z0-9]*|Menu\d+Image[A-Z]+|[A-Z0-9]+(?:_[A-Z0-9]+)+)$")


def window_faults(window, screen, english, ruler):
    """What is wrong with a shown window, one line each ("window: element: value"): its frame
    (the window manager's decoration included) outside the screen; a column header whose caption is
    wider than its section less the header's margins; a band caption wider than its place and not
    ended in "…", or a band that does not span whole columns; a footer figure wider than its column;
    a control named by an internal identifier; a shown text holding a backslash; in English, a shown
    text in Cyrillic."""
    title = window.name
    faults = []
    x, y, w, h = extents(window)
    left, right, top, bottom = x_frame(title) if window.getRoleName() != "alert" else (0, 0, 0, 0)
    fx, fy, fw, fh = x - left, y - top, w + left + right, h + top + bottom
    if fx < 0 or fy < 0 or fx + fw > screen[0] or fy + fh > screen[1]:
        faults.append("%s: frame at %d,%d %dx%d (window %d,%d %dx%d) outside %dx%d" % (
            title, fx, fy, fw, fh, x, y, w, h, screen[0], screen[1]))
    for node in shown_parts(window):
        role = node.getRoleName()
        texts = [node.name]
        if role in ("text", "label"):
            try:
                texts.append(node.queryText().getText(0, -1))
            except NotImplementedError:
                pass
        if role == "table column header" and node.name:
            width = extents(node)[2]
            needed = ruler.width(node.name) + 2 * HEADER_MARGIN
            if width > 0 and needed > width + TOLERANCE:
                faults.append("%s: column header %r: needs %d px, has %d" % (title, node.name, needed, width))
        if role == "label" and node.name and not node.name.endswith("\u2026") and is_band(node):
            width = extents(node)[2]
            needed = ruler.width(node.name) + 4  # the band's raised panel
            if needed > width + TOLERANCE:
                faults.append("%s: band %r: needs %d px, has %d" % (title, node.name, needed, width))
        if role == "label" and node.name and is_band(node):
            fault = band_span_fault(node)
            if fault:
                faults.append("%s: band %r: %s" % (title, node.name, fault))
        if role == "label" and node.name and is_footer(node):
            # The name is the whole figure: its column holds it unless the operator narrowed it.
            width = extents(node)[2]
            needed = ruler.width(node.name) + 2 * FOOTER_MARGIN
            if needed > width + TOLERANCE:
                faults.append("%s: footer figure %r: needs %d px, has %d" % (title, node.name, needed, width))
        if node.name and INTERNAL_NAME.match(node.name):
            faults.append("%s: %s named %r: an internal name" % (title, role, node.name))
        for text in texts:
            if "\\" in text:
                faults.append("%s: %s %r: backslash" % (title, role, text))
            if english and CYRILLIC.search(text) and text not in LANGUAGE_NAMES:
                faults.append("%s: %s %r: Cyrillic in English" % (title, role, text))
    return sorted(set(faults), key=faults.index)


def grid_table(bar, below):
    """The table of the grid a bar (band bar or footer) belongs to: the table beside it in the grid,
    right below the bar (a band bar) or right above it (the footer)."""
    holder = bar.parent if bar is not None else None
    if holder is None or bar.getRoleName() != "filler":
        return None
    _, bar_y, _, bar_h = extents(bar)
    for i in range(holder.childCount):
        table = holder.getChildAtIndex(i)
        if table is None or table.getRoleName() != "table":
            continue
        _, table_y, _, table_h = extents(table)
        if (below and bar_y + bar_h <= table_y) or (not below and table_y + table_h <= bar_y):
            return table
    return None


def is_footer(label):
    """A figure of a grid's footer: a label of a bar right below the grid's table."""
    return grid_table(label.parent, below=False) is not None


def band_span_fault(label):
    """Where a band does not span whole columns: its edges must be those of column headers."""
    table = grid_table(label.parent, below=True)
    if table is None:
        return None
    edges = set()
    for header in shown_parts(table):
        if header.getRoleName() == "table column header":
            x, _, w, _ = extents(header)
            if w > 0:
                edges.update((x, x + w))
    x, _, w, _ = extents(label)
    if not edges or w <= 0:
        return None
    near = lambda edge: min(abs(edge - e) for e in edges) <= TOLERANCE  # noqa: E731
    if not near(x) or not near(x + w):
        return "spans %d..%d, the columns' edges are %s" % (x, x + w, sorted(edges))
    return None


def is_band(label):
    """A caption of a grid's band bar: a label of a bar that lies right above the grid's table (the
    footer, below it, holds labels too)."""
    return grid_table(label.parent, below=True) is not None


# ---- The keyboard's way through a window -----------------------------------------------------------

def press_keys(*keys):
    """Real key presses on the display (xdotool), as the operator types them: "Tab", "shift+Tab"."""
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True)


def focused(window):
    """The shown control of a window that has the keyboard's focus, or None."""
    for node in shown_parts(window):
        if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRoleName() not in (
                "dialog", "frame", "window", "filler", "panel"):
            return node
    return None


def control_key(node):
    return (node.getRoleName(), node.name) + tuple(extents(node)[:2]) if node is not None else None


def tab_walk(window, forward=True, per_control=8, limit=200):
    """Presses Tab (or Shift+Tab) from the control that has the focus until the focus is back on it:
    the controls passed, each as (role, name, x, y), the first included, and the faults (a control
    that keeps the focus for more than `per_control` presses, or no way back within `limit`)."""
    start = control_key(wait_for("the focus in %s" % window.name, lambda: focused(window), timeout=10))
    passed, faults, same = [start], [], 0
    for _ in range(limit):
        press_keys("Tab" if forward else "shift+Tab")
        time.sleep(0.08)
        now = control_key(wait_for("the focus in %s" % window.name, lambda: focused(window), timeout=10))
        if now == passed[-1]:
            same += 1
            if same > per_control:
                faults.append("%s: %s %r keeps the focus" % (window.name, now[0], now[1]))
                return passed, faults
            continue
        same = 0
        if now == start:
            return passed, faults
        passed.append(now)
    faults.append("%s: the focus never came back to %s %r" % (window.name, start[0], start[1]))
    return passed, faults


def read_password(password_file):
    with open(password_file, encoding="utf-8") as f:
        return f.read().strip()


class Database:
    """Rows of a database of the program, read while it runs (the shell waits while the program
    writes)."""

    def __init__(self, path, password):
        self.path, self.password = path, password

    def rows(self, sql):
        script = ("PRAGMA key = '%s';\nPRAGMA cipher_page_size = 1024;\nPRAGMA kdf_iter = 64000;\n"
                  "PRAGMA cipher_use_hmac = ON;\n.timeout 5000\n.headers off\n%s;\n" % (self.password, sql))
        out = subprocess.run(["sqlcipher", self.path], input=script, capture_output=True, text=True,
                             check=True).stdout
        # The shell answers the key pragma with "ok" on some versions.
        return [line for line in out.splitlines() if line and line != "ok"]
