#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus, as a user would: reads the
status bar, presses "Выход", answers "Нет" (the program stays), presses "Выход" again and answers "Да"."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import answer, app, find, press, wait_for, walk  # noqa: E402


def main():
    name = sys.argv[1]
    application = wait_for("application " + name, lambda: app(name))
    exit_button = wait_for("button Выход", lambda: find(application, "push button", "Выход"))
    version = wait_for("version label", lambda: next(
        (n for n in walk(application) if n.getRoleName() == "label" and re.fullmatch(r"\d+(\.\d+){3}", n.name)),
        None))
    assert version is not None
    exit_button.queryAction().doAction(0)
    answer(application, "Вы действительно хотите выйти?", "Нет")
    time.sleep(0.5)
    if app(name) is None:
        sys.exit("e2e: the program ended although the answer was No")
    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)
    print("e2e: exit question answered No, then Yes")


if __name__ == "__main__":
    main()
