#!/usr/bin/python3
"""Checks the windows of the running disk menu through the accessibility bus (atspi_driver.
window_faults): the menu itself in the language asked for (its flag clicked with the pointer), its
controls crossed with real Tab and Shift+Tab presses, each named as the page shows it, and the error
box a menu item brings when its document is missing.

Arguments: the application name, the language (RUS or ENG), the screen size and the text ruler. The
faults found are listed on stdout; the exit status is 1 when there are any."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "e2e"))
from atspi_driver import (TextRuler, acknowledge, alert, app, click_at, extents, find, tab_walk,  # noqa: E402
                          top_windows, wait_for, window_faults)

FLAGS = {"RUS": "Русский", "ENG": "English"}
# The controls of the first page as Tab takes them (the news line is there only with an address).
CONTROLS = {
    "RUS": ["English", "Русский", "Закрыть", "Установить программу Pondera 3.0", "Установить Adobe Reader 6",
            "Стандартный режим работы", "Расширенный режим работы", "Обзор продукции", "Документация"],
    "ENG": ["English", "Русский", "Close", "Install Pondera 3.0", "Install Adobe Reader 6", "Standard working mode",
            "Extended working mode", "Product overview", "Documentation"],
}
# The first item of the first page (a document the test folder lacks), in window coordinates.
FIRST_ITEM = (300, 163)
ERROR = {"RUS": "Ошибка", "ENG": "Error"}


def main():
    name, language, screen, ruler_path = sys.argv[1:5]
    screen = tuple(int(v) for v in screen.split("x"))
    application = wait_for("application " + name, lambda: app(name))
    menu = wait_for("menu window", lambda: next(iter(top_windows(application, ("filler", "window", "frame"))), None))
    flag = wait_for("flag " + FLAGS[language], lambda: find(menu, "image", FLAGS[language]))
    x, y, w, h = extents(flag)
    click_at(x + w // 2, y + h // 2)
    time.sleep(0.5)
    ruler = TextRuler(ruler_path, "MS Sans Serif", 11)
    faults = window_faults(menu, screen, language == "ENG", ruler)
    for forward in (True, False):
        passed, walk_faults = tab_walk(menu, forward)
        faults += walk_faults
        names = [name for _, name, _, _ in passed]
        others = [n for n in names if n not in CONTROLS[language] and not n.startswith(("Новости: ", "News: "))]
        if others or not set(CONTROLS[language]) <= set(names):
            faults.append("%s: Tab passes %r, the page shows %r" % (menu.name, names, CONTROLS[language]))
    mx, my, _, _ = extents(menu)
    click_at(mx + FIRST_ITEM[0], my + FIRST_ITEM[1])
    box = wait_for("error box", lambda: alert(application), timeout=10)
    faults += window_faults(box, screen, language == "ENG", ruler)
    if box.name != ERROR[language]:
        faults.append("%s: the error box is captioned %r" % (menu.name, box.name))
    acknowledge(application, "")
    ruler.close()
    print("e2e: %s %s: the menu and its error box checked" % (name, language), file=sys.stderr)
    for fault in faults:
        print("%s %s: %s" % (name, language, fault))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
