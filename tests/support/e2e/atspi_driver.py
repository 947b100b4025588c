"""What the end-to-end scripts share: finding the running program's windows and controls on the
accessibility bus, waiting for them, pressing buttons, answering message boxes and typing, as a screen
reader does; and reading the program's databases with the sqlcipher shell."""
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
