#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus, as a user would: reads the
status bar, presses "Выход", answers "Нет" (the program stays), presses "Выход" again and answers "Да"."""
import sys
import time

import pyatspi


def wait_for(what, find, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = find()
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


def app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == name:
            return a
    return None


def find(root, role, name):
    for node in walk(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def press(button):
    button.queryAction().doAction(0)


def answer(application, text):
    def find_alert():
        for node in walk(application):
            if node.getRoleName() == "alert":
                return node
        return None
    alert = wait_for("question box", find_alert)
    box_text = [n.name for n in walk(alert) if n.getRoleName() == "label"]
    if not any("Вы действительно хотите выйти?" in t for t in box_text):
        sys.exit("e2e: unexpected box %r" % box_text)
    press(wait_for("button " + text, lambda: find(alert, "push button", text)))


def main():
    name = sys.argv[1]
    application = wait_for("application " + name, lambda: app(name))
    exit_button = wait_for("button Выход", lambda: find(application, "push button", "Выход"))
    version = wait_for("version label", lambda: find(application, "label", "3.0.1.17"))
    assert version is not None
    press(exit_button)
    answer(application, "Нет")
    time.sleep(0.5)
    if app(name) is None:
        sys.exit("e2e: the program ended although the answer was No")
    press(find(application, "push button", "Выход"))
    answer(application, "Да")
    print("e2e: exit question answered No, then Yes")


if __name__ == "__main__":
    main()
