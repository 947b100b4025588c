#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus, as a user would, into the editor
of the reference data: the hidden mode button (pressed through its accessible action, the only way to
it) brings working mode 1000, whose "Стандартный товар" refuses the user database; "Настройки" ->
"Подключить из..." attaches a copy of the reference database; closing the dialog brings the build's
mode back and keeps that database; the mode button again, and "Стандартный товар" opens the product
catalogue on it.

Arguments: the application name, the reference database copy to attach and the file holding its
password (read with the sqlcipher shell)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (Database, acknowledge, alert, answer, app, box_texts, find, press, read_password, showing,  # noqa: E402
                          type_into, wait_for, walk, window)


def press_mode_button(application, shown):
    """Presses the mode button once and waits for the page that shows the button `shown`. The button
    is hidden; the accessibility layer still offers its press action, the only way to it."""
    button = wait_for("mode button", lambda: next(
        (n for n in walk(application) if n.getRoleName() == "push button" and n.name == "btnMode"), None))
    button.queryAction().doAction(0)
    showing_button(application, shown)


def to_mode_1000(application):
    press_mode_button(application, "Мастер")  # 3000 -> 2000
    press_mode_button(application, "Стандартный товар")  # 2000 -> 1000


def showing_button(application, text):
    return wait_for("button " + text + " shown", lambda: find(application, "push button", text))


def dialog_starting(application, prefix):
    return wait_for("window " + prefix, lambda: next(
        (n for n in walk(application) if n.getRoleName() == "dialog" and n.name.startswith(prefix) and showing(n)),
        None))


def main():
    name, reference, password_file = sys.argv[1:4]
    db = Database(reference, read_password(password_file))
    application = wait_for("application " + name, lambda: app(name))
    showing_button(application, "Конфигурация комплекса")

    # Mode 1000 with the user database: the editor refuses.
    to_mode_1000(application)
    press(application, "Стандартный товар")
    acknowledge(application, "только базы данных Pondera!")

    # Attach the copy of the reference database from the settings dialog.
    press(application, "Настройки")
    settings = dialog_starting(application, "Настройки (")
    press(settings, "Подключить из...")
    chooser = wait_for("file dialog", lambda: next(
        (n for n in walk(application) if n.getRoleName() == "dialog" and showing(n)
         and not n.name.startswith("Настройки") and n.name != "Pondera 3.0"), None))
    type_into(chooser, "Имя файла:", reference)
    press(chooser, "Открыть")
    acknowledge(application, "База данных подключена!")
    if os.path.basename(reference) not in settings.name:
        sys.exit("e2e: settings caption %r" % settings.name)
    press(settings, "Закрыть")
    wait_for("settings closed", lambda: None if find(application, "dialog", settings.name) else True)

    # The build's mode is back, the reference database still attached: the mode button again, and the
    # standard product opens on it without a word.
    showing_button(application, "Конфигурация комплекса")
    if find(application, "label", os.path.basename(reference)) is None:
        sys.exit("e2e: the status bar does not name the attached database")
    to_mode_1000(application)
    press(application, "Стандартный товар")
    catalogue = window(application, "База товаров")
    if alert(application) is not None:
        sys.exit("e2e: unexpected box %r" % box_texts(alert(application)))
    if db.rows("SELECT COUNT(*) FROM TBL_PLU WHERE PLU_NUM = 0") != ["1"]:
        sys.exit("e2e: no standard product in the reference database")
    press(catalogue, "Выход")
    wait_for("catalogue closed", lambda: None if find(application, "dialog", "База товаров") else True)

    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)
    print("e2e: the standard product opened on the attached reference database")


if __name__ == "__main__":
    main()
