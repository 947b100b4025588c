"""What the end-to-end scripts share: finding the running program's windows and controls on the
accessibility bus, waiting for them, and pressing buttons and typing, as a screen reader does."""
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

