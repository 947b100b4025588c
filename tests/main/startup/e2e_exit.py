#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus, as a user would: reads the
status bar, presses "Выход", answers "Нет" (the program stays), presses "Выход" again and answers "Да"."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import app, find, wait_for, walk  # noqa: E402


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
    version = wait_for("version label", lambda: next(
        (n for n in walk(application) if n.getRoleName() == "label" and re.fullmatch(r"\d+(\.\d+){3}", n.name)),
        None))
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
